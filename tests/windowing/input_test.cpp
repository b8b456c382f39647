// SDL input turned into window messages, recorded by the window procedures.
//
// Layout: main window M (0,0 800x480); controls A (10,10 100x100, takes the
// keyboard), B (200,10 100x100), C (400,10 100x100, takes the keyboard) and a
// disabled D (600,10 100x100), all children of M.
//
// Case groups:
//   1. A table of pointer scenarios (press, release, click, double click,
//      slide, capture, hover, focus on click) and the exact message sequence
//      each one produces, on the fake clock.
//   2. Keys: characters before the key-down, caps lock and shift, keys above
//      127, routing to the input-method window.
//   3. Details of the parameters: slide displacement and duration, wheel.
#include <gtest/gtest.h>

#include "tests/windowing/window_fixture.h"

namespace {

using wintest::Behaviour;
using wintest::Recorder;

// The kinds of step a scenario can replay: left and right button presses and releases, a pointer
// move, and kWait, which advances the fake clock instead of touching the pointer.
enum StepKind { kPress, kRelease, kRPress, kRRelease, kMove, kWait };
// Play turns each step into one fixture call and then drains the loop, so the messages of one step
// are all recorded before the next step begins.
struct Step {
  StepKind kind;
  int x = 0, y = 0;  // position, or milliseconds for kWait
};
using Seq = std::vector<std::pair<std::string, int>>;

// The expected sequence is compared whole against Sequence(), so any extra, missing or reordered
// message fails the case; only the message kinds put into the ignored set during SetUp are left
// out. captureOnDown makes A capture the pointer from its own left-button-down handler.
struct Scenario {
  const char *name;
  std::vector<Step> steps;
  Seq expected;
  bool captureOnDown = false;
};

// Points used below: (50,50) lies in A (10..110), (230,50) and (250,50) in B (200..300), (450,50)
// in C, (650,50) in the disabled D, and (500,300) only in M. In "double click" the second press is
// at (52,52), 2 px off the first; in "second click after 500 ms" it comes 550 ms after the first
// press and 450 ms after the release, and is reported as a plain click.
const Scenario kScenarios[] = {
    {"click",
     {{kPress, 50, 50}, {kWait, 100}, {kRelease, 50, 50}},
     {{"A", SDL_MSG_MOUSE_ENTER}, {"A", SDL_MSG_ACTIVATE}, {"A", SDL_MSG_SETFOCUS}, {"A", SDL_MSG_MOUSE_LDOWN},
      {"A", SDL_MSG_MOUSE_LEFTUP}, {"A", SDL_MSG_MOUSE_LCLICK}}},
    {"double click",
     {{kPress, 50, 50}, {kWait, 100}, {kRelease, 50, 50}, {kWait, 100}, {kPress, 52, 52}, {kWait, 100},
      {kRelease, 52, 52}},
     {{"A", SDL_MSG_MOUSE_ENTER}, {"A", SDL_MSG_ACTIVATE}, {"A", SDL_MSG_SETFOCUS}, {"A", SDL_MSG_MOUSE_LDOWN},
      {"A", SDL_MSG_MOUSE_LEFTUP}, {"A", SDL_MSG_MOUSE_LCLICK}, {"A", SDL_MSG_MOUSE_LDOWN},
      {"A", SDL_MSG_MOUSE_LEFTUP}, {"A", SDL_MSG_MOUSE_LDBLCLK}}},
    {"second click after 500 ms is a click again",
     {{kPress, 50, 50}, {kWait, 100}, {kRelease, 50, 50}, {kWait, 450}, {kPress, 50, 50}, {kWait, 100},
      {kRelease, 50, 50}},
     {{"A", SDL_MSG_MOUSE_ENTER}, {"A", SDL_MSG_ACTIVATE}, {"A", SDL_MSG_SETFOCUS}, {"A", SDL_MSG_MOUSE_LDOWN},
      {"A", SDL_MSG_MOUSE_LEFTUP}, {"A", SDL_MSG_MOUSE_LCLICK}, {"A", SDL_MSG_MOUSE_LDOWN},
      {"A", SDL_MSG_MOUSE_LEFTUP}, {"A", SDL_MSG_MOUSE_LCLICK}}},
    {"long press is a plain release",
     {{kPress, 50, 50}, {kWait, 150}, {kRelease, 50, 50}},
     {{"A", SDL_MSG_MOUSE_ENTER}, {"A", SDL_MSG_ACTIVATE}, {"A", SDL_MSG_SETFOCUS}, {"A", SDL_MSG_MOUSE_LDOWN},
      {"A", SDL_MSG_MOUSE_LEFTUP}}},
    {"release 10 px away is no click",
     {{kPress, 50, 50}, {kWait, 50}, {kRelease, 60, 50}},
     {{"A", SDL_MSG_MOUSE_ENTER}, {"A", SDL_MSG_ACTIVATE}, {"A", SDL_MSG_SETFOCUS}, {"A", SDL_MSG_MOUSE_LDOWN},
      {"A", SDL_MSG_MOUSE_LEFTUP}}},
    {"slide within one window",
     {{kPress, 20, 20}, {kMove, 60, 20}, {kWait, 300}, {kRelease, 60, 20}},
     {{"A", SDL_MSG_MOUSE_ENTER}, {"A", SDL_MSG_ACTIVATE}, {"A", SDL_MSG_SETFOCUS}, {"A", SDL_MSG_MOUSE_LDOWN},
      {"A", SDL_MSG_MOUSE_MOVE}, {"A", SDL_MSG_MOUSE_SLIDE}, {"M", SDL_MSG_MOUSE_SLIDE},
      {"A", SDL_MSG_MOUSE_LEFTUP}}},
    {"slide from A to B",
     {{kPress, 50, 50}, {kMove, 230, 50}, {kWait, 200}, {kRelease, 230, 50}},
     {{"A", SDL_MSG_MOUSE_ENTER}, {"A", SDL_MSG_ACTIVATE}, {"A", SDL_MSG_SETFOCUS}, {"A", SDL_MSG_MOUSE_LDOWN},
      {"A", SDL_MSG_MOUSE_LEAVE}, {"B", SDL_MSG_MOUSE_ENTER}, {"B", SDL_MSG_MOUSE_MOVE},
      {"B", SDL_MSG_MOUSE_SLIDE}, {"M", SDL_MSG_MOUSE_SLIDE}}},
    {"right release on another window is dropped",
     {{kRPress, 50, 50}, {kMove, 230, 50}, {kRRelease, 230, 50}},
     {{"A", SDL_MSG_MOUSE_ENTER}, {"A", SDL_MSG_MOUSE_RDOWN}, {"A", SDL_MSG_MOUSE_LEAVE},
      {"B", SDL_MSG_MOUSE_ENTER}, {"B", SDL_MSG_MOUSE_MOVE}}},
    {"right click on one window",
     {{kRPress, 250, 50}, {kWait, 50}, {kRRelease, 250, 50}},
     {{"B", SDL_MSG_MOUSE_ENTER}, {"B", SDL_MSG_MOUSE_RDOWN}, {"B", SDL_MSG_MOUSE_RUP}}},
    {"capture keeps the pointer on A",
     {{kPress, 50, 50}, {kMove, 250, 50}, {kWait, 50}, {kRelease, 250, 50}},
     {{"A", SDL_MSG_MOUSE_ENTER}, {"A", SDL_MSG_ACTIVATE}, {"A", SDL_MSG_SETFOCUS}, {"A", SDL_MSG_MOUSE_LDOWN},
      {"A", SDL_MSG_MOUSE_MOVE}, {"A", SDL_MSG_MOUSE_SLIDE}, {"M", SDL_MSG_MOUSE_SLIDE},
      {"A", SDL_MSG_MOUSE_LEFTUP}},
     true},
    {"hover moves between windows; entering a child does not leave the parent",
     {{kMove, 500, 300}, {kMove, 50, 50}, {kMove, 250, 50}, {kMove, 500, 300}},
     {{"M", SDL_MSG_MOUSE_ENTER}, {"M", SDL_MSG_MOUSE_MOVE}, {"A", SDL_MSG_MOUSE_ENTER}, {"A", SDL_MSG_MOUSE_MOVE},
      {"A", SDL_MSG_MOUSE_LEAVE}, {"B", SDL_MSG_MOUSE_ENTER}, {"B", SDL_MSG_MOUSE_MOVE},
      {"B", SDL_MSG_MOUSE_LEAVE}, {"M", SDL_MSG_MOUSE_ENTER}, {"M", SDL_MSG_MOUSE_MOVE}}},
    {"focus moves on click to another window that takes the keyboard",
     {{kPress, 50, 50}, {kWait, 100}, {kRelease, 50, 50}, {kWait, 1000}, {kPress, 450, 50}},
     {{"A", SDL_MSG_MOUSE_ENTER}, {"A", SDL_MSG_ACTIVATE}, {"A", SDL_MSG_SETFOCUS}, {"A", SDL_MSG_MOUSE_LDOWN},
      {"A", SDL_MSG_MOUSE_LEFTUP}, {"A", SDL_MSG_MOUSE_LCLICK}, {"A", SDL_MSG_MOUSE_LEAVE},
      {"C", SDL_MSG_MOUSE_ENTER}, {"A", SDL_MSG_KILLFOCUS}, {"C", SDL_MSG_ACTIVATE}, {"C", SDL_MSG_SETFOCUS},
      {"C", SDL_MSG_MOUSE_LDOWN}}},
    {"click on a window that does not take the keyboard keeps the focus",
     {{kPress, 50, 50}, {kWait, 100}, {kRelease, 50, 50}, {kWait, 1000}, {kPress, 250, 50}},
     {{"A", SDL_MSG_MOUSE_ENTER}, {"A", SDL_MSG_ACTIVATE}, {"A", SDL_MSG_SETFOCUS}, {"A", SDL_MSG_MOUSE_LDOWN},
      {"A", SDL_MSG_MOUSE_LEFTUP}, {"A", SDL_MSG_MOUSE_LCLICK}, {"A", SDL_MSG_MOUSE_LEAVE},
      {"B", SDL_MSG_MOUSE_ENTER}, {"B", SDL_MSG_MOUSE_LDOWN}}},
    {"a disabled window lets the press through to its parent",
     {{kPress, 650, 50}},
     {{"M", SDL_MSG_MOUSE_ENTER}, {"M", SDL_MSG_MOUSE_LDOWN}}},
};

// Serves as the fixture for the parameterized scenarios, and KeyTest derives from it so that plain
// TEST_F cases reuse the same layout and Play helper.
class InputTest : public wintest::WindowTest, public ::testing::WithParamInterface<Scenario> {
 protected:
  // Only A and C get a Behaviour with wantKey set, which is what the focus scenarios depend on; D
  // is created visible but with SDL_WS_DISABLED.
  void SetUp() override {
    WindowTest::SetUp();
    m_ = Main("M", 0, 0, 0, 800, 480);
    Behaviour key;
    key.wantKey = true;
    a_ = Ctrl("A", m_, 10, 10, 100, 100, SDL_WS_VISIBLE, key, 1);
    b_ = Ctrl("B", m_, 200, 10, 100, 100, SDL_WS_VISIBLE, {}, 2);
    c_ = Ctrl("C", m_, 400, 10, 100, 100, SDL_WS_VISIBLE, key, 3);
    d_ = Ctrl("D", m_, 600, 10, 100, 100, SDL_WS_VISIBLE | SDL_WS_DISABLED, {}, 4);
    // A failed ASSERT here stops SetUp; the handles start at 0 so that a failed creation is
    // caught.
    ASSERT_TRUE(m_ && a_ && b_ && c_ && d_);
    // Creation messages are drained and then cleared so each case starts from an empty log; the
    // ignored set is installed only after that.
    RunUntilIdle();
    ClearLog();
    // Paints, moves and the like are not what these cases look at.
    Recorder::Get().ignored = {SDL_MSG_WANTKEY, SDL_MSG_PAINT, SDL_MSG_ERASEBKGND};
  }
  // Running the loop after every step means timers that fall due during a kWait are delivered at
  // that point, before the next input arrives.
  void Play(const std::vector<Step> &steps) {
    for (const Step &s : steps) {
      switch (s.kind) {
        case kPress: Press(s.x, s.y); break;
        case kRelease: Release(s.x, s.y); break;
        case kRPress: Press(s.x, s.y, SDL_BUTTON_RIGHT); break;
        case kRRelease: Release(s.x, s.y, SDL_BUTTON_RIGHT); break;
        case kMove: Move(s.x, s.y); break;
        // For kWait the x field holds the milliseconds; y is unused.
        case kWait: Advance(static_cast<uint64_t>(s.x)); break;
      }
      RunUntilIdle();
    }
  }
  HSDLWND m_ = 0, a_ = 0, b_ = 0, c_ = 0, d_ = 0;
};

/* 1 ---------------------------------------------------------------------- */

TEST_P(InputTest, ProducesTheExpectedMessageSequence) {
  // GetParam returns one element of kScenarios.
  const Scenario &sc = GetParam();
  if (sc.captureOnDown) {
    // Capturing inside A's own LDOWN handler is what keeps the later move to (250,50) on A: the
    // expected list has A MOVE and SLIDE with no LEAVE or B ENTER.
    B(a_).onMessage = [](HSDLWND w, int msg, SDL_WPARAM, SDL_LPARAM) {
      if (msg == SDL_MSG_MOUSE_LDOWN) SDL_SetCapture(w);
    };
  }
  Play(sc.steps);
  EXPECT_EQ(sc.expected, Sequence()) << sc.name;
}

// ValuesIn creates one test instance per element of kScenarios.
INSTANTIATE_TEST_SUITE_P(Scenarios, InputTest, ::testing::ValuesIn(kScenarios));

/* 2 ---------------------------------------------------------------------- */

class KeyTest : public InputTest {};

TEST_F(KeyTest, CharacterComesBeforeKeyDownWithCapsAndShift) {
  // ch is compared against the wp of the first CHAR message.
  struct Case {
    SDLKey sym;
    int mod;
    int ch;  // expected character, -1 for none
  };
  // Caps lock changes letters but not digits ({SDLK_1, KMOD_CAPS} still gives '1'), while either
  // shift does ('1' becomes '!', '/' becomes '?'). Function and arrow keys produce no character
  // even with caps lock on.
  const Case cases[] = {{SDLK_a, 0, 'a'},       {SDLK_a, KMOD_CAPS, 'A'}, {SDLK_a, KMOD_LSHIFT, 'A'},
                        {SDLK_1, KMOD_RSHIFT, '!'}, {SDLK_1, KMOD_CAPS, '1'}, {SDLK_SLASH, KMOD_LSHIFT, '?'},
                        {SDLK_F1, 0, -1},       {SDLK_UP, KMOD_CAPS, -1}};
  // A takes the keyboard, so clicking it makes A the target of the keys that follow.
  Play({{kPress, 50, 50}, {kWait, 100}, {kRelease, 50, 50}});  // A takes the focus
  for (const Case &c : cases) {
    // Clearing the log for each case makes indexes 0 to 2 refer only to this key.
    ClearLog();
    // Called with two arguments this sends the press; the release form passes false as a third
    // argument.
    Key(c.sym, c.mod);
    RunUntilIdle();
    const auto &log = Recorder::Get().log;
    if (c.ch < 0) {
      // A key with no character gives exactly one message, the key-down.
      ASSERT_EQ(1u, log.size()) << c.sym;
      EXPECT_EQ(SDL_MSG_KEY_DOWN, log[0].msg);
      continue;
    }
    // A gets the character (controls pass it on to the host), then the key.
    ASSERT_EQ(3u, log.size()) << c.sym;
    EXPECT_EQ("A", log[0].win);
    EXPECT_EQ(SDL_MSG_CHAR, log[0].msg);
    EXPECT_EQ(static_cast<SDL_WPARAM>(c.ch), log[0].wp);
    EXPECT_EQ("M", log[1].win);
    EXPECT_EQ(SDL_MSG_CHAR, log[1].msg);
    EXPECT_EQ("A", log[2].win);
    EXPECT_EQ(SDL_MSG_KEY_DOWN, log[2].msg);
    EXPECT_EQ(static_cast<SDL_WPARAM>(c.sym), log[2].wp);
  }
}

TEST_F(KeyTest, InputMethodWindowReceivesKeysAndCharacters) {
  Behaviour imeB;
  // Parent 0 makes the input-method window a top-level window, a band across the bottom 80 px of
  // the screen.
  HSDLWND ime = Ctrl("IME", 0, 0, 400, 800, 80, SDL_WS_VISIBLE | SDL_WS_TOPMOST, imeB, 9);
  ASSERT_TRUE(ime);
  RunUntilIdle();
  Play({{kPress, 50, 50}, {kWait, 100}, {kRelease, 50, 50}});
  ClearLog();
  // The call returns the handle it was given.
  EXPECT_EQ(ime, SDL_RegisterIMEWindow(ime));
  // Registering while A is active tells the IME its target.
  ASSERT_EQ(1u, Recorder::Get().log.size());
  EXPECT_EQ(SDL_MSG_IME_SETTARGET, Recorder::Get().log[0].msg);
  // The target's handle travels in wp; A is the target because the click just before activated it.
  EXPECT_EQ(a_, Recorder::Get().log[0].wp);
  ClearLog();
  // Once registered, a press and a release of 'b' go only to the input-method window (character
  // first, then key-down, then key-up), and A and M get nothing.
  Key(SDLK_b, 0);
  Key(SDLK_b, 0, false);
  RunUntilIdle();
  EXPECT_EQ((std::vector<std::pair<std::string, int>>{
                {"IME", SDL_MSG_CHAR}, {"IME", SDL_MSG_KEY_DOWN}, {"IME", SDL_MSG_KEY_UP}}),
            Sequence());
  // Unregistering keeps the registration from carrying over into later tests.
  SDL_UnRegisterIMEWindow(ime);
}

// Bit 31 of the third argument marks a press and the low bits hold modifiers; the second call,
// with 0, is the release. B receives both although no click made it active.
TEST_F(KeyTest, VirtualKeysUseBit31ForPress) {
  ClearLog();
  SDL_SendVirtualKey(b_, 'x', 0x80000000UL | KMOD_LSHIFT);
  SDL_SendVirtualKey(b_, 'x', 0);
  EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"B", SDL_MSG_CHAR},
                                                      {"M", SDL_MSG_CHAR},
                                                      {"B", SDL_MSG_KEY_DOWN},
                                                      {"B", SDL_MSG_KEY_UP},
                                                      {"M", SDL_MSG_KEY_UP}}),
            Sequence());
  // KMOD_LSHIFT turns the 'x' into 'X' in the first CHAR message.
  EXPECT_EQ(static_cast<SDL_WPARAM>('X'), Recorder::Get().log[0].wp);
}

