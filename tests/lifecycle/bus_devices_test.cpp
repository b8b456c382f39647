// Bus devices and bus threads.
//
// 1. Device tables: record counts, one / two / several devices sharing the
//    simulated-device library, a borrowed library closed once.
// 2. Registration modes on the buses, called directly with test operations.
// 3. Device status registers: clamping and the 64 reserved registers.
// 4. Stopping: HMIStop, DestoryHMIReg, repeated start and clean-up.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "plugins/simdevice/sim_device.h"
#include "runtime/bus_devices.h"
#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "tests/lifecycle/project_builder.h"
#include "tests/support/temp_root.h"

using namespace paneltest;

namespace {

// Waits (up to 10 s) until pred holds; the result says whether it did.
bool WaitFor(const std::function<bool()> &pred) {
  // Checks pred once per millisecond for 10000 tries; the extra check after the loop still counts
  // a condition that became true during the last sleep.
  for (int i = 0; i < 10000; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return pred();
}

// The simulated-device library as the test sees it (same instance as the
// runtime's: dlopen of one path gives one copy).
class SimLib {
 public:
  // If dlopen fails, handle_ stays null and both function pointers keep their null defaults, so
  // ok() reports false.
  SimLib() : handle_(dlopen(SimDevicePath().c_str(), RTLD_NOW | RTLD_GLOBAL)) {
    if (handle_) {
      stats_ = reinterpret_cast<int (*)(int, SimDeviceStatsRecord *)>(dlsym(handle_, "SimDeviceStats"));
      live_ = reinterpret_cast<int (*)()>(dlsym(handle_, "SimDeviceLiveCount"));
    }
  }
  // dlclose only drops this handle's reference, so the runtime's own handle to the same library
  // stays valid.
  ~SimLib() {
    if (handle_) dlclose(handle_);
  }
  // Stats and Live call through the pointers without checking them, so the fixture asserts ok() in
  // SetUp before either is used.
  bool ok() const { return stats_ && live_; }
  SimDeviceStatsRecord Stats(int dev) const {
    // The record starts zeroed and registered holds the sentinel 99; a device the library does not
    // know leaves the record untouched, so the caller sees 99. The return value of stats_ is not
    // used.
    SimDeviceStatsRecord r{};
    r.registered = 99;  // "no such device"
    stats_(dev, &r);
    return r;
  }
  int Live() const { return live_(); }

 private:
  void *handle_;
  int (*stats_)(int, SimDeviceStatsRecord *) = nullptr;
  int (*live_)() = nullptr;
};

// Runtime image + device table for one test.
class Devices : public ::testing::Test {
 protected:
  // An ASSERT failing here skips the test body. The local register image is created before any
  // test loads a device table.
  void SetUp() override {
    ASSERT_TRUE(sim_.ok()) << SimDevicePath();
    ASSERT_EQ(InitLocalModbus(), 0);
  }
  // Clean-up runs in the reverse order of set-up. Live() == 0 checks that every simulated device
  // instance was destroyed, so a leak in any test fails here.
  void TearDown() override {
    DestoryHMIReg();
    DestoryLocalModbus();
    EXPECT_EQ(sim_.Live(), 0);
  }
  // WriteDeviceTable puts the device-0 record in front of devices and appends extra bytes of 0x7F.
  // The ASSERT inside this void helper returns only from Load, not from the calling test.
  void Load(const std::vector<DeviceDef> &devices, size_t extra = 0) {
    WriteDeviceTable(root_, devices, extra);
    ASSERT_EQ(InitHMIReg(), 0);
  }
  // Fields not set here keep the DeviceDef defaults: period 20000, two register types and noBus
  // false.
  static DeviceDef Sim(int bus, int mode, uint32_t status = 0) {
    DeviceDef d;
    d.library = SimDevicePath();
    d.bus = bus;
    d.mode = mode;
    d.status = status;
    return d;
  }
  TempRoot root_;
  SimLib sim_;
};

}  // namespace

// ---- 1. Device tables ---------------------------------------------------------

TEST_F(Devices, partial_record_at_the_end_is_ignored) {
  // The expected count 3 is device 0 plus the two records; the 100 trailing bytes do not add a
  // device.
  Load({Sim(0, 1), Sim(1, 1)}, 100);
  EXPECT_EQ(gDeviceNodeNumber, 3);
  EXPECT_EQ(sim_.Live(), 2);
  EXPECT_EQ(InitHMIReg(), -1);  // already loaded
}

TEST_F(Devices, one_record_loads_no_plugin_and_a_missing_table_leaves_device_0) {
  // An empty list still writes the device-0 record, which names no library, so the count is 1 and
  // nothing is loaded.
  Load({});
  EXPECT_EQ(gDeviceNodeNumber, 1);
  EXPECT_EQ(sim_.Live(), 0);
  DestoryHMIReg();
  // An empty file holds no records, so after reloading the count drops to 0.
  root_.WriteFile(DEVICE_TABLE_FILE, "");
  ASSERT_EQ(InitHMIReg(), 0);
  EXPECT_EQ(gDeviceNodeNumber, 0);
}

TEST_F(Devices, exclusive_devices_on_their_own_buses_are_polled) {
  // Device 1 is exclusive (mode 1) on bus 0 and device 2 uses mode 0 on bus 1. Device numbers
  // follow table positions after device 0. Here registered 0 means the bus accepted the device,
  // and at least 3 polls show the bus thread keeps cycling.
  Load({Sim(0, 1), Sim(1, 0)});
  for (int dev : {1, 2}) {
    SCOPED_TRACE(dev);
    EXPECT_EQ(sim_.Stats(dev).registered, 0);
    EXPECT_TRUE(WaitFor([&] { return sim_.Stats(dev).polls >= 3; }));
    EXPECT_EQ(sim_.Stats(dev).starts, 1u);
  }
}

TEST_F(Devices, several_devices_share_one_library_and_one_bus) {
  // All four devices claim bus 4 in mode 2. Live() == 4 shows one instance per device, all coming
  // from the single library.
  Load({Sim(4, 2), Sim(4, 2), Sim(4, 2), Sim(4, 2)});
  EXPECT_EQ(sim_.Live(), 4);
  for (int dev = 1; dev <= 4; ++dev) {
    SCOPED_TRACE(dev);
    EXPECT_EQ(sim_.Stats(dev).registered, 0);
    EXPECT_TRUE(WaitFor([&] { return sim_.Stats(dev).polls >= 2; }));
    EXPECT_EQ(sim_.Stats(dev).starts, 1u);  // thread start for the first, at once for the others
  }
}

TEST_F(Devices, a_second_exclusive_claim_and_a_mode_conflict_are_refused) {
  // Devices 1 and 2 both claim bus 3 in mode 1, so only the first is accepted. Devices 3 and 4 use
  // modes 2 and 3 on bus 5, so the second mode is refused.
  Load({Sim(3, 1), Sim(3, 1), Sim(5, 2), Sim(5, 3)});
  EXPECT_EQ(sim_.Stats(1).registered, 0);
  EXPECT_EQ(sim_.Stats(2).registered, -1);
  EXPECT_EQ(sim_.Stats(3).registered, 0);
  EXPECT_EQ(sim_.Stats(4).registered, -1);
  EXPECT_TRUE(WaitFor([&] { return sim_.Stats(1).polls >= 3 && sim_.Stats(3).polls >= 3; }));
  // A refused device is never polled, even after the accepted devices have polled three times.
  EXPECT_EQ(sim_.Stats(2).polls, 0u);
  EXPECT_EQ(sim_.Stats(4).polls, 0u);
}

namespace {
// These are globals shared across tests, so the test resets them before installing the loader.
std::atomic<int> g_opens{0}, g_closes{0};
void *OpenOnce(const char *path) {
  // The first open succeeds; later ones fail as if the file had gone.
  return g_opens++ == 0 ? dlopen(path, RTLD_NOW | RTLD_GLOBAL) : nullptr;
}
// Counts each close before passing the handle on, so the test can tell how many times the runtime
// released its handle.
int CountClose(void *h) {
  ++g_closes;
  return dlclose(h);
}
}  // namespace

TEST_F(Devices, a_library_that_cannot_be_opened_again_is_borrowed_and_closed_once) {
  g_opens = 0;
  g_closes = 0;
  // From here on the runtime opens and closes plug-ins through OpenOnce and CountClose.
  PanelSetPluginLoader(OpenOnce, CountClose);
  DeviceDef a = Sim(0, 1), b = Sim(1, 1);
  // noBus sets SIM_FLAG_NO_BUS in each record.
  a.noBus = b.noBus = true;
  Load({a, b});
  // The second open fails inside OpenOnce, yet both devices are live. findSharePlugin still finds
  // the one handle opened first.
  EXPECT_EQ(g_opens.load(), 2);
  EXPECT_EQ(sim_.Live(), 2);  // both devices initialised through the one handle
  EXPECT_EQ(findSharePlugin(SimDevicePath().c_str()) != nullptr, true);
  DestoryHMIReg();
  // The loader is reset only after DestoryHMIReg, so the runtime's close went through CountClose.
  // A count of 1 means the shared handle was closed once, not once per device.
  PanelSetPluginLoader(nullptr, nullptr);
  EXPECT_EQ(g_closes.load(), 1);
}

TEST_F(Devices, a_missing_library_leaves_the_device_unusable) {
  DeviceDef d;
  // A default DeviceDef with this path: loading the library fails, but the record still counts
  // toward gDeviceNodeNumber.
  d.library = "/nonexistent/libnothing.so";
  Load({d, Sim(0, 1)});
  EXPECT_EQ(gDeviceNodeNumber, 3);
  // Only the second device, the simulated one, created an instance.
  EXPECT_EQ(sim_.Live(), 1);
  EXPECT_EQ(findSharePlugin("/nonexistent/libnothing.so"), nullptr);
}

TEST_F(Devices, an_unterminated_library_path_is_not_read_past_the_record) {
  // The table is written by hand: a device-0 record followed by one damaged record.
  std::string table = DeviceRecord(DeviceDef{});
  std::string rec = DeviceRecord(Sim(0, 1));
  // Every byte from the path field to the end of the record becomes 'x', so the path has no
  // terminating zero inside the record.
  std::fill(rec.begin() + DEVICE_RECORD_LIBPATH, rec.end(), 'x');
  rec[DEVICE_RECORD_TYPECOUNT] = static_cast<char>(255);  // more types than fit
  root_.WriteFile(DEVICE_TABLE_FILE, table + rec);
  ASSERT_EQ(InitHMIReg(), 0);
  // The damaged record still counts as device 1, but Live() == 0 shows that no library was loaded
  // from the unterminated path.
  EXPECT_EQ(gDeviceNodeNumber, 2);
  EXPECT_EQ(sim_.Live(), 0);
  // Only the descriptors that fit before the path field are types: a type
  // index past them is unknown instead of a read beyond the record.
  EXPECT_EQ(GetRegisterElementSize(HmiMakeAddress(1, 200, 0)), 0);
  EXPECT_EQ(GetRegisterStandardType(HmiMakeAddress(1, 200, 0)), 0);
}

// ---- 2. Registration modes ---------------------------------------------------------

namespace {
// Handles double as indexes into these arrays, so every handle whose operations can run stays
// below 8.
constexpr int kHandles = 8;
// The arrays are atomic because bus threads update them while the test thread reads them.
std::atomic<int> g_starts[kHandles], g_stops[kHandles], g_polls[kHandles];
void ResetCounters() {
  for (int i = 0; i < kHandles; ++i) g_starts[i] = g_stops[i] = g_polls[i] = 0;
}
// The comma operator increments the counter and then returns 0.
int TStart(uintptr_t h) { return ++g_starts[h], 0; }
int TStop(uintptr_t h) { return ++g_stops[h], 0; }
int TPoll(uintptr_t h, int) { return ++g_polls[h], 0; }
// The entries are start, stop and poll, matching TStart, TStop and TPoll. kPollOnly leaves start
// and stop null.
const BusDeviceOps kTestOps = {TStart, TStop, TPoll};
const BusDeviceOps kPollOnly = {nullptr, nullptr, TPoll};
}  // namespace

// This test has no fixture: devices are registered directly with the counting operations, and no
// device table or plug-in is involved.
TEST(BusRegistration, modes_decide_who_gets_the_bus) {
  ResetCounters();
  struct Case {
    int bus, mode;
    uintptr_t handle;
    int result;
  } cases[] = {
      {3, 1, 1, 0},  {3, 1, 2, -1},  // exclusive bus: the second claim is refused
      {4, 2, 3, 0},  {4, 3, 4, -1},  // shared bus: another mode is refused
      {4, 2, 5, 0},                  // same mode: appended
      {15, 1, 6, -1}, {-1, 2, 6, -1}, // no such bus
  };
  // Cases run in order because acceptance depends on earlier claims. Handle 2 is refused because
  // handle 1 already holds bus 3. Handle 4 is refused because bus 4 is already in mode 2. Buses 15
  // and -1 are out of range.
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "bus " << c.bus << " mode " << c.mode << " handle " << c.handle);
    EXPECT_EQ(RegisterBusDevice(c.bus, c.mode, c.handle, &kTestOps, 1000), c.result);
  }
  EXPECT_TRUE(WaitFor([] { return g_polls[1] >= 2 && g_polls[3] >= 2 && g_polls[5] >= 2; }));
  EXPECT_EQ(g_polls[2].load(), 0);
  EXPECT_EQ(g_polls[4].load(), 0);
  // Handle 5 joins a bus that is already running, yet, like handle 1, it is started exactly once.
  EXPECT_EQ(g_starts[1].load(), 1);
  EXPECT_EQ(g_starts[5].load(), 1);
  // Removing the exclusive device calls its stop once.
  EXPECT_EQ(UnRegisterBusDevice(3, 1, 1), 0);
  EXPECT_EQ(g_stops[1].load(), 1);
  EXPECT_EQ(UnRegisterBusDevice(4, 2, 3), 0);
  EXPECT_EQ(UnRegisterBusDevice(4, 2, 5), 0);
  // Bus 16 is out of range, so the call returns -1.
  EXPECT_EQ(UnRegisterBusDevice(16, 2, 5), -1);
  EXPECT_EQ(UnRegisterBusDevice(4, 2, 77), 0);  // none: still 0
}

