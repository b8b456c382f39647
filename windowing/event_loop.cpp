// One turn of the event loop: poll one SDL event and turn it into a window
// message (hit testing, capture, click / double-click / slide rules), then
// notify messages, the message hook, the paint pass, posted messages and
// timers, and finally deferred destruction when nothing was found.
//
// Owns the turn order and the pointer bookkeeping of the queue. Never draws
// and never frees a window that a running procedure or modal loop still uses
// (CheckDestoryList skips those).
//
// Idle rule: the loop waits (at most 2 ms, on the queue semaphore) only when
// no paint is pending, no posted message is queued and no timer is due.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "runtime/platform/seams.h"
#include "runtime/services/screen_rest.h"
#include "windowing/window_internal.h"

using fenestra::H;
using fenestra::Valid;
using fenestra::W;

namespace {

constexpr int kDoubleClickMs = 500;
constexpr int kClickMs = 150;
constexpr int kClickSlop = 9;
constexpr int kIdleWaitMs = 2;

int g_restTicks = 0;  // polls since the screen saver last counted

SDL_WPARAM Pos(int x, int y) { return (static_cast<SDL_WPARAM>(x & 0xFFFF) << 16) | static_cast<SDL_WPARAM>(y & 0xFFFF); }

// checkParentWindow: FALSE when parent equals child; otherwise whether parent
// occurs on child's host chain.
bool CheckParentWindow(const Inner_Window *parent, const Inner_Window *child) {
  if (!parent || parent == child) return false;
  return fenestra::IsHostAncestor(parent, child);
}

// The first descendant (depth-first, child order) with SDL_WS_AUTOFOCUS.
Inner_Window *CheckAutoFocus(Inner_Window *w) {
  if (!w) return nullptr;
  for (Inner_Window *c = w->firstchild; c; c = c->nextsibling) {
    if (c->wndstyle & SDL_WS_AUTOFOCUS) return c;
    if (Inner_Window *f = CheckAutoFocus(c)) return f;
  }
  return nullptr;
}

Inner_Window *CheckPtInLayerAndZorder(SDLMSGQueueData *q, int x, int y) {
  SDL_mutexP(q->hmutex);
  HSDLWND hit = CheckPtInZOrder(x, y);
  if (!hit) hit = CheckPtInLayer(x, y);
  SDL_mutexV(q->hmutex);
  return W(hit);
}

// Pointer owner: the window under the point; in a modal loop, the modal
// window unless the hit lies in its own descendants or on the status bar.
Inner_Window *HitTest(SDLMSGQueueData *q, Inner_Window *hwnd, int x, int y, bool restricted) {
  Inner_Window *owner = CheckPtInLayerAndZorder(q, x, y);
  if (restricted && !CheckParentWindow(hwnd, owner) &&
      !(Valid(W(gh_StatusBarWindow)) && CheckParentWindow(W(gh_StatusBarWindow), owner)))
    owner = hwnd;
  return owner;
}

int ProcLowEvent(SDLMSGQueueData *q, Inner_Window *hwnd, SDL_MSG *msg, bool restricted) {
  if (gScreenRest.timeout > 0) {
    if (g_restTicks++ > 14) {
      screenRestProcess(0);
      g_restTicks = 0;
    }
  }
  SDL_Event ev;
  if (!SDL_PollEvent(&ev)) return -1;

  // The active window stays active only inside the loop owner's tree; a
  // frozen one stays but does not take input.
  Inner_Window *active = q->hactivewindow;
  if (active && (!Valid(active) || (!fenestra::IsFrozen(active) && !CheckParentWindow(hwnd, active)))) {
    q->hactivewindow = nullptr;
    q->bcaptured = FALSE;
    active = nullptr;
  }
  if (active && fenestra::IsFrozen(active)) active = nullptr;
  Inner_Window *act = active ? active : hwnd;
  const uint64_t now = PanelMonotonicMs();
  *msg = SDL_MSG{0, 0, 0, 0};

  switch (ev.type) {
    case SDL_ACTIVEEVENT:
      if (Valid(act)) SDL_InvalidateRect(H(act), nullptr, TRUE);
      return -1;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      msg->msgid = ev.type == SDL_KEYDOWN ? SDL_MSG_KEY_DOWN : SDL_MSG_KEY_UP;
      msg->wp = static_cast<SDL_WPARAM>(ev.key.keysym.sym);
      msg->lp = static_cast<SDL_LPARAM>(ev.key.keysym.mod);
      Inner_Window *owner = (active && (active->x || active->y)) ? act : CheckAutoFocus(act);
      msg->owner = H(owner);
      return msg->wp ? 1 : -1;
    }
    case SDL_MOUSEMOTION: {
      const int x = ev.motion.x, y = ev.motion.y;
      msg->msgid = SDL_MSG_MOUSE_MOVE;
      msg->wp = Pos(x, y);
      msg->lp = (static_cast<SDL_LPARAM>(ev.motion.xrel & 0xFFFF) << 16) |
                static_cast<SDL_LPARAM>(ev.motion.yrel & 0xFFFF);
      q->mousex = x;
      q->mousey = y;
      msg->owner = H(q->bcaptured ? act : HitTest(q, hwnd, x, y, restricted));
      return 1;
    }
    case SDL_MOUSEBUTTONDOWN: {
      if (gScreenRest.timeout > 0 && wakeupScreen()) return -1;
      const int x = ev.button.x, y = ev.button.y, b = ev.button.button;
      bool wheel = false;
      if (b & 4) {
        msg->msgid = SDL_MSG_MOUSE_WHEELDOWN;
        msg->lp = b == 5 ? 20 : 0xFFEC;
        wheel = true;
      } else if (b == SDL_BUTTON_RIGHT) {
        msg->msgid = SDL_MSG_MOUSE_RDOWN;
        q->lastmousedown = now;
      } else if (b == SDL_BUTTON_LEFT) {
        msg->msgid = SDL_MSG_MOUSE_LDOWN;
        q->lastmousedown = now;
      } else {
        return -1;
      }
      q->mousex = q->lastdownx = x;
      q->mousey = q->lastdowny = y;
      msg->wp = Pos(x, y);
      Inner_Window *owner = (q->bcaptured || wheel) ? act : HitTest(q, hwnd, x, y, restricted);
      msg->owner = H(owner);
      gh_prevOpWindow = msg->owner;
      return 1;
    }
    case SDL_MOUSEBUTTONUP: {
      if (gScreenRest.timeout > 0 && wakeupScreen()) return -1;
      const int x = ev.button.x, y = ev.button.y, b = ev.button.button;
      msg->wp = Pos(q->mousex, q->mousey);
      if (b & 4) {
        msg->msgid = SDL_MSG_MOUSE_WHEELUP;
        msg->lp = b == 5 ? 20 : 0xFFEC;
      } else if (b == SDL_BUTTON_RIGHT) {
        msg->msgid = SDL_MSG_MOUSE_RUP;
        q->lastmouseup = now;
      } else if (b == SDL_BUTTON_LEFT) {
        const int dist = std::max(std::abs(x - q->lastdownx), std::abs(y - q->lastdowny));
        if (now < q->lastmouseup + kDoubleClickMs && dist <= kClickSlop)
          msg->msgid = SDL_MSG_MOUSE_LDBLCLK;
        else if (now < q->lastmousedown + kClickMs && dist <= kClickSlop)
          msg->msgid = SDL_MSG_MOUSE_LCLICK;
        else
          msg->msgid = SDL_MSG_MOUSE_LEFTUP;
        q->lastmouseup = now;
      } else {
        return -1;
      }
      Inner_Window *owner = q->bcaptured ? act : HitTest(q, hwnd, x, y, restricted);
      msg->owner = H(owner);
      if (msg->owner == gh_prevOpWindow) return 1;
      // Released over another window: only a plain release survives, as a slide.
      if (msg->msgid != SDL_MSG_MOUSE_LEFTUP) return -1;
      if (x == q->lastdownx && y == q->lastdowny) return -1;
      msg->msgid = SDL_MSG_MOUSE_SLIDE;
      msg->wp = (static_cast<SDL_WPARAM>((x - q->lastdownx) & 0xFFFF) << 16) |
                static_cast<SDL_WPARAM>((y - q->lastdowny) & 0xFFFF);
      msg->lp = static_cast<SDL_LPARAM>(now - q->lastmousedown);
      return 1;
    }
    case SDL_QUIT:
      return 0;
    default:
      return -1;
  }
}

