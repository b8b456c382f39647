// Writer threads against the hook: no change is ever lost.
// Each writer owns some addresses; for every round it stores the round in the
// address's version and then flags it. The GUI side records, for each hook
// message, the version it reads after the hook returned. When the writers are
// done and the hook has drained everything, the last version recorded for
// every address must be its final round: a flag dropped between a writer's
// store and the hook's clear would leave an older one.
#include <atomic>
#include <thread>

#include "tests/notify/notify_fixture.h"

namespace notifytest {
namespace {

constexpr int kWriters = 4;
constexpr int kPerWriter = 8;
constexpr int kAddrs = kWriters * kPerWriter;
constexpr int kRounds = 3000;

TEST_F(NotifyTest, WriterThreadsNeverLoseAChange) {
  std::vector<MapRow> rows;
  std::vector<uint32_t> ids;
  for (int i = 0; i < kAddrs; ++i) {
    rows.push_back({1, static_cast<uint32_t>(100 + i), HmiMakeAddress(0, 3, static_cast<unsigned>(i))});
    rows.push_back({2, static_cast<uint32_t>(500 + i), HmiMakeAddress(0, 3, static_cast<unsigned>(i))});  // other page
    ids.push_back(static_cast<uint32_t>(100 + i));
  }
  WriteMap(rows);
  ASSERT_EQ(2 * kAddrs, LoadWidgetAddrMap());
  SetCurrentHMIPage(1);
  HSDLWND page = MakePage(ids);

  std::atomic<int> version[kAddrs];
  int seen[kAddrs];
  for (int i = 0; i < kAddrs; ++i) {
    version[i] = 0;
    seen[i] = 0;
  }
  std::atomic<int> running{kWriters};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int r = 1; r <= kRounds; ++r) {
        for (int k = 0; k < kPerWriter; ++k) {
          const int i = w * kPerWriter + k;
          version[i].store(r);
          SetWidgetAddrFlags(HmiMakeAddress(0, 3, static_cast<unsigned>(i)));
        }
      }
      running.fetch_sub(1);
    });
  }
  auto take = [&] {
    SDL_MSG msg{};
    if (HmiMessageHook(page, &msg) != 1) return false;
    const int i = static_cast<int>(msg.wp & 0xFFFF);
    seen[i] = version[i].load();
    return true;
  };
  while (running.load() > 0) take();
  for (auto &t : writers) t.join();
  int extra = 0;
  while (take()) ++extra;
  EXPECT_LE(extra, kAddrs);
  for (int i = 0; i < kAddrs; ++i) EXPECT_EQ(kRounds, seen[i]) << "address " << i;
  SDL_MSG msg{};
  EXPECT_EQ(-1, HmiMessageHook(page, &msg));
  EXPECT_EQ(1, g_widgetChanged) << "page 2 entries are still flagged";
}

}  // namespace
}  // namespace notifytest
