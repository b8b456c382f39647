// Registry entry of a window class (internal).
#pragma once

#include "windowing/sdl_types.h"

struct Inner_WndClass {
  char *szClassName;     // own copy of the name
  DWORD opMask;          // class option mask
  DWORD dwStyle;         // class style
  DWORD dwExStyle;       // class extended style
  HSDLCURSOR hCursor;    // cursor
  SDL_Color bkcolor;     // background colour
  SDL_Color fgcolor;     // foreground colour
  DWORD dwAddData;       // free class data
  SDLWNDPROC proc;       // class procedure
  Inner_WndClass *next;  // next older entry
};

namespace fenestra {
const Inner_WndClass *FindWindowClass(const char *name);
}
