// Drawing helpers of the display widgets (see display_paint.h).
#include "widgets/display/display_paint.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "widgets/gauges/gauge_paint.h"
#include "widgets/widget_framework.h"

namespace display {

// Passes the colour through SDL_MapARGBPixelColor before it becomes the brush, so callers always
// hand in 0xAARRGGBB, never a surface pixel value.
void SetBrush(HSDLDC hdc, uint32_t argb) { SDL_SetBrushColor(hdc, SDL_MapARGBPixelColor(argb)); }

void SetPen(HSDLDC hdc, uint32_t argb, int width, uint32_t dashMask) {
  SDL_SetPenColor(hdc, SDL_MapARGBPixelColor(argb));
  // The colour goes through the SDL call, but width and dash style are written straight into the
  // DC's current pen. This only happens when the handle is non-null.
  if (Inner_DC *dc = reinterpret_cast<Inner_DC *>(hdc)) {
    // Width is raised to at least 1, so 0 or a negative linewidth still draws a 1-pixel line.
    dc->curpen.width = static_cast<int16_t>(std::max(1, width));
    dc->curpen.style = dashMask;
  }
}

void Fill(HSDLDC hdc, int x, int y, int w, int h, uint32_t argb) {
  // Zero or negative sizes draw nothing. SDL_FillBox takes inclusive corners, hence the -1: x=10,
  // w=5 fills columns 10..14.
  if (w <= 0 || h <= 0) return;
  SetBrush(hdc, argb);
  SDL_FillBox(hdc, x, y, x + w - 1, y + h - 1);
}

SDL_Rect Client(HSDLWND hwnd) {
  SDL_Rect rc{0, 0, 0, 0};
  SDL_GetClientRect(hwnd, &rc);
  return rc;
}

WidgetFont::WidgetFont(HSDLWND hwnd) : font_(MyGetFont(hwnd)) {}
WidgetFont::WidgetFont(HSDLWND hwnd, int points) : font_(MyGetFont(hwnd)) {
  // The size change is applied only when a font was obtained and points is positive. Otherwise the
  // style size stays.
  if (font_ && points > 0) SDL_SetFontPointSize(font_, points);
}
WidgetFont::~WidgetFont() {
  if (font_) SDL_DeleteFont(font_);
}

int DrawLineIn(HSDLDC hdc, HSDLFONT font, const char *text, uint32_t rgb, const SDL_Rect &rc, int hAlign) {
  if (!font || !text || !*text) return 0;
  const int w = gauge::TextWidth(font, text);
  int x = rc.x;
  // Example: rc.x=10, rc.w=100 and a 40-pixel text give x=40 when centred and x=70 when
  // right-aligned. A text wider than rc starts left of rc.x.
  if (hAlign == 0) x = rc.x + (rc.w - w) / 2;
  if (hAlign == 2) x = rc.x + rc.w - w;
  return gauge::DrawTextAt(hdc, font, text, rgb, x, rc.y + rc.h / 2, gauge::Align::Start, gauge::Align::Centre);
}

int DrawWrapped(HSDLDC hdc, HSDLFONT font, const char *text, uint32_t rgb, const SDL_Rect &rc) {
  if (!font || !text || !*text) return 0;
  std::vector<std::string> lines;
  const int len = static_cast<int>(strlen(text));
  for (int at = 0; at < len;) {
    // The std::max(1, ...) makes every pass advance at least one character, even when none fit the
    // width, so the loop always ends.
    const int n = std::max(1, CheckCharNumber(font, text + at, len - at, rc.w));
    lines.emplace_back(text + at, static_cast<size_t>(std::min(n, len - at)));
    at += n;
  }
  const int lineH = std::max(1, SDL_GetFontHeight(font));
  // The block is centred as a whole. For rc.h=60, lineH=20 and two lines, the first line starts at
  // rc.y+10.
  int y = rc.y + (rc.h - lineH * static_cast<int>(lines.size())) / 2;
  for (const std::string &l : lines) {
    gauge::DrawTextAt(hdc, font, l.c_str(), rgb, rc.x, y, gauge::Align::Start, gauge::Align::Start);
    y += lineH;
  }
  return static_cast<int>(lines.size());
}

}  // namespace display
