// Control registration, the shared resource bitmaps, and the frame, text and
// alignment helpers the controls draw with.
//
// Owns the resource bitmaps (loaded by SDL_InitDC, freed by SDL_UnInitDC)
// and the registration count. A missing resource file is reported once by
// name; every control that uses it draws a plain substitute instead.
#include <cstdio>
#include <cstring>

#include <SDL_image.h>

#include "runtime/platform/seams.h"
#include "windowing/controls/control_internal.h"
#include "windowing/controls/sdl_edit.h"
#include "windowing/controls/sdl_gif.h"
#include "windowing/controls/sdl_listbox.h"
#include "windowing/controls/sdl_ime.h"
#include "windowing/controls/sdl_scrollbar.h"
#include "windowing/text/charset.h"

// Registers the classes of kClasses in one reference-counted pass and keeps the resource bitmaps
// that SDL_InitSystemResource loads from the paths below, position by position. The outline, line,
// fill and text helpers draw through the DC's current pen or brush: each saves its colour, sets
// the wanted pixel, draws and puts the old colour back, so callers find their DC unchanged. Frame
// pixels come from the element colour table mapped into the DC's surface format.
PANEL_API HSDLBITMAP gHResourceBitmap[SDL_RESOURCE_BITMAP_COUNT];
// Same order as gHResourceBitmap and kResourceUse; each path goes through panel::RootedPath before
// loading.
const char *const gresourcebmp[SDL_RESOURCE_BITMAP_COUNT] = {
    "/usr/share/VID_AR/leftarrow.bmp", "/usr/share/VID_AR/rightarrow.bmp", "/usr/share/VID_AR/uparrow.bmp",
    "/usr/share/VID_AR/downarrow.bmp", "/usr/share/VID_AR/caret.PNG",      "/usr/share/VID_AR/checkbox14X112.bmp"};
// Calls of InitEbControl not yet matched by EbControlCleanUp; the classes are registered exactly
// while it is above zero.
PANEL_API int ebinit_count = 0;

