// Bitmaps: loading through SDL_image, creation, conversion, colour keys and
// alpha, and rotation by quarter turns.
//
// Owns each bitmap's surface (freed with the bitmap, or by whoever replaces
// it with SDL_SetBitmapSurface). Never draws; drawing is in bitmap_draw.cpp.
#include <SDL_image.h>

#include <cstdio>
#include <new>
#include <cstring>
#include <strings.h>

#include "windowing/sdl_bitmap.h"
#include "windowing/sdl_font.h"
#include "windowing/sdl_screen.h"
#include "windowing/sdl_window.h"

namespace {

Inner_Bitmap *B(HSDLBITMAP h) { return reinterpret_cast<Inner_Bitmap *>(h); }
SDL_Surface *Surf(HSDLBITMAP h) { return h ? B(h)->surface : nullptr; }

// Takes ownership of s. If the allocation fails, it frees s and returns 0, so a surface is never
// left without a handle.
HSDLBITMAP Wrap(SDL_Surface *s) {
  if (!s) return 0;
  Inner_Bitmap *b = new (std::nothrow) Inner_Bitmap{s};
  if (!b) {
    SDL_FreeSurface(s);
    return 0;
  }
  return reinterpret_cast<HSDLBITMAP>(b);
}

bool HasExt(const char *ext, const char *want) { return ext && strcasecmp(ext, want) == 0; }

// Content sniffing for memory images: BMP, GIF, JPEG, PNG, TIFF; TGA only by
// the caller's extension (it has no signature).
SDL_Surface *LoadMem(const void *data, int len, const char *ext) {
  if (!data || len <= 0) return nullptr;
  SDL_RWops *rw = SDL_RWFromConstMem(data, len);
  if (!rw) return nullptr;
  SDL_Surface *s = nullptr;
  // Signature tests run in this order. TGA comes last and is chosen only by extension, since it
  // has no signature. Memory that matches none of these gives null.
  if (IMG_isBMP(rw))
    s = IMG_LoadBMP_RW(rw);
  else if (IMG_isGIF(rw))
    s = IMG_LoadGIF_RW(rw);
  else if (IMG_isJPG(rw))
    s = IMG_LoadJPG_RW(rw);
  else if (IMG_isPNG(rw))
    s = IMG_LoadPNG_RW(rw);
  else if (IMG_isTIF(rw))
    s = IMG_LoadTIF_RW(rw);
  else if (HasExt(ext, "tga"))
    s = IMG_LoadTGA_RW(rw);
  // The stream is closed on every path, whether or not a loader matched.
  SDL_RWclose(rw);
  return s;
}

// Converts to the drawing surface's format with the colour-key flag added;
// source alpha survives only when the image or the flags had it.
SDL_Surface *ToDrawingFormat(SDL_Surface *s, Uint32 flags) {
  SDL_Surface *screen = SDL_GetScreenSurface();
  // Zero flags or no screen leave s unconverted, so the caller gets the image in its loaded
  // format.
  if (!s || !flags || !screen) return s;
  const bool alpha = (s->flags & SDL_SRCALPHA) || (flags & SDL_SRCALPHA);
  SDL_Surface *c = SDL_ConvertSurface(s, screen->format, flags | SDL_SRCCOLORKEY);
  // s is consumed: it is freed even when conversion fails, and then null is returned.
  SDL_FreeSurface(s);
  // Clears the alpha flag on the result when neither the image nor flags carried it.
  if (c && !alpha) c->flags &= ~SDL_SRCALPHA;
  return c;
}

// A surface of the same format as s, size w x h, with its key, alpha and
// palette.
SDL_Surface *SameFormat(SDL_Surface *s, int w, int h) {
  SDL_PixelFormat *f = s->format;
  SDL_Surface *d = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
  if (!d) return nullptr;
  // Palette, colour key and per-surface alpha are copied, so raw pixel copies between s and the
  // new surface keep their meaning.
  if (f->palette && d->format->palette) SDL_SetColors(d, f->palette->colors, 0, f->palette->ncolors);
  if (s->flags & SDL_SRCCOLORKEY) SDL_SetColorKey(d, SDL_SRCCOLORKEY, f->colorkey);
  SDL_SetAlpha(d, s->flags & SDL_SRCALPHA, f->alpha);
  return d;
}

// No bounds check: callers keep x and y inside the surface and hold its lock while using the
// pointer.
inline Uint8 *PixelAt(SDL_Surface *s, int x, int y) {
  return static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
}

}  // namespace

/* ---- Loading ------------------------------------------------------------ */

PANEL_EXTERN_C PANEL_API HSDLBITMAP SDL_LoadBitmapFile(const char *filename) {
  return filename ? Wrap(IMG_Load(filename)) : 0;
}

PANEL_EXTERN_C PANEL_API HSDLBITMAP SDL_LoadBitmapFromMem(const void *mdata, int mdlen, const char *ext) {
  // ext is consulted only for TGA; every other format is recognised by content.
  return Wrap(LoadMem(mdata, mdlen, ext));
}

