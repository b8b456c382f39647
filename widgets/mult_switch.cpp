// Multi-state switch ("multswitch"): shows a value as one of up to ten states
// and steps it forward or back on touch (opmode 1 / 2), wrapping when
// "isloop" is set. The drawing and actions are the switch's (hmi_switch.cpp).
//
// Owns nothing of its own.
#include "widgets/bit_widgets.h"
#include "widgets/widget_framework.h"

PANEL_EXTERN_C PANEL_API SDL_LRESULT HmiMultSwitchControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return bitwidget::SwitchProc(true, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterHmiMultSwitchControl(void) {
  return RegisterHmiWidgetClass(HMI_MULTSWITCH_CLASS, HmiMultSwitchControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int HmiMultSwitchControlCleanup(void) { return SDL_UnRegisterWindow(HMI_MULTSWITCH_CLASS); }
