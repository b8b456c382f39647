// The media player widget with the fake player process: the requests that
// preparing, the control codes, a double click, the screen saver and
// closing the page send, as the player received them; the screen saver
// held still while video plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/registers.h"
#include "runtime/services/screen_rest.h"
#include "tests/interactive/player_support.h"
#include "tests/widgets/widget_harness.h"
#include "widgets/interactive/interactive.h"
#include "windowing/sdl_msgqueue.h"

using namespace widgettest;
using paneltest::ParamDef;
using paneltest::WidgetDef;

namespace {

uint32_t On16(uint32_t rgb) {
  const uint32_t r = (rgb >> 19) & 31, g = (rgb >> 10) & 63, b = (rgb >> 3) & 31;
  return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

const HmiAddress kCmd = HmiMakeAddress(0, LOCAL_4X_U16, 500);
const HmiAddress kStatus = HmiMakeAddress(0, LOCAL_4X_U16, 501);

class MediaPlayer : public WidgetHarness {
 protected:
  void SetUp() override {
    key_ = playertest::UsePrivateKey();
    dir_ = std::filesystem::temp_directory_path() / ("media." + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    clip_ = (dir_ / "clip.mp4").string();
    std::ofstream(clip_) << "x";
    gScreenRest.screen_on = 1;
    gScreenRest.pause = 0;
    Start();
  }
  void TearDown() override {
    WidgetHarness::TearDown();
    playertest::RemoveBlock(key_);
    std::filesystem::remove_all(dir_);
    gScreenRest.screen_on = 1;
    gScreenRest.pause = 0;
  }
  void Pump(HSDLWND w) {
    SDL_SendMessage(w, SDL_MSG_TIMER, 1003, 0);
    RunUntilIdle();
  }
  std::vector<std::string> Expect(playertest::FakePlayer &p, HSDLWND w, size_t n) {
    return p.WaitFor(n, [&] { Pump(w); });
  }
  key_t key_ = 0;
  std::filesystem::path dir_;
  std::string clip_;
};

TEST_F(MediaPlayer, PreparesControlsAndCloses) {
  playertest::FakePlayer player((dir_ / "log").string());
  char caddr[16], paddr[16];
  snprintf(caddr, sizeof caddr, "x%X", kCmd);
  snprintf(paddr, sizeof paddr, "x%X", kStatus);
  WidgetDef d;
  d.params = {ParamDef{"channel", "2"}, ParamDef{"caddr", caddr}, ParamDef{"paddr", paddr},
              ParamDef{"urlpath0", clip_.c_str()}, ParamDef{"urlpath3", "rtsp://cam/3"},
              ParamDef{"urlpath2", "/no/such/file.mp4"}};
  HtmlElement *e = host().AddWidget(page(), d);
  HSDLWND w = CreateWidget(HMI_MEDIAPLAYER_CLASS, e, 7, 40, 30, 200, 100);
  ASSERT_NE(w, 0u);
  RunUntilIdle();
  EXPECT_EQ(GetRegisterIntValue(kCmd, -1), 100u);
  EXPECT_EQ(GetRegisterIntValue(kStatus, -1), 0xFFFFu);
  EXPECT_EQ(Pixel(140, 80), On16(0xEEEEEE)) << "the box";
  EXPECT_EQ(Pixel(40, 30), On16(0x808080)) << "its frame";

  std::vector<std::string> l = Expect(player, w, 4);
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0], "2|open");
  EXPECT_EQ(l[1], "2|set rotate:0");
  EXPECT_EQ(l[2], "2|set disprect:40 30 200 100");
  EXPECT_EQ(l[3], "2|set url:" + clip_);

  // Control code 1: play when the channel is not playing, else pause.
  SDL_SendMessage(w, SDL_MSG_KEY_UP, 1, 0);
  l = Expect(player, w, 5);
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[4], "2|play");
  SDL_SendMessage(w, SDL_MSG_KEY_UP, 1, 0);
  SDL_SendMessage(w, SDL_MSG_KEY_UP, 14, 0);
  l = Expect(player, w, 7);
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[5], "2|pause");
  EXPECT_EQ(l[6], "2|capture") << "no \"urlpath1\": no argument";

  // A double click at the bottom right plays "urlpath3".
  SDL_SendMessage(w, SDL_MSG_MOUSE_LDBLCLK, (static_cast<SDL_WPARAM>(40 + 190) << 16) | (30 + 90), 0);
  l = Expect(player, w, 13);
  ASSERT_EQ(l.size(), 13u);
  EXPECT_EQ(l[7], "2|stop");
  EXPECT_EQ(l[8], "2|open");
  EXPECT_EQ(l[11], "2|set url:rtsp://cam/3");
  EXPECT_EQ(l[12], "2|set play speed:1");
  l = Expect(player, w, 14);
  EXPECT_EQ(l.back(), "2|play");

  // Bottom left names no file: prepared without an address, then played.
  SDL_SendMessage(w, SDL_MSG_MOUSE_LDBLCLK, (static_cast<SDL_WPARAM>(40 + 10) << 16) | (30 + 90), 0);
  l = Expect(player, w, 20);
  ASSERT_EQ(l.size(), 20u);
  for (size_t i = 14; i < 20; ++i) EXPECT_EQ(l[i].find("set url"), std::string::npos) << l[i];

  // The screen saver darkens the screen while playing: stop; the screen
  // returns: prepared again and resumed.
  gScreenRest.screen_on = 0;
  SDL_SendMessage(w, SDL_MSG_KEY_UP, 2, 0);  // refused while dark
  SDL_SendMessage(w, SDL_MSG_TIMER, MEDIA_TIMER_STATUS, 0);
  l = Expect(player, w, 21);
  ASSERT_EQ(l.size(), 21u);
  EXPECT_EQ(l[20], "2|stop");
  gScreenRest.screen_on = 1;
  SDL_SendMessage(w, SDL_MSG_TIMER, MEDIA_TIMER_STATUS, 0);
  l = Expect(player, w, 27);
  ASSERT_EQ(l.size(), 27u);
  EXPECT_EQ(l[21], "2|open");
  EXPECT_EQ(l[26], "2|play");

  // Closing the page: "close" once the player has taken the last request.
  volatile unsigned char *block = playertest::PeekBlock(key_);
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 5000 && block[0] != 0; ++i) usleep(1000);
  shmdt(const_cast<unsigned char *>(block));
  SDL_DestoryWindow(w);
  RunUntilIdle();
  l = Expect(player, mainWindow(), 28);
  ASSERT_EQ(l.size(), 28u);
  EXPECT_EQ(l[27], "2|close");
}

}  // namespace

