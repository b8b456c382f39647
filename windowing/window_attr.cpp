// Window attributes (colours, font, caption, styles, additional data,
// control ids, host), parent notification, focus and radio-group exclusion.
//
// Setters take the desktop lock; messages are sent outside it. Never changes
// the shape of the tree.
#include <cstdlib>
#include <cstring>

#include "windowing/sdl_font.h"
#include "windowing/window_internal.h"

using fenestra::AsCtrl;
using fenestra::H;
using fenestra::Valid;
using fenestra::W;

namespace {

bool IsControl(const Inner_Window *w) { return w->wndtype != SDL_WNDTYPE_MAIN; }

}  // namespace

// Swaps in the new background colour under the desktop lock and returns the previous one. An
// invalid handle changes nothing and returns opaque white, the same value SDL_GetWindowBKColor
// reports for it. No repaint is requested here.
PANEL_EXTERN_C PANEL_API SDL_Color SDL_SetWindowBKColor(HSDLWND hwnd, SDL_Color c) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return fenestra::MakeColor(0xFF, 0xFF, 0xFF, 0xFF);
  SDL_LockDesktop();
  const SDL_Color old = w->bkcolor;
  w->bkcolor = c;
  SDL_UnlockDesktop();
  return old;
}

// Works like the background setter, but an invalid handle yields opaque black, matching
// SDL_GetWindowFGColor.
PANEL_EXTERN_C PANEL_API SDL_Color SDL_SetWindowFGColor(HSDLWND hwnd, SDL_Color c) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return fenestra::MakeColor(0, 0, 0, 0xFF);
  SDL_LockDesktop();
  const SDL_Color old = w->fgcolor;
  w->fgcolor = c;
  SDL_UnlockDesktop();
  return old;
}

PANEL_EXTERN_C PANEL_API SDL_Color SDL_GetWindowBKColor(HSDLWND hwnd) {
  Inner_Window *w = W(hwnd);
  // Reads without taking the desktop lock.
  return Valid(w) ? w->bkcolor : fenestra::MakeColor(0xFF, 0xFF, 0xFF, 0xFF);
}

PANEL_EXTERN_C PANEL_API SDL_Color SDL_GetWindowFGColor(HSDLWND hwnd) {
  Inner_Window *w = W(hwnd);
  return Valid(w) ? w->fgcolor : fenestra::MakeColor(0, 0, 0, 0xFF);
}

PANEL_EXTERN_C PANEL_API HSDLFONT SDL_GetWindowFont(HSDLWND hwnd) {
  Inner_Window *w = W(hwnd);
  // The font handle is the address of the font record embedded in the window, so it is usable only
  // as long as the window record exists.
  return Valid(w) ? reinterpret_cast<HSDLFONT>(&w->font) : 0;
}

PANEL_EXTERN_C PANEL_API int SDL_SetWindowFont(HSDLWND hwnd, HSDLFONT font) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return -1;
  // A null font is a successful no-op, and the window keeps its current font.
  if (!font) return 0;
  SDL_LockDesktop();
  // The window keeps its own embedded font field, and the caller's record is passed to
  // SDL_CopyFontRecord rather than stored.
  SDL_CopyFontRecord(&w->font, reinterpret_cast<const Inner_FONT *>(font));
  SDL_UnlockDesktop();
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_SetWindowCaption(HSDLWND hwnd, const char *caption) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return -1;
  // The copy is made before the lock is taken, so no allocation happens under it. A null caption
  // clears the stored one.
  char *copy = caption ? strdup(caption) : nullptr;
  SDL_LockDesktop();
  char *old = w->caption;
  w->caption = copy;
  SDL_UnlockDesktop();
  // The old string is released outside the lock, after w->caption has stopped pointing to it.
  free(old);
  return 0;
}

PANEL_EXTERN_C PANEL_API const char *SDL_GetWindowCaption(HSDLWND hwnd) {
  Inner_Window *w = W(hwnd);
  // The returned pointer is the window's own copy. The next SDL_SetWindowCaption frees it, so
  // callers must not keep it across one.
  return Valid(w) ? w->caption : nullptr;
}

PANEL_EXTERN_C PANEL_API int SDL_SetWindowText(HSDLWND hwnd, const char *str) {
  if (!Valid(W(hwnd))) return -1;
  // Text goes through the window procedure rather than being stored here, unlike the caption. The
  // string pointer travels in wparam and its length in lparam, with length 0 for a null string.
  return SDL_SendMessage(hwnd, SDL_MSG_SETTEXT, reinterpret_cast<SDL_WPARAM>(str), str ? strlen(str) : 0);
}

PANEL_EXTERN_C PANEL_API SDL_LRESULT SDL_GetWindowText(HSDLWND hwnd) {
  if (!Valid(W(hwnd))) return -1;
  // The result is whatever the procedure returns for SDL_MSG_GETTEXT, and -1 is returned up front
  // for an invalid handle.
  return SDL_SendMessage(hwnd, SDL_MSG_GETTEXT, 0, 0);
}

