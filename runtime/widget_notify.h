// Widget change flags: every register write marks the widgets bound to it.
#pragma once

#include "runtime/registers.h"

PANEL_BEGIN_DECLS
PANEL_API void SetWidgetAddrFlags(HmiAddress addr);
PANEL_END_DECLS
