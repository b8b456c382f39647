// Worker threads posting to the desktop queue while the GUI thread runs the
// loop (also built under ThreadSanitizer).
//
// Case groups:
//   1. Posted, fast-posted and notify messages from several threads all
//      arrive exactly once, in per-thread order for the FIFO lists.
//   2. Timers armed and removed from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/windowing/window_fixture.h"

namespace {

using wintest::Recorder;

class QueueThreadTest : public wintest::WindowTest {};

TEST_F(QueueThreadTest, EveryMessageFromEveryThreadArrivesOnce) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  RunUntilIdle();
  ClearLog();
  constexpr int kThreads = 3, kPerThread = 400;
  std::atomic<int> running{kThreads};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([t, m, &running] {
      for (int i = 0; i < kPerThread; ++i) {
        const SDL_WPARAM wp = static_cast<SDL_WPARAM>(t * 100000 + i);
        int r = 1;
        if (t == 0) r = SDL_FastPostMessage(m, 700, wp, 0);
        if (t == 1) r = SDL_SendNotifyMessage(m, 701, wp, 0);
        if (t == 2) SDL_PostMessage(m, 702 + (i % 3), wp, 0);  // coalesces
        EXPECT_EQ(1, r);
      }
      running.fetch_sub(1);
    });
  }
  // The GUI thread keeps turning the loop while the workers post.
  while (running.load() > 0) RunUntilIdle();
  for (auto &w : workers) w.join();
  RunUntilIdle();
  std::vector<int> next(2, 0);
  int coalesced = 0;
  for (const auto &r : Recorder::Get().log) {
    if (r.msg == 700 || r.msg == 701) {
      const int t = r.msg - 700;
      ASSERT_EQ(static_cast<SDL_WPARAM>(t * 100000 + next[t]), r.wp) << "FIFO order per list";
      ++next[t];
    } else if (r.msg >= 702 && r.msg <= 704) {
      ++coalesced;
    }
  }
  EXPECT_EQ(kPerThread, next[0]);
  EXPECT_EQ(kPerThread, next[1]);
  EXPECT_GE(coalesced, 3);
  EXPECT_LE(coalesced, kPerThread);
}

TEST_F(QueueThreadTest, TimersFromAnotherThread) {
  HSDLWND m = Main("M", 0, 0, 0, 800, 480);
  RunUntilIdle();
  ClearLog();
  std::thread worker([m] {
    for (int id = 0; id < 50; ++id) SDL_SetWinTimer(m, id, 10);
    for (int id = 0; id < 50; id += 2) SDL_RemoveWinTimer(m, id);
  });
  for (int i = 0; i < 20; ++i) RunUntilIdle();
  worker.join();
  Advance(10);
  RunUntilIdle();
  int timers = 0;
  for (const auto &r : Recorder::Get().log) {
    if (r.msg != SDL_MSG_TIMER) continue;
    ++timers;
    EXPECT_EQ(1u, r.wp % 2);
  }
  EXPECT_EQ(25, timers);
}

}  // namespace
