// Several threads on the store: a multi-word value is never seen half-written.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/registers/register_fixture.h"

namespace paneltest {
namespace {

TEST_F(RegisterTest, DoublesAreNeverTornBetweenWriterAndReaders) {
  HmiAddress d = Local(LOCAL_4X_DOUBLE, 1000);
  std::atomic<bool> stop{false};
  std::atomic<long> torn{0};
  // Each written value has the same 16-bit pattern in all four words, so any
  // mix of two writes is visible as differing words.
  std::thread writer([&] {
    for (uint16_t i = 0; i < 20000; ++i) {
      uint16_t words[4] = {i, i, i, i};
      SetRegisterValue(d, 1, words, 8);
    }
    stop = true;
  });
  auto reader = [&] {
    while (!stop) {
      uint16_t words[4];
      if (GetRegisterValue(d, 1, words, 8) == 8 &&
          !(words[0] == words[1] && words[1] == words[2] && words[2] == words[3]))
        ++torn;
      uint16_t direct[4];
      GetLocal4XBufferRegister(1000, direct, 8);
      if (!(direct[0] == direct[1] && direct[1] == direct[2] && direct[2] == direct[3])) ++torn;
    }
  };
  std::thread r1(reader), r2(reader);
  writer.join();
  r1.join();
  r2.join();
  EXPECT_EQ(torn.load(), 0);
}

TEST_F(RegisterTest, ConcurrentSavesLeaveACompleteFile) {
  std::thread a([] {
    for (int i = 0; i < 20; ++i) SetLocal4X16Register(9300, i), SaveLocalModbus();
  });
  std::thread b([] {
    uint16_t v = 1;
    for (int i = 0; i < 20; ++i) SetRegisterValue(HmiMakeAddress(0, LOCAL_4X_U16, 9400), 1, &v, 2);
  });
  a.join();
  b.join();
  EXPECT_EQ(root_.ReadFile(LOCAL_MODBUS_FILE).size(), static_cast<size_t>(LOCAL_IMAGE_BYTES));
}

}  // namespace
}  // namespace paneltest
