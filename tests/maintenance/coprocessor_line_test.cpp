// The co-processor line as the beeper uses it, on a pseudo-terminal.
//
// Case groups:
//  1. One frame arrives whole and unchanged (raw line: no byte translated).
//  2. No port: the frame is reported lost.
//  3. With the line already full and several threads sending at once, every
//     frame arrives whole and frames never interleave.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "runtime/panelcore.h"
#include "tests/maintenance/pty_port.h"
#include "tests/support/temp_root.h"

namespace paneltest {
namespace {

const std::string kStart("\x5A\xA5\x03\x03\xFF\x05", 6);
const std::string kStop("\x5A\xA5\x03\x03\x00\x06", 6);

TEST(CoprocessorLine, beep_frames_arrive_whole_on_the_port) {
  TempRoot root;
  PtyPort port(root.path(), COPROCESSOR_PORT);
  ASSERT_TRUE(port.ok());
  ASSERT_EQ(0, playBeepAudio());
  ASSERT_EQ(0, stopBeepAudio());
  EXPECT_EQ(Hex(kStart + kStop), Hex(port.Read(12)));
  EXPECT_EQ("", port.Drain());
}

TEST(CoprocessorLine, missing_port_reports_failure) {
  TempRoot root;
  EXPECT_EQ(-1, playBeepAudio());
  EXPECT_EQ(-1, playBeepTask(0));
}

TEST(CoprocessorLine, frames_from_many_threads_on_a_full_line_arrive_whole) {
  TempRoot root;
  PtyPort port(root.path(), COPROCESSOR_PORT);
  ASSERT_TRUE(port.ok());
  const size_t junk = port.FillLine();
  ASSERT_GT(junk, 0u);

  constexpr int kThreads = 4, kFramesEach = 40;
  std::atomic<int> failures{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&failures, t] {
      for (int i = 0; i < kFramesEach; ++i) {
        int rc = (t + i) % 2 ? stopBeepAudio() : playBeepAudio();
        if (rc != 0) ++failures;
      }
    });
  }
  // Let the senders meet the full line before the reader frees it. The wait
  // only makes the case sharper; no outcome depends on its length, since a
  // sender waits for room far longer than this.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::string got = port.Read(junk + kThreads * kFramesEach * 6);
  for (auto &s : senders) s.join();
  got += port.Drain();

  EXPECT_EQ(0, failures.load());
  ASSERT_EQ(junk + kThreads * kFramesEach * 6, got.size());
  std::string frames = got.substr(junk);
  int starts = 0, stops = 0;
  for (size_t at = 0; at + 6 <= frames.size(); at += 6) {
    std::string f = frames.substr(at, 6);
    if (f == kStart)
      ++starts;
    else if (f == kStop)
      ++stops;
    else
      ADD_FAILURE() << "torn frame at byte " << at << ": " << Hex(f);
  }
  EXPECT_EQ(kThreads * kFramesEach / 2, starts);
  EXPECT_EQ(kThreads * kFramesEach / 2, stops);
}

}  // namespace
}  // namespace paneltest
