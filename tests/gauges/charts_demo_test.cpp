// The charts demo project (examples/charts) through panelsim: headless, on
// an 800 x 480 16-bit screen, for three seconds of simulated device values
// and sampling; the screenshot shows every widget of the page at points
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


class ChartsDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run_ = std::make_unique<paneltest::DemoRun>("charts_demo");
    status_ = run_->Panelsim({"--headless", "--modbus-port", "0", "--run-for", "3000", "--screenshot",
                              run_->File("shot.png"), SourceDir() + "/examples/charts"});
    run_->Load({"shot.png"});
  }
  static void TearDownTestSuite() { run_.reset(); }
  static uint32_t Pixel(int x, int y) { return run_->Pixel(x, y); }
  static bool Near(uint32_t a, uint32_t b) { return paneltest::NearRgb(a, b); }
  static int Count(int x0, int y0, int w, int h, uint32_t rgb) { return run_->Count(x0, y0, w, h, rgb); }
  static std::unique_ptr<paneltest::DemoRun> run_;
  static int status_;
};
std::unique_ptr<paneltest::DemoRun> ChartsDemo::run_;
int ChartsDemo::status_ = -1;

TEST_F(ChartsDemo, RunsAndShowsEveryWidget) {
  ASSERT_EQ(status_, 0) << run_->Read("log.txt");
  ASSERT_NE(run_->Shot(), nullptr);
  ASSERT_EQ(run_->Shot()->w, 800);
  // Meter (20, 50, 200 x 200): R 99 around (120, 150); the rim ring R-10 .. R at the top.
  EXPECT_TRUE(Near(Pixel(120, 150 - 99 + 4), 0x5A6472)) << std::hex << Pixel(120, 55);
  EXPECT_GT(Count(20, 50, 200, 200, 0xF0C020), 30) << "the pointer";
  // Bar (240, 50, 36 x 200): its outline, and the bar or its empty part inside.
  EXPECT_TRUE(Near(Pixel(240, 150), 0x8090A0));
  EXPECT_GT(Count(241, 51, 34, 198, 0x2080F0) + Count(241, 51, 34, 198, 0x2A3442), 34 * 198 * 8 / 10);
  // Scale (280, 50): its baseline.
  EXPECT_TRUE(Near(Pixel(280, 150), 0xC0C8D0));
  // Pie (530, 50, 200 x 200) with an empty centre of 30 around (630, 150): page colour there.
  EXPECT_TRUE(Near(Pixel(630, 150), 0x1C232C));
  EXPECT_GT(Count(530, 50, 200, 200, 0xF0A020) + Count(530, 50, 200, 200, 0x2080F0), 20000);
  // Trend (20, 275): the plot's fill and the level curve over at least a few samples.
  EXPECT_GT(Count(20, 275, 460, 195, 0x10161C), 40000);
  EXPECT_GT(Count(20, 275, 460, 195, 0x40C0F0), 8) << "level curve";
  // XY (500, 275, 280 x 150): background and the ring's curve.
  EXPECT_TRUE(Near(Pixel(770, 420), 0x10161C));
  EXPECT_GT(Count(500, 275, 280, 150, 0x40C0F0), 2);
  // Alarm bar (500, 435, 280 x 34): its background and a line of text.
  EXPECT_TRUE(Near(Pixel(502, 437), 0x3A1C1C));
  EXPECT_GT(Count(500, 435, 280, 34, 0xFFE0E0), 20);
}

}  // namespace
