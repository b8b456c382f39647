// The default window procedures every class procedure falls back to: main
// windows, controls and the desktop.
//
// Keeps display regions and the topmost list in step with showing and
// hiding, clears invalid regions on paint, forwards input to the host.
#include <cstdlib>
#include <cstring>

#include "windowing/window_internal.h"

using fenestra::AsMain;
using fenestra::H;
using fenestra::Valid;
using fenestra::W;

namespace {

SDL_Rect ScreenRectOf(Inner_Window *w) {
  SDL_RECT rc{};
  GetWindowScreenRect(H(w), &rc);
  // Position comes from the window's screen rectangle, and size from its own width and height,
  // both narrowed to the 16-bit SDL_Rect fields.
  return SDL_Rect{static_cast<Sint16>(rc.left), static_cast<Sint16>(rc.top), static_cast<Uint16>(w->w),
                  static_cast<Uint16>(w->h)};
}

SDL_LRESULT ToHost(Inner_Window *w, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  // Returns 0 when the host is not a valid window or is the window itself, so a window never
  // forwards to itself.
  if (!Valid(w->host) || w->host == w) return 0;
  return SDL_SendMessage(H(w->host), msgid, wp, lp);
}

// SDL_MSG_GETTEXT: the caption itself (owned by the window).
SDL_LRESULT GetText(Inner_Window *w) {
  // The pointer is borrowed: it is the caption or a string literal, and callers must not free it.
  return reinterpret_cast<SDL_LRESULT>(w->caption ? w->caption : "");
}

int SetText(Inner_Window *w, SDL_WPARAM wp) {
  SDL_SetWindowCaption(H(w), reinterpret_cast<const char *>(wp));
  // The whole window is invalidated with erase, so the new caption is repainted.
  SDL_InvalidateRect(H(w), nullptr, TRUE);
  return 0;
}

int Paint(Inner_Window *w) {
  SDL_LockDesktop();
  // Only clears the pending invalid area, so a window with no paint handler is not asked to paint
  // the same area again.
  fenestra::ClearRegion(&w->InvRgn);
  SDL_UnlockDesktop();
  return 0;
}

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT SDL_DefaultMainProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return 0;
  switch (msgid) {
    case SDL_MSG_PAINT:
      return Paint(w);
    case SDL_MSG_ACTIVATE:
      if (w->hcursor) SDL_SetCursor(reinterpret_cast<SDL_Cursor *>(w->hcursor));
      return 0;
    case SDL_MSG_SHOWWINDOW: {
      SDL_LockDesktop();
      // Display regions are recalculated under the lock before any invalidation, so the
      // invalidation sees the new visibility.
      RecalcMainWindowRegion();
      // Only when lp is 2 and the window is a main window is its screen rectangle invalidated at
      // its own layer.
      if (lp == 2 && w->wndtype == SDL_WNDTYPE_MAIN) {
        SDL_Rect rc = ScreenRectOf(w);
        InvalidateMainWindow(&rc, static_cast<int>(AsMain(w)->layer));
      }
      SDL_UnlockDesktop();
      return 0;
    }
    case SDL_MSG_KEY_DOWN:
    case SDL_MSG_KEY_UP:
    case SDL_MSG_SURFACE_UPDATED:
    case SDL_MSG_CHAR:
    case SDL_MSG_MOUSE_SLIDE:
      return ToHost(w, msgid, wp, lp);
    case SDL_MSG_GETTEXT:
      return GetText(w);
    case SDL_MSG_SETTEXT:
      return SetText(w, wp);
    default:
      return 0;
  }
}

PANEL_EXTERN_C PANEL_API SDL_LRESULT SDL_DefaultControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return 0;
  switch (msgid) {
    case SDL_MSG_PAINT:
      return Paint(w);
    case SDL_MSG_SHOWWINDOW: {
      // Only parentless topmost windows take part in the topmost list, so other controls ignore
      // this message.
      if (!fenestra::IsTopmost(w) || w->parent) return 0;
      SDL_LockDesktop();
      // When lp is 1 or 3 the window joins the topmost list. Any other value removes it.
      if (lp == 1 || lp == 3) {
        InsertZWindow(hwnd);
        RecalcMainWindowRegion();
      } else {
        RemoveZWindow(hwnd);
        // Regions first, so what the window uncovered is part of them.
        RecalcMainWindowRegion();
        SDL_Rect rc = ScreenRectOf(w);
        InvalidateZOrderWindow(&rc);
        // Uncovered area is invalidated for the topmost windows and then for main windows on layer
        // -1.
        InvalidateMainWindow(&rc, -1);
      }
      SDL_UnlockDesktop();
      return 0;
    }
    case SDL_MSG_ERASEBKGND: {
      // Transparent controls leave what lies below them.
      if (w->extrastyle & SDL_WS_EX_TRANSPARENT) return 0;
      SDL_Rect rc;
      if (SDL_GetClientRect(hwnd, &rc) == 0) SDL_FillRectEx(static_cast<HSDLDC>(lp), &rc);
      return 0;
    }
    case SDL_MSG_KEY_UP:
    case SDL_MSG_CHAR:
      // Keys and characters for children of the IME input window stop here instead of reaching the
      // host.
      if (gh_ImeInputWindow && H(w->parent) == gh_ImeInputWindow) return 0;
      return ToHost(w, msgid, wp, lp);
    case SDL_MSG_SURFACE_UPDATED:
    case SDL_MSG_MOUSE_SLIDE:
      return ToHost(w, msgid, wp, lp);
    case SDL_MSG_GETTEXT:
      return GetText(w);
    case SDL_MSG_SETTEXT:
      return SetText(w, wp);
    default:
      return 0;
  }
}
