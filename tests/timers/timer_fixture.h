// A started runtime whose project names a timer and a trigger definition
// written by the test, the work thread stopped and the fake clock: tests run
// HMITimerPeriodLoop / HMITriggerPeriodLoop cycle by cycle.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "runtime/services/script_engine.h"
#include "runtime/services/timers.h"
#include "runtime/work_thread.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_root.h"

namespace paneltest {

inline HmiAddress Local(int type, int offset) {
  return HmiMakeAddress(0, static_cast<unsigned>(type), static_cast<unsigned>(offset));
}
inline std::string AddrText(HmiAddress a, int bit = -1) {
  char buf[32];
  if (bit >= 0) snprintf(buf, sizeof buf, "x%X.%d", a, bit);
  else snprintf(buf, sizeof buf, "x%X", a);
  return buf;
}

class TimerTest : public ::testing::Test {
 protected:
  static int IdleStep() { return 0; }
  void SetUp() override {
    static const HmiWorkStep kIdle[] = {{"idle", IdleStep}};
    PanelSetWorkCycleSteps(kIdle, 1);
  }
  void TearDown() override {
    if (started_) {
      CleanHMITrigger();
      PanelcoreCleanUp();
    }
    PanelSetWorkCycleSteps(nullptr, 0);
  }
  // timers / triggers: the children of "timerdb" / "triggers" ("" = no file).
  void Start(int timerNum, const std::string &timers, int triggerNum = 0, const std::string &triggers = "") {
    std::string index = "<?xml version=\"1.0\"?><project>";
    if (!timers.empty()) {
      index += "<timerdef path=\"/var/setting/hmi/timer.xml\"/>";
      root_.WriteFile("/var/setting/hmi/timer.xml", "<?xml version=\"1.0\"?><root><timerdb num=\"" +
                                                        std::to_string(timerNum) + "\">" + timers +
                                                        "</timerdb></root>");
    }
    if (!triggers.empty()) {
      index += "<triggerpath path=\"/var/setting/hmi/trigger.xml\"/>";
      root_.WriteFile("/var/setting/hmi/trigger.xml", "<?xml version=\"1.0\"?><root><triggers num=\"" +
                                                          std::to_string(triggerNum) + "\">" + triggers +
                                                          "</triggers></root>");
    }
    root_.WriteFile(PROJECT_INDEX_FILE, index + "</project>");
    ASSERT_EQ(PanelcoreInit(), 0);
    HMIStop();  // the work thread started and stopped the triggers; tests start them again
    started_ = true;
  }

  TempRoot root_;
  FakeClock clock_;
  bool started_ = false;
};

}  // namespace paneltest
