// The local image: areas and their bounds, persistence, system side effects.
//
// 1. Area bounds for word, string and bit types (nothing past an area)
// 2. Off functions against the caller's buffer
// 3. Direct local functions
// 4. Persistence: what survives a restart, the file is the raw image,
//    a short file starts zeroed, saves are atomic
// 5. 4X 9,000-9,799 side effects through the recording command runner
#include <gtest/gtest.h>
#include <modbus.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/registers/register_fixture.h"
#include "tests/support/fake_clock.h"

namespace paneltest {
namespace {

// ---- 1. bounds ------------------------------------------------------------
struct BoundsCase {
  int type;
  int offset;
  int count;
  int expected;  // bytes or elements transferred
};

const BoundsCase kBounds[] = {
    {LOCAL_4X_FLOAT, 10255, 1, 0},     // a float at the last word would run past the area
    {LOCAL_4X_U16, 10254, 2, 4},       // the last two words
    {LOCAL_3X_DOUBLE, 10252, 1, 8},    // exactly the last four words
    {LOCAL_3X_DOUBLE, 10253, 1, 0},
    {LOCAL_4X_STRING, 10255, 2, 2},    // two characters fill the last word
    {LOCAL_4X_STRING, 10255, 3, 0},    // an odd third character would leave the area
    {LOCAL_3X_STRING, 10254, 3, 3},
    {LOCAL_4X_U16, 10256, 1, 0},
    {LOCAL_4X_U16, -1, 1, 0},
    {LOCAL_0X_BIT, 10250, 10, 6},      // bits stop at the end of the area
    {LOCAL_1X_BIT, 10256, 1, 0},
    {12, 0, 1, 0},                     // no such local type
    {LOCAL_4X_DOUBLE, 0, 0x20000001, 0},  // element count x size past 32 bits
    {LOCAL_3X_I32, 0, 0x40000001, 0},
};

class AreaBounds : public RegisterTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(AreaBounds, TransfersOnlyInsideTheArea) {
  const BoundsCase &c = GetParam();
  std::vector<unsigned char> image(gLocalModbusData, gLocalModbusData + LOCAL_IMAGE_BYTES);
  std::vector<unsigned char> buf(64, 0x5A);
  EXPECT_EQ(SetRegisterValue(Local(c.type, c.offset), c.count, buf.data(), static_cast<int>(buf.size())), c.expected);
  EXPECT_EQ(GetRegisterValue(Local(c.type, c.offset), c.count, buf.data(), static_cast<int>(buf.size())), c.expected);
  if (c.expected == 0) {
    EXPECT_EQ(0, memcmp(image.data(), gLocalModbusData, LOCAL_IMAGE_BYTES)) << "a refused write changed the image";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, AreaBounds, ::testing::ValuesIn(kBounds));

TEST_F(RegisterTest, AreasDoNotOverlap) {
  uint16_t word = 0xBEEF;
  unsigned char on = 1;
  ASSERT_EQ(SetRegisterValue(Local(LOCAL_4X_U16, 10255), 1, &word, 2), 2);
  ASSERT_EQ(SetRegisterValue(Local(LOCAL_0X_BIT, 10255), 1, &on, 1), 1);
  EXPECT_EQ(GetLocal3X16Register(0), 0);
  EXPECT_EQ(GetLocal1XRegister(0), 0);
  EXPECT_EQ(GetLocal4X16Register(10255), 0xBEEF);
  EXPECT_EQ(GetLocal0XRegister(10255), 1);
}

TEST_F(RegisterTest, MultiWordValuesKeepTheLowWordFirst) {
  float f = 1.0f;  // 0x3F800000
  ASSERT_EQ(SetRegisterValue(Local(LOCAL_4X_FLOAT, 100), 1, &f, 4), 4);
  EXPECT_EQ(GetLocal4X16Register(100), 0x0000);
  EXPECT_EQ(GetLocal4X16Register(101), 0x3F80);
  EXPECT_EQ(m_modbus_map->tab_registers[101], 0x3F80);  // the Modbus mapping sees the same words
}

TEST_F(RegisterTest, CountZeroReadsWhatFits) {
  SetLocal4X16Register(10, 7);
  SetLocal4X16Register(11, 8);
  uint16_t out[2] = {0, 0};
  EXPECT_EQ(GetRegisterValue(Local(LOCAL_4X_U16, 10), 0, out, 4), 4);
  EXPECT_EQ(out[1], 8);
}

TEST_F(RegisterTest, CoilsStoreZeroOrOne) {
  unsigned char in[3] = {0, 7, 1};
  ASSERT_EQ(SetRegisterValue(Local(LOCAL_0X_BIT, 20), 3, in, 3), 3);
  unsigned char out[3];
  ASSERT_EQ(GetRegisterValue(Local(LOCAL_0X_BIT, 20), 3, out, 3), 3);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(out[2], 1);
  EXPECT_EQ(gLocalModbusData[21], 1);
}

// ---- 2. Off functions -----------------------------------------------------
TEST_F(RegisterTest, SetOffChangesOnlyItsElement) {
  for (int i = 0; i < 4; ++i) SetLocal4X16Register(200 + i, 100 + i);
  uint16_t v = 999;
  EXPECT_EQ(SetRegisterValueOff(Local(LOCAL_4X_U16, 200), 3, 1, &v, 2), 8);
  EXPECT_EQ(GetLocal4X16Register(200), 100);
  EXPECT_EQ(GetLocal4X16Register(202), 102);
  EXPECT_EQ(GetLocal4X16Register(203), 999);
}

TEST_F(RegisterTest, GetOffNeverWritesPastTheCallersBuffer) {
  for (int i = 0; i < 6; ++i) SetLocal4X16Register(300 + i, 0x1111 * (i + 1));
  unsigned char buf[6];
  memset(buf, 0xEE, sizeof buf);
  // Four elements asked for, but only three fit in buflen 6... and the caller
  // says 5: two and a half words are copied, the sixth byte is left alone.
  EXPECT_EQ(GetRegisterValueOff(Local(LOCAL_4X_U16, 300), 2, 4, buf, 5), 5);
  EXPECT_EQ(buf[0], 0x33);
  EXPECT_EQ(buf[4], 0x55);
  EXPECT_EQ(buf[5], 0xEE);
}

TEST_F(RegisterTest, SetOffUsesOnlyTheCallersBytes) {
  uint16_t v = 0xABCD;
  SetLocal4X16Register(401, 0x1234);
  // Two elements claimed, one supplied: the second keeps its value.
  EXPECT_GT(SetRegisterValueOff(Local(LOCAL_4X_U16, 400), 0, 2, &v, 2), 0);
  EXPECT_EQ(GetLocal4X16Register(400), 0xABCD);
  EXPECT_EQ(GetLocal4X16Register(401), 0x1234);
}

TEST_F(RegisterTest, OffFunctionsFailOutsideTheArea) {
  uint16_t v = 1;
  EXPECT_EQ(GetRegisterValueOff(Local(LOCAL_4X_U16, 10255), 1, 1, &v, 2), 0);
  EXPECT_EQ(SetRegisterValueOff(Local(LOCAL_4X_U16, 10255), 1, 1, &v, 2), 0);
  // Element counts whose byte size passes 32 bits are refused, not wrapped.
  std::vector<unsigned char> image(gLocalModbusData, gLocalModbusData + LOCAL_IMAGE_BYTES);
  unsigned char big[16] = {0x5A};
  EXPECT_EQ(GetRegisterValueOff(Local(LOCAL_4X_DOUBLE, 0), 1, 0x20000000, big, sizeof big), 0);
  EXPECT_EQ(SetRegisterValueOff(Local(LOCAL_4X_DOUBLE, 0), 1, 0x20000000, big, sizeof big), 0);
  EXPECT_EQ(SetRegisterValueOff(Local(LOCAL_4X_U16, 0), 0xFFFF, 0x7FFFFFFF, big, sizeof big), 0);
  EXPECT_EQ(0, memcmp(image.data(), gLocalModbusData, LOCAL_IMAGE_BYTES));
}

// ---- 3. direct functions --------------------------------------------------
TEST_F(RegisterTest, DirectFunctionsRangeChecks) {
  EXPECT_EQ(SetLocal0XRegister(10256, 1), -1);
  EXPECT_EQ(SetLocal1XRegister(-1, 1), -1);
  EXPECT_EQ(SetLocal0XRegister(5, 9), 0);
  EXPECT_EQ(GetLocal0XRegister(5), 1);
  EXPECT_EQ(SetLocal4X16Register(10256, 1), 0);
  EXPECT_EQ(SetLocal4X16Register(10255, 0x12345), 2);
  EXPECT_EQ(GetLocal4X16Register(10255), 0x2345);
  EXPECT_EQ(GetLocal3X16Register(-3), 0);
  unsigned char buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(SetLocal4XBufferRegister(10253, buf, 8), 4);  // two words before the last
  EXPECT_EQ(SetLocal3XBufferRegister(10256, buf, 8), 0);
  EXPECT_EQ(GetLocal4XBufferRegister(10253, buf, -4), 0);
}

// ---- 4. persistence -------------------------------------------------------
TEST_F(RegisterTest, RestartKeepsRetentiveRangesOnly) {
  struct Probe {
    int type, offset;
    bool survives;
  } probes[] = {
      {LOCAL_4X_U16, 100, false},  {LOCAL_4X_U16, 7999, false}, {LOCAL_4X_U16, 8000, true},
      {LOCAL_4X_U16, 8223, true},  {LOCAL_4X_U16, 8224, false}, {LOCAL_4X_U16, 8287, false},
      {LOCAL_4X_U16, 8288, true},  {LOCAL_4X_U16, 9100, true},  {LOCAL_3X_U16, 7999, false},
      {LOCAL_3X_U16, 8000, true},  {LOCAL_0X_BIT, 7999, false}, {LOCAL_0X_BIT, 8224, false},
      {LOCAL_0X_BIT, 8225, false}, {LOCAL_0X_BIT, 8226, true},  {LOCAL_1X_BIT, 1, false},
      {LOCAL_1X_BIT, 9000, true},
  };
  for (auto &p : probes) {
    uint16_t v = 1;
    if (p.type == LOCAL_3X_U16)
      SetLocal3X16Register(p.offset, v);
    else if (p.type == LOCAL_0X_BIT)
      SetLocal0XRegister(p.offset, 1);
    else if (p.type == LOCAL_1X_BIT)
      SetLocal1XRegister(p.offset, 1);
    else
      SetLocal4X16Register(p.offset, v);
  }
  ASSERT_EQ(SaveLocalModbus(), 0);
  std::string saved = root_.ReadFile(LOCAL_MODBUS_FILE);
  ASSERT_EQ(saved.size(), static_cast<size_t>(LOCAL_IMAGE_BYTES));
  EXPECT_EQ(0, memcmp(saved.data(), gLocalModbusData, LOCAL_IMAGE_BYTES)) << "the file is the raw image";

  DestoryLocalModbus();
  ASSERT_EQ(InitLocalModbus(), 0);
  for (auto &p : probes) {
    int v = GetRegisterIntValue(Local(p.type, p.offset), -1);
    EXPECT_EQ(v, p.survives ? 1 : 0) << "type " << p.type << " offset " << p.offset;
  }
}

TEST_F(RegisterTest, ShortFileStartsWithZeroedImage) {
  DestoryLocalModbus();
  root_.WriteFile(LOCAL_MODBUS_FILE, std::string(1000, '\x7F'));
  testing::internal::CaptureStderr();
  ASSERT_EQ(InitLocalModbus(), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("local_modbus.dat"), std::string::npos) << err;
  EXPECT_EQ(GetLocal4X16Register(9100), 0);
  EXPECT_EQ(gLocalModbusData[0], 0);
}

TEST_F(RegisterTest, InitTwiceIsRefused) { EXPECT_EQ(InitLocalModbus(), -1); }

TEST_F(RegisterTest, SaveLeavesNoTemporaryFileAndReplacesTheOld) {
  root_.WriteFile(LOCAL_MODBUS_FILE, std::string(LOCAL_IMAGE_BYTES, '\0'));
  SetLocal4X16Register(9500, 0x4242);
  SaveLocalModbus();
  EXPECT_FALSE(root_.Exists(std::string(LOCAL_MODBUS_FILE) + ".tmp"));
  std::string saved = root_.ReadFile(LOCAL_MODBUS_FILE);
  uint16_t w;
  memcpy(&w, saved.data() + LOCAL_4X_BYTE_OFFSET + 2 * 9500, 2);
  EXPECT_EQ(w, 0x4242);
}

// ---- 5. system register side effects -------------------------------------
struct SideEffectCase {
  int type;
  int offset;
  int count;
  bool savesAtOnce;  // saved before the write returns (settings); else within a second
  std::vector<std::string> commands;
};

const SideEffectCase kSideEffects[] = {
    {LOCAL_4X_U16, 8999, 2, false, {}},  // covers 9,000 but starts before
    {LOCAL_4X_U16, 9500, 1, true, {}},
    {LOCAL_4X_U16, 9799, 1, true, {}},
    {LOCAL_4X_U16, 9800, 1, false, {}},
    {LOCAL_4X_U16, 9001, 1, true, {"sync", "reboot"}},
    {LOCAL_4X_I32, 9000, 1, true, {"sync", "reboot"}},
    {LOCAL_4X_U16, 9002, 1, true, {"sync", "reboot"}},
    {LOCAL_4X_U16, 9003, 1, true, {}},
    {LOCAL_3X_U16, 9001, 1, false, {}},  // 3X settings have no side effect
};

class SystemRegisters : public ::testing::WithParamInterface<SideEffectCase>, public RegisterTest {
 protected:
  FakeClock clock_;  // before the image starts: its save delay runs on this clock
};

TEST_P(SystemRegisters, SaveAndRebootRules) {
  const SideEffectCase &c = GetParam();
  unsigned char buf[8] = {1, 0, 2, 0, 3, 0, 4, 0};
  ASSERT_GT(SetRegisterValue(Local(c.type, c.offset), c.count, buf, sizeof buf), 0);
  EXPECT_EQ(root_.Exists(LOCAL_MODBUS_FILE), c.savesAtOnce);
  EXPECT_EQ(commands_.commands(), c.commands);
  clock_.Advance(1000);  // every case lies in a retentive range: saved by now
  for (int i = 0; i < 10000 && !root_.Exists(LOCAL_MODBUS_FILE); ++i) usleep(1000);
  EXPECT_TRUE(root_.Exists(LOCAL_MODBUS_FILE));
}

INSTANTIATE_TEST_SUITE_P(Table, SystemRegisters, ::testing::ValuesIn(kSideEffects));

TEST_F(RegisterTest, ExtWritePathAlsoSaves) {
  uint16_t v = 5;
  ASSERT_EQ(SetRegisterValueExt(0, LOCAL_4X_U16, 9100, 1, &v, 2), 2);
  EXPECT_TRUE(root_.Exists(LOCAL_MODBUS_FILE));
  EXPECT_TRUE(commands_.commands().empty());
}

TEST_F(RegisterTest, VersionFileFillsVersionRegisters) {
  DestoryLocalModbus();
  root_.WriteFile("/etc/emcversion", "V2-15-7\n");
  ASSERT_EQ(InitLocalModbus(), 0);
  EXPECT_EQ(GetLocal3X16Register(8222), 'V' | (2 << 8));
  EXPECT_EQ(GetLocal3X16Register(8223), 15 | (7 << 8));
}

}  // namespace
}  // namespace paneltest
