// Frame, text and caret drawing and caret movement shared by the inputs.
#include "widgets/input/input_common_internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/panelcore.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/sdl_bitmap.h"
#include "windowing/sdl_draw.h"
#include "windowing/sdl_font.h"

namespace hmiinput {

// Reads a widget's frame parameters, draws the frame and the aligned text with its caret, and maps
// a click back to a caret position, for the numeric and text inputs. ReadFrame fills a Frame once,
// and DrawFrame paints from it on each repaint before DrawInputText draws over it. DrawInputText
// and CaretFromX compute the text's left edge the same way, so a caret offset from CaretFromX
// lands where DrawInputText draws the caret. PrevChar and NextChar step over UTF-8 continuation
// bytes, so caret offsets are always at character starts. The font from MyGetFont is deleted by
// the function that got it.
void ReadFrame(HtmlElement *element, Frame *frame) {
  frame->draw = getWidgetIntParamValue(element, "draw");
  frame->bwidth = getWidgetIntParamValue(element, "bwidth");
  if (frame->bwidth <= 0) frame->bwidth = 1;
  uint32_t colours[2] = {0, 0};
  getWidgetArrayU32Param(element, "bfcolor", colours, 2);
  frame->border = colours[0] & 0xFFFFFF;
  frame->fill = colours[1] & 0xFFFFFF;
}

// Returns 0 when there is no DC or the DC has no surface; otherwise the 0xRRGGBB bytes are mapped
// through the surface's pixel format.
Uint32 Pixel(HSDLDC hdc, uint32_t rgb) {
  const Inner_DC *dc = reinterpret_cast<const Inner_DC *>(hdc);
  if (!dc || !dc->surface) return 0;
  return SDL_MapRGB(dc->surface->format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                    static_cast<Uint8>(rgb));
}

// SDL_FillBox takes inclusive corners, hence the -1: x 10, w 4 fills columns 10 to 13. A zero
// width or height draws nothing.
void FillRect(HSDLDC hdc, const SDL_Rect &rc, uint32_t rgb) {
  if (rc.w == 0 || rc.h == 0) return;
  SDL_Color c{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), 0};
  SDL_SetBrushColor(hdc, c);
  SDL_FillBox(hdc, rc.x, rc.y, rc.x + rc.w - 1, rc.y + rc.h - 1);
}

// An image for draw 1 to 11 is stretched over the whole client rectangle and replaces both fill
// and border; with no such image it falls back to fill and border. A fill of 0 lets the host paint
// the parent's background instead.
void DrawFrame(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, const Frame &frame) {
  SDL_Rect rc{0, 0, 0, 0};
  SDL_GetClientRect(hwnd, &rc);
  if (frame.draw >= 1 && frame.draw <= 11) {
    const HSDLBITMAP image = static_cast<HSDLBITMAP>(getWidgetImage(90 + frame.draw));
    if (image) {
      SDL_DrawBitmap(hdc, image, rc.x, rc.y, rc.w, rc.h);
      return;
    }
  }
  if (frame.fill)
    FillRect(hdc, rc, frame.fill);
  else
    HostDrawBackground(static_cast<uintptr_t>(hdc), element);
  // Borders are drawn only when both sides exceed 8 pixels.
  if (frame.border && rc.w > 8 && rc.h > 8) {
    SDL_Color c{static_cast<Uint8>(frame.border >> 16), static_cast<Uint8>(frame.border >> 8),
                static_cast<Uint8>(frame.border), 0};
    SDL_SetPenColor(hdc, c);
    // A pen of bwidth - 1: that many nested outlines, at least one.
    const int n = std::max(1, frame.bwidth - 1);
    // Each outline is inset one pixel more: bwidth 4 gives 3 outlines at insets 0, 1, 2. The loop
    // also stops once the inset reaches half the width or height.
    for (int i = 0; i < n && 2 * i < rc.w && 2 * i < rc.h; ++i)
      SDL_Rectangle(hdc, rc.x + i, rc.y + i, rc.x + rc.w - 1 - i, rc.y + rc.h - 1 - i);
  }
}