namespace {

// Named in the load failure message, one entry per resource path.
const char *const kResourceUse[SDL_RESOURCE_BITMAP_COUNT] = {
    "scroll arrows", "scroll arrows", "scroll arrows", "scroll arrows", "the text caret", "check boxes and lists"};

SDL_Color SysColor(int i) { return gSdlSystemColor[i]; }

// One line per class: name, procedure, background and foreground, and the
// message printed when its registration fails. Classes of later control
// families add their line here.
struct ControlClassDef {
  const char *name;
  SDLWNDPROC proc;
  SDL_Color (*bk)();
  SDL_Color (*fg)();
  const char *failure;
};

// Order matters for rollback: when registering entry i fails, entries 0 to i - 1 are unregistered
// again. The colour functions run at registration, so each class takes the colours current at that
// moment.
const ControlClassDef kClasses[] = {
    {"bmpbutton", BmpButtonControlProc, [] { return SysColor(15); }, [] { return SysColor(16); },
     "RegisterBmpButtonControl failed\n"},
    {"ebedit", EBEditControlProc, [] { return SysColor(15); }, [] { return SysColor(16); },
     "RegisterEBEditControl failed\n"},
    {"ebstatic", EBStaticControlProc, [] { return SysColor(8); }, [] { return SysColor(16); },
     "RegisterEBStaticControl failed\n"},
    {"ebscrollbar", EBScrollBarControlProc, [] { return SDL_MapARGBPixelColor(gSdlWindowElementColor[0]); },
     [] { return SysColor(16); }, "RegisterEBScrollControl failed\n"},
    {"listbox", ListboxControlProc, [] { return SysColor(15); },
     [] { return SDL_MapARGBPixelColor(gSdlWindowElementColor[24]); }, "RegisterListboxControl failed\n"},
    {"ebcombox", EBComboxControlProc, [] { return SysColor(15); }, [] { return SysColor(16); },
     "RegisterEBComboxControl failed\n"},
    {"ebcheckbox", EBCheckBoxControlProc, [] { return SysColor(15); }, [] { return SysColor(16); },
     "RegisterEBCheckBoxControl failed\n"},
    {"ebprogressbar", EBProgressBarControlProc, [] { return SysColor(15); },
     [] { return SDL_MapARGBPixelColor(0x35D538); } /* (53, 213, 56) */, "RegisterEBProgressBarControl failed\n"},
    {"textedit", TextEditControlProc, [] { return SysColor(15); }, [] { return SysColor(16); },
     "RegisterTextEditControl failed\n"},
    {"playgif", PlayGifControlProc, [] { return SysColor(8); }, [] { return SysColor(8); },
     "RegisterPlayGifControl failed\n"},
    {SDL_IMECTRL_CLASS, EBImeControlProc, [] { return SysColor(15); }, [] { return SysColor(16); },
     "RegisterIMEControl failed\n"},
    {SDL_STATUSBAR_CLASS, StatusBarProc, [] { return SysColor(15); }, [] { return SysColor(16); },
     "RegisterStatusBar failed\n"},
    {SDL_SOFTKEYBOARD_CLASS, SoftKeyBoardProc, [] { return SysColor(15); }, [] { return SysColor(16); },
     "RegisterSoftKeyboard failed\n"},
};
constexpr int kClassCount = sizeof kClasses / sizeof kClasses[0];

void UnregisterFirst(int n) {
  for (int i = 0; i < n; ++i) SDL_UnRegisterWindow(kClasses[i].name);
}

// Draws a one-pixel rectangle outline in pixel colour c.
void Outline(HSDLDC hdc, int l, int t, int r, int b, DWORD c) {
  Inner_DC *dc = reinterpret_cast<Inner_DC *>(hdc);
  const Uint32 old = dc->curpen.color;
  dc->curpen.color = c;
  SDL_Rectangle(hdc, l, t, r, b);
  dc->curpen.color = old;
}

void Line(HSDLDC hdc, int x0, int y0, int x1, int y1, DWORD c) {
  Inner_DC *dc = reinterpret_cast<Inner_DC *>(hdc);
  const Uint32 old = dc->curpen.color;
  dc->curpen.color = c;
  SDL_MoveTo(hdc, x0, y0);
  SDL_LineTo(hdc, x1, y1);
  dc->curpen.color = old;
}

void Fill(HSDLDC hdc, int l, int t, int r, int b, DWORD c) {
  // An inverted box draws nothing; the brush colour is restored afterwards, as the pen is in
  // Outline and Line.
  if (r < l || b < t) return;
  Inner_DC *dc = reinterpret_cast<Inner_DC *>(hdc);
  const Uint32 old = dc->curbrush.color;
  dc->curbrush.color = c;
  SDL_FillBox(hdc, l, t, r, b);
  dc->curbrush.color = old;
}

// The frame pens, as pixel values of the DC's target.
struct FramePens {
  // Element colours 22 to 25, mapped once per drawing call.
  explicit FramePens(HSDLDC hdc)
      : white(fenestra::ElementPixel(hdc, 22)), darkGrey(fenestra::ElementPixel(hdc, 23)),
        lightGrey(fenestra::ElementPixel(hdc, 24)), black(fenestra::ElementPixel(hdc, 25)) {}
  Uint32 white, darkGrey, lightGrey, black;
};

// The text in colour c with its top-left at (x, y), transparent.
void TextAt(HSDLDC hdc, HSDLWND hwnd, int x, int y, const char *text, DWORD c) {
  if (!text || !*text) return;
  HSDLFONT font = SDL_GetDCFont(hdc);
  // The DC font wins; the window font is the fallback.
  if (!font) font = SDL_GetWindowFont(hwnd);
  // Each call renders the text into a temporary bitmap, draws it and frees it.
  HSDLBITMAP b = SDL_CreateTextBitmap(font, text, SDL_MapPixelColor(hdc, c));
  if (!b) return;
  SDL_DrawBitmap(hdc, b, x, y, 0, 0);
  SDL_UnLoadBitmap(b);
}

}  // namespace

