// Placeholder until the runtime lifecycle lands on main: HMIStop does
// nothing yet. Deleted when the real lifecycle is merged.
#include "runtime/platform/panel_api.h"

PANEL_EXTERN_C PANEL_API int HMIStop(void) { return 1; }
