// The desktop message queue: its life cycle, the posted and notify lists,
// synchronous sending, and the input state the loop keeps (capture, focus,
// hover, input-method and status-bar windows, the message hook).
//
// Owns gmsgqueue and the message nodes. Other threads may post and notify;
// each list operation runs under hmutex and the semaphore is posted after
// the lock is released. Never walks the window tree.
#include <cstdlib>
#include <new>

#include "windowing/window_internal.h"

using fenestra::H;
using fenestra::Valid;
using fenestra::W;

// The one desktop queue. It is null until InitSDLDesktopMsgqueue succeeds and null again after
// CloseDesktopMsgQueue, and every entry point below checks it first.
PANEL_API HSDLMSGQUEUE gmsgqueue = nullptr;
PANEL_API HSDLWND gh_ImeInputWindow = 0;
PANEL_API HSDLWND gh_StatusBarWindow = 0;
PANEL_API HSDLWND gh_prevOpWindow = 0;
PANEL_API SDL_MESSAGE_HOOK_FUNC gh_MessageHook = nullptr;

namespace {

// The closed bit is set under hmutex, and each posting function tests it under the same lock, so
// no node can be appended once either release function has run.
bool Closed(const SDLMSGQueueData *q) { return (q->dwState.load() & kQueueClosed) != 0; }

// Discards the notify list, handing every message to the destroy callback.
void DrainNotify(SDLMSGQueueData *q) {
  // Callers hold hmutex. The list is detached before any callback runs, so head and tail are
  // already null while nodes are being freed. Each destroy callback runs with the lock held.
  SDL_MSG_Node *n = q->msghead;
  q->msghead = q->msgtail = nullptr;
  while (n) {
    SDL_MSG_Node *next = n->next;
    if (q->df) q->df(n->msg.owner, n->msg.msgid, n->msg.wp, n->msg.lp);
    free(n);
    n = next;
  }
}

// Frees posted nodes without calling the destroy callback. Only notify messages get that callback.
void FreeList(SDL_MSG_Node *n) {
  while (n) {
    SDL_MSG_Node *next = n->next;
    free(n);
    n = next;
  }
}

void FreeTimers(SDLMSGQueueData *q) {
  SDLWinTimer *t = q->timers;
  q->timers = q->lasttimers = nullptr;
  while (t) {
    SDLWinTimer *next = t->next;
    free(t);
    t = next;
  }
}

SDL_MSG_Node *NewNode(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  // calloc zeroes next, so a fresh node is always a valid list end for Append.
  auto *n = static_cast<SDL_MSG_Node *>(calloc(1, sizeof(SDL_MSG_Node)));
  if (n) n->msg = SDL_MSG{msgid, hwnd, wp, lp};
  return n;
}

// A null tail marks an empty list, so head and tail must be null together or set together.
void Append(SDL_MSG_Node **head, SDL_MSG_Node **tail, SDL_MSG_Node *n) {
  if (*tail)
    (*tail)->next = n;
  else
    *head = n;
  *tail = n;
}

}  // namespace

/* ---- Life cycle ---------------------------------------------------------- */

PANEL_EXTERN_C PANEL_API HSDLMSGQUEUE CreateSDLMsgQueue(int /*maxmsg: lists are unbounded*/,
                                                        SDL_MSGQUEUE_DESTORYFUNC df) {
  // The memory is raw calloc memory, built with placement new. CloseSDLMsgQueue runs the
  // destructor explicitly and then calls free, so allocation and release must stay paired this
  // way.
  void *mem = calloc(1, sizeof(SDLMSGQueueData));
  if (!mem) return nullptr;
  auto *q = new (mem) SDLMSGQueueData();
  q->hmutex = SDL_CreateMutex();
  q->hdeskmutex = SDL_CreateMutex();
  // Both semaphores start at zero. hsem is posted once for each new node and once more on close.
  q->hsem = SDL_CreateSemaphore(0);
  q->hempty = SDL_CreateSemaphore(0);
  q->df = df;
  q->dwState.store(0);
  // Type 1 is the type that SDL_ClipCompare treats as equal to any other type-1 region, without
  // comparing rectangles.
  q->desktop.dispRgn.type = 1;
  return q;
}

