// The queue as an idle host loop sees it: pending paints and a wait for
// work that wakes on posted and notified messages and on the next timer.
//
// Never takes a message: a semaphore count taken while waiting is given
// back, so the loop's next turn finds the message as usual.
#include <algorithm>

#include "runtime/platform/seams.h"
#include "windowing/sdl_idle.h"
#include "windowing/window_internal.h"

using fenestra::Valid;

namespace {

// Milliseconds until the next timer the loop would deliver (a hidden or
// frozen window's timer waits until the window shows again) is due (maxMs when none is sooner).
int UntilNextTimer(SDLMSGQueueData *q, uint64_t now, int maxMs) {
  uint64_t soonest = now + static_cast<uint64_t>(maxMs);
  SDL_mutexP(q->hmutex);
  for (SDLWinTimer *t = q->timers; t; t = t->next)
    if (Valid(t->w) && fenestra::IsVisible(t->w) && !fenestra::IsFrozen(t->w)) soonest = std::min(soonest, t->expires);
  SDL_mutexV(q->hmutex);
  return soonest <= now ? 0 : static_cast<int>(soonest - now);
}

}  // namespace

PANEL_EXTERN_C PANEL_API int SDL_PaintPending(void) {
  SDLMSGQueueData *q = gmsgqueue;
  return q && (q->dwState.load() & kQueueNeedsPaint) ? 1 : 0;
}

PANEL_EXTERN_C PANEL_API int SDL_WaitForWork(int maxMs) {
  SDLMSGQueueData *q = gmsgqueue;
  if (!q || (q->dwState.load() & (kQueueNeedsPaint | kQueueClosed))) return 1;
  SDL_mutexP(q->hmutex);
  const bool queued = q->posthead != nullptr || q->msghead != nullptr;
  SDL_mutexV(q->hmutex);
  if (queued) return 1;
  const int wait = UntilNextTimer(q, PanelMonotonicMs(), std::max(maxMs, 0));
  if (wait == 0) return 1;
  if (SDL_SemWaitTimeout(q->hsem, static_cast<Uint32>(wait)) == 0) {
    SDL_SemPost(q->hsem);  // the loop takes the message itself
    return 1;
  }
  return 0;
}