TEST(BusRegistration, appending_to_a_running_bus_starts_the_device_at_once) {
  ResetCounters();
  // The first registration on bus 6 starts its thread. Waiting for a poll makes sure the bus is
  // running before the second device is added.
  ASSERT_EQ(RegisterBusDevice(6, 2, 1, &kTestOps, 1000), 0);
  ASSERT_TRUE(WaitFor([] { return g_polls[1] >= 1; }));
  ASSERT_EQ(RegisterBusDevice(6, 2, 2, &kTestOps, 1000), 0);
  EXPECT_EQ(g_starts[2].load(), 1);  // before the call returned
  EXPECT_TRUE(WaitFor([] { return g_polls[2] >= 2; }));
  // The same device again: updated in place, not added twice.
  ASSERT_EQ(RegisterBusDevice(6, 2, 2, &kPollOnly, 1000), 0);
  // After the in-place update, handle 1 must still get three more polls.
  int before = g_polls[1];
  EXPECT_TRUE(WaitFor([&] { return g_polls[1] >= before + 3; }));
  // Later node removed: freed without a stop call.
  EXPECT_EQ(UnRegisterBusDevice(6, 2, 2), 0);
  // The removed node had been given kPollOnly, which has no stop operation, and stop is not
  // called.
  EXPECT_EQ(g_stops[2].load(), 0);
  // Handle 2's poll count must stay frozen while handle 1 is polled three more times. This shows
  // the removed node left the bus's polling loop.
  int polls2 = g_polls[2];
  before = g_polls[1];
  EXPECT_TRUE(WaitFor([&] { return g_polls[1] >= before + 3; }));
  EXPECT_EQ(g_polls[2].load(), polls2);
  // Removing the last device on the bus calls its stop once.
  EXPECT_EQ(UnRegisterBusDevice(6, 2, 1), 0);
  EXPECT_EQ(g_stops[1].load(), 1);
}

