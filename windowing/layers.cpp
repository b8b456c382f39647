// Stacking of top-level windows: the four layers of main windows, the list of
// topmost windows above them, the display region of every main window, and
// the hit and paint searches over both.
//
// Owns gLayerMainWindowArray, gZWindowArray and gZWindowRegion. Never frees
// windows and never calls window procedures; callers hold the desktop lock
// where they change the tree.
#include <cstdio>

#include "windowing/sdl_region.h"
#include "windowing/window_internal.h"

using fenestra::AsMain;
using fenestra::H;
using fenestra::W;

// Each entry heads one layer's singly linked list of main windows, chained by nextsibling. New
// windows go on at the tail. Layer SDL_LAYER_COUNT - 1 is the highest: it is hit-tested first and
// clips every lower layer.
PANEL_API HSDLWND gLayerMainWindowArray[SDL_LAYER_COUNT];
// Topmost windows, front first: index 0 wins hit tests and is moved there by AdjustZWindowFirst.
// Entries from gZWindowNum on are 0, and InsertZWindow stops at SDL_ZWINDOW_MAX.
PANEL_API HSDLWND gZWindowArray[SDL_ZWINDOW_SLOTS];
PANEL_API int gZWindowNum;
// The union of the screen rectangles of shown, non-transparent topmost windows, rebuilt by
// refreshZWindowRegion.
PANEL_API INVRGN gZWindowRegion;

namespace {

// Screen rectangle of a parentless window, clipped to the screen.
SDL_RECT VisibleScreenRect(const Inner_Window *w) {
  SDL_RECT rc = fenestra::AreaInParent(w);
  int sw = 0, sh = 0;
  // The area is clipped only when this call returns nonzero; otherwise it stays as AreaInParent
  // gives it.
  if (SDL_GetScreenInfo(&sw, &sh, nullptr)) {
    SDL_RECT screen{0, 0, sw - 1, sh - 1};
    SDL_IntersectRECT(&rc, &rc, &screen);
  }
  return rc;
}

bool Shown(const Inner_Window *w) { return fenestra::IsVisible(w) && !fenestra::IsFrozen(w); }

}  // namespace

PANEL_EXTERN_C PANEL_API void InitLayerArray(void) {
  for (auto &head : gLayerMainWindowArray) head = 0;
}

// Returns 1 if the window is already in the layer, 0 once it is appended, and -1 for a bad layer
// or null window.
PANEL_EXTERN_C PANEL_API int InertLayerMainWindow(int layer, HSDLWND win) {
  if (layer < 0 || layer >= SDL_LAYER_COUNT || !win) return -1;
  Inner_Window *w = W(win);
  Inner_Window *tail = nullptr;
  for (Inner_Window *p = W(gLayerMainWindowArray[layer]); p; p = p->nextsibling) {
    if (p == w) return 1;
    tail = p;
  }
  // Bumps the tree generation before the links change, so per-parent sibling caches built from the
  // old shape are dropped.
  fenestra::TreeChanged();
  w->prevsibling = w->nextsibling = nullptr;
  if (tail)
    tail->nextsibling = w;
  else
    gLayerMainWindowArray[layer] = win;
  return 0;
}

// Returns -1 when the window is not in that layer. The removed window's links are cleared.
PANEL_EXTERN_C PANEL_API int RemoveLayerMainWindow(int layer, HSDLWND win) {
  if (layer < 0 || layer >= SDL_LAYER_COUNT || !win) return -1;
  Inner_Window *prev = nullptr;
  for (Inner_Window *p = W(gLayerMainWindowArray[layer]); p; prev = p, p = p->nextsibling) {
    if (p != W(win)) continue;
    fenestra::TreeChanged();
    if (prev)
      prev->nextsibling = p->nextsibling;
    else
      gLayerMainWindowArray[layer] = H(p->nextsibling);
    p->nextsibling = p->prevsibling = nullptr;
    return 0;
  }
  return -1;
}

