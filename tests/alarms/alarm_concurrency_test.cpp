// The evaluation pass on one thread while widgets confirm, reset, refresh and
// delete on another: no data race, no lost list invariant.
#include <atomic>
#include <thread>

#include "tests/alarms/alarm_fixture.h"

using namespace paneltest;

TEST_F(AlarmTest, pass_and_widget_actions_run_concurrently) {
  std::vector<AlarmDef> defs;
  for (int i = 1; i <= 20; ++i)
    defs.push_back({i,
                    {{"trigger", "2"}, {"history", "1"}, {"beep", "1"}, {"raddr", AddrText(Local(LOCAL_0X_BIT, i))}}});
  Start(20, defs);
  std::atomic<bool> stop{false};
  std::thread work([&] {
    for (int cycle = 0; cycle < 400; ++cycle) {
      for (int i = 1; i <= 20; ++i) SetLocal0XRegister(i, (cycle + i) % 3 != 0);
      AlarmLoopCheck();
      PanelClockAdvanceMs(1000);
    }
    stop = true;
  });
  int n = 0;
  while (!stop) {
    n = 50;
    AlarmFilter *f = FilterAndSortAlarm(0, 100, n % 2, 0, 0, 0, 0, &n);
    if (n > 0) {
      setOcurrAlarmConfirmed(f, 0);
      resetOcurrAlarm(f, n - 1);
      deleteAlarmRecord(f, 0);
    }
    RefreshFilter(f);
    ReleaseFilter(f);
  }
  work.join();
  EXPECT_LE(List().size(), static_cast<size_t>(ALARM_LIST_SIZE));
}
