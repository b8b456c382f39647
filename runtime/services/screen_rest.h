// The screen-saver state shared by the runtime, the window system's event
// loop and the media widget, and the two calls the loop makes.
#pragma once

#include <stdint.h>

#include "runtime/platform/panel_api.h"

PANEL_BEGIN_DECLS

struct SDL_Surface;

typedef struct ScreenRestInfo {
  int screen_on;              /* 1 in normal use, 0 while resting */
  int pause;                  /* non-zero: the slide show does not advance */
  int timeout;                /* seconds without input before resting; <= 0 off */
  uint32_t lastOperationT;    /* ms of the last input */
  int duration;               /* seconds each picture is shown */
  int brightness;             /* backlight level while resting, 0-100 */
  int picnum;                 /* pictures loaded, 0-100 */
  struct SDL_Surface **pics;  /* the pictures, in screen format */
} ScreenRestInfo;

PANEL_API extern ScreenRestInfo gScreenRest;

/* Called by the event loop every sixteenth poll while timeout > 0. */
PANEL_API int screenRestProcess(int force);
/* Called by the event loop on every press and release; non-zero when the
 * input only woke a resting screen and must not be delivered. */
PANEL_API int wakeupScreen(void);

PANEL_END_DECLS
