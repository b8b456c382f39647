// The idle wait of a host loop: it returns at once whenever the loop has
// work (a posted message, a due timer, a pending paint) and never takes a
// message away from the loop. A broken wait would sleep its whole (long)
// time and report no work; nothing here depends on how long a wait lasts.
#include "tests/windowing/window_fixture.h"
#include "windowing/sdl_idle.h"
#include "windowing/sdl_msgqueue.h"

namespace wintest {
namespace {

constexpr int kLong = 20000;  // a wait that would fail the test's time limit if it ran out
constexpr int kMsgPing = 0x8200;

class IdleWaitTest : public WindowTest {};

TEST_F(IdleWaitTest, PostedMessageEndsTheWaitAndIsStillDelivered) {
  HSDLWND w = Main("w", 0, 0, 0, 100, 100);
  RunUntilIdle(w);
  EXPECT_EQ(0, SDL_PaintPending());
  ClearLog();
  ASSERT_EQ(0, SDL_PostMessage(w, kMsgPing, 7, 0) < 0 ? -1 : 0);
  EXPECT_EQ(1, SDL_WaitForWork(kLong));
  EXPECT_EQ(1, SDL_WaitForWork(kLong)) << "the message is still queued";
  RunUntilIdle(w);
  const auto seq = Sequence();
  EXPECT_NE(std::find(seq.begin(), seq.end(), std::make_pair(std::string("w"), kMsgPing)), seq.end())
      << "the loop still receives the message after the waits";
}

TEST_F(IdleWaitTest, DueTimerAndPendingPaintEndTheWait) {
  HSDLWND w = Main("w", 0, 0, 0, 100, 100);
  RunUntilIdle(w);
  ASSERT_EQ(0, SDL_SetWinTimer(w, 5, 100) < 0 ? -1 : 0);
  Advance(100);
  EXPECT_EQ(1, SDL_WaitForWork(kLong)) << "timer due";
  RunUntilIdle(w);
  SDL_InvalidateRect(w, nullptr, 1);
  EXPECT_EQ(1, SDL_PaintPending());
  EXPECT_EQ(1, SDL_WaitForWork(kLong)) << "paint pending";
  RunUntilIdle(w);
  EXPECT_EQ(0, SDL_PaintPending());
}

TEST_F(IdleWaitTest, NothingToDoWaitsItsTimeAndSaysSo) {
  HSDLWND w = Main("w", 0, 0, 0, 100, 100);
  RunUntilIdle(w);
  EXPECT_EQ(0, SDL_WaitForWork(1));
  // A hidden window's timer is not work: the loop would not deliver it.
  HSDLWND hidden = Main("h", 0, 0, 0, 10, 10, 0);
  ASSERT_EQ(0, SDL_SetWinTimer(hidden, 1, 0) < 0 ? -1 : 0);
  Advance(1);
  EXPECT_EQ(0, SDL_WaitForWork(1));
}

}  // namespace
}  // namespace wintest