TEST(BusRegistration, removing_the_first_device_keeps_the_others_polled) {
  ResetCounters();
  // Two devices share bus 7 and both must have polled before the head of the list is removed.
  ASSERT_EQ(RegisterBusDevice(7, 2, 1, &kTestOps, 1000), 0);
  ASSERT_EQ(RegisterBusDevice(7, 2, 2, &kTestOps, 1000), 0);
  ASSERT_TRUE(WaitFor([] { return g_polls[1] >= 1 && g_polls[2] >= 1; }));
  EXPECT_EQ(UnRegisterBusDevice(7, 2, 1), 0);
  EXPECT_EQ(g_stops[1].load(), 1);  // the thread was joined before its node went
  int polls1 = g_polls[1], polls2 = g_polls[2];
  EXPECT_TRUE(WaitFor([&] { return g_polls[2] >= polls2 + 3; }));
  EXPECT_EQ(g_polls[1].load(), polls1);
  // Handle 2 keeps polling after handle 1's node is removed, without a second start.
  EXPECT_EQ(g_starts[2].load(), 1);  // not started a second time
  EXPECT_EQ(UnRegisterBusDevice(7, 2, 2), 0);
  EXPECT_EQ(g_stops[2].load(), 1);
}

// ---- 3. Device status -----------------------------------------------------------

