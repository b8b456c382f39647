// Drawing helpers shared by the control procedures (internal).
#pragma once

#include "windowing/controls/sdl_controls.h"
#include "windowing/sdl_font.h"

namespace fenestra {
// The text with its top-left at (x, y) in pixel colour `pixel`, transparent.
void ControlText(HSDLDC hdc, HSDLWND hwnd, int x, int y, const char *text, DWORD pixel);
void ControlFill(HSDLDC hdc, int l, int t, int r, int b, DWORD pixel);
void ControlOutline(HSDLDC hdc, int l, int t, int r, int b, DWORD pixel);
}  // namespace fenestra
