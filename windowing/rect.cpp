// Rectangle helpers: emptiness, offsets, intersection, bounds and the two
// subtraction rules that regions and invalidation rest on.
//
// Pure functions over SDL_RECT (inclusive on every side) and SDL_Rect; this
// file owns no state and never allocates.
#include <algorithm>
#include <cstdlib>

#include "windowing/sdl_region.h"

PANEL_EXTERN_C PANEL_API BOOL SDL_IsRECTEmpty(const SDL_RECT *rc) {
  return !rc || rc->right < rc->left || rc->bottom < rc->top;
}

PANEL_EXTERN_C PANEL_API void SDL_OffsetRECT(SDL_RECT *rc, int dx, int dy) {
  if (!rc) return;
  rc->left += dx;
  rc->right += dx;
  rc->top += dy;
  rc->bottom += dy;
}

PANEL_EXTERN_C PANEL_API void SDL_InflateRect(SDL_Rect *rc, int dx, int dy) {
  if (!rc) return;
  rc->x = static_cast<Sint16>(rc->x - dx);
  rc->y = static_cast<Sint16>(rc->y - dy);
  rc->w = static_cast<Uint16>(rc->w + 2 * dx);
  rc->h = static_cast<Uint16>(rc->h + 2 * dy);
}

PANEL_EXTERN_C PANEL_API BOOL SDL_EqualRectEx(const SDL_RECT *a, const SDL_RECT *b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

PANEL_EXTERN_C PANEL_API void SDL_NormalizeRectEx(SDL_RECT *rc) {
  if (!rc) return;
  if (rc->left > rc->right) std::swap(rc->left, rc->right);
  if (rc->top > rc->bottom) std::swap(rc->top, rc->bottom);
}

PANEL_EXTERN_C PANEL_API BOOL SDL_IsCoveredEx(const SDL_RECT *a, const SDL_RECT *b) {
  return a && b && a->left >= b->left && a->right <= b->right && a->top >= b->top && a->bottom <= b->bottom;
}

PANEL_EXTERN_C PANEL_API BOOL SDL_IntersectRECT(SDL_RECT *dst, const SDL_RECT *a, const SDL_RECT *b) {
  SDL_RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
             std::min(a->bottom, b->bottom)};
  if (dst) *dst = r;
  return !SDL_IsRECTEmpty(&r);
}

PANEL_EXTERN_C PANEL_API BOOL SDL_IntersectRECT2(SDL_RECT *a, const SDL_RECT *b) {
  return SDL_IntersectRECT(a, a, b);
}

PANEL_EXTERN_C PANEL_API BOOL SDL_DoesIntersectEx(const SDL_RECT *a, const SDL_RECT *b) {
  return a && b && SDL_IntersectRECT(nullptr, a, b);
}

PANEL_EXTERN_C PANEL_API BOOL SDL_DoesIntersectEx2(const SDL_RECT *a, const SDL_Rect *b) {
  if (!a || !b) return FALSE;
  SDL_RECT r{b->x, b->y, b->x + static_cast<int>(b->w) - 1, b->y + static_cast<int>(b->h) - 1};
  return SDL_IntersectRECT(nullptr, a, &r);
}

PANEL_EXTERN_C PANEL_API void SDL_GetBoundRect(SDL_RECT *dst, const SDL_RECT *a, const SDL_RECT *b) {
  SDL_RECT x = *a, y = *b;
  SDL_NormalizeRectEx(&x);
  SDL_NormalizeRectEx(&y);
  *dst = SDL_RECT{std::min(x.left, y.left), std::min(x.top, y.top), std::max(x.right, y.right),
                  std::max(x.bottom, y.bottom)};
}

PANEL_EXTERN_C PANEL_API BOOL SDL_PtInRect(const SDL_Rect *rc, int x, int y) {
  return rc && x >= rc->x && x < rc->x + static_cast<int>(rc->w) && y >= rc->y && y < rc->y + static_cast<int>(rc->h);
}

// The parts of a outside b: band above, band below (full width of a), then
// left and right pieces limited to the rows b covers.
PANEL_EXTERN_C PANEL_API int SDL_SubtractRectEx(SDL_RECT out[4], const SDL_RECT *a, const SDL_RECT *b) {
  SDL_RECT d;
  if (!SDL_IntersectRECT(&d, a, b)) return -1;
  int n = 0;
  if (a->top < d.top) out[n++] = SDL_RECT{a->left, a->top, a->right, d.top - 1};
  if (a->bottom > d.bottom) out[n++] = SDL_RECT{a->left, d.bottom + 1, a->right, a->bottom};
  if (a->left < d.left) out[n++] = SDL_RECT{a->left, d.top, d.left - 1, d.bottom};
  if (a->right > d.right) out[n++] = SDL_RECT{d.right + 1, d.top, a->right, d.bottom};
  return n;
}

// Shrinks a along one axis so it no longer holds the overlap, keeping the
// larger remainder.
PANEL_EXTERN_C PANEL_API int SDL_SubtractRect(SDL_RECT *a, const SDL_RECT *b) {
  SDL_RECT d;
  if (!SDL_IntersectRECT(&d, a, b)) return -1;
  const int dw = d.right - d.left + 1, dh = d.bottom - d.top + 1;
  if (dw > dh) {
    const int above = d.top - a->top, below = a->bottom - d.bottom;
    if (below < above)
      a->bottom = d.top - 1;
    else
      a->top = d.bottom + 1;
  } else {
    const int left = d.left - a->left, right = a->right - d.right;
    if (left < right)
      a->left = d.right + 1;
    else
      a->right = d.left - 1;
  }
  return 0;
}
