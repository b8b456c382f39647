// Logical fonts and measuring.
//
// Case groups:
//   1. sharing: equal fonts share a slot; deleting one keeps the other; the
//      last one closes it; copies into windows hold their own reference
//   2. changes: a new size reopens on next use, a new style alone does not
//   3. widths: against TTF_SizeUTF8 on the same face and against the width
//      of the rendered text surface
//   4. positions, cutting and wrapping (always at least one character)
#include <gtest/gtest.h>

#include <string>

#include "tests/fonts/font_files.h"
#include "windowing/font_ref.h"
#include "windowing/sdl_font.h"
#include "windowing/text/charset.h"

using namespace fonttest;

namespace {

struct LogicalFonts : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(SDL_InitFont(), 0);
    cjk = SDL_LoadFontFamily(SDL_FTTF, 1, "cjk", kWqy);
    latin1 = SDL_LoadFontFamily(SDL_FTTF, 0, "latin", kDejaVu);
    ASSERT_EQ(cjk, 0);
    ASSERT_EQ(latin1, 1);
  }
  void TearDown() override { SDL_UnInitFont(); }
  int cjk = -1, latin1 = -1;
};

Inner_FONT *F(HSDLFONT h) { return reinterpret_cast<Inner_FONT *>(h); }

int Refs(const Inner_FONT *f) {
  const FontSlotInfo *s = SDL_FontSlotInfo(f->fontfamily, f->fontslot);
  return s ? s->ref.ref : 0;
}

// Ink past the final advance, which TTF_SizeUTF8 and rendered surfaces count.
int RightOverhang(TTF_Font *f, const std::u16string &chars) {
  int pen = 0, right = 0;
  for (char16_t c : chars) {
    int minx, maxx, miny, maxy, adv;
    TTF_GlyphMetrics(f, c, &minx, &maxx, &miny, &maxy, &adv);
    right = std::max(right, pen + maxx);
    pen += adv;
  }
  return std::max(0, right - pen);
}

}  // namespace

// 1.
TEST_F(LogicalFonts, equal_fonts_share_a_slot_and_the_last_delete_closes_it) {
  HSDLFONT a = SDL_CreateFont(cjk, 20, 0, 0), b = SDL_CreateFont(cjk, 20, 0, 0);
  ASSERT_NE(F(a)->fontslot, SDL_FONT_NOSLOT);
  EXPECT_EQ(F(a)->fontslot, F(b)->fontslot);
  EXPECT_EQ(Refs(F(a)), 2);
  EXPECT_GT(F(a)->height, 0);
  EXPECT_EQ(F(a)->height, F(a)->ascent - F(a)->descent);
  const int slot = F(a)->fontslot;
  const int w = SDL_GetStringWidth(a, "\xE4\xB8\xAD");
  SDL_DeleteFont(a);
  EXPECT_EQ(SDL_GetStringWidth(b, "\xE4\xB8\xAD"), w) << "the other font keeps working";
  SDL_DeleteFont(b);
  EXPECT_EQ(SDL_FontSlotInfo(cjk, slot), nullptr) << "closed with the last font";
}

