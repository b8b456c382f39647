// Start, stop and work-cycle order, observed from the services' side.
//
// This program defines every service hook itself; the dynamic linker binds
// the runtime's calls to these recording versions (the program's own
// definitions come first), so the test sees exactly what PanelcoreInit,
// PanelcoreCleanUp and the work thread call, in which order, and what state
// each call found.
//
// 1. PanelcoreInit: services in order, after the image and the devices, with
//    no work cycle before the last Init.
// 2. The work thread: trigger and default user first, then the loops in
//    their fixed order every cycle, trigger clean-up last.
// 3. PanelcoreCleanUp: work thread stopped first, services in order, the
//    register image still there for all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "runtime/services/service_hooks.h"
#include "runtime/work_thread.h"
#include "tests/support/temp_root.h"

namespace {

struct Call {
  std::string name;
  bool image;        // the local register image existed
  bool workRunning;  // the work thread was running
  int devices;       // device count at the time
};

std::mutex g_mutex;
std::vector<Call> g_calls;

int Record(const char *name) {
  Call c{name, gLocalModbusData != nullptr, false, gDeviceNodeNumber};
  std::string n = name;
  // Asking the work thread's state from the work thread itself is fine; from
  // the main thread it tells whether the thread was started yet.
  c.workRunning = PanelWorkThreadRunning() != 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_calls.push_back(c);
  return 0;
}

std::vector<Call> Calls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_calls;
}

std::vector<std::string> Names(const std::vector<Call> &calls) {
  std::vector<std::string> out;
  for (const Call &c : calls) out.push_back(c.name);
  return out;
}

size_t IndexOf(const std::vector<std::string> &names, const std::string &n) {
  return static_cast<size_t>(std::find(names.begin(), names.end(), n) - names.begin());
}

}  // namespace

#define RECORDED(name) \
  extern "C" __attribute__((visibility("default"))) int name(void) { return Record(#name); }

RECORDED(LoadWidgetAddrMap)
RECORDED(InitSymbolTable)
RECORDED(InitGroupTagString)
RECORDED(InitAlarmDefineTable)
RECORDED(InitHMIRecipe)
RECORDED(InitHMISample)
RECORDED(InitOperationRecord)
RECORDED(InitMqttClient)
RECORDED(InitHMITimer)
RECORDED(InitHMIGesture)
RECORDED(InitHMIScreenRest)
RECORDED(CleanAlarmDefineTable)
RECORDED(DestoryMqttClient)
RECORDED(CloseSymbolTable)
RECORDED(CloseGroupTagString)
RECORDED(CleanHMIRecipe)
RECORDED(CleanHMISample)
RECORDED(CleanOperationRecord)
RECORDED(CleanTimerDefine)
RECORDED(CleanHMIGesture)
RECORDED(CleanHMIScreenRest)
RECORDED(InitHMITrigger)
RECORDED(InitDefaultUser)
RECORDED(HMISamplePeriodLoop)
RECORDED(OperationCtrlLoop)
RECORDED(UserManagerLoop)
RECORDED(HmiDebugCmdLoop)
RECORDED(AlarmLoopCheck)
RECORDED(HMITimerPeriodLoop)
RECORDED(HMITriggerPeriodLoop)
RECORDED(HMIRecipePeriodLoop)
RECORDED(CleanHMITrigger)

TEST(LifecycleOrder, start_cycle_and_stop_run_every_service_in_order) {
  paneltest::TempRoot root;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.clear();
  }
  ASSERT_EQ(PanelcoreInit(), 0);
  // Let the work thread run two full cycles.
  for (int i = 0; i < 10000; ++i) {
    auto names = Names(Calls());
    if (std::count(names.begin(), names.end(), "HMIRecipePeriodLoop") >= 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(PanelcoreCleanUp(), 0);
  std::vector<Call> calls = Calls();
  std::vector<std::string> names = Names(calls);

  // 1. Start: main-thread Init calls in order.
  const std::vector<std::string> inits = {"LoadWidgetAddrMap", "InitSymbolTable", "InitGroupTagString",
                                          "InitAlarmDefineTable", "InitHMIRecipe", "InitHMISample",
                                          "InitOperationRecord", "InitMqttClient", "InitHMITimer",
                                          "InitHMIGesture", "InitHMIScreenRest"};
  size_t prev = 0;
  for (const std::string &n : inits) {
    size_t at = IndexOf(names, n);
    ASSERT_LT(at, names.size()) << n << " was not called";
    EXPECT_GE(at, prev) << n << " out of order";
    prev = at;
  }
  EXPECT_FALSE(calls[IndexOf(names, "LoadWidgetAddrMap")].image) << "the address map comes before the image";
  EXPECT_TRUE(calls[IndexOf(names, "InitSymbolTable")].image);
  EXPECT_FALSE(calls[IndexOf(names, "InitOperationRecord")].workRunning);
  EXPECT_TRUE(calls[IndexOf(names, "InitMqttClient")].workRunning);
  // No cycle before the last Init returned.
  EXPECT_GT(IndexOf(names, "HMISamplePeriodLoop"), IndexOf(names, "InitHMIScreenRest"));

  // 2. Work thread.
  EXPECT_LT(IndexOf(names, "InitHMITrigger"), IndexOf(names, "InitDefaultUser"));
  EXPECT_LT(IndexOf(names, "InitDefaultUser"), IndexOf(names, "HMISamplePeriodLoop"));
  const std::vector<std::string> loops = {"HMISamplePeriodLoop", "OperationCtrlLoop", "UserManagerLoop",
                                          "HmiDebugCmdLoop",     "AlarmLoopCheck",    "HMITimerPeriodLoop",
                                          "HMITriggerPeriodLoop", "HMIRecipePeriodLoop"};
  std::vector<std::string> cycle;
  for (const std::string &n : names)
    if (std::find(loops.begin(), loops.end(), n) != loops.end()) cycle.push_back(n);
  ASSERT_GE(cycle.size(), 2 * loops.size());
  for (size_t i = 0; i < cycle.size(); ++i) EXPECT_EQ(cycle[i], loops[i % loops.size()]) << "call " << i;
  EXPECT_EQ(cycle.size() % loops.size(), 0u) << "a cycle was cut short";

  // 3. Stop.
  size_t cleanTrigger = IndexOf(names, "CleanHMITrigger");
  ASSERT_LT(cleanTrigger, names.size());
  const std::vector<std::string> cleans = {"CleanAlarmDefineTable", "DestoryMqttClient", "CloseSymbolTable",
                                           "CloseGroupTagString",   "CleanHMIRecipe",    "CleanHMISample",
                                           "CleanOperationRecord",  "CleanTimerDefine",  "CleanHMIGesture",
                                           "CleanHMIScreenRest"};
  prev = cleanTrigger;  // the work thread has ended before any service is cleaned
  for (const std::string &n : cleans) {
    size_t at = IndexOf(names, n);
    ASSERT_LT(at, names.size()) << n << " was not called";
    EXPECT_GT(at, prev) << n << " out of order";
    EXPECT_TRUE(calls[at].image) << n << " found the image gone";
    EXPECT_FALSE(calls[at].workRunning) << n;
    EXPECT_EQ(calls[at].devices, 0) << n << ": plug-ins are unloaded first";
    prev = at;
  }
  EXPECT_EQ(names.back(), "CleanHMIScreenRest");
}
