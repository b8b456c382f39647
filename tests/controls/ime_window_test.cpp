// The input-method windows on a headless screen: "ebimectrl" sends composed
// GB text to its target as SDL_MSG_CHAR messages and passes editing keys as
// key presses (the character first, as the loop translates it); "KeyBoard"
// hit-tests its 56 keys, latches Caps Lock and Shift and sends key presses
// with their modifiers to the active window; "StatusBar" switches its modes
// by taps on its real "playgif" icons (two-frame GIFs written by giflib).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/controls/control_fixture.h"
#include "tests/controls/gif_oracle.h"
#include "windowing/controls/sdl_gif.h"
#include "windowing/controls/sdl_ime.h"
#include "windowing/controls/sdl_scrollbar.h"
#include "windowing/sdl_region.h"
#include "windowing/sdl_msgqueue.h"

namespace {

using controltest::Pos;

struct KeyEvent {
  int msg;
  SDL_WPARAM wp;
  SDL_LPARAM lp;
  bool operator==(const KeyEvent &o) const { return msg == o.msg && wp == o.wp && lp == o.lp; }
};
std::vector<KeyEvent> &Events() {
  static std::vector<KeyEvent> events;
  return events;
}

// A target that records characters and keys and wants the keyboard.
SDL_LRESULT TargetProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  if (msgid == SDL_MSG_CHAR || msgid == SDL_MSG_KEY_DOWN || msgid == SDL_MSG_KEY_UP)
    Events().push_back(KeyEvent{msgid, wp, lp});
  if (msgid == SDL_MSG_WANTKEY) return 1;
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
}

std::string CharBytes() {
  std::string s;
  for (const KeyEvent &e : Events()) {
    if (e.msg != SDL_MSG_CHAR) continue;
    s.push_back(static_cast<char>(e.wp & 0xFF));
    if (e.wp > 0xFF) s.push_back(static_cast<char>(e.wp >> 8));
  }
  return s;
}

class ImeWindowTest : public ::testing::Test, public controltest::ScreenFixture {
 protected:
  void SetUp() override {
    const std::string dir = std::string(getenv("PANEL_BUILD_DIR")) + "/share/VID_AR/ime/";
    for (const char *f : {"wubi.tab", "pinyin.tab", "pinyin.tab.phr", "pinyin.tab.lx"}) {
      std::ifstream in(dir + f, std::ios::binary);
      root_.WriteFile(std::string("/usr/share/VID_AR/ime/") + f,
                      std::string(std::istreambuf_iterator<char>(in), {}));
    }
    StartScreen(32, 480, 320);
    SDL_WNDCLASS_Register();
    Events().clear();
  }
  void TearDown() override {
    SDL_UnRegisterWindow("imetarget");
    StopScreen();
  }
  void SDL_WNDCLASS_Register() {
    SDLWNDCLASS cls{};
    cls.spClassName = "imetarget";
    cls.proc = TargetProc;
    ASSERT_EQ(1, SDL_RegisterWindowClass(&cls));
  }
  void Chars(HSDLWND w, const char *s) {
    for (; *s; ++s) SDL_SendMessage(w, SDL_MSG_CHAR, static_cast<unsigned char>(*s), 0);
  }
};

TEST_F(ImeWindowTest, PromptWindowSendsGbPairsAndEditingKeys) {
  HSDLWND target = Make("imetarget", "", 0, 1, 10, 10, 100, 30);
  HSDLWND ime = Make(SDL_IMECTRL_CLASS, "", 0, 2, 10, 200, 300, 24);
  SDL_SendMessage(ime, SDL_MSG_IME_SETTARGET, target, 0);
  EXPECT_EQ(target, SDL_GetIMETarget());

  Chars(ime, "aaaa");  // the default shape-code table commits 工 at once
  EXPECT_EQ("\xB9\xA4", CharBytes());
  ASSERT_EQ(1u, Events().size());
  EXPECT_EQ(static_cast<SDL_WPARAM>(0xA4B9), Events()[0].wp) << "lead byte low";

  Events().clear();
  SDL_SendMessage(ime, SDL_MSG_IME_SETMETHOD, SDL_IME_PINYIN, 0);
  Chars(ime, "zhongguo ");
  EXPECT_EQ("\xD6\xD0\xB9\xFA", CharBytes());  // 中国

  // With nothing composed, Backspace and Escape reach the target as keys;
  // Return goes straight through as a character.
  Events().clear();
  Chars(ime, "\x08\x1b\r");
  const std::vector<KeyEvent> expect = {
      {SDL_MSG_CHAR, 8, 0}, {SDL_MSG_KEY_DOWN, 8, 0}, {SDL_MSG_KEY_UP, 8, 0},
      {SDL_MSG_CHAR, 27, 0}, {SDL_MSG_KEY_DOWN, 27, 0}, {SDL_MSG_KEY_UP, 27, 0},
      {SDL_MSG_CHAR, 13, 0}};
  EXPECT_EQ(expect, Events());

  // English: characters pass unchanged.
  Events().clear();
  SDL_SendMessage(ime, SDL_MSG_IME_SETMETHOD, SDL_IME_ENGLISH, 0);
  Chars(ime, "ab");
  EXPECT_EQ("ab", CharBytes());
  RunUntilIdle();
}

