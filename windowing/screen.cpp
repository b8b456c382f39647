// The screen: SDL video start-up and shut-down, the off-screen drawing
// surface that every window paints on, its transfer to the video surface,
// and private surfaces of windows.
//
// Owns the drawing surface and the video-surface pointer. Painting never
// touches the video surface; only SDL_SwapDC copies a finished frame there.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/services/screen_rest.h"
#include "windowing/window_internal.h"

PANEL_API int gScreenRotate = 0;
PANEL_API int gDefaultFontSize = 20;

namespace {

SDL_Surface *g_drawSurface = nullptr;  // off-screen drawing surface
SDL_Surface *g_videoSurface = nullptr; // surface returned by SDL_SetVideoMode

void CopyRotated(SDL_Surface *src, SDL_Surface *dst, int rotate) {
  const int bpp = src->format->BytesPerPixel;
  const int W = src->w, H = src->h;
  auto *s = static_cast<Uint8 *>(src->pixels);
  auto *d = static_cast<Uint8 *>(dst->pixels);
  if (rotate == 0) {
    const int rows = H < dst->h ? H : dst->h;
    const int pitch = src->pitch < dst->pitch ? src->pitch : dst->pitch;
    if (src->pitch == dst->pitch)
      memcpy(d, s, static_cast<size_t>(rows) * static_cast<size_t>(pitch));
    else
      for (int y = 0; y < rows; ++y) memcpy(d + y * dst->pitch, s + y * src->pitch, static_cast<size_t>(pitch));
    return;
  }
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      int dx, dy;
      if (rotate == 90) {
        dx = y;
        dy = W - 1 - x;
      } else if (rotate == 180) {
        dx = W - 1 - x;
        dy = H - 1 - y;
      } else {
        dx = H - 1 - y;
        dy = x;
      }
      if (dx < 0 || dy < 0 || dx >= dst->w || dy >= dst->h) continue;
      memcpy(d + dy * dst->pitch + dx * bpp, s + y * src->pitch + x * bpp, static_cast<size_t>(bpp));
    }
  }
}

}  // namespace

PANEL_EXTERN_C PANEL_API int SDL_InitDC(void) {
  SDL_WindowInit();
  if (SDL_Init(SDL_INIT_VIDEO) < 0) {
    fprintf(stderr, "\nSDL_Init Failed>>%s!!!", SDL_GetError());
    return 2;
  }
  const SDL_VideoInfo *info = SDL_GetVideoInfo();
  if (!info) {
    fprintf(stderr, "\nSDL_InitDC error 1!!!");
    return -1;
  }
  int w = info->current_w, h = info->current_h, bpp = info->vfmt ? info->vfmt->BitsPerPixel : 32;
  // A headless display reports no size; fall back to the panel's.
  if (w <= 0 || h <= 0) {
    w = 800;
    h = 480;
  }
  if (bpp < 16) bpp = 32;
  printf("Current display: %dx%d, %d bits-per-pixel\n", w, h, bpp);
  const char *rot = getenv("SDL_SCREEN_ROTATE");
  gScreenRotate = rot ? atoi(rot) : 0;
  g_videoSurface = SDL_SetVideoMode(w, h, bpp, SDL_HWSURFACE | SDL_NOFRAME);
  if (!g_videoSurface) {
    printf("SDL_InitDC:::Couldn't set %dx%d video mode: %s\n", w, h, SDL_GetError());
    return -1;
  }
  const SDL_PixelFormat *f = g_videoSurface->format;
  const bool transposed = gScreenRotate == 90 || gScreenRotate == 270;
  g_drawSurface = SDL_CreateRGBSurface(SDL_SWSURFACE, transposed ? h : w, transposed ? w : h, f->BitsPerPixel,
                                       f->Rmask, f->Gmask, f->Bmask, f->Amask);
  if (!g_drawSurface) return -1;
  SDL_ShowCursor(SDL_DISABLE);
  gDefaultFontSize = 20;
  InitSDLDesktopMsgqueue(200, nullptr, 0, 0, w, h);
  return 0;
}

