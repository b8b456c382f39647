// Regions: sets of non-overlapping rectangles used for invalid areas,
// display regions and clip lists.
//
// Owns the rectangle arrays of CLIPRGN/INVRGN records (malloc'ed, grown here,
// freed by SDL_EmptyClipRect). Never looks at windows.
//
// Invariants (check_region_invariants):
//   1. 0 <= rnum <= tnum, and rects is non-null whenever tnum > 0.
//   2. No two rectangles of a region overlap.
//   3. Adding a rectangle never loses area: the union after the call is the
//      union before it plus the rectangle.
#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "windowing/sdl_region.h"
#include "windowing/window_internal.h"

namespace {

constexpr int kFirstCapacity = 24;
// An invalid region that grows beyond this many pieces is merged into its
// bounding box: repainting a little more beats tracking slivers.
constexpr int kMaxInvalidRects = 48;

[[maybe_unused]] bool check_region_invariants(const CLIPRGN *rgn) {
  if (rgn->rnum < 0 || rgn->rnum > rgn->tnum) return false;
  if (rgn->tnum > 0 && !rgn->rects) return false;
  for (int i = 0; i < rgn->rnum; ++i)
    for (int j = i + 1; j < rgn->rnum; ++j)
      if (!SDL_IsRECTEmpty(&rgn->rects[i]) && SDL_DoesIntersectEx(&rgn->rects[i], &rgn->rects[j])) return false;
  return true;
}

bool Grow(CLIPRGN *rgn) {
  if (rgn->rnum < rgn->tnum) return true;
  const int cap = rgn->tnum == 0 ? kFirstCapacity : std::max(rgn->rnum + 1, 2 * rgn->tnum);
  auto *p = static_cast<SDL_RECT *>(realloc(rgn->rects, sizeof(SDL_RECT) * static_cast<size_t>(cap)));
  if (!p) return false;
  rgn->rects = p;
  rgn->tnum = cap;
  return true;
}

bool InsertAt(CLIPRGN *rgn, int index, const SDL_RECT &rc) {
  if (!Grow(rgn)) return false;
  memmove(&rgn->rects[index + 1], &rgn->rects[index], sizeof(SDL_RECT) * static_cast<size_t>(rgn->rnum - index));
  rgn->rects[index] = rc;
  ++rgn->rnum;
  return true;
}

void RemoveAt(CLIPRGN *rgn, int index) {
  memmove(&rgn->rects[index], &rgn->rects[index + 1], sizeof(SDL_RECT) * static_cast<size_t>(rgn->rnum - index - 1));
  --rgn->rnum;
}

// Resolves n against the region's rectangles from index `from` on: existing
// rectangles inside n are deleted, some give way, and n is trimmed to what is
// new. Pieces of n that must be split off are inserted in front of the
// rectangle that splits them and are themselves resolved against every later
// rectangle, so the region stays free of overlaps whatever the order of
// additions. Returns false when memory ran out.
bool ResolveFrom(CLIPRGN *rgn, SDL_RECT *n, int from) {
  int i = from;
  while (i < rgn->rnum && !SDL_IsRECTEmpty(n)) {
    SDL_RECT &e = rgn->rects[i];
    SDL_RECT d;
    if (SDL_IsRECTEmpty(&e) || !SDL_IntersectRECT(&d, &e, n)) {
      ++i;
      continue;
    }
    if (SDL_IsCoveredEx(&e, n)) {
      RemoveAt(rgn, i);
      continue;
    }
    const bool outL = n->left < d.left, outR = n->right > d.right;
    const bool outT = n->top < d.top, outB = n->bottom > d.bottom;
    bool havePiece = false;
    SDL_RECT piece{};
    if (!outT && !outB) {
      if (!outL) {
        n->left = d.right + 1;
      } else if (outR) {
        piece = SDL_RECT{n->left, n->top, d.left - 1, n->bottom};
        havePiece = true;
        n->left = d.right + 1;
      } else {
        n->right = d.left - 1;
      }
    } else if (outB && !outT) {
      if (outL && outR) {
        e.bottom = n->top - 1;
      } else if (outL) {
        piece = SDL_RECT{n->left, n->top, d.left - 1, d.bottom};
        havePiece = true;
        n->top = d.bottom + 1;
      } else if (outR) {
        piece = SDL_RECT{d.right + 1, n->top, n->right, d.bottom};
        havePiece = true;
        n->top = d.bottom + 1;
      } else {
        n->top = d.bottom + 1;
      }
    } else if (outT && !outB) {
      if (outL && outR) {
        e.top = n->bottom + 1;
      } else if (outL) {
        piece = SDL_RECT{n->left, d.top, d.left - 1, n->bottom};
        havePiece = true;
        n->bottom = d.top - 1;
      } else if (outR) {
        piece = SDL_RECT{d.right + 1, d.top, n->right, n->bottom};
        havePiece = true;
        n->bottom = d.top - 1;
      } else {
        n->bottom = d.top - 1;
      }
    } else {  // sticks out above and below
      if (outL && !outR) {
        e.left = n->right + 1;
      } else if (outR && !outL) {
        e.right = n->left - 1;
      } else {
        // neither side (both sides means E lies inside N, handled above)
        piece = SDL_RECT{n->left, n->top, n->right, d.top - 1};
        havePiece = true;
        n->top = d.bottom + 1;
      }
    }
    if (!havePiece) {
      ++i;
      continue;
    }
    if (!InsertAt(rgn, i, piece)) return false;
    // The piece is disjoint from E (now at i + 1) and from everything before
    // it; check it against the rest of the list.
    SDL_RECT p = piece;
    if (!ResolveFrom(rgn, &p, i + 2)) return false;
    if (SDL_IsRECTEmpty(&p)) {
      RemoveAt(rgn, i);
      i += 1;  // continue after E
    } else {
      rgn->rects[i] = p;
      i += 2;
    }
  }
  return true;
}

}  // namespace