/* ---- Resources ------------------------------------------------------------ */

PANEL_EXTERN_C PANEL_API int SDL_InitSystemResource(void) {
  InitSystemCursor();
  int loaded = 0;
  for (int i = 0; i < SDL_RESOURCE_BITMAP_COUNT; ++i) {
    // A second call frees the bitmaps of the first before reloading, so reinitialising does not
    // leak handles.
    if (gHResourceBitmap[i]) SDL_UnLoadBitmap(gHResourceBitmap[i]);
    const std::string path = panel::RootedPath(gresourcebmp[i]);
    gHResourceBitmap[i] = SDL_LoadBitmapFile(path.c_str());
    if (gHResourceBitmap[i]) {
      ++loaded;
    } else {
      fprintf(stderr, "\nError: SDL_InitSystemResource>>>cannot load %s (%s); %s are drawn without it\n",
              path.c_str(), IMG_GetError(), kResourceUse[i]);
    }
  }
  return loaded;
}

PANEL_EXTERN_C PANEL_API void SDL_UninitSystemResource(void) {
  for (HSDLBITMAP &b : gHResourceBitmap) {
    if (b) SDL_UnLoadBitmap(b);
    // Zeroed so SDL_LoadBitmapResource returns 0 after cleanup.
    b = 0;
  }
  UninitSystemCurosr();
}

PANEL_EXTERN_C PANEL_API HSDLBITMAP SDL_LoadBitmapResource(int id) {
  // Out-of-range ids give 0, as does an id whose file failed to load, so callers must handle 0
  // either way.
  return id >= 0 && id < SDL_RESOURCE_BITMAP_COUNT ? gHResourceBitmap[id] : 0;
}

/* ---- Registration ---------------------------------------------------------- */

PANEL_EXTERN_C PANEL_API int InitEbControl(void) {
  // Nested calls only count; the classes are registered once.
  if (ebinit_count > 0) {
    ++ebinit_count;
    return 1;
  }
  for (int i = 0; i < kClassCount; ++i) {
    SDLWNDCLASS cls{};
    cls.spClassName = kClasses[i].name;
    cls.hCursor = SDL_GetSystemCursor(2);
    cls.bkcolor = kClasses[i].bk();
    cls.fgcolor = kClasses[i].fg();
    cls.proc = kClasses[i].proc;
    const int r = SDL_RegisterWindowClass(&cls);
    // Any result other than 1 is returned after the rollback; the count stays 0, so a later call
    // tries the whole list again.
    if (r != 1) {
      UnregisterFirst(i);
      fputs(kClasses[i].failure, stderr);
      return r;
    }
  }
  ebinit_count = 1;
  return 1;
}

PANEL_EXTERN_C PANEL_API int EbControlCleanUp(void) {
  if (ebinit_count <= 0) return 0;
  // The last matching cleanup unregisters every class; a call without init returns 0 and leaves
  // the count at zero.
  if (--ebinit_count == 0) UnregisterFirst(kClassCount);
  return ebinit_count;
}

/* ---- Helpers ---------------------------------------------------------------- */

PANEL_EXTERN_C PANEL_API int SDL_AlignRect(SDL_Rect *src, int w, int h, int alignx, int aligny) {
  if (!src) return 0;
  // Shrinks one axis to want and moves it: align 1 centres one pixel short, align 2 moves to the
  // far end one pixel short, anything else keeps pos. For pos 10, size 100, want 60 the space is
  // 40, giving pos 29 centred or 49 at the end. A size already no larger than want is left alone.
  auto place = [](Sint16 &pos, Uint16 &size, int want, int align) {
    if (size <= want) return;
    const int space = size - want;
    size = static_cast<Uint16>(want);
    if (align == 1) pos = static_cast<Sint16>(pos + (space >> 1) - 1);
    else if (align == 2) pos = static_cast<Sint16>(pos + space - 1);
  };
  place(src->x, src->w, w, alignx);
  place(src->y, src->h, h, aligny);
  // Returns 0 both for a null rectangle and on success.
  return 0;
}

