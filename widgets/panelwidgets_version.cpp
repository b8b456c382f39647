// Version of the widget library.
#include "runtime/platform/panel_api.h"

PANEL_EXTERN_C PANEL_API const char *PanelWidgetsVersion(void) { return "1.0"; }
