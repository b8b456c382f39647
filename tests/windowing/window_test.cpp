// Windows, stacking, painting, timers, posted messages and modal loops.
//
// Case groups:
//   1. Creation and close order, failed creation, deferred and immediate
//      destruction, closing from inside the window's own procedure.
//   2. Layers and the topmost list: hit tests, display regions, limits.
//   3. Invalidation and the paint pass: pieces, children, transparency,
//      covered windows, frozen windows, the frame swap.
//   4. Timers on the fake clock; posted, coalesced and notify messages;
//      messages and timers of destroyed windows.
//   5. Modal dialogs and focus.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <random>

#include "tests/windowing/window_fixture.h"

namespace {

using wintest::Behaviour;
using wintest::Recorder;
using Seq = std::vector<std::pair<std::string, int>>;

// Shadows the fixture inside this namespace so the TEST_F cases below also get Who and Count. Both
// read the shared log, so messages in ignored are never counted.
class WindowTest : public wintest::WindowTest {
 protected:
  // Messages of one kind, in order, as "name" strings.
  std::vector<std::string> Who(int msg) const {
    std::vector<std::string> out;
    for (const auto &r : Recorder::Get().log)
      if (r.msg == msg) out.push_back(r.win);
    return out;
  }
  int Count(const std::string &win, int msg) const {
    int n = 0;
    for (const auto &r : Recorder::Get().log) n += (r.win == win && r.msg == msg);
    return n;
  }
};

/* 1 ---------------------------------------------------------------------- */

TEST_F(WindowTest, CreationSendsInitSetDataCreateMoveShow) {
  // M is created first, so it becomes the loop owner. The expected order has M's whole
  // five-message sequence finish before A's first message.
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  HSDLWND a = Ctrl("A", m, 10, 10, 50, 50);
  ASSERT_TRUE(m && a);
  EXPECT_EQ((Seq{{"M", SDL_MSG_INIT}, {"M", SDL_MSG_SETDATA}, {"M", SDL_MSG_CREATE}, {"M", SDL_MSG_MOVE},
                 {"M", SDL_MSG_SHOWWINDOW}, {"A", SDL_MSG_INIT}, {"A", SDL_MSG_SETDATA}, {"A", SDL_MSG_CREATE},
                 {"A", SDL_MSG_MOVE}, {"A", SDL_MSG_SHOWWINDOW}}),
            Sequence());
  EXPECT_EQ(m, SDL_GetWndParent(a));
  EXPECT_EQ(m, SDL_GetMainWindow(a));
}

TEST_F(WindowTest, VisibleControlInHiddenParentIsCreatedButNotShown) {
  // Style 0 creates M hidden. ClearLog drops M's messages, and A is expected to get no
  // SDL_MSG_MOVE or SDL_MSG_SHOWWINDOW while its parent is hidden.
  HSDLWND m = Main("M", 0, 0, 0, 800, 480, 0);
  ClearLog();
  HSDLWND a = Ctrl("A", m, 10, 10, 50, 50);
  ASSERT_TRUE(a);
  EXPECT_EQ((Seq{{"A", SDL_MSG_INIT}, {"A", SDL_MSG_SETDATA}, {"A", SDL_MSG_CREATE}}), Sequence());
  RunUntilIdle();
  EXPECT_EQ(0, Count("A", SDL_MSG_PAINT));
  SDL_ShowWindow(m, 1);
  RunUntilIdle();
  EXPECT_EQ(1, Count("A", SDL_MSG_PAINT)) << "showing the parent paints the child";
}

TEST_F(WindowTest, FailedCreateLeavesNothingBehind) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  Behaviour fail;
  // Record returns -1 for X's SDL_MSG_CREATE, so Ctrl is expected to return 0. No SDL_MSG_DESTROY
  // is expected and no control is left under id 0. An unregistered class name also gives 0.
  fail.createResult = -1;
  EXPECT_EQ(0u, Ctrl("X", m, 0, 0, 10, 10, SDL_WS_VISIBLE, fail));
  EXPECT_EQ(0u, SDL_GetWindowByCtrlID(m, 0));
  EXPECT_EQ(0, Count("X", SDL_MSG_DESTROY));
  EXPECT_EQ(0u, SDL_CreateControl("NoSuchClass", "", SDL_WS_VISIBLE, 0, m, 1, nullptr, nullptr));
}

TEST_F(WindowTest, FailedCreateTakesTheChildrenItMadeAlong) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  // child is a static that is reset at the start of each run, because statics outlive the test.
  static HSDLWND child;
  child = 0;
  Behaviour fail;
  fail.createResult = -1;
  fail.onMessage = [](HSDLWND w, int msg, SDL_WPARAM, SDL_LPARAM) {
    if (msg != SDL_MSG_CREATE) return;
    // pending still holds the failing behaviour from Ctrl("X"), so without this reset "kid" would
    // copy createResult -1 on its own SDL_MSG_INIT and fail too.
    Recorder::Get().pending = Behaviour{};
    Recorder::Get().pendingName = "kid";
    SDL_Rect rc{0, 0, 5, 5};
    child = SDL_CreateControl(wintest::kRecClass, "kid", SDL_WS_VISIBLE, 0, w, 1, &rc, nullptr);
  };
  EXPECT_EQ(0u, Ctrl("X", m, 0, 0, 10, 10, SDL_WS_VISIBLE, fail));
  ASSERT_NE(0u, child);
  // The nested child is expected to be invalid once its parent's creation has failed.
  EXPECT_FALSE(SDL_CheckHandleValidate(child));
  RunUntilIdle();
}

TEST_F(WindowTest, RegisteringAClassTwiceKeepsTheFirst) {
  SDLWNDCLASS cls{};
  cls.spClassName = wintest::kRecClass;
  // Registering kRecClass again is expected to return 0 and leave the first registration in place.
  // A null class is expected to return -1.
  EXPECT_EQ(0, SDL_RegisterWindowClass(&cls));
  EXPECT_EQ(-1, SDL_RegisterWindowClass(nullptr));
}