TEST_F(LogicalFonts, copies_into_windows_hold_their_own_reference) {
  HSDLFONT font = SDL_CreateFont(cjk, 18, 0, 0);
  Inner_FONT window1 = {}, window2 = {};
  window1.fontslot = window2.fontslot = SDL_FONT_NOSLOT;
  SDL_CopyFontRecord(&window1, F(font));
  SDL_CopyFontRecord(&window2, &window1);
  EXPECT_EQ(Refs(F(font)), 3);
  SDL_DeleteFont(font);  // the creator lets go
  EXPECT_EQ(Refs(&window1), 2);
  EXPECT_GT(SDL_GetStringWidth(reinterpret_cast<HSDLFONT>(&window1), "ab"), 0);
  SDL_CopyFontRecord(&window1, &window1);  // self-copy changes nothing
  EXPECT_EQ(Refs(&window1), 2);
  const int slot = window1.fontslot;
  SDL_ReleaseFontRecord(&window1);  // window freed
  EXPECT_EQ(window1.fontslot, SDL_FONT_NOSLOT);
  SDL_ReleaseFontRecord(&window2);
  EXPECT_EQ(SDL_FontSlotInfo(cjk, slot), nullptr);
  // A duplicate starts unopened and opens its own reference.
  HSDLFONT orig = SDL_CreateFont(cjk, 18, 0, 0);
  HSDLFONT dup = SDL_DupFont(orig);
  EXPECT_EQ(F(dup)->fontslot, SDL_FONT_NOSLOT);
  EXPECT_GT(SDL_GetStringWidth(dup, "a"), 0);
  EXPECT_EQ(Refs(F(orig)), 2);
  SDL_DeleteFont(orig);
  SDL_DeleteFont(dup);
}

// 2.
TEST_F(LogicalFonts, size_change_reopens_style_change_does_not) {
  HSDLFONT f = SDL_CreateFont(cjk, 12, 0, 0);
  const int small = SDL_GetStringWidth(f, "\xE4\xB8\xAD\xE6\x96\x87");
  EXPECT_EQ(SDL_SetFontPointSize(f, 30), 12);
  EXPECT_EQ(F(f)->fontslot, SDL_FONT_NOSLOT);
  EXPECT_GT(SDL_GetStringWidth(f, "\xE4\xB8\xAD\xE6\x96\x87"), small * 2);
  const int slot = F(f)->fontslot;
  EXPECT_EQ(SDL_SetFontStyle(f, TTF_STYLE_BOLD), 0);
  EXPECT_EQ(F(f)->fontslot, slot);
  EXPECT_EQ(SDL_GetFontStyle(f), TTF_STYLE_BOLD);
  EXPECT_EQ(TTF_GetFontStyle(SDL_FontSlotInfo(cjk, slot)->tf), 0) << "keeps its face until reopened";
  EXPECT_EQ(SDL_SetFontFamily(f, latin1), 0);
  EXPECT_EQ(F(f)->fontfamily, latin1);
  EXPECT_EQ(SDL_FontSlotInfo(cjk, slot), nullptr);
  EXPECT_GT(SDL_GetFontHeight(f), 0);
  EXPECT_EQ(SDL_SetFontCharspace(f, 2), 0);
  EXPECT_EQ(SDL_GetFontCharspace(f), 2);
  SDL_DeleteFont(f);
}

TEST_F(LogicalFonts, unusable_fonts_measure_zero) {
  Inner_FONT f;
  EXPECT_EQ(SDL_CreateFont2(&f, 2, 20, 0, 0), -1);  // family 2 not loaded
  EXPECT_EQ(f.fontslot, SDL_FONT_NOSLOT);
  EXPECT_EQ(SDL_GetStringWidth(reinterpret_cast<HSDLFONT>(&f), "abc"), 0);
  EXPECT_EQ(SDL_CreateTextBuffer(reinterpret_cast<HSDLFONT>(&f), "abc", SDL_Color{0, 0, 0, 0}), nullptr);
  EXPECT_EQ(SDL_GetStringWidth(0, "abc"), 0);
  // A record set up the way a new window's is (zeroed, unopened, family 0)
  // opens on first use: its height is never reported as 0.
  Inner_FONT window = {};
  window.size = 20;
  window.fontslot = window.asciislot = SDL_FONT_NOSLOT;
  EXPECT_GT(SDL_GetFontHeight(reinterpret_cast<HSDLFONT>(&window)), 0);
  SDL_ReleaseFontRecord(&window);
}