// A window closed and queued for destruction takes no more queued messages.
bool Deliverable(HSDLWND h) {
  Inner_Window *w = W(h);
  return Valid(w) && !(w->status & SDL_WSTATUS_DESTROYING);
}

bool PendingWork(SDLMSGQueueData *q) {
  if (q->dwState.load() & kQueueNeedsPaint) return true;
  SDL_mutexP(q->hmutex);
  const bool work = q->posthead != nullptr || q->msghead != nullptr ||
                    fenestra::HasDueTimerLocked(q, PanelMonotonicMs());
  SDL_mutexV(q->hmutex);
  return work;
}

// Where the paint pass stands: the window it handed out last, valid while
// neither the tree nor any invalid region changed since. Windows are found
// in the order of a search from the roots (parents before children, lower
// siblings first), so the next one lies after the last one in that order:
// resuming there makes a pass over n invalid windows cost O(n), not O(n^2).
std::atomic<uint64_t> g_treeGeneration{0};     // fenestra::TreeChanged
std::atomic<uint64_t> g_invalidGeneration{0};  // fenestra::InvalidRegionGrew
struct PaintCursor {
  Inner_Window *last = nullptr;
  uint64_t tree = 0, invalid = 0;
} g_paintCursor;

// Windows whose invalid region became non-empty, noted as it happens; an
// entry stays until a search finds its region empty again (painted) or the
// window gone. When none is left the paint pass ends without walking the
// tree; with one, only its ancestors and the root lists are read.
std::vector<Inner_Window *> g_invalidWindows;