TEST_F(Devices, device_status_is_clamped_every_two_seconds_of_cycles) {
  // reported is the status the simulated device gives; stored is what lands in its status
  // register. Values above 2 clamp to 2, for example 7 and 0xFFFFFFFF, while 0, 1 and 2 are kept.
  struct Case {
    uint32_t reported;
    int stored;
  } cases[] = {{7, 2}, {0xFFFFFFFFu, 2}, {1, 1}, {0, 0}, {2, 2}};
  std::vector<DeviceDef> devices;
  for (const Case &c : cases) {
    DeviceDef d = Sim(0, 1, c.reported);
    // With noBus set, the devices only report status and no bus thread polls them.
    d.noBus = true;
    devices.push_back(d);
  }
  Load(devices);
  // Status registers 1 to 5 are seeded with 99, so a register the check did not write still shows
  // 99.
  for (int i = 1; i <= 5; ++i) SetLocal4X16Register(SYSREG_DEVICE_STATUS + i, 99);
  // Take N = DEVICE_STATUS_PERIOD_MS / HMI_WORK_PERIOD_MS. The first N-1 calls leave the registers
  // alone; the Nth call (next line) returns 1 and writes them.
  for (int cycle = 1; cycle < DEVICE_STATUS_PERIOD_MS / HMI_WORK_PERIOD_MS; ++cycle) check_device_status();
  EXPECT_EQ(GetLocal4X16Register(SYSREG_DEVICE_STATUS + 1), 99) << "not before 2 s";
  EXPECT_EQ(check_device_status(), 1);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(cases[i].reported);
    EXPECT_EQ(GetLocal4X16Register(SYSREG_DEVICE_STATUS + 1 + i), cases[i].stored);
  }
}

