// The input demo project (examples/inputs) run by panelsim, headless, driven
// by --tap and a real Modbus client, checked by register reads and pixels of
// the screenshot:
//   1. typing 42.5 on the keypad of the x0.1 set point writes 425; a
//      temperature above its limit shows in the warning colour; the keypad
//      is gone after Enter;
//   2. a typed operator name appears in the text field; a keypad left open
//      is on the screenshot below its field.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_program.h"
#include "tests/support/demo_run.h"

namespace fs = std::filesystem;

namespace {

using paneltest::SourceDir;

// Pixels in the rectangle whose red is high and green and blue low (text
// drawn in a red warning colour, antialiased edges included).
int Count(SDL_Surface *s, int x0, int y0, int w, int h, bool (*match)(uint32_t)) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += match(paneltest::ShotPixel(s, x, y)) ? 1 : 0;
  return n;
}
bool Reddish(uint32_t c) { return (c >> 16) > 0xC0 && ((c >> 8) & 0xFF) < 0x80 && (c & 0xFF) < 0x80; }
bool Whitish(uint32_t c) { return (c >> 16) > 0xC0 && ((c >> 8) & 0xFF) > 0xC0 && (c & 0xFF) > 0xC0; }

std::string Tap(int x, int y, int ms) { return std::to_string(x) + "," + std::to_string(y) + "@" + std::to_string(ms); }

class InputDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("input_demo." + std::to_string(getpid()) + "." +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::vector<std::string> Args(int runMs, const std::string &png, int port) {
    return {"--headless", "--run-for", std::to_string(runMs), "--screenshot", png, "--modbus-port",
            std::to_string(port), "--root", (dir_ / "root").string()};
  }
  fs::path dir_;
};

// Page geometry (examples/inputs/pages/inputs.page, keyboard.xml): the set
// point at (40, 70, 160, 40) opens its 4 x 4 keypad of 40-pixel keys below
// it at (40, 110).
constexpr int kPadX = 40, kPadY = 110;
int KeyX(int col) { return kPadX + 40 * col + 20; }
int KeyY(int row) { return kPadY + 40 * row + 20; }
constexpr uint32_t kBackground = 0x1C232C, kBorder = 0x8090A0;

TEST_F(InputDemo, KeypadEntryWritesTheRegisterAndWarningsShow) {
  const int port = paneltest::FreeLoopbackPort();
  ASSERT_GT(port, 0);
  const std::string png = (dir_ / "shot.png").string();
  std::vector<std::string> args = Args(5000, png, port);
  // 4 2 . 5 Enter on the set point's keypad.
  const int taps[][2] = {{KeyX(0), KeyY(1)}, {KeyX(1), KeyY(0)}, {KeyX(2), KeyY(3)}, {KeyX(1), KeyY(1)},
                         {KeyX(3), KeyY(3)}};
  args.push_back("--tap");
  args.push_back(Tap(120, 90, 1500));
  int at = 1800;
  for (const auto &t : taps) {
    args.push_back("--tap");
    args.push_back(Tap(t[0], t[1], at));
    at += 250;
  }
  args.push_back(SourceDir() + "/examples/inputs");
  const pid_t pid = paneltest::StartPanelsim(args, (dir_ / "out.txt").string());
  ASSERT_GT(pid, 0);

  modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
  ASSERT_NE(ctx, nullptr);
  bool connected = false;
  for (int i = 0; i < 500 && !connected; ++i) {
    connected = modbus_connect(ctx) == 0;
    if (!connected) usleep(20000);
  }
  ASSERT_TRUE(connected) << paneltest::ReadText((dir_ / "out.txt").string());
  EXPECT_EQ(1, modbus_write_register(ctx, 18, 150));  // above the temperature limit
  uint16_t setpoint = 0;
  for (int i = 0; i < 250 && setpoint != 425; ++i) {
    ASSERT_EQ(1, modbus_read_registers(ctx, 16, 1, &setpoint));
    if (setpoint != 425) usleep(20000);
  }
  EXPECT_EQ(425, setpoint) << "42.5 typed on a x0.1 field is 425 in the register";
  modbus_close(ctx);
  modbus_free(ctx);
  ASSERT_EQ(0, paneltest::WaitPanelsim(pid)) << paneltest::ReadText((dir_ / "out.txt").string());

  SDL_Surface *s = IMG_Load(png.c_str());
  ASSERT_NE(s, nullptr) << IMG_GetError();
  EXPECT_EQ(kBorder, paneltest::ShotPixel(s, 40, 70)) << "the set point's frame";
  EXPECT_EQ(kBackground, paneltest::ShotPixel(s, KeyX(1), KeyY(2))) << "the keypad closed after Enter";
  EXPECT_GT(Count(s, 441, 71, 158, 38, Reddish), 10) << "150 above the limit shows in the warning colour";
  EXPECT_EQ(0, Count(s, 41, 71, 158, 38, Reddish)) << "the set point is inside its range";
  EXPECT_GT(Count(s, 41, 71, 158, 38, Whitish), 10) << "the set point shows its value";
  SDL_FreeSurface(s);
}

TEST_F(InputDemo, TypedNameShowsAndAnOpenKeypadIsDrawn) {
  const std::string png = (dir_ / "shot.png").string();
  std::vector<std::string> args = Args(3500, png, 0);
  // The name field (40, 340, 300, 40) opens the 320 x 128 letter keypad
  // above it at (40, 212): h, i, Enter; then the hex field's keypad opens
  // and stays open.
  const int kbY = 212;
  const int taps[][2] = {{190, 360},                    // the name field
                         {40 + 5 * 32 + 16, kbY + 48},  // h
                         {40 + 7 * 32 + 16, kbY + 16},  // i
                         {40 + 272 + 24, kbY + 80},     // Enter
                         {320, 90}};                    // the hex field
  int at = 1200;
  for (const auto &t : taps) {
    args.push_back("--tap");
    args.push_back(Tap(t[0], t[1], at));
    at += 300;
  }
  args.push_back(SourceDir() + "/examples/inputs");
  const pid_t pid = paneltest::StartPanelsim(args, (dir_ / "out.txt").string());
  ASSERT_EQ(0, paneltest::WaitPanelsim(pid)) << paneltest::ReadText((dir_ / "out.txt").string());
  SDL_Surface *s = IMG_Load(png.c_str());
  ASSERT_NE(s, nullptr) << IMG_GetError();
  EXPECT_GT(Count(s, 41, 341, 298, 38, Whitish), 10) << "the name written and shown again";
  // The hex field's keypad below it at (240, 110): the face of key "5".
  EXPECT_EQ(0xF8F8F8u, paneltest::ShotPixel(s, 240 + 40 + 36, 110 + 40 + 36));
  EXPECT_EQ(0x606060u, paneltest::ShotPixel(s, 240, 110)) << "key outline";
  SDL_FreeSurface(s);
}

}  // namespace
