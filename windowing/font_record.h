// The logical font record (Inner_FONT) and its handle, as windows and DCs
// embed them. The window system's basic types header defines both; until
// that header is part of this tree the same definitions are given here.
#pragma once

#include <stdint.h>

#if __has_include("windowing/sdl_types.h")
#include "windowing/sdl_types.h"
#else
#include "runtime/platform/panel_api.h"

PANEL_BEGIN_DECLS
typedef uintptr_t HSDLFONT;
typedef struct Inner_FONT {
  int8_t ascent;           /* from the opened face */
  int8_t descent;          /* from the opened face (negative) */
  int8_t charspace;        /* extra space between characters */
  int8_t underline_offset; /* from the opened face */
  uint8_t style;           /* SDL_ttf style bits */
  uint8_t fontfamily;      /* family index 0-2 */
  uint8_t fontslot;        /* 255 = not opened yet */
  uint8_t asciislot;       /* slot of the paired ASCII face */
  uint16_t size;           /* point size */
  uint16_t height;         /* ascent - descent */
} Inner_FONT;
PANEL_END_DECLS
#endif