PANEL_EXTERN_C PANEL_API int InitSDLDesktopMsgqueue(int maxmsg, SDL_MSGQUEUE_DESTORYFUNC df, int x, int y, int w,
                                                    int h) {
  // Returns 0 when a queue already exists, -1 when creation fails and 1 on success.
  if (gmsgqueue) return 0;
  SDLMSGQueueData *q = CreateSDLMsgQueue(maxmsg, df);
  if (!q) return -1;
  Inner_Window &d = q->desktop.base;
  d.wndtype = SDL_WNDTYPE_MAIN;
  d.wndstyle = SDL_WS_VISIBLE;
  d.x = x;
  d.y = y;
  d.w = w;
  d.h = h;
  // The client rectangle is inclusive. With x = 0 and w = 800, left is 0 and right is 799.
  q->desktop.rcClient = SDL_RECT{x, y, x + w - 1, y + h - 1};
  gmsgqueue = q;
  gh_ImeInputWindow = gh_StatusBarWindow = gh_prevOpWindow = 0;
  gh_MessageHook = nullptr;
  return 1;
}

// Marks the queue closed, wakes both semaphores and drops timers, but keeps the message lists, the
// locks and the memory. Only CloseSDLMsgQueue frees those.
PANEL_EXTERN_C PANEL_API void ReleaseSDLMsgQueue(HSDLMSGQUEUE q) {
  if (!q) return;
  SDL_mutexP(q->hmutex);
  q->dwState.fetch_or(kQueueClosed);
  SDL_SemPost(q->hempty);
  SDL_SemPost(q->hsem);
  FreeTimers(q);
  SDL_mutexV(q->hmutex);
}

PANEL_EXTERN_C PANEL_API void CloseSDLMsgQueue(HSDLMSGQUEUE q) {
  if (!q) return;
  SDL_mutexP(q->hmutex);
  // Notify messages go through the destroy callback. Posted messages are freed silently.
  DrainNotify(q);
  FreeList(q->posthead);
  q->posthead = q->posttail = nullptr;
  FreeTimers(q);
  q->dwState.fetch_or(kQueueClosed);
  SDL_mutexV(q->hmutex);
  SDL_SemPost(q->hempty);
  SDL_SemPost(q->hsem);
  SDL_DestroySemaphore(q->hempty);
  SDL_DestroySemaphore(q->hsem);
  SDL_DestroyMutex(q->hmutex);
  SDL_DestroyMutex(q->hdeskmutex);
  SDL_EmptyClipRect(&q->desktop.dispRgn);
  // The explicit destructor matches the placement new in CreateSDLMsgQueue.
  q->~SDLMSGQueueData();
  free(q);
}

PANEL_EXTERN_C PANEL_API void CloseDesktopMsgQueue(void) {
  if (!gmsgqueue) return;
  CloseSDLMsgQueue(gmsgqueue);
  gmsgqueue = nullptr;
  gh_ImeInputWindow = 0;
  gh_MessageHook = nullptr;
}

// The window argument is ignored. The whole notify list is handed to the destroy callback, and the
// function returns 1 even when that list was empty.
PANEL_EXTERN_C PANEL_API int SDL_PickoutNotifyMessagge(HSDLWND /*hwnd: does not filter*/) {
  SDLMSGQueueData *q = gmsgqueue;
  if (!q) return 0;
  SDL_mutexP(q->hmutex);
  DrainNotify(q);
  SDL_mutexV(q->hmutex);
  return 1;
}

PANEL_EXTERN_C PANEL_API HSDLMSGQUEUE SDL_GetDesktopMsgqueue(void) { return gmsgqueue; }

PANEL_EXTERN_C PANEL_API Inner_MainWindow *GetSDLDesktop(void) { return gmsgqueue ? &gmsgqueue->desktop : nullptr; }

PANEL_EXTERN_C PANEL_API void SDL_LockDesktop(void) {
  if (gmsgqueue) SDL_mutexP(gmsgqueue->hdeskmutex);
}

PANEL_EXTERN_C PANEL_API void SDL_UnlockDesktop(void) {
  if (gmsgqueue) SDL_mutexV(gmsgqueue->hdeskmutex);
}

/* ---- Sending ------------------------------------------------------------- */

PANEL_EXTERN_C PANEL_API SDL_LRESULT SDL_DefaultDesktopProc(HSDLWND, int, SDL_WPARAM, SDL_LPARAM) { return 0; }

// Synchronous: the window procedure runs on the caller's thread and no queue is involved. An
// invalid handle, or a window without a procedure, gets SDL_DefaultDesktopProc, which returns 0.
PANEL_EXTERN_C PANEL_API SDL_LRESULT SDL_SendMessage(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  Inner_Window *w = W(hwnd);
  if (Valid(w) && w->proc) return fenestra::CallProc(w, msgid, wp, lp);
  return SDL_DefaultDesktopProc(hwnd, msgid, wp, lp);
}

