// The SDL_ttf extensions against stock SDL_ttf on the same fonts.
//
// Case groups:
//   1. one font: measured widths agree with TTF_SizeUTF8 (which also counts
//      ink reaching past the last advance) and renderings are pixel for
//      pixel the stock ones
//   2. main font + ASCII font: each character comes from its font, and the
//      rendered surface puts every character at its measured position
//   3. vertical text: one character per line, centred
//   4. odd input: null fonts, empty and malformed text
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fonts/font_files.h"
#include "windowing/ttf_ext.h"

using namespace fonttest;

namespace {

struct Fonts : ::testing::Test {
  void SetUp() override {
    // Kerning is turned off on every font so the stock TTF_SizeUTF8 width is a plain sum of
    // advances. RightOverhang and the comparisons below rely on that.
    ASSERT_EQ(TTF_Init(), 0);
    for (int size : {12, 20, 33}) {
      dejavu.push_back(TTF_OpenFont(kDejaVu, size));
      wqy.push_back(TTF_OpenFont(kWqy, size));
      // Both fonts are checked only after the pair is pushed, so TearDown still closes whatever
      // was opened before a failure.
      ASSERT_TRUE(dejavu.back() && wqy.back());
      TTF_SetFontKerning(dejavu.back(), 0);
      TTF_SetFontKerning(wqy.back(), 0);
    }
  }
  // Every font is closed before TTF_Quit.
  void TearDown() override {
    for (TTF_Font *f : dejavu) TTF_CloseFont(f);
    for (TTF_Font *f : wqy) TTF_CloseFont(f);
    TTF_Quit();
  }
  std::vector<TTF_Font *> dejavu, wqy;
};

// The texts are plain ASCII, runs of three-byte UTF-8 sequences alone and between ASCII
// characters, and single characters. Whatever ink they have past their last advance is measured by
// RightOverhang.
const char *kTexts[] = {"Hello World", "AVAWAY To.", "ffi jl /\\ f", "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B\xE8\xAF\x95",
                        "a\xE4\xB8\xAD" "b", "j", "f", "Wj", "Pump 1: \xE5\x8E\x8B\xE5\x8A\x9B 3.5 kPa"};

// Ink past the final advance, as TTF_GlyphMetrics reports it.
int RightOverhang(TTF_Font *f, const std::vector<Uint16> &chars) {
  // pen sums the advances and right is the furthest ink edge reached. For two glyphs of advance 10
  // where the second has maxx 12, right is 22 and pen is 20, so the overhang is 2. When the ink
  // ends inside the advances the result is 0.
  int pen = 0, right = 0;
  for (Uint16 c : chars) {
    int minx, maxx, miny, maxy, adv;
    TTF_GlyphMetrics(f, c, &minx, &maxx, &miny, &maxy, &adv);
    right = std::max(right, pen + maxx);
    pen += adv;
  }
  return std::max(0, right - pen);
}

// Decodes by lead byte alone: below 0x80 one byte, below 0xE0 two, otherwise three. It expects
// well-formed sequences within the BMP, as every text given to it here is.
std::vector<Uint16> Utf16(const char *utf8) {
  std::vector<Uint16> out;
  for (const unsigned char *p = (const unsigned char *)utf8; *p;) {
    if (*p < 0x80) {
      out.push_back(*p++);
    } else if (*p < 0xE0) {
      // For the bytes C3 A9: 0x03 << 6 | 0x29 gives 0xE9.
      out.push_back((Uint16)((p[0] & 0x1F) << 6 | (p[1] & 0x3F)));
      p += 2;
    } else {
      // For the bytes E2 82 AC: 0x2 << 12 | 0x02 << 6 | 0x2C gives 0x20AC.
      out.push_back((Uint16)((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F)));
      p += 3;
    }
  }
  return out;
}

// Rows are compared through each surface's own pitch, only over the w * BytesPerPixel bytes of
// pixels, so differing row padding does not count.
bool SamePixels(SDL_Surface *a, SDL_Surface *b) {
  if (a->w != b->w || a->h != b->h || a->format->BytesPerPixel != b->format->BytesPerPixel) return false;
  for (int y = 0; y < a->h; ++y)
    if (memcmp((Uint8 *)a->pixels + y * a->pitch, (Uint8 *)b->pixels + y * b->pitch,
               (size_t)(a->w * a->format->BytesPerPixel)) != 0)
      return false;
  return true;
}

// Reads four bytes at x * 4, so it suits only 32-bit surfaces such as the blended ones. memcpy
// avoids an unaligned load. x and y must lie inside the surface.
Uint8 Alpha(SDL_Surface *s, int x, int y) {
  Uint32 p;
  memcpy(&p, (Uint8 *)s->pixels + y * s->pitch + x * 4, 4);
  return (Uint8)((p & s->format->Amask) >> s->format->Ashift);
}

// Columns [first, last] that hold ink in the blended surface, -1 if none.
std::pair<int, int> InkColumns(SDL_Surface *s, int from, int to) {
  // The scan is clipped to the surface width. A column counts as soon as any row has nonzero
  // alpha, and the break moves on to the next column. The result stays {-1, -1} when nothing is
  // inked or when from >= to.
  int first = -1, last = -1;
  for (int x = from; x < to && x < s->w; ++x)
    for (int y = 0; y < s->h; ++y)
      if (Alpha(s, x, y) > 0) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

// The same colours are used for every render, so ours and stock differ only in the code that draws
// them.
const SDL_Color kFg = {10, 20, 200, 0}, kBg = {250, 240, 230, 0};

}  // namespace

// 1.
TEST_F(Fonts, one_font_measures_like_ttf_sizeutf8) {
  for (size_t i = 0; i < dejavu.size(); ++i) {
    for (TTF_Font *f : {dejavu[i], wqy[i]}) {
      for (const char *text : kTexts) {
        int ours, h, stock, sh;
        // With no ASCII font, the extension's width leaves out ink past the last advance, while
        // the stock width includes it. That is why the overhang is added before comparing.
        ASSERT_EQ(TTF_SizeUTF8Ex(f, nullptr, text, &ours, &h), 0);
        ASSERT_EQ(TTF_SizeUTF8(f, text, &stock, &sh), 0);
        EXPECT_EQ(ours + RightOverhang(f, Utf16(text)), stock) << text;
        EXPECT_EQ(h, sh);
        // The same font as ASCII font changes nothing.
        int same;
        TTF_SizeUTF8Ex(f, f, text, &same, &h);
        EXPECT_EQ(same, ours);
      }
    }
  }
}

// Only a middle size and a large size are rendered, one of each font.
TEST_F(Fonts, one_font_renders_exactly_like_stock) {
  for (TTF_Font *f : {dejavu[1], wqy[2]}) {
    for (const char *text : kTexts) {
      // The final 0 picks horizontal layout; the vertical test passes 1.
      SDL_Surface *ours = TTF_RenderUTF8_BlendedEx(f, nullptr, text, kFg, 0);
      SDL_Surface *stock = TTF_RenderUTF8_Blended(f, text, kFg);
      ASSERT_TRUE(ours && stock);
      EXPECT_TRUE(SamePixels(ours, stock)) << text;
      int w;
      TTF_SizeUTF8Ex(f, nullptr, text, &w, nullptr);
      // The surface is wider than the measure by exactly the overhang, so ink past the last
      // advance is not cut off.
      EXPECT_EQ(ours->w, w + RightOverhang(f, Utf16(text))) << text;
      SDL_FreeSurface(ours);
      SDL_FreeSurface(stock);
      ours = TTF_RenderUTF8_ShadedEx(f, nullptr, text, kFg, kBg, 0);
      stock = TTF_RenderUTF8_Shaded(f, text, kFg, kBg);
      ASSERT_TRUE(ours && stock);
      EXPECT_TRUE(SamePixels(ours, stock)) << text;
      SDL_FreeSurface(ours);
      SDL_FreeSurface(stock);
    }
  }
  // The Text variants take each byte as one character, so the byte above 0x7F here is not read as
  // the start of a UTF-8 sequence.
  SDL_Surface *ours = TTF_RenderText_BlendedEx(dejavu[0], nullptr, "caf\xE9", kFg, 0);
  SDL_Surface *stock = TTF_RenderText_Blended(dejavu[0], "caf\xE9", kFg);
  EXPECT_TRUE(SamePixels(ours, stock));
  SDL_FreeSurface(ours);
  SDL_FreeSurface(stock);
}

// 2.
TEST_F(Fonts, ascii_characters_come_from_the_ascii_font) {
  for (size_t i = 0; i < dejavu.size(); ++i) {
    int adv, prev = 0;
    // An ASCII character must be measured with the ASCII font and a wider one with the main font.
    // The call leaves the measured character in prev.
    ASSERT_EQ(TTF_GlyphCharsWidth(wqy[i], dejavu[i], 'W', &prev, 0, &adv), 0);
    int minx, maxx, miny, maxy, expect;
    TTF_GlyphMetrics(dejavu[i], 'W', &minx, &maxx, &miny, &maxy, &expect);
    EXPECT_EQ(adv, expect);
    EXPECT_EQ(prev, 'W');
    ASSERT_EQ(TTF_GlyphCharsWidth(wqy[i], dejavu[i], 0x4E2D, &prev, 0, &adv), 0);
    TTF_GlyphMetrics(wqy[i], 0x4E2D, &minx, &maxx, &miny, &maxy, &expect);
    EXPECT_EQ(adv, expect);
    EXPECT_EQ(prev, 0x4E2D);
  }
}

TEST_F(Fonts, mixed_text_puts_each_run_at_its_measured_position) {
  TTF_Font *main = wqy[2], *ascii = dejavu[2];
  const std::string head = "\xE4\xB8\xAD\xE6\x96\x87", tail = "Wx";  // CJK run, then an ASCII run
  int headW;
  // Measured with both fonts, headW is where the ASCII run starts in the mixed render.
  TTF_SizeUTF8Ex(main, ascii, head.c_str(), &headW, nullptr);
  SDL_Surface *mixed = TTF_RenderUTF8_BlendedEx(main, ascii, (head + tail).c_str(), kFg, 0);
  SDL_Surface *alone = TTF_RenderUTF8_Blended(ascii, tail.c_str(), kFg);
  ASSERT_TRUE(mixed && alone);
  int total;
  TTF_SizeUTF8Ex(main, ascii, (head + tail).c_str(), &total, nullptr);
  // Only the tail's overhang is added, because the tail ends the text.
  EXPECT_EQ(mixed->w, total + RightOverhang(ascii, Utf16(tail.c_str())));
  // The line holds the larger ascent plus the larger descent. Ascents 30 and 26 with descents 8
  // and 10 give 30 + 10 = 40.
  EXPECT_EQ(mixed->h, std::max(TTF_FontAscent(main), TTF_FontAscent(ascii)) +
                          std::max(TTF_FontHeight(main) - TTF_FontAscent(main),
                                   TTF_FontHeight(ascii) - TTF_FontAscent(ascii)));
  // The ASCII run appears where the measure says it starts, baselines aligned.
  const int top = std::max(TTF_FontAscent(main), TTF_FontAscent(ascii));
  // With ascents 30 and 26, dy is 4: the ASCII run sits 4 rows lower so the baselines meet.
  const int dy = top - TTF_FontAscent(ascii);
  // ASSERT stops at the first differing pixel instead of reporting the whole surface.
  for (int y = 0; y < alone->h; ++y)
    for (int x = 0; x < alone->w; ++x)
      ASSERT_EQ(Alpha(mixed, headW + x, y + dy), Alpha(alone, x, y)) << x << "," << y;
  // And the CJK run holds ink only left of it.
  const auto ink = InkColumns(mixed, 0, headW);
  EXPECT_GE(ink.first, 0);
  SDL_FreeSurface(mixed);
  SDL_FreeSurface(alone);
}

// 3.
TEST_F(Fonts, vertical_text_has_one_character_per_line) {
  TTF_Font *main = wqy[1], *ascii = dejavu[1];
  const char *text = "A\xE4\xB8\xAD" "b";
  // A final 1 lays out one character per line.
  SDL_Surface *s = TTF_RenderUTF8_BlendedEx(main, ascii, text, kFg, 1);
  ASSERT_NE(s, nullptr);
  // Each line is as tall as a mixed horizontal line, and three characters make three lines.
  const int line = std::max(TTF_FontAscent(main), TTF_FontAscent(ascii)) +
                   std::max(TTF_FontHeight(main) - TTF_FontAscent(main), TTF_FontHeight(ascii) - TTF_FontAscent(ascii));
  EXPECT_EQ(s->h, 3 * line);
  int cjk;
  TTF_GlyphCharsWidth(main, ascii, 0x4E2D, nullptr, 0, &cjk);
  EXPECT_GE(s->w, cjk);
  // Each row's inked columns give a left margin (first) and a right margin (s->w - 1 - last). With
  // w 30 and ink from 5 to 23 the margins are 5 and 6, a difference of 1.
  for (int row = 0; row < 3; ++row) {  // every line has ink, centred
    int first = s->w, last = -1;
    for (int y = row * line; y < (row + 1) * line; ++y)
      for (int x = 0; x < s->w; ++x)
        if (Alpha(s, x, y)) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
    // A row without ink leaves last at -1.
    ASSERT_GE(last, 0) << row;
    EXPECT_LE(std::abs(first - (s->w - 1 - last)), 3) << "line " << row << " not centred";
  }
  SDL_FreeSurface(s);
  s = TTF_RenderUTF8_ShadedEx(main, ascii, text, kFg, kBg, 1);
  ASSERT_NE(s, nullptr);
  // The shaded variant gives an 8-bit surface, in vertical layout too.
  EXPECT_EQ(s->format->BitsPerPixel, 8);
  EXPECT_EQ(s->h, 3 * line);
  SDL_FreeSurface(s);
}

// 4.
TEST_F(Fonts, odd_input) {
  // adv starts at 77 to show that a failed call with null fonts writes nothing.
  int adv = 77;
  EXPECT_EQ(TTF_GlyphCharsWidth(nullptr, nullptr, 'a', nullptr, 1, &adv), -1);
  EXPECT_EQ(adv, 77);
  EXPECT_EQ(TTF_RenderUTF8_BlendedEx(nullptr, nullptr, "a", kFg, 0), nullptr);
  // Empty text and null text both give no surface.
  EXPECT_EQ(TTF_RenderUTF8_BlendedEx(wqy[0], dejavu[0], "", kFg, 0), nullptr);
  EXPECT_EQ(TTF_RenderUTF8_BlendedEx(wqy[0], dejavu[0], nullptr, kFg, 0), nullptr);
  // Malformed bytes and characters beyond the BMP render as U+FFFD.
  SDL_Surface *bad = TTF_RenderUTF8_BlendedEx(dejavu[0], nullptr, "a\xF0\x9F\x98\x80\xC0z", kFg, 0);
  SDL_Surface *expect = TTF_RenderUTF8_Blended(dejavu[0], "a\xEF\xBF\xBD\xEF\xBF\xBDz", kFg);
  ASSERT_TRUE(bad && expect);
  EXPECT_TRUE(SamePixels(bad, expect));
  SDL_FreeSurface(bad);
  SDL_FreeSurface(expect);
  int w = -1;
  // A three-byte sequence cut off at the end adds no width, and the measure still succeeds.
  EXPECT_EQ(TTF_SizeUTF8Ex(dejavu[0], nullptr, "a\xE4\xB8", &w, nullptr), 0);  // cut character ignored
  int wa;
  TTF_SizeUTF8Ex(dejavu[0], nullptr, "a", &wa, nullptr);
  EXPECT_EQ(w, wa);
}