/* 3 ---------------------------------------------------------------------- */

TEST_F(KeyTest, SlideCarriesDisplacementAndPressDuration) {
  // The pointer moves from (50,50) to (230,20) while held for 200 ms, so the expected displacement
  // is dx = 230 - 50 = 180 and dy = 20 - 50 = -30.
  Play({{kPress, 50, 50}, {kMove, 230, 20}, {kWait, 200}, {kRelease, 230, 20}});
  const auto &log = Recorder::Get().log;
  // The loop keeps the last SLIDE sent to B if there is more than one.
  const wintest::Rec *slide = nullptr;
  for (const auto &r : log)
    if (r.win == "B" && r.msg == SDL_MSG_MOUSE_SLIDE) slide = &r;
  ASSERT_NE(nullptr, slide);
  // dx sits in the high 16 bits of wp, and dy sits in the low 16 bits as a 16-bit two's complement
  // value (-30 is 0xFFE2); lp holds the 200 ms the button was down.
  EXPECT_EQ(180u, (slide->wp >> 16) & 0xFFFF);
  EXPECT_EQ(static_cast<SDL_WPARAM>(-30 & 0xFFFF), slide->wp & 0xFFFF);
  EXPECT_EQ(200u, slide->lp);
}

TEST_F(KeyTest, PositionsArePackedXHighYLow) {
  // Only a press, with no release, so the last recorded message is the left-button-down.
  Play({{kPress, 123, 45}});
  const auto &log = Recorder::Get().log;
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(SDL_MSG_MOUSE_LDOWN, log.back().msg);
  // (123 << 16) | 45: x goes in the high half and y in the low half.
  EXPECT_EQ((123u << 16) | 45u, log.back().wp);
  int mx = 0, my = 0;
  // The stored pointer position follows the last press.
  SDL_GetMousePosition(&mx, &my);
  EXPECT_EQ(123, mx);
  EXPECT_EQ(45, my);
}

