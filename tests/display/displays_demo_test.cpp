// The display widgets demo project (examples/displays) through panelsim:
// headless, on an 800 x 480 16-bit screen, for three seconds; the
// screenshot shows every widget of the page at points computed from the
// page file, and its QR code decodes (zbarimg) to the fixed address.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_program.h"
#include "tests/support/demo_run.h"
#include "tests/support/run_tool.h"
#include "widgets/interactive/interactive.h"

namespace fs = std::filesystem;

namespace {

using paneltest::SourceDir;

// The media player box talks to a player block of its own (of this process),
// removed afterwards.
key_t PlayerKey() { return static_cast<key_t>(0x5B000000u | (static_cast<unsigned>(getpid()) & 0xFFFFFFu)); }


class DisplaysDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run_ = std::make_unique<paneltest::DemoRun>("displays_demo");
    char key[16];
    snprintf(key, sizeof key, "%X", static_cast<unsigned>(PlayerKey()));
    status_ = run_->Panelsim({"--headless", "--modbus-port", "0", "--run-for", "3000", "--screenshot",
                              run_->File("shot.png"), SourceDir() + "/examples/displays"},
                             "log.txt", {{"PANEL_MEDIA_SHM_KEY", key}});
    run_->Load({"shot.png"});
    const int id = shmget(PlayerKey(), 0, 0);
    if (id >= 0) shmctl(id, IPC_RMID, nullptr);
  }
  static void TearDownTestSuite() { run_.reset(); }
  static uint32_t Pixel(int x, int y) { return run_->Pixel(x, y); }
  static bool Near(uint32_t a, uint32_t b) { return paneltest::NearRgb(a, b); }
  static int Count(int x0, int y0, int w, int h, uint32_t rgb) { return run_->Count(x0, y0, w, h, rgb); }
  // The area as a BMP read by zbarimg; its text.
  static std::string Decode(int x, int y, int w, int h) {
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        static_cast<Uint32 *>(s->pixels)[j * s->pitch / 4 + i] = Pixel(x + i, y + j);
    const std::string file = run_->File("qr.bmp");
    SDL_SaveBMP(s, file.c_str());
    SDL_FreeSurface(s);
    std::string out = paneltest::RunTool({"/usr/bin/zbarimg", "--raw", "-q", file}, nullptr, false);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  static std::unique_ptr<paneltest::DemoRun> run_;
  static int status_;
};
std::unique_ptr<paneltest::DemoRun> DisplaysDemo::run_;
int DisplaysDemo::status_ = -1;

TEST_F(DisplaysDemo, RunsAndShowsEveryWidget) {
  ASSERT_EQ(status_, 0) << run_->Read("log.txt");
  ASSERT_NE(run_->Shot(), nullptr);
  ASSERT_EQ(run_->Shot()->w, 800);
  // Text (20, 50, 240 x 40) on its rounded box, with its white text.
  EXPECT_TRUE(Near(Pixel(140, 53), 0x2060A0)) << std::hex << Pixel(140, 53);
  EXPECT_TRUE(Near(Pixel(20, 50), 0x1C232C)) << "rounded corner";
  EXPECT_GT(Count(20, 50, 240, 40, 0xFFFFFF), 40);
  // Multi-text (280, 50): one of its three colours.
  EXPECT_TRUE(Near(Pixel(283, 53), 0x30B050) || Near(Pixel(283, 53), 0xE0A020) || Near(Pixel(283, 53), 0xE04040));
  // Clock (500, 50, 280 x 40): a line of text.
  EXPECT_GT(Count(500, 50, 280, 40, 0xE8EEF4), 40);
  // Date-time editor (20, 110, 360 x 36): its fields are drawn.
  EXPECT_LT(Count(20, 110, 300, 36, 0x1C232C), 300 * 36 / 4);
  // Lines: the diagonal's middle, the vertical line.
  EXPECT_GT(Count(455, 132, 10, 15, 0xF0C020), 8) << "the diagonal near (460, 139)";
  EXPECT_TRUE(Near(Pixel(560, 140), 0x40C0F0));
  // Pipes: liquid in the last colour of each (the sine is above both lists).
  EXPECT_GT(Count(20, 170, 360, 30, 0x1040A0), 1000);
  EXPECT_GT(Count(400, 190, 30, 200, 0x20A060), 1000);
  // Selector (20, 220): its box and the text of item "Auto".
  EXPECT_TRUE(Near(Pixel(22, 222), 0x2A3442));
  EXPECT_GT(Count(20, 220, 200, 36, 0xFFFFFF), 15);
  // PNG image unscaled at (240, 220): red left half, green right half.
  EXPECT_TRUE(Near(Pixel(245, 240), 0xE04040));
  EXPECT_TRUE(Near(Pixel(275, 240), 0x40E040));
  // The picture scaled to 80 x 40: its green half on the right.
  EXPECT_TRUE(Near(Pixel(370, 240), 0x40E040));
  // Data group (20, 280, 360 x 180): grid lines.
  EXPECT_TRUE(Near(Pixel(200, 280 + 45), 0x2E3A48));
  // Media player box.
  EXPECT_TRUE(Near(Pixel(515, 340), 0xEEEEEE));
  // QR code (600, 180, 180 x 180) of the empty register.
  EXPECT_EQ(Decode(600, 180, 180, 180), QRCODE_DEFAULT_TEXT);
}

}  // namespace
