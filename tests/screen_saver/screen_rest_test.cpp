// The screen saver on the fake clock, with the backlight port as a
// pseudo-terminal and the pictures checked on the (headless) video surface.
//
// Case groups:
//  1. State machine: awake -> resting after the timeout (3 ms early), the
//     pictures in turn every `duration`, pause, force, wake on input.
//  2. Pictures are loaded when shown: at most one is held.
//  3. Settings: timeout rules, clamping, missing pictures, no pictures with
//     a bright rest level (never rests) or a dim one (dims only).
//  4. Backlight frames: one per level change, "/dev/ttyS5" preferred, a
//     panel without a port gives up until the next start.
#include <SDL.h>

#include <string>

#include "runtime/services/backlight.h"
#include "runtime/services/screen_rest.h"
#include "runtime/services/service_hooks.h"
#include "tests/maintenance/pty_port.h"
#include "tests/screen_saver/project_files.h"
#include "tests/support/fake_clock.h"
#include "windowing/sdl_screen.h"

namespace paneltest {
namespace {

// Builds the screen-saver XML: expired, brightness and duration become attributes, and the picture
// elements go inside. The tests pass the result to ProjectRuntime::Start or write it over
// saver.xml.
std::string Saver(int expired, int brightness, int duration, const std::string &pictures) {
  return "<?xml version=\"1.0\"?><root><screensaver expired=\"" + std::to_string(expired) + "\" brightness=\"" +
         std::to_string(brightness) + "\" duration=\"" + std::to_string(duration) + "\">" + pictures +
         "</screensaver></root>";
}

// Both paths name BMPs that Start writes. a_missing_picture_is_skipped puts an entry with a
// missing file and one without a path around these, and picnum still comes out as 2.
const std::string kTwoPictures = "<pic1 path=\"img/red.bmp\"/><pic2 path=\"img/green.bmp\"/>";

// The expected backlight frame, hex-encoded: four fixed bytes, then the level, then the level plus
// 7. For level 30 the last two bytes are 0x1E and 0x25.
std::string BacklightFrame(int level) {
  const char f[6] = {'\x5A', '\xA5', '\x03', '\x04', static_cast<char>(level), static_cast<char>(level + 7)};
  return Hex(std::string(f, 6));
}

// clock_ is declared first, so it is destroyed last, after the runtime and the port are gone.
class ScreenRest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(0, SDL_InitDC()); }
  // The runtime is stopped before SDL_UnInitDC, so the saver's pictures and surfaces are released
  // while the video side still exists.
  void TearDown() override {
    project_.Stop();
    SDL_UnInitDC();
  }
  // Writes a one-colour BMP under the project folder.
  void Picture(const std::string &name, Uint8 r, Uint8 g, Uint8 b) {
    // A 16x16, 24-bit surface whose masks put red in the high byte. The fill colour is mapped
    // through that format.
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 16, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
    // Writing an empty file first makes the path exist under the temporary root. SDL_SaveBMP then
    // replaces it with the picture.
    root().WriteFile(PROJECT_FOLDER "/" + name, "");
    SDL_SaveBMP(s, root().At(PROJECT_FOLDER "/" + name).c_str());
    SDL_FreeSurface(s);
  }
  // The order matters: pictures first, then the pseudo-terminal on COPROCESSOR_PORT, then the
  // runtime. This way the port already exists when the backlight first looks for one. Pass
  // pictures=false to test a project whose picture files are absent.
  void Start(const std::string &saverXml, bool pictures = true) {
    if (pictures) {
      Picture("img/red.bmp", 255, 0, 0);
      Picture("img/green.bmp", 0, 255, 0);
    }
    backlight_ = std::make_unique<PtyPort>(root().path(), COPROCESSOR_PORT);
    ASSERT_TRUE(backlight_->ok());
    project_.Start("", saverXml);
  }
  const TempRoot &root() const { return project_.root(); }

  // Colour of the middle of the video surface, as "r,g,b".
  static std::string ScreenColour() {
    SDL_Surface *v = SDL_GetVideoSurface();
    if (!v) return "no video";
    SDL_LockSurface(v);
    // Finds the middle pixel by going h/2 rows down by pitch and w/2 columns across by bytes per
    // pixel. Only BytesPerPixel bytes are copied into the zeroed pixel, then decoded through the
    // surface format.
    const Uint8 *p = static_cast<const Uint8 *>(v->pixels) + (v->h / 2) * v->pitch + (v->w / 2) * v->format->BytesPerPixel;
    Uint32 pixel = 0;
    memcpy(&pixel, p, v->format->BytesPerPixel);
    SDL_UnlockSurface(v);
    Uint8 r, g, b;
    SDL_GetRGB(pixel, v->format, &r, &g, &b);
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
  }
  // Loaded pictures.
  static int LoadedPictures() {
    int n = 0;
    // Counts the non-null entries among the first picnum slots. The tests expect at most one to be
    // loaded at a time.
    for (int i = 0; i < gScreenRest.picnum; ++i) n += gScreenRest.pics[i] != nullptr;
    return n;
  }
  std::string Frames() { return Hex(backlight_->Drain()); }

