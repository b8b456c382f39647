// Bitmaps: a handle around one SDL surface. Loading (every format SDL_image
// reads), header-only size readers, creation from text or the screen,
// conversion, colour keys and alpha, rotation, and drawing into a DC scaled
// and clipped.
//
// Creators return 0 on failure. Drawing returns 1 when something was drawn,
// 0 when nothing was, -1 for an empty bitmap or rectangle. A bitmap is never
// changed by drawing it.
#pragma once

#include "windowing/sdl_types.h"

PANEL_BEGIN_DECLS

typedef struct Inner_Bitmap {
  SDL_Surface *surface; /* owned */
} Inner_Bitmap;

typedef struct SDLCharBitmap {
  SDL_RECT rect;       /* area covered, window coordinates */
  int w, h;            /* mask size */
  unsigned char *bits; /* w x h coverage bytes (follow the header) */
} SDLCharBitmap;

/* Loading. */
PANEL_API HSDLBITMAP SDL_LoadBitmapFile(const char *filename);
PANEL_API HSDLBITMAP SDL_LoadBitmapFromMem(const void *mdata, int mdlen, const char *ext);
PANEL_API SDL_Surface *SDL_LoadSurfaceFile(const char *filename, Uint32 flags);
PANEL_API SDL_Surface *SDL_LoadSurfaceFromMem(const void *mdata, int mdlen, const char *ext, Uint32 flags);

/* Size from the header alone: 1 read, 0 no size reader for the format or a
 * damaged header, -1 no source. Null out-pointers are skipped. */
PANEL_API int SDL_GetBitmapInfoFromFile(const char *filename, int *width, int *height);
PANEL_API int SDL_GetBitmapInfoFromMem(const void *mdata, int mdlen, int *width, int *height);

/* Creation. */
PANEL_API HSDLBITMAP SDL_CreateBitmapFromSurface(SDL_Surface *surface);
PANEL_API HSDLBITMAP SDL_CreateTextBitmap(HSDLFONT font, const char *str, SDL_Color fg);
PANEL_API HSDLBITMAP SDL_CreateTextBitmapExt(HSDLFONT font, const char *str, SDL_Color fg, int bvert);
PANEL_API HSDLBITMAP SDL_CopyWindowRegion(HSDLWND hWnd, SDL_Rect *rc);
/* Multiples of 90 degrees are exact pixel mappings; other angles give 0. */
PANEL_API HSDLBITMAP SDL_CreateRotateBitmap(HSDLBITMAP hbitmap, int angle);

/* Access. */
PANEL_API SDL_Surface *SDL_GetBitmapSurface(HSDLBITMAP hbitmap);
PANEL_API SDL_Surface *SDL_SetBitmapSurface(HSDLBITMAP hbitmap, SDL_Surface *surf);
PANEL_API int SDL_GetBitmapWidth(HSDLBITMAP hbitmap);
PANEL_API int SDL_GetBitmapHeight(HSDLBITMAP hbitmap);
PANEL_API void SDL_UnLoadBitmap(HSDLBITMAP hbitmap);

/* Conversion, keys and alpha. */
PANEL_API int SDL_BitmapToDev(HSDLBITMAP hbitmap, Uint32 flags);
PANEL_API int SDL_BitmapChangeSize(HSDLBITMAP hbitmap, int w, int h);
PANEL_API int SDL_SetBmpColorKey(HSDLBITMAP hbitmap, Uint32 flag, Uint32 key);
PANEL_API int SDL_SetTopleftAsColorKey(HSDLBITMAP hbitmap);
PANEL_API int SDL_SetBmpAlpha(HSDLBITMAP hbitmap, Uint32 flag, Uint8 value);
PANEL_API int SDL_SetBmpAlphaChannel(HSDLBITMAP hbitmap, Uint8 value);
PANEL_API int SDL_DrawRotateBitmap(HSDLDC hdc, HSDLBITMAP hbitmap, int x, int y, int angle);

/* Drawing (window coordinates of the DC). */
PANEL_API int SDL_DrawBitmap(HSDLDC hdc, HSDLBITMAP hbitmap, int x, int y, int w, int h);
PANEL_API int SDL_DrawBitmapPart(HSDLDC hdc, HSDLBITMAP hbitmap, SDL_Rect *src, SDL_Rect *dest);
PANEL_API int SDL_DrawBorderBitmap(HSDLDC hdc, HSDLBITMAP hbitmap, SDL_Rect *dest, int bl, int bt, int br, int bb,
                                   BOOL bhori);

/* Coverage masks. */
PANEL_API SDLCharBitmap *CreateCharBitmap(int x, int y, int w, int h);
PANEL_API SDLCharBitmap *PrepareCharbitmap(HSDLDC dc, int x, int y, int w, int h);
PANEL_API int MatrixCharBitmap(SDLCharBitmap *cb, int type);

PANEL_END_DECLS