// Display regions: each main window is clipped by the topmost windows and by
// the visible main windows of higher layers, never by its own layer.
PANEL_EXTERN_C PANEL_API void RecalcMainWindowRegion(void) {
  // The cover starts empty and grows downward through the layers. It is seeded with the topmost
  // region, and each layer's windows are added only after that layer is clipped.
  INVRGN cover{0, CLIPRGN{SDL_RECT{0, 0, -1, -1}, 0, 0, nullptr}};
  PINVRGN z = refreshZWindowRegion();
  for (int i = 0; i < z->rgn.rnum; ++i) {
    SDL_RECT rc = z->rgn.rects[i];
    SDL_AddClipRect(&cover.rgn, &rc);
  }
  // For example, a topmost window covering x 0-99 and a layer-2 window covering x 50-149 leave a
  // layer-1 window at x 0-199 with only x 150-199.
  for (int layer = SDL_LAYER_COUNT - 1; layer >= 0; --layer) {
    for (Inner_Window *p = W(gLayerMainWindowArray[layer]); p; p = p->nextsibling) {
      // Transparent windows get a display region too: without one they
      // could never be invalidated, so never painted.
      if (!Shown(p)) continue;
      SDL_RECT rc = VisibleScreenRect(p);
      if (SDL_IsRECTEmpty(&rc)) continue;
      Inner_MainWindow *mw = AsMain(p);
      SDL_EmptyClipRect(&mw->dispRgn);
      SDL_DecClipRegion(&mw->dispRgn, &rc, &cover);
    }
    // Nothing lies below layer 0, so its windows never need to join the cover.
    if (layer == 0) break;
    for (Inner_Window *p = W(gLayerMainWindowArray[layer]); p; p = p->nextsibling) {
      if (!Shown(p)) continue;
      SDL_RECT rc = VisibleScreenRect(p);
      SDL_AddClipRect(&cover.rgn, &rc);
    }
  }
  // Frees the rectangles the cover collected.
  SDL_EmptyClipRect(&cover);
}

PANEL_EXTERN_C PANEL_API void InvalidateMainWindow(const SDL_Rect *rect, int layer) {
  // Only the layers below `layer` are invalidated; a layer out of range means all of them.
  const int top = (layer < 0 || layer >= SDL_LAYER_COUNT) ? SDL_LAYER_COUNT : layer;
  for (int l = 0; l < top; ++l) {
    for (Inner_Window *p = W(gLayerMainWindowArray[l]); p; p = p->nextsibling) {
      // The rectangle is in screen coordinates. Subtracting the window's position turns it into
      // window coordinates, and InnerInvalidateRect then clips it to the window and its display
      // region. A null rect means the whole window.
      SDL_RECT rc = rect ? fenestra::FromSdlRect(*rect) : fenestra::AreaInParent(p);
      SDL_OffsetRECT(&rc, -p->x, -p->y);
      fenestra::InnerInvalidateRect(p, rc);
    }
  }
}

PANEL_EXTERN_C PANEL_API HSDLWND CheckPtInLayer(int x, int y) {
  // Walks from the highest layer down, so a window in an upper layer takes the point before any
  // window under it.
  for (int layer = SDL_LAYER_COUNT - 1; layer >= 0; --layer)
    for (Inner_Window *p = W(gLayerMainWindowArray[layer]); p; p = p->nextsibling)
      if (Inner_Window *hit = fenestra::CheckPtInChildren(p, x, y)) return H(hit);
  return 0;
}

PANEL_EXTERN_C PANEL_API HSDLWND CheckLayerInvalidate(void) {
  // Walks from the lowest layer up, returning the first window holding an invalid area.
  for (int layer = 0; layer < SDL_LAYER_COUNT; ++layer)
    for (Inner_Window *p = W(gLayerMainWindowArray[layer]); p; p = p->nextsibling)
      if (Inner_Window *found = fenestra::FindInvalidWindow(p)) return H(found);
  return 0;
}

/* ---- Topmost list ------------------------------------------------------- */

PANEL_EXTERN_C PANEL_API void InitZOrder(void) {
  for (auto &slot : gZWindowArray) slot = 0;
  gZWindowNum = 0;
  SDL_EmptyClipRect(&gZWindowRegion);
}