TEST(SoftKeyboardLayoutTest, HitTestFindsEveryKeyAndNothingBetween) {
  struct Case {
    int x, y, code;
  } cases[] = {
      {2, 1, '`'},     {25, 28, '`'},   {26, 1, '1'},   {313, 10, '='},  {314, 1, 8},   {350, 28, 8},
      {351, 10, -1},   {1, 10, -1},     {2, 30, 9},     {37, 57, 9},     {38, 30, 'q'}, {325, 40, ']'},
      {326, 40, '\\'}, {2, 58, 301},    {43, 60, 'a'},  {306, 60, '\''}, {307, 60, 13}, {2, 86, 304},
      {62, 90, 'z'},   {301, 90, '/'},  {302, 90, -1},  {2, 114, 277},   {42, 114, -1}, {60, 120, 127},
      {98, 120, ' '},  {269, 120, ' '}, {270, 120, -1}, {312, 141, 27},  {312, 142, -1}, {100, 0, -1},
  };
  for (const Case &c : cases) {
    const int i = SDL_SoftKeyboardHitTest(c.x, c.y);
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    if (c.code < 0) {
      EXPECT_EQ(-1, i);
    } else {
      ASSERT_GE(i, 0);
      EXPECT_EQ(c.code, gSoftKeyboardKeys[i].code);
    }
  }
  // No two keys overlap: every key's own rectangle hits itself only.
  for (int i = 0; i < SDL_SOFTKBD_KEYS; ++i) {
    const SoftKeyDef &k = gSoftKeyboardKeys[i];
    EXPECT_EQ(i, SDL_SoftKeyboardHitTest(k.x, k.y));
    EXPECT_EQ(i, SDL_SoftKeyboardHitTest(k.x + k.w - 1, k.y + SDL_SOFTKBD_KEY_HEIGHT - 1));
  }
}

TEST_F(ImeWindowTest, SoftKeyboardShiftLatchesForOneKey) {
  HSDLWND target = Make("imetarget", "", 0, 1, 10, 10, 100, 30);
  SDL_SetActiveWindow(target);
  SDL_Rect rc{100, 150, SDL_SOFTKBD_WIDTH, SDL_SOFTKBD_HEIGHT};
  HSDLWND kb = SDL_CreateControl(SDL_SOFTKEYBOARD_CLASS, "", SDL_WS_VISIBLE, 0, host_, 3, &rc, nullptr);
  ASSERT_NE(0u, kb);
  auto tap = [&](int code) {
    for (int i = 0; i < SDL_SOFTKBD_KEYS; ++i)
      if (gSoftKeyboardKeys[i].code == code) {
        const SoftKeyDef &k = gSoftKeyboardKeys[i];
        SDL_SendMessage(kb, SDL_MSG_MOUSE_LDOWN, Pos(100 + k.x + 2, 150 + k.y + 2), 0);
        SDL_SendMessage(kb, SDL_MSG_MOUSE_LEFTUP, Pos(100 + k.x + 2, 150 + k.y + 2), 0);
      }
  };
  tap(SDL_KEY_LSHIFT);
  EXPECT_TRUE(Events().empty()) << "a latch sends nothing";
  tap('a');
  tap('b');
  tap(SDL_KEY_CAPSLOCK);
  tap('c');
  const std::vector<KeyEvent> expect = {
      {SDL_MSG_CHAR, 'A', 1}, {SDL_MSG_KEY_DOWN, 'a', 1}, {SDL_MSG_KEY_UP, 'a', 1},
      {SDL_MSG_CHAR, 'b', 0}, {SDL_MSG_KEY_DOWN, 'b', 0}, {SDL_MSG_KEY_UP, 'b', 0},
      {SDL_MSG_CHAR, 'C', 0x2000}, {SDL_MSG_KEY_DOWN, 'c', 0x2000}, {SDL_MSG_KEY_UP, 'c', 0x2000}};
  EXPECT_EQ(expect, Events());
  EXPECT_EQ(0, SDL_SendMessage(kb, SDL_MSG_WANTKEY, 0, 0));
  RunUntilIdle();
}

