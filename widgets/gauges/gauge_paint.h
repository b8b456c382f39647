// Drawing helpers of the gauges, charts and graphs: colours, pens, brushes,
// sectors in dial degrees, text placed by a point, an off-screen drawing
// context and the cached dial picture.
//
// Everything draws through a device context and stays inside its clip
// rectangles. Colours are 0xRRGGBB (opaque) unless a name says ARGB.
#pragma once

#include <stdint.h>

#include <functional>

#include "hostif/host_page_engine.h"
#include "windowing/sdl_bitmap.h"
#include "windowing/sdl_dc.h"
#include "windowing/sdl_font.h"

namespace gauge {

SDL_Color Opaque(uint32_t rgb);
// What the page shows under the element, painted by the host: the parts of a
// gauge it leaves undrawn never keep pixels of an earlier paint.
void Backdrop(HSDLDC hdc, HtmlElement *element);
void SetBrush(HSDLDC hdc, uint32_t rgb);
void SetPen(HSDLDC hdc, uint32_t rgb, int width);
void Line(HSDLDC hdc, int x0, int y0, int x1, int y1);
void FillBox(HSDLDC hdc, int x, int y, int w, int h, uint32_t rgb);

// Annular sector (inner radius 0: pie slice) from cwStart sweeping cwSweep
// degrees clockwise, angles from 12 o'clock, in the brush colour.
void FillSectorDeg(HSDLDC hdc, int cx, int cy, int rInner, int rOuter, double cwStart, double cwSweep);

// Text alignment around the anchor point.
enum class Align { Start, Centre, End };
// Draws text with its box aligned to (x, y); returns the text's width (0 when
// nothing was drawn). Measuring only: hdc 0.
int DrawTextAt(HSDLDC hdc, HSDLFONT font, const char *text, uint32_t rgb, int x, int y, Align h, Align v);
int TextWidth(HSDLFONT font, const char *text);

// A drawing context over a private surface of w x h (the screen's format
// when `screenFormat`, else 32-bit RGB), for pictures made once and reused.
class OffscreenDC {
 public:
  OffscreenDC(int w, int h, bool screenFormat);
  ~OffscreenDC();
  OffscreenDC(const OffscreenDC &) = delete;
  OffscreenDC &operator=(const OffscreenDC &) = delete;
  HSDLDC hdc() const { return reinterpret_cast<HSDLDC>(dc_); }
  SDL_Surface *surface() const { return surface_; }
  bool ok() const { return dc_ != nullptr; }

 private:
  SDL_Surface *surface_ = nullptr;
  Inner_DC *dc_ = nullptr;
};

// A picture with coverage alpha made by a drawing function, independent of
// whatever is on the screen under it: the function draws once over black and
// once over white, and the two results give each pixel's colour and alpha.
// So the picture never holds pixels of windows that overlapped the widget.
class CachedPicture {
 public:
  CachedPicture() = default;
  ~CachedPicture() { Drop(); }
  CachedPicture(const CachedPicture &) = delete;
  CachedPicture &operator=(const CachedPicture &) = delete;
  // Draws with draw(hdc) in coordinates 0 .. w-1, 0 .. h-1. False on failure.
  bool Make(int w, int h, const std::function<void(HSDLDC)> &draw);
  bool ready() const { return bitmap_ != 0; }
  // Blends the picture at (x, y) of the DC.
  void Draw(HSDLDC hdc, int x, int y) const;
  void Drop();
  SDL_Surface *surface() const;

 private:
  HSDLBITMAP bitmap_ = 0;
};

}  // namespace gauge
