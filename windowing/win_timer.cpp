// One-shot window timers on the desktop queue.
//
// Owns the timer records (one list in creation order, under hmutex). Times
// come from the monotonic clock seam, so tests drive them with a fake clock.
// A timer is removed when it fires; the window re-arms it. Timers of a window
// that is freed are dropped with it (PurgeWindowFromQueue).
#include <cstdlib>

#include "runtime/platform/seams.h"
#include "windowing/window_internal.h"

using fenestra::W;

namespace {

void Unlink(SDLMSGQueueData *q, SDLWinTimer *t) {
  if (t->prev)
    t->prev->next = t->next;
  else
    q->timers = t->next;
  if (t->next)
    t->next->prev = t->prev;
  else
    q->lasttimers = t->prev;
}

}  // namespace

namespace fenestra {

void RemoveTimersLocked(SDLMSGQueueData *q, Inner_Window *w, int timerid) {
  for (SDLWinTimer *t = q->timers; t;) {
    SDLWinTimer *next = t->next;
    if (t->w == w && (timerid == -1 || t->timerid == timerid)) {
      Unlink(q, t);
      free(t);
    }
    t = next;
  }
}

// The first expired timer whose window can receive it, unlinked; timers of
// windows that are no longer valid are dropped on the way. Caller holds hmutex.
bool TakeExpiredTimer(SDLMSGQueueData *q, uint64_t now, SDL_MSG *msg) {
  for (SDLWinTimer *t = q->timers; t;) {
    SDLWinTimer *next = t->next;
    if (t->expires <= now) {
      Inner_Window *w = t->w;
      if (!Valid(w)) {
        Unlink(q, t);
        free(t);
      } else if (IsVisible(w) && !IsFrozen(w)) {
        *msg = SDL_MSG{SDL_MSG_TIMER, H(w), static_cast<SDL_WPARAM>(t->timerid), 0};
        Unlink(q, t);
        free(t);
        return true;
      }
    }
    t = next;
  }
  return false;
}

// Whether some timer is due for a window that can receive it.
bool HasDueTimerLocked(SDLMSGQueueData *q, uint64_t now) {
  for (SDLWinTimer *t = q->timers; t; t = t->next)
    if (t->expires <= now && Valid(t->w) && IsVisible(t->w) && !IsFrozen(t->w)) return true;
  return false;
}

}  // namespace fenestra

PANEL_EXTERN_C PANEL_API int SDL_SetWinTimer(HSDLWND hwnd, int timerid, int interval) {
  SDLMSGQueueData *q = gmsgqueue;
  if (!q) return -1;
  const uint64_t expires = PanelMonotonicMs() + static_cast<uint64_t>(interval < 0 ? 0 : interval);
  SDL_mutexP(q->hmutex);
  for (SDLWinTimer *t = q->timers; t; t = t->next) {
    if (t->w == W(hwnd) && t->timerid == timerid) {
      t->expires = expires;
      SDL_mutexV(q->hmutex);
      return 1;
    }
  }
  auto *t = static_cast<SDLWinTimer *>(calloc(1, sizeof(SDLWinTimer)));
  if (!t) {
    SDL_mutexV(q->hmutex);
    return -1;
  }
  t->w = W(hwnd);
  t->expires = expires;
  t->timerid = timerid;
  t->prev = q->lasttimers;
  if (q->lasttimers)
    q->lasttimers->next = t;
  else
    q->timers = t;
  q->lasttimers = t;
  SDL_mutexV(q->hmutex);
  return 1;
}

PANEL_EXTERN_C PANEL_API int SDL_RemoveWinTimer_(HSDLWND hwnd, int timerid) {
  if (!gmsgqueue) return 0;
  fenestra::RemoveTimersLocked(gmsgqueue, W(hwnd), timerid);
  return 1;
}

PANEL_EXTERN_C PANEL_API int SDL_RemoveWinTimer(HSDLWND hwnd, int timerid) {
  SDLMSGQueueData *q = gmsgqueue;
  if (!q) return 0;
  SDL_mutexP(q->hmutex);
  fenestra::RemoveTimersLocked(q, W(hwnd), timerid);
  SDL_mutexV(q->hmutex);
  return 1;
}