// Drops the entries that have nothing left to paint (painted, or gone).
// An entry may appear twice (emptied and invalidated again between
// searches); that only sends the search the long way.
void PruneInvalidWindows() {
  size_t n = 0;
  for (Inner_Window *w : g_invalidWindows)
    if (Valid(w) && w->InvRgn.rgn.rnum > 0) g_invalidWindows[n++] = w;
  g_invalidWindows.resize(n);
}

// What the search from the roots would return when w is the only window with
// an invalid region: w if every window from it up to its root is visible
// and unfrozen and that root is listed (layers, topmost list or, restricted,
// the input-method window); else null.
Inner_Window *OnlyCandidate(Inner_Window *w, bool restricted) {
  Inner_Window *root = w;
  for (Inner_Window *p = w; p; p = p->parent) {
    if (!fenestra::IsVisible(p) || fenestra::IsFrozen(p)) return nullptr;
    root = p;
    if (fenestra::IsTopmost(p)) break;
  }
  if (restricted && root == W(gh_ImeInputWindow)) return w;
  for (HSDLWND head : gLayerMainWindowArray)
    for (Inner_Window *m = W(head); m; m = m->nextsibling)
      if (m == root) return w;
  for (int i = 0; i < gZWindowNum; ++i)
    if (W(gZWindowArray[i]) == root) return w;
  return nullptr;
}

// The next invalid window after `from` in search order, within from's root;
// `from` itself first (a window that did not take its region is found again).
Inner_Window *ResumeSearch(Inner_Window *from) {
  if (Inner_Window *found = fenestra::FindInvalidWindow(from)) return found;
  for (Inner_Window *w = from; w; w = w->parent) {
    for (Inner_Window *s = w->nextsibling; s; s = s->nextsibling)
      if (Inner_Window *found = fenestra::FindInvalidWindow(s)) return found;
    if (!w->parent || fenestra::IsTopmost(w)) break;
  }
  return nullptr;
}

Inner_Window *CheckInvalidateWindow(bool restricted) {
  constexpr size_t kFewInvalid = 4;
  if (g_invalidWindows.size() <= kFewInvalid) {
    PruneInvalidWindows();
    if (g_invalidWindows.empty()) return nullptr;
    if (g_invalidWindows.size() == 1) {
      if (Inner_Window *only = OnlyCandidate(g_invalidWindows.front(), restricted)) {
        g_paintCursor = PaintCursor{only, g_treeGeneration.load(), g_invalidGeneration.load()};
        return only;
      }
    }
  }
  Inner_Window *found = nullptr;
  if (g_paintCursor.last && g_paintCursor.tree == g_treeGeneration && g_paintCursor.invalid == g_invalidGeneration &&
      Valid(g_paintCursor.last))
    found = ResumeSearch(g_paintCursor.last);
  // Nothing after the cursor: a full search confirms (other roots, or a
  // window invalidated behind it), so no window is ever left unpainted.
  if (!found) {
    PruneInvalidWindows();
    if (HSDLWND w = CheckLayerInvalidate()) found = W(w);
    else if (HSDLWND z = CheckZOrderInvalidate()) found = W(z);
    else if (restricted && Valid(W(gh_ImeInputWindow))) found = fenestra::FindInvalidWindow(W(gh_ImeInputWindow));
  }
  g_paintCursor = PaintCursor{found, g_treeGeneration.load(), g_invalidGeneration.load()};
  return found;
}

