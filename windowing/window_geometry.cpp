// Visibility and geometry of windows: show, hide, move, sibling order,
// rectangle queries and the conversion between window and screen
// coordinates.
//
// Changes the tree under the desktop lock and sends SDL_MSG_MOVE /
// SDL_MSG_SHOWWINDOW outside it. Never frees windows.
#include "windowing/window_internal.h"

using fenestra::AsCtrl;
using fenestra::AsMain;
using fenestra::H;
using fenestra::Valid;
using fenestra::W;

namespace {

SDL_Rect ToSdl(int x, int y, int w, int h) {
  // Narrows to SDL_Rect's 16-bit fields, and out-of-range values wrap: a width of 70000 becomes
  // 4464.
  return SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
}

// Freezes only visible children and recurses only into them, so hidden subtrees keep their frozen
// state.
void FreezeVisibleDescendants(Inner_Window *w) {
  for (Inner_Window *c = w->firstchild; c; c = c->nextsibling) {
    if (!fenestra::IsVisible(c)) continue;
    c->status |= SDL_WSTATUS_FROZEN;
    FreezeVisibleDescendants(c);
  }
}

// Clears the frozen bit on the whole subtree, whatever each window's visibility.
void UnfreezeDescendants(Inner_Window *w) {
  for (Inner_Window *c = w->firstchild; c; c = c->nextsibling) {
    c->status &= static_cast<uint8_t>(~SDL_WSTATUS_FROZEN);
    UnfreezeDescendants(c);
  }
}

// Invalidates a rectangle given in w's parent coordinates in the parent.
void InvalidateInParent(Inner_Window *w, SDL_RECT rc) {
  Inner_Window *p = w->parent;
  // Nothing is invalidated when there is no parent or the parent is hidden.
  if (!p || !fenestra::IsVisible(p)) return;
  fenestra::InnerInvalidateRect(p, rc);
}

int ShowHidden(Inner_Window *w) {
  SDL_LockDesktop();
  UnfreezeDescendants(w);
  SDL_UnlockDesktop();
  SDL_Rect rc = ToSdl(w->x, w->y, w->w, w->h);
  // MOVE is sent with a null wparam and the current rectangle before the window becomes visible.
  SDL_SendMessage(H(w), SDL_MSG_MOVE, 0, reinterpret_cast<SDL_LPARAM>(&rc));
  // The procedure may destroy the window during the message, so the record is revalidated before
  // it is written.
  if (!Valid(w)) return 0;
  w->wndstyle |= SDL_WS_VISIBLE;
  w->status |= SDL_WSTATUS_SHOWN;
  // Main and topmost windows learn first, so their display region and the
  // topmost list are current when the window is invalidated.
  if (fenestra::IsTopmost(w) || w->wndtype == SDL_WNDTYPE_MAIN) {
    SDL_SendMessage(H(w), SDL_MSG_SHOWWINDOW, 0, 1);
    if (!Valid(w)) return 0;
  }
  // The whole window is invalidated with erase once its style and status say shown.
  SDL_InvalidateRect(H(w), nullptr, TRUE);
  return 0;
}

}  // namespace

namespace fenestra {

void HideWindow(Inner_Window *w) {
  SDL_LockDesktop();
  // Visibility is cleared under the lock first; timer removal then runs outside it.
  w->wndstyle &= ~SDL_WS_VISIBLE;
  SDL_UnlockDesktop();
  SDL_RemoveWinTimer(H(w), -1);
  SDL_LockDesktop();
  ClearRegion(&w->InvRgn);
  // Visible descendants are frozen, and ShowHidden later unfreezes the whole subtree.
  FreezeVisibleDescendants(w);
  // The area the window covered is invalidated in its parent, so what lies beneath gets repainted.
  InvalidateInParent(w, AreaInParent(w));
  SDL_UnlockDesktop();
  // lparam 2 means hidden and 1 means shown, matching SDL_ShowWindow's mshow values.
  SDL_SendMessage(H(w), SDL_MSG_SHOWWINDOW, 0, 2);
}

void ScreenOffset(const Inner_Window *w, int *ox, int *oy) {
  int x = 0, y = 0;
  // Sums positions up the parent chain: a child at (10,5) in a parentless window at (100,50) gives
  // (110,55). A private-surface window stops the walk before its own position is added. A topmost
  // window's position is added, and then the walk ends.
  for (const Inner_Window *p = w; p; p = p->parent) {
    if (p->wndstyle & SDL_WS_PRIVATESURFACE) break;
    x += p->x;
    y += p->y;
    if (IsTopmost(p)) break;
  }
  *ox = x;
  *oy = y;
}

SDL_Surface *NearestSurface(const Inner_Window *w) {
  // Returns the first surface met walking up, stopping after a topmost window, and otherwise falls
  // back to the screen surface.
  for (const Inner_Window *p = w; p; p = p->parent) {
    if (p->surface) return p->surface;
    if (IsTopmost(p)) break;
  }
  return SDL_GetScreenSurface();
}

Inner_MainWindow *EnclosingMainWindow(Inner_Window *w) {
  // Returns null when a private-surface or topmost window is met before any main window.
  for (Inner_Window *p = w; p; p = p->parent) {
    if (p->wndstyle & SDL_WS_PRIVATESURFACE) return nullptr;
    if (p->wndtype == SDL_WNDTYPE_MAIN) return AsMain(p);
    if (IsTopmost(p)) return nullptr;
  }
  return nullptr;
}

}  // namespace fenestra

