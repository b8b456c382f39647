// A fresh local image under a temporary PANEL_ROOT for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/registers.h"
#include "tests/support/command_recorder.h"
#include "tests/support/temp_root.h"

namespace paneltest {

inline HmiAddress Local(int type, int offset) { return HmiMakeAddress(0, type, offset); }

class RegisterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(InitLocalModbus(), 0); }
  void TearDown() override { DestoryLocalModbus(); }

  // Raw bytes of one word-area range, read straight from the image.
  std::string Bytes4X(int word, int n) const {
    return std::string(reinterpret_cast<const char *>(gLocalModbusData + LOCAL_4X_BYTE_OFFSET + 2 * word), n);
  }

  TempRoot root_;
  CommandRecorder commands_;
};

}  // namespace paneltest
