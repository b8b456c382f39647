// Maintenance commands written as text into registers.
#pragma once

#include "runtime/platform/panel_api.h"

PANEL_BEGIN_DECLS
/* Runs one command text; swapped: the text is in Modbus register order. */
PANEL_API int onHMIDebugCommand(const char *text, int length, int swapped);
PANEL_END_DECLS
