// Font families and the shared font slots behind logical fonts.
//
// Up to three families, each one TrueType file. Within a family every
// (point size, style, character spacing) in use has one slot holding the
// opened SDL_ttf font and its ASCII companion font; logical fonts share a
// slot by reference count, so a face is opened once however many windows
// and DCs use it. Fonts are opened on first use and closed when the last
// reference goes.
//
// A logical font record that is copied (into a window, a DC) must take its
// own reference (SDL_FontSlotAddRef) when it is open, and release it
// (SDL_FontSlotRelease) when the copy is freed; otherwise the slot would be
// closed under a font still using it. A record that holds nothing must say
// so (fontslot 255): a zeroed record names slot 0. C++ code holds fonts
// through fenestra::FontRef (font_ref.h), which does all of this.
//
// All of this runs on the GUI thread only and takes no lock.
#pragma once

#include <SDL_ttf.h>

#include "runtime/platform/panel_api.h"
#include "windowing/sdl_types.h"

PANEL_BEGIN_DECLS

#define SDL_FONT_FAMILIES 3
#define SDL_FONT_SLOTS 20
#define SDL_FONT_NOSLOT 255
// The font every opened face is paired with for ASCII characters, and the
// CJK face installed beside it (both under PANEL_ROOT).
#define SDL_ASCII_FONT_FILE "/usr/share/VID_AR/fonts/REFSAN.TTF"
#define SDL_CJK_FONT_FILE "/usr/share/VID_AR/fonts/wqy-microhei.ttc"

typedef enum { SDL_FTTF = 0, SDL_FBMP = 1 } SDLFontType;

typedef struct DataRef {
  int ref;  // number of holders
} DataRef;

typedef struct FontSlotInfo {
  int style;          // SDL_ttf style bits the fonts were opened with
  int size;           // point size
  int charspace;      // extra space between characters
  DataRef ref;        // logical fonts using the slot; 0 = free
  TTF_Font *tf;       // the family's face at this size and style (null = closed)
  TTF_Font *asciitf;  // the ASCII face at the same size and style (may be null)
  int tag;            // 0-254, new each time the slot is opened (see SDL_FontSlotTag)
} FontSlotInfo;

typedef struct SDLFontFamily {
  char *familyname;                   // the font file the family was loaded from (own copy)
  int charset;                        // 0 = render as Latin-1, else as UTF-8
  int slotnum;                        // slots ever used (free ones below it are reused)
  FontSlotInfo slot[SDL_FONT_SLOTS];  // the slot table
} SDLFontFamily;

PANEL_API extern SDLFontFamily *gSdlFontFamily[SDL_FONT_FAMILIES];

PANEL_API int AddDataRef(DataRef *r);  // returns the new count
PANEL_API int DecDataRef(DataRef *r);  // returns the new count (never below 0)

PANEL_API int SDL_InitFont(void);
PANEL_API void SDL_UnInitFont(void);
PANEL_API int SDL_LoadFontFamily(int type, int charset, const char *family, const char *fontfile);
PANEL_API int SDL_UnloadFontFamily(int family);
PANEL_API int SDL_GetFontFamilyID(const char *name);
PANEL_API const char *SDL_GetFontFamilyString(int family);

// Metrics of an opened slot, for the logical font that takes it.
typedef struct FontSlotMetrics {
  int ascent;            // TTF_FontAscent of the main face
  int descent;           // TTF_FontDescent (negative)
  int height;            // ascent - descent
  int underline_offset;  // 0: stock SDL_ttf does not report it
} FontSlotMetrics;

