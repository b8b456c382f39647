// The text caret: a small image drawn straight onto the surface its owner
// window lies on, outside the paint cycle, blinked by the owner's timer.
//
// The caret keeps the pixels it covers (`normal`) so that hiding or moving
// it restores them; the blinking kind (type 0) precomputes background XOR
// image (`xord`). Every surface of a caret has the format of the surface it
// is drawn on, so saving and restoring are plain row copies. Without a caret
// image a two-pixel bar is drawn instead.
//
// GUI thread only. The owner must hide the caret before it repaints the area
// under it (or the saved background goes stale), and show it again after.
#pragma once

#include "windowing/sdl_types.h"

PANEL_BEGIN_DECLS

typedef struct CaretBitmap {
  int type;                /* 0: blinking XOR caret; other: opaque image, no blink */
  int x, y;                /* owner window coordinates, hot spot subtracted */
  int w, h;                /* size in pixels */
  int16_t hotx, hoty;      /* hot spot */
  struct Inner_Window *win; /* owner */
  SDL_Surface *caret;      /* the caret image, w x h */
  SDL_Surface *normal;     /* the saved background */
  SDL_Surface *enlargeold; /* saved background of the enlarge effect */
  SDL_Surface *xord;       /* background XOR caret (type 0 only) */
  int nbytes;              /* h x pitch of caret */
  BOOL fBlink;             /* the caret image is on the surface now */
  BOOL fShow;              /* the caret is meant to be visible */
} CaretBitmap;

/* Creation: 0 without memory or for an invalid owner or size. A caretfile
 * that is null or does not load gives the drawn bar. */
PANEL_API HSDLCARET SDL_CreateCaret(HSDLWND wnd, const char *caretfile, int w, int h);
PANEL_API HSDLCARET SDL_CreateCaretEx(HSDLWND wnd, const char *caretfile, int w, int h, int type);
PANEL_API void SDL_DestoryCaret(HSDLCARET hcaret);

/* -1 while the caret is visible, else 0. */
PANEL_API int SDL_SetCaretHotXY(HSDLCARET hcaret, int hx, int hy);
/* Saves the surface under the caret (and recomputes xord for type 0). */
PANEL_API int SDL_GetCaretBitmaps(HSDLCARET hcaret);
/* 1 when the call changed the caret's state, 0 when it was so already. */
PANEL_API int SDL_ShowCaret(HSDLCARET hcaret);
PANEL_API int SDL_HideCaret(HSDLCARET hcaret);
PANEL_API int SDL_BlinkCaret(HSDLCARET hcaret);
/* 1 when placed (or unchanged), 0 when the caret would leave the surface. */
PANEL_API int SDL_SetCaretPosition(HSDLCARET hcaret, int x, int y);
PANEL_API int SDL_SetCaretPositionEx(HSDLCARET hcaret, int x, int y, int w, int h);
/* Enlarge effect: the caret image stretched over (x, y, w, h) grown by
 * step on every side; the background of that area is kept in enlargeold
 * and put back by the next call or by SDL_HideCaret. */
PANEL_API int SDL_GetCaretEnlargeOldBitmaps(HSDLCARET hcaret, int x, int y, int w, int h);
PANEL_API int SDL_SetCaretEnlarge(HSDLCARET hcaret, int x, int y, int w, int h, int step);

PANEL_END_DECLS
