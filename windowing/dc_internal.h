// Helpers shared by the device-context sources (internal).
#pragma once

#include <list>

#include "windowing/window_internal.h"

namespace fenestra {

// Records replaced by select calls; each stays valid for the DC's life.
// Lists: empty ones allocate nothing, and most DCs (every plain paint)
// never select.
struct DCSaved {
  std::list<Inner_PEN> pens;
  std::list<Inner_BRUSH> brushes;
  std::list<Inner_FONT> fonts;
};

inline Inner_DC *DC(HSDLDC h) { return reinterpret_cast<Inner_DC *>(h); }

Inner_DC *NewDC();
void FreeDC(Inner_DC *dc);

// The DC's clip rectangles on the target surface: each clip translated by
// the window origin and limited to the DC's extent. fn(SDL_RECT) per
// non-empty piece.
template <typename F>
void ForEachClip(const Inner_DC *dc, F fn) {
  if (!dc || !dc->surface) return;
  const SDL_RECT extent{dc->left, dc->top, dc->right, dc->bottom};
  for (int i = 0; i < dc->clipnum; ++i) {
    SDL_RECT r = dc->clips[i];
    SDL_OffsetRECT(&r, dc->orgx, dc->orgy);
    if (SDL_IntersectRECT(&r, &r, &extent)) fn(r);
  }
}

// Sets the surface's clip rectangle to one target rectangle (restored by
// the destructor), so the pixel writers stay inside it.
class SurfaceClip {
 public:
  SurfaceClip(SDL_Surface *s, const SDL_RECT &r) : s_(s) {
    SDL_GetClipRect(s, &old_);
    SDL_Rect c{static_cast<Sint16>(r.left), static_cast<Sint16>(r.top), static_cast<Uint16>(r.right - r.left + 1),
               static_cast<Uint16>(r.bottom - r.top + 1)};
    SDL_SetClipRect(s, &c);
  }
  ~SurfaceClip() { SDL_SetClipRect(s_, &old_); }
  SurfaceClip(const SurfaceClip &) = delete;
  SurfaceClip &operator=(const SurfaceClip &) = delete;

 private:
  SDL_Surface *s_;
  SDL_Rect old_;
};

}  // namespace fenestra