PANEL_EXTERN_C PANEL_API int SDL_ShowWindow(HSDLWND hwnd, int mshow) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return -1;
  // mshow 1 shows only a hidden window and 2 hides only a visible one. Other values, or a window
  // already in the requested state, return 0.
  if (mshow == 1 && !fenestra::IsVisible(w)) return ShowHidden(w);
  if (mshow == 2 && fenestra::IsVisible(w)) fenestra::HideWindow(w);
  return 0;
}

// Unlike HideWindow, this neither freezes descendants nor invalidates the parent, so the area
// underneath is not repainted.
PANEL_EXTERN_C PANEL_API int SDL_HideUnpaintWindow(HSDLWND hwnd) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return -1;
  SDL_LockDesktop();
  w->wndstyle &= ~SDL_WS_VISIBLE;
  SDL_UnlockDesktop();
  SDL_RemoveWinTimer(hwnd, -1);
  SDL_LockDesktop();
  fenestra::ClearRegion(&w->InvRgn);
  SDL_UnlockDesktop();
  SDL_SendMessage(hwnd, SDL_MSG_SHOWWINDOW, 0, 2);
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_MoveWindow(HSDLWND hwnd, int x, int y, int w, int h) {
  Inner_Window *win = W(hwnd);
  if (!Valid(win)) return -1;
  // A width or height of 0 keeps the current size.
  if (w == 0) w = win->w;
  if (h == 0) h = win->h;
  // An unchanged geometry returns -1, the same as an invalid handle.
  if (x == win->x && y == win->y && w == win->w && h == win->h) return -1;
  // The old rectangle and area are captured before the change, so they can be invalidated
  // afterwards.
  SDL_Rect oldRc = ToSdl(win->x, win->y, win->w, win->h);
  const SDL_RECT oldArea = fenestra::AreaInParent(win);
  SDL_LockDesktop();
  // The invalid region is in window coordinates, so it is discarded rather than shifted.
  fenestra::ClearRegion(&win->InvRgn);
  fenestra::TreeChanged();
  win->x = x;
  win->y = y;
  win->w = w;
  win->h = h;
  if (win->wndtype == SDL_WNDTYPE_MAIN) fenestra::ComputeClientRect(AsMain(win));
  SDL_UnlockDesktop();
  // A hidden window gets its new geometry but no MOVE and no repaint.
  if (!fenestra::IsVisible(win)) return 0;
  SDL_Rect newRc = ToSdl(x, y, w, h);
  // wparam points to the old rectangle and lparam to the new one; both live on this stack frame.
  SDL_SendMessage(hwnd, SDL_MSG_MOVE, reinterpret_cast<SDL_WPARAM>(&oldRc), reinterpret_cast<SDL_LPARAM>(&newRc));
  if (!Valid(win)) return 0;
  SDL_LockDesktop();
  // A parentless topmost window invalidates the z-order windows and main windows across all layers
  // (-1). A main window invalidates only its own layer.
  if (fenestra::IsTopmost(win) && !win->parent) {
    RecalcMainWindowRegion();
    InvalidateZOrderWindow(&oldRc);
    InvalidateMainWindow(&oldRc, -1);
  } else if (win->wndtype == SDL_WNDTYPE_MAIN) {
    RecalcMainWindowRegion();
    InvalidateMainWindow(&oldRc, static_cast<int>(AsMain(win)->layer));
  }
  SDL_UnlockDesktop();
  // The window's new area is invalidated first, then its old area in the parent.
  SDL_InvalidateRect(hwnd, nullptr, TRUE);
  SDL_LockDesktop();
  InvalidateInParent(win, oldArea);
  SDL_UnlockDesktop();
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_ScorllWindow(HSDLWND hwnd, int dx, int dy) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return -1;
  SDL_LockDesktop();
  // Shifts only direct children, with no lock-free repaint, no MOVE message and no TreeChanged
  // call.
  for (Inner_Window *c = w->firstchild; c; c = c->nextsibling) {
    c->x += dx;
    c->y += dy;
  }
  SDL_UnlockDesktop();
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_SetWindowOrder(HSDLWND hwnd, int zorder) {
  Inner_Window *w = W(hwnd);
  // A parentless window cannot be restacked.
  if (!Valid(w) || !w->parent) return -1;
  SDL_LockDesktop();
  Inner_Window *p = w->parent;
  fenestra::TreeChanged();
  w->zorder = zorder;
  // unlink
  if (w->prevsibling)
    w->prevsibling->nextsibling = w->nextsibling;
  else
    p->firstchild = w->nextsibling;
  if (w->nextsibling)
    w->nextsibling->prevsibling = w->prevsibling;
  else
    p->lastchild = w->prevsibling;
  // relink before the first sibling with a greater zorder
  Inner_Window *at = p->firstchild;
  while (at && at->zorder <= zorder) at = at->nextsibling;
  w->nextsibling = at;
  // With no greater sibling, the window is appended as lastchild.
  w->prevsibling = at ? at->prevsibling : p->lastchild;
  if (w->prevsibling)
    w->prevsibling->nextsibling = w;
  else
    p->firstchild = w;
  if (at)
    at->prevsibling = w;
  else
    p->lastchild = w;
  SDL_UnlockDesktop();
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_GetWindowRect(HSDLWND hwnd, SDL_Rect *rect) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w) || !rect) return -1;
  *rect = ToSdl(w->x, w->y, w->w, w->h);
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_GetWindowtRect(HSDLWND hwnd, SDL_Rect *rect) { return SDL_GetWindowRect(hwnd, rect); }

