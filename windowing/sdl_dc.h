// Device contexts and drawing: pens, brushes, the DC record, paint and
// window DCs, clip queries, colour mapping, system colours and cursors, and
// the drawing operations (coordinates in the DC's window coordinates, always
// limited to the DC's clip rectangles).
//
// Results: 0 or 1 for success as stated per call, -1 for failure.
#pragma once

#include "windowing/sdl_types.h"

PANEL_BEGIN_DECLS

typedef struct Inner_PEN {
  Uint32 color;     /* pixel value, mapped without alpha */
  Uint32 style;     /* dash mask, bit (v mod 32); 0 = solid */
  uint8_t scale;    /* unused scale byte */
  uint8_t jointype; /* line join type */
  int16_t width;    /* line width in pixels */
} Inner_PEN;

typedef struct Inner_BRUSH {
  Uint32 color;     /* pixel value, mapped with alpha */
  uint16_t pattern; /* fill pattern */
  uint16_t style;   /* brush mode */
} Inner_BRUSH;

typedef enum SDLBKMode { SDL_BKMODE_OPAQUE = 0, SDL_BKMODE_TRANSPARENT = 1 } SDLBKMode;

typedef struct Inner_DC {
  SDL_Surface *surface;  /* target: drawing surface or a private surface */
  SDL_Surface *dbuf;     /* screen DC only: the video surface */
  HSDLWND hsurwnd;       /* window owning the private-surface target, or 0 */
  Inner_FONT curfont;    /* selected font */
  Inner_PEN curpen;      /* selected pen */
  Inner_BRUSH curbrush;  /* selected brush */
  int8_t charspace;      /* extra space between characters */
  int8_t wordspace;      /* extra space between words */
  uint8_t bkmode;        /* SDLBKMode */
  uint8_t bIsClient;     /* client-area DC */
  Uint32 bkcolor;        /* background pixel value */
  Uint32 fgcolor;        /* foreground pixel value */
  int clipnum;           /* clip rectangles in use */
  SDL_RECT *clips;       /* owned; window coordinates */
  SDL_RECT output;       /* last output rectangle */
  int left, top;         /* window's area on the target, clamped to the surface */
  int right, bottom;
  int startx, starty;    /* current position for MoveTo/LineTo */
  int orgx, orgy;        /* window origin on the target (not clamped) */
  void *saved;           /* records replaced by select calls, owned */
} Inner_DC;

/* System colours. */
#define SDL_SYSCOLOR_COUNT 17
#define SDL_ELEMENTCOLOR_COUNT 38
#define SDL_SYSCURSOR_COUNT 23
PANEL_API extern SDL_Color gSdlSystemColor[SDL_SYSCOLOR_COUNT];
PANEL_API extern Uint32 gSdlPixelColor[SDL_SYSCOLOR_COUNT];
PANEL_API extern const DWORD gSdlWindowElementColor[SDL_ELEMENTCOLOR_COUNT];
PANEL_API extern DWORD gSdlPixelWindowElementColor[SDL_ELEMENTCOLOR_COUNT];
PANEL_API extern HSDLCURSOR gSdlSystemCursor[SDL_SYSCURSOR_COUNT];
PANEL_API void InitSystemColor(SDL_Surface *screen);
PANEL_API int InitSystemCursor(void);
PANEL_API void UninitSystemCurosr(void);
PANEL_API HSDLCURSOR SDL_GetSystemCursor(int cid);
PANEL_API HSDLCURSOR SDL_GetDefaultCursor(void);
PANEL_API int SDL_SetCursorEx(int id);
PANEL_API int SDL_MoveCursorEx(int x, int y);

/* Paint and window DCs. */
PANEL_API extern Inner_DC *gScreenDC;
PANEL_API HSDLDC SDL_BeginPaint(HSDLWND hwnd);
PANEL_API void SDL_EndPaint(HSDLDC hdc, HSDLWND hwnd);
PANEL_API HSDLDC SDL_GetDC(HSDLWND hwnd);
PANEL_API void SDL_ReleaseDC(HSDLDC hdc);
PANEL_API int SDL_UpdateDC(HSDLDC hdc, int x, int y, int w, int h);
PANEL_API int SDL_ClearClipRect(HSDLWND hwnd);
PANEL_API HSDLFONT SDL_GetDCFont(HSDLDC hdc);
PANEL_API int SDL_UpdatePrivateSurface(HSDLWND hwnd, BOOL bupdate);
PANEL_API void SDL_ShowCursorForPaint(int toggle, int x, int y, int w, int h);
PANEL_API void SDL_ClearClips(HSDLDC hdc);