TEST_F(LogicalFonts, a_live_font_keeps_its_size_while_others_open_and_close) {
  HSDLFONT live = SDL_CreateFont(cjk, 12, 0, 0);
  const int width = SDL_GetStringWidth(live, "Hello world");
  ASSERT_GT(width, 0);
  for (int size = 13; size < 60; ++size) {
    HSDLFONT f = SDL_CreateFont(cjk, size, 0, 0);
    Inner_FONT copy;
    SDL_InitFontRecord(&copy);
    SDL_CopyFontRecord(&copy, F(f));
    SDL_CopyFontRecord(&copy, F(live));  // gives back f's reference, takes live's
    SDL_ReleaseFontRecord(&copy);
    SDL_DeleteFont(f);
    ASSERT_EQ(Refs(F(live)), 1) << size;
  }
  HSDLFONT big = SDL_CreateFont(cjk, 30, 0, 0);
  EXPECT_EQ(SDL_GetStringWidth(live, "Hello world"), width);
  SDL_DeleteFont(big);
  SDL_DeleteFont(live);
}

// FontRef: copies hold their own reference, moves hand theirs over, and
// each gives back exactly what it holds.
TEST_F(LogicalFonts, font_refs_hold_one_reference_each) {
  HSDLFONT base = SDL_CreateFont(cjk, 18, 0, 0);
  ASSERT_EQ(Refs(F(base)), 1);
  {
    fenestra::FontRef a(*F(base));
    EXPECT_EQ(Refs(F(base)), 2);
    fenestra::FontRef b = a;
    EXPECT_EQ(Refs(F(base)), 3);
    fenestra::FontRef c = std::move(b);
    EXPECT_EQ(Refs(F(base)), 3) << "moved, not copied";
    EXPECT_EQ(b.record().fontslot, SDL_FONT_NOSLOT);
    b = c;
    EXPECT_EQ(Refs(F(base)), 4);
    c = fenestra::FontRef(cjk, 40, 0, 0);  // lazily opened: gives back one, takes none yet
    EXPECT_EQ(Refs(F(base)), 3);
    EXPECT_GT(SDL_GetStringWidth(c.get(), "abc"), SDL_GetStringWidth(a.get(), "abc"));
  }
  EXPECT_EQ(Refs(F(base)), 1) << "every FontRef gave back its own";
  SDL_DeleteFont(base);
}

// A logical font made before its family was unloaded holds nothing in the
// family loaded next at that index: it measures with its own size there and
// never gives back a reference of another font.
TEST_F(LogicalFonts, unloading_or_reloading_a_family_invalidates_its_fonts) {
  HSDLFONT old = SDL_CreateFont(cjk, 12, 0, 0);
  const int width12 = SDL_GetStringWidth(old, "Hello world");
  ASSERT_EQ(SDL_UnloadFontFamily(cjk), 0);
  EXPECT_EQ(SDL_GetStringWidth(old, "Hello world"), 0) << "unloaded";
  ASSERT_EQ(SDL_LoadFontFamily(SDL_FTTF, 1, "cjk", kWqy), cjk);
  HSDLFONT big = SDL_CreateFont(cjk, 30, 0, 0);  // takes the slot the old font named
  const int width30 = SDL_GetStringWidth(big, "Hello world");
  ASSERT_GT(width30, width12);
  EXPECT_EQ(SDL_GetStringWidth(old, "Hello world"), width12) << "reopened at its own size";
  EXPECT_EQ(Refs(F(big)), 1);
  SDL_DeleteFont(old);
  EXPECT_EQ(Refs(F(big)), 1) << "deleting the old font took nothing from the new one";
  EXPECT_EQ(SDL_GetStringWidth(big, "Hello world"), width30);
  SDL_DeleteFont(big);
}

TEST_F(LogicalFonts, an_invalid_family_index_opens_nothing) {
  for (int family : {-1, 3, 7, 255}) {
    HSDLFONT f = SDL_CreateFont(family, 20, 0, 0);
    ASSERT_NE(f, 0u);
    EXPECT_EQ(F(f)->fontslot, SDL_FONT_NOSLOT) << family;
    EXPECT_EQ(SDL_GetStringWidth(f, "abc"), 0) << family;
    EXPECT_EQ(SDL_GetFontHeight(f), 0) << family;
    SDL_DeleteFont(f);
  }
}