PANEL_EXTERN_C PANEL_API int SDL_GetClientRect(HSDLWND hwnd, SDL_Rect *rect) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w) || !rect) return -1;
  if (w->wndtype == SDL_WNDTYPE_MAIN) {
    const SDL_RECT &c = AsMain(w)->rcClient;
    *rect = ToSdl(c.left, c.top, c.right - c.left + 1, c.bottom - c.top + 1);
    return 0;
  }
  // For windows that are not main windows, the client area is the full size minus each visible
  // scrollbar control, and only when the matching scroll style is set. The origin is always (0,0).
  int cw = w->w, ch = w->h;
  for (Inner_Window *c = w->firstchild; c; c = c->nextsibling) {
    if (c->wndtype != SDL_WNDTYPE_CONTROL || !fenestra::IsVisible(c)) continue;
    if ((w->wndstyle & SDL_WS_VSCROLL) && AsCtrl(c)->ctrlid == SDL_IDC_VSCROLL) cw -= c->w;
    if ((w->wndstyle & SDL_WS_HSCROLL) && AsCtrl(c)->ctrlid == SDL_IDC_HSCROLL) ch -= c->h;
  }
  *rect = ToSdl(0, 0, cw, ch);
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_GetFrameRect(HSDLWND hwnd, SDL_Rect *rect) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w) || !rect) return -1;
  if (w->wndtype == SDL_WNDTYPE_MAIN) {
    const SDL_RECT &c = AsMain(w)->rcClient;
    *rect = ToSdl(c.left, c.top, c.right - c.left + 1, c.bottom - c.top + 1);
  } else {
    *rect = ToSdl(0, 0, w->w, w->h);
  }
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_SubClientRect(HSDLWND, SDL_Rect *) { return 0; }

