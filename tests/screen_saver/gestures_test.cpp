// Swipe gestures from the project's gesture file.
//
// Case groups:
//  1. Table: (dx, dy, duration, page) -> the action run (each action closes
//     a numbered dialog, seen in its dialog-state register) and the result.
//     Covers directions, distance and duration limits, the page's empty
//     text and missing direction falling back to entry 0.
//  2. The packed movement as the window system's loop packs it: a real
//     press on one window and release on another, through the loop, runs
//     the action of the swipe's direction.
//  3. Disabled gestures, other messages, a file without "maxid".
//  4. Through the loop, the first touch on a resting screen only wakes it.
#include <string>
#include <vector>

#include "runtime/page_dialogs.h"
#include "runtime/services/gestures.h"
#include "runtime/services/screen_rest.h"
#include "runtime/services/service_hooks.h"
#include "tests/hostif/test_host.h"
#include "tests/screen_saver/project_files.h"
#include "tests/windowing/window_fixture.h"

namespace paneltest {
namespace {

const char kGestures[] =
    "<?xml version=\"1.0\"?><gesture>"
    "<gesturedef maxid=\"5\" enable=\"1\" mintime=\"50\" maxtime=\"2000\" mindistance=\"50\">"
    "<page0 actions=\"4\">"
    "<action1 msgid=\"1\" action=\"closedlg:21\"/><action2 msgid=\"2\" action=\"closedlg:22\"/>"
    "<action3 msgid=\"3\" action=\"closedlg:23\"/><action4 msgid=\"4\" action=\"closedlg:24\"/></page0>"
    "<page1 actions=\"4\">"
    "<action1 msgid=\"1\" action=\"closedlg:11\"/><action2 msgid=\"3\" action=\"closedlg:13\"/>"
    "<action3 msgid=\"4\" action=\"\"/><action4 msgid=\"1\" action=\"closedlg:19\"/></page1>"
    "<page2 actions=\"1\"><action1 msgid=\"2\" action=\"closedlg:32\"/></page2>"
    "<page3 actions=\"1\"><action1 msgid=\"4\" action=\"sw:5\"/></page3>"
    "</gesturedef></gesture>";

// The dialog whose close was requested, or 0.
int ClosedDialog() {
  for (int page = 1; page < 100; ++page) {
    if (GetLocal3X16Register(DIALOG_STATE_BASE + page) == DIALOG_STATE_CLOSE) return page;
  }
  return 0;
}

void ClearDialogs() {
  for (int page = 1; page < 100; ++page) SetLocal3X16Register(DIALOG_STATE_BASE + page, 0);
}

struct SwipeCase {
  int dx, dy, duration, page;
  int result;
  int closed;  // dialog closed by the action, 0 none
};

const SwipeCase kSwipes[] = {
    {-120, 30, 300, 1, 0, 13},   // left
    {10, -200, 300, 1, 0, 11},   // up: the first up action of the page
    {0, 200, 300, 1, 0, 22},     // down: not on page 1, fallback
    {150, 10, 300, 1, 0, 24},    // right: page 1's text is empty, fallback
    {60, -60, 300, 1, 0, 24},    // equal movements count as horizontal
    {-60, -61, 300, 1, 0, 11},   // just more vertical
    {40, 0, 300, 1, -1, 0},      // shorter than mindistance
    {-49, 20, 300, 1, -1, 0},
    {-50, 20, 300, 1, 0, 13},    // exactly mindistance
    {-120, 30, 49, 1, -1, 0},    // faster than mintime
    {-120, 30, 2001, 1, -1, 0},  // slower than maxtime
    {-120, 30, 2000, 1, 0, 13},
    {0, 80, 300, 2, 0, 32},      // page 2's own down
    {0, -80, 300, 2, 0, 21},     // page 2 has no up: fallback
    {-80, 0, 300, 4, 0, 23},     // page without an entry: fallback
    {-80, 0, 300, 9, 0, 23},     // page beyond maxid: fallback
    {-80, 0, 300, 0, -1, 0},     // no page shown
};

class GestureTable : public ::testing::Test {
 protected:
  void SetUp() override { project_.Start(kGestures, ""); }
  ProjectRuntime project_;
};

TEST_F(GestureTable, swipes_run_the_action_of_their_direction) {
  const int page = gCurrHMIPage;
  for (const SwipeCase &c : kSwipes) {
    ClearDialogs();
    gCurrHMIPage = c.page;
    EXPECT_EQ(c.result, HandleGestureMessage(GESTURE_SWIPE_MESSAGE, PackSwipeDelta(c.dx, c.dy), c.duration))
        << c.dx << "," << c.dy << " " << c.duration << "ms page " << c.page;
    EXPECT_EQ(c.closed, ClosedDialog()) << c.dx << "," << c.dy << " " << c.duration << "ms page " << c.page;
  }
  gCurrHMIPage = page;
}

TEST_F(GestureTable, the_packed_layout_is_the_loops) {
  // dx in the high half, dy in the low half, as the loop builds it.
  const int dx = -120, dy = 30;
  const uintptr_t loopPacked = (static_cast<uintptr_t>(dx & 0xFFFF) << 16) | static_cast<uintptr_t>(dy & 0xFFFF);
  EXPECT_EQ(loopPacked, PackSwipeDelta(dx, dy));
  ClearDialogs();
  gCurrHMIPage = 1;
  EXPECT_EQ(0, OnMouseSwipeMessage(loopPacked, 300));
  EXPECT_EQ(13, ClosedDialog()) << "a left swipe runs the left action, not the up one";
}

TEST_F(GestureTable, a_switch_action_asks_the_host_for_the_page) {
  TestHost host;
  gCurrHMIPage = 3;
  EXPECT_EQ(0, OnMouseSwipeMessage(PackSwipeDelta(200, 5), 300));
  bool switched = false;
  for (const HostCall &c : host.calls()) switched = switched || (c.op == "switchToPage" && c.number == 5);
  EXPECT_TRUE(switched);
  gCurrHMIPage = 1;
}

TEST_F(GestureTable, other_messages_are_not_swipes) {
  ClearDialogs();
  gCurrHMIPage = 1;
  EXPECT_EQ(-1, HandleGestureMessage(81, PackSwipeDelta(-120, 0), 300));
  EXPECT_EQ(0, ClosedDialog());
}

TEST(Gestures, disabled_gestures_do_nothing) {
  ProjectRuntime project;
  std::string off = kGestures;
  off.replace(off.find("enable=\"1\""), 10, "enable=\"0\"");
  project.Start(off, "");
  ClearDialogs();
  gCurrHMIPage = 1;
  EXPECT_EQ(0, OnMouseSwipeMessage(PackSwipeDelta(-120, 0), 300));
  EXPECT_EQ(0, ClosedDialog());
}

TEST(Gestures, a_file_without_maxid_loads_nothing) {
  ProjectRuntime project;
  project.Start("<?xml version=\"1.0\"?><gesture><gesturedef enable=\"1\" mintime=\"0\" maxtime=\"9\">"
                "<page0 actions=\"1\"><action1 msgid=\"3\" action=\"closedlg:5\"/></page0></gesturedef></gesture>",
                "");
  EXPECT_EQ(-1, InitHMIGesture());
  ClearDialogs();
  gCurrHMIPage = 1;
  EXPECT_EQ(0, OnMouseSwipeMessage(PackSwipeDelta(-120, 0), 5));
  EXPECT_EQ(0, ClosedDialog());
}

// ---- 2. through the window system's loop ------------------------------------

class GestureLoop : public wintest::WindowTest {
 protected:
  void SetUp() override {
    wintest::WindowTest::SetUp();
    project_.Start(kGestures, "");
    gCurrHMIPage = 1;
    ClearDialogs();
  }
  void TearDown() override {
    project_.Stop();
    wintest::WindowTest::TearDown();
  }
  ProjectRuntime project_;
};

TEST_F(GestureLoop, a_swipe_on_the_screen_runs_its_directions_action) {
  wintest::Behaviour host;
  host.name = "M";
  host.onMessage = [](HSDLWND, int msg, SDL_WPARAM wp, SDL_LPARAM lp) {
    if (msg == SDL_MSG_MOUSE_SLIDE) HandleGestureMessage(msg, wp, lp);
  };
  HSDLWND m = Main("M", 0, 0, 0, 400, 200, SDL_WS_VISIBLE, host);
  Ctrl("A", m, 0, 0, 200, 200);
  Ctrl("B", m, 200, 0, 200, 200);
  RunUntilIdle();

  struct Swipe {
    int x0, y0, x1, y1, closed;
  } swipes[] = {
      {350, 100, 50, 110, 13},  // right to left across B -> A: left
      {50, 100, 350, 90, 24},   // left to right: right (page 1's text empty, fallback)
      {100, 190, 110, 20, 11},  // bottom to top inside A: up
      {100, 20, 110, 190, 22},  // top to bottom: down (fallback)
  };
  for (const Swipe &s : swipes) {
    ClearDialogs();
    Press(s.x0, s.y0);
    RunUntilIdle();
    Advance(300);
    Move(s.x1, s.y1);
    Release(s.x1, s.y1);
    RunUntilIdle();
    EXPECT_EQ(s.closed, ClosedDialog()) << s.x0 << "," << s.y0 << " -> " << s.x1 << "," << s.y1;
    Advance(1000);
  }
}

// ---- 4. the saver in the loop ------------------------------------------------

class SaverLoop : public wintest::WindowTest {
 protected:
  void TearDown() override {
    project_.Stop();
    wintest::WindowTest::TearDown();
  }
  ProjectRuntime project_;
};

TEST_F(SaverLoop, the_first_touch_on_a_resting_screen_only_wakes_it) {
  project_.Start("", "<?xml version=\"1.0\"?><r><screensaver expired=\"10\" brightness=\"20\" duration=\"5\"/></r>");
  ASSERT_EQ(10, gScreenRest.timeout);
  HSDLWND m = Main("M", 0, 0, 0, 400, 200);
  (void)m;
  RunUntilIdle();
  wakeupScreen();
  Advance(10000);
  for (int i = 0; i < 20; ++i) RunUntilIdle();  // the loop counts polls before it checks
  ASSERT_EQ(0, gScreenRest.screen_on);
  ClearLog();
  Press(50, 50);
  RunUntilIdle();
  EXPECT_EQ(1, gScreenRest.screen_on);
  Release(50, 50);
  RunUntilIdle();
  for (const auto &r : Sequence()) EXPECT_NE(SDL_MSG_MOUSE_LDOWN, r.second) << "the waking press is not delivered";
  Advance(1000);
  Press(60, 60);
  RunUntilIdle();
  bool delivered = false;
  for (const auto &r : Sequence()) delivered = delivered || r.second == SDL_MSG_MOUSE_LDOWN;
  EXPECT_TRUE(delivered);
  Release(60, 60);
  RunUntilIdle();
}

}  // namespace
}  // namespace paneltest
