// Line layout of horizontal text.
//
// Case groups:
//   1. text that fits: one line, centred, top / bottom / middle, indent
//   2. text too wide without wrapping: whole characters and three full stops
//   3. wrapped text: lines cover the text in order, each fits and is centred,
//      the block sits top / bottom / middle, nothing starts below the box
//   4. a box narrower than one character still advances one character a line
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fonts/font_files.h"
#include "windowing/sdl_font.h"

using namespace fonttest;

namespace {

// Tests the line layout by calling SDL_LayoutTextLines through the fixture's Run and comparing
// each SDL_TextLine's offset, len, x, y and w with widths measured by SDL_GetStringWidth on the
// same font. SetUp loads family 1 from the CJK font file and creates a 20-point font, and TearDown
// deletes it before SDL_UnInitFont, so each test starts with a fresh font system. Expected
// positions are derived from the box, the measured width and the font height fh.
struct Layout : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(SDL_InitFont(), 0);
    ASSERT_EQ(SDL_LoadFontFamily(SDL_FTTF, 1, "cjk", kWqy), 0);
    font = SDL_CreateFont(0, 20, 0, 0);
    fh = SDL_GetFontHeight(font);
    ASSERT_GT(fh, 0);
  }
  void TearDown() override {
    SDL_DeleteFont(font);
    SDL_UnInitFont();
  }
  // A negative count from the layout becomes an empty vector, so size assertions fail instead of
  // the test reading unfilled entries.
  std::vector<SDL_TextLine> Run(const SDL_Rect &dst, unsigned style, const std::string &text, int *dots = nullptr) {
    std::vector<SDL_TextLine> lines(64);
    const int n = SDL_LayoutTextLines(font, &dst, style, text.c_str(), (int)text.size(), lines.data(), 64, dots);
    lines.resize(n < 0 ? 0 : (size_t)n);
    return lines;
  }
  int W(const std::string &s) { return SDL_GetStringWidth(font, s.c_str()); }
  HSDLFONT font = 0;
  int fh = 0;
};

const std::string kText = "\xE6\xB8\xA9\xE5\xBA\xA6 Temperature \xE8\xBF\x87\xE9\xAB\x98 alarm on pump 3";

}  // namespace

// 1.
TEST_F(Layout, text_that_fits_is_one_centred_line) {
  const std::string t = "Pump 1";
  const int w = W(t);
  struct Case {
    unsigned style;
    int y;
  } cases[] = {{SDL_DT_TOP, 10}, {SDL_DT_BOTTOM, 10 + 100 - fh - 1}, {0, 10 + 50 - fh / 2}};
  for (const Case &c : cases) {
    const auto lines = Run(SDL_Rect{5, 10, 300, 100}, c.style, t);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].x, 5 + (300 - w) / 2);
    EXPECT_EQ(lines[0].y, c.y) << c.style;
    EXPECT_EQ(lines[0].len, (int)t.size());
    EXPECT_EQ(lines[0].w, w);
  }
  const auto indented = Run(SDL_Rect{0, 0, 300, 40}, SDL_DT_INDENT, t);
  ASSERT_EQ(indented.size(), 1u);
  // The indent is 40 pixels: the line is centred as if 40 pixels wider, then moved right by 40.
  // For w 60 that gives (300 - 60 - 40) / 2 + 40 = 140.
  EXPECT_EQ(indented[0].x, (300 - w - 40) / 2 + 40);
}

// 2.
TEST_F(Layout, one_pixel_too_wide_is_cut_with_three_full_stops) {
  const std::string t = "Pump 1 running";
  int dots;
  const auto lines = Run(SDL_Rect{0, 0, (Uint16)(W(t) - 1), 30}, SDL_DT_TOP, t, &dots);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_LT(lines[0].len, (int)t.size());
  EXPECT_EQ(lines[0].w, W(t.substr(0, (size_t)lines[0].len)));
  // The full stops start exactly where the kept text ends.
  EXPECT_EQ(dots, lines[0].x + lines[0].w);
  EXPECT_LE(lines[0].w + W("..."), W(t) - 1);
  // One character more would not leave room for the full stops.
  const int next = SDL_GetStringNextPosition(t.c_str(), (int)t.size(), lines[0].len);
  EXPECT_GT(W(t.substr(0, (size_t)next)) + W("..."), W(t) - 1);
  int none;
  // Text that fits reports -1 for the full stops' position.
  Run(SDL_Rect{0, 0, 400, 30}, 0, t, &none);
  EXPECT_EQ(none, -1);
}

