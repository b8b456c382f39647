// Multi-state indicator light ("multindlight"): shows a register value as one
// of stateNum states (a value at or above the count shows state 0). The
// drawing is the indicator light's (ind_light.cpp).
//
// Owns nothing of its own. Never writes a register.
#include "widgets/bit_widgets.h"
#include "widgets/widget_framework.h"

PANEL_EXTERN_C PANEL_API SDL_LRESULT HmiMultIndLightControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp,
                                                                SDL_LPARAM lp) {
  return bitwidget::IndicatorProc(true, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterHmiMultIndLightControl(void) {
  return RegisterHmiWidgetClass(HMI_MULTINDLIGHT_CLASS, HmiMultIndLightControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int HmiMultIndLightControlCleanup(void) {
  return SDL_UnRegisterWindow(HMI_MULTINDLIGHT_CLASS);
}
