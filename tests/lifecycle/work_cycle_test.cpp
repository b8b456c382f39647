// The 50 ms work cycle.
//
// 1. The built-in cycle runs the services in their fixed order.
// 2. With the fake clock: steps run in order every cycle, and the sleep is the
//    rest of 50 ms counted from the cycle's start (none when over).
// 3. Stopping from inside the cycle ends the thread without a deadlock.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/panelcore.h"
#include "runtime/services/service_hooks.h"
#include "runtime/work_thread.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_root.h"

using namespace paneltest;

TEST(WorkCycle, services_run_in_their_fixed_order) {
  struct Expected {
    const char *name;
    int (*fn)(void);
  } expected[] = {{"HMISamplePeriodLoop", HMISamplePeriodLoop}, {"OperationCtrlLoop", OperationCtrlLoop},
                  {"UserManagerLoop", UserManagerLoop},         {"HmiDebugCmdLoop", HmiDebugCmdLoop},
                  {"AlarmLoopCheck", AlarmLoopCheck},           {"HMITimerPeriodLoop", HMITimerPeriodLoop},
                  {"HMITriggerPeriodLoop", HMITriggerPeriodLoop}, {"HMIRecipePeriodLoop", HMIRecipePeriodLoop},
                  {"check_device_status", check_device_status}};
  size_t n = 0;
  const HmiWorkStep *steps = PanelWorkCycleSteps(&n);
  ASSERT_EQ(n, sizeof expected / sizeof expected[0]);
  for (size_t i = 0; i < n; ++i) {
    EXPECT_STREQ(steps[i].name, expected[i].name);
    EXPECT_EQ(steps[i].fn, expected[i].fn) << expected[i].name;
  }
}

namespace {

// What the stub steps and the observer saw.
struct Trace {
  std::mutex mutex;
  std::vector<std::string> steps;
  std::vector<unsigned> sleeps;
  std::vector<uint64_t> starts;
  uint64_t advanceMs = 0;
  bool stopInside = false;
};
Trace *g_trace = nullptr;

int StepA() {
  std::lock_guard<std::mutex> lock(g_trace->mutex);
  g_trace->steps.push_back("A");
  PanelClockAdvanceMs(g_trace->advanceMs);
  return 0;
}
int StepB() {
  std::lock_guard<std::mutex> lock(g_trace->mutex);
  g_trace->steps.push_back("B");
  return 0;
}
int StepStop() {
  HMIStop();  // a maintenance command can stop the runtime from the cycle
  return 0;
}
void Observe(void *, uint64_t start, unsigned sleepMs) {
  std::lock_guard<std::mutex> lock(g_trace->mutex);
  g_trace->starts.push_back(start);
  g_trace->sleeps.push_back(sleepMs);
}

size_t CyclesSeen() {
  std::lock_guard<std::mutex> lock(g_trace->mutex);
  return g_trace->sleeps.size();
}

bool WaitCycles(size_t n) {
  for (int i = 0; i < 10000 && CyclesSeen() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return CyclesSeen() >= n;
}

}  // namespace

TEST(WorkCycle, sleep_is_the_rest_of_the_period_from_the_cycle_start) {
  struct Case {
    uint64_t stepMs;
    unsigned sleepMs;
  } cases[] = {{0, 50}, {30, 20}, {49, 1}, {50, 0}, {70, 0}};
  static const HmiWorkStep kSteps[] = {{"A", StepA}, {"B", StepB}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stepMs);
    TempRoot root;
    FakeClock clock;
    Trace trace;
    trace.advanceMs = c.stepMs;
    g_trace = &trace;
    PanelSetWorkCycleSteps(kSteps, 2);
    PanelSetWorkObserver(Observe, nullptr);
    ASSERT_EQ(InitHmiWorkThread(), 0);
    EXPECT_EQ(InitHmiWorkThread(), -1);  // one work thread
    EXPECT_TRUE(WaitCycles(3));
    DestoryHMIReg();  // stops (flag + join) the work thread
    EXPECT_EQ(PanelWorkThreadRunning(), 0);
    PanelSetWorkObserver(nullptr, nullptr);
    PanelSetWorkCycleSteps(nullptr, 0);
    std::lock_guard<std::mutex> lock(trace.mutex);
    ASSERT_GE(trace.sleeps.size(), 3u);
    for (size_t i = 0; i < trace.sleeps.size(); ++i) {
      EXPECT_EQ(trace.sleeps[i], c.sleepMs);
      if (i > 0) {
        EXPECT_EQ(trace.starts[i] - trace.starts[i - 1], c.stepMs) << "fake time moves only in the steps";
      }
    }
    for (size_t i = 0; i < trace.steps.size(); ++i) EXPECT_EQ(trace.steps[i], i % 2 ? "B" : "A");
    g_trace = nullptr;
  }
}

TEST(WorkCycle, stopping_from_inside_the_cycle_ends_the_thread) {
  TempRoot root;
  Trace trace;
  g_trace = &trace;
  static const HmiWorkStep kSteps[] = {{"B", StepB}, {"stop", StepStop}};
  PanelSetWorkCycleSteps(kSteps, 2);
  ASSERT_EQ(InitHmiWorkThread(), 0);
  for (int i = 0; i < 10000 && PanelWorkThreadRunning(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(PanelWorkThreadRunning(), 0);
  DestoryHMIReg();
  PanelSetWorkCycleSteps(nullptr, 0);
  std::lock_guard<std::mutex> lock(trace.mutex);
  EXPECT_EQ(trace.steps.size(), 1u);  // the cycle that stopped was the last
  g_trace = nullptr;
}
