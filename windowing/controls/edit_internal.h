// What the two edit controls share (internal): turning a character message
// into UTF-8, the caret they create, and the keys they do not type.
#pragma once

#include "windowing/controls/sdl_edit.h"

namespace fenestra {

// The character of an SDL_MSG_CHAR parameter as UTF-8 in out (at least 10
// bytes) with the case rule of the edit style; 0 for control characters,
// cursor and function key codes and undecodable input.
int EditCharToUTF8(char *out, SDL_WPARAM wp, DWORD style);

// The blinking caret of an edit control, one font height high: the caret
// image under PANEL_ROOT, or the drawn bar when it is missing.
HSDLCARET EditCreateCaret(HSDLWND hwnd, int height);

}  // namespace fenestra
