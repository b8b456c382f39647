// The 50 ms work thread (internal interface and test seams).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/platform/panel_api.h"

/* One step of the work cycle. */
typedef struct HmiWorkStep {
  const char *name;  /* the service function's name */
  int (*fn)(void);   /* called once per cycle */
} HmiWorkStep;

/* Called after every cycle with its start (monotonic ms) and the sleep chosen
 * for the rest of the period. */
typedef void (*HmiWorkObserver)(void *ctx, uint64_t cycleStartMs, unsigned sleepMs);

PANEL_BEGIN_DECLS
/* The steps of one cycle in the order they run. */
PANEL_API const HmiWorkStep *PanelWorkCycleSteps(size_t *count);
/* Replaces the steps (null restores the built-in cycle); only while the work
 * thread is stopped. */
PANEL_API void PanelSetWorkCycleSteps(const HmiWorkStep *steps, size_t count);
PANEL_API void PanelSetWorkObserver(HmiWorkObserver observer, void *ctx);
/* 1 while the work thread runs its cycles. */
PANEL_API int PanelWorkThreadRunning(void);
PANEL_END_DECLS

/* Clears the work state, wakes the thread and joins it (no-op when it does
 * not run or when called on the work thread itself). */
void StopHmiWorkThread(void);
/* A thread started while the gate is closed waits before its first cycle;
 * PanelcoreInit closes the gate while the services start and opens it at
 * the end, so no cycle runs a service before its Init. */
void SetHmiWorkGate(bool open);
/* True on the work thread itself. */
bool OnHmiWorkThread(void);
/* Restarts the 2 s device-status count. */
void ResetDeviceStatusTimer(void);