// A two-frame icon (off, on) written by giflib.
std::string TwoFrameIcon() {
  giftest::GifSpec spec;
  spec.frames.resize(2);
  for (giftest::FrameSpec &f : spec.frames) f.w = f.h = 16;
  spec.frames[1].seed = 2;
  const std::vector<uint8_t> bytes = giftest::EncodeWithGiflib(spec);
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(ImeWindowTest, StatusBarIconsSwitchModesAndKeysReachTheTarget) {
  for (const char *icon : {"method", "full", "punc", "softkbd"})
    root_.WriteFile(std::string("/usr/share/VID_AR/ime/") + icon + ".gif", TwoFrameIcon());
  HSDLWND target = Make("imetarget", "", 0, 1, 10, 10, 100, 30);
  HSDLWND bar = Make(SDL_STATUSBAR_CLASS, "", 0, 2, 0, 200, 480, 20);
  SDL_SetActiveWindow(target);
  SDL_SendMessage(bar, SDL_MSG_IME_SETTARGET, target, 0);
  // A tap on the icon control steps it to its other frame and tells the bar.
  auto tapIcon = [&](int id, int frame) {
    HSDLWND icon = SDL_GetWindowByCtrlID(bar, id);
    ASSERT_NE(0u, icon) << id;
    SDL_SendMessage(icon, SDL_MSG_MOUSE_LCLICK, 0, 0);
    ASSERT_EQ(frame, SDL_SendMessage(icon, SDL_GIFM_GETFRAMEINDEX, 0, 0)) << id;
  };
  ASSERT_NE(0u, SDL_GetWindowByCtrlID(bar, 1004)) << "prompt";
  ASSERT_NE(0u, SDL_GetWindowByCtrlID(bar, 1005)) << "progress bar";
  ASSERT_NE(0u, SDL_GetWindowByCtrlID(bar, 1001)) << "method icon";

  // Closed: characters pass straight to the target.
  Chars(bar, "a");
  EXPECT_EQ("a", CharBytes());

  // Method icon on: the bar becomes the input-method window; keys typed on
  // the keyboard reach it and 工 is committed on the fourth key.
  Events().clear();
  tapIcon(1001, 1);
  EXPECT_EQ(bar, gh_ImeInputWindow);
  for (char c : std::string("aaaa")) SDL_SendKeyMessage(SDL_MSG_KEY_DOWN, static_cast<unsigned char>(c), 0);
  EXPECT_EQ("\xB9\xA4", CharBytes());

  // Left Ctrl + left Shift switches to the spelling table.
  Events().clear();
  SDL_SendMessage(bar, SDL_MSG_KEY_UP, SDL_KEY_LSHIFT, 0x0040);
  Chars(bar, "zhongguo ");
  EXPECT_EQ("\xD6\xD0\xB9\xFA", CharBytes());

  // Punctuation icon on: '(' twice gives the opening and closing marks.
  Events().clear();
  tapIcon(1003, 1);
  Chars(bar, "((");
  EXPECT_EQ("\xA3\xA8\xA3\xA9", CharBytes());
  // Return and arrows go to the target as keys, unchanged.
  Events().clear();
  SDL_SendMessage(bar, SDL_MSG_KEY_DOWN, 13, 0);
  SDL_SendMessage(bar, SDL_MSG_KEY_DOWN, 'a', 0);
  SDL_SendMessage(bar, SDL_MSG_KEY_DOWN, 300, 0);
  EXPECT_EQ((std::vector<KeyEvent>{{SDL_MSG_KEY_DOWN, 13, 0}, {SDL_MSG_KEY_DOWN, 300, 0}}), Events());

  // Soft keyboard icon shows and hides the keyboard; progress messages reach the bar.
  // The keyboard floats at (216, -156) from the bar: the face of key "q"
  // (38, 30 in the keyboard, drawn without the pictures) on the screen.
  const int qx = 216 + 38 + 22, qy = 200 - 156 + 30 + 25;
  RunUntilIdle();
  const int topmost = gZWindowNum;
  tapIcon(1007, 1);
  RunUntilIdle();
  EXPECT_EQ(Map(0xF0, 0xF0, 0xF0), ScreenPixel(qx, qy)) << "keyboard shown";
  EXPECT_EQ(topmost + 1, gZWindowNum) << "a topmost window while shown";
  tapIcon(1007, 0);
  RunUntilIdle();
  EXPECT_EQ(topmost, gZWindowNum) << "keyboard hidden";
  SDL_SendMessage(bar, SDL_PBM_SETRANGE, 0, 100);
  SDL_SendMessage(bar, SDL_PBM_SETPOS, 40, 0);
  EXPECT_EQ(40, SDL_SendMessage(bar, SDL_PBM_GETPOS, 0, 0));

  // Method icon off: unregistered again.
  tapIcon(1001, 0);
  EXPECT_EQ(0u, gh_ImeInputWindow);
  RunUntilIdle();
  SDL_DestoryWindow(bar);
  RunUntilIdle();
}

}  // namespace