TEST_F(WindowTest, CloseSendsCloseChildrenFirstThenDestroysWhenIdle) {
  // The tree is M→A→A1 and M→B. SDL_MSG_CLOSE is expected child-first (A1, A, B, M), right away.
  // SDL_MSG_DESTROY is expected only after the loop goes idle, parent-first (M, A, A1, B).
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  HSDLWND a = Ctrl("A", m, 10, 10, 200, 200);
  HSDLWND a1 = Ctrl("A1", a, 10, 10, 50, 50);
  HSDLWND b = Ctrl("B", m, 300, 10, 50, 50);
  RunUntilIdle();
  ClearLog();
  SDL_CloseWindow(m);
  EXPECT_EQ((std::vector<std::string>{"A1", "A", "B", "M"}), Who(SDL_MSG_CLOSE));
  EXPECT_TRUE(Who(SDL_MSG_DESTROY).empty());
  EXPECT_TRUE(SDL_CheckHandleValidate(m)) << "valid until the loop is idle";
  // Destroying a window already waiting for deferred destruction is expected to return 0 and leave
  // it valid.
  EXPECT_EQ(0, SDL_DestoryWindow(m)) << "a queued window is left alone";
  EXPECT_TRUE(SDL_CheckHandleValidate(m));
  RunUntilIdle();
  EXPECT_EQ((std::vector<std::string>{"M", "A", "A1", "B"}), Who(SDL_MSG_DESTROY));
  for (HSDLWND w : {m, a, a1, b}) EXPECT_FALSE(SDL_CheckHandleValidate(w));
}

TEST_F(WindowTest, DestroyFreesAtOnceAndUnlinks) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  // Id 7 lets the test check that the destroyed control is also removed from
  // SDL_GetWindowByCtrlID. Unlike SDL_CloseWindow, all three messages are expected at once, inside
  // the call.
  HSDLWND a = Ctrl("A", m, 10, 10, 50, 50, SDL_WS_VISIBLE, {}, 7);
  RunUntilIdle();
  ClearLog();
  EXPECT_EQ(0, SDL_DestoryWindow(a));
  EXPECT_EQ((Seq{{"A", SDL_MSG_SHOWWINDOW}, {"A", SDL_MSG_CLOSE}, {"A", SDL_MSG_DESTROY}}), Sequence());
  EXPECT_FALSE(SDL_CheckHandleValidate(a));
  EXPECT_EQ(0u, SDL_GetWindowByCtrlID(m, 7));
  EXPECT_EQ(-1, SDL_DestoryWindow(a)) << "a freed handle is refused without reading it";
  RunUntilIdle();
}

TEST_F(WindowTest, WindowDestroyedFromItsOwnProcedureLivesUntilItReturns) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  Behaviour self;
  // extraSeen becomes 1 if additional data still round-trips after the window destroyed itself
  // inside its own procedure, and -1 if it does not.
  static int extraSeen;
  extraSeen = 0;
  self.onMessage = [](HSDLWND w, int msg, SDL_WPARAM, SDL_LPARAM) {
    // Only message 600 posted by the test triggers the self-destroy. After it, the procedure still
    // invalidates, arms a zero-delay timer and posts 601. None of these is expected to reach the
    // window.
    if (msg != 600) return;
    SDL_DestoryWindow(w);
    // Still ours: the record must not be gone yet.
    EXPECT_TRUE(SDL_CheckHandleValidate(w));
    SDL_SetWindowAdditionalData(w, &extraSeen);
    extraSeen = SDL_GetWindowAdditionalData(w) == &extraSeen ? 1 : -1;
    SDL_InvalidateRect(w, nullptr, TRUE);
    SDL_SetWinTimer(w, 1, 0);
    SDL_PostMessage(w, 601, 0, 0);
  };
  HSDLWND a = Ctrl("A", m, 10, 10, 50, 50, SDL_WS_VISIBLE, self);
  RunUntilIdle();
  ClearLog();
  SDL_PostMessage(a, 600, 0, 0);
  RunUntilIdle();
  EXPECT_EQ(1, extraSeen);
  EXPECT_FALSE(SDL_CheckHandleValidate(a));
  EXPECT_EQ(1, Count("A", SDL_MSG_DESTROY));
  EXPECT_EQ(0, Count("A", 601)) << "messages of a destroyed window are dropped";
  EXPECT_EQ(0, Count("A", SDL_MSG_TIMER));
}

TEST_F(WindowTest, ParentDestroyedFromChildProcedureWaitsForTheChild) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  HSDLWND p = Ctrl("P", m, 10, 10, 200, 200);
  Behaviour killer;
  // p is captured by value. C destroys its own parent while C's procedure is running and must stay
  // valid, with a caption, until it returns. Both are expected gone after the loop.
  killer.onMessage = [p](HSDLWND w, int msg, SDL_WPARAM, SDL_LPARAM) {
    if (msg != 600) return;
    SDL_DestoryWindow(p);
    EXPECT_TRUE(SDL_CheckHandleValidate(w));
    EXPECT_NE(nullptr, SDL_GetWindowCaption(w));
  };
  HSDLWND c = Ctrl("C", p, 10, 10, 50, 50, SDL_WS_VISIBLE, killer);
  RunUntilIdle();
  SDL_PostMessage(c, 600, 0, 0);
  RunUntilIdle();
  EXPECT_FALSE(SDL_CheckHandleValidate(p));
  EXPECT_FALSE(SDL_CheckHandleValidate(c));
}

TEST_F(WindowTest, ClickThatClosesItsWindowIsSafe) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  Behaviour closer;
  closer.onMessage = [](HSDLWND w, int msg, SDL_WPARAM, SDL_LPARAM) {
    if (msg == SDL_MSG_MOUSE_LEFTUP) SDL_CloseWindow(w);  // synthetic release before the click
  };
  HSDLWND a = Ctrl("A", m, 10, 10, 50, 50, SDL_WS_VISIBLE, closer);
  RunUntilIdle();
  // (20,20) lies inside A, which covers 10..59. The 50 ms between press and release is on the fake
  // clock.
  Press(20, 20);
  Advance(50);
  Release(20, 20);
  RunUntilIdle();
  EXPECT_FALSE(SDL_CheckHandleValidate(a));
  // A is gone, so the same point must now reach M, which shows the hit test does not keep the
  // freed window.
  Press(20, 20);  // the same place now hits the main window
  RunUntilIdle();
  EXPECT_EQ(1, Count("M", SDL_MSG_MOUSE_LDOWN));
}