// 3.
TEST_F(LogicalFonts, widths_agree_with_ttf_size_and_with_rendering) {
  const char *texts[] = {"Hello", "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B", "ab\xE4\xB8\xAD" "f", "Wj", "\xE5\x8E\x8B 3.5",
                         "AVATAR To Wa", "LTAV\xE4\xB8\xAD" "AV"};
  for (int size : {12, 20, 33}) {
    HSDLFONT f = SDL_CreateFont(cjk, size, 0, 0);
    TTF_Font *face = SDL_FontRecordSlot(F(f))->tf;  // no ASCII face is installed here
    for (const char *t : texts) {
      std::u16string chars;
      for (const char *p = t; *p;) {
        unsigned short u;
        p += FirstUTF8_UTF16(&u, p, (int)strlen(p));
        chars.push_back(u);
      }
      int stock, h;
      TTF_SizeUTF8(face, t, &stock, &h);
      const int ours = SDL_GetStringWidth(f, t);
      EXPECT_EQ(ours + RightOverhang(face, chars), stock) << t << " " << size;
      SDL_Surface *s = SDL_CreateTextBuffer(f, t, SDL_Color{0, 0, 0, 0});
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->w, ours + RightOverhang(face, chars)) << t;
      SDL_FreeSurface(s);
    }
    SDL_DeleteFont(f);
  }
}

// Kerning: measured as the renderer applies it, so a kerned pair is
// narrower than its two advances and the rendered text as wide as measured.
TEST_F(LogicalFonts, kerned_pairs_measure_as_they_render) {
  HSDLFONT f = SDL_CreateFont(latin1, 30, 0, 0);  // DejaVu Sans kerns "AV" and "To"
  TTF_Font *face = SDL_FontRecordSlot(F(f))->tf;
  ASSERT_EQ(TTF_GetFontKerning(face), 1);
  for (const char *pair : {"AV", "To", "Wa"}) {
    const int a = SDL_GetCharFirstWidth(f, std::string(1, pair[0]).c_str());
    int minx, maxx, miny, maxy, advB;
    TTF_GlyphMetrics(face, static_cast<Uint16>(pair[1]), &minx, &maxx, &miny, &maxy, &advB);
    EXPECT_LT(SDL_GetStringWidth(f, pair), a + advB) << pair << " is kerned";
    int stock, h;
    TTF_SizeText(face, pair, &stock, &h);
    EXPECT_EQ(SDL_GetStringWidth(f, pair) + std::max(0, maxx - advB), stock) << pair;
    SDL_Surface *s = SDL_CreateTextBuffer(f, pair, SDL_Color{0, 0, 0, 0});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, stock) << pair;
    SDL_FreeSurface(s);
  }
  SDL_DeleteFont(f);
}

TEST_F(LogicalFonts, latin1_family_is_measured_byte_by_byte) {
  HSDLFONT f = SDL_CreateFont(latin1, 20, 0, 0);
  TTF_Font *face = SDL_FontRecordSlot(F(f))->tf;
  int stock, h;
  TTF_SizeText(face, "caf\xE9", &stock, &h);
  EXPECT_EQ(SDL_GetStringWidth(f, "caf\xE9"), stock);
  SDL_DeleteFont(f);
}