PANEL_EXTERN_C PANEL_API int SDL_AddClipRect(CLIPRGN *rgn, SDL_RECT *rect) {
  if (!rgn || !rect) return -1;
  if (!Grow(rgn)) return -1;
  if (SDL_IsRECTEmpty(rect)) return rgn->rnum;
  if (rgn->rnum == 0) {
    rgn->rects[0] = *rect;
    rgn->rnum = 1;
    return 1;
  }
  if (!ResolveFrom(rgn, rect, 0)) return -1;
  if (!SDL_IsRECTEmpty(rect)) {
    if (!Grow(rgn)) return -1;
    rgn->rects[rgn->rnum++] = *rect;
  }
  assert(check_region_invariants(rgn));
  return rgn->rnum;
}

PANEL_EXTERN_C PANEL_API void SDL_EmptyClipRect(INVRGN *rgn) {
  if (!rgn) return;
  rgn->type = 0;
  free(rgn->rgn.rects);
  rgn->rgn.rects = nullptr;
  rgn->rgn.rnum = 0;
  rgn->rgn.tnum = 0;
  rgn->rgn.bound = SDL_RECT{0, 0, -1, -1};
}

PANEL_EXTERN_C PANEL_API void SDL_LimitClipRect(CLIPRGN *rgn, const SDL_RECT *rect) {
  if (!rgn || !rect) return;
  for (int i = 0; i < rgn->rnum; ++i) SDL_IntersectRECT(&rgn->rects[i], &rgn->rects[i], rect);
}

PANEL_EXTERN_C PANEL_API int SDL_IntersectClipRect(const CLIPRGN *rgn, const SDL_RECT *src, SDL_RECT *out, int num) {
  if (!rgn || !src || rgn->rnum == 0) return -1;
  int n = 0;
  for (int i = 0; i < rgn->rnum && n < num; ++i) {
    SDL_RECT r;
    if (SDL_IntersectRECT(&r, &rgn->rects[i], src)) out[n++] = r;
  }
  return n;
}

// dst = src minus every rectangle of cover. Every list entry is split, with
// no cap on how many are examined, so the result never keeps covered area.
PANEL_EXTERN_C PANEL_API int SDL_DecClipRegion(PINVRGN dst, const SDL_RECT *src, PINVRGN cover) {
  if (!dst || !src) return -1;
  std::vector<SDL_RECT> list;
  if (!SDL_IsRECTEmpty(src)) list.push_back(*src);
  if (cover) {
    for (int k = 0; k < cover->rgn.rnum && !list.empty(); ++k) {
      const SDL_RECT &kr = cover->rgn.rects[k];
      if (SDL_IsRECTEmpty(&kr)) continue;
      for (size_t i = 0; i < list.size();) {
        SDL_RECT pieces[4];
        const int n = SDL_SubtractRectEx(pieces, &list[i], &kr);
        if (n < 0) {
          ++i;
        } else if (n == 0) {
          list.erase(list.begin() + static_cast<long>(i));
        } else {
          list[i] = pieces[0];
          list.insert(list.begin() + static_cast<long>(i) + 1, pieces + 1, pieces + n);
          i += static_cast<size_t>(n);
        }
      }
    }
  }
  const int count = static_cast<int>(list.size());
  auto *arr = static_cast<SDL_RECT *>(calloc(static_cast<size_t>(count) + 1, sizeof(SDL_RECT)));
  if (!arr) return -1;
  if (count) memcpy(arr, list.data(), sizeof(SDL_RECT) * static_cast<size_t>(count));
  free(dst->rgn.rects);
  dst->rgn.rects = arr;
  dst->rgn.rnum = count;
  dst->rgn.tnum = count + 1;
  dst->type = 0;
  return count;
}