// Takes a reference on the slot of (size, style, charspace) in the family,
// opening the faces when no open slot matches. Returns the slot index, or
// -1 when the family is not loaded, all slots are taken or the file does
// not open. metrics may be null.
PANEL_API int SDL_FontSlotAcquire(int family, int size, int style, int charspace, FontSlotMetrics *metrics);
// One more holder of an open slot (a copied font record). Returns the new
// count, or -1 for a slot that is not open.
PANEL_API int SDL_FontSlotAddRef(int family, int slot);
// Drops one reference; the last one closes both faces and frees the slot.
// Returns the remaining count, or -1 for a slot that is not open.
PANEL_API int SDL_FontSlotRelease(int family, int slot);
// The open slot's record, or null.
PANEL_API const FontSlotInfo *SDL_FontSlotInfo(int family, int slot);
// The tag of an open slot, or -1. A slot's tag changes whenever it is
// (re)opened, and tags keep counting across unloading and reloading a
// family, so a logical font can tell the slot it holds from a later face
// opened in the same place: an open logical font keeps the tag of its slot
// in its asciislot byte (the ASCII face lives in the same slot).
PANEL_API int SDL_FontSlotTag(int family, int slot);

PANEL_END_DECLS

// ---- Logical fonts ----------------------------------------------------------
// A logical font (Inner_FONT, its address is the HSDLFONT) names a family,
// size, style and spacing and holds one slot reference while it is open.


PANEL_BEGIN_DECLS

PANEL_API HSDLFONT SDL_CreateFont(int family, int size, int style, int charspace);
PANEL_API int SDL_CreateFont2(Inner_FONT *font, int family, int size, int style, int charspace);
PANEL_API HSDLFONT SDL_DupFont(HSDLFONT font);
PANEL_API int SDL_DeleteFont(HSDLFONT font);
PANEL_API int SDL_SetFontFamily(HSDLFONT font, int family);
PANEL_API int SDL_SetFontPointSize(HSDLFONT font, int size);  // returns the previous size
PANEL_API int SDL_SetFontStyle(HSDLFONT font, int fs);        // returns the previous style
PANEL_API int SDL_GetFontStyle(HSDLFONT font);
PANEL_API int SDL_GetFontPointSize(HSDLFONT font);
PANEL_API int SDL_GetFontHeight(HSDLFONT font);
PANEL_API int SDL_GetFontCharspace(HSDLFONT font);
PANEL_API int SDL_SetFontCharspace(HSDLFONT font, int charspace);  // returns the previous spacing
PANEL_API int SDL_GetFontAscent(HSDLFONT font);
PANEL_API int SDL_GetFontDescent(HSDLFONT font);

// Copying font records (into a window, a DC): dst gives up the slot it held
// and takes its own reference on src's slot. Every record filled this way or
// opened by use must be released when its holder goes away.
PANEL_API void SDL_CopyFontRecord(Inner_FONT *dst, const Inner_FONT *src);
// Drops the record's slot reference (if open) and marks it unopened. A
// record whose slot went away with its family (unloaded, reloaded) is only
// marked unopened: it holds nothing there any more.
PANEL_API void SDL_ReleaseFontRecord(Inner_FONT *font);
// Empties a record that holds nothing yet (a new DC, window or cache entry):
// unopened, family 0, size 0. Never releases.
PANEL_API void SDL_InitFontRecord(Inner_FONT *font);
// Opens the record if needed; its slot, or null when it cannot be used.
PANEL_API const FontSlotInfo *SDL_FontRecordSlot(Inner_FONT *font);

// ---- Measuring (0 for a font that cannot be used) ---------------------------

