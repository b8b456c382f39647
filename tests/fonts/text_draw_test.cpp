// Text drawn through device contexts on the headless screen (800x480 at the
// default 16 and at 32 bits per pixel), with the fonts placed under a
// temporary PANEL_ROOT the way the install step places them: WenQuanYi
// Micro Hei as the family, DejaVu Sans as the ASCII face.
//
// Case groups:
//   1. a table of layouts (alignment, indent, wrapping, cutting, vertical)
//      checked by the bounding box of the drawn pixels
//   2. clipping: nothing outside the DC's clip rectangles, the text's box
//      or the window's visible part changes, in both background modes; a
//      window with its own surface draws on it
//   3. the 511-byte cut never splits a character and draws what the cut
//      text draws
//   4. malformed and cut-off UTF-8 in exact-size buffers (run under
//      AddressSanitizer in the asan tree)
//   5. fonts that cannot be used draw nothing and report -1; colours and
//      background mode come from the DC
//   6. font slot references held by windows and DCs: a window keeps its
//      copy of a deleted font usable and its destruction closes the face
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/font_root.h"
#include "tests/windowing/window_fixture.h"
#include "windowing/sdl_font.h"
#include "windowing/text/charset.h"

namespace {

struct Ink {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  int count = 0;
  bool any() const { return count > 0; }
};

const std::string kWen = "\xE6\xB8\xA9";  // a three-byte character

class TextDrawTest : public wintest::WindowTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(paneltest::InstallFonts(root_, &why)) << why;
    // The panel's default screen, and a 32-bit one.
    if (GetParam() == 16)
      unsetenv("PANEL_SCREEN");
    else
      setenv("PANEL_SCREEN", ("800x480x" + std::to_string(GetParam())).c_str(), 1);
    WindowTest::SetUp();
    ASSERT_EQ(0, SDL_InitFont());
    ASSERT_EQ(0, SDL_LoadFontFamily(SDL_FTTF, 1, "wqy", paneltest::kCjkFontPath));
    m_ = Main("M", 0, 0, 0, 800, 480);
    RunUntilIdle();
    s_ = SDL_GetScreenSurface();
    ASSERT_NE(nullptr, s_);
    ASSERT_EQ(GetParam(), s_->format->BitsPerPixel);
    white_ = SDL_MapRGB(s_->format, 255, 255, 255);
    dc_ = NewDC(m_);
  }
  void TearDown() override {
    if (dc_) SDL_ReleaseDC(dc_);
    WindowTest::TearDown();
    SDL_UnInitFont();
    unsetenv("PANEL_SCREEN");
  }
  // A window DC drawing black text on a transparent background.
  HSDLDC NewDC(HSDLWND w) {
    HSDLDC dc = SDL_GetDC(w);
    SDL_SetBKMode(dc, SDL_BKMODE_TRANSPARENT);
    SetFGColor(dc, 0xFF000000);
    return dc;
  }
  Inner_DC *D() { return reinterpret_cast<Inner_DC *>(dc_); }
  HSDLFONT Font() { return SDL_GetDCFont(dc_); }
  void Clear() { SDL_FillRect(s_, nullptr, white_); }
  Uint32 Pixel(int x, int y) const {
    Uint32 v = 0;
    const int bpp = s_->format->BytesPerPixel;
    memcpy(&v, static_cast<Uint8 *>(s_->pixels) + y * s_->pitch + x * bpp, (size_t)bpp);
    return v;
  }
  Ink InkBox() const {
    Ink ink;
    for (int y = 0; y < s_->h; ++y)
      for (int x = 0; x < s_->w; ++x)
        if (Pixel(x, y) != white_) {
          ink.left = std::min(ink.left, x);
          ink.right = std::max(ink.right, x);
          ink.top = std::min(ink.top, y);
          ink.bottom = std::max(ink.bottom, y);
          ++ink.count;
        }
    return ink;
  }
  std::vector<Uint8> Snapshot() const {
    const Uint8 *p = static_cast<const Uint8 *>(s_->pixels);
    return std::vector<Uint8>(p, p + (size_t)s_->pitch * (size_t)s_->h);
  }
  // Pixels that differ from the snapshot: inside and outside the allowed
  // rectangles (screen coordinates, inclusive).
  void Changes(const std::vector<Uint8> &before, const std::vector<SDL_RECT> &allowed, int *inside,
               int *outside) const {
    *inside = *outside = 0;
    const int bpp = s_->format->BytesPerPixel;
    for (int y = 0; y < s_->h; ++y)
      for (int x = 0; x < s_->w; ++x) {
        const size_t at = (size_t)y * (size_t)s_->pitch + (size_t)x * (size_t)bpp;
        if (memcmp(&before[at], static_cast<Uint8 *>(s_->pixels) + at, (size_t)bpp) == 0) continue;
        bool ok = false;
        for (const SDL_RECT &r : allowed) ok = ok || (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom);
        ++(ok ? *inside : *outside);
      }
  }

  paneltest::TempRoot root_;
  HSDLWND m_ = 0;
  HSDLDC dc_ = 0;
  SDL_Surface *s_ = nullptr;
  Uint32 white_ = 0;
};

