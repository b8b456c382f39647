// Colour to pixel conversion for the control procedures (internal): every
// colour the controls draw with goes through the pixel format of the
// surface the DC draws on, so 16-bit screens get proper 5-6-5 values.
#pragma once

#include "windowing/sdl_dc.h"

namespace fenestra {

inline SDL_Color MakeColorRGB(Uint8 r, Uint8 g, Uint8 b) {
  SDL_Color c;
  c.r = r;
  c.g = g;
  c.b = b;
  c.unused = 0;
  return c;
}

inline Uint32 PixelOf(HSDLDC hdc, SDL_Color c) {
  const Inner_DC *dc = reinterpret_cast<const Inner_DC *>(hdc);
  return dc && dc->surface ? SDL_MapRGB(dc->surface->format, c.r, c.g, c.b) : 0;
}

// A 0xAARRGGBB word (alpha ignored).
inline Uint32 PixelOfArgb(HSDLDC hdc, DWORD argb) {
  SDL_Color c;
  c.r = static_cast<Uint8>(argb >> 16);
  c.g = static_cast<Uint8>(argb >> 8);
  c.b = static_cast<Uint8>(argb);
  c.unused = 0;
  return PixelOf(hdc, c);
}

inline Uint32 ElementPixel(HSDLDC hdc, int i) { return PixelOfArgb(hdc, gSdlWindowElementColor[i]); }
inline Uint32 SystemPixel(HSDLDC hdc, int i) { return PixelOf(hdc, gSdlSystemColor[i]); }

}  // namespace fenestra
