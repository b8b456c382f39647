// Multi-state switch ("multswitch"): shows a value as one of up to ten states
// and steps it forward or back on touch (opmode 1 / 2), wrapping when
// "isloop" is set. The procedure, drawing and actions are the switch's
// (hmi_switch.cpp).
//
// Owns nothing of its own.
#include "widgets/bit_widgets.h"
#include "widgets/widget_framework.h"

PANEL_EXTERN_C PANEL_API int RegisterMultiHmiSwitchControl(void) {
  return RegisterHmiWidgetClass(HMI_MULTSWITCH_CLASS, HmiSwitchControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int HmiMultiSwitchControlCleanup(void) { return SDL_UnRegisterWindow(HMI_MULTSWITCH_CLASS); }