TEST_F(WindowTest, SiblingOrderNotificationAndVisibilityHelpers) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  HSDLWND a = Ctrl("A", m, 10, 10, 100, 100, SDL_WS_VISIBLE, {}, 1);
  HSDLWND b = Ctrl("B", m, 10, 10, 100, 100, SDL_WS_VISIBLE, {}, 2);
  HSDLWND c = Ctrl("C", m, 10, 10, 100, 100, SDL_WS_VISIBLE, {}, 3);
  // All three siblings share one rectangle, so the hit test shows the stacking order. Order 5
  // lifts A above B and C. Giving C the same order puts it after A. A main window has no parent,
  // so -1 is expected.
  EXPECT_EQ(c, CheckPtInLayer(50, 50)) << "last child on top";
  EXPECT_EQ(0, SDL_SetWindowOrder(a, 5));
  EXPECT_EQ(a, CheckPtInLayer(50, 50)) << "greatest order goes last";
  EXPECT_EQ(0, SDL_SetWindowOrder(c, 5));
  EXPECT_EQ(c, CheckPtInLayer(50, 50)) << "after the equal ones";
  EXPECT_EQ(-1, SDL_SetWindowOrder(m, 1)) << "no parent";

  ClearLog();
  // The expected wParam is the code 7 in the high 16 bits with B's control id 2 in the low bits,
  // 0x70002. The expected lParam is B's additional data2, 0x1234, not the third argument.
  SDL_SetWindowAdditionalData2(b, reinterpret_cast<void *>(0x1234));
  SDL_NotifyParent(b, 7, 0x10002);
  ASSERT_FALSE(Recorder::Get().log.empty());
  const auto &n = Recorder::Get().log.back();
  EXPECT_EQ("M", n.win);
  EXPECT_EQ(SDL_MSG_NOTIFY, n.msg);
  EXPECT_EQ((7u << 16) | 2u, n.wp);
  EXPECT_EQ(0x1234u, n.lp);

  HSDLWND b1 = Ctrl("B1", b, 0, 0, 10, 10);
  EXPECT_EQ(1, SDL_GetWndVisible(b1));
  // ShowWindow with 2 hides B. B1 is then expected to report not visible even though its own style
  // was not changed.
  SDL_ShowWindow(b, 2);
  EXPECT_EQ(0, SDL_GetWndVisible(b1));
  // GetWindowRect is relative to the parent, so scrolling B by (5,-3) is expected to move B1 from
  // (0,0) to (5,-3).
  SDL_ScorllWindow(b, 5, -3);
  SDL_Rect rc;
  SDL_GetWindowRect(b1, &rc);
  EXPECT_EQ(5, rc.x);
  EXPECT_EQ(-3, rc.y);
  EXPECT_EQ(b, SDL_GetWindowByCtrlID(m, 2));
  EXPECT_EQ(2, SDL_GetDlgCtrlID(b));
}

/* 2 ---------------------------------------------------------------------- */

TEST_F(WindowTest, HigherLayerWinsAndTopmostWinsOverAllLayers) {
  // The hidden L3 covers the whole screen at the highest layer but must never win. Other expected
  // hits: (170,170) is one past T's edge (150..169), so L2. (449,349) is L1's last pixel and
  // (450,350) falls through to L0.
  HSDLWND l0 = Main("L0", 0, 0, 0, 800, 480);
  HSDLWND l2 = Main("L2", 2, 100, 100, 200, 200);
  HSDLWND l1 = Main("L1", 1, 50, 50, 400, 300);
  HSDLWND l3hidden = Main("L3", 3, 0, 0, 800, 480, 0);
  HSDLWND top = Ctrl("T", 0, 150, 150, 20, 20, SDL_WS_VISIBLE | SDL_WS_TOPMOST);
  ASSERT_TRUE(l0 && l1 && l2 && l3hidden && top);
  struct Probe {
    int x, y;
    HSDLWND want;
  };
  const Probe probes[] = {{10, 10, l0}, {60, 60, l1}, {120, 120, l2}, {155, 155, top}, {170, 170, l2},
                          {449, 349, l1}, {450, 350, l0}};
  for (const Probe &p : probes) {
    // The topmost list is asked first, and the layer search is used only when no topmost window is
    // hit.
    HSDLWND hit = CheckPtInZOrder(p.x, p.y);
    if (!hit) hit = CheckPtInLayer(p.x, p.y);
    EXPECT_EQ(p.want, hit) << p.x << "," << p.y;
  }
}

TEST_F(WindowTest, HitTestFindsTheTopmostDeepestEnabledChild) {
  // Probes are in screen coordinates. A1 spans 20..119 and A2 spans 60..159, so (159,159) is A2's
  // last pixel and (160,160) falls back to A. The disabled, private-surface and hidden children
  // are all expected to let A take the hit.
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  HSDLWND a = Ctrl("A", m, 10, 10, 300, 300);
  HSDLWND a1 = Ctrl("A1", a, 10, 10, 100, 100);
  HSDLWND a2 = Ctrl("A2", a, 50, 50, 100, 100);  // later child: on top
  HSDLWND dis = Ctrl("Dis", a, 200, 200, 50, 50, SDL_WS_VISIBLE | SDL_WS_DISABLED);
  HSDLWND priv = Ctrl("Priv", a, 200, 10, 50, 50, SDL_WS_VISIBLE | SDL_WS_PRIVATESURFACE);
  HSDLWND hidden = Ctrl("Hid", a, 10, 200, 50, 50, 0);
  const std::pair<SDL_Point, HSDLWND> probes[] = {
      {{25, 25}, a1}, {{70, 70}, a2}, {{159, 159}, a2}, {{160, 160}, a}, {{215, 215}, a},
      {{215, 25}, a}, {{25, 215}, a}, {{5, 5}, m}};
  for (const auto &p : probes) EXPECT_EQ(p.second, CheckPtInLayer(p.first.x, p.first.y)) << p.first.x;
  (void)dis;
  (void)priv;
  (void)hidden;
}

TEST_F(WindowTest, HitTestOnALargeRandomTreeMatchesABruteForceOracle) {
  // Seed 5 makes the tree repeatable. Parents are drawn from all windows made so far, and children
  // may stick out 10 px past their parent. About one in ten is disabled, and about one in ten gets
  // style 0, which clears both visibility and the disabled flag.
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  std::mt19937 rng(5);
  std::vector<HSDLWND> all{m};
  for (int i = 0; i < 150; ++i) {
    HSDLWND parent = all[rng() % all.size()];
    SDL_Rect pr;
    SDL_GetWindowRect(parent, &pr);
    const int w = 5 + static_cast<int>(rng() % 120), h = 5 + static_cast<int>(rng() % 120);
    const int x = static_cast<int>(rng() % (pr.w + 20)) - 10, y = static_cast<int>(rng() % (pr.h + 20)) - 10;
    DWORD style = SDL_WS_VISIBLE;
    if (rng() % 10 == 0) style |= SDL_WS_DISABLED;
    if (rng() % 10 == 0) style = 0;
    HSDLWND c = Ctrl("n" + std::to_string(i), parent, x, y, w, h, style);
    ASSERT_TRUE(c);
    all.push_back(c);
  }
  // Oracle: deepest window, later siblings first, whose whole chain is visible
  // and enabled and contains the point.
  std::function<HSDLWND(HSDLWND, int, int)> oracle = [&](HSDLWND w, int x, int y) -> HSDLWND {
    // GetWindowRect is parent-relative, so each step down subtracts r.x and r.y. Children are
    // gathered by scanning all and tried newest first. A child outside its parent is never reached
    // because the parent's bounds check fails first.
    SDL_Rect r;
    SDL_GetWindowRect(w, &r);
    const DWORD s = SDL_GetWindowStyle(w);
    if (!(s & SDL_WS_VISIBLE) || (s & SDL_WS_DISABLED)) return 0;
    if (x < r.x || y < r.y || x >= r.x + r.w || y >= r.y + r.h) return 0;
    std::vector<HSDLWND> kids;
    for (HSDLWND k : all)
      if (k != w && SDL_GetWndParent(k) == w) kids.push_back(k);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (HSDLWND hit = oracle(*it, x - r.x, y - r.y)) return hit;
    return w;
  };
  // Uses 2000 random points from the same generator. ASSERT_EQ stops at the first mismatch so one
  // fault does not flood the output.
  for (int i = 0; i < 2000; ++i) {
    const int x = static_cast<int>(rng() % 800), y = static_cast<int>(rng() % 480);
    ASSERT_EQ(oracle(m, x, y), CheckPtInLayer(x, y)) << x << "," << y;
  }
}

