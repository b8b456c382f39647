// Drawing helpers shared by the control procedures (internal).
#pragma once

#include "windowing/controls/sdl_controls.h"
#include "windowing/sdl_font.h"

namespace fenestra {
// Colours reach a surface only as pixel values of its own format. Window
// element colours and the fill colours of the frame helpers are 0xAARRGGBB;
// these map them for the DC's target (any depth).
Uint32 ArgbToPixel(HSDLDC hdc, DWORD argb);
// Window element colour `index` (gSdlPixelWindowElementColor) for the DC's target.
Uint32 ElementPixel(HSDLDC hdc, int index);
// The helpers below take pixel values of the target's format (such as
// gSdlPixelColor entries or the results above).
// The text with its top-left at (x, y) in pixel colour `pixel`, transparent.
void ControlText(HSDLDC hdc, HSDLWND hwnd, int x, int y, const char *text, DWORD pixel);
void ControlFill(HSDLDC hdc, int l, int t, int r, int b, DWORD pixel);
void ControlOutline(HSDLDC hdc, int l, int t, int r, int b, DWORD pixel);
// A drawn arrow button for a missing arrow resource: a "bmpbutton" image
// strip of three size x size cells (normal, pressed, pointer-over) with a
// triangle pointing as resource `dir` (SDL_RES_LEFTARROW .. _DOWNARROW)
// does. The caller owns it; 0 for a bad size or direction.
HSDLBITMAP MakeArrowStrip(int dir, int size);
}  // namespace fenestra
