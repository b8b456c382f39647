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
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_program.h"
#include "tests/support/demo_run.h"

namespace fs = std::filesystem;

namespace {

using paneltest::SourceDir;


class ListsDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run_ = std::make_unique<paneltest::DemoRun>("lists_demo");
    status_ = run_->Panelsim({"--headless", "--modbus-port", "0", "--run-for", "3000", "--session",
                              SourceDir() + "/examples/lists/lists.session", "--screenshot", run_->File("shot.png"),
                              SourceDir() + "/examples/lists"});
    run_->Load({"shot.png"});
  }
  static void TearDownTestSuite() { run_.reset(); }
  static uint32_t Pixel(int x, int y) { return run_->Pixel(x, y); }
  static bool Near(uint32_t a, uint32_t b) { return paneltest::NearRgb(a, b); }
  static int Count(int x0, int y0, int w, int h, uint32_t rgb) { return run_->Count(x0, y0, w, h, rgb); }
  static std::unique_ptr<paneltest::DemoRun> run_;
  static int status_;
};
std::unique_ptr<paneltest::DemoRun> ListsDemo::run_;
int ListsDemo::status_ = -1;

// Lists at (20, 50), (410, 50), (20, 270), (410, 270); rows 24 high, the
// header row first; data areas 354 x 184 (upper) and 354 x 174 (lower).
constexpr uint32_t kHeader = 0x2A3442, kGrid = 0x3A4656, kSelect = 0x40607A, kText = 0xE8EEF4, kOrange = 0xF0A020,
                   kCyan = 0x40C0F0, kBackground = 0x10161C;

TEST_F(ListsDemo, ShowsAlarmsSamplesFilesAndOperationRecords) {
  ASSERT_EQ(status_, 0) << run_->Read("log.txt");
  ASSERT_NE(run_->Shot(), nullptr);
  ASSERT_EQ(run_->Shot()->w, 800);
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