  FakeClock clock_;
  ProjectRuntime project_;
  std::unique_ptr<PtyPort> backlight_;
};

TEST_F(ScreenRest, rests_after_the_timeout_shows_pictures_in_turn_and_wakes_on_input) {
  Start(Saver(10, 30, 5, kTwoPictures));
  ASSERT_EQ(10, gScreenRest.timeout);
  ASSERT_EQ(2, gScreenRest.picnum);
  EXPECT_EQ(0, LoadedPictures());
  wakeupScreen();  // the last input: now

  clock_.Advance(9996);
  screenRestProcess(0);
  EXPECT_EQ(1, gScreenRest.screen_on) << "4 ms before the timeout";
  clock_.Advance(1);
  screenRestProcess(0);
  ASSERT_EQ(0, gScreenRest.screen_on) << "3 ms early is close enough";
  // Resting sends exactly one frame, carrying the configured rest level 30.
  EXPECT_EQ(BacklightFrame(30), Hex(backlight_->Read(6)));
  EXPECT_EQ("255,0,0", ScreenColour());
  EXPECT_EQ(1, LoadedPictures());
  EXPECT_NE(nullptr, gScreenRest.pics[0]);

  // A duration of 5 means 5000 ms. After 4999 ms the first picture is still shown, and the next
  // millisecond moves to the second.
  clock_.Advance(4999);
  screenRestProcess(0);
  EXPECT_EQ("255,0,0", ScreenColour());
  clock_.Advance(1);
  screenRestProcess(0);
  EXPECT_EQ("0,255,0", ScreenColour());
  EXPECT_EQ(1, LoadedPictures());
  EXPECT_EQ(nullptr, gScreenRest.pics[0]) << "the picture shown before is freed";
  EXPECT_EQ("", Frames()) << "the rest level is sent once";

  clock_.Advance(5000);
  screenRestProcess(0);
  EXPECT_EQ("255,0,0", ScreenColour()) << "round again";

  // While pause is non-zero, 20 s pass with no change of picture. The first call after clearing it
  // advances exactly one picture, not four.
  gScreenRest.pause = 2;  // the media widget
  clock_.Advance(20000);
  screenRestProcess(0);
  EXPECT_EQ("255,0,0", ScreenColour());
  gScreenRest.pause = 0;
  screenRestProcess(0);
  EXPECT_EQ("0,255,0", ScreenColour());

  SDL_FillRect(SDL_GetVideoSurface(), nullptr, 0);
  screenRestProcess(1);  // force: the picture shown last, again
  EXPECT_EQ("0,255,0", ScreenColour());

  // Drawing blue on the windows' surface and then waking must show blue on the video surface. It
  // must also send full level 100 and free the picture.
  SDL_Surface *draw = SDL_GetScreenSurface();
  SDL_FillRect(draw, nullptr, SDL_MapRGB(draw->format, 0, 0, 255));
  EXPECT_EQ(1, wakeupScreen());
  EXPECT_EQ(1, gScreenRest.screen_on);
  EXPECT_EQ("0,0,255", ScreenColour()) << "the windows come back";
  EXPECT_EQ(BacklightFrame(100), Hex(backlight_->Read(6)));
  EXPECT_EQ(0, LoadedPictures());
  EXPECT_EQ(0, wakeupScreen()) << "already awake";
  EXPECT_EQ(static_cast<uint32_t>(clock_.Now()), gScreenRest.lastOperationT);

  clock_.Advance(9000);
  screenRestProcess(0);
  EXPECT_EQ(1, gScreenRest.screen_on) << "the input restarted the count";
}

TEST_F(ScreenRest, a_missing_picture_is_skipped) {
  Start(Saver(10, 30, 5, "<a path=\"img/none.bmp\"/>" + kTwoPictures + "<b/>"));
  EXPECT_EQ(2, gScreenRest.picnum);
}

TEST_F(ScreenRest, no_pictures_and_a_dim_level_only_dims) {
  // pictures=false means no BMP files are written. With a level of 20 the saver still rests and
  // dims, but has nothing to draw.
  Start(Saver(10, 20, 5, ""), false);
  ASSERT_EQ(10, gScreenRest.timeout);
  ASSERT_EQ(0, gScreenRest.picnum);
  wakeupScreen();
  clock_.Advance(10000);
  screenRestProcess(0);
  screenRestProcess(1);
  EXPECT_EQ(0, gScreenRest.screen_on);
  EXPECT_EQ(BacklightFrame(20), Hex(backlight_->Read(6)));
  clock_.Advance(5000);
  screenRestProcess(0);  // no picture to advance to, nothing divides by zero
  EXPECT_EQ(1, wakeupScreen());
  EXPECT_EQ(BacklightFrame(100), Hex(backlight_->Read(6)));
}

// One reload: the three settings written to saver.xml, whether pictures are listed, and the values
// the runtime is expected to store.
struct SettingsCase {
  int expired, brightness, duration;
  bool pictures;
  int timeout, storedBrightness, storedDuration;
};