PANEL_EXTERN_C PANEL_API int SDL_SetWindowStyle(HSDLWND wnd, DWORD mask, DWORD style) {
  Inner_Window *w = W(wnd);
  if (!Valid(w)) return -1;
  SDL_LockDesktop();
  // Bits set in mask take their value from style, and all other bits are kept. Example: wndstyle
  // 0b1010, mask 0b0110, style 0b0100 gives 0b0100 | 0b1000 = 0b1100.
  w->wndstyle = (mask & style) | (w->wndstyle & ~mask);
  SDL_UnlockDesktop();
  return 0;
}

PANEL_EXTERN_C PANEL_API DWORD SDL_GetWindowStyle(HSDLWND wnd) {
  Inner_Window *w = W(wnd);
  return Valid(w) ? w->wndstyle : 0;
}

PANEL_EXTERN_C PANEL_API DWORD SDL_GetWindowStyle2(HSDLWND wnd) {
  Inner_Window *w = W(wnd);
  // extrastyle is a 16-bit field widened to DWORD.
  return Valid(w) ? w->extrastyle : 0;
}

PANEL_EXTERN_C PANEL_API DWORD SDL_IncludeWindowStyle(HSDLWND wnd, DWORD bits) {
  Inner_Window *w = W(wnd);
  if (!Valid(w)) return 0;
  SDL_LockDesktop();
  w->wndstyle |= bits;
  SDL_UnlockDesktop();
  // Returns the resulting style, read after unlocking. A 0 result means either an invalid handle
  // or a style with no bits left.
  return w->wndstyle;
}

PANEL_EXTERN_C PANEL_API DWORD SDL_ExcludeWindowStyle(HSDLWND wnd, DWORD bits) {
  Inner_Window *w = W(wnd);
  if (!Valid(w)) return 0;
  SDL_LockDesktop();
  w->wndstyle &= ~bits;
  SDL_UnlockDesktop();
  return w->wndstyle;
}

PANEL_EXTERN_C PANEL_API void *SDL_SetWindowAdditionalData(HSDLWND hwnd, void *data) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return nullptr;
  // Unlike the colour and style setters, this takes no desktop lock. The previous pointer is
  // returned and nothing is freed.
  void *old = w->extradata;
  w->extradata = data;
  return old;
}

PANEL_EXTERN_C PANEL_API void *SDL_GetWindowAdditionalData(HSDLWND hwnd) {
  Inner_Window *w = W(hwnd);
  return Valid(w) ? w->extradata : nullptr;
}

PANEL_EXTERN_C PANEL_API void *SDL_SetWindowAdditionalData2(HSDLWND hwnd, void *data) {
  Inner_Window *w = W(hwnd);
  // Main windows are not controls and so have no extradata2; both the setter and the getter return
  // null for them, just as for an invalid handle.
  if (!Valid(w) || !IsControl(w)) return nullptr;
  void *old = AsCtrl(w)->extradata2;
  AsCtrl(w)->extradata2 = data;
  return old;
}

PANEL_EXTERN_C PANEL_API void *SDL_GetWindowAdditionalData2(HSDLWND hwnd) {
  Inner_Window *w = W(hwnd);
  return Valid(w) && IsControl(w) ? AsCtrl(w)->extradata2 : nullptr;
}

PANEL_EXTERN_C PANEL_API int SDL_GetDlgCtrlID(HSDLWND hwnd) {
  Inner_Window *w = W(hwnd);
  // Returns -1 for an invalid handle and for main windows.
  return Valid(w) && IsControl(w) ? static_cast<int>(AsCtrl(w)->ctrlid) : -1;
}

PANEL_EXTERN_C PANEL_API HSDLWND SDL_GetWindowByCtrlID(HSDLWND parent, int id) {
  Inner_Window *p = W(parent);
  if (!Valid(p)) return 0;
  // Only direct children are searched, from bottom to top, so with duplicate ids the lowest child
  // wins. Returns 0 when no child matches.
  for (Inner_Window *c = p->firstchild; c; c = c->nextsibling)
    if (IsControl(c) && static_cast<int>(AsCtrl(c)->ctrlid) == id) return H(c);
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_SetHostWindow(HSDLWND hwnd, HSDLWND host) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return -1;
  // No lock is taken and the host handle is stored without a Valid check. Success returns 1 rather
  // than 0.
  w->host = W(host);
  return 1;
}

PANEL_EXTERN_C PANEL_API void SDL_WindowInit(void) {
  InitZOrder();
  InitLayerArray();
}

/* ---- Notification and focus --------------------------------------------- */

PANEL_EXTERN_C PANEL_API int SDL_NotifyParent(HSDLWND wnd, int id, int code) {
  Inner_Window *w = W(wnd);
  if (!Valid(w)) return 0;
  // Packs the id into the high 16 bits and the code into the low 16 bits. Example: id 5, code 2
  // gives 0x00050002; bits above 16 in either value are masked off.
  const SDL_WPARAM wp = (static_cast<SDL_WPARAM>(id & 0xFFFF) << 16) | static_cast<SDL_WPARAM>(code & 0xFFFF);
  // For controls, lparam carries extradata2; main windows send 0.
  const SDL_LPARAM lp = IsControl(w) ? reinterpret_cast<SDL_LPARAM>(AsCtrl(w)->extradata2) : 0;
  // Sent synchronously to the host link, not the parent, and the host procedure's result is
  // returned.
  return SDL_SendMessage(H(w->host), SDL_MSG_NOTIFY, wp, lp);
}