// 4.
TEST_F(LogicalFonts, positions_and_cuts) {
  HSDLFONT f = SDL_CreateFont(cjk, 20, 0, 0);
  const std::string text = "a\xE4\xB8\xAD" "b\xE6\x96\x87";  // a 中 b 文
  const int len = (int)text.size();
  const int wa = SDL_GetCharFirstWidth(f, "a"), wz = SDL_GetCharFirstWidth(f, "\xE4\xB8\xAD");
  ASSERT_GT(wa, 0);
  ASSERT_GT(wz, wa);
  EXPECT_EQ(SDL_GetStringPositionLeft(f, text.c_str(), len, wa), 1);
  EXPECT_EQ(SDL_GetStringPositionLeft(f, text.c_str(), len, wa + wz - 1), 1);
  EXPECT_EQ(SDL_GetStringPositionLeft(f, text.c_str(), len, wa + wz), 4);
  EXPECT_EQ(SDL_GetStringPositionLeft(f, text.c_str(), len, 10000), len);
  const int total = SDL_GetNStringWidth(f, text.c_str(), len);
  EXPECT_EQ(SDL_GetStringPositionRight(f, text.c_str(), len, total + 5), 0);
  for (int w = 0; w < total; ++w) {
    const int from = SDL_GetStringPositionRight(f, text.c_str(), len, w);
    EXPECT_LE(SDL_GetNStringWidth(f, text.c_str() + from, len - from), w + 1) << w;  // the tail fits
    if (from > 0) {
      const int before = SDL_GetStringPrevPosition(text.c_str(), len, from);
      EXPECT_GT(SDL_GetNStringWidth(f, text.c_str() + before, len - before), w) << "and is the longest that does";
    }
  }
  EXPECT_EQ(SDL_GetStringPrevPosition(text.c_str(), len, 4), 1);
  EXPECT_EQ(SDL_GetStringPrevPosition(text.c_str(), len, 1), 0);
  EXPECT_EQ(SDL_GetStringPrevPosition(text.c_str(), len, 0), 0);
  EXPECT_EQ(SDL_GetStringNextPosition(text.c_str(), len, 1), 4);
  EXPECT_EQ(SDL_GetStringNextPosition(text.c_str(), len, 5), len);
  EXPECT_EQ(SDL_GetStringNextPosition(text.c_str(), len, len), len);
  EXPECT_EQ(SDL_GetStringNextPosition(text.c_str(), len, -1), -1);
  EXPECT_EQ(LastUTF8CharsAt(text.c_str(), 4), 3);
  EXPECT_EQ(LastUTF8CharsAt(text.c_str(), 5), 1);
  EXPECT_EQ(FirstUTF8Chars(0xE4), 3);
  EXPECT_EQ(SDL_LocalCharToUTF8(nullptr, 'a', 0), 1);
  SDL_DeleteFont(f);
}

TEST_F(LogicalFonts, wrapping_always_moves_on) {
  HSDLFONT f = SDL_CreateFont(cjk, 20, 0, 0);
  const std::string text = "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B";  // three CJK characters
  const int wz = SDL_GetCharFirstWidth(f, "\xE4\xB8\xAD");
  EXPECT_EQ(CheckCharNumber(f, text.c_str(), 9, wz * 2), 6);
  EXPECT_EQ(CheckCharNumber(f, text.c_str(), 9, wz * 2 - 1), 3);
  EXPECT_EQ(CheckCharNumber(f, text.c_str(), 9, 1), 3) << "one character wider than the box";
  EXPECT_EQ(CheckCharNumber(f, text.c_str(), 9, 0), 3);
  EXPECT_EQ(CheckCharNumber(f, text.c_str(), 0, 100), 0);
  EXPECT_EQ(CheckCharLines(f, text.c_str(), 9, 1, 0), 3);
  EXPECT_EQ(CheckCharLines(f, text.c_str(), 9, wz * 2, 0), 2);
  EXPECT_EQ(CheckCharLines(f, text.c_str(), 9, wz * 2, wz), 2);  // 1 + 2
  EXPECT_EQ(CheckCharLines(f, text.c_str(), 9, wz * 3, 0), 1);
  EXPECT_EQ(CheckCharLines(f, "", 0, 100, 0), 0);
  SDL_DeleteFont(f);
}
