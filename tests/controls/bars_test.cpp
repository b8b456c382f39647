// Scroll bar and progress bar, at 16 and 32 bpp:
//   1. scroll positions from a table (content 1000, page 200, step 50 gives
//      17 steps); arrows, presses and drags notify code 1 with the record;
//      SETPOS does not notify;
//   2. a bar whose content fits, a zero step or a track shorter than the
//      arrows ignores input and never divides by zero;
//   3. progress blocks and gaps on the screen; the fill counts from the
//      range minimum; clamping notifications; a zero step or range;
//   4. arrow buttons without their resource bitmaps (the fixture's root has
//      none): a drawn face, frame and triangle pointing the right way in
//      both orientations, pushed in while held, drawn anew for a new
//      thickness; with the bitmaps in place, their cells as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/controls/control_fixture.h"
#include "windowing/controls/sdl_scrollbar.h"

namespace {

using controltest::CodesFrom;
using controltest::Notes;
using controltest::Pos;

class BarTest : public ::testing::TestWithParam<int>, public controltest::ScreenFixture {
 protected:
  void SetUp() override { StartScreen(GetParam()); }
  void TearDown() override { StopScreen(); }
  // pos and steps through SDL_SBM_GETINFO.
  std::pair<int, int> Info(HSDLWND bar) {
    int info[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    SDL_SendMessage(bar, SDL_SBM_GETINFO, reinterpret_cast<SDL_WPARAM>(info), 0);
    return {info[1], info[6]};
  }
  // A vertical bar 16 x 216 at (100, 10): arrows 16, track 184.
  HSDLWND VerticalBar(int id, int page, int content, int step) {
    HSDLWND bar = Make("ebscrollbar", "", SDL_SBS_VERT, id, 100, 10, 16, 216);
    SDL_SendMessage(bar, SDL_SBM_SETLINESTEP, 0, step);
    SDL_SendMessage(bar, SDL_SBM_SETRANGE, page, content);
    return bar;
  }
};

TEST_P(BarTest, ScrollPositionTable) {
  HSDLWND bar = VerticalBar(7, 200, 1000, 50);
  auto *info = static_cast<ScrollBarInfo *>(SDL_GetWindowAdditionalData2(bar));
  EXPECT_EQ(17, info->totalsteps);
  EXPECT_EQ(10, info->cursorsize);  // 184 / 17
  const struct {
    intptr_t offset;
    int pos, steps;
  } cases[] = {{990, 800, 16}, {0, 0, 0}, {120, 100, 2}, {-5, 0, 0}, {100000, 800, 16}, {799, 750, 15}};
  for (const auto &c : cases) {
    SDL_SendMessage(bar, SDL_SBM_SETPOS, 0, static_cast<SDL_LPARAM>(c.offset));
    EXPECT_EQ(std::make_pair(c.pos, c.steps), Info(bar)) << c.offset;
  }
  EXPECT_TRUE(Notes().empty()) << "setting the position notifies nothing";
  SDL_SendMessage(bar, SDL_SBM_ADDCONTENT, 0, 50);
  EXPECT_EQ(18, info->totalsteps);
  EXPECT_EQ(std::make_pair(0, 0), Info(bar)) << "a new range starts at step 0";
}

TEST_P(BarTest, ArrowsPressAndDragNotify) {
  HSDLWND bar = VerticalBar(7, 200, 1000, 50);
  auto *info = static_cast<ScrollBarInfo *>(SDL_GetWindowAdditionalData2(bar));
  const SDL_WPARAM down = (static_cast<SDL_WPARAM>(SDL_IDC_ARROW_SECOND) << 16) | SDL_BN_CLICKED;
  const SDL_WPARAM up = (static_cast<SDL_WPARAM>(SDL_IDC_ARROW_FIRST) << 16) | SDL_BN_CLICKED;
  SDL_SendMessage(bar, SDL_MSG_NOTIFY, up, 0);
  EXPECT_EQ(std::make_pair(0, 0), Info(bar)) << "not above step 0";
  SDL_SendMessage(bar, SDL_MSG_NOTIFY, down, 0);
  EXPECT_EQ(std::make_pair(50, 1), Info(bar));
  ASSERT_EQ(2u, Notes().size());
  EXPECT_EQ(1, Notes()[1].code);
  EXPECT_EQ(reinterpret_cast<SDL_LPARAM>(info), Notes()[1].lp) << "lp carries the bar's record";

  // Press in the track at 92 of 184 pixels: step 17 * 92 / 184 = 8.
  Notes().clear();
  SDL_SendMessage(bar, SDL_MSG_MOUSE_LDOWN, Pos(105, 10 + 16 + 92), 0);
  EXPECT_EQ(std::make_pair(400, 8), Info(bar));
  EXPECT_EQ(std::vector<int>{1}, CodesFrom(7));
  // The thumb is now at 16 + 184 * 8 / 17 = 102, drawn 20 long: a press on
  // it starts a drag without moving.
  Notes().clear();
  SDL_SendMessage(bar, SDL_MSG_MOUSE_LDOWN, Pos(105, 10 + 110), 0);
  EXPECT_EQ(std::make_pair(400, 8), Info(bar));
  EXPECT_TRUE(Notes().empty());
  EXPECT_TRUE(info->flags & SDL_SBF_DRAGGING);
  SDL_SendMessage(bar, SDL_MSG_MOUSE_MOVE, Pos(105, 10 + 205), 0);
  EXPECT_EQ(std::make_pair(800, 16), Info(bar)) << "dragged to the end, clamped";
  SDL_SendMessage(bar, SDL_MSG_MOUSE_LEFTUP, Pos(105, 10 + 205), 0);
  EXPECT_FALSE(info->flags & SDL_SBF_DRAGGING);
  SDL_SendMessage(bar, SDL_MSG_MOUSE_MOVE, Pos(105, 10 + 30), 0);
  EXPECT_EQ(std::make_pair(800, 16), Info(bar)) << "moves after release do nothing";
  SDL_SendMessage(bar, SDL_MSG_NOTIFY, down, 0);
  EXPECT_EQ(std::make_pair(800, 16), Info(bar)) << "not past the last step";

  // Pixels: white track, thumb in 0xC2D3FC at 16 + 184 * 16 / 17 = 189.
  RunUntilIdle();
  EXPECT_EQ(Map(0xC2, 0xD3, 0xFC), ScreenPixel(108, 10 + 195));
  EXPECT_EQ(Map(0xFF, 0xFF, 0xFF), ScreenPixel(108, 10 + 100));
}

TEST_P(BarTest, FittingContentAndDegenerateBarsIgnoreInput) {
  HSDLWND fits = VerticalBar(1, 200, 150, 50);
  auto *info = static_cast<ScrollBarInfo *>(SDL_GetWindowAdditionalData2(fits));
  EXPECT_EQ(184, info->cursorsize);
  EXPECT_EQ(1, info->totalsteps);
  SDL_SendMessage(fits, SDL_MSG_MOUSE_LDOWN, Pos(105, 150), 0);
  SDL_SendMessage(fits, SDL_MSG_NOTIFY, (static_cast<SDL_WPARAM>(SDL_IDC_ARROW_SECOND) << 16), 0);
  SDL_SendMessage(fits, SDL_SBM_SETPOS, 0, 100);
  EXPECT_EQ(std::make_pair(0, 0), Info(fits));
  RunUntilIdle();
  EXPECT_EQ(Map(0xC2, 0xD3, 0xFC), ScreenPixel(108, 10 + 100)) << "full-length thumb";
  EXPECT_EQ(Map(0xC2, 0xD3, 0xFC), ScreenPixel(108, 10 + 190));

  HSDLWND zeroStep = VerticalBar(2, 200, 1000, 0);
  HSDLWND shortBar = Make("ebscrollbar", "", SDL_SBS_VERT, 3, 200, 10, 16, 20);  // no track at all
  SDL_SendMessage(shortBar, SDL_SBM_SETLINESTEP, 0, 10);
  SDL_SendMessage(shortBar, SDL_SBM_SETRANGE, 100, 1000);
  HSDLWND horizontal = Make("ebscrollbar", "", 0, 4, 10, 200, 30, 16);  // arrows overlap
  SDL_SendMessage(horizontal, SDL_SBM_SETLINESTEP, 0, 5);
  SDL_SendMessage(horizontal, SDL_SBM_SETRANGE, 100, 1000);
  for (HSDLWND b : {zeroStep, shortBar, horizontal}) {
    SDL_SendMessage(b, SDL_MSG_MOUSE_LDOWN, Pos(205, 20), 0);
    SDL_SendMessage(b, SDL_MSG_MOUSE_MOVE, Pos(205, 25), 0);
    SDL_SendMessage(b, SDL_MSG_NOTIFY, (static_cast<SDL_WPARAM>(SDL_IDC_ARROW_SECOND) << 16), 0);
    EXPECT_EQ(std::make_pair(0, 0), Info(b));
  }
  SDL_SendMessage(zeroStep, SDL_SBM_SETPOS, 0, 500);
  EXPECT_EQ(std::make_pair(0, 0), Info(zeroStep)) << "no step to divide by";
  SDL_SendMessage(shortBar, SDL_SBM_SETPOS, 0, 500);
  EXPECT_EQ(std::make_pair(500, 50), Info(shortBar)) << "the host may still position it";
  SDL_MoveWindow(shortBar, 200, 10, 16, 1);
  RunUntilIdle();
  EXPECT_TRUE(Notes().empty());
}

TEST_P(BarTest, ProgressBlocksOnScreen) {
  HSDLWND bar = Make("ebprogressbar", "", 0, 9, 10, 10, 206, 20);
  auto *pd = static_cast<PROGRESSDATA *>(SDL_GetWindowAdditionalData2(bar));
  EXPECT_EQ(10, pd->stepw);  // 5 x 200 / 98
  EXPECT_EQ(2, pd->pad);
  SDL_SendMessage(bar, SDL_PBM_SETPOS, 100, 0);
  RunUntilIdle();
  const Uint32 fg = Map(53, 213, 56), bg = Map(255, 255, 255);
  int blocks = 0;
  for (int i = 0; i < 20; ++i) {
    const int x0 = 10 + 3 + 10 * i;
    blocks += ScreenPixel(x0, 20) == fg && ScreenPixel(x0 + 7, 20) == fg;
    EXPECT_EQ(bg, ScreenPixel(x0 + 8, 20)) << "gap after block " << i;
    EXPECT_EQ(bg, ScreenPixel(x0 + 9, 20)) << "gap after block " << i;
  }
  EXPECT_EQ(20, blocks);
  EXPECT_EQ(100, SDL_SendMessage(bar, SDL_PBM_GETPOS, 0, 0));

  // Range 50-150 at 100: ten blocks, counted from the minimum.
  SDL_SendMessage(bar, SDL_PBM_SETRANGE, 150, 50);
  int lo = 0, hi = 0;
  SDL_SendMessage(bar, SDL_PBM_GETRANGE, reinterpret_cast<SDL_WPARAM>(&lo), reinterpret_cast<SDL_LPARAM>(&hi));
  EXPECT_EQ(50, lo);
  EXPECT_EQ(150, hi);
  SDL_SendMessage(bar, SDL_PBM_GETRANGE, 0, 0);  // null outputs are skipped
  RunUntilIdle();
  EXPECT_EQ(fg, ScreenPixel(10 + 3 + 97, 20)) << "tenth block";
  EXPECT_EQ(bg, ScreenPixel(10 + 3 + 101, 20)) << "no eleventh block";
  SDL_SendMessage(bar, SDL_PBM_DELTAPOS, static_cast<SDL_WPARAM>(-30), 0);
  RunUntilIdle();
  EXPECT_EQ(70, SDL_SendMessage(bar, SDL_PBM_GETPOS, 0, 0));
  EXPECT_EQ(fg, ScreenPixel(10 + 3 + 37, 20)) << "fourth block";
  EXPECT_EQ(bg, ScreenPixel(10 + 3 + 41, 20)) << "a shrinking fill is repainted";

  // Vertical: from the bottom.
  HSDLWND vbar = Make("ebprogressbar", "", SDL_PBS_VERTICAL, 10, 250, 10, 20, 206);
  SDL_SendMessage(vbar, SDL_PBM_SETPOS, 50, 0);
  RunUntilIdle();
  EXPECT_EQ(fg, ScreenPixel(260, 10 + 206 - 3 - 1));
  EXPECT_EQ(bg, ScreenPixel(260, 10 + 3 + 1));
}

TEST_P(BarTest, ProgressClampsAndDegenerateSteps) {
  HSDLWND bar = Make("ebprogressbar", "", SDL_PBS_NOTIFY, 9, 10, 10, 206, 20);
  HSDLWND quiet = Make("ebprogressbar", "", 0, 8, 10, 40, 206, 20);
  for (HSDLWND b : {bar, quiet}) {
    SDL_SendMessage(b, SDL_PBM_SETPOS, 150, 0);
    SDL_SendMessage(b, SDL_PBM_DELTAPOS, static_cast<SDL_WPARAM>(-300), 0);
    SDL_SendMessage(b, SDL_PBM_STEPIT, 0, 0);
  }
  EXPECT_EQ((std::vector<int>{SDL_PBN_REACHMAX, SDL_PBN_REACHMIN}), CodesFrom(9));
  EXPECT_TRUE(CodesFrom(8).empty());
  EXPECT_EQ(5, SDL_SendMessage(bar, SDL_PBM_GETPOS, 0, 0));

  // Zero step: a proportional fill. Empty and tiny ranges: nothing to fill.
  SDL_SendMessage(quiet, SDL_PBM_SETSTEP, 0, 0);
  SDL_SendMessage(quiet, SDL_PBM_SETPOS, 50, 0);
  SDL_SendMessage(quiet, SDL_PBM_STEPIT, 0, 0);
  RunUntilIdle();
  EXPECT_EQ(Map(53, 213, 56), ScreenPixel(10 + 3 + 99, 50));
  EXPECT_EQ(Map(255, 255, 255), ScreenPixel(10 + 3 + 101, 50));
  for (int range : {0, 1, 2}) {
    SDL_SendMessage(quiet, SDL_PBM_SETRANGE, 7, 7 + range);
    SDL_SendMessage(quiet, SDL_PBM_SETSTEP, 1, 0);
    SDL_SendMessage(quiet, SDL_PBM_SETPOS, 8, 0);
    SDL_SendMessage(quiet, SDL_PBM_DELTAPOS, 1, 0);
    RunUntilIdle();
  }
  HSDLWND tiny = Make("ebprogressbar", "", 0, 11, 10, 80, 4, 4);  // shorter than its frame
  SDL_SendMessage(tiny, SDL_PBM_SETPOS, 50, 0);
  SDL_SendMessage(tiny, SDL_PBM_STEPIT, 0, 0);
  RunUntilIdle();
}

INSTANTIATE_TEST_SUITE_P(Depths, BarTest, ::testing::Values(16, 32));

// Screen rectangle of a bar's arrow button.
SDL_RECT ArrowRect(HSDLWND bar, int id) {
  SDL_RECT r{};
  HSDLWND arrow = SDL_GetWindowByCtrlID(bar, id);
  EXPECT_NE(0u, arrow);
  EXPECT_EQ(0, GetWindowScreenRect(arrow, &r));
  return r;
}

// What the arrow triangle of a button looks like on the screen: the black
// pixels inside the button, their bounding box, and the length of the black
// run on each line across the pointing direction (from the top or left).
struct ArrowShape {
  int count = 0;
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // relative to the button
  std::vector<int> runs;
};

class ArrowBarTest : public BarTest {
 protected:
  ArrowShape Shape(const SDL_RECT &r, bool vertical) {
    ArrowShape s;
    const Uint32 black = Map(0, 0, 0);
    const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
    s.runs.assign(static_cast<size_t>(vertical ? h : w), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (ScreenPixel(r.left + x, r.top + y) != black) continue;
        ++s.count;
        s.left = std::min(s.left, x);
        s.right = std::max(s.right, x);
        s.top = std::min(s.top, y);
        s.bottom = std::max(s.bottom, y);
        ++s.runs[static_cast<size_t>(vertical ? y : x)];
      }
    return s;
  }
  // The runs from the wide end to the tip must each be two pixels shorter,
  // ending in a one-pixel tip on the side the arrow points to.
  static void ExpectPointing(const ArrowShape &s, bool towardsEnd) {
    std::vector<int> runs;
    for (int n : s.runs)
      if (n) runs.push_back(n);
    ASSERT_GE(runs.size(), 2u) << "a triangle, not a dot or a line";
    if (!towardsEnd) std::reverse(runs.begin(), runs.end());
    for (size_t i = 1; i < runs.size(); ++i) EXPECT_EQ(runs[i - 1] - 2, runs[i]) << "line " << i;
    EXPECT_EQ(1, runs.back()) << "a one-pixel tip";
  }
  // Face, raised frame and a centred triangle pointing as asked; pressed:
  // a dark frame all round and the same triangle one pixel right and down.
  void CheckArrow(HSDLWND bar, int id, bool vertical, bool towardsEnd) {
    const SDL_RECT r = ArrowRect(bar, id);
    const int t = r.right - r.left + 1;
    ASSERT_EQ(t, r.bottom - r.top + 1) << "square arrows";
    const Uint32 white = Map(0xFF, 0xFF, 0xFF), dark = Map(0x3F, 0x3F, 0x3F), face = Map(0xC0, 0xC0, 0xC0);
    EXPECT_EQ(white, ScreenPixel(r.left, r.top)) << "raised: light top-left";
    EXPECT_EQ(dark, ScreenPixel(r.right, r.bottom)) << "raised: dark bottom-right";
    EXPECT_EQ(face, ScreenPixel(r.left + 2, r.top + 2)) << "button face";
    const ArrowShape up = Shape(r, vertical);
    ASSERT_GT(up.count, 0) << "an arrow is drawn";
    ExpectPointing(up, towardsEnd);
    EXPECT_LE(std::abs(up.left + up.right - (t - 1)), 1) << "centred across";
    EXPECT_LE(std::abs(up.top + up.bottom - (t - 1)), 1) << "centred along";

    HSDLWND arrow = SDL_GetWindowByCtrlID(bar, id);
    SDL_SendMessage(arrow, SDL_MSG_MOUSE_LDOWN, Pos(r.left + t / 2, r.top + t / 2), 0);
    RunUntilIdle();
    EXPECT_EQ(dark, ScreenPixel(r.left, r.top)) << "pressed: pushed in";
    const ArrowShape down = Shape(r, vertical);
    EXPECT_EQ(up.count, down.count);
    EXPECT_EQ(std::make_pair(up.left + 1, up.top + 1), std::make_pair(down.left, down.top)) << "moved with the press";
    SDL_SendMessage(arrow, SDL_MSG_MOUSE_LEFTUP, Pos(r.left + t / 2, r.top + t / 2), 0);
    RunUntilIdle();
    EXPECT_EQ(white, ScreenPixel(r.left, r.top)) << "released: raised again";
  }
};

TEST_P(ArrowBarTest, MissingArrowBitmapsAreDrawnAndWork) {
  ASSERT_EQ(0u, SDL_LoadBitmapResource(SDL_RES_UPARROW));
  HSDLWND vertical = VerticalBar(7, 200, 1000, 50);
  HSDLWND horizontal = Make("ebscrollbar", "", 0, 8, 130, 224, 186, 16);
  SDL_SendMessage(horizontal, SDL_SBM_SETLINESTEP, 0, 50);
  SDL_SendMessage(horizontal, SDL_SBM_SETRANGE, 200, 1000);
  RunUntilIdle();
  {
    SCOPED_TRACE("up");
    CheckArrow(vertical, SDL_IDC_ARROW_FIRST, true, false);
  }
  {
    SCOPED_TRACE("down");
    CheckArrow(vertical, SDL_IDC_ARROW_SECOND, true, true);
  }
  {
    SCOPED_TRACE("left");
    CheckArrow(horizontal, SDL_IDC_ARROW_FIRST, false, false);
  }
  {
    SCOPED_TRACE("right");
    CheckArrow(horizontal, SDL_IDC_ARROW_SECOND, false, true);
  }
  // The taps went through: down and right stepped once, up and left were
  // at step 0 already (each tap notifies all the same).
  EXPECT_EQ(std::make_pair(50, 1), Info(vertical));
  EXPECT_EQ(std::make_pair(50, 1), Info(horizontal));
  EXPECT_EQ((std::vector<int>{1, 1}), CodesFrom(7));
  EXPECT_EQ((std::vector<int>{1, 1}), CodesFrom(8));

  // A thicker bar gets arrows drawn for its new thickness.
  SDL_MoveWindow(vertical, 100, 10, 24, 216);
  RunUntilIdle();
  EXPECT_EQ(24, ArrowRect(vertical, SDL_IDC_ARROW_SECOND).right - ArrowRect(vertical, SDL_IDC_ARROW_SECOND).left + 1);
  SCOPED_TRACE("down, 24 pixels");
  CheckArrow(vertical, SDL_IDC_ARROW_SECOND, true, true);
}

INSTANTIATE_TEST_SUITE_P(Depths, ArrowBarTest, ::testing::Values(16, 32));

// With the arrow bitmaps in place the buttons show their cells: normal,
// then pressed while held.
class ArrowBitmapTest : public ::testing::TestWithParam<int>, public controltest::ScreenFixture {
 protected:
  // Resource `res` as a strip of three 16 x 16 cells, cell k in colour
  // (40 + 60 k, 10 + 50 res, 90).
  static SDL_Color CellColor(int res, int k) {
    return SDL_Color{static_cast<Uint8>(40 + 60 * k), static_cast<Uint8>(10 + 50 * res), 90, 0};
  }
  void SetUp() override {
    for (int res : {SDL_RES_LEFTARROW, SDL_RES_RIGHTARROW, SDL_RES_UPARROW, SDL_RES_DOWNARROW}) {
      SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 48, 16, 24, 0xFF0000, 0xFF00, 0xFF, 0);
      for (int k = 0; k < 3; ++k) {
        SDL_Rect cell{static_cast<Sint16>(16 * k), 0, 16, 16};
        const SDL_Color c = CellColor(res, k);
        SDL_FillRect(s, &cell, SDL_MapRGB(s->format, c.r, c.g, c.b));
      }
      root_.WriteFile(gresourcebmp[res], "");
      SDL_SaveBMP(s, root_.At(gresourcebmp[res]).c_str());
      SDL_FreeSurface(s);
    }
    StartScreen(GetParam());
  }
  void TearDown() override { StopScreen(); }
};

TEST_P(ArrowBitmapTest, ResourceCellsAreDrawnAsBefore) {
  ASSERT_NE(0u, SDL_LoadBitmapResource(SDL_RES_UPARROW));
  HSDLWND vertical = Make("ebscrollbar", "", SDL_SBS_VERT, 7, 100, 10, 16, 216);
  HSDLWND horizontal = Make("ebscrollbar", "", 0, 8, 130, 224, 186, 16);
  RunUntilIdle();
  const struct {
    HSDLWND bar;
    int id, res;
  } cases[] = {{vertical, SDL_IDC_ARROW_FIRST, SDL_RES_UPARROW},
               {vertical, SDL_IDC_ARROW_SECOND, SDL_RES_DOWNARROW},
               {horizontal, SDL_IDC_ARROW_FIRST, SDL_RES_LEFTARROW},
               {horizontal, SDL_IDC_ARROW_SECOND, SDL_RES_RIGHTARROW}};
  for (const auto &c : cases) {
    SCOPED_TRACE("resource " + std::to_string(c.res));
    const SDL_RECT r = ArrowRect(c.bar, c.id);
    const SDL_Color normal = CellColor(c.res, 0), pressed = CellColor(c.res, 1);
    for (int i = 0; i < 16; i += 5) EXPECT_EQ(Map(normal.r, normal.g, normal.b), ScreenPixel(r.left + i, r.top + 15 - i));
    HSDLWND arrow = SDL_GetWindowByCtrlID(c.bar, c.id);
    SDL_SendMessage(arrow, SDL_MSG_MOUSE_LDOWN, Pos(r.left + 8, r.top + 8), 0);
    RunUntilIdle();
    EXPECT_EQ(Map(pressed.r, pressed.g, pressed.b), ScreenPixel(r.left + 8, r.top + 8));
    SDL_SendMessage(arrow, SDL_MSG_MOUSE_LEFTUP, Pos(r.left + 8, r.top + 8), 0);
    RunUntilIdle();
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, ArrowBitmapTest, ::testing::Values(16, 32));

}  // namespace
