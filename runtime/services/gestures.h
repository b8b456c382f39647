// Swipe gestures: a swipe on a page runs the action configured for its
// direction (switch page, open or close a dialog), per page with a
// project-wide fallback.
//
// The swipe message carries the movement packed as the window system's
// loop packs it: horizontal movement (dx) in the high 16 bits, vertical
// movement (dy) in the low 16 bits, both signed; screen y grows downwards,
// so a finger moving up gives dy < 0.
#pragma once

#include <stdint.h>

#include "runtime/platform/panel_api.h"

/* Direction codes of the gesture file's "msgid". */
#define GESTURE_UP 1
#define GESTURE_DOWN 2
#define GESTURE_LEFT 3
#define GESTURE_RIGHT 4

#define GESTURE_SWIPE_MESSAGE 80 /* the window system's slide message */

PANEL_BEGIN_DECLS
/* For the swipe message: OnMouseSwipeMessage(delta, duration); other
 * messages: -1. */
PANEL_API int HandleGestureMessage(int message, uintptr_t delta, uintptr_t duration);
/* 0 when the swipe ran an action, found none, or gestures are off; -1 when
 * it is too short, too slow or too fast, or no page is shown. */
PANEL_API int OnMouseSwipeMessage(uintptr_t delta, uintptr_t duration);
/* Packs a movement the way the swipe message carries it. */
PANEL_API uintptr_t PackSwipeDelta(int dx, int dy);
PANEL_END_DECLS