int OneTurn(Inner_Window *hwnd, SDL_MSG *msg, bool restricted) {
  if (!msg) return -1;
  SDLMSGQueueData *q = gmsgqueue;
  if (!q || (q->dwState.load() & kQueueClosed)) {
    msg->msgid = 0;
    return 0;
  }
  const int low = ProcLowEvent(q, hwnd, msg, restricted);
  if (low >= 0) return low;

  // Notify list; the short wait is the loop's only idle delay.
  const bool pending = PendingWork(q);
  if (!pending && gh_MessageHook) {
    // Flagged widgets are work the queue cannot see: ask the hook before
    // idling, so a register change does not wait out the idle delay.
    const int r = gh_MessageHook(H(hwnd), msg);
    if (r >= 0) return r;
  }
  const int waited = pending ? SDL_SemTryWait(q->hsem) : SDL_SemWaitTimeout(q->hsem, kIdleWaitMs);
  if (waited == 0) {
    SDL_mutexP(q->hmutex);
    SDL_MSG_Node *n = q->msghead;
    if (!n) {
      SDL_mutexV(q->hmutex);
      SDL_SemPost(q->hempty);
    } else {
      q->msghead = n->next;
      if (!q->msghead) q->msgtail = nullptr;
      *msg = n->msg;
      free(n);
      SDL_mutexV(q->hmutex);
      if (Deliverable(msg->owner)) return 1;
    }
  }

  if (gh_MessageHook) {
    const int r = gh_MessageHook(H(hwnd), msg);
    if (r >= 0) return r;
  }

  if (q->dwState.load() & kQueueNeedsPaint) {
    SDL_LockDesktop();
    Inner_Window *w = CheckInvalidateWindow(restricted);
    SDL_UnlockDesktop();
    if (w) {
      *msg = SDL_MSG{SDL_MSG_PAINT, H(w), 0, reinterpret_cast<SDL_LPARAM>(&w->InvRgn)};
      return 1;
    }
    q->dwState.fetch_and(~kQueueNeedsPaint);
    fenestra::TransferChangedScreen();
  }

  SDL_mutexP(q->hmutex);
  if (SDL_MSG_Node *n = q->posthead) {
    q->posthead = n->next;
    if (!q->posthead) q->posttail = nullptr;
    *msg = n->msg;
    free(n);
    if (Deliverable(msg->owner)) {
      SDL_mutexV(q->hmutex);
      return 1;
    }
  }
  q->currTicks = PanelMonotonicMs();
  const bool timer = fenestra::TakeExpiredTimer(q, q->currTicks, msg);
  SDL_mutexV(q->hmutex);
  if (timer) return 1;

  CheckDestoryList();
  return -1;
}

}  // namespace

PANEL_EXTERN_C PANEL_API int SDL_GetMessage(HSDLWND hwnd, SDL_MSG *msg) { return OneTurn(W(hwnd), msg, false); }

PANEL_EXTERN_C PANEL_API int SDL_GetOwnerMessage(HSDLWND hwnd, SDL_MSG *msg) { return OneTurn(W(hwnd), msg, true); }

// Delivers a fetched message. The owner is checked once more: something
// dispatched in between (translation sends enter/leave and focus messages)
// may have destroyed it.
PANEL_EXTERN_C PANEL_API int SDL_DisptachMessage(SDL_MSG *msg) {
  if (!msg) return 0;
  Inner_Window *w = W(msg->owner);
  if (w && Valid(w) && w->proc) return fenestra::CallProc(w, msg->msgid, msg->wp, msg->lp);
  if (w && !Valid(w)) return 0;
  return SDL_DefaultDesktopProc(0, msg->msgid, msg->wp, msg->lp);
}

namespace fenestra {

Inner_Window *CheckPtInChildren(Inner_Window *w, int x, int y) {
  if (!w) return nullptr;
  if ((w->wndstyle & SDL_WS_PRIVATESURFACE) || IsFrozen(w) || !IsVisible(w) || (w->wndstyle & SDL_WS_DISABLED))
    return nullptr;
  if (x < w->x || x >= w->x + w->w || y < w->y || y >= w->y + w->h) return nullptr;
  const int cx = x - w->x, cy = y - w->y;
  for (Inner_Window *c = w->lastchild; c; c = c->prevsibling)
    if (Inner_Window *hit = CheckPtInChildren(c, cx, cy)) return hit;
  return w;
}

Inner_Window *FindInvalidWindow(Inner_Window *w) {
  if (!w || !IsVisible(w) || IsFrozen(w)) return nullptr;
  if (w->InvRgn.rgn.rnum > 0 && w->tag == SDL_WINDOW_TAG) return w;
  for (Inner_Window *c = w->firstchild; c; c = c->nextsibling)
    if (Inner_Window *found = FindInvalidWindow(c)) return found;
  return nullptr;
}

void TreeChanged() { g_treeGeneration.fetch_add(1, std::memory_order_relaxed); }
uint64_t TreeGeneration() { return g_treeGeneration.load(std::memory_order_relaxed); }
void InvalidRegionGrew() { g_invalidGeneration.fetch_add(1, std::memory_order_relaxed); }
void NoteInvalidWindow(Inner_Window *w) {
  // Regions emptied without a paint (SDL_ClearClipRect) and filled again
  // leave old entries behind until the next search; keep the list bounded.
  if (g_invalidWindows.size() >= 8192) PruneInvalidWindows();
  g_invalidWindows.push_back(w);
}

void MarkNeedsPaint() {
  if (gmsgqueue) gmsgqueue->dwState.fetch_or(kQueueNeedsPaint);
}

}  // namespace fenestra