PANEL_EXTERN_C PANEL_API SDL_Surface *SDL_LoadSurfaceFile(const char *filename, Uint32 flags) {
  // Returns a bare surface, not a handle; the caller frees it with SDL_FreeSurface.
  return filename ? ToDrawingFormat(IMG_Load(filename), flags) : nullptr;
}

PANEL_EXTERN_C PANEL_API SDL_Surface *SDL_LoadSurfaceFromMem(const void *mdata, int mdlen, const char *ext,
                                                             Uint32 flags) {
  return ToDrawingFormat(LoadMem(mdata, mdlen, ext), flags);
}

/* ---- Creation ----------------------------------------------------------- */

PANEL_EXTERN_C PANEL_API HSDLBITMAP SDL_CreateBitmapFromSurface(SDL_Surface *surface) { return Wrap(surface); }

PANEL_EXTERN_C PANEL_API HSDLBITMAP SDL_CreateTextBitmap(HSDLFONT font, const char *str, SDL_Color fg) {
  return Wrap(SDL_CreateTextBuffer(font, str, fg));
}

PANEL_EXTERN_C PANEL_API HSDLBITMAP SDL_CreateTextBitmapExt(HSDLFONT font, const char *str, SDL_Color fg,
                                                            int bvert) {
  return Wrap(SDL_CreateTextBufferExt(font, str, fg, bvert));
}

PANEL_EXTERN_C PANEL_API HSDLBITMAP SDL_CopyWindowRegion(HSDLWND hWnd, SDL_Rect *rc) {
  SDL_Surface *screen = SDL_GetScreenSurface();
  SDL_RECT win;
  if (!screen || GetWindowScreenRect(hWnd, &win) < 0) return 0;
  SDL_RECT area = win;
  if (rc) {
    // rc is relative to the window, and right and bottom are inclusive. A window at left 100 with
    // rc x 10 and w 20 gives columns 110 to 129.
    area = SDL_RECT{win.left + rc->x, win.top + rc->y, win.left + rc->x + rc->w - 1, win.top + rc->y + rc->h - 1};
    if (area.right > win.right) area.right = win.right;
    if (area.bottom > win.bottom) area.bottom = win.bottom;
  }
  const int w = area.right - area.left + 1, h = area.bottom - area.top + 1;
  // An empty or inverted area returns 0 before any surface is created.
  if (w <= 0 || h <= 0) return 0;
  SDL_PixelFormat *f = screen->format;
  SDL_Surface *copy = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
  if (!copy) return 0;
  if (f->palette && copy->format->palette) SDL_SetColors(copy, f->palette->colors, 0, f->palette->ncolors);
  SDL_Rect from{static_cast<Sint16>(area.left), static_cast<Sint16>(area.top), static_cast<Uint16>(w),
                static_cast<Uint16>(h)};
  // The screen's alpha flag and value are saved so the temporary change below can be undone after
  // the blit.
  const Uint32 alphaFlag = screen->flags & SDL_SRCALPHA;
  const Uint8 alpha = f->alpha;
  SDL_SetAlpha(screen, 0, 255);  // a straight copy, never a blend
  SDL_BlitSurface(screen, &from, copy, nullptr);
  SDL_SetAlpha(screen, alphaFlag, alpha);
  return Wrap(copy);
}

PANEL_EXTERN_C PANEL_API HSDLBITMAP SDL_CreateRotateBitmap(HSDLBITMAP hbitmap, int angle) {
  SDL_Surface *s = Surf(hbitmap);
  if (!s) return 0;
  // Normalises any angle into 0..359: -90 gives 270 and 450 gives 90.
  const int turn = ((angle % 360) + 360) % 360;
  // Angles that are not multiples of 90 are refused with a warning and return 0.
  if (turn % 90 != 0) {
    fprintf(stderr, "\nWarning: SDL_CreateRotateBitmap>>>only quarter turns are supported, not %d degrees\n", angle);
    return 0;
  }
  const int W = s->w, H = s->h;
  // The 90 and 270 cases swap width and height, so a bitmap 4 wide and 2 high yields one 2 wide
  // and 4 high.
  const bool swap = turn == 90 || turn == 270;
  SDL_Surface *d = SameFormat(s, swap ? H : W, swap ? W : H);
  if (!d) return 0;
  const int bpp = s->format->BytesPerPixel;
  SDL_LockSurface(s);
  SDL_LockSurface(d);
  for (int i = 0; i < d->h; ++i) {
    for (int j = 0; j < d->w; ++j) {
      int sx, sy;
      // Each destination pixel (j, i) picks one source pixel. For 180 with W 4 and H 2,
      // destination (0, 0) takes source (3, 1).
      switch (turn) {
        case 90:  // the mapping the widgets rely on
          sx = W - 1 - i;
          sy = H - 1 - j;
          break;
        case 180:  // the quarter-turn image turned by a half turn more, and so on
          sx = W - 1 - j;
          sy = H - 1 - i;
          break;
        case 270:
          sx = i;
          sy = j;
          break;
        default:
          sx = j;
          sy = i;
          break;
      }
      // A raw copy of BytesPerPixel bytes suffices because d has the exact format, palette and key
      // of s.
      memcpy(PixelAt(d, j, i), PixelAt(s, sx, sy), static_cast<size_t>(bpp));
    }
  }
  SDL_UnlockSurface(d);
  SDL_UnlockSurface(s);
  return Wrap(d);
}