/* Clip queries (window coordinates). */
PANEL_API int SDL_PtInClips(HSDLDC hdc, int x, int y);
PANEL_API int SDL_RowInClips(HSDLDC hdc, int y);
PANEL_API int SDL_ColInClips(HSDLDC hdc, int x);
PANEL_API int SDL_RectInClips2(HSDLDC hdc, SDL_RECT *rect, SDL_RECT **intersect);
PANEL_API int SDL_RectInClips(HSDLDC hdc, SDL_Rect *rect);
PANEL_API int SDL_CheckReginDirty(HSDLDC hdc, int left, int top, int right, int bottom);

/* DC attributes and colour mapping. */
PANEL_API int SDL_SetBKMode(HSDLDC hdc, int mode);
PANEL_API int SDL_GetBKMode(HSDLDC hdc);
PANEL_API Uint32 SDL_SetBKColor(HSDLDC hdc, SDL_Color c);
PANEL_API Uint32 SDL_SetBrushColor(HSDLDC hdc, SDL_Color c);
PANEL_API Uint32 SDL_SetPenColor(HSDLDC hdc, SDL_Color c);
PANEL_API Uint32 SDL_SetFGColor(HSDLDC hdc, SDL_Color c);
PANEL_API DWORD SetBKColor(HSDLDC hdc, DWORD argb);
PANEL_API DWORD SetBrushColor(HSDLDC hdc, DWORD argb);
PANEL_API DWORD SetPenColor(HSDLDC hdc, DWORD argb);
PANEL_API DWORD SetFGColor(HSDLDC hdc, DWORD argb);
PANEL_API Uint32 SDL_MapRGBColor(HSDLDC hdc, SDL_Color c);
PANEL_API SDL_Color SDL_MapPixelColor(HSDLDC hdc, Uint32 pixel);
PANEL_API SDL_Color SDL_MapARGBPixelColor(DWORD argb);

/* Pens, brushes and selection. Select calls return the record they
 * replaced; it stays valid for the life of the DC, so selections can be
 * nested and restored in any depth. */
PANEL_API HSDLPEN SDL_CreatePen(HSDLDC hdc, Uint32 style, int jointype, SDL_Color color, int width);
PANEL_API int SDL_CreatePen2(Inner_PEN *pen, HSDLDC hdc, Uint32 style, int jointype, SDL_Color color, int width);
PANEL_API void SDL_DeletePen(HSDLPEN pen);
PANEL_API HSDLBRUSH SDL_CreateBrush(HSDLDC hdc, int pattern, int bmode, SDL_Color color);
PANEL_API int SDL_CreateBrush2(Inner_BRUSH *brush, HSDLDC hdc, int pattern, int bmode, SDL_Color color);
PANEL_API void SDL_DeleteBrush(HSDLBRUSH brush);
PANEL_API HSDLPEN SDL_SelectPen(HSDLDC hdc, HSDLPEN pen);
PANEL_API HSDLBRUSH SDL_SelectBrush(HSDLDC hdc, HSDLBRUSH brush);
PANEL_API HSDLFONT SDL_SelectFont(HSDLDC hdc, HSDLFONT font);

/* Drawing. */
PANEL_API int SDL_MoveTo(HSDLDC hdc, int x, int y);
PANEL_API int SDL_LineTo(HSDLDC hdc, int x, int y);
PANEL_API int SDL_LineTo2(HSDLDC hdc, int x, int y);
PANEL_API int SDL_DrawPloygon(HSDLDC hdc, const SDL_Point *points, int nums);
PANEL_API int SDL_Rectangle(HSDLDC hdc, int l, int t, int r, int b);
PANEL_API int SDL_DrawRect(HSDLDC hdc, const SDL_Rect *rc);
PANEL_API int SDL_FillBox(HSDLDC hdc, int l, int t, int r, int b);
PANEL_API int SDL_FillRectEx(HSDLDC hdc, const SDL_Rect *rc);
PANEL_API int SDL_DrawCircle(HSDLDC hdc, int x, int y, int r);
PANEL_API int SDL_FillCircle(HSDLDC hdc, int x, int y, int r0, int r1);
PANEL_API int SDL_Ellipse(HSDLDC hdc, int x, int y, int xr, int yr);
PANEL_API int SDL_FillEllipse(HSDLDC hdc, int x, int y, int xr, int yr);
PANEL_API int SDL_DrawRound(HSDLDC hdc, int x, int y, int w, int h, int corner);
PANEL_API int SDL_FillRound(HSDLDC hdc, int x, int y, int w, int h, int corner);
PANEL_API int SDL_DrawArc(HSDLDC hdc, int x, int y, int r, float as, float es);
PANEL_API int SDL_FillSector(HSDLDC hdc, int x, int y, int r2, int r1, float as, float ac);
PANEL_API int SDL_FillPloygon(HSDLDC hdc, const SDL_Point *points, int nums);

PANEL_END_DECLS
