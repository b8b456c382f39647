// Invalidation: the producer side of the paint pass. Adds areas to the
// invalid regions of windows, clipped to what can be seen (the surface and
// the main window's display region), pushed down to children, and repaints
// the siblings of transparent windows.
//
// Touches only invalid regions and the queue's needs-painting bit, under
// the desktop lock. Never calls window procedures.
//
// Areas are kept exact: nothing is dropped and nothing is widened into a
// bounding rectangle, so a paint never covers a window nobody invalidated.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "windowing/window_internal.h"

using fenestra::AsCtrl;
using fenestra::H;
using fenestra::Valid;
using fenestra::W;

namespace {

bool IsScrollBarChild(const Inner_Window *parent, const Inner_Window *c) {
  if (c->wndtype != SDL_WNDTYPE_CONTROL) return false;
  const DWORD id = fenestra::AsCtrl(const_cast<Inner_Window *>(c))->ctrlid;
  return (id == SDL_IDC_VSCROLL && (parent->wndstyle & SDL_WS_VSCROLL)) ||
         (id == SDL_IDC_HSCROLL && (parent->wndstyle & SDL_WS_HSCROLL));
}

// Adds one piece (window coordinates) to a window and its children. Scroll
// bar children take the part that falls on them; the window keeps the rest.
void AddPiece(Inner_Window *w, const SDL_RECT &piece) {
  std::vector<SDL_RECT> own{piece};
  for (Inner_Window *c = w->firstchild; c; c = c->nextsibling) {
    if (!fenestra::IsVisible(c) || fenestra::IsFrozen(c) || (c->wndstyle & SDL_WS_PRIVATESURFACE)) continue;
    const SDL_RECT area = fenestra::AreaInParent(c);
    SDL_RECT overlap;
    if (!SDL_IntersectRECT(&overlap, &piece, &area)) continue;
    if (c->InvRgn.type != 1) {
      SDL_RECT local = overlap;
      SDL_OffsetRECT(&local, -c->x, -c->y);
      AddPiece(c, local);
    }
    if (IsScrollBarChild(w, c)) {
      std::vector<SDL_RECT> rest;
      for (const SDL_RECT &r : own) {
        SDL_RECT out[4];
        const int n = SDL_SubtractRectEx(out, &r, &area);
        if (n < 0)
          rest.push_back(r);
        else
          rest.insert(rest.end(), out, out + n);
      }
      own.swap(rest);
    }
  }
  if (w->InvRgn.rgn.rnum == 0 && !own.empty()) fenestra::NoteInvalidWindow(w);
  for (const SDL_RECT &r : own) fenestra::AddInvalidRect(&w->InvRgn, r);
}

// The areas of a parent's children in sibling order, with a grid of cells
// over the parent listing which children touch each cell, so that finding
// the siblings an area falls on costs what those siblings cost, not a walk
// over every sibling. Rebuilt after any change of the tree's shape. Areas
// beyond the parent's edge count in the border cells (queries clamp alike).
struct SiblingAreas {
  static constexpr int kCell = 64;
  static constexpr int kMaxCells = 64;  // per axis
  std::vector<Inner_Window *> windows;
  std::vector<SDL_RECT> areas;
  std::unordered_map<const Inner_Window *, size_t> index;
  int cols = 1, rows = 1;
  std::vector<std::vector<uint32_t>> cells;  // sibling indices, ascending