PANEL_EXTERN_C PANEL_API char *_SDLT(char *str, int buflen, const char *text) {
  if (!str || buflen <= 0) return str;
  // Cleared first, so a null text yields an empty string.
  str[0] = '\0';
  if (text) LocaltoUnicode8Ex(str, buflen, text);
  return str;
}

PANEL_EXTERN_C PANEL_API int Draw3DThickFrameEx(HSDLDC hdc, HSDLWND, int l, int t, int r, int b, DWORD flags,
                                                DWORD fillc) {
  if (!hdc) return -1;
  const FramePens p(hdc);
  // Any nonzero low nibble means raised and zero means sunken; bit 0x10 separately asks for the
  // fill.
  const bool raised = (flags & 0xF) != 0;
  if (raised) {
    Line(hdc, l, t, r, t, p.black);
    Line(hdc, l, t, l, b, p.black);
    Line(hdc, l + 1, t + 1, r - 1, t + 1, p.white);
    Line(hdc, l + 1, t + 1, l + 1, b - 1, p.white);
    Line(hdc, l, b, r, b, p.darkGrey);
    Line(hdc, r, t, r, b, p.darkGrey);
    Line(hdc, l + 1, b - 1, r - 1, b - 1, p.lightGrey);
    Line(hdc, r - 1, t + 1, r - 1, b - 1, p.lightGrey);
  } else {
    Line(hdc, l, t, r, t, p.darkGrey);
    Line(hdc, l, t, l, b, p.darkGrey);
    Line(hdc, l + 1, t + 1, r - 1, t + 1, p.black);
    Line(hdc, l + 1, t + 1, l + 1, b - 1, p.black);
    Line(hdc, l, b, r, b, p.white);
    Line(hdc, r, t, r, b, p.white);
    Line(hdc, l + 1, b - 1, r - 1, b - 1, p.lightGrey);
    Line(hdc, r - 1, t + 1, r - 1, b - 1, p.lightGrey);
  }
  // The fill covers l + 2 to r - 2 and t + 2 to b - 2, inside both rings: for l = 0, r = 9 the
  // rings sit at 0, 1, 8 and 9 and the fill at 2 to 7.
  if (flags & 0x10) Fill(hdc, l + 2, t + 2, r - 3 + 1, b - 3 + 1, fenestra::ArgbToPixel(hdc, fillc));
  return 0;
}

PANEL_EXTERN_C PANEL_API int Draw3DThinFrameEx(HSDLDC hdc, HSDLWND, int l, int t, int r, int b, DWORD flags,
                                               DWORD fillc) {
  if (!hdc) return -1;
  const FramePens p(hdc);
  const bool raised = (flags & 0xF) != 0;
  Line(hdc, l, t, r, t, raised ? p.white : p.darkGrey);
  Line(hdc, l, t, l, b, raised ? p.white : p.darkGrey);
  Line(hdc, l, b, r, b, raised ? p.darkGrey : p.white);
  Line(hdc, r, t, r, b, raised ? p.darkGrey : p.white);
  // One ring only, so the fill starts one pixel in.
  if (flags & 0x10) Fill(hdc, l + 1, t + 1, r - 1, b - 1, fenestra::ArgbToPixel(hdc, fillc));
  return 0;
}

PANEL_EXTERN_C PANEL_API int Draw3DBorderEx(HSDLDC hdc, HSDLWND, int l, int t, int r, int b) {
  if (!hdc) return -1;
  const FramePens p(hdc);
  // The light grey outline sits one pixel right and down from the black one drawn over it, so it
  // shows along the bottom and right.
  Outline(hdc, l + 1, t + 1, r, b, p.lightGrey);
  Outline(hdc, l, t, r - 1, b - 1, p.black);
  return 0;
}

PANEL_EXTERN_C PANEL_API int DisabledTextOutEx(HSDLDC hdc, HSDLWND hwnd, int x, int y, const char *text) {
  if (!hdc) return -1;
  const FramePens p(hdc);
  // Light grey first, offset by one pixel, then black over it, so the grey shows only at the lower
  // right of each stroke.
  TextAt(hdc, hwnd, x + 1, y + 1, text, p.lightGrey);
  TextAt(hdc, hwnd, x, y, text, p.black);
  return 0;
}