TEST_F(WindowTest, TopmostListKeepsOrderAndRefusesTheTwentieth) {
  std::vector<HSDLWND> tops;
  // Fills the topmost list to SDL_ZWINDOW_MAX. The next topmost window is still expected to be
  // created, but left out of the list with a "topmost list full" message on stderr. Inserting it
  // by hand is expected to return -1.
  for (int i = 0; i < SDL_ZWINDOW_MAX; ++i) {
    HSDLWND t = Ctrl("T" + std::to_string(i), 0, i * 10, 0, 10, 10, SDL_WS_VISIBLE | SDL_WS_TOPMOST);
    ASSERT_TRUE(t);
    tops.push_back(t);
  }
  EXPECT_EQ(SDL_ZWINDOW_MAX, gZWindowNum);
  testing::internal::CaptureStderr();
  HSDLWND extra = Ctrl("Extra", 0, 300, 300, 10, 10, SDL_WS_VISIBLE | SDL_WS_TOPMOST);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(extra);
  EXPECT_EQ(SDL_ZWINDOW_MAX, gZWindowNum);
  EXPECT_NE(std::string::npos, err.find("topmost list full")) << "a refused window says so";
  EXPECT_EQ(-1, InsertZWindow(extra));

  // Removing the first entry is expected to shift tops[1] to index 0. A second removal returns -1.
  // AdjustZWindowFirst is expected to return 0 when it moves a window to the front, 1 when it is
  // already first, and -1 for a window not in the list.
  EXPECT_EQ(0, RemoveZWindow(tops[0]));
  EXPECT_EQ(tops[1], gZWindowArray[0]);
  EXPECT_EQ(SDL_ZWINDOW_MAX - 1, gZWindowNum);
  EXPECT_EQ(-1, RemoveZWindow(tops[0]));
  EXPECT_EQ(0, AdjustZWindowFirst(tops[5]));
  EXPECT_EQ(tops[5], gZWindowArray[0]);
  EXPECT_EQ(tops[1], gZWindowArray[1]);
  EXPECT_EQ(1, AdjustZWindowFirst(tops[5]));
  EXPECT_EQ(-1, AdjustZWindowFirst(tops[0]));
}

TEST_F(WindowTest, LayerFunctionsRefuseBadLayersAndDuplicates) {
  HSDLWND m = Main("M", 1, 0, 0, 100, 100);
  // M already sits in layer 1, so inserting it again is expected to return 1. Layers 4 and 5 are
  // refused. Removal from layer 0, where M was never put, is expected to fail. Creating a main
  // window in layer 4 is expected to give 0.
  EXPECT_EQ(1, InertLayerMainWindow(1, m));
  EXPECT_EQ(-1, InertLayerMainWindow(4, m));
  EXPECT_EQ(-1, RemoveLayerMainWindow(5, m));
  EXPECT_EQ(-1, RemoveLayerMainWindow(0, m));
  EXPECT_EQ(0u, SDL_CreateMainWindow("x", wintest::RecordingMainProc, 0, 4, nullptr, nullptr));
}

TEST_F(WindowTest, FullyCoveredMainWindowGetsNoPaints) {
  // High (50..449, layer 2) fully contains Low (100..299, layer 1). So only High is expected to
  // paint, until hiding High exposes Low.
  HSDLWND low = Main("Low", 1, 100, 100, 200, 200);
  HSDLWND high = Main("High", 2, 50, 50, 400, 400);
  RunUntilIdle();
  ClearLog();
  SDL_InvalidateRect(low, nullptr, TRUE);
  SDL_InvalidateRect(high, nullptr, TRUE);
  RunUntilIdle();
  EXPECT_EQ(0, Count("Low", SDL_MSG_PAINT));
  EXPECT_EQ(1, Count("High", SDL_MSG_PAINT));
  SDL_ShowWindow(high, 2);
  RunUntilIdle();
  EXPECT_EQ(1, Count("Low", SDL_MSG_PAINT)) << "uncovered by hiding the upper layer";
}

// The paint pass resumes its search after the window it painted last; a
// window invalidated behind that point during the pass is painted too, and
// parents still come before their children.
TEST_F(WindowTest, PaintPassFindsWindowsInvalidatedBehindIt) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  std::vector<HSDLWND> kids;
  // The 30 kids form a 10×3 grid of 60×60 cells on a 70 px pitch, and Inner sits inside K3.
  // Expected order: K0..K3 at 0..3, Inner at 4, K4..K29 at 5..30, then K0 again at 31, for 32
  // paints in all.
  for (int i = 0; i < 30; ++i) kids.push_back(Ctrl("K" + std::to_string(i), m, (i % 10) * 70, (i / 10) * 70, 60, 60));
  HSDLWND inner = Ctrl("Inner", kids[3], 5, 5, 20, 20);
  RunUntilIdle();
  bool once = true;
  B(kids[29]).onMessage = [&](HSDLWND, int msg, SDL_WPARAM, SDL_LPARAM) {
    // once limits the re-invalidation of K0 to K29's first paint.
    if (msg == SDL_MSG_PAINT && once) {
      once = false;
      SDL_InvalidateRect(kids[0], nullptr, TRUE);  // behind the search position
    }
  };
  ClearLog();
  for (HSDLWND k : kids) SDL_InvalidateRect(k, nullptr, TRUE);
  RunUntilIdle();
  const std::vector<std::string> painted = Who(SDL_MSG_PAINT);
  ASSERT_EQ(32u, painted.size());
  EXPECT_EQ("K0", painted.front());
  EXPECT_EQ("K29", painted[30]);
  EXPECT_EQ("K0", painted.back()) << "painted again after the pass had moved on";
  auto pos = [&](const std::string &n) { return std::find(painted.begin(), painted.end(), n) - painted.begin(); };
  EXPECT_LT(pos("K3"), pos("Inner"));
  EXPECT_LT(pos("Inner"), pos("K4"));
  (void)inner;
}

