// The three ways a command arrives, each running it exactly once.
//
// Case groups:
//  1. A Modbus write of 4X 9,800 (function 16) runs the text in register
//     order (a tool that copies the text into 16-bit registers on the
//     little-endian panel puts the two bytes of each word on the wire
//     exchanged); the trigger coil stays clear, so the poll adds nothing.
//  2. The coil's rising edge through the register functions runs the text
//     at once and clears the coil; the poll then adds nothing. The text may
//     have been written as a string (a page) or as registers (a script).
//  3. A coil set without side effects (a Modbus coil write, direct access)
//     waits for the work thread's poll, which runs it once.
//  4. The edge and the poll racing on two threads still run each request
//     once.
#include <modbus/modbus.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "runtime/services/service_hooks.h"
#include "runtime/work_thread.h"
#include "tests/maintenance/maintenance_fixture.h"

namespace paneltest {
namespace {

const std::string kBeepOn = "5A A5 03 03 FF 05";
const HmiAddress kCoil = HmiMakeAddress(0, LOCAL_0X_BIT, 8226);

// Sets the trigger coil through the register functions, as a page does.
int RaiseCoil() {
  const unsigned char one = 1;
  return SetRegisterValue(kCoil, 1, &one, 1);
}

class TriggerTest : public MaintenanceFixture {
 protected:
  void SetUp() override {
    MaintenanceFixture::SetUp();
    ctx_ = NewClient();
    ASSERT_NE(nullptr, ctx_);
  }
  void TearDown() override {
    if (ctx_) {
      modbus_close(ctx_);
      modbus_free(ctx_);
    }
    MaintenanceFixture::TearDown();
  }
  // Frames that reached the port so far (each beep_on is 6 bytes).
  std::string Frames() { return Hex(coprocessor_->Drain()); }

  modbus_t *ctx_ = nullptr;
};

TEST_F(TriggerTest, function_16_runs_the_command_in_register_order_once) {
  uint16_t regs[4];
  const char text[8] = {'b', 'e', 'e', 'p', '_', 'o', 'n', '\0'};
  for (int i = 0; i < 4; ++i) regs[i] = static_cast<uint16_t>(text[2 * i] | (text[2 * i + 1] << 8));
  ASSERT_EQ(4, modbus_write_registers(ctx_, 9800, 4, regs));
  EXPECT_EQ(kBeepOn, Hex(coprocessor_->Read(6)));
  // The server replies before it runs the command: wait for its reply text.
  for (int i = 0; i < 2000 && Reply() != Gbk("BEEP开！"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(Gbk("BEEP开！"), Reply());
  EXPECT_EQ(0, Coil());
  EXPECT_EQ(0, HmiDebugCmdLoop());
  EXPECT_EQ("", Frames());
  // Text on the wire in reading order is the other reading: nothing runs.
  for (int i = 0; i < 4; ++i) regs[i] = static_cast<uint16_t>((text[2 * i] << 8) | text[2 * i + 1]);
  ASSERT_EQ(4, modbus_write_registers(ctx_, 9800, 4, regs));
  EXPECT_EQ("", Hex(coprocessor_->Read(1, 200)));
}

TEST_F(TriggerTest, coil_edge_runs_a_page_string_once_and_clears_the_coil) {
  const std::string text = "beep_on";
  SetRegisterValueExt(0, LOCAL_4X_STRING, 9800, static_cast<int>(text.size() + 1), text.c_str(),
                      static_cast<int>(text.size() + 1));
  ASSERT_GT(RaiseCoil(), 0);
  EXPECT_EQ(kBeepOn, Hex(coprocessor_->Read(6)));
  EXPECT_EQ(0, Coil());
  EXPECT_EQ(0, HmiDebugCmdLoop());
  EXPECT_EQ("", Frames());
}

TEST_F(TriggerTest, coil_edge_runs_register_order_text_once) {
  WriteCommandText(RegisterOrder("beep_off"));
  ASSERT_GT(RaiseCoil(), 0);
  EXPECT_EQ("5A A5 03 03 00 06", Hex(coprocessor_->Read(6)));
  EXPECT_EQ(0, HmiDebugCmdLoop());
  EXPECT_EQ("", Frames());
}

TEST_F(TriggerTest, coil_written_over_modbus_waits_for_the_poll) {
  WriteCommandText("beep_on");
  ASSERT_EQ(1, modbus_write_bit(ctx_, 8226, 1));
  EXPECT_EQ(1, Coil());
  EXPECT_EQ("", Frames());
  EXPECT_EQ(1, HmiDebugCmdLoop());
  EXPECT_EQ(kBeepOn, Hex(coprocessor_->Read(6)));
  EXPECT_EQ(0, Coil());
  EXPECT_EQ(0, HmiDebugCmdLoop());
  EXPECT_EQ("", Frames());
}

TEST_F(TriggerTest, the_work_cycle_polls_the_coil) {
  size_t n = 0;
  const HmiWorkStep *steps = PanelWorkCycleSteps(&n);
  bool found = false;
  for (size_t i = 0; i < n; ++i) found = found || steps[i].fn == HmiDebugCmdLoop;
  EXPECT_TRUE(found);
}

TEST_F(TriggerTest, edge_and_poll_racing_run_each_request_once) {
  WriteCommandText("beep_on");
  constexpr int kRequests = 60;
  std::atomic<bool> done{false};
  std::thread poller([&done] {
    while (!done.load()) HmiDebugCmdLoop();
  });
  for (int i = 0; i < kRequests; ++i) {
    RaiseCoil();
    while (Coil() != 0) std::this_thread::yield();
  }
  done.store(true);
  poller.join();
  const std::string frames = coprocessor_->Read(6 * kRequests, 20000);
  EXPECT_EQ(6u * kRequests, frames.size());
  EXPECT_EQ("", Hex(coprocessor_->Read(1, 300))) << "no request ran twice";
}

}  // namespace
}  // namespace paneltest