/* 1 ---------------------------------------------------------------------- */

TEST_P(TextDrawTest, layouts_land_in_their_boxes) {
  const int fh = SDL_GetFontHeight(Font());
  ASSERT_GT(fh, 10);
  const std::string shortText = "Pump \xE6\xB3\xB5 1";
  const std::string longText = kWen + "\xE5\xBA\xA6 Temperature \xE8\xBF\x87\xE9\xAB\x98 alarm on pump 3";
  const int shortW = SDL_GetStringWidth(Font(), shortText.c_str());
  const int indent = 2 * SDL_GetFontPointSize(Font());
  enum { kTop = 1, kBottom = 2, kMiddle = 0 };
  struct Case {
    const char *why;
    SDL_Rect dst;
    unsigned style;
    const std::string *text;
    bool centredH;  // equal left and right margins (within overhang)
    int vertical;   // which side the ink hugs
    int minLines;   // ink at least this many lines high
  } cases[] = {
      {"fits, top", {50, 40, 300, 100}, SDL_DT_TOP, &shortText, true, kTop, 1},
      {"fits, bottom", {50, 40, 300, 100}, SDL_DT_BOTTOM, &shortText, true, kBottom, 1},
      {"fits, middle", {50, 40, 300, 100}, 0, &shortText, true, kMiddle, 1},
      {"fits exactly", {50, 40, (Uint16)shortW, 40}, SDL_DT_TOP, &shortText, true, kTop, 1},
      {"fits with indent", {50, 40, (Uint16)(shortW + indent + 40), 40}, SDL_DT_TOP | SDL_DT_INDENT, &shortText, false,
       kTop, 1},
      {"one pixel too wide: cut", {50, 40, (Uint16)(shortW - 1), 40}, SDL_DT_TOP, &shortText, false, kTop, 1},
      {"wrapped, top", {60, 20, 150, 400}, SDL_DT_WORDWRAP | SDL_DT_TOP, &longText, false, kTop, 3},
      {"wrapped, bottom", {60, 20, 150, 400}, SDL_DT_WORDWRAP | SDL_DT_BOTTOM, &longText, false, kBottom, 3},
      {"wrapped, middle, indent", {60, 20, 200, 400}, SDL_DT_WORDWRAP | SDL_DT_INDENT, &longText, false, kMiddle, 2},
      {"long line cut", {10, 10, 200, 40}, SDL_DT_TOP, &longText, false, kTop, 1},
      {"box narrower than a character", {300, 10, 8, 400}, SDL_DT_WORDWRAP | SDL_DT_TOP, &kWen, true, kTop, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    Clear();
    SDL_Rect dst = c.dst;
    EXPECT_EQ(0, SDL_DrawTextEx(dc_, &dst, c.style, c.text->c_str(), (int)c.text->size()));
    const Ink ink = InkBox();
    ASSERT_TRUE(ink.any());
    const int right = c.dst.x + c.dst.w - 1, bottom = c.dst.y + c.dst.h - 1;
    EXPECT_GE(ink.left, c.dst.x);
    EXPECT_LE(ink.right, right);
    EXPECT_GE(ink.top, c.dst.y);
    EXPECT_LE(ink.bottom, bottom);
    EXPECT_GE(ink.bottom - ink.top + 1, (c.minLines - 1) * fh + fh / 3);
    if (c.centredH) {
      EXPECT_LE(std::abs((ink.left - c.dst.x) - (right - ink.right)), 4);
    }
    if (c.vertical == kTop) {
      EXPECT_LT(ink.top - c.dst.y, fh / 2);
    } else if (c.vertical == kBottom) {
      EXPECT_LT(bottom - ink.bottom, fh / 2 + 2);
    } else {
      EXPECT_LE(std::abs((ink.top - c.dst.y) - (bottom - ink.bottom)), fh / 2);
    }
    if (c.style & SDL_DT_INDENT && !(c.style & SDL_DT_WORDWRAP)) {
      const int total = shortW + indent;
      EXPECT_NEAR(ink.left, c.dst.x + (c.dst.w - total) / 2 + indent, 3) << "the indent leads the line";
    }
  }
  // The cut line ends with three full stops: its ink reaches to within a
  // full stop of where the dots end, and the cut text alone ends earlier.
  Clear();
  SDL_Rect cut{50, 40, (Uint16)(shortW - 1), 40};
  SDL_DrawTextEx(dc_, &cut, SDL_DT_TOP, shortText.c_str(), (int)shortText.size());
  const Ink withDots = InkBox();
  const int dotsW = SDL_GetStringWidth(Font(), "...");
  const int kept = SDL_GetStringPositionLeft(Font(), shortText.c_str(), (int)shortText.size(), cut.w - dotsW);
  const int keptW = SDL_GetNStringWidth(Font(), shortText.c_str(), kept);
  EXPECT_GT(withDots.right, cut.x + keptW + dotsW / 2);
  EXPECT_LE(withDots.right, cut.x + keptW + dotsW);
}

TEST_P(TextDrawTest, vertical_text_ends_at_the_bottom_right_corner) {
  const std::string text = kWen + "\xE5\xBA\xA6" + "A";
  SDL_Rect dst{100, 50, 120, 300};
  Clear();
  EXPECT_EQ((int)text.size(), SDL_DrawTextEx(dc_, &dst, SDL_DT_VERTICAL, text.c_str(), (int)text.size()));
  const Ink ink = InkBox();
  ASSERT_TRUE(ink.any());
  const int fh = SDL_GetFontHeight(Font());
  EXPECT_GE(ink.left, dst.x);
  EXPECT_LE(ink.right, dst.x + dst.w - 1);
  EXPECT_GT(ink.right, dst.x + dst.w - 1 - fh) << "right-aligned";
  EXPECT_GT(ink.bottom, dst.y + dst.h - 1 - fh) << "bottom-aligned";
  EXPECT_GT(ink.bottom - ink.top, 2 * fh) << "three characters stacked";
  EXPECT_LT(ink.right - ink.left, 2 * fh) << "one column";
}

TEST_P(TextDrawTest, draw_text_starts_at_the_box_and_counts_bytes) {
  const std::string text = "Pump " + kWen;
  SDL_Rect at{200, 100, 0, 0};  // zero size: up to the DC's edges
  Clear();
  EXPECT_EQ((int)text.size(), SDL_DrawText(dc_, &at, text.c_str(), -1));
  const Ink ink = InkBox();
  ASSERT_TRUE(ink.any());
  EXPECT_GE(ink.left, 200);
  EXPECT_LE(ink.left, 203);
  EXPECT_GE(ink.top, 100);
  EXPECT_LT(ink.top, 100 + SDL_GetFontHeight(Font()));
  EXPECT_NEAR(ink.right - 200, SDL_GetStringWidth(Font(), text.c_str()), 3);
  EXPECT_EQ(5, SDL_DrawText(dc_, &at, text.c_str(), 5)) << "only the bytes asked for";
  EXPECT_EQ(0, SDL_DrawText(dc_, &at, "", -1));
}

TEST_P(TextDrawTest, colours_and_background_mode_come_from_the_dc) {
  const Uint32 red = SDL_MapRGB(s_->format, 255, 0, 0), blue = SDL_MapRGB(s_->format, 0, 0, 255);
  SetFGColor(dc_, 0xFF0000FF);
  SetBKColor(dc_, 0xFFFF0000);
  const std::string text = "HIH " + kWen;
  for (int mode : {SDL_BKMODE_OPAQUE, SDL_BKMODE_TRANSPARENT}) {
    SCOPED_TRACE(mode == SDL_BKMODE_OPAQUE ? "opaque" : "transparent");
    SDL_SetBKMode(dc_, mode);
    Clear();
    SDL_Rect at{100, 100, 0, 0};
    SDL_DrawText(dc_, &at, text.c_str(), -1);
    int reds = 0, blues = 0, others = 0;
    for (int y = 90; y < 160; ++y)
      for (int x = 90; x < 400; ++x) {
        const Uint32 p = Pixel(x, y);
        if (p == red) ++reds;
        else if (p == blue) ++blues;
        else if (p != white_) ++others;
      }
    EXPECT_GT(blues, 20) << "solid strokes in the foreground colour";
    if (mode == SDL_BKMODE_OPAQUE) {
      EXPECT_GT(reds, 200) << "the text's box filled with the background colour";
    } else {
      EXPECT_EQ(0, reds) << "nothing of the background colour";
    }
    EXPECT_GT(others, 0) << "anti-aliased edges";
  }
}

/* 2 ---------------------------------------------------------------------- */

TEST_P(TextDrawTest, nothing_changes_outside_the_clips_and_the_box) {
  // Two clip rectangles crossing the text; a patterned background so that
  // opaque text is seen as a change too.
  const std::vector<SDL_RECT> clips = {{40, 30, 140, 70}, {200, 45, 330, 200}};
  free(D()->clips);
  D()->clips = static_cast<SDL_RECT *>(malloc(sizeof(SDL_RECT) * clips.size()));
  memcpy(D()->clips, clips.data(), sizeof(SDL_RECT) * clips.size());
  D()->clipnum = (int)clips.size();
  const std::string text = "Clip " + kWen + " test WWWW " + kWen + kWen + " gjpqy and more text";
  for (int mode : {SDL_BKMODE_TRANSPARENT, SDL_BKMODE_OPAQUE}) {
    SDL_SetBKMode(dc_, mode);
    SetBKColor(dc_, 0xFFFF0000);
    struct Draw {
      const char *why;
      SDL_Rect box;  // also the area the text may use
      std::function<void(SDL_Rect *)> run;
    } draws[] = {
        {"DrawText", {20, 40, 400, 60}, [&](SDL_Rect *r) { SDL_DrawText(dc_, r, text.c_str(), -1); }},
        {"DrawText in a narrow box", {60, 35, 170, 30}, [&](SDL_Rect *r) { SDL_DrawText(dc_, r, text.c_str(), -1); }},
        {"wrapped", {30, 20, 250, 200},
         [&](SDL_Rect *r) { SDL_DrawTextEx(dc_, r, SDL_DT_WORDWRAP | SDL_DT_TOP, text.c_str(), -1); }},
        {"cut", {30, 40, 250, 40}, [&](SDL_Rect *r) { SDL_DrawTextEx(dc_, r, SDL_DT_TOP, text.c_str(), -1); }},
        {"vertical", {100, 0, 150, 190},
         [&](SDL_Rect *r) { SDL_DrawTextEx(dc_, r, SDL_DT_VERTICAL, text.c_str(), 12); }},
    };
    for (Draw &d : draws) {
      SCOPED_TRACE(std::string(d.why) + (mode == SDL_BKMODE_OPAQUE ? ", opaque" : ", transparent"));
      for (int y = 0; y < s_->h; ++y)
        for (int x = 0; x < s_->w; x += 7) {
          Uint32 v = SDL_MapRGB(s_->format, (Uint8)(x * 3), (Uint8)(y * 5), 200);
          memcpy(static_cast<Uint8 *>(s_->pixels) + y * s_->pitch + x * s_->format->BytesPerPixel, &v,
                 s_->format->BytesPerPixel);
        }
      const std::vector<Uint8> before = Snapshot();
      SDL_Rect box = d.box;
      d.run(&box);
      std::vector<SDL_RECT> allowed;
      const SDL_RECT b{d.box.x, d.box.y, d.box.x + d.box.w - 1, d.box.y + d.box.h - 1};
      for (const SDL_RECT &c : clips) {
        SDL_RECT r;
        if (SDL_IntersectRECT(&r, &c, &b)) allowed.push_back(r);
      }
      int inside = 0, outside = 0;
      Changes(before, allowed, &inside, &outside);
      EXPECT_GT(inside, 0);
      EXPECT_EQ(0, outside);
    }
  }
}

TEST_P(TextDrawTest, a_child_window_draws_only_on_its_visible_part) {
  HSDLWND child = Ctrl("C", m_, 500, 300, 120, 40);
  HSDLDC dc = NewDC(child);
  SDL_SetBKMode(dc, SDL_BKMODE_OPAQUE);
  SetBKColor(dc, 0xFF00FF00);
  Clear();
  const std::string text = "Overflowing caption " + kWen + kWen + kWen;
  SDL_Rect from{-30, -5, 0, 0};
  SDL_DrawText(dc, &from, text.c_str(), -1);
  SDL_Rect wrap{-20, 10, 400, 300};
  SDL_DrawTextEx(dc, &wrap, SDL_DT_WORDWRAP, text.c_str(), -1);
  SDL_ReleaseDC(dc);
  const Ink ink = InkBox();
  ASSERT_TRUE(ink.any());
  EXPECT_GE(ink.left, 500);
  EXPECT_LE(ink.right, 619);
  EXPECT_GE(ink.top, 300);
  EXPECT_LE(ink.bottom, 339);
}

TEST_P(TextDrawTest, a_window_with_its_own_surface_draws_there) {
  HSDLWND child = Ctrl("P", m_, 300, 200, 200, 60, SDL_WS_VISIBLE | SDL_WS_PRIVATESURFACE);
  SDL_Surface *own = SDL_GetPrivateSurface(child);
  ASSERT_NE(nullptr, own);
  const Uint32 ownWhite = SDL_MapRGB(own->format, 255, 255, 255);
  SDL_FillRect(own, nullptr, ownWhite);
  Clear();
  HSDLDC dc = NewDC(child);
  SDL_Rect at{0, 0, 0, 0};
  EXPECT_EQ(4, SDL_DrawText(dc, &at, "Text", -1));
  SDL_ReleaseDC(dc);
  EXPECT_FALSE(InkBox().any()) << "the screen is left alone";
  int inked = 0, right = -1;
  for (int y = 0; y < own->h; ++y)
    for (int x = 0; x < own->w; ++x) {
      Uint32 v = 0;
      memcpy(&v, static_cast<Uint8 *>(own->pixels) + y * own->pitch + x * own->format->BytesPerPixel,
             own->format->BytesPerPixel);
      if (v != ownWhite) {
        ++inked;
        right = std::max(right, x);
      }
    }
  EXPECT_GT(inked, 20);
  EXPECT_LT(right, 80) << "from the surface's own origin";
}

/* 3 ---------------------------------------------------------------------- */

TEST_P(TextDrawTest, the_511_byte_cut_keeps_characters_whole) {
  // Prefixes of 0-3 ASCII bytes shift where byte 511 falls inside a
  // three-byte character; four-byte characters too.
  const std::string four = "\xF0\x9F\x98\x80";
  for (const std::string &unit : {kWen, four, std::string("\xC3\xA9")})
    for (int lead = 0; lead < 4; ++lead) {
      std::string text(lead, 'a');
      while (text.size() < 700) text += unit;
      SCOPED_TRACE(std::to_string(unit.size()) + "-byte characters after " + std::to_string(lead));
      SDL_Rect at{0, 100, 0, 0};
      Clear();
      const int drawn = SDL_DrawText(dc_, &at, text.c_str(), (int)text.size());
      EXPECT_LE(drawn, SDL_TEXT_MAXDRAW);
      EXPECT_GT(drawn, SDL_TEXT_MAXDRAW - (int)unit.size());
      EXPECT_NE(0x80, (uint8_t)text[(size_t)drawn] & 0xC0) << "cut inside a character";
      EXPECT_EQ(UTF8SafeCutLen(text.c_str(), (int)text.size(), SDL_TEXT_MAXDRAW), drawn);
      const std::vector<Uint8> whole = Snapshot();
      Clear();
      EXPECT_EQ(drawn, SDL_DrawText(dc_, &at, text.c_str(), drawn));
      EXPECT_TRUE(whole == Snapshot()) << "the long text draws exactly its cut";
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, TextDrawTest, ::testing::Values(16, 32));

TEST(Utf8SafeCopy, copies_whole_characters_and_terminates) {
  char buf[8];
  EXPECT_EQ(6, UTF8SafeCopy(buf, 8, "ab\xE6\xB8\xA9" "c", -1));
  EXPECT_STREQ("ab\xE6\xB8\xA9" "c", buf);
  EXPECT_EQ(4, UTF8SafeCopy(buf, 7, "abcd\xE6\xB8\xA9", -1)) << "no room for the whole character";
  EXPECT_STREQ("abcd", buf);
  EXPECT_EQ(2, UTF8SafeCopy(buf, 8, "ab\0cd", 5)) << "stops at a NUL";
  EXPECT_EQ(0, UTF8SafeCopy(buf, 1, "abc", -1));
  EXPECT_EQ('\0', buf[0]);
  // An unterminated source is read only as far as the cut needs.
  std::vector<char> exact(40, 'x');
  EXPECT_EQ(7, UTF8SafeCopy(buf, 8, exact.data(), (int)exact.size()));
}

/* 4 ---------------------------------------------------------------------- */

TEST_P(TextDrawTest, malformed_utf8_draws_without_reading_past_the_text) {
  const std::vector<std::string> inputs = {
      "\x80\x80\x80",                      // continuation bytes alone
      "ab\xE6\xB8",                        // a character cut off at the end
      "\xC0\xAF overlong",                 // overlong form
      "\xED\xA0\x80 surrogate",            // encoded surrogate
      "\xFF\xFE\xFD",                      // bytes never in UTF-8
      "\xF4\x90\x80\x80 beyond U+10FFFF",  // out of range
      "\xF0\x9F\x98\x80 emoji",            // beyond the BMP
      std::string(510, 'a') + "\xE6\xB8\xA9",  // a character across the cut
      std::string(509, 'a') + "\xF0\x9F",      // cut-off lead at the cut
  };
  SDL_Rect box{10, 10, 300, 200};
  for (const std::string &in : inputs) {
    SCOPED_TRACE(testing::PrintToString(in.substr(0, 24)));
    // Exact-size buffer without terminator: any over-read is caught by ASan.
    std::vector<char> bytes(in.begin(), in.end());
    const int len = (int)bytes.size();
    for (int mode : {SDL_BKMODE_TRANSPARENT, SDL_BKMODE_OPAQUE}) {
      SDL_SetBKMode(dc_, mode);
      const int drawn = SDL_DrawText(dc_, &box, bytes.data(), len);
      EXPECT_GE(drawn, 0);
      EXPECT_LE(drawn, std::min(len, SDL_TEXT_MAXDRAW));
      for (unsigned style : {0u, (unsigned)SDL_DT_WORDWRAP, (unsigned)SDL_DT_TOP, (unsigned)SDL_DT_VERTICAL}) {
        SDL_Rect small{10, 10, 40, 200};
        EXPECT_GE(SDL_DrawTextEx(dc_, &small, style, bytes.data(), len), 0);
      }
    }
  }
}

/* 5 ---------------------------------------------------------------------- */

TEST_P(TextDrawTest, unusable_fonts_draw_nothing) {
  Inner_FONT unloaded{};
  SDL_CreateFont2(&unloaded, 2, 20, 0, 0);  // family 2 is not loaded
  SDL_SelectFont(dc_, reinterpret_cast<HSDLFONT>(&unloaded));
  Clear();
  SDL_Rect box{10, 10, 300, 100};
  EXPECT_EQ(-1, SDL_DrawText(dc_, &box, "text", -1));
  EXPECT_EQ(-1, SDL_DrawTextEx(dc_, &box, SDL_DT_WORDWRAP, "text", -1));
  EXPECT_FALSE(InkBox().any());
  EXPECT_EQ(-1, SDL_DrawText(0, &box, "text", -1));
  EXPECT_EQ(-1, SDL_DrawTextEx(0, &box, 0, "text", -1));
  EXPECT_EQ(-1, SDL_DrawTextEx(dc_, nullptr, 0, "text", -1));
}

/* 6 ---------------------------------------------------------------------- */

TEST_P(TextDrawTest, windows_and_dcs_hold_their_own_font_references) {
  auto refs = [](int size) {
    for (int i = 0; i < SDL_FONT_SLOTS; ++i)
      if (const FontSlotInfo *slot = SDL_FontSlotInfo(0, i))
        if (slot->size == size) return slot->ref.ref;
    return 0;  // no open slot of that size
  };
  HSDLFONT big = SDL_CreateFont(0, 31, 0, 0);
  ASSERT_EQ(1, refs(31));
  // Created with the font, then given it again and once more by copy.
  MAINWINCREATE mc{};
  mc.dwStyle = SDL_WS_VISIBLE;
  mc.proc = wintest::RecordingMainProc;
  mc.hfont = big;
  mc.x = 0, mc.y = 0, mc.w = 300, mc.h = 100;
  HSDLWND w = SDL_CreateMainWindowEx(&mc);
  ASSERT_NE(0u, w);
  EXPECT_EQ(2, refs(31)) << "the window's copy";
  SDL_SetWindowFont(w, big);
  SDL_SetWindowFont(w, SDL_GetWindowFont(w));
  EXPECT_EQ(2, refs(31)) << "setting the same font again keeps one reference";
  HSDLFONT dup = SDL_DupFont(big);
  SDL_DeleteFont(big);
  EXPECT_EQ(1, refs(31)) << "the window's copy keeps the face open";

  // A paint DC copies the window's font; text drawn with it is the window's size.
  SDL_InvalidateRect(w, nullptr, FALSE);
  HSDLDC paint = SDL_BeginPaint(w);
  ASSERT_NE(0u, paint);
  EXPECT_EQ(2, refs(31));
  EXPECT_EQ(31, SDL_GetFontPointSize(SDL_GetDCFont(paint)));
  SDL_SetBKMode(paint, SDL_BKMODE_TRANSPARENT);
  SetFGColor(paint, 0xFF000000);
  SDL_ClearClips(paint);
  SDL_EndPaint(paint, w);
  EXPECT_EQ(1, refs(31)) << "the paint DC gave its reference back";

  HSDLDC dc = NewDC(w);
  SDL_SelectFont(dc, SDL_GetWindowFont(w));
  EXPECT_EQ(2, refs(31));
  Clear();
  SDL_Rect at{0, 0, 0, 0};
  EXPECT_EQ(4, SDL_DrawText(dc, &at, "Font", -1));
  const Ink ink = InkBox();
  EXPECT_GT(ink.bottom - ink.top, 31 / 2) << "drawn at 31 points";
  SDL_ReleaseDC(dc);
  EXPECT_EQ(1, refs(31));

  SDL_DestoryWindow(w);
  CheckDestoryList();
  EXPECT_EQ(0, refs(31)) << "destroying the window closed the face";
  // The duplicate opens its own reference when used again.
  EXPECT_GT(SDL_GetStringWidth(dup, "x"), 0);
  EXPECT_EQ(1, refs(31));
  SDL_DeleteFont(dup);
  EXPECT_EQ(0, refs(31));
}

}  // namespace