PANEL_EXTERN_C PANEL_API void SDL_UnInitDC(void) {
  CloseDesktopMsgQueue();
  if (g_drawSurface) SDL_FreeSurface(g_drawSurface);
  g_drawSurface = nullptr;
  g_videoSurface = nullptr;
  SDL_Quit();
}

PANEL_EXTERN_C PANEL_API int SDL_GetScreenInfo(int *w, int *h, int *bpp) {
  if (!g_drawSurface) return 0;
  if (w) *w = g_drawSurface->w;
  if (h) *h = g_drawSurface->h;
  if (bpp) *bpp = g_drawSurface->format->BitsPerPixel;
  return 1;
}

PANEL_EXTERN_C PANEL_API SDL_Surface *SDL_GetScreenSurface(void) { return g_drawSurface; }

PANEL_EXTERN_C PANEL_API int SDL_GetDefaultFontSize(void) { return gDefaultFontSize; }

PANEL_EXTERN_C PANEL_API int SDL_SetDefaultFontSize(int size) {
  const int old = gDefaultFontSize;
  gDefaultFontSize = size;
  return old;
}

PANEL_EXTERN_C PANEL_API void SDL_SwapDC(HSDLDC) {
  if (!g_drawSurface || !g_videoSurface || !gScreenRest.screen_on) return;
  if (gScreenRotate != 0 && gScreenRotate != 90 && gScreenRotate != 180 && gScreenRotate != 270) return;
  if (SDL_MUSTLOCK(g_videoSurface) && SDL_LockSurface(g_videoSurface) < 0) return;
  CopyRotated(g_drawSurface, g_videoSurface, gScreenRotate);
  if (SDL_MUSTLOCK(g_videoSurface)) SDL_UnlockSurface(g_videoSurface);
}

PANEL_EXTERN_C PANEL_API void SDL_SwapDCEx(SDL_Surface *sur) {
  if (!sur) {
    SDL_SwapDC(0);
    return;
  }
  if (!g_videoSurface) return;
  SDL_SoftStretch(sur, nullptr, g_videoSurface, nullptr);
}

PANEL_EXTERN_C PANEL_API int SDL_ToggleFullScreen(void) {
  return g_videoSurface ? SDL_WM_ToggleFullScreen(g_videoSurface) : 0;
}

PANEL_EXTERN_C PANEL_API SDL_Surface *SDL_ConvertScreenFormat(SDL_Surface *sur) {
  if (!sur || !g_videoSurface) return sur;
  SDL_Surface *copy = SDL_ConvertSurface(sur, g_videoSurface->format, SDL_SWSURFACE);
  SDL_FreeSurface(sur);
  return copy;
}

/* ---- Private surfaces ---------------------------------------------------- */

PANEL_EXTERN_C PANEL_API SDL_Surface *SDL_CreatePrivateSurface(HSDLWND hwnd) {
  Inner_Window *w = fenestra::W(hwnd);
  if (!fenestra::Valid(w) || w->surface) return nullptr;
  SDL_Surface *base = w->parent ? fenestra::NearestSurface(w->parent) : g_drawSurface;
  if (!base) return nullptr;
  const SDL_PixelFormat *f = base->format;
  return SDL_CreateRGBSurface(SDL_SWSURFACE, w->w > 0 ? w->w : 1, w->h > 0 ? w->h : 1, f->BitsPerPixel, f->Rmask,
                              f->Gmask, f->Bmask, f->Amask);
}

PANEL_EXTERN_C PANEL_API SDL_Surface *SDL_GetPrivateSurface(HSDLWND hwnd) {
  Inner_Window *w = fenestra::W(hwnd);
  return fenestra::Valid(w) ? w->surface : nullptr;
}

PANEL_EXTERN_C PANEL_API int SDL_DeletePrivateSurface(HSDLWND hwnd) {
  Inner_Window *w = fenestra::W(hwnd);
  if (!fenestra::Valid(w)) return -1;
  SDL_LockDesktop();
  SDL_Surface *s = w->surface;
  w->surface = nullptr;
  SDL_UnlockDesktop();
  if (s) SDL_FreeSurface(s);
  return 0;
}