TEST_F(WindowTest, TransparentMainWindowIsPainted) {
  Main("Low", 0, 0, 0, 800, 480);
  // SDL_CreateMainWindowEx bypasses Main, so the test sets pending itself and adds the handle to
  // created_ so TearDown destroys it.
  wintest::Recorder::Get().pendingName = "Glass";
  wintest::Recorder::Get().pending = {};
  MAINWINCREATE c{};
  c.dwStyle = SDL_WS_VISIBLE;
  c.dwExStyle = SDL_WS_EX_TRANSPARENT;
  c.layer = 1;
  c.spCaption = "Glass";
  c.proc = wintest::RecordingMainProc;
  c.x = 100, c.y = 100, c.w = 200, c.h = 100;
  HSDLWND glass = SDL_CreateMainWindowEx(&c);
  ASSERT_NE(0u, glass);
  created_.push_back(glass);
  RunUntilIdle();
  ClearLog();
  SDL_InvalidateRect(glass, nullptr, TRUE);
  RunUntilIdle();
  EXPECT_EQ(1, Count("Glass", SDL_MSG_PAINT));
}

/* 3 ---------------------------------------------------------------------- */

TEST_F(WindowTest, PaintCarriesTheInvalidRegionClippedByTopmostWindows) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  // T covers columns 100..199 over the full height. The invalid rectangle spans columns 50..249,
  // so the pieces handed to M must avoid T and add up to 100 columns × 20 rows = 2000 pixels.
  HSDLWND top = Ctrl("T", 0, 100, 0, 100, 480, SDL_WS_VISIBLE | SDL_WS_TOPMOST);
  RunUntilIdle();
  std::vector<SDL_RECT> painted;
  B(m).onMessage = [&painted](HSDLWND, int msg, SDL_WPARAM, SDL_LPARAM lp) {
    if (msg != SDL_MSG_PAINT) return;
    // The paint message's lParam carries a pointer to an INVRGN. SDL_RECT edges are inclusive,
    // hence the +1 in the area sum.
    const auto *inv = reinterpret_cast<const INVRGN *>(lp);
    for (int i = 0; i < inv->rgn.rnum; ++i) painted.push_back(inv->rgn.rects[i]);
  };
  SDL_Rect rc{50, 10, 200, 20};
  SDL_InvalidateRect(m, &rc, TRUE);
  RunUntilIdle();
  long area = 0;
  for (const SDL_RECT &r : painted) {
    const SDL_RECT topRc{100, 0, 199, 479};
    EXPECT_FALSE(SDL_DoesIntersectEx(&r, &topRc));
    area += static_cast<long>(r.right - r.left + 1) * (r.bottom - r.top + 1);
  }
  EXPECT_EQ(100L * 20, area);
  (void)top;
}

TEST_F(WindowTest, InvalidatingATransparentControlRepaintsOverlappingSiblings) {
  // Below spans 0..99, transparent T spans 50..149, Above spans 120..219, and Apart is far off.
  // Invalidating T is expected to repaint what lies under it (Below), T itself, and the
  // overlapping Above, in stacking order.
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  HSDLWND below = Ctrl("Below", m, 0, 0, 100, 100);
  HSDLWND t = Ctrl("T", m, 50, 50, 100, 100, SDL_WS_VISIBLE, {}, 0, SDL_WS_EX_TRANSPARENT);
  HSDLWND above = Ctrl("Above", m, 120, 120, 100, 100);
  HSDLWND apart = Ctrl("Apart", m, 400, 400, 10, 10);
  RunUntilIdle();
  ClearLog();
  SDL_InvalidateRect(t, nullptr, TRUE);
  RunUntilIdle();
  EXPECT_EQ((std::vector<std::string>{"Below", "T", "Above"}), Who(SDL_MSG_PAINT));
  ClearLog();
  // Opaque Below is expected to repaint only itself and T, which overlaps it at 50..99. Above does
  // not overlap Below.
  SDL_InvalidateRect(below, nullptr, TRUE);  // opaque: itself and what lies above it
  RunUntilIdle();
  EXPECT_EQ((std::vector<std::string>{"Below", "T"}), Who(SDL_MSG_PAINT));
  (void)above;
  (void)apart;
}

TEST_F(WindowTest, ManyScatteredInvalidationsAreAllRepainted) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  RunUntilIdle();
  std::vector<SDL_RECT> painted;
  B(m).onMessage = [&painted](HSDLWND, int msg, SDL_WPARAM, SDL_LPARAM lp) {
    if (msg != SDL_MSG_PAINT) return;
    const auto *inv = reinterpret_cast<const INVRGN *>(lp);
    for (int i = 0; i < inv->rgn.rnum; ++i) painted.push_back(inv->rgn.rects[i]);
  };
  std::mt19937 rng(9);
  std::vector<SDL_Point> dots;
  // Invalidates 500 single-pixel dots from seed 9. Dots may be merged into larger rectangles, so
  // the test only checks that each dot lies inside some painted rectangle, with inclusive edges.
  for (int i = 0; i < 500; ++i) {
    SDL_Point p{static_cast<int>(rng() % 800), static_cast<int>(rng() % 480)};
    dots.push_back(p);
    SDL_Rect rc{static_cast<Sint16>(p.x), static_cast<Sint16>(p.y), 1, 1};
    SDL_InvalidateRect(m, &rc, TRUE);
  }
  RunUntilIdle();
  for (const SDL_Point &p : dots) {
    bool covered = false;
    for (const SDL_RECT &r : painted) covered |= p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
    ASSERT_TRUE(covered) << "dot " << p.x << "," << p.y << " was forgotten";
  }
}

TEST_F(WindowTest, HiddenWindowsAndTheirChildrenGetNoPaints) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  HSDLWND a = Ctrl("A", m, 10, 10, 200, 200);
  HSDLWND a1 = Ctrl("A1", a, 10, 10, 50, 50);
  RunUntilIdle();
  // Hiding A is expected to freeze A1 too. Its paint and its zero-delay timer both wait, then each
  // arrives exactly once after A is shown again.
  SDL_ShowWindow(a, 2);
  ClearLog();
  SDL_InvalidateRect(a1, nullptr, TRUE);
  SDL_SetWinTimer(a1, 3, 0);
  RunUntilIdle();
  EXPECT_EQ(0, Count("A1", SDL_MSG_PAINT)) << "frozen child";
  EXPECT_EQ(0, Count("A1", SDL_MSG_TIMER)) << "frozen child's timer waits";
  SDL_ShowWindow(a, 1);
  RunUntilIdle();
  EXPECT_EQ(1, Count("A1", SDL_MSG_PAINT));
  EXPECT_EQ(1, Count("A1", SDL_MSG_TIMER));
}