// Returns rc.x without drawing anything when the window has no font. The font and both text
// bitmaps are released before returning.
int DrawInputText(HSDLWND hwnd, HSDLDC hdc, const char *text, uint32_t rgb, int align, int caretByte) {
  SDL_Rect rc{0, 0, 0, 0};
  SDL_GetClientRect(hwnd, &rc);
  HSDLFONT font = MyGetFont(hwnd);
  if (!font) return rc.x;
  const SDL_Color fg{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), 255};
  HSDLBITMAP b = text && *text ? SDL_CreateTextBitmap(font, text, fg) : 0;
  const int tw = b ? SDL_GetBitmapWidth(b) : 0;
  // The height is at least the font's, so an empty field still centres the caret like a filled
  // one.
  const int th = std::max(b ? SDL_GetBitmapHeight(b) : 0, SDL_GetFontHeight(font));
  // Centred by default: client width 100 and text width 40 put x at rc.x + 30. Align 0 or 2
  // replaces it with the margin-based position.
  int x = rc.x + (rc.w - tw) / 2;
  if (align == 0) x = rc.x + HMI_INPUT_TEXT_MARGIN;
  if (align == 2) x = rc.x + rc.w - HMI_INPUT_TEXT_MARGIN - tw;
  const int y = rc.y + (rc.h - th) / 2;
  if (b) SDL_DrawBitmap(hdc, b, x, y, 0, 0);
  if (caretByte >= 0) {
    int cx = x;
    if (caretByte > 0 && text) {
      // The caret's x is the rendered width of the bytes before it. caretByte is capped at the
      // text length, so a large offset puts the caret after the last character.
      const std::string head(text, std::min<size_t>(strlen(text), static_cast<size_t>(caretByte)));
      HSDLBITMAP hb = SDL_CreateTextBitmap(font, head.c_str(), fg);
      cx += hb ? SDL_GetBitmapWidth(hb) : 0;
      if (hb) SDL_UnLoadBitmap(hb);
    }
    // The caret is 2 pixels wide, drawn in the text colour. It is at most the text height, and 2
    // pixels shorter than the client height when that is above 2.
    const int ch = std::min<int>(th, rc.h > 2 ? rc.h - 2 : rc.h);
    FillRect(hdc, SDL_Rect{static_cast<Sint16>(cx), static_cast<Sint16>(rc.y + (rc.h - ch) / 2), 2,
                           static_cast<Uint16>(ch)},
             rgb);
  }
  if (b) SDL_UnLoadBitmap(b);
  SDL_DeleteFont(font);
  return x;
}

namespace {
// Measures by rendering the text to a bitmap; empty text is 0 wide without rendering.
int TextWidth(HSDLFONT font, const std::string &text) {
  if (text.empty()) return 0;
  HSDLBITMAP b = SDL_CreateTextBitmap(font, text.c_str(), SDL_Color{0, 0, 0, 255});
  const int w = b ? SDL_GetBitmapWidth(b) : 0;
  if (b) SDL_UnLoadBitmap(b);
  return w;
}
}  // namespace

// Empty text gives 0 and a missing font gives the text length. Otherwise every character boundary
// is measured and the nearest one wins, the earlier on a tie. Example: left 12, click at x 30,
// "ab" with widths 8 and 16 gives distances 18, 10 and 2, so it returns 2.
int CaretFromX(HSDLWND hwnd, const char *text, int align, int x) {
  if (!text || !*text) return 0;
  SDL_Rect rc{0, 0, 0, 0};
  SDL_GetClientRect(hwnd, &rc);
  HSDLFONT font = MyGetFont(hwnd);
  const int len = static_cast<int>(strlen(text));
  if (!font) return len;
  const int tw = TextWidth(font, text);
  int left = rc.x + (rc.w - tw) / 2;
  if (align == 0) left = rc.x + HMI_INPUT_TEXT_MARGIN;
  if (align == 2) left = rc.x + rc.w - HMI_INPUT_TEXT_MARGIN - tw;
  int best = 0, bestDist = std::abs(x - left);
  for (int pos = NextChar(text, 0); pos <= len; pos = NextChar(text, pos)) {
    const int d = std::abs(x - (left + TextWidth(font, std::string(text, static_cast<size_t>(pos)))));
    if (d < bestDist) {
      best = pos;
      bestDist = d;
    }
    // NextChar returns len at the end, so without this stop the loop would test len forever.
    if (pos == len) break;
  }
  SDL_DeleteFont(font);
  return best;
}

// Moves back over bytes of the form 10xxxxxx to the lead byte. Offsets at or below 0 give 0.
int PrevChar(const char *text, int pos) {
  if (pos <= 0) return 0;
  --pos;
  while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) --pos;
  return pos;
}

// Offsets at or past the end give the length. For "é" (bytes C3 A9), NextChar(text, 0) is 2.
int NextChar(const char *text, int pos) {
  const int len = static_cast<int>(strlen(text));
  if (pos >= len) return len;
  ++pos;
  while (pos < len && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
  return pos;
}

}  // namespace hmiinput
