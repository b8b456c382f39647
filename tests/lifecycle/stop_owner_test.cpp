// One owner for stopping: a stop command arriving over Modbus TCP while the
// host cleans up, repeated stops, and register calls during a stop. The
// devices are served by a test plug-in whose destroy takes 300 ms and which
// counts destroy calls and calls that reach a device after its destroy.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "runtime/modbus_server.h"
#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "runtime/work_thread.h"
#include "tests/lifecycle/project_builder.h"
#include "tests/modbus/modbus_test_util.h"
#include "tests/support/temp_root.h"

using namespace paneltest;

namespace {

std::string SlowPluginPath() {
  const char *dir = getenv("PANEL_BUILD_DIR");
  return std::string(dir ? dir : ".") + "/lib/libslowdestroy.so";
}

bool WaitFor(const std::function<bool()> &pred) {
  for (int i = 0; i < 10000; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return pred();
}

// The test's own handle on the plug-in keeps its counters loaded while the
// runtime opens and closes it.
class SlowPlugin {
 public:
  SlowPlugin() : handle_(dlopen(SlowPluginPath().c_str(), RTLD_NOW | RTLD_GLOBAL)) {
    if (!handle_) return;
    delay_ = reinterpret_cast<void (*)(int)>(dlsym(handle_, "SlowDestroySetDelayMs"));
    reset_ = reinterpret_cast<void (*)()>(dlsym(handle_, "SlowDestroyReset"));
    counts_ = reinterpret_cast<int (*)(int, int *)>(dlsym(handle_, "SlowDestroyCounts"));
  }
  ~SlowPlugin() {
    if (handle_) dlclose(handle_);
  }
  bool ok() const { return delay_ && reset_ && counts_; }
  void SetDelayMs(int ms) const { delay_(ms); }
  void Reset() const { reset_(); }
  int Destroys(int dev) const { return Count(dev, 0); }
  int LateCalls(int dev) const { return Count(dev, 1); }
  int Calls(int dev) const { return Count(dev, 2); }

 private:
  int Count(int dev, int which) const {
    int out[3] = {-1, -1, -1};
    counts_(dev, out);
    return out[which];
  }
  void *handle_;
  void (*delay_)(int) = nullptr;
  void (*reset_)() = nullptr;
  int (*counts_)(int, int *) = nullptr;
};

constexpr int kDevices = 2;  // devices 1 and 2

class StopOwner : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plugin_.ok()) << SlowPluginPath();
    plugin_.Reset();
    plugin_.SetDelayMs(300);
    setenv("PANEL_MODBUS_PORT", "0", 1);
    IndexBuilder().Pages({{1, "a.html", "0,0,800,480", "A", 0}}, 1).WriteTo(root_);
    DeviceDef d;
    d.library = SlowPluginPath();
    d.noBus = true;
    WriteDeviceTable(root_, {d, d});
  }
  void ExpectEachDestroyedOnceAndNeverReachedAfter() {
    for (int dev = 1; dev <= kDevices; ++dev) {
      EXPECT_EQ(plugin_.Destroys(dev), 1) << "device " << dev;
      EXPECT_EQ(plugin_.LateCalls(dev), 0) << "device " << dev;
    }
  }
  // Writes the stop command (4X 9,999 = 3) as a maintenance tool would.
  static void SendStopCommand(int port) {
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
    ASSERT_NE(ctx, nullptr);
    modbus_set_response_timeout(ctx, 10, 0);
    ASSERT_EQ(modbus_connect(ctx), 0);
    EXPECT_EQ(modbus_write_register(ctx, 9999, 3), 1);
    modbus_close(ctx);
    modbus_free(ctx);
  }
  TempRoot root_;
  SlowPlugin plugin_;
};

}  // namespace

// The Modbus stop command first and the host's clean-up while its destroy
// runs, then the other way round: each device is destroyed once, its
// library closed after, and the process survives.
TEST_F(StopOwner, stop_command_racing_clean_up_destroys_each_device_once) {
  for (bool commandFirst : {true, false}) {
    SCOPED_TRACE(commandFirst ? "stop command first" : "clean-up first");
    plugin_.Reset();
    ASSERT_EQ(PanelcoreInit(), 0);
    int port = modbustest::WaitForBoundPort();
    ASSERT_GT(port, 0);
    if (commandFirst) {
      std::thread tool([&] { SendStopCommand(port); });
      ASSERT_TRUE(WaitFor([&] { return plugin_.Destroys(1) == 1; }));
      EXPECT_EQ(PanelcoreCleanUp(), 0);
      tool.join();
    } else {
      std::thread host([] { EXPECT_EQ(PanelcoreCleanUp(), 0); });
      ASSERT_TRUE(WaitFor([&] { return plugin_.Destroys(1) == 1; }));
      // The server still runs until the end of the clean-up.
      modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
      if (ctx && modbus_connect(ctx) == 0) {
        modbus_set_response_timeout(ctx, 10, 0);
        modbus_write_register(ctx, 9999, 3);  // may find the server gone
        modbus_close(ctx);
      }
      if (ctx) modbus_free(ctx);
      host.join();
    }
    ExpectEachDestroyedOnceAndNeverReachedAfter();
  }
}

