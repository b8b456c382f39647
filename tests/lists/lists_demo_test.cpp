// The list views demo project (examples/lists) through panelsim with its
// session: headless, on an 800 x 480 16-bit screen, for three seconds of
// simulated device values, sampling and the alarm; the screenshot shows each
// list's header, grid, rows and the file browser's selection at places
// computed from the page file.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/demo_run.h"

namespace fs = std::filesystem;

namespace {

std::string SourceDir() { return getenv("PANEL_SOURCE_DIR") ? getenv("PANEL_SOURCE_DIR") : "."; }


class ListsDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("lists_demo." + std::to_string(getpid()));
    fs::create_directories(dir_);
    const std::string png = (dir_ / "shot.png").string();
    status_ = paneltest::RunPanelsim({"--headless", "--modbus-port", "0", "--run-for", "3000", "--session",
                           SourceDir() + "/examples/lists/lists.session", "--screenshot", png,
                           SourceDir() + "/examples/lists"},
                          (dir_ / "log.txt").string());
    shot_ = IMG_Load(png.c_str());
  }
  static void TearDownTestSuite() {
    if (shot_) SDL_FreeSurface(shot_);
    shot_ = nullptr;
    fs::remove_all(dir_);
  }
  static uint32_t Pixel(int x, int y) { return paneltest::ShotPixel(shot_, x, y); }
  static bool Near(uint32_t a, uint32_t b) { return paneltest::NearRgb(a, b); }
  static int Count(int x0, int y0, int w, int h, uint32_t rgb) { return paneltest::CountNear(shot_, x0, y0, w, h, rgb); }
  static fs::path dir_;
  static int status_;
  static SDL_Surface *shot_;
};
fs::path ListsDemo::dir_;
int ListsDemo::status_ = -1;
SDL_Surface *ListsDemo::shot_ = nullptr;

// Lists at (20, 50), (410, 50), (20, 270), (410, 270); rows 24 high, the
// header row first; data areas 354 x 184 (upper) and 354 x 174 (lower).
constexpr uint32_t kHeader = 0x2A3442, kGrid = 0x3A4656, kSelect = 0x40607A, kText = 0xE8EEF4, kOrange = 0xF0A020,
                   kCyan = 0x40C0F0, kBackground = 0x10161C;

TEST_F(ListsDemo, ShowsAlarmsSamplesFilesAndOperationRecords) {
  ASSERT_EQ(status_, 0) << "panelsim log in " << dir_;
  ASSERT_NE(shot_, nullptr);
  ASSERT_EQ(shot_->w, 800);
  // Header rows, each mostly header colour under its texts.
  for (const auto &at : {std::pair<int, int>{20, 50}, {410, 50}, {20, 270}, {410, 270}})
    EXPECT_GT(Count(at.first, at.second, 350, 23, kHeader), 350 * 23 / 2) << at.first << "," << at.second;
  // Alarm list: the grid between "No." and "Date", the alarm's text in row 1.
  EXPECT_TRUE(Near(Pixel(60, 150), kGrid)) << std::hex << Pixel(60, 150);
  EXPECT_TRUE(Near(Pixel(30, 150), kBackground));
  EXPECT_GT(Count(260, 75, 110, 24, kOrange), 20) << "the alarm's text";
  // Sample list: ramp and level values in the rows.
  EXPECT_GT(Count(580, 75, 90, 150, kOrange), 30);
  EXPECT_GT(Count(670, 75, 90, 150, kCyan), 30);
  // File browser: entries, the third selected (row 3 of the view).
  EXPECT_GT(Count(20, 295, 354, 140, kText), 60);
  EXPECT_TRUE(Near(Pixel(340, 354), kSelect)) << std::hex << Pixel(340, 354);
  EXPECT_TRUE(Near(Pixel(340, 330), kBackground));
  // Operation records: none yet, only the header's texts.
  EXPECT_EQ(Count(410, 295, 354, 140, kText), 0);
  EXPECT_GT(Count(410, 270, 354, 24, kText), 10) << "header texts in the element's colour";
}

}  // namespace
