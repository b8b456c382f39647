// Font families and shared slots.
//
// Case groups:
//   1. families: load, look up, limits
//   2. slots: sharing by reference count, closing on the last release,
//      reuse of freed slots, the 20-slot limit
//   3. files under PANEL_ROOT: the ASCII face and family files installed by
//      scripts/install-fonts.sh
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "tests/fonts/font_files.h"
#include "tests/support/temp_root.h"
#include "windowing/sdl_font.h"

using namespace fonttest;

namespace {

// Each test starts from a freshly initialised font system and tears it down afterwards, so family
// indices begin at 0 in every test.
struct FontFamilies : ::testing::Test {
  void SetUp() override { ASSERT_EQ(SDL_InitFont(), 0); }
  void TearDown() override { SDL_UnInitFont(); }
};

// A slot that is not open has no info, so this counts it as 0 references.
int Refs(int family, int slot) {
  const FontSlotInfo *s = SDL_FontSlotInfo(family, slot);
  return s ? s->ref.ref : 0;
}

}  // namespace

// 1.
TEST_F(FontFamilies, load_and_look_up) {
  // A SDL_FBMP load is rejected. TTF families get indices 0, 1 and 2 in order, and a fourth load
  // fails, so this table takes three.
  EXPECT_EQ(SDL_LoadFontFamily(SDL_FBMP, 1, "x", kWqy), -1);
  EXPECT_EQ(SDL_LoadFontFamily(SDL_FTTF, 1, "cjk", kWqy), 0);
  EXPECT_EQ(SDL_LoadFontFamily(SDL_FTTF, 0, "latin", kDejaVu), 1);
  EXPECT_EQ(SDL_LoadFontFamily(SDL_FTTF, 1, "third", kDejaVu), 2);
  EXPECT_EQ(SDL_LoadFontFamily(SDL_FTTF, 1, "fourth", kDejaVu), -1);
  EXPECT_EQ(SDL_GetFontFamilyID(kWqy), 0);
  EXPECT_EQ(SDL_GetFontFamilyID("/nowhere.ttf"), -1);
  EXPECT_STREQ(SDL_GetFontFamilyString(1), kDejaVu);
  EXPECT_EQ(SDL_GetFontFamilyString(3), nullptr);
  // The charset argument is stored as given: 1 for the cjk family, 0 for latin.
  EXPECT_EQ(gSdlFontFamily[0]->charset, 1);
  EXPECT_EQ(gSdlFontFamily[1]->charset, 0);
  EXPECT_EQ(SDL_UnloadFontFamily(1), 0);
  EXPECT_EQ(SDL_GetFontFamilyString(1), nullptr);
  // After index 1 is unloaded, the next load takes 1 again rather than 3.
  EXPECT_EQ(SDL_LoadFontFamily(SDL_FTTF, 1, "again", kDejaVu), 1);  // the first free index
  EXPECT_EQ(gSdlFontFamily[0]->slotnum, 0) << "nothing is opened at load";
}