// Posted messages coalesce per (window, code): the latest parameters win
// and the message keeps its place.
PANEL_EXTERN_C PANEL_API int SDL_PostMessage(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  SDLMSGQueueData *q = gmsgqueue;
  if (!q) return -1;
  SDL_mutexP(q->hmutex);
  if (Closed(q)) {
    SDL_mutexV(q->hmutex);
    return -1;
  }
  // This is a linear scan. Posting (w, 5, 1, 0) and then (w, 5, 2, 0) before the loop reads either
  // leaves one node with wp 2. The second call returns 0 and does not post the semaphore, since
  // that node was already counted.
  for (SDL_MSG_Node *n = q->posthead; n; n = n->next) {
    if (n->msg.owner == hwnd && n->msg.msgid == msgid) {
      n->msg.wp = wp;
      n->msg.lp = lp;
      SDL_mutexV(q->hmutex);
      return 0;
    }
  }
  SDL_MSG_Node *node = NewNode(hwnd, msgid, wp, lp);
  if (!node) {
    SDL_mutexV(q->hmutex);
    return -1;
  }
  Append(&q->posthead, &q->posttail, node);
  SDL_mutexV(q->hmutex);
  // The semaphore is posted after unlocking, as in every posting function.
  SDL_SemPost(q->hsem);
  return 1;
}

// Skips coalescing, so two identical posts produce two nodes and two semaphore posts.
PANEL_EXTERN_C PANEL_API int SDL_FastPostMessage(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  SDLMSGQueueData *q = gmsgqueue;
  if (!q) return -1;
  SDL_mutexP(q->hmutex);
  SDL_MSG_Node *node = Closed(q) ? nullptr : NewNode(hwnd, msgid, wp, lp);
  if (node) Append(&q->posthead, &q->posttail, node);
  SDL_mutexV(q->hmutex);
  if (!node) return -1;
  SDL_SemPost(q->hsem);
  return 1;
}

// Notify messages have their own list. Any of them discarded undelivered reaches the destroy
// callback.
PANEL_EXTERN_C PANEL_API int SDL_SendNotifyMessage(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  SDLMSGQueueData *q = gmsgqueue;
  if (!q) return -1;
  SDL_mutexP(q->hmutex);
  SDL_MSG_Node *node = Closed(q) ? nullptr : NewNode(hwnd, msgid, wp, lp);
  if (node) Append(&q->msghead, &q->msgtail, node);
  SDL_mutexV(q->hmutex);
  if (!node) return -1;
  SDL_SemPost(q->hsem);
  return 1;
}

// Goes through SDL's event queue, not this one. It maps SDL_PushEvent's 0 to 1 and anything else
// to -1.
PANEL_EXTERN_C PANEL_API int SDL_PostQuitMessage(HSDLWND) {
  SDL_Event ev{};
  ev.type = SDL_QUIT;
  return SDL_PushEvent(&ev) == 0 ? 1 : -1;
}

PANEL_EXTERN_C PANEL_API int SDL_PeekMessage(HSDLWND, SDL_MSG *) { return 0; }

/* ---- Input state --------------------------------------------------------- */

PANEL_EXTERN_C PANEL_API int SDL_SetCapture(HSDLWND hwnd) {
  // Capture and the active window share hactivewindow, so capturing also changes the active
  // window, and no IME message is sent here.
  if (!gmsgqueue) return 0;
  gmsgqueue->hactivewindow = W(hwnd);
  gmsgqueue->bcaptured = TRUE;
  return 1;
}

PANEL_EXTERN_C PANEL_API HSDLWND SDL_GetCapture(void) {
  return gmsgqueue && gmsgqueue->bcaptured ? H(gmsgqueue->hactivewindow) : 0;
}

PANEL_EXTERN_C PANEL_API int SDL_ReleaseCapture(HSDLWND hwnd) {
  // Releases only when hwnd is the current active window, and it leaves that window active.
  if (!gmsgqueue || gmsgqueue->hactivewindow != W(hwnd)) return 0;
  gmsgqueue->bcaptured = FALSE;
  return 1;
}

PANEL_EXTERN_C PANEL_API int SDL_SetActiveWindow(HSDLWND hwnd) {
  if (!gmsgqueue) return 0;
  gmsgqueue->hactivewindow = W(hwnd);
  // A null hwnd clears the active window and sends nothing to the IME.
  Inner_Window *ime = W(gh_ImeInputWindow);
  if (hwnd && Valid(ime) && ime != W(hwnd) && !fenestra::IsParentAncestor(ime, W(hwnd)))
    SDL_SendMessage(gh_ImeInputWindow, SDL_MSG_IME_SETTARGET, hwnd, 0);
  return 1;
}

PANEL_EXTERN_C PANEL_API void SDL_GetMousePosition(int *mx, int *my) {
  // Without a queue, both coordinates read 0.
  if (mx) *mx = gmsgqueue ? gmsgqueue->mousex : 0;
  if (my) *my = gmsgqueue ? gmsgqueue->mousey : 0;
}