PANEL_EXTERN_C PANEL_API int Draw3DControlFrameEx(HSDLDC hdc, HSDLWND, int x0, int y0, int x1, int y1, DWORD flags,
                                                  DWORD fillc) {
  if (!hdc) return -1;
  const FramePens p(hdc);
  // Unlike the thick and thin frames, the fill covers the whole rectangle and the frame is drawn
  // over it.
  if (flags & 0x10) Fill(hdc, x0, y0, x1, y1, fenestra::ArgbToPixel(hdc, fillc));
  // Only a low nibble of exactly 1 is sunken; 0 and other values give the raised look, unlike
  // Draw3DThickFrameEx, where 0 is sunken.
  const bool sunken = (flags & 0xF) == 1;
  Line(hdc, x0, y0, x1, y0, sunken ? p.darkGrey : p.white);
  Line(hdc, x0, y0, x0, y1, sunken ? p.darkGrey : p.white);
  Line(hdc, x0 + 1, y0 + 1, x1 - 1, y0 + 1, sunken ? p.black : p.lightGrey);
  Line(hdc, x0 + 1, y0 + 1, x0 + 1, y1 - 1, sunken ? p.black : p.lightGrey);
  Line(hdc, x0, y1, x1, y1, sunken ? p.white : p.black);
  Line(hdc, x1, y0, x1, y1, sunken ? p.white : p.black);
  Line(hdc, x0 + 1, y1 - 1, x1 - 1, y1 - 1, sunken ? p.lightGrey : p.darkGrey);
  Line(hdc, x1 - 1, y0 + 1, x1 - 1, y1 - 1, sunken ? p.lightGrey : p.darkGrey);
  return 0;
}

PANEL_EXTERN_C PANEL_API int DrawFlatControlFrameEx(HSDLDC hdc, HSDLWND, int x0, int y0, int x1, int y1, int,
                                                    DWORD flags, DWORD fillc) {
  if (!hdc) return -1;
  const FramePens p(hdc);
  if (flags & 0x10) Fill(hdc, x0, y0, x1, y1, fenestra::ArgbToPixel(hdc, fillc));
  // Low nibble 1 gives a dark grey outline, anything else black.
  Outline(hdc, x0, y0, x1, y1, (flags & 0xF) == 1 ? p.darkGrey : p.black);
  return 0;
}

namespace fenestra {
// Shared with the control procedures.
Uint32 ArgbToPixel(HSDLDC hdc, DWORD argb) {
  const Inner_DC *dc = reinterpret_cast<const Inner_DC *>(hdc);
  const SDL_PixelFormat *f = dc && dc->surface ? dc->surface->format : nullptr;
  // Without a DC or a surface the ARGB value is returned as it is.
  if (!f) return argb;
  // The top byte goes in as alpha, so a format without an alpha channel drops it.
  return SDL_MapRGBA(const_cast<SDL_PixelFormat *>(f), static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                     static_cast<Uint8>(argb), static_cast<Uint8>(argb >> 24));
}
Uint32 ElementPixel(HSDLDC hdc, int index) {
  // Indices outside the element table give opaque black.
  if (index < 0 || index >= SDL_ELEMENTCOLOR_COUNT) return ArgbToPixel(hdc, 0xFF000000u);
  return ArgbToPixel(hdc, gSdlPixelWindowElementColor[index]);
}
void ControlText(HSDLDC hdc, HSDLWND hwnd, int x, int y, const char *text, DWORD pixel) {
  TextAt(hdc, hwnd, x, y, text, pixel);
}
void ControlFill(HSDLDC hdc, int l, int t, int r, int b, DWORD pixel) { Fill(hdc, l, t, r, b, pixel); }
void ControlOutline(HSDLDC hdc, int l, int t, int r, int b, DWORD pixel) { Outline(hdc, l, t, r, b, pixel); }
}  // namespace fenestra
