// Layout and rendering together: each case lays a text out in a box, blits
// the rendered lines (and the three full stops) where the layout says, and
// checks the bounding box of the drawn pixels against the box.
//
// Case groups:
//   1. a table of boxes, alignments, indent, wrapping and cutting
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fonts/font_files.h"
#include "windowing/sdl_font.h"
#include "windowing/ttf_ext.h"

using namespace fonttest;

namespace {

struct Ink {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  bool any() const { return right >= 0; }
};

// Draws the laid-out text on a transparent canvas, returns the ink box.
Ink Draw(HSDLFONT font, const SDL_Rect &dst, unsigned style, const std::string &text) {
  // A white canvas without alpha: blended text darkens what it covers.
  SDL_Surface *canvas = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  SDL_FillRect(canvas, nullptr, 0xFFFFFF);
  std::vector<SDL_TextLine> lines(64);
  int dots;
  const int n = SDL_LayoutTextLines(font, &dst, style, text.c_str(), (int)text.size(), lines.data(), 64, &dots);
  const FontSlotInfo *slot = SDL_FontRecordSlot(reinterpret_cast<Inner_FONT *>(font));
  const SDL_Color black = {0, 0, 0, 0};
  auto blit = [&](const std::string &s, int x, int y) {
    SDL_Surface *r = TTF_RenderUTF8_BlendedEx(slot->tf, slot->asciitf, s.c_str(), black, 0);
    if (!r) return;
    SDL_Rect at = {(Sint16)x, (Sint16)y, 0, 0};
    SDL_BlitSurface(r, nullptr, canvas, &at);
    SDL_FreeSurface(r);
  };
  for (int i = 0; i < n && i < 64; ++i)
    blit(text.substr((size_t)lines[(size_t)i].offset, (size_t)lines[(size_t)i].len), lines[(size_t)i].x,
         lines[(size_t)i].y);
  if (dots >= 0) blit("...", dots, lines[0].y);
  Ink ink;
  for (int y = 0; y < canvas->h; ++y)
    for (int x = 0; x < canvas->w; ++x) {
      Uint32 p;
      memcpy(&p, (Uint8 *)canvas->pixels + y * canvas->pitch + x * 4, 4);
      if ((p & 0xFFFFFF) != 0xFFFFFF) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
    }
  SDL_FreeSurface(canvas);
  return ink;
}

}  // namespace

// 1.
TEST(LayoutPixels, drawn_text_stays_in_its_box) {
  ASSERT_EQ(SDL_InitFont(), 0);
  ASSERT_EQ(SDL_LoadFontFamily(SDL_FTTF, 1, "cjk", kWqy), 0);
  HSDLFONT font = SDL_CreateFont(0, 20, 0, 0);
  const int fh = SDL_GetFontHeight(font);
  const std::string shortText = "Pump \xE6\xB3\xB5 1";
  const std::string longText = "\xE6\xB8\xA9\xE5\xBA\xA6 Temperature \xE8\xBF\x87\xE9\xAB\x98 alarm on pump 3";
  const int shortW = SDL_GetStringWidth(font, shortText.c_str());
  struct Case {
    const char *why;
    SDL_Rect dst;
    unsigned style;
    const std::string *text;
    bool centredH;  // left and right margins equal (within overhang)
    int vertical;   // 1 top, 2 bottom, 0 middle: the ink hugs that side
  } cases[] = {
      {"fits, top", {50, 40, 300, 100}, SDL_DT_TOP, &shortText, true, 1},
      {"fits, bottom", {50, 40, 300, 100}, SDL_DT_BOTTOM, &shortText, true, 2},
      {"fits, middle", {50, 40, 300, 100}, 0, &shortText, true, 0},
      {"fits exactly", {50, 40, (Uint16)shortW, 40}, SDL_DT_TOP, &shortText, true, 1},
      {"one pixel too wide: cut", {50, 40, (Uint16)(shortW - 1), 40}, SDL_DT_TOP, &shortText, false, 1},
      {"wrapped, top", {60, 20, 150, 400}, SDL_DT_WORDWRAP | SDL_DT_TOP, &longText, false, 1},
      {"wrapped, bottom", {60, 20, 150, 400}, SDL_DT_WORDWRAP | SDL_DT_BOTTOM, &longText, false, 2},
      {"wrapped, middle, indent", {60, 20, 200, 400}, SDL_DT_WORDWRAP | SDL_DT_INDENT, &longText, false, 0},
      {"long line cut", {10, 10, 200, 40}, SDL_DT_TOP, &longText, false, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    const Ink ink = Draw(font, c.dst, c.style, *c.text);
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.left, c.dst.x);
    EXPECT_LT(ink.right, c.dst.x + c.dst.w + 2);  // ink may overhang the last advance by a pixel
    EXPECT_GE(ink.top, c.dst.y);
    EXPECT_LT(ink.bottom, c.dst.y + c.dst.h);
    if (c.centredH) {
      EXPECT_LE(std::abs((ink.left - c.dst.x) - (c.dst.x + c.dst.w - 1 - ink.right)), 4);
    }
    if (c.vertical == 1) {
      EXPECT_LT(ink.top - c.dst.y, fh / 2);
    } else if (c.vertical == 2) {
      EXPECT_LT(c.dst.y + c.dst.h - 1 - ink.bottom, fh / 2 + 2);
    } else {
      EXPECT_LE(std::abs((ink.top - c.dst.y) - (c.dst.y + c.dst.h - 1 - ink.bottom)), fh / 2);
    }
  }
  SDL_DeleteFont(font);
  SDL_UnInitFont();
}
