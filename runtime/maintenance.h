// Maintenance commands written as text into registers: the interpreter, the
// trigger coil and the work thread's poll.
//
// Result convention: 1 for a text of valid length (whatever it did), -1 for
// a refused text.
#pragma once

#include "runtime/platform/panel_api.h"

PANEL_BEGIN_DECLS
/* Runs one command text of 4 to 256 bytes; swapped: the text is in Modbus
 * register order (the two bytes of every 16-bit word exchanged). */
PANEL_API int onHMIDebugCommand(const char *text, int length, int swapped);
/* Kept for callers of the panel's API: 1, nothing else. */
PANEL_API int GetHMIProperty(void);
PANEL_API int SetHMIProperty(void);
/* Sets the real-time clock from "year/month/day hour:minute:second" (years
 * 2000-2207): the co-processor's clock frame, then the system clock to the
 * same local time. 0 when both were set; -1, with nothing set, for a text
 * that is not such a time or a frame that did not reach the co-processor. */
PANEL_API int onRTCSet(const char *text);
PANEL_END_DECLS

/* Runs the command at 4X 9,800 when the trigger coil 0X 8,226 is set, and
 * clears the coil. Whoever clears the coil runs the command, so a request
 * runs once although the writer's thread (on the coil's rising edge) and
 * the work thread's poll both look. Result 1 when a command ran, else 0. */
int RunMaintenanceCoilRequest(void);
/* Closes the serial-port test (runtime stop). */
void CloseMaintenanceCommands(void);
