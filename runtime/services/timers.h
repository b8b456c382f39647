// Timers (PLC-style function blocks wired to registers) and triggers
// (script snippets run when a register takes a value, or periodically).
// Both run on the work thread, one step per 50 ms cycle; a test drives them
// by calling the per-cycle functions.
#pragma once

#include "runtime/platform/panel_api.h"

enum HmiTimerMode {
  TIMER_PULSE = 1,
  TIMER_ON_DELAY = 2,
  TIMER_OFF_DELAY = 3,
  TIMER_RETENTIVE_ON = 4,
  TIMER_RETENTIVE_OFF = 5,
  TIMER_CYCLIC = 6
};
#define TIMER_CYCLIC_WRAP 60 /* the cyclic counter counts 0-59 */

PANEL_BEGIN_DECLS
/* 1 loaded, 0 already loaded, -1 no usable definition file. */
PANEL_API int InitHMITimer(void);
PANEL_API int CleanTimerDefine(void);
/* One work cycle: each timer whose tick is due runs its mode once. */
PANEL_API int HMITimerPeriodLoop(void);
/* One tick of a timer in mode n (timer: 0-based number); 0, or -1 for a
 * timer that does not exist. */
PANEL_API int SwitchMode1(int timer);
PANEL_API int SwitchMode2(int timer);
PANEL_API int SwitchMode3(int timer);
PANEL_API int SwitchMode4(int timer);
PANEL_API int SwitchMode5(int timer);
PANEL_API int SwitchMode6(int timer);
/* Ticks counted by a timer (-1: no such timer). */
PANEL_API int HMIGetTimerElapsed(int timer);

/* 1 triggers loaded and the script engine started (trigger.js run), 0
 * already loaded, -1 no usable definition file (no engine). */
PANEL_API int InitHMITrigger(void);
PANEL_API int CleanHMITrigger(void);
/* One work cycle: script timer slots, value triggers, periodic triggers.
 * Returns the number of scripts run. */
PANEL_API int HMITriggerPeriodLoop(void);
PANEL_END_DECLS
