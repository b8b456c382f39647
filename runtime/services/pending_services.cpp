// Services the start, stop and work cycle already call but that are not
// built yet. Each line is a do-nothing stand-in; the engineer who builds a
// service deletes its line(s) here in the same change.
#include "runtime/services/service_hooks.h"

#define PENDING(name) PANEL_EXTERN_C PANEL_API int name(void) { return 0; }

PENDING(InitHMIRecipe)            // recipes
PENDING(CleanHMIRecipe)           // recipes
PENDING(HMIRecipePeriodLoop)      // recipes
PENDING(InitHMITimer)             // timers
PENDING(CleanTimerDefine)         // timers
PENDING(HMITimerPeriodLoop)       // timers
PENDING(InitHMITrigger)           // triggers
PENDING(CleanHMITrigger)          // triggers
PENDING(HMITriggerPeriodLoop)     // triggers