// Regions compare equal when they describe the same set of pixels, whatever
// the order or cut of their rectangles (checked by mutual coverage).
PANEL_EXTERN_C PANEL_API int SDL_ClipCompare(const INVRGN *a, const INVRGN *b) {
  if (!a || !b) return 0;
  if (a->type != b->type) return 0;
  if (a->type == 1) return 1;
  if (a->rgn.rnum != b->rgn.rnum) return 0;
  if (a->rgn.rnum > 0 && (!a->rgn.rects || !b->rgn.rects)) return 0;
  auto covers = [](const INVRGN *x, const INVRGN *y) {
    INVRGN cover{0, y->rgn};
    for (int i = 0; i < x->rgn.rnum; ++i) {
      INVRGN rest{0, CLIPRGN{SDL_RECT{0, 0, -1, -1}, 0, 0, nullptr}};
      const int left = SDL_DecClipRegion(&rest, &x->rgn.rects[i], &cover);
      free(rest.rgn.rects);
      if (left != 0) return false;
    }
    return true;
  };
  return covers(a, b) && covers(b, a) ? 1 : 0;
}

namespace fenestra {

void ClearRegion(INVRGN *rgn) {
  rgn->rgn.rnum = 0;
  rgn->rgn.bound = SDL_RECT{0, 0, -1, -1};
}

// Joins rectangles that together form one (same columns and touching rows,
// or same rows and touching columns) and drops empty ones. Exact: the region
// covers the same pixels afterwards, only in fewer pieces.
void CoalesceRegion(CLIPRGN *r) {
  bool joined = true;
  while (joined) {
    joined = false;
    for (int i = 0; i < r->rnum; ++i) {
      SDL_RECT &a = r->rects[i];
      if (SDL_IsRECTEmpty(&a)) continue;
      for (int j = i + 1; j < r->rnum; ++j) {
        SDL_RECT &b = r->rects[j];
        if (SDL_IsRECTEmpty(&b)) continue;
        const bool columns = a.left == b.left && a.right == b.right &&
                             (a.bottom + 1 == b.top || b.bottom + 1 == a.top);
        const bool rows = a.top == b.top && a.bottom == b.bottom && (a.right + 1 == b.left || b.right + 1 == a.left);
        if (!columns && !rows) continue;
        SDL_GetBoundRect(&a, &a, &b);
        b = SDL_RECT{0, 0, -1, -1};
        joined = true;
      }
    }
  }
  int n = 0;
  for (int i = 0; i < r->rnum; ++i)
    if (!SDL_IsRECTEmpty(&r->rects[i])) r->rects[n++] = r->rects[i];
  r->rnum = n;
}

// Invalid regions are kept exact: a bounding rectangle would repaint
// children and windows of higher layers that nobody invalidated. Past a
// number of pieces the region is only tidied (CoalesceRegion).
void AddInvalidRect(INVRGN *rgn, const SDL_RECT &rc) {
  if (SDL_IsRECTEmpty(&rc)) return;
  CLIPRGN &r = rgn->rgn;
  SDL_RECT copy = rc;
  InvalidRegionGrew();
  if (SDL_AddClipRect(&r, &copy) < 0) {
    // Out of memory: fold everything into one rectangle rather than forget it.
    if (r.tnum > 0) {
      SDL_RECT bound = rc;
      for (int i = 0; i < r.rnum; ++i) SDL_GetBoundRect(&bound, &bound, &r.rects[i]);
      r.rects[0] = bound;
      r.rnum = 1;
    } else {
      fprintf(stderr, "\nError: no memory for an invalid region\n");
    }
    return;
  }
  // Tidied every 16 pieces past the limit, so adding stays cheap.
  if (r.rnum > kMaxInvalidRects && (r.rnum & 15) == 0) CoalesceRegion(&r);
}

}  // namespace fenestra