PANEL_EXTERN_C PANEL_API int InsertZWindow(HSDLWND win) {
  if (!win) return -1;
  Inner_Window *w = W(win);
  // Hidden or frozen windows are refused. A window already listed returns 0 and keeps its place.
  if (!Shown(w)) return -1;
  for (int i = 0; i < gZWindowNum; ++i)
    if (gZWindowArray[i] == win) return 0;
  if (gZWindowNum >= SDL_ZWINDOW_MAX) {
    fprintf(stderr, "\nWarning: InsertZWindow>>> topmost list full (%d windows), window %p is not listed\n",
            SDL_ZWINDOW_MAX, static_cast<void *>(w));
    return -1;
  }
  fenestra::TreeChanged();
  // A new window goes to the back of the list.
  gZWindowArray[gZWindowNum++] = win;
  return 0;
}

PANEL_EXTERN_C PANEL_API int RemoveZWindow(HSDLWND win) {
  for (int i = 0; i < gZWindowNum; ++i) {
    if (gZWindowArray[i] != win) continue;
    fenestra::TreeChanged();
    // Shifts the later entries forward, keeping their order, and zeroes the freed last entry.
    for (int j = i; j + 1 < gZWindowNum; ++j) gZWindowArray[j] = gZWindowArray[j + 1];
    gZWindowArray[--gZWindowNum] = 0;
    return 0;
  }
  return -1;
}

PANEL_EXTERN_C PANEL_API int AdjustZWindowFirst(HSDLWND win) {
  for (int i = 0; i < gZWindowNum; ++i) {
    if (gZWindowArray[i] != win) continue;
    // Returns 1 when the window is already in front, and -1 when it is not listed.
    if (i == 0) return 1;
    fenestra::TreeChanged();
    for (int j = i; j > 0; --j) gZWindowArray[j] = gZWindowArray[j - 1];
    gZWindowArray[0] = win;
    return 0;
  }
  return -1;
}

PANEL_EXTERN_C PANEL_API PINVRGN refreshZWindowRegion(void) {
  SDL_EmptyClipRect(&gZWindowRegion);
  for (int i = 0; i < gZWindowNum; ++i) {
    Inner_Window *w = W(gZWindowArray[i]);
    // Transparent topmost windows are skipped, so main windows under them keep those areas in
    // their display regions.
    if (!w || !Shown(w) || (w->extrastyle & SDL_WS_EX_TRANSPARENT)) continue;
    SDL_RECT rc = VisibleScreenRect(w);
    SDL_AddClipRect(&gZWindowRegion.rgn, &rc);
  }
  return &gZWindowRegion;
}

PANEL_EXTERN_C PANEL_API void InvalidateZOrderWindow(const SDL_Rect *rect) {
  for (int i = 0; i < gZWindowNum; ++i) {
    Inner_Window *w = W(gZWindowArray[i]);
    if (!w) continue;
    SDL_RECT rc = rect ? fenestra::FromSdlRect(*rect) : fenestra::AreaInParent(w);
    SDL_OffsetRECT(&rc, -w->x, -w->y);
    fenestra::InnerInvalidateRect(w, rc);
  }
}

PANEL_EXTERN_C PANEL_API void MoveZorderWindow(HSDLWND win) {
  if (!win) return;
  // Display regions are rebuilt first, so the invalidations below are clipped by the window's new
  // place and not its old one.
  RecalcMainWindowRegion();
  Inner_Window *w = W(win);
  SDL_Rect rc{static_cast<Sint16>(w->x), static_cast<Sint16>(w->y), static_cast<Uint16>(w->w),
              static_cast<Uint16>(w->h)};
  InvalidateZOrderWindow(&rc);
  InvalidateMainWindow(&rc, -1);
}

PANEL_EXTERN_C PANEL_API HSDLWND CheckPtInZOrder(int x, int y) {
  // Topmost windows are tried front to back; the first that contains the point, or has a child
  // there, wins.
  for (int i = 0; i < gZWindowNum; ++i) {
    Inner_Window *w = W(gZWindowArray[i]);
    if (!w) continue;
    if (Inner_Window *hit = fenestra::CheckPtInChildren(w, x, y)) return H(hit);
  }
  return 0;
}

PANEL_EXTERN_C PANEL_API HSDLWND CheckZOrderInvalidate(void) {
  for (int i = 0; i < gZWindowNum; ++i) {
    Inner_Window *w = W(gZWindowArray[i]);
    if (!w) continue;
    if (Inner_Window *found = fenestra::FindInvalidWindow(w)) return H(found);
  }
  return 0;
}
