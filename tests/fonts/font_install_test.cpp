// The install step (scripts/install-fonts.sh) against the test helper that
// links the same fonts: same panel file names, same bytes, and a second run
// over an installed tree leaves it as it is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/platform/seams.h"
#include "tests/support/command_recorder.h"
#include "tests/support/font_root.h"
#include "windowing/sdl_font.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int RunInstall(const std::string &root) {
  const char *src = getenv("PANEL_SOURCE_DIR");
  if (!src) return -1;
  const std::string script = std::string(src) + "/scripts/install-fonts.sh";
  const char *argv[] = {"/bin/bash", script.c_str(), root.c_str(), nullptr};
  paneltest::RealCommands real;
  return PanelRunArgv(argv, nullptr, 0);
}

TEST(FontInstall, script_and_test_helper_place_the_same_fonts) {
  ASSERT_NE(nullptr, getenv("PANEL_SOURCE_DIR"));
  paneltest::TempRoot root;
  ASSERT_EQ(0, RunInstall(root.path()));
  // The names the window system opens.
  EXPECT_EQ(std::string(SDL_ASCII_FONT_FILE), paneltest::kAsciiFontPath);
  EXPECT_EQ(std::string(SDL_CJK_FONT_FILE), paneltest::kCjkFontPath);
  for (const auto &f : {std::make_pair(paneltest::kAsciiFontPath, paneltest::kDejaVuSansFile),
                        std::make_pair(paneltest::kCjkFontPath, paneltest::kWqyMicroHeiFile)}) {
    SCOPED_TRACE(f.first);
    ASSERT_TRUE(fs::is_regular_file(root.At(f.first)));
    EXPECT_FALSE(fs::is_symlink(root.At(f.first))) << "copied, so the tree can be moved";
    EXPECT_TRUE(Slurp(root.At(f.first)) == Slurp(f.second));
  }
  const auto stamp = fs::last_write_time(root.At(paneltest::kCjkFontPath));
  ASSERT_EQ(0, RunInstall(root.path()));
  EXPECT_EQ(stamp, fs::last_write_time(root.At(paneltest::kCjkFontPath))) << "an up-to-date copy is left alone";

  // The installed tree serves the window system: the ASCII face pairs with
  // the CJK family.
  ASSERT_EQ(0, SDL_InitFont());
  ASSERT_EQ(0, SDL_LoadFontFamily(SDL_FTTF, 1, "wqy", SDL_CJK_FONT_FILE));
  HSDLFONT font = SDL_CreateFont(0, 20, 0, 0);
  const FontSlotInfo *slot = SDL_FontRecordSlot(reinterpret_cast<Inner_FONT *>(font));
  ASSERT_NE(nullptr, slot);
  EXPECT_NE(nullptr, slot->tf);
  EXPECT_NE(nullptr, slot->asciitf);
  SDL_DeleteFont(font);
  SDL_UnInitFont();
}

}  // namespace