TEST_F(ScreenRest, settings_are_checked) {
  // Out-of-range timeouts (5, 1000001) store -2, while 0 and -1 are kept. Brightness is clamped to
  // 0..100 and duration to 5..1000000. With no pictures, brightness 90 stores timeout -3, while 80
  // keeps 60.
  const SettingsCase cases[] = {
      {5, 50, 10, true, -2, 50, 10},           {0, 50, 10, true, 0, 50, 10},
      {10, 50, 10, true, 10, 50, 10},          {1000000, 50, 10, true, 1000000, 50, 10},
      {1000001, 50, 10, true, -2, 50, 10},     {-1, 50, 10, true, -1, 50, 10},
      {60, 150, 1, true, 60, 100, 5},          {60, -4, 2000000, true, 60, 0, 1000000},
      {60, 90, 10, false, -3, 90, 10},         {60, 80, 10, false, 60, 80, 10},
  };
  // The runtime is started once by hand. Each case then rewrites saver.xml and reloads it through
  // InitHMIScreenRest without restarting.
  Picture("img/red.bmp", 255, 0, 0);
  Picture("img/green.bmp", 0, 255, 0);
  backlight_ = std::make_unique<PtyPort>(root().path(), COPROCESSOR_PORT);
  project_.Start("", Saver(60, 50, 10, kTwoPictures));
  for (const SettingsCase &c : cases) {
    root().WriteFile(PROJECT_FOLDER "/saver.xml", Saver(c.expired, c.brightness, c.duration, c.pictures ? kTwoPictures : ""));
    ASSERT_EQ(0, InitHMIScreenRest());
    EXPECT_EQ(c.timeout, gScreenRest.timeout) << c.expired;
    EXPECT_EQ(c.storedBrightness, gScreenRest.brightness) << c.brightness;
    EXPECT_EQ(c.storedDuration, gScreenRest.duration) << c.duration;
  }
}

TEST_F(ScreenRest, a_timeout_that_is_not_positive_never_rests) {
  // Timeout 5 is stored as -2, so even 100000 s later the screen stays on and no frame is sent.
  Start(Saver(5, 30, 5, kTwoPictures));
  ASSERT_EQ(-2, gScreenRest.timeout);
  clock_.Advance(100000000);
  screenRestProcess(0);
  EXPECT_EQ(1, gScreenRest.screen_on);
  EXPECT_EQ("", Frames());
}

TEST_F(ScreenRest, a_missing_file_leaves_the_saver_off) {
  // An empty string means Start writes no saver.xml. The timeout is then -1, the screen stays on,
  // and duration keeps its default of 600.
  Start("");
  EXPECT_EQ(-1, gScreenRest.timeout);
  EXPECT_EQ(1, gScreenRest.screen_on);
  EXPECT_EQ(600, gScreenRest.duration);
}

// ---- 4. backlight frames ------------------------------------------------------

TEST_F(ScreenRest, the_same_level_twice_sends_one_frame) {
  Start(Saver(60, 50, 10, kTwoPictures));
  EXPECT_EQ(0, setScreenBrightness(40));
  EXPECT_EQ(0, setScreenBrightness(40));
  // Reading 12 bytes takes exactly the two frames for 40 and 0. The repeated 40 sends nothing, and
  // Frames confirms nothing follows.
  EXPECT_EQ(0, setScreenBrightness(0));
  EXPECT_EQ(BacklightFrame(40) + " " + BacklightFrame(0), Hex(backlight_->Read(12)));
  EXPECT_EQ("", Frames());
}

TEST_F(ScreenRest, ttyS5_is_preferred_when_the_panel_has_it) {
  Start(Saver(60, 50, 10, kTwoPictures));
  // A second pseudo-terminal is opened at /dev/ttyS5. After CleanHMIScreenRest, the next level
  // goes there, and the coprocessor port stays silent.
  PtyPort s5(root().path(), "/dev/ttyS5");
  ASSERT_TRUE(s5.ok());
  CleanHMIScreenRest();  // the port is chosen again
  EXPECT_EQ(0, setScreenBrightness(70));
  EXPECT_EQ(BacklightFrame(70), Hex(s5.Read(6)));
  EXPECT_EQ("", Frames());
}

TEST_F(ScreenRest, without_a_port_the_backlight_gives_up_until_the_next_start) {
  Start(Saver(60, 50, 10, kTwoPictures));
  // Dropping the pseudo-terminal removes the port, so the first send after the clean fails. It
  // keeps failing after the port returns, until CleanHMIScreenRest makes the runtime choose a port
  // again.
  backlight_.reset();
  CleanHMIScreenRest();
  EXPECT_EQ(-1, setScreenBrightness(70));
  backlight_ = std::make_unique<PtyPort>(root().path(), COPROCESSOR_PORT);
  EXPECT_EQ(-1, setScreenBrightness(60)) << "failed for good";
  CleanHMIScreenRest();
  EXPECT_EQ(0, setScreenBrightness(60));
  EXPECT_EQ(BacklightFrame(60), Hex(backlight_->Read(6)));
}

}  // namespace
}  // namespace paneltest
