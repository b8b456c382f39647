// The screen: SDL video start-up and shut-down, the off-screen drawing
// surface that every window paints on, its transfer to the video surface,
// and private surfaces of windows.
//
// Owns the drawing surface, the video-surface pointer and the list of areas
// changed since the last transfer. Painting never touches the video surface:
// the paint pass copies the changed areas of a finished frame there
// (fenestra::TransferChangedScreen), SDL_SwapDC the whole frame.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/services/screen_rest.h"
#include "windowing/controls/sdl_controls.h"
#include "windowing/dc_internal.h"
#include "windowing/screen_rotate.h"

PANEL_API int gScreenRotate = 0;
PANEL_API int gDefaultFontSize = 20;

namespace {

SDL_Surface *g_drawSurface = nullptr;  // off-screen drawing surface
SDL_Surface *g_videoSurface = nullptr; // surface returned by SDL_SetVideoMode

// What changed on the drawing surface since the last frame transfer, in its
// coordinates: painted areas (paint and window DCs), private surfaces copied
// down, areas reported with SDL_AddScreenUpdate. Beyond kMaxChanged pieces
// the list becomes their bounding rectangle (copying unchanged pixels is
// only slower, never wrong).
constexpr size_t kMaxChanged = 64;
std::vector<SDL_RECT> g_changed;
bool g_changedAll = true;  // the video surface does not hold the drawing surface's picture

bool TransferReady() {
  if (!g_drawSurface || !g_videoSurface || !gScreenRest.screen_on) return false;
  return gScreenRotate == 0 || gScreenRotate == 90 || gScreenRotate == 180 || gScreenRotate == 270;
}

void Transfer(const std::vector<SDL_RECT> &areas) {
  if (SDL_MUSTLOCK(g_videoSurface) && SDL_LockSurface(g_videoSurface) < 0) return;
  for (const SDL_RECT &r : areas) fenestra::CopyRotated(g_drawSurface, g_videoSurface, gScreenRotate, r);
  if (SDL_MUSTLOCK(g_videoSurface)) SDL_UnlockSurface(g_videoSurface);
}

// The display size when the video driver reports none (headless): the
// PANEL_SCREEN variable, "WIDTHxHEIGHTxBPP", by default 800x480x16.
void HeadlessScreen(int *w, int *h, int *bpp) {
  *w = 800;
  *h = 480;
  *bpp = 16;
  const char *env = getenv("PANEL_SCREEN");
  int ew = 0, eh = 0, eb = 0;
  if (env && sscanf(env, "%dx%dx%d", &ew, &eh, &eb) >= 2 && ew > 0 && eh > 0) {
    *w = ew;
    *h = eh;
    if (eb == 8 || eb == 16 || eb == 24 || eb == 32) *bpp = eb;
  }
}

void ReportVideoSurface(const SDL_Surface *v) {
  if (v->flags & SDL_DOUBLEBUF) printf("Screen has double-buffering enabled\n");
  printf((v->flags & SDL_HWSURFACE) ? "screen is in video memory\n" : "screen is in system memory\n");
  if (v->flags & SDL_HWACCEL) printf("screen blit uses hardware acceleration\n");
  if (v->flags & SDL_RLEACCEL) printf("screen blit uses RLE acceleration\n");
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
  int w = info->current_w, h = info->current_h, bpp = info->vfmt ? info->vfmt->BitsPerPixel : 0;
  // PANEL_SCREEN fixes the size on any driver: a window on a PC desktop
  // takes the project's screen, not the display's.
  if (w <= 0 || h <= 0 || getenv("PANEL_SCREEN")) HeadlessScreen(&w, &h, &bpp);
  printf("Current display: %dx%d, %d bits-per-pixel\n", w, h, bpp);
  if (!gScreenDC) gScreenDC = fenestra::NewDC();
  if (!gScreenDC) return -1;
  const char *rot = getenv("SDL_SCREEN_ROTATE");
  gScreenRotate = rot ? atoi(rot) : 0;
  // The panel's screen has no frame; a window on a desktop (PANEL_WINDOW_FRAME) keeps its own.
  const Uint32 frame = getenv("PANEL_WINDOW_FRAME") ? 0 : SDL_NOFRAME;
  g_videoSurface = SDL_SetVideoMode(w, h, bpp, SDL_HWSURFACE | frame);
  if (!g_videoSurface) {
    printf("SDL_InitDC:::Couldn't set %dx%d video mode: %s\n", w, h, SDL_GetError());
    return -1;
  }
  const SDL_PixelFormat *f = g_videoSurface->format;
  const bool transposed = gScreenRotate == 90 || gScreenRotate == 270;
  g_drawSurface = SDL_CreateRGBSurface(SDL_SWSURFACE, transposed ? h : w, transposed ? w : h, f->BitsPerPixel,
                                       f->Rmask, f->Gmask, f->Bmask, f->Amask);
  if (!g_drawSurface) return -1;
  printf("\nbpp=%d,w=%d,h=%d,surface=%p.,pixels=%p.", f->BitsPerPixel, g_drawSurface->w, g_drawSurface->h,
         static_cast<void *>(g_drawSurface), g_drawSurface->pixels);
  ReportVideoSurface(g_videoSurface);
  g_changed.clear();
  g_changedAll = true;  // the first transfer copies the whole frame
  gScreenDC->surface = g_drawSurface;
  gScreenDC->dbuf = g_videoSurface;
  gScreenDC->right = g_drawSurface->w - 1;
  gScreenDC->bottom = g_drawSurface->h - 1;
  gScreenDC->curfont.size = 20;
  gScreenDC->curfont.fontslot = gScreenDC->curfont.asciislot = 255;
  SDL_ShowCursor(SDL_DISABLE);
  gDefaultFontSize = 20;
  InitSDLDesktopMsgqueue(200, nullptr, 0, 0, w, h);
  InitSystemColor(g_drawSurface);
  SDL_InitSystemResource();  // cursors and the controls' resource bitmaps
  return 0;
}

PANEL_EXTERN_C PANEL_API void SDL_UnInitDC(void) {
  SDL_UninitSystemResource();
  CloseDesktopMsgQueue();
  if (g_drawSurface) SDL_FreeSurface(g_drawSurface);
  g_drawSurface = nullptr;
  g_videoSurface = nullptr;
  fenestra::FreeDC(gScreenDC);
  gScreenDC = nullptr;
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
  if (!TransferReady()) return;
  Transfer({SDL_RECT{0, 0, g_drawSurface->w - 1, g_drawSurface->h - 1}});
  g_changed.clear();
  g_changedAll = false;
}

PANEL_EXTERN_C PANEL_API void SDL_AddScreenUpdate(const SDL_Rect *rc) {
  if (!g_drawSurface) return;
  if (!rc) {
    g_changedAll = true;
    return;
  }
  fenestra::MarkScreenChanged(SDL_RECT{rc->x, rc->y, rc->x + rc->w - 1, rc->y + rc->h - 1});
}

namespace fenestra {

void MarkScreenChanged(const SDL_RECT &area) {
  if (!g_drawSurface || g_changedAll) return;
  const SDL_RECT whole{0, 0, g_drawSurface->w - 1, g_drawSurface->h - 1};
  SDL_RECT r;
  if (!SDL_IntersectRECT(&r, &area, &whole)) return;
  for (SDL_RECT &c : g_changed) {
    if (SDL_IsCoveredEx(&r, &c)) return;
    if (SDL_IsCoveredEx(&c, &r)) {
      c = r;
      return;
    }
  }
  if (g_changed.size() < kMaxChanged) {
    g_changed.push_back(r);
    return;
  }
  for (const SDL_RECT &c : g_changed) SDL_GetBoundRect(&r, &r, &c);
  g_changed.assign(1, r);
}

void TransferChangedScreen() {
  if (!TransferReady()) return;  // kept until the screen can show them
  if (g_changedAll) {
    SDL_SwapDC(0);
    return;
  }
  if (g_changed.empty()) return;
  Transfer(g_changed);
  g_changed.clear();
}

}  // namespace fenestra

PANEL_EXTERN_C PANEL_API void SDL_SwapDCEx(SDL_Surface *sur) {
  if (!sur) {
    SDL_SwapDC(0);
    return;
  }
  if (!g_videoSurface) return;
  SDL_SoftStretch(sur, nullptr, g_videoSurface, nullptr);
  g_changedAll = true;  // the video surface no longer shows the drawing surface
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
