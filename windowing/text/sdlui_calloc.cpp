// The window system's zeroing allocator: every record of the window system
// (windows, DCs, fonts, control states) starts as a zero-filled block from
// here and is released with free().
#include <stdlib.h>

#include "windowing/text/strutil.h"

PANEL_EXTERN_C PANEL_API void *sdlui_calloc(int size) {
  if (size <= 0) return nullptr;
  return calloc(1, (size_t)size);
}