PANEL_API int SDL_GetNStringWidth(HSDLFONT font, const char *str, int len);
PANEL_API int SDL_GetStringWidth(HSDLFONT font, const char *str);
PANEL_API int SDL_GetCharFirstWidth(HSDLFONT font, const char *str);
PANEL_API int SDL_GetStringPositionLeft(HSDLFONT font, const char *str, int len, int w);
PANEL_API int SDL_GetStringPositionRight(HSDLFONT font, const char *str, int len, int w);
PANEL_API int SDL_GetStringPrevPosition(const char *str, int len, int index);
PANEL_API int SDL_GetStringNextPosition(const char *str, int len, int index);
PANEL_API int FirstUTF8Chars(unsigned char byte);
PANEL_API int LastUTF8CharsAt(const char *utf8, int index);
PANEL_API int SDL_LocalCharToUTF8(char *buf, unsigned ch, int len);
// Bytes of the whole characters of str (len bytes) that fit into width
// pixels; at least one character whenever len > 0, so wrapping always moves on.
PANEL_API int CheckCharNumber(HSDLFONT font, const char *str, int len, int width);
// Lines needed to wrap str into width pixels, the first line indent pixels
// narrower.
PANEL_API int CheckCharLines(HSDLFONT font, const char *str, int len, int width, int indent);

// New surfaces with the UTF-8 text rendered blended in fg with the main face
// only (vertical when bvert is set); null when the font cannot be used.
PANEL_API SDL_Surface *SDL_CreateTextBuffer(HSDLFONT font, const char *str, SDL_Color fg);
PANEL_API SDL_Surface *SDL_CreateTextBufferExt(HSDLFONT font, const char *str, SDL_Color fg, int bvert);

PANEL_END_DECLS

PANEL_BEGIN_DECLS

// ---- Text layout -------------------------------------------------------------
// Where the lines of a text go in a destination rectangle, computed without
// drawing (the drawing calls blit each line's rendered surface there).

#define SDL_DT_TOP 0x00000010u       // first line at the top of dst
#define SDL_DT_BOTTOM 0x00000020u    // last line at the bottom of dst (neither: centred)
#define SDL_DT_VERTICAL 0x01000000u  // vertical text, anchored at dst's bottom-right
#define SDL_DT_INDENT 0x10000000u    // first line indented by 2 x point size
#define SDL_DT_WORDWRAP 0x20000000u  // wrap onto several lines when too wide

typedef struct SDL_TextLine {
  int offset;  // first byte of the line in the text
  int len;     // bytes of whole characters on the line
  int x, y;    // where the line's text starts
  int w;       // its measured width
} SDL_TextLine;

// Lays out a horizontal text: fills up to maxLines lines and returns how
// many there are (0 for empty text; -1 for an unusable font or vertical
// style). *ellipsisX (may be null) is where three full stops follow a single
// cut line, -1 when the text is not cut.
PANEL_API int SDL_LayoutTextLines(HSDLFONT font, const SDL_Rect *dst, unsigned style, const char *text, int len,
                                  SDL_TextLine *lines, int maxLines, int *ellipsisX);


// ---- Drawing on a DC -----------------------------------------------------------
// With the DC's font, foreground colour and background mode (transparent:
// blended; opaque: shaded on the DC's background colour), only inside the
// DC's clip rectangles. One call draws at most SDL_TEXT_MAXDRAW bytes, cut
// between characters.

#define SDL_TEXT_MAXDRAW 511

// Renders text (len bytes, negative: up to the NUL) into the box rect
// (window coordinates; a zero width or height reaches to the DC's right or
// bottom edge; null: the whole DC). Horizontal text starts at the box's
// top-left corner, vertical text (bvert) ends at its bottom-right corner.
// Returns the bytes drawn, or -1 when the DC's font cannot be used.
PANEL_API int SDL_DrawBitmap2Surface(HSDLDC pdc, SDL_Rect *rect, int bvert, const char *str, int len);
// SDL_DrawBitmap2Surface with horizontal text.
PANEL_API int SDL_DrawText(HSDLDC hdc, SDL_Rect *rect, const char *text, int textlen);
// Lays the text out in dst by the SDL_DT_* style bits (SDL_LayoutTextLines)
// and draws it. Returns 0 (vertical text: what SDL_DrawBitmap2Surface
// returns), -1 for a null DC or rectangle or a font that cannot be used.
PANEL_API int SDL_DrawTextEx(HSDLDC hdc, SDL_Rect *dst, unsigned style, const char *strText, int tlen);

PANEL_END_DECLS