TEST_F(WindowTest, FinishedFrameIsSwappedToTheVideoSurface) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  // M fills the drawing surface on each paint. Pixel (10,10) of the video surface is then expected
  // to match the drawing surface byte for byte and to equal the mapped colour. memcmp needs both
  // surfaces to use the same bytes per pixel.
  B(m).onMessage = [](HSDLWND, int msg, SDL_WPARAM, SDL_LPARAM) {
    if (msg != SDL_MSG_PAINT) return;
    SDL_Surface *s = SDL_GetScreenSurface();
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0x12, 0x34, 0x56));
  };
  RunUntilIdle();
  SDL_Surface *video = SDL_GetVideoSurface();
  ASSERT_NE(nullptr, video);
  SDL_Surface *drawing = SDL_GetScreenSurface();
  const int bpp = video->format->BytesPerPixel;
  ASSERT_EQ(bpp, drawing->format->BytesPerPixel);
  const Uint8 *vp = static_cast<Uint8 *>(video->pixels) + 10 * video->pitch + 10 * bpp;
  const Uint8 *dp = static_cast<Uint8 *>(drawing->pixels) + 10 * drawing->pitch + 10 * bpp;
  EXPECT_EQ(0, memcmp(vp, dp, static_cast<size_t>(bpp)));
  Uint32 px = 0;
  memcpy(&px, vp, static_cast<size_t>(bpp));
  EXPECT_EQ(SDL_MapRGB(video->format, 0x12, 0x34, 0x56), px);
}

TEST_F(WindowTest, MoveInvalidatesOldAndNewPlaceAndRefusesNoChange) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  HSDLWND a = Ctrl("A", m, 10, 10, 50, 50);
  RunUntilIdle();
  std::vector<SDL_RECT> parentPainted;
  B(m).onMessage = [&parentPainted](HSDLWND, int msg, SDL_WPARAM, SDL_LPARAM lp) {
    if (msg != SDL_MSG_PAINT) return;
    const auto *inv = reinterpret_cast<const INVRGN *>(lp);
    for (int i = 0; i < inv->rgn.rnum; ++i) parentPainted.push_back(inv->rgn.rects[i]);
  };
  ClearLog();
  // Moving to the current place is expected to return -1 and send nothing. With w and h given as
  // 0, the move to (100,100) is expected to keep the width at 50. M's painted pieces must cover
  // A's old rectangle, 10..59 inclusive.
  EXPECT_EQ(-1, SDL_MoveWindow(a, 10, 10, 0, 0));
  RunUntilIdle();
  EXPECT_TRUE(Sequence().empty());
  EXPECT_EQ(0, SDL_MoveWindow(a, 100, 100, 0, 0));
  RunUntilIdle();
  EXPECT_EQ(1, Count("A", SDL_MSG_MOVE));
  EXPECT_EQ(1, Count("A", SDL_MSG_PAINT));
  ASSERT_FALSE(parentPainted.empty());
  const SDL_RECT old{10, 10, 59, 59};
  bool coversOld = false;
  for (const SDL_RECT &r : parentPainted) coversOld |= SDL_IsCoveredEx(&old, &r);
  EXPECT_TRUE(coversOld);
  SDL_Rect now;
  SDL_GetWindowRect(a, &now);
  EXPECT_EQ(100, now.x);
  EXPECT_EQ(50, now.w);
}

TEST_F(WindowTest, ClientRectFollowsFrameStyles) {
  // The expected client area of the 200×100 frame starts at (2,24) and spans columns 2..197 and
  // rows 24..77, which is 196×54.
  HSDLWND m = Main("M", 0, 0, 0, 200, 100, SDL_WS_VISIBLE | SDL_WS_CAPTION | SDL_WS_STATUSBAR | SDL_WS_THINFRAME);
  SDL_Rect rc;
  ASSERT_EQ(0, SDL_GetClientRect(m, &rc));
  EXPECT_EQ(2, rc.x);
  EXPECT_EQ(24, rc.y);
  EXPECT_EQ(196, rc.w);  // 2 .. 197
  EXPECT_EQ(79 - 24 - 2 + 1, rc.h);
  int x = 5, y = 7;
  HSDLWND a = Ctrl("A", m, 10, 20, 50, 50);
  HSDLWND a1 = Ctrl("A1", a, 3, 4, 5, 5);
  // The expected results add only the window origins: 5+3+10 = 18 and 7+4+20 = 31. M's client
  // offset is not included.
  SDL_WindowToScreen(a1, &x, &y);
  EXPECT_EQ(18, x);
  EXPECT_EQ(31, y);
  SDL_ScreenToWindow(a1, &x, &y);
  EXPECT_EQ(5, x);
  EXPECT_EQ(7, y);
}

/* 4 ---------------------------------------------------------------------- */

TEST_F(WindowTest, OneShotTimersFollowTheFakeClock) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  RunUntilIdle();
  ClearLog();
  // A 100 ms timer is not expected after 99 ms but is expected at 100 ms, with its id 7 as wParam,
  // and never again after that.
  SDL_SetWinTimer(m, 7, 100);
  Advance(99);
  RunUntilIdle();
  EXPECT_EQ(0, Count("M", SDL_MSG_TIMER));
  Advance(1);
  RunUntilIdle();
  ASSERT_EQ(1, Count("M", SDL_MSG_TIMER));
  EXPECT_EQ(7u, Recorder::Get().log.back().wp);
  Advance(1000);
  RunUntilIdle();
  EXPECT_EQ(1, Count("M", SDL_MSG_TIMER)) << "one-shot";

  ClearLog();
  SDL_SetWinTimer(m, 8, 100);
  Advance(50);
  // Re-arming at 50 ms is expected to move the expiry to 150. So nothing fires at 110, and exactly
  // one message arrives at 150.
  SDL_SetWinTimer(m, 8, 100);  // re-arming moves the expiry
  Advance(60);
  RunUntilIdle();
  EXPECT_EQ(0, Count("M", SDL_MSG_TIMER));
  Advance(40);
  RunUntilIdle();
  EXPECT_EQ(1, Count("M", SDL_MSG_TIMER)) << "one timer, not two";

  ClearLog();
  // Removing timer 1 before expiry is expected to leave only timer 2's message.
  SDL_SetWinTimer(m, 1, 10);
  SDL_SetWinTimer(m, 2, 10);
  SDL_RemoveWinTimer(m, 1);
  Advance(20);
  RunUntilIdle();
  ASSERT_EQ(1, Count("M", SDL_MSG_TIMER));
  EXPECT_EQ(2u, Recorder::Get().log.back().wp);
}

