// The copy of drawing-surface areas to the video surface at the screen's
// fixed rotation (internal to the screen code).
#pragma once

#include "windowing/sdl_types.h"

namespace fenestra {

// Copies the area (inclusive corners, inside src) of src to dst turned by
// rotate degrees: source pixel (x, y) of a W x H source goes to
//   0: (x, y)   90: (y, W-1-x)   180: (W-1-x, H-1-y)   270: (H-1-y, x).
// dst has src's pixel format; it is W x H for 0 and 180 and H x W for 90
// and 270 (anything else is left untouched). At 0 only what fits in both
// surfaces is copied. Other angles copy nothing.
void CopyRotated(const SDL_Surface *src, SDL_Surface *dst, int rotate, const SDL_RECT &area);

}  // namespace fenestra