// A is made active first; the wheel then turns over B, yet every wheel message is expected on A.
TEST_F(KeyTest, WheelGoesToTheActiveWindowWithItsStep) {
  Play({{kPress, 50, 50}, {kWait, 100}, {kRelease, 50, 50}});
  ClearLog();
  Press(250, 50, SDL_BUTTON_WHEELDOWN);
  RunUntilIdle();
  Press(250, 50, SDL_BUTTON_WHEELUP);
  RunUntilIdle();
  const auto &log = Recorder::Get().log;
  std::vector<SDL_LPARAM> steps;
  // Both wheel directions arrive as SDL_MSG_MOUSE_WHEELDOWN, with the step in lp: 20 for down and
  // 0xFFEC (-20 as a 16-bit value) for up.
  for (const auto &r : log)
    if (r.msg == SDL_MSG_MOUSE_WHEELDOWN) {
      EXPECT_EQ("A", r.win);
      steps.push_back(r.lp);
    }
  EXPECT_EQ((std::vector<SDL_LPARAM>{20, 0xFFEC}), steps);
}

}  // namespace

namespace {

// A plain window fixture, without InputTest's four-child layout.
class AutoFocusTest : public wintest::WindowTest {};

// No click happens, so no window is active; the key goes to Edit, which has SDL_WS_AUTOFOCUS,
// rather than to Plain, which was created first under the same panel. Both the first and the last
// recorded message must belong to Edit.
TEST_F(AutoFocusTest, KeysGoToTheAutoFocusChildWhenNoPlacedWindowIsActive) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  HSDLWND panel = Ctrl("P", m, 10, 10, 300, 300);
  Ctrl("Plain", panel, 0, 0, 10, 10);
  HSDLWND edit = Ctrl("Edit", panel, 20, 0, 10, 10, SDL_WS_VISIBLE | SDL_WS_AUTOFOCUS);
  ASSERT_TRUE(edit);
  RunUntilIdle();
  ClearLog();
  Key(SDLK_k, 0);
  RunUntilIdle();
  ASSERT_FALSE(wintest::Recorder::Get().log.empty());
  EXPECT_EQ("Edit", wintest::Recorder::Get().log.front().win);
  EXPECT_EQ("Edit", wintest::Recorder::Get().log.back().win);
  EXPECT_EQ(SDL_MSG_KEY_DOWN, wintest::Recorder::Get().log.back().msg);
}