/* ---- Access ------------------------------------------------------------- */

PANEL_EXTERN_C PANEL_API SDL_Surface *SDL_GetBitmapSurface(HSDLBITMAP hbitmap) { return Surf(hbitmap); }

PANEL_EXTERN_C PANEL_API SDL_Surface *SDL_SetBitmapSurface(HSDLBITMAP hbitmap, SDL_Surface *surf) {
  // The old surface is handed back, not freed. The caller now owns it, and the bitmap owns surf.
  if (!hbitmap) return nullptr;
  SDL_Surface *old = B(hbitmap)->surface;
  B(hbitmap)->surface = surf;
  return old;
}

PANEL_EXTERN_C PANEL_API int SDL_GetBitmapWidth(HSDLBITMAP hbitmap) {
  SDL_Surface *s = Surf(hbitmap);
  return s ? s->w : 0;
}

PANEL_EXTERN_C PANEL_API int SDL_GetBitmapHeight(HSDLBITMAP hbitmap) {
  SDL_Surface *s = Surf(hbitmap);
  return s ? s->h : 0;
}

PANEL_EXTERN_C PANEL_API void SDL_UnLoadBitmap(HSDLBITMAP hbitmap) {
  // Frees the surface and the handle itself; the handle must not be used afterwards.
  if (!hbitmap) return;
  if (B(hbitmap)->surface) SDL_FreeSurface(B(hbitmap)->surface);
  delete B(hbitmap);
}

/* ---- Conversion, keys and alpha ------------------------------------------ */

PANEL_EXTERN_C PANEL_API int SDL_BitmapToDev(HSDLBITMAP hbitmap, Uint32 flags) {
  SDL_Surface *s = Surf(hbitmap);
  SDL_Surface *screen = SDL_GetScreenSurface();
  if (!s || !screen) return -1;
  const bool alpha = (s->flags & SDL_SRCALPHA) != 0;
  SDL_Surface *c = SDL_ConvertSurface(s, screen->format, s->flags | flags);
  if (!c) return -1;
  if (!alpha) c->flags &= ~SDL_SRCALPHA;
  // The old surface is freed only after conversion succeeds, so a failure leaves the bitmap
  // untouched.
  SDL_FreeSurface(s);
  B(hbitmap)->surface = c;
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_BitmapChangeSize(HSDLBITMAP hbitmap, int w, int h) {
  SDL_Surface *s = Surf(hbitmap);
  // Asking for the current size also returns -1, so -1 does not always mean failure.
  if (!s || w <= 0 || h <= 0 || (w == s->w && h == s->h)) return -1;
  // SDL_SoftStretch needs source and destination in one format, which SameFormat provides.
  SDL_Surface *d = SameFormat(s, w, h);
  if (!d) return -1;
  // On a failed stretch the new surface is dropped and the bitmap keeps its old one.
  if (SDL_SoftStretch(s, nullptr, d, nullptr) < 0) {
    SDL_FreeSurface(d);
    return -1;
  }
  SDL_FreeSurface(s);
  B(hbitmap)->surface = d;
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_SetBmpColorKey(HSDLBITMAP hbitmap, Uint32 flag, Uint32 key) {
  SDL_Surface *s = Surf(hbitmap);
  return s ? SDL_SetColorKey(s, flag, key) : -1;
}

PANEL_EXTERN_C PANEL_API int SDL_SetTopleftAsColorKey(HSDLBITMAP hbitmap) {
  SDL_Surface *s = Surf(hbitmap);
  if (!s || s->w <= 0 || s->h <= 0) return -1;
  Uint32 key = 0;
  SDL_LockSurface(s);
  memcpy(&key, s->pixels, static_cast<size_t>(s->format->BytesPerPixel));  // little-endian pixel value
  SDL_UnlockSurface(s);
  // On a big-endian host the three copied bytes land in the upper three bytes of key; the shift
  // moves them down into the pixel value.
  if (s->format->BytesPerPixel == 3 && SDL_BYTEORDER == SDL_BIG_ENDIAN) key >>= 8;
  return SDL_SetColorKey(s, SDL_SRCCOLORKEY, key);
}

PANEL_EXTERN_C PANEL_API int SDL_SetBmpAlpha(HSDLBITMAP hbitmap, Uint32 flag, Uint8 value) {
  SDL_Surface *s = Surf(hbitmap);
  return s ? SDL_SetAlpha(s, flag, value) : -1;
}

PANEL_EXTERN_C PANEL_API int SDL_SetBmpAlphaChannel(HSDLBITMAP, Uint8) { return 0; }
PANEL_EXTERN_C PANEL_API int SDL_DrawRotateBitmap(HSDLDC, HSDLBITMAP, int, int, int) { return 0; }
