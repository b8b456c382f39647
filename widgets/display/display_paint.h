// Drawing helpers the display and interactive widgets share: colour
// mapping of 0xAARRGGBB through the DC's surface format, a font that
// deletes itself, and text laid out in a rectangle.
#pragma once

#include <stdint.h>

#include "hostif/host_page_engine.h"
#include "windowing/sdl_dc.h"
#include "windowing/sdl_font.h"
#include "windowing/sdl_window.h"

namespace display {

// 0xAARRGGBB with alpha 0 taken as opaque (projects write 0xRRGGBB too).
inline uint32_t OpaqueArgb(uint32_t argb) { return (argb >> 24) ? argb : (argb | 0xFF000000u); }

void SetBrush(HSDLDC hdc, uint32_t argb);
void SetPen(HSDLDC hdc, uint32_t argb, int width, uint32_t dashMask = 0);
void Fill(HSDLDC hdc, int x, int y, int w, int h, uint32_t argb);
SDL_Rect Client(HSDLWND hwnd);

// The element's style font for the window (MyGetFont), deleted on scope end.
class WidgetFont {
 public:
  explicit WidgetFont(HSDLWND hwnd);
  WidgetFont(HSDLWND hwnd, int points);  // the style font at another size
  ~WidgetFont();
  WidgetFont(const WidgetFont &) = delete;
  WidgetFont &operator=(const WidgetFont &) = delete;
  HSDLFONT get() const { return font_; }

 private:
  HSDLFONT font_ = 0;
};

// One line of text in rgb, placed in rc: hAlign 0 centre, 2 right, other
// left; vertically centred. Returns its width.
int DrawLineIn(HSDLDC hdc, HSDLFONT font, const char *text, uint32_t rgb, const SDL_Rect &rc, int hAlign);
// Text broken into lines of as many characters as fit rc's width, the block
// centred vertically; lines left-aligned. Returns the number of lines.
int DrawWrapped(HSDLDC hdc, HSDLFONT font, const char *text, uint32_t rgb, const SDL_Rect &rc);

}  // namespace display