namespace {

// The screen saver's slide show holds still (pause 2) from a "play" request
// until the video is paused, stopped (also by the saver darkening the
// screen), ends by itself, or the page closes.
TEST_F(MediaPlayer, PlayingVideoPausesTheScreenSaver) {
  playertest::FakePlayer player((dir_ / "log").string());
  volatile unsigned char *block = playertest::PeekBlock(key_);
  ASSERT_NE(block, nullptr);
  // Once the player has taken everything, a status check.
  auto settleAndCheck = [&](HSDLWND w, size_t lines) {
    ASSERT_EQ(Expect(player, w, lines).size(), lines);
    for (int i = 0; i < 5000 && block[0] != 0; ++i) usleep(1000);
    SDL_SendMessage(w, SDL_MSG_TIMER, MEDIA_TIMER_STATUS, 0);
    RunUntilIdle();
  };
  WidgetDef d;
  d.params = {ParamDef{"channel", "1"}, ParamDef{"urlpath0", clip_.c_str()}};
  HtmlElement *e = host().AddWidget(page(), d);
  HSDLWND w = CreateWidget(HMI_MEDIAPLAYER_CLASS, e, 9, 0, 0, 160, 120);
  ASSERT_NE(w, 0u);
  settleAndCheck(w, 4);
  EXPECT_EQ(gScreenRest.pause, 0) << "prepared, not playing";

  SDL_SendMessage(w, SDL_MSG_KEY_UP, 1, 0);  // play
  EXPECT_EQ(gScreenRest.pause, 2);
  settleAndCheck(w, 5);
  EXPECT_EQ(gScreenRest.pause, 2) << "the player reports it playing";
  SDL_SendMessage(w, SDL_MSG_KEY_UP, 2, 0);  // pause
  EXPECT_EQ(gScreenRest.pause, 0);
  SDL_SendMessage(w, SDL_MSG_KEY_UP, 4, 0);  // resume play
  EXPECT_EQ(gScreenRest.pause, 2);
  settleAndCheck(w, 7);
  EXPECT_EQ(gScreenRest.pause, 2) << "not yet seen playing: kept";

  // Playback ends by itself once it was seen running.
  SDL_SendMessage(w, SDL_MSG_KEY_UP, 1, 0);  // the channel is idle: play
  settleAndCheck(w, 8);
  EXPECT_EQ(player.Lines().back(), "1|play");
  EXPECT_EQ(gScreenRest.pause, 2);
  block[1026 + 2 * 1] = 0;  // the player finished the file
  SDL_SendMessage(w, SDL_MSG_TIMER, MEDIA_TIMER_STATUS, 0);
  EXPECT_EQ(gScreenRest.pause, 0);

  // The saver darkens the screen while video plays: stopped, unpaused, so
  // the slide show can start; the screen returns: playing again.
  SDL_SendMessage(w, SDL_MSG_KEY_UP, 1, 0);
  settleAndCheck(w, 9);
  EXPECT_EQ(gScreenRest.pause, 2);
  gScreenRest.screen_on = 0;
  SDL_SendMessage(w, SDL_MSG_TIMER, MEDIA_TIMER_STATUS, 0);
  settleAndCheck(w, 10);
  EXPECT_EQ(player.Lines().back(), "1|stop");
  EXPECT_EQ(gScreenRest.pause, 0);
  gScreenRest.screen_on = 1;
  SDL_SendMessage(w, SDL_MSG_TIMER, MEDIA_TIMER_STATUS, 0);
  EXPECT_EQ(gScreenRest.pause, 2);
  settleAndCheck(w, 16);
  EXPECT_EQ(player.Lines().back(), "1|play");

  // Closing the page ends the video.
  shmdt(const_cast<unsigned char *>(block));
  SDL_DestoryWindow(w);
  RunUntilIdle();
  EXPECT_EQ(gScreenRest.pause, 0);
}

TEST_F(MediaPlayer, AutoplayWaitsASecondAndStepsThroughTheDirectory) {
  playertest::FakePlayer player((dir_ / "log").string());
  const std::filesystem::path videos = dir_ / "videos";
  std::filesystem::create_directories(videos);
  for (const char *name : {"b.mp4", "a.mp4"}) std::ofstream(videos / name) << "x";
  const std::string a = (videos / "a.mp4").string(), b = (videos / "b.mp4").string();
  WidgetDef d;
  d.params = {ParamDef{"autoplay", "1"}, ParamDef{"channel", "1"}, ParamDef{"urlpath0", videos.c_str()}};
  HtmlElement *e = host().AddWidget(page(), d);
  HSDLWND w = CreateWidget(HMI_MEDIAPLAYER_CLASS, e, 8, 0, 0, 160, 120);
  ASSERT_NE(w, 0u);
  RunUntilIdle();
  EXPECT_TRUE(player.Lines().empty()) << "the start waits for its timer";
  SDL_SendMessage(w, SDL_MSG_TIMER, MEDIA_TIMER_START, 0);
  std::vector<std::string> l = Expect(player, w, 6);
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[3], "1|set url:" + a) << "the directory's first file";
  EXPECT_EQ(l[4], "1|set play speed:1");
  EXPECT_EQ(l[5], "1|play");
  // Next, next (wrapping to the first), previous.
  const struct {
    int code;
    const std::string &url;
  } steps[] = {{16, b}, {16, a}, {15, b}};
  size_t n = 6;
  for (const auto &s : steps) {
    SDL_SendMessage(w, SDL_MSG_KEY_UP, static_cast<SDL_WPARAM>(s.code), 0);
    n += 3;
    l = Expect(player, w, n);
    ASSERT_EQ(l.size(), n);
    EXPECT_EQ(l[n - 3], "1|stop");
    EXPECT_EQ(l[n - 2], "1|set url:" + s.url);
    EXPECT_EQ(l[n - 1], "1|play");
  }
}

}  // namespace
