// What a host loop needs to sleep while nothing is due: whether a paint is
// pending, and a wait that ends as soon as the queue has work.
#pragma once

#include "windowing/sdl_types.h"

PANEL_BEGIN_DECLS
/* 1 while some window waits to be painted (the last frame is not complete). */
PANEL_API int SDL_PaintPending(void);
/* Sleeps until a message is posted or notified, the next window timer is
 * due, or maxMs have passed; returns at once when a paint is pending, a
 * message is queued or a timer is due (safe to call from the message hook). 1 when work is there, 0 after the full wait. GUI
 * thread only. */
PANEL_API int SDL_WaitForWork(int maxMs);
PANEL_END_DECLS