TEST_F(WindowTest, TimerOnAHiddenWindowFiresOnceItIsShown) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  HSDLWND a = Ctrl("A", m, 0, 0, 10, 10);
  SDL_ShowWindow(a, 2);
  RunUntilIdle();
  ClearLog();
  // A's 10 ms timer expires while A is hidden. The message is expected only after A is shown.
  SDL_SetWinTimer(a, 4, 10);
  Advance(20);
  RunUntilIdle();
  EXPECT_EQ(0, Count("A", SDL_MSG_TIMER));
  SDL_ShowWindow(a, 1);
  RunUntilIdle();
  EXPECT_EQ(1, Count("A", SDL_MSG_TIMER));
}

TEST_F(WindowTest, PostedMessagesCoalesceAndNotifyComesFirst) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  RunUntilIdle();
  ClearLog();
  // A second post of code 500 is expected to return 0 and merge into the queued one, keeping the
  // later parameters. The fast posts return 1 and both arrive. The notify message is expected to
  // be delivered first.
  EXPECT_EQ(1, SDL_PostMessage(m, 500, 1, 1));
  EXPECT_EQ(0, SDL_PostMessage(m, 500, 2, 2));
  EXPECT_EQ(1, SDL_FastPostMessage(m, 501, 0, 0));
  EXPECT_EQ(1, SDL_FastPostMessage(m, 501, 0, 0));
  EXPECT_EQ(1, SDL_SendNotifyMessage(m, 502, 0, 0));
  RunUntilIdle();
  EXPECT_EQ((Seq{{"M", 502}, {"M", 500}, {"M", 501}, {"M", 501}}), Sequence());
  EXPECT_EQ(2u, Recorder::Get().log[1].wp) << "latest parameters win";
}

// Counts calls of the queue's destroy callback, and is reset by the test before the windows are
// made.
int g_dfCalls = 0;
SDL_LRESULT CountingDestroyFunc(HSDLWND, int, SDL_WPARAM, SDL_LPARAM) { return ++g_dfCalls; }

TEST_F(WindowTest, MessagesOfADestroyedWindowAreDroppedAndNotifyDataHandedBack) {
  // Swap in a queue with a destroy callback.
  SDL_UnInitDC();
  ASSERT_EQ(0, SDL_InitDC());
  CloseDesktopMsgQueue();
  ASSERT_EQ(1, InitSDLDesktopMsgqueue(200, CountingDestroyFunc, 0, 0, 800, 480));
  SDLWNDCLASS cls{};
  cls.spClassName = wintest::kRecClass;
  cls.proc = wintest::RecordingCtrlProc;
  SDL_RegisterWindowClass(&cls);
  g_dfCalls = 0;
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  HSDLWND a = Ctrl("A", m, 0, 0, 10, 10);
  HSDLWND a1 = Ctrl("A1", a, 0, 0, 5, 5);
  RunUntilIdle();
  ClearLog();
  SDL_PostMessage(a, 500, 0, 0);
  SDL_PostMessage(a1, 501, 0, 0);
  SDL_SendNotifyMessage(a1, 502, 0, 0);
  SDL_SetWinTimer(a1, 1, 0);
  // Destroying A is expected to drop the posted, notify and timer messages of A and of its child
  // A1. CountingDestroyFunc is expected to be called exactly once.
  SDL_DestoryWindow(a);
  RunUntilIdle();
  EXPECT_EQ(0, Count("A", 500));
  EXPECT_EQ(0, Count("A1", 501));
  EXPECT_EQ(0, Count("A1", 502));
  EXPECT_EQ(0, Count("A1", SDL_MSG_TIMER));
  EXPECT_EQ(1, g_dfCalls);
  // A stale handle posted after the fact is dropped at fetch time.
  SDL_PostMessage(a1, 503, 0, 0);
  SDL_SetWinTimer(a1, 2, 0);
  RunUntilIdle();
  EXPECT_EQ(0, Count("A1", 503));
}

TEST_F(WindowTest, ClosedQueueEndsTheLoopAndRefusesPosts) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  RunUntilIdle();
  // With the global queue released, SDL_GetMessage is expected to return 0 and clear msg, and both
  // kinds of post are expected to return -1.
  ReleaseSDLMsgQueue(gmsgqueue);
  SDL_MSG msg{};
  msg.msgid = 99;
  EXPECT_EQ(0, SDL_GetMessage(m, &msg));
  EXPECT_EQ(0, msg.msgid);
  EXPECT_EQ(-1, SDL_PostMessage(m, 500, 0, 0));
  EXPECT_EQ(-1, SDL_SendNotifyMessage(m, 500, 0, 0));
}

TEST_F(WindowTest, QuitEndsTheLoop) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  RunUntilIdle();
  SDL_PostQuitMessage(m);
  RunUntilIdle();
  EXPECT_TRUE(quitSeen_);
}

TEST_F(WindowTest, MessageHookAnswersBeforePaintsAndPosts) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  RunUntilIdle();
  static HSDLWND target;
  static int served;
  target = m;
  served = 0;
  // The hook answers only its first call, with message 0x8100 for M and wParam 42. Later calls
  // return -1. target and served are statics reset per test.
  SDL_SetMessageHook([](HSDLWND, SDL_MSG *msg) -> int {
    if (served++ > 0) return -1;
    *msg = SDL_MSG{0x8100, target, 42, 0};
    return 1;
  });
  ClearLog();
  RunUntilIdle();
  // The hook is removed before the assertion so it is not called again later in the test.
  SDL_SetMessageHook(nullptr);
  EXPECT_EQ((Seq{{"M", 0x8100}}), Sequence());
}

/* 5 ---------------------------------------------------------------------- */

TEST_F(WindowTest, ModalLoopReturnsTheEndCode) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  Behaviour ender;
  ender.onMessage = [](HSDLWND w, int msg, SDL_WPARAM wp, SDL_LPARAM) {
    if (msg == 600) SDL_EndDialog(w, static_cast<int>(wp));
  };
  HSDLWND d = Main("D", 1, 100, 100, 200, 200, SDL_WS_VISIBLE, ender);
  // The same dialog goes through the modal loop three times. Each run is expected to return the
  // code passed to SDL_EndDialog, which shows the loop can be entered again after it ends.
  for (int type : {0, 1, 2}) {
    SDL_PostMessage(d, 600, static_cast<SDL_WPARAM>(type), 0);
    EXPECT_EQ(type, SDL_DialogDoModal(d));
  }
  (void)m;
}

TEST_F(WindowTest, QuitInsideAModalLoopIsConsumedThere) {
  Main("M", 0, 0, 0, 800, 480);
  HSDLWND d = Main("D", 1, 100, 100, 200, 200);
  // The quit posted to D is expected to end the modal loop with 0 and be used up there, so the
  // later RunUntilIdle never sees it.
  SDL_PostQuitMessage(d);
  EXPECT_EQ(0, SDL_DialogDoModal(d));
  RunUntilIdle();
  EXPECT_FALSE(quitSeen_);
}