TEST_F(Devices, status_of_devices_above_64_never_leaves_the_reserved_registers) {
  std::vector<DeviceDef> devices;
  // 66 devices, each reporting status 1, are two more than there are status registers.
  for (int i = 0; i < 66; ++i) {
    DeviceDef d = Sim(0, 1, 1);
    d.noBus = true;
    devices.push_back(d);
  }
  Load(devices);
  SetLocal4X16Register(SYSREG_DEVICE_STATUS + 65, 1234);  // 4X 8,288: not a status register
  SetLocal4X16Register(SYSREG_DEVICE_STATUS + 66, 1234);
  // N calls, so the last one writes the status registers.
  for (int cycle = 0; cycle < DEVICE_STATUS_PERIOD_MS / HMI_WORK_PERIOD_MS; ++cycle) check_device_status();
  // Device 64 gets the last status register. Devices 65 and 66 leave the 1234 markers untouched.
  EXPECT_EQ(GetLocal4X16Register(SYSREG_DEVICE_STATUS + 64), 1);
  EXPECT_EQ(GetLocal4X16Register(SYSREG_DEVICE_STATUS + 65), 1234);
  EXPECT_EQ(GetLocal4X16Register(SYSREG_DEVICE_STATUS + 66), 1234);
}

// ---- 4. Stopping -------------------------------------------------------------------

TEST_F(Devices, stop_joins_bus_threads_before_closing_the_plugins) {
  // Device 1 is alone on bus 0, and devices 2 and 3 share bus 2. Polls from devices 1 and 3 show
  // both bus threads have run before the stop.
  Load({Sim(0, 1), Sim(2, 2), Sim(2, 2)});
  ASSERT_TRUE(WaitFor([&] { return sim_.Stats(1).polls > 0 && sim_.Stats(3).polls > 0; }));
  EXPECT_EQ(HMIStop(), 1);
  // After HMIStop only device 0 remains in the count. DestoryHMIReg then empties the table.
  EXPECT_EQ(gDeviceNodeNumber, 1);
  EXPECT_EQ(sim_.Live(), 0);  // every device destroyed, its bus given back
  EXPECT_EQ(DestoryHMIReg(), 0);
  EXPECT_EQ(gDeviceNodeNumber, 0);
}