  static int Cell(int v, int n) { return v < 0 ? 0 : v / kCell >= n ? n - 1 : v / kCell; }
  void Cells(const SDL_RECT &r, int *c0, int *r0, int *c1, int *r1) const {
    *c0 = Cell(r.left, cols);
    *c1 = Cell(r.right, cols);
    *r0 = Cell(r.top, rows);
    *r1 = Cell(r.bottom, rows);
  }
  // Indices >= first of the siblings whose cells rc touches, ascending.
  void Candidates(const SDL_RECT &rc, size_t first, std::vector<uint32_t> *out) const {
    int c0, r0, c1, r1;
    Cells(rc, &c0, &r0, &c1, &r1);
    out->clear();
    for (int y = r0; y <= r1; ++y)
      for (int x = c0; x <= c1; ++x)
        for (uint32_t i : cells[static_cast<size_t>(y * cols + x)])
          if (i >= first) out->push_back(i);
    if (c0 != c1 || r0 != r1) {
      std::sort(out->begin(), out->end());
      out->erase(std::unique(out->begin(), out->end()), out->end());
    }
  }
};
std::unordered_map<const Inner_Window *, SiblingAreas> g_siblingCache;
uint64_t g_siblingCacheTree = ~0ull;

const SiblingAreas &SiblingsOf(const Inner_Window *parent) {
  const uint64_t tree = fenestra::TreeGeneration();
  if (tree != g_siblingCacheTree) {
    g_siblingCache.clear();
    g_siblingCacheTree = tree;
  }
  auto found = g_siblingCache.find(parent);
  if (found != g_siblingCache.end()) return found->second;
  SiblingAreas &s = g_siblingCache[parent];
  s.cols = std::clamp((parent->w + SiblingAreas::kCell - 1) / SiblingAreas::kCell, 1, SiblingAreas::kMaxCells);
  s.rows = std::clamp((parent->h + SiblingAreas::kCell - 1) / SiblingAreas::kCell, 1, SiblingAreas::kMaxCells);
  s.cells.assign(static_cast<size_t>(s.cols * s.rows), {});
  for (Inner_Window *c = parent->firstchild; c; c = c->nextsibling) {
    const uint32_t i = static_cast<uint32_t>(s.windows.size());
    const SDL_RECT area = fenestra::AreaInParent(c);
    s.index[c] = i;
    s.windows.push_back(c);
    s.areas.push_back(area);
    if (SDL_IsRECTEmpty(&area)) continue;
    int c0, r0, c1, r1;
    s.Cells(area, &c0, &r0, &c1, &r1);
    for (int y = r0; y <= r1; ++y)
      for (int x = c0; x <= c1; ++x) s.cells[static_cast<size_t>(y * s.cols + x)].push_back(i);
  }
  return s;
}

inline bool Overlap(const SDL_RECT &a, const SDL_RECT &b, SDL_RECT *out) {
  out->left = a.left > b.left ? a.left : b.left;
  out->top = a.top > b.top ? a.top : b.top;
  out->right = a.right < b.right ? a.right : b.right;
  out->bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
  return out->left <= out->right && out->top <= out->bottom;
}

}  // namespace

namespace fenestra {

int InnerInvalidateRect(Inner_Window *w, const SDL_RECT &rect) {
  if (!w || !IsVisible(w) || IsFrozen(w) || w->InvRgn.type == 1) return -1;
  int ox, oy;
  ScreenOffset(w, &ox, &oy);
  SDL_Surface *s = NearestSurface(w);
  if (!s) return -1;
  const SDL_RECT own{0, 0, w->w - 1, w->h - 1};
  const SDL_RECT onSurface{-ox, -oy, s->w - 1 - ox, s->h - 1 - oy};
  SDL_RECT rc;
  if (!SDL_IntersectRECT(&rc, &own, &onSurface)) return -1;
  if (!SDL_IntersectRECT(&rc, &rc, &rect)) return -1;

  std::vector<SDL_RECT> pieces;
  Inner_MainWindow *mw = EnclosingMainWindow(w);
  if (mw) {
    const INVRGN &disp = mw->dispRgn;
    if (disp.rgn.rnum == 0) return -1;
    if (disp.type != 1) {
      for (int i = 0; i < disp.rgn.rnum; ++i) {
        SDL_RECT d = disp.rgn.rects[i];
        SDL_OffsetRECT(&d, -ox, -oy);
        SDL_RECT part;
        if (SDL_IntersectRECT(&part, &d, &rc)) pieces.push_back(part);
      }
      if (pieces.empty()) return -1;
    } else {
      pieces.push_back(rc);
    }
  } else {
    pieces.push_back(rc);
  }
  for (const SDL_RECT &p : pieces) AddPiece(w, p);
  MarkNeedsPaint();
  return 0;
}

}  // namespace fenestra

PANEL_EXTERN_C PANEL_API int SDL_InvalidateRect(HSDLWND hwnd, const SDL_Rect *rect, BOOL /*berase: always erase*/) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return -1;
  SDL_LockDesktop();
  SDL_RECT rc = rect ? fenestra::FromSdlRect(*rect) : SDL_RECT{0, 0, w->w - 1, w->h - 1};
  const SDL_RECT own{0, 0, w->w - 1, w->h - 1};
  if (SDL_IntersectRECT(&rc, &rc, &own)) {
    Inner_Window *p = w->parent;
    if (!p) {
      // Parentless windows (main, topmost) have no siblings to walk; a
      // transparent one repaints only itself.
      fenestra::InnerInvalidateRect(w, rc);
    } else {
      SDL_OffsetRECT(&rc, w->x, w->y);
      // The window and the siblings above it that the area falls on (all
      // siblings for a transparent window: those below show through it).
      const SiblingAreas &sib = SiblingsOf(p);
      auto at = sib.index.find(w);
      const size_t first = (w->extrastyle & SDL_WS_EX_TRANSPARENT) || at == sib.index.end() ? 0 : at->second;
      static std::vector<uint32_t> candidates;  // GUI work under the desktop lock: one user at a time
      sib.Candidates(rc, first, &candidates);
      for (uint32_t i : candidates) {
        SDL_RECT d;
        if (!Overlap(rc, sib.areas[i], &d)) continue;
        Inner_Window *s = sib.windows[i];
        SDL_OffsetRECT(&d, -s->x, -s->y);
        fenestra::InnerInvalidateRect(s, d);
      }
    }
  }
  SDL_UnlockDesktop();
  return 0;
}
