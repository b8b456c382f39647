// Scroll bar and progress bar, at 16 and 32 bpp:
//   1. scroll positions from a table (content 1000, page 200, step 50 gives
//      17 steps); arrows, presses and drags notify code 1 with the record;
//      SETPOS does not notify;
//   2. a bar whose content fits, a zero step or a track shorter than the
//      arrows ignores input and never divides by zero;
//   3. progress blocks and gaps on the screen; the fill counts from the
//      range minimum; clamping notifications; a zero step or range.
#include <gtest/gtest.h>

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

}  // namespace