PANEL_EXTERN_C PANEL_API int SDL_ScreenToWindow(HSDLWND hwnd, int *x, int *y) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return -1;
  int ox, oy;
  fenestra::ScreenOffset(w, &ox, &oy);
  // x and y may each be null independently.
  if (x) *x -= ox;
  if (y) *y -= oy;
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_WindowToScreen(HSDLWND hwnd, int *x, int *y) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return -1;
  int ox, oy;
  fenestra::ScreenOffset(w, &ox, &oy);
  if (x) *x += ox;
  if (y) *y += oy;
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_DP2LP(HSDLWND hwnd, SDL_Point *pt) {
  if (!pt) return -1;
  int x = pt->x, y = pt->y;
  const int r = SDL_ScreenToWindow(hwnd, &x, &y);
  pt->x = x;
  pt->y = y;
  return r;
}

PANEL_EXTERN_C PANEL_API int SDL_LP2DP(HSDLWND hwnd, SDL_Point *pt) {
  if (!pt) return -1;
  int x = pt->x, y = pt->y;
  const int r = SDL_WindowToScreen(hwnd, &x, &y);
  pt->x = x;
  pt->y = y;
  return r;
}

PANEL_EXTERN_C PANEL_API int GetWindowScreenRect(HSDLWND hwnd, SDL_RECT *rc) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w) || !rc) return -1;
  int ox, oy;
  fenestra::ScreenOffset(w, &ox, &oy);
  *rc = SDL_RECT{ox, oy, ox + w->w - 1, oy + w->h - 1};
  return 0;
}

PANEL_EXTERN_C PANEL_API int GetWindowMainRect(HSDLWND hwnd, SDL_RECT *rc) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w) || !rc) return -1;
  int ox = 0, oy = 0;
  // Like ScreenOffset, but the walk stops before the first main window, so the origin is that main
  // window's and the main window's own position is excluded.
  for (const Inner_Window *p = w; p && p->wndtype != SDL_WNDTYPE_MAIN; p = p->parent) {
    if (p->wndstyle & SDL_WS_PRIVATESURFACE) break;
    ox += p->x;
    oy += p->y;
    if (fenestra::IsTopmost(p)) break;
  }
  *rc = SDL_RECT{ox, oy, ox + w->w - 1, oy + w->h - 1};
  return 0;
}

PANEL_EXTERN_C PANEL_API int GetWindowVisualRect(HSDLWND hwnd, SDL_RECT *rc) {
  if (GetWindowScreenRect(hwnd, rc) < 0) return -1;
  int sw = 0, sh = 0;
  SDL_GetScreenInfo(&sw, &sh, nullptr);
  const SDL_RECT screen{0, 0, sw - 1, sh - 1};
  // Clips to the screen and returns -1 when SDL_IntersectRECT reports no overlap.
  return SDL_IntersectRECT(rc, rc, &screen) ? 0 : -1;
}

PANEL_EXTERN_C PANEL_API HSDLWND SDL_GetMainWindow(HSDLWND hwnd) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return 0;
  // The search starts at w itself.
  for (Inner_Window *p = w; p; p = p->parent)
    if (p->wndtype == SDL_WNDTYPE_MAIN) return H(p);
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_GetRemspaceInMainWindow(HSDLWND host, SDL_RECT *margin) {
  Inner_Window *w = W(host);
  if (!Valid(w) || !margin) return -1;
  int ox, oy;
  fenestra::ScreenOffset(w, &ox, &oy);
  SDL_Surface *s = fenestra::NearestSurface(w);
  const int sw = s ? s->w : 0, sh = s ? s->h : 0;
  *margin = SDL_RECT{ox, oy, sw - ox - w->w + 1, sh - oy - w->h + 1};
  return 1;
}

PANEL_EXTERN_C PANEL_API int SDL_GetWndVisible(HSDLWND wnd) {
  Inner_Window *w = W(wnd);
  // An invalid handle reports visible.
  if (!Valid(w)) return 1;
  // A window counts as visible only when it and every ancestor carry SDL_WS_VISIBLE.
  for (Inner_Window *p = w; p; p = p->parent)
    if (!fenestra::IsVisible(p)) return 0;
  return 1;
}

PANEL_EXTERN_C PANEL_API HSDLWND SDL_GetWndParent(HSDLWND wnd) {
  Inner_Window *w = W(wnd);
  return Valid(w) ? H(w->parent) : 0;
}
