// The input widget classes: numeric input ("hmiinputnum") and text input
// ("hmiinputabc"), both editing through the soft keypad.
#pragma once

#include "runtime/platform/panel_api.h"
#include "windowing/sdl_window.h"
#include "widgets/input/input_common.h"

PANEL_BEGIN_DECLS

PANEL_API SDL_LRESULT HmiInputNumControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API int RegisterHmiInputNumControl(void);
PANEL_API int HmiInputNumControlCleanup(void);
PANEL_API SDL_LRESULT HmiInputAbcControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API int RegisterHmiInputAbcControl(void);
PANEL_API int HmiInputAbcControlCleanup(void);

PANEL_END_DECLS