TEST_F(WindowTest, ModalDialogGetsThePointerOutsideItsChildren) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  HSDLWND d = Main("D", 1, 100, 100, 200, 200);
  HSDLWND btn = Ctrl("Btn", d, 10, 10, 50, 50);
  RunUntilIdle();
  ClearLog();
  // (20,20) is over M, outside the dialog (100..299), yet it is expected to go to D. (115,115)
  // falls on Btn, which spans 110..159 on screen.
  Press(20, 20);  // over M: goes to the dialog
  Press(115, 115);  // over the dialog's button
  SDL_PostMessage(d, 600, 0, 0);
  // The handler is set after posting 600, which still works because nothing is dispatched until
  // SDL_DialogDoModal runs.
  B(d).onMessage = [](HSDLWND w, int msg, SDL_WPARAM, SDL_LPARAM) {
    if (msg == 600) SDL_EndDialog(w, 1);
  };
  // Events are polled before posted messages, so both presses land first.
  EXPECT_EQ(1, SDL_DialogDoModal(d));
  EXPECT_EQ((std::vector<std::string>{"D", "Btn"}), Who(SDL_MSG_MOUSE_LDOWN));
  (void)m;
  (void)btn;
}

TEST_F(WindowTest, DialogDestroyedInsideItsModalLoopEndsTheLoopSafely) {
  Main("M", 0, 0, 0, 800, 480);
  Behaviour selfDestroy;
  selfDestroy.onMessage = [](HSDLWND w, int msg, SDL_WPARAM, SDL_LPARAM) {
    // D destroys itself from inside the modal loop. The loop is expected to return 0, and D is
    // freed only by the later RunUntilIdle.
    if (msg == 600) SDL_DestoryWindow(w);
  };
  HSDLWND d = Main("D", 1, 100, 100, 200, 200, SDL_WS_VISIBLE, selfDestroy);
  SDL_PostMessage(d, 600, 0, 0);
  EXPECT_EQ(0, SDL_DialogDoModal(d));
  EXPECT_TRUE(SDL_CheckHandleValidate(d)) << "freed only after the loop returned";
  RunUntilIdle();
  EXPECT_FALSE(SDL_CheckHandleValidate(d));
  EXPECT_EQ(1, Count("D", SDL_MSG_DESTROY));
}

TEST_F(WindowTest, SetFocusRules) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  HSDLWND a = Ctrl("A", m, 0, 0, 10, 10);
  HSDLWND b = Ctrl("B", m, 20, 0, 10, 10);
  RunUntilIdle();
  ClearLog();
  // SetFocus(0) is expected to return 0. A focus change sends SDL_MSG_KILLFOCUS to the old window
  // before SDL_MSG_SETFOCUS and SDL_MSG_ACTIVATE to the new one. Refocusing B is expected to send
  // all three to B.
  EXPECT_EQ(0, SDL_SetFocus(0));
  EXPECT_EQ(1, SDL_SetFocus(a));
  RunUntilIdle();
  EXPECT_EQ((Seq{{"A", SDL_MSG_SETFOCUS}, {"A", SDL_MSG_ACTIVATE}}), Sequence());
  EXPECT_EQ(a, SDL_GetFocus());
  ClearLog();
  EXPECT_EQ(1, SDL_SetFocus(b));
  RunUntilIdle();
  EXPECT_EQ((Seq{{"A", SDL_MSG_KILLFOCUS}, {"B", SDL_MSG_SETFOCUS}, {"B", SDL_MSG_ACTIVATE}}), Sequence());
  ClearLog();
  EXPECT_EQ(1, SDL_SetFocus(b));
  RunUntilIdle();
  EXPECT_EQ((Seq{{"B", SDL_MSG_KILLFOCUS}, {"B", SDL_MSG_SETFOCUS}, {"B", SDL_MSG_ACTIVATE}}), Sequence());
  ClearLog();
  EXPECT_EQ(0, SDL_SetFocus(m)) << "host ancestor of the focus window";
  EXPECT_EQ(m, SDL_GetFocus());
  // Destroying B while M holds the focus is expected to leave the focus on M.
  SDL_DestoryWindow(b);
  EXPECT_EQ(m, SDL_GetFocus());
}

TEST_F(WindowTest, RadioGroupExclusionStopsAtGroupAndTypeBoundaries) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  // The low style bits, compared under mask 0x000F, give each control's type. The callback is
  // expected to report only same-type controls in the target's group. For R2 that is R1 (id 2),
  // since O differs in type. For R4 it is R3 (id 4), which starts the next group.
  const DWORD radio = 0x0004, other = 0x0001;
  HSDLWND o = Ctrl("O", m, 0, 0, 5, 5, SDL_WS_VISIBLE | other, {}, 1);
  HSDLWND r1 = Ctrl("R1", m, 10, 0, 5, 5, SDL_WS_VISIBLE | radio, {}, 2);
  HSDLWND r2 = Ctrl("R2", m, 20, 0, 5, 5, SDL_WS_VISIBLE | radio, {}, 3);
  HSDLWND r3 = Ctrl("R3", m, 30, 0, 5, 5, SDL_WS_VISIBLE | radio | SDL_WS_GROUP, {}, 4);
  HSDLWND r4 = Ctrl("R4", m, 40, 0, 5, 5, SDL_WS_VISIBLE | radio, {}, 5);
  static std::vector<int> ids;
  ids.clear();
  SDL_ExcludeOtherSameControls(r2, 0x000F, [](HSDLWND, int id) {
    ids.push_back(id);
    return 0;
  });
  EXPECT_EQ((std::vector<int>{2}), ids) << "R1..R2 form the group before R3 starts a new one";
  ids.clear();
  SDL_ExcludeOtherSameControls(r4, 0x000F, [](HSDLWND, int id) {
    ids.push_back(id);
    return 0;
  });
  EXPECT_EQ((std::vector<int>{4}), ids);
  (void)o;
  (void)r1;
  (void)r3;
}

}  // namespace

namespace {

// Procedure results are pointer-sized, so the default procedures can answer
// SDL_MSG_GETTEXT with the caption itself on every platform.
TEST_F(WindowTest, WindowTextRoundTripsThroughTheProcedure) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  HSDLWND a = Ctrl("A", m, 10, 10, 50, 50);
  ASSERT_TRUE(m && a);
  SDL_SetWindowText(a, "Pump 1");
  // The text comes back through the procedure's pointer-sized result, cast back to a string.
  // Handle 0 is expected to give -1.
  const char *text = reinterpret_cast<const char *>(SDL_GetWindowText(a));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Pump 1");
  EXPECT_EQ(SDL_GetWindowText(0), -1);
}

}  // namespace