PANEL_EXTERN_C PANEL_API int SDL_SetMessageHook(SDL_MESSAGE_HOOK_FUNC hook) {
  // Needs no queue. Passing nullptr removes the hook.
  gh_MessageHook = hook;
  return 1;
}

PANEL_EXTERN_C PANEL_API HSDLWND SDL_RegisterStatusBar(HSDLWND bar) {
  gh_StatusBarWindow = bar;
  return bar;
}

PANEL_EXTERN_C PANEL_API HSDLWND SDL_RegisterIMEWindow(HSDLWND ime) {
  // The first registration wins, and later calls get the existing handle back.
  if (gh_ImeInputWindow) return gh_ImeInputWindow;
  gh_ImeInputWindow = ime;
  Inner_Window *active = gmsgqueue ? gmsgqueue->hactivewindow : nullptr;
  if (Valid(active)) {
    // The IME handle is already stored at this point, so returning 0 for a null ime leaves the
    // global at 0.
    if (!ime) return 0;
    if (active != W(ime) && !fenestra::IsParentAncestor(W(ime), active))
      SDL_SendMessage(ime, SDL_MSG_IME_SETTARGET, H(active), 0);
  }
  return ime;
}

PANEL_EXTERN_C PANEL_API void SDL_UnRegisterIMEWindow(HSDLWND ime) {
  if (ime && gh_ImeInputWindow == ime) gh_ImeInputWindow = 0;
}

// Returns 0 when no valid IME is registered, or when the target is the IME itself or related to it
// as IsParentAncestor reports. Otherwise it returns the IME procedure's result.
PANEL_EXTERN_C PANEL_API int SDL_SetIMETargetWindow(HSDLWND target) {
  Inner_Window *ime = W(gh_ImeInputWindow);
  if (!Valid(ime)) return 0;
  if (ime == W(target) || (Valid(W(target)) && fenestra::IsParentAncestor(ime, W(target)))) return 0;
  return SDL_SendMessage(gh_ImeInputWindow, SDL_MSG_IME_SETTARGET, target, 0);
}

/* ---- Purging a window that is being freed -------------------------------- */

namespace fenestra {

// Runs while a window is being freed. It removes every node owned by w from both lists, removes
// its timers, and clears each reference the queue and the globals hold to it.
void PurgeWindowFromQueue(Inner_Window *w) {
  SDLMSGQueueData *q = gmsgqueue;
  if (!q) return;
  const HSDLWND h = H(w);
  SDL_MSG_Node *dropped = nullptr;
  SDL_mutexP(q->hmutex);
  // Unlinks matching nodes while tracking the last kept node. With keep set, removed nodes are
  // pushed onto dropped, so they come out in reverse queue order.
  auto purge = [&](SDL_MSG_Node **head, SDL_MSG_Node **tail, bool keep) {
    SDL_MSG_Node *prev = nullptr;
    for (SDL_MSG_Node *n = *head; n;) {
      SDL_MSG_Node *next = n->next;
      if (n->msg.owner == h) {
        if (prev)
          prev->next = next;
        else
          *head = next;
        // For the list A(w), B(x), C(w): removing A makes B the head, and removing C leaves prev
        // at B, so tail becomes B.
        if (*tail == n) *tail = prev;
        if (keep) {
          n->next = dropped;
          dropped = n;
        } else {
          free(n);
        }
      } else {
        prev = n;
      }
      n = next;
    }
  };
  purge(&q->msghead, &q->msgtail, true);
  purge(&q->posthead, &q->posttail, false);
  // Runs under hmutex, like the list purges.
  RemoveTimersLocked(q, w, -1);
  if (q->hactivewindow == w) {
    q->hactivewindow = nullptr;
    q->bcaptured = FALSE;
  }
  if (q->hmousehover == w) q->hmousehover = nullptr;
  SDL_mutexV(q->hmutex);
  // These globals are cleared outside the lock because hmutex does not guard them.
  if (gh_prevOpWindow == h) gh_prevOpWindow = 0;
  if (gh_ImeInputWindow == h) gh_ImeInputWindow = 0;
  if (gh_StatusBarWindow == h) gh_StatusBarWindow = 0;
  // Undelivered notify messages still go to the destroy callback, outside
  // the lock, so owners can free what their parameters point to.
  while (dropped) {
    SDL_MSG_Node *next = dropped->next;
    if (q->df) q->df(dropped->msg.owner, dropped->msg.msgid, dropped->msg.wp, dropped->msg.lp);
    free(dropped);
    dropped = next;
  }
}

}  // namespace fenestra
