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
  for (const SDL_RECT &r : own) fenestra::AddInvalidRect(&w->InvRgn, r);
}

// The areas of a parent's children in sibling order, kept in one array so
// that finding the siblings an area falls on reads a few cache lines instead
// of every sibling's record. Rebuilt after any change of the tree's shape.
struct SiblingAreas {
  std::vector<Inner_Window *> windows;
  std::vector<SDL_RECT> areas;
  std::unordered_map<const Inner_Window *, size_t> index;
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
  for (Inner_Window *c = parent->firstchild; c; c = c->nextsibling) {
    s.index[c] = s.windows.size();
    s.windows.push_back(c);
    s.areas.push_back(fenestra::AreaInParent(c));
  }
  return s;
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
      size_t i = (w->extrastyle & SDL_WS_EX_TRANSPARENT) || at == sib.index.end() ? 0 : at->second;
      std::vector<std::pair<Inner_Window *, SDL_RECT>> hits;  // invalidation may run procedures' effects: collect first
      for (; i < sib.areas.size(); ++i) {
        SDL_RECT d;
        if (!SDL_IntersectRECT(&d, &rc, &sib.areas[i])) continue;
        Inner_Window *s = sib.windows[i];
        SDL_OffsetRECT(&d, -s->x, -s->y);
        hits.emplace_back(s, d);
      }
      for (const auto &h : hits) fenestra::InnerInvalidateRect(h.first, h.second);
    }
  }
  SDL_UnlockDesktop();
  return 0;
}