// Runs without the fixture: PanelcoreInit and PanelcoreCleanUp are the only start and stop calls,
// with the test's own SimLib and TempRoot.
TEST(Lifecycle, start_and_clean_up_repeatedly_with_live_devices) {
  SimLib sim;
  ASSERT_TRUE(sim.ok());
  TempRoot root;
  IndexBuilder().Pages({{1, "a.html", "0,0,800,480", "A", 0}}, 1).WriteTo(root);
  DeviceDef a, b, c;
  // Device a uses bus 0 with the default mode 1; b and c share bus 1 in mode 2.
  a.library = b.library = c.library = SimDevicePath();
  a.bus = 0;
  b.bus = c.bus = 1;
  b.mode = c.mode = 2;
  WriteDeviceTable(root, {a, b, c});
  // Three rounds check that each clean-up destroys every instance (Live() back to 0) and that a
  // later init can load all three devices again.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(PanelcoreInit(), 0);
    EXPECT_EQ(sim.Live(), 3);
    EXPECT_TRUE(WaitFor([&] { return sim.Stats(1).polls > 0 && sim.Stats(3).polls > 0; }));
    EXPECT_EQ(PanelcoreCleanUp(), 0);
    EXPECT_EQ(sim.Live(), 0);
  }
}

// ---- 5. Through the register store ------------------------------------------------

TEST_F(Devices, simulated_device_serves_moving_values_through_the_register_store) {
  Load({Sim(0, 1)});
  // HmiMakeAddress takes device, type and index. Index 0 of the holding type is a value that keeps
  // rising, index 1 stays within 1000, and index 10 is plain storage.
  HmiAddress ramp = HmiMakeAddress(1, SIM_TYPE_HOLDING, 0);
  HmiAddress free = HmiMakeAddress(1, SIM_TYPE_HOLDING, 10);
  HmiAddress coil = HmiMakeAddress(1, SIM_TYPE_COILS, 5);
  EXPECT_EQ(GetRegisterElementSize(ramp), 2);
  EXPECT_EQ(GetRegisterStandardType(ramp), STD_UINT16);
  EXPECT_EQ(GetRegisterElementSize(coil), 1);
  EXPECT_EQ(GetRegisterStandardType(coil), STD_BOOL);
  uint32_t first = GetRegisterIntValue(ramp, -1);
  EXPECT_TRUE(WaitFor([&] { return GetRegisterIntValue(ramp, -1) >= first + 3; }));
  uint32_t sine = GetRegisterIntValue(HmiMakeAddress(1, SIM_TYPE_HOLDING, 1), -1);
  EXPECT_LE(sine, 1000u);
  // The set calls return 2 and 1, the same as the element sizes checked above for holding and coil
  // registers.
  EXPECT_EQ(SetRegisterIntValue(free, -1, 4321), 2);
  EXPECT_EQ(GetRegisterIntValue(free, -1), 4321u);
  EXPECT_EQ(SetRegisterBitValue(coil, 0, 1), 1);
  EXPECT_EQ(GetRegisterBitValue(coil, 0), 1);
  uint16_t word = 0;
  EXPECT_EQ(GetRegisterValueExt(1, SIM_TYPE_HOLDING, 10, 1, &word, 2), 2);  // plug-in sees type + 128
  EXPECT_EQ(word, 4321);
  // Device 2 is not in the table: the read returns 0 and the write returns -1.
  EXPECT_EQ(GetRegisterValue(HmiMakeAddress(2, 0, 0), 1, &word, 2), 0);  // no such device
  EXPECT_EQ(SetRegisterValueExt(2, 0, 0, 1, &word, 2), -1);
  EXPECT_EQ(HMIStop(), 1);
  // After HMIStop the plug-in is unloaded, so the same read that worked before now returns 0.
  EXPECT_EQ(GetRegisterValue(ramp, 1, &word, 2), 0);  // unloaded: nothing answers
}
