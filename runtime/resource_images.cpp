// The bitmap calls the project resources use, bound to the window system's
// bitmap functions when that library provides them (resolved at load time,
// like every cross-library call) and replaceable by tests.
//
// Never draws and never keeps a bitmap itself.
#include "runtime/resource_images.h"

#include <SDL.h>

extern "C" {
// The window system's bitmap API; weak so libpanelcore also loads where it
// is absent (then no image loads and every image query gives 0).
__attribute__((weak)) uintptr_t SDL_LoadBitmapFile(const char *filename);
__attribute__((weak)) void SDL_UnLoadBitmap(uintptr_t bitmap);
__attribute__((weak)) int SDL_GetBitmapWidth(uintptr_t bitmap);
__attribute__((weak)) int SDL_GetBitmapHeight(uintptr_t bitmap);
__attribute__((weak)) SDL_Surface *SDL_GetBitmapSurface(uintptr_t bitmap);
__attribute__((weak)) int SDL_SetBmpColorKey(uintptr_t bitmap, uint32_t flag, uint32_t key);
__attribute__((weak)) int SDL_SetTopleftAsColorKey(uintptr_t bitmap);
}

namespace {

uintptr_t WsLoad(const char *path) { return SDL_LoadBitmapFile ? SDL_LoadBitmapFile(path) : 0; }
void WsUnload(uintptr_t b) {
  if (SDL_UnLoadBitmap && b) SDL_UnLoadBitmap(b);
}
int WsWidth(uintptr_t b) { return SDL_GetBitmapWidth && b ? SDL_GetBitmapWidth(b) : 0; }
int WsHeight(uintptr_t b) { return SDL_GetBitmapHeight && b ? SDL_GetBitmapHeight(b) : 0; }
int WsBpp(uintptr_t b) {
  SDL_Surface *s = SDL_GetBitmapSurface && b ? SDL_GetBitmapSurface(b) : nullptr;
  return s && s->format ? s->format->BitsPerPixel : 0;
}
int WsColorKey(uintptr_t b, uint32_t flag, uint32_t key) {
  return SDL_SetBmpColorKey && b ? SDL_SetBmpColorKey(b, flag, key) : -1;
}
int WsTopleft(uintptr_t b) { return SDL_SetTopleftAsColorKey && b ? SDL_SetTopleftAsColorKey(b) : -1; }

const PanelImageOps kWindowSystem = {WsLoad, WsUnload, WsWidth, WsHeight, WsBpp, WsColorKey, WsTopleft};
const PanelImageOps *g_ops = &kWindowSystem;

}  // namespace

PANEL_EXTERN_C PANEL_API void PanelSetImageOps(const PanelImageOps *ops) { g_ops = ops ? ops : &kWindowSystem; }

const PanelImageOps &ImageOps(void) { return *g_ops; }
