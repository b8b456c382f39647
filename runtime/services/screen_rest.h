// The screen-saver state shared by the runtime, the window system's event
// loop and the media widget, and the screen saver's calls.
#pragma once

#include <stdint.h>

#include "runtime/platform/panel_api.h"

PANEL_BEGIN_DECLS

struct SDL_Surface;

typedef struct ScreenRestInfo {
  int screen_on;              /* 1 in normal use, 0 while resting */
  int pause;                  /* non-zero: the slide show does not advance */
  int timeout;                /* seconds without input before resting; <= 0 off
                                 (-1 off, -2 invalid value, -3 no pictures) */
  uint32_t lastOperationT;    /* ms of the last input */
  int duration;               /* seconds each picture is shown */
  int brightness;             /* backlight level while resting, 0-100 */
  int picnum;                 /* pictures configured and present, 0-100 */
  struct SDL_Surface **pics;  /* one slot per picture; only the one on the
                                 screen is loaded, the others are null */
} ScreenRestInfo;

PANEL_API extern ScreenRestInfo gScreenRest;

/* Called by the event loop every sixteenth poll while timeout > 0; with
 * force non-zero a resting screen shows its picture again. */
PANEL_API int screenRestProcess(int force);
/* Called by the event loop on every press and release; non-zero when the
 * input only woke a resting screen and must not be delivered. */
PANEL_API int wakeupScreen(void);
/* Seconds without input before resting: a positive value below 10 or
 * above 1,000,000 is stored as -2 (never rests); wakes the screen. */
PANEL_API int setScreenTimeout(int seconds);

PANEL_END_DECLS
