// What the server hands to the rest of the runtime. This program supplies its
// own notify_register_changed, onHMIDebugCommand and HMIStop, which take the
// place of the runtime's when the library calls them, and records each call.
//
// Case groups:
//  1. Each writing function code reports (device 0, area type, start, count).
//  2. Reads, refused writes and malformed frames report nothing.
//  3. A write to 4X 9,800 runs its bytes as a maintenance command, in
//     register order; writes elsewhere do not.
//  4. The power register's stop and reset values stop the runtime; the
//     others do not.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/registers.h"
#include "tests/modbus/modbus_test_util.h"

using namespace modbustest;

namespace {
using Report = std::tuple<int, int, int, int>;
std::mutex g_mutex;
std::vector<Report> g_reports;

std::vector<std::string> g_debugCommands;  // text bytes, then "/length/swapped"
int g_stops = 0;

std::vector<Report> TakeReports() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<Report> r;
  r.swap(g_reports);
  return r;
}

std::vector<std::string> TakeDebugCommands() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<std::string> r;
  r.swap(g_debugCommands);
  return r;
}

int TakeStops() {
  std::lock_guard<std::mutex> lock(g_mutex);
  int n = g_stops;
  g_stops = 0;
  return n;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int onHMIDebugCommand(const char *text, int length, int swapped) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_debugCommands.push_back(std::string(text, static_cast<size_t>(length)) + "/" + std::to_string(length) + "/" +
                            std::to_string(swapped));
  return 1;
}

extern "C" __attribute__((visibility("default"))) int HMIStop(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ++g_stops;
  return 1;
}

extern "C" __attribute__((visibility("default"))) int notify_register_changed(int dev, int type, int offset,
                                                                             int count) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_reports.emplace_back(dev, type, offset, count);
  return 0;
}

namespace {

class ModbusRuntimeCallsTest : public ::testing::Test, protected ServerFixtureBase {
 protected:
  void SetUp() override {
    ASSERT_GT(port(), 0);
    ctx_ = NewClient();
    ASSERT_NE(nullptr, ctx_);
    TakeReports();
  }
  void TearDown() override {
    if (ctx_) {
      modbus_close(ctx_);
      modbus_free(ctx_);
    }
  }
  // Reports follow the reply; one more request on the connection is served
  // only after them. Reads report nothing themselves.
  std::vector<Report> ReportsSoFar() {
    uint16_t word;
    EXPECT_EQ(1, modbus_read_input_registers(ctx_, 0, 1, &word));
    return TakeReports();
  }
  modbus_t *ctx_ = nullptr;
};

TEST_F(ModbusRuntimeCallsTest, EveryWritingCodeReportsItsRange) {
  const uint16_t regs[4] = {1, 2, 3, 4};
  const uint8_t bits[5] = {1, 0, 1, 0, 1};
  uint16_t readBack[2];
  ASSERT_EQ(1, modbus_write_register(ctx_, 120, 5));
  EXPECT_EQ((std::vector<Report>{{0, LOCAL_4X_U16, 120, 1}}), ReportsSoFar());
  ASSERT_EQ(4, modbus_write_registers(ctx_, 200, 4, regs));
  EXPECT_EQ((std::vector<Report>{{0, LOCAL_4X_U16, 200, 4}}), ReportsSoFar());
  ASSERT_EQ(1, modbus_write_bit(ctx_, 30, 1));
  EXPECT_EQ((std::vector<Report>{{0, LOCAL_0X_BIT, 30, 1}}), ReportsSoFar());
  ASSERT_EQ(5, modbus_write_bits(ctx_, 40, 5, bits));
  EXPECT_EQ((std::vector<Report>{{0, LOCAL_0X_BIT, 40, 5}}), ReportsSoFar());
  ASSERT_EQ(1, modbus_mask_write_register(ctx_, 50, 0x00FF, 0x0100));
  EXPECT_EQ((std::vector<Report>{{0, LOCAL_4X_U16, 50, 1}}), ReportsSoFar());
  ASSERT_EQ(2, modbus_write_and_read_registers(ctx_, 60, 2, regs, 70, 2, readBack));
  EXPECT_EQ((std::vector<Report>{{0, LOCAL_4X_U16, 60, 2}}), ReportsSoFar());
}

TEST_F(ModbusRuntimeCallsTest, ReadsAndRefusedWritesReportNothing) {
  uint16_t regs[2];
  uint8_t bits[2];
  ASSERT_EQ(2, modbus_read_registers(ctx_, 0, 2, regs));
  ASSERT_EQ(2, modbus_read_input_registers(ctx_, 0, 2, regs));
  ASSERT_EQ(2, modbus_read_bits(ctx_, 0, 2, bits));
  ASSERT_EQ(2, modbus_read_input_bits(ctx_, 0, 2, bits));
  EXPECT_EQ(-1, modbus_write_registers(ctx_, kAreaElements - 1, 2, regs));
  EXPECT_EQ(-1, modbus_write_register(ctx_, kAreaElements, 1));
  EXPECT_TRUE(ReportsSoFar().empty());

  RawClient raw(port());
  ASSERT_TRUE(raw.Send(Frame({0x10, 0x00, 0x64, 0x00, 0x0A, 0x14, 1, 2})));
  EXPECT_EQ((Bytes{0x90, 0x03}), PduOf(raw.ReadFrame()));
  ASSERT_TRUE(raw.Send(Frame({0x04, 0x00, 0x00, 0x00, 0x01})));
  EXPECT_EQ(4u, PduOf(raw.ReadFrame()).size());
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(ModbusRuntimeCallsTest, CommandAreaWriteRunsTheCommandInRegisterOrder) {
  // "sd_test" as a tool writes it: two characters per register, the first in
  // the low byte, each register sent high byte first.
  const uint16_t regs[4] = {('d' << 8) | 's', ('t' << 8) | '_', ('s' << 8) | 'e', 't'};
  ASSERT_EQ(4, modbus_write_registers(ctx_, 9800, 4, regs));
  ReportsSoFar();
  EXPECT_EQ((std::vector<std::string>{std::string("dst_se\0t", 8) + "/8/1"}), TakeDebugCommands());
  ASSERT_EQ(4, modbus_write_registers(ctx_, 9801, 4, regs));
  ASSERT_EQ(1, modbus_write_register(ctx_, 9800, regs[0]));
  ReportsSoFar();
  EXPECT_TRUE(TakeDebugCommands().empty());
}

TEST_F(ModbusRuntimeCallsTest, StopAndResetValuesStopTheRuntime) {
  const struct {
    uint16_t value;
    int stops;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 0}, {0xFFFF, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_EQ(1, modbus_write_register(ctx_, 9999, c.value));
    ReportsSoFar();
    EXPECT_EQ(c.stops, TakeStops());
  }
}

}  // namespace
