// The input widget classes: numeric input ("hmiinputnum") and text input
// ("hmiinputabc"), both editing through the soft keypad.
#pragma once

#include "runtime/platform/panel_api.h"
#include "windowing/sdl_window.h"

#define HMI_INPUTNUM_CLASS "hmiinputnum"
#define HMI_INPUTABC_CLASS "hmiinputabc"
/* Timers: caret blink (420 ms) and warning blink ("blink" ms). */
#define HMI_INPUT_TIMER_CARET 4097
#define HMI_INPUT_TIMER_BLINK 4098
#define HMI_INPUT_CARET_MS 420
/* SDL_MSG_WANTKEY answer and the notifications to the host on focus. */
#define HMI_INPUT_WANTKEY 7
#define HMI_INPUT_NOTIFY_FOCUS 0x100
#define HMI_INPUT_NOTIFY_BLUR 0x200

PANEL_BEGIN_DECLS

PANEL_API SDL_LRESULT HmiInputNumControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API int RegisterHmiInputNumControl(void);
PANEL_API int HmiInputNumControlCleanup(void);
PANEL_API SDL_LRESULT HmiInputAbcControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API int RegisterHmiInputAbcControl(void);
PANEL_API int HmiInputAbcControlCleanup(void);

PANEL_END_DECLS

/* Address parameters the classes follow (the widget address map). */
extern const struct HmiFollowedParam kInputNumFollowed[];
extern const struct HmiFollowedParam kInputAbcFollowed[];