TEST_F(AutoFocusTest, StatusBarTakesInputDuringAModalLoop) {
  Main("M", 0, 0, 0, 800, 480);
  HSDLWND bar = Main("Bar", 3, 0, 450, 800, 30);
  HSDLWND barBtn = Ctrl("BarBtn", bar, 0, 0, 50, 30);
  HSDLWND d = Main("D", 2, 100, 100, 200, 200);
  ASSERT_TRUE(barBtn && d);
  SDL_RegisterStatusBar(bar);
  RunUntilIdle();
  ClearLog();
  // (10,460) lies inside the bar (y 450..480) and inside its button (x 0..50). The press is queued
  // before the modal loop starts.
  Press(10, 460);
  // The posted 600 is handled inside the modal loop; the handler that ends the dialog is installed
  // before SDL_DialogDoModal runs, so it is in place when the message arrives.
  SDL_PostMessage(d, 600, 0, 0);
  B(d).onMessage = [](HSDLWND w, int msg, SDL_WPARAM, SDL_LPARAM) {
    if (msg == 600) SDL_EndDialog(w, 0);
  };
  // SDL_DialogDoModal returns the value passed to SDL_EndDialog.
  EXPECT_EQ(0, SDL_DialogDoModal(d));
  int toButton = 0;
  // The queued press must reach BarBtn exactly once while the dialog is modal.
  for (const auto &r : wintest::Recorder::Get().log) toButton += r.win == "BarBtn" && r.msg == SDL_MSG_MOUSE_LDOWN;
  EXPECT_EQ(1, toButton);
  // Passing 0 clears the status-bar registration for later tests.
  SDL_RegisterStatusBar(0);
}

}  // namespace
