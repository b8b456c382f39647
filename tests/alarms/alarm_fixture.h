// A started runtime with a generated alarm file, the fake clock and a work
// cycle that runs nothing, so each test drives AlarmLoopCheck itself.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "runtime/services/alarms.h"
#include "runtime/work_thread.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_root.h"

namespace paneltest {

inline HmiAddress Local(int type, int offset) { return HmiMakeAddress(0, static_cast<unsigned>(type), static_cast<unsigned>(offset)); }

// Address text as the project writes it ("x30064", "x30064.3").
inline std::string AddrText(HmiAddress a, int bit = -1) {
  char buf[32];
  if (bit >= 0) snprintf(buf, sizeof buf, "x%X.%d", a, bit);
  else snprintf(buf, sizeof buf, "x%X", a);
  return buf;
}
inline std::string HexText(HmiAddress a) {
  char buf[16];
  snprintf(buf, sizeof buf, "%X", a);
  return buf;
}

// One alarm element: attribute name -> value.
struct AlarmDef {
  int number;
  std::map<std::string, std::string> attrs;
};

inline std::string AlarmFileText(int num, const std::vector<AlarmDef> &defs) {
  std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><alarm num=\"" + std::to_string(num) + "\">";
  for (const AlarmDef &d : defs) {
    char name[32];
    snprintf(name, sizeof name, "alarm%d", d.number);
    s += std::string("<") + name;
    for (auto &kv : d.attrs) s += " " + kv.first + "=\"" + kv.second + "\"";
    s += "/>";
  }
  return s + "</alarm></root>";
}

inline int NoStep() { return 0; }

class AlarmTest : public ::testing::Test {
 protected:
  static constexpr const char *kAlarmFile = "/var/setting/hmi/alarmdef.xml";

  void SetUp() override {
    static const HmiWorkStep kIdle[] = {{"idle", NoStep}};
    PanelSetWorkCycleSteps(kIdle, 1);
    root_.WriteFile("/dev/ttyS1", "");  // the beeper's port: a plain file keeps the last frame
  }
  void TearDown() override {
    if (started_) {
      EXPECT_EQ(PanelcoreCleanUp(), 0);
    }
    PanelSetWorkCycleSteps(nullptr, 0);
  }

  // Writes the index and the alarm file, then starts the runtime.
  void Start(int num, const std::vector<AlarmDef> &defs) {
    root_.WriteFile(PROJECT_INDEX_FILE, std::string("<?xml version=\"1.0\"?><project><alarmdef path=\"") +
                                            kAlarmFile + "\"/></project>");
    root_.WriteFile(kAlarmFile, AlarmFileText(num, defs));
    ASSERT_EQ(PanelcoreInit(), 0);
    started_ = true;
    ASSERT_EQ(getAlarmNodeNum(), num + 1);
  }

  bool Active(int id) const { return (getAlarmStateFlags(id) & ALARM_FLAG_ACTIVE) != 0; }
  // One pass; 'R' when alarm id rose, 'C' when it cleared, '-' otherwise.
  char Step(int id) {
    bool before = Active(id);
    AlarmLoopCheck();
    bool after = Active(id);
    return before == after ? '-' : (after ? 'R' : 'C');
  }
  uint32_t Now() const { return static_cast<uint32_t>(PanelWallClockMs() / 1000); }
  void AdvanceSeconds(uint64_t s) { clock_.Advance(s * 1000); }

  // The last frame written to the beeper's port.
  std::string BeeperFrame() const { return root_.ReadFile("/dev/ttyS1"); }

  // The in-memory list as a filter sees it (all, oldest first).
  std::vector<AlarmEvent> List() {
    int n = 200;
    AlarmFilter *f = FilterAndSortAlarm(0, 0xFFFF, 1, 0, 0, 0, 0, &n);
    std::vector<AlarmEvent> out(f->entries, f->entries + f->count);
    ReleaseFilter(f);
    return out;
  }

  TempRoot root_;
  FakeClock clock_;
  bool started_ = false;
};

}  // namespace paneltest