// 2.
TEST_F(FontFamilies, equal_fonts_share_one_slot_until_the_last_release) {
  const int fam = SDL_LoadFontFamily(SDL_FTTF, 1, "cjk", kWqy);
  FontSlotMetrics m1, m2;
  // Equal size, style and spacing reuse one slot: the count becomes 2, and both metric outputs are
  // filled.
  const int a = SDL_FontSlotAcquire(fam, 20, 0, 0, &m1);
  const int b = SDL_FontSlotAcquire(fam, 20, 0, 0, &m2);
  ASSERT_GE(a, 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(Refs(fam, a), 2);
  EXPECT_EQ(m1.height, m1.ascent - m1.descent);
  EXPECT_EQ(m1.ascent, m2.ascent);
  // Changing any one of bold, spacing or size gives a separate slot, so the four indices differ.
  const int bold = SDL_FontSlotAcquire(fam, 20, TTF_STYLE_BOLD, 0, nullptr);
  const int spaced = SDL_FontSlotAcquire(fam, 20, 0, 2, nullptr);
  const int bigger = SDL_FontSlotAcquire(fam, 24, 0, 0, nullptr);
  EXPECT_EQ(std::set<int>({a, bold, spaced, bigger}).size(), 4u);
  TTF_Font *face = SDL_FontSlotInfo(fam, a)->tf;
  EXPECT_EQ(SDL_FontSlotRelease(fam, a), 1);
  EXPECT_EQ(SDL_FontSlotInfo(fam, a)->tf, face) << "the other holder keeps it open";
  // AddRef returns the new count.
  EXPECT_EQ(SDL_FontSlotAddRef(fam, a), 2);  // a copied font record
  EXPECT_EQ(SDL_FontSlotRelease(fam, a), 1);
  EXPECT_EQ(SDL_FontSlotRelease(fam, a), 0);
  EXPECT_EQ(SDL_FontSlotInfo(fam, a), nullptr) << "closed with the last reference";
  // Releasing or adding a reference to a closed slot gives -1.
  EXPECT_EQ(SDL_FontSlotRelease(fam, a), -1);
  EXPECT_EQ(SDL_FontSlotAddRef(fam, a), -1);
  // A freed slot earlier in the table does not hide an open equal one.
  EXPECT_EQ(SDL_FontSlotAcquire(fam, 24, 0, 0, nullptr), bigger);
  // The count of 2 shows the search went past freed slot a and found the open size-24 slot.
  EXPECT_EQ(Refs(fam, bigger), 2);
  // A new face takes the freed slot.
  EXPECT_EQ(SDL_FontSlotAcquire(fam, 30, 0, 0, nullptr), a);
}

TEST_F(FontFamilies, a_family_holds_twenty_slots) {
  const int fam = SDL_LoadFontFamily(SDL_FTTF, 1, "latin", kDejaVu);
  // Sizes 8 to 27 fill slots 0 to 19 in order.
  for (int i = 0; i < SDL_FONT_SLOTS; ++i) ASSERT_EQ(SDL_FontSlotAcquire(fam, 8 + i, 0, 0, nullptr), i);
  EXPECT_EQ(SDL_FontSlotAcquire(fam, 100, 0, 0, nullptr), -1);
  EXPECT_EQ(SDL_FontSlotAcquire(fam, 8, 0, 0, nullptr), 0) << "sharing still works when full";
  // Slot 5 held one reference, so this release closes it and the next new size lands there.
  SDL_FontSlotRelease(fam, 5);
  EXPECT_EQ(SDL_FontSlotAcquire(fam, 100, 0, 0, nullptr), 5);
}

// Only SetUp ran, so family 0 is not loaded yet, and 7 is out of range. A missing file still loads
// as a family, but acquiring a slot fails and slotnum stays 0.
TEST_F(FontFamilies, unusable_families_and_files) {
  EXPECT_EQ(SDL_FontSlotAcquire(0, 20, 0, 0, nullptr), -1) << "not loaded";
  EXPECT_EQ(SDL_FontSlotAcquire(7, 20, 0, 0, nullptr), -1);
  const int fam = SDL_LoadFontFamily(SDL_FTTF, 1, "gone", "/no/such/font.ttf");
  EXPECT_EQ(SDL_FontSlotAcquire(fam, 20, 0, 0, nullptr), -1);
  EXPECT_EQ(gSdlFontFamily[fam]->slotnum, 0);
  EXPECT_EQ(SDL_FontSlotAcquire(SDL_LoadFontFamily(SDL_FTTF, 1, "x", kDejaVu), 0, 0, 0, nullptr), -1) << "size 0";
}

// 3.
TEST_F(FontFamilies, installed_fonts_open_under_panel_root) {
  // The first block uses the system font path before anything is installed. Unloading the family
  // lets the later load reuse its index.
  paneltest::TempRoot root;
  {
    const int fam = SDL_LoadFontFamily(SDL_FTTF, 1, "cjk", kWqy);
    const int slot = SDL_FontSlotAcquire(fam, 16, 0, 0, nullptr);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(SDL_FontSlotInfo(fam, slot)->asciitf, nullptr) << "no ASCII face installed yet";
    SDL_UnloadFontFamily(fam);
  }
  const char *src = getenv("PANEL_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  // The script and root are single-quoted so paths with spaces survive. Output is discarded and
  // only the exit status is checked.
  const std::string cmd = std::string("'") + src + "/scripts/install-fonts.sh' '" + root.path() + "' >/dev/null";
  ASSERT_EQ(system(cmd.c_str()), 0);
  EXPECT_TRUE(root.Exists("/usr/share/VID_AR/fonts/REFSAN.TTF"));
  // SDL_CJK_FONT_FILE is now found under PANEL_ROOT, and the installed ASCII face is paired with
  // it in the slot.
  const int fam = SDL_LoadFontFamily(SDL_FTTF, 1, "cjk", SDL_CJK_FONT_FILE);
  const int slot = SDL_FontSlotAcquire(fam, 16, 0, 0, nullptr);
  ASSERT_GE(slot, 0) << "the family file is found under PANEL_ROOT";
  const FontSlotInfo *s = SDL_FontSlotInfo(fam, slot);
  ASSERT_NE(s->asciitf, nullptr);
  EXPECT_STREQ(TTF_FontFaceFamilyName(s->asciitf), "DejaVu Sans");
  EXPECT_STREQ(TTF_FontFaceFamilyName(s->tf), "WenQuanYi Micro Hei");
  EXPECT_EQ(TTF_GetFontKerning(s->tf), 1) << "measured and rendered with kerning";
}