PANEL_EXTERN_C PANEL_API int SDL_NotifyParentEx(HSDLWND wnd, int id, int code, void *data) {
  Inner_Window *w = W(wnd);
  if (!Valid(w)) return 0;
  const SDL_WPARAM wp = (static_cast<SDL_WPARAM>(id & 0xFFFF) << 16) | static_cast<SDL_WPARAM>(code & 0xFFFF);
  // Posted, so this returns before the host handles the message and data must stay valid until
  // then. lparam is the caller's data in place of extradata2.
  return SDL_PostMessage(H(w->host), SDL_MSG_NOTIFY, wp, reinterpret_cast<SDL_LPARAM>(data));
}

PANEL_EXTERN_C PANEL_API int SDL_SetFocus(HSDLWND hwnd) {
  SDLMSGQueueData *q = gmsgqueue;
  // Without a queue there is no focus state, so 0 is returned.
  if (!q) return 0;
  Inner_Window *nw = W(hwnd);
  SDL_LockDesktop();
  Inner_Window *old = nullptr;
  // Only a valid target replaces hactivewindow; otherwise old stays null.
  if (Valid(nw)) {
    old = q->hactivewindow;
    q->hactivewindow = nw;
  }
  SDL_UnlockDesktop();
  // old is validated after unlocking, because the previous focus window may have been destroyed
  // since it was stored.
  const bool oldValid = Valid(old);
  // Reached only for an invalid target, since old is set only when nw is valid.
  if (!Valid(nw) && !oldValid) return 0;
  // When the new focus is a host ancestor of the old one, no focus messages are sent and 0 is
  // returned, although hactivewindow has already changed.
  if (Valid(nw) && oldValid && fenestra::IsHostAncestor(nw, old)) return 0;
  // KILLFOCUS is skipped when the old window is a host ancestor of the new one. Ancestry is
  // strict, so refocusing the same window sends KILLFOCUS and then posts SETFOCUS again. KILLFOCUS
  // is sent before SETFOCUS and ACTIVATE are posted, so it is handled first.
  if (oldValid && !fenestra::IsHostAncestor(old, nw)) SDL_SendMessage(H(old), SDL_MSG_KILLFOCUS, 0, 0);
  if (Valid(nw)) {
    SDL_PostMessage(hwnd, SDL_MSG_SETFOCUS, 0, 0);
    SDL_PostMessage(hwnd, SDL_MSG_ACTIVATE, 0, 0);
  }
  return 1;
}

PANEL_EXTERN_C PANEL_API HSDLWND SDL_GetFocus(void) {
  SDLMSGQueueData *q = gmsgqueue;
  // Returns 0 when the stored focus window is no longer valid.
  return q && Valid(q->hactivewindow) ? H(q->hactivewindow) : 0;
}

PANEL_EXTERN_C PANEL_API int SDL_ExcludeOtherSameControls(HSDLWND hWnd, DWORD typemask, SDL_EXCLUDE_FUNC func) {
  Inner_Window *w = W(hWnd);
  if (!Valid(w) || !func) return 0;
  // Group members are siblings whose style, masked by typemask, equals this window's masked style.
  const DWORD type = w->wndstyle & typemask;
  Inner_Window *start = nullptr;
  // Walks toward firstchild. The walk stops at a sibling with a different masked type, at one
  // carrying SDL_WS_GROUP, or at one whose lower neighbour differs in type. If it reaches the
  // bottom child without any of these, start stays null and nothing is excluded.
  for (Inner_Window *p = w; p; p = p->prevsibling) {
    if ((p->wndstyle & typemask) != type) break;
    if (p->wndstyle & SDL_WS_GROUP) {
      start = p;
      break;
    }
    if (p->prevsibling && (p->prevsibling->wndstyle & typemask) != type) {
      start = p;
      break;
    }
  }
  if (!start) return 0;
  // The group ends where the type changes or where the next group begins.
  for (Inner_Window *s = start; s && (s->wndstyle & typemask) == type; s = s->nextsibling) {
    // The start window's own SDL_WS_GROUP flag opens the group, so only a later flag ends it.
    if (s != start && (s->wndstyle & SDL_WS_GROUP)) break;
    // The window being selected and hidden members are left alone.
    if (s == w || !fenestra::IsVisible(s)) continue;
    const int id = IsControl(s) ? static_cast<int>(AsCtrl(s)->ctrlid) : 0;
    // Only members for which func returns a positive value are repainted, with erase. Main windows
    // are passed id 0. The function returns 0 in every case.
    if (func(H(s), id) > 0) SDL_InvalidateRect(H(s), nullptr, TRUE);
  }
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_ExcludeOtherSameControlsByID(HSDLWND, DWORD, SDL_EXCLUDE_FUNC) { return 0; }