TEST_F(StopOwner, stopping_twice_and_from_two_threads_is_harmless) {
  ASSERT_EQ(PanelcoreInit(), 0);
  std::thread a([] { EXPECT_EQ(HMIStop(), 1); });
  std::thread b([] { EXPECT_EQ(HMIStop(), 1); });
  a.join();
  b.join();
  EXPECT_EQ(HMIStop(), 1);
  EXPECT_EQ(gDeviceNodeNumber, 1);
  EXPECT_EQ(PanelcoreCleanUp(), 0);
  EXPECT_EQ(DestoryHMIReg(), 0);  // after the clean-up: nothing left to do
  ExpectEachDestroyedOnceAndNeverReachedAfter();
}

// A reader hammers both devices through every access path during a stop:
// it gets answers before, clean failures after, and never reaches a device
// whose destroy has begun.
TEST_F(StopOwner, register_calls_during_a_stop_never_reach_a_destroyed_device) {
  ASSERT_EQ(PanelcoreInit(), 0);
  std::atomic<bool> done{false};
  std::atomic<long> answered{0}, refused{0};
  std::thread reader([&] {
    while (!done.load()) {
      for (int dev = 1; dev <= kDevices; ++dev) {
        uint16_t word = 0;
        int got = GetRegisterValue(HmiMakeAddress(static_cast<uint8_t>(dev), 0, 0), 1, &word, 2);
        SetRegisterValueExt(dev, 0, 1, 1, &word, 2);
        GetRegisterElementSize(HmiMakeAddress(static_cast<uint8_t>(dev), 0, 0));
        (got > 0 ? answered : refused)++;
      }
    }
  });
  ASSERT_TRUE(WaitFor([&] { return answered.load() > 100; }));
  EXPECT_EQ(HMIStop(), 1);
  long refusedAtStop = refused.load();
  ASSERT_TRUE(WaitFor([&] { return refused.load() > refusedAtStop + 100; }));
  uint16_t word = 0;
  EXPECT_EQ(GetRegisterValue(HmiMakeAddress(1, 0, 0), 1, &word, 2), 0);
  EXPECT_EQ(SetRegisterValueExt(1, 0, 0, 1, &word, 2), -1);
  done = true;
  reader.join();
  EXPECT_EQ(PanelcoreCleanUp(), 0);
  ExpectEachDestroyedOnceAndNeverReachedAfter();
  EXPECT_GT(plugin_.Calls(1), 0);
}

// A stop asked for on the work thread while the host's clean-up owns the
// table and waits to join that very thread: the stop sees one under way and
// returns instead of waiting for the owner (which would never come).
namespace {
std::atomic<bool> g_stopFromWork{false};
std::atomic<bool> g_waitingInStep{false};
std::atomic<int> g_workStopResult{0};
int StopWhenTheHostJoins() {
  if (!g_stopFromWork.load()) return 0;
  g_waitingInStep = true;
  while (PanelWorkThreadRunning()) std::this_thread::yield();  // the host is stopping the thread now
  g_workStopResult = HMIStop();
  g_stopFromWork = false;
  return 0;
}
}  // namespace

TEST_F(StopOwner, a_stop_on_the_work_thread_during_clean_up_does_not_wait_for_it) {
  static const HmiWorkStep kSteps[] = {{"StopWhenTheHostJoins", StopWhenTheHostJoins}};
  PanelSetWorkCycleSteps(kSteps, 1);
  plugin_.SetDelayMs(0);
  ASSERT_EQ(PanelcoreInit(), 0);
  g_stopFromWork = true;
  ASSERT_TRUE(WaitFor([] { return g_waitingInStep.load(); }));
  EXPECT_EQ(PanelcoreCleanUp(), 0);
  PanelSetWorkCycleSteps(nullptr, 0);
  EXPECT_EQ(g_workStopResult.load(), 1);
  ExpectEachDestroyedOnceAndNeverReachedAfter();
}
