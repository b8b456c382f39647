// What the bit and state widgets (lights, switches, buttons, the slider)
// share: their class names, register helpers that never read address 0, image
// strips, and the registration functions the class table lists.
#pragma once

#include <stdint.h>

#include "hostif/host_page_engine.h"
#include "runtime/platform/panel_api.h"
#include "runtime/registers.h"
#include "widgets/widget_framework.h"
#include "windowing/sdl_types.h"

#define HMI_INDLIGHT_CLASS "indlight"
#define HMI_MULTINDLIGHT_CLASS "multindlight"
#define HMI_SWITCH_CLASS "hmiswitch"
#define HMI_MULTSWITCH_CLASS "multswitch"
#define HMI_BUTTON_CLASS "hmibutton"
#define HMI_SLIDER_CLASS "slideswitch"

/* Window timers. */
#define INDLIGHT_TIMER_BLINK 1000
#define INDLIGHT_TIMER_CAPTION 1001
#define SWITCH_TIMER_CAPTION 1
#define SLIDER_TIMER_ROLL 1006
#define SLIDER_ROLL_MS 200

/* Switch touch events (switchControlOutput). */
#define SWITCH_EVENT_PRESS 0
#define SWITCH_EVENT_RELEASE 1
#define SWITCH_EVENT_LEAVE 2

#define SWITCH_MAX_STATES 10
#define SWITCH_CAPTION_BYTES 256

PANEL_BEGIN_DECLS

PANEL_API int RegisterIndlightControl(void);
PANEL_API int IndlightControlCleanup(void);
PANEL_API int RegisterMultIndlightControl(void);
PANEL_API int MultIndlightControlCleanup(void);
PANEL_API int RegisterHmiSwitchControl(void);
PANEL_API int HmiSwitchControlCleanup(void);
PANEL_API int RegisterMultiHmiSwitchControl(void);
PANEL_API int HmiMultiSwitchControlCleanup(void);
PANEL_API int RegisterHmiButtonControl(void);
PANEL_API int HmiButtonControlCleanup(void);
PANEL_API int RegisterSlideSwitchControl(void);
PANEL_API int SlideSwitchControlCleanup(void);

// Lights and switches: one procedure per family, serving both classes of the
// pair; the element's state count (stateNum > 0) makes a multi-state one.
PANEL_API SDL_LRESULT IndlightControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API SDL_LRESULT HmiSwitchControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API SDL_LRESULT HmiButtonControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API SDL_LRESULT SlideSwitchControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_END_DECLS

#ifdef __cplusplus
/* The addresses each class follows besides regAddr and safeAddr (kept beside
 * the class's bound-address test; see HmiWidgetFollowedParams). */
extern const HmiFollowedParam kHmiSwitchFollowed[];
extern const HmiFollowedParam kHmiButtonFollowed[];
extern const HmiFollowedParam kHmiSliderFollowed[];

namespace bitwidget {

// Whole value of one element, or its bit when bit >= 0; 0 for address 0.
uint32_t ReadBit(HmiAddress addr, int bit);
// A disable address that is set and reads non-zero.
bool Disabled(HmiAddress addr, int bit);
// The element's custom image (attribute 110), or 0.
uintptr_t CustomImage(HtmlElement *element);
// Draws frame `frame` of a horizontal strip of `frames` frames over the
// client rectangle (frame 0 when the strip has fewer than two).
void DrawStripFrame(HSDLDC hdc, HSDLWND hwnd, uintptr_t bitmap, int frames, int frame);
// Frames of a built-in image: its width over the frame width getWidgetImageDim gives.
int BuiltinFrames(int id);
// The parent's background under the element, when its background colour is set and not white.
void ParentBackgroundIfColoured(HSDLDC hdc, HtmlElement *element);
// Position carried by a pointer message, in the window's client coordinates.
void PointerPos(HSDLWND hwnd, SDL_WPARAM wp, int *x, int *y);


}  // namespace bitwidget
#endif
