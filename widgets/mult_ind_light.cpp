// Multi-state indicator light ("multindlight"): shows a register value as one
// of stateNum states (a value at or above the count shows state 0). The
// procedure and drawing are the indicator light's (ind_light.cpp).
//
// Owns nothing of its own. Never writes a register.
#include "widgets/bit_widgets.h"
#include "widgets/widget_framework.h"

PANEL_EXTERN_C PANEL_API int RegisterMultIndlightControl(void) {
  return RegisterHmiWidgetClass(HMI_MULTINDLIGHT_CLASS, IndlightControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int MultIndlightControlCleanup(void) { return SDL_UnRegisterWindow(HMI_MULTINDLIGHT_CLASS); }