// 3.
TEST_F(Layout, wrapped_lines_cover_the_text_and_fit) {
  const SDL_Rect dst{20, 30, 120, 400};
  for (unsigned vertical : {SDL_DT_TOP, SDL_DT_BOTTOM, 0u}) {
    for (unsigned indent : {0u, SDL_DT_INDENT}) {
      const auto lines = Run(dst, SDL_DT_WORDWRAP | vertical | indent, kText);
      ASSERT_GT(lines.size(), 2u);
      int pos = 0;
      for (size_t i = 0; i < lines.size(); ++i) {
        const SDL_TextLine &l = lines[i];
        // Only the first line carries the 40-pixel indent.
        const int shift = (i == 0 && indent) ? 40 : 0;
        EXPECT_EQ(l.offset, pos);
        EXPECT_LE(l.w + shift, dst.w);
        EXPECT_EQ(l.x, dst.x + (dst.w - l.w - shift) / 2 + shift);
        EXPECT_EQ(l.y, lines[0].y + (int)i * fh);
        pos += l.len;
      }
      EXPECT_EQ(pos, (int)kText.size());
      const int n = (int)lines.size();
      // CheckCharLines counts the lines independently of the layout, so the two must agree.
      EXPECT_EQ(n, CheckCharLines(font, kText.c_str(), (int)kText.size(), dst.w, indent ? 40 : 0));
      // Integer division applies to n * fh / 2. For n 4 and fh 24 the bottom case gives 30 + 400 -
      // 96 - 1 = 333 and the middle case gives 30 + 200 - 48 = 182.
      const int expectTop = vertical == SDL_DT_TOP      ? dst.y
                            : vertical == SDL_DT_BOTTOM ? dst.y + dst.h - n * fh - 1
                                                        : dst.y + dst.h / 2 - n * fh / 2;
      EXPECT_EQ(lines[0].y, expectTop) << vertical;
    }
  }
  // A short box: lines stop at its bottom.
  const auto cut = Run(SDL_Rect{0, 0, 120, (Uint16)(2 * fh)}, SDL_DT_WORDWRAP | SDL_DT_TOP, kText);
  EXPECT_EQ(cut.size(), 2u);
}

// 4.
TEST_F(Layout, a_box_narrower_than_a_character_takes_one_per_line) {
  const std::string t = "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B";
  // A 3-pixel box is narrower than any of these three-byte characters, yet each line still takes
  // one, at offsets 0, 3 and 6.
  const auto lines = Run(SDL_Rect{0, 0, 3, 1000}, SDL_DT_WORDWRAP | SDL_DT_TOP, t);
  ASSERT_EQ(lines.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[(size_t)i].offset, 3 * i);
    EXPECT_EQ(lines[(size_t)i].len, 3);
  }
}

TEST_F(Layout, unusable_input) {
  SDL_Rect dst{0, 0, 100, 100};
  SDL_TextLine line;
  // Vertical style, a null font and a font whose family is not loaded each make the layout return
  // -1, while empty text returns zero lines.
  EXPECT_EQ(SDL_LayoutTextLines(font, &dst, SDL_DT_VERTICAL, "a", 1, &line, 1, nullptr), -1);
  EXPECT_EQ(SDL_LayoutTextLines(0, &dst, 0, "a", 1, &line, 1, nullptr), -1);
  EXPECT_EQ(SDL_LayoutTextLines(font, &dst, 0, "", 0, &line, 1, nullptr), 0);
  Inner_FONT unloaded;
  SDL_CreateFont2(&unloaded, 2, 20, 0, 0);
  EXPECT_EQ(SDL_LayoutTextLines(reinterpret_cast<HSDLFONT>(&unloaded), &dst, 0, "a", 1, &line, 1, nullptr), -1);
}
