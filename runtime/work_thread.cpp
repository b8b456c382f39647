// The work thread: every 50 ms it runs the data services in one fixed order,
// then the device status check, then sleeps for the rest of the period.
//
// Owns: the work thread, its run state, the device-status timer. Never runs
// a service concurrently with another service, and never cancels: stopping
// clears the run state, wakes the sleep and joins.
//
//   stopped --InitHmiWorkThread--> [gate closed: waiting] --gate open--> cycling
//   cycling --StopHmiWorkThread (HMIStop, DestoryHMIReg)--> stopped
#include "runtime/work_thread.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "runtime/bus_devices.h"
#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"
#include "runtime/services/service_hooks.h"

namespace {

const HmiWorkStep kCycle[] = {
    {"HMISamplePeriodLoop", HMISamplePeriodLoop}, {"OperationCtrlLoop", OperationCtrlLoop},
    {"UserManagerLoop", UserManagerLoop},         {"HmiDebugCmdLoop", HmiDebugCmdLoop},
    {"AlarmLoopCheck", AlarmLoopCheck},           {"HMITimerPeriodLoop", HMITimerPeriodLoop},
    {"HMITriggerPeriodLoop", HMITriggerPeriodLoop}, {"HMIRecipePeriodLoop", HMIRecipePeriodLoop},
    {"check_device_status", check_device_status},
};

const HmiWorkStep *g_steps = kCycle;
size_t g_stepCount = sizeof kCycle / sizeof kCycle[0];
HmiWorkObserver g_observer = nullptr;
void *g_observerCtx = nullptr;

std::mutex g_mutex;                   // guards the fields below and the sleeps
std::condition_variable g_wake;
std::atomic<int> m_hmiworkState{0};   // 1 while the thread should cycle
bool g_gateOpen = true;
bool g_started = false;
pthread_t g_thread{};
int g_statusMs = 0;                   // device-status timer (work thread only)
thread_local bool t_onWorkThread = false;

bool Running() { return m_hmiworkState.load(std::memory_order_acquire) != 0; }

void *hmiwork_thread(void *) {
  t_onWorkThread = true;
  {
    std::unique_lock<std::mutex> lock(g_mutex);
    g_wake.wait(lock, [] { return g_gateOpen || !Running(); });
  }
  InitHMITrigger();
  InitDefaultUser();
  while (Running()) {
    uint64_t start = PanelMonotonicMs();
    for (size_t i = 0; i < g_stepCount; ++i) g_steps[i].fn();
    uint64_t elapsed = PanelMonotonicMs() - start;
    unsigned rest = elapsed < HMI_WORK_PERIOD_MS ? static_cast<unsigned>(HMI_WORK_PERIOD_MS - elapsed) : 0;
    if (g_observer) g_observer(g_observerCtx, start, rest);
    if (rest) {
      std::unique_lock<std::mutex> lock(g_mutex);
      g_wake.wait_for(lock, std::chrono::milliseconds(rest), [] { return !Running(); });
    }
  }
  CleanHMITrigger();
  return nullptr;
}

}  // namespace

PANEL_EXTERN_C PANEL_API int InitHmiWorkThread(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_started) return -1;
  m_hmiworkState.store(1, std::memory_order_release);
  static const int kWorkPriority = sched_get_priority_max(SCHED_FIFO) - 6;
  if (PanelStartThread(&g_thread, "hmiwork", kWorkPriority, hmiwork_thread, nullptr) != 0) {
    m_hmiworkState.store(0);
    return -1;
  }
  g_started = true;
  return 0;
}

void StopHmiWorkThread(void) {
  pthread_t thread;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    m_hmiworkState.store(0, std::memory_order_release);
    if (!g_started) return;
    if (pthread_equal(pthread_self(), g_thread)) return;  // the loop ends by itself
    thread = g_thread;
    g_started = false;
  }
  g_wake.notify_all();
  pthread_join(thread, nullptr);
}

bool OnHmiWorkThread(void) { return t_onWorkThread; }

void SetHmiWorkGate(bool open) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_gateOpen = open;
  }
  g_wake.notify_all();
}

void ResetDeviceStatusTimer(void) { g_statusMs = 0; }

PANEL_EXTERN_C PANEL_API const HmiWorkStep *PanelWorkCycleSteps(size_t *count) {
  if (count) *count = g_stepCount;
  return g_steps;
}

PANEL_EXTERN_C PANEL_API void PanelSetWorkCycleSteps(const HmiWorkStep *steps, size_t count) {
  if (steps && count) {
    g_steps = steps;
    g_stepCount = count;
  } else {
    g_steps = kCycle;
    g_stepCount = sizeof kCycle / sizeof kCycle[0];
  }
}

PANEL_EXTERN_C PANEL_API void PanelSetWorkObserver(HmiWorkObserver observer, void *ctx) {
  g_observer = observer;
  g_observerCtx = ctx;
}

PANEL_EXTERN_C PANEL_API int PanelWorkThreadRunning(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_started && Running() ? 1 : 0;
}

// Every 2 s: storage flags, then the status of each device 1-64.
PANEL_EXTERN_C PANEL_API int check_device_status(void) {
  g_statusMs += HMI_WORK_PERIOD_MS;
  if (g_statusMs < DEVICE_STATUS_PERIOD_MS) return 0;
  g_statusMs = 0;
  check_sdcard_mounted();
  for (int dev = 1; dev < gDeviceNodeNumber; ++dev) {
    uint32_t status = 0;
    bool found = false;
    int got = BusDeviceGet(dev, DEVICE_STATUS_TYPE, 0, 1, &status, sizeof status, &found);
    if (!found || got <= 0) continue;
    if (status > 2) status = 2;  // negative values compare as large and land here too
    // Only 64 status registers are reserved: devices above 64 keep no status.
    if (dev > SYSREG_DEVICE_STATUS_COUNT) continue;
    SetLocal4X16Register(SYSREG_DEVICE_STATUS + dev, static_cast<int>(status & 0xFFFF));
    notify_register_changed(0, LOCAL_4X_U16, SYSREG_DEVICE_STATUS + dev, 1);
  }
  return 1;
}
