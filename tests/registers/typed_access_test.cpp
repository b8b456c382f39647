// Typed and bit access through the register API on local registers.
//
// 1. Address 0 is refused by the typed accessors
// 2. Bits: element bounds, bool elements
// 3. Typed set/get round trips per local type, string writes
// 4. Devices that do not exist
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/registers/register_fixture.h"

namespace paneltest {
namespace {

// Every typed accessor refuses raw address 0. Writes return -1, the integer read returns all ones
// and the real read returns 0.0, and local 1X register 0 stays 0 afterwards.
TEST_F(RegisterTest, AddressZeroIsRefused) {
  EXPECT_EQ(GetRegisterIntValue(0, -1), 0xFFFFFFFFu);
  EXPECT_EQ(SetRegisterIntValue(0, -1, 5), -1);
  EXPECT_EQ(SetRegisterRealValue(0, -1, 5.0), -1);
  EXPECT_EQ(SetRegisterStringValue(0, -1, "5"), -1);
  EXPECT_DOUBLE_EQ(GetRegisterRealValue(0, -1), 0.0);
  EXPECT_EQ(GetLocal1XRegister(0), 0) << "address 0 (1X 0) is never written";
}

// A 16-bit element has bits 0 to 15. Bit 16 reads as 0 and its write returns -1, while a valid bit
// write returns the element size of 2. Clearing bit 3 turns 0xFFFF into 0xFFF7, and word 51
// staying 0 shows that nothing spills into the next word.
TEST_F(RegisterTest, BitBeyondTheElementReadsZeroAndIsNotWritten) {
  SetLocal4X16Register(50, 0xFFFF);
  EXPECT_EQ(GetRegisterBitValue(Local(LOCAL_4X_U16, 50), 15), 1);
  EXPECT_EQ(GetRegisterBitValue(Local(LOCAL_4X_U16, 50), 16), 0);
  EXPECT_EQ(SetRegisterBitValue(Local(LOCAL_4X_U16, 50), 16, 0), -1);
  EXPECT_EQ(SetRegisterBitValue(Local(LOCAL_4X_U16, 50), 3, 0), 2);
  EXPECT_EQ(GetLocal4X16Register(50), 0xFFF7);
  EXPECT_EQ(GetLocal4X16Register(51), 0);
}

// A bool element stores one byte as 0 or 1. Integer 2 is stored as 1, and 0.00005 falls under the
// threshold and is stored as 0. Each write returns 1, the element size.
TEST_F(RegisterTest, BoolElementStoresByteAndReadsAsBit) {
  HmiAddress coil = Local(LOCAL_0X_BIT, 30);
  EXPECT_EQ(SetRegisterIntValue(coil, -1, 2), 1);
  EXPECT_EQ(GetRegisterBitValue(coil, 0), 1);
  EXPECT_EQ(GetRegisterBitValue(coil, 5), 1) << "a bool element ignores the bit number";
  EXPECT_EQ(SetRegisterRealValue(coil, -1, 0.00005), 1);
  EXPECT_EQ(GetLocal0XRegister(30), 0);
  EXPECT_EQ(SetRegisterBitValue(coil, 7, 1), 1);
  EXPECT_EQ(GetLocal0XRegister(30), 1);
}

// Real writes into u16 are traced here: 70000.0 becomes 4464 (70000 - 65536), and -5.0 becomes 0.
// Each set returns the element size of 2, 4, 4 or 8 bytes, and float 2.5 reads back as integer 2.
TEST_F(RegisterTest, TypedRoundTripsPerLocalType) {
  HmiAddress u16 = Local(LOCAL_4X_U16, 60), i32 = Local(LOCAL_4X_I32, 62), f = Local(LOCAL_3X_FLOAT, 64),
             d = Local(LOCAL_4X_DOUBLE, 70);
  EXPECT_EQ(SetRegisterRealValue(u16, -1, 70000.0), 2);
  EXPECT_EQ(GetLocal4X16Register(60), 4464);
  EXPECT_EQ(SetRegisterRealValue(u16, -1, -5.0), 2);
  EXPECT_EQ(GetLocal4X16Register(60), 0);
  EXPECT_EQ(SetRegisterIntValue(i32, -1, static_cast<uint32_t>(-123456)), 4);
  EXPECT_DOUBLE_EQ(GetRegisterRealValue(i32, -1), -123456.0);
  EXPECT_DOUBLE_EQ(GetRegValueByType(i32), -123456.0);
  EXPECT_EQ(SetRegisterRealValue(f, -1, 2.5), 4);
  EXPECT_EQ(GetRegisterIntValue(f, -1), 2u);
  EXPECT_EQ(SetRegisterStringValue(d, -1, "-1.25e3"), 8);
  EXPECT_DOUBLE_EQ(GetRegisterRealValue(d, -1), -1250.0);
  EXPECT_EQ(SetRegisterStringValue(u16, -1, "65535"), 2);
  EXPECT_EQ(GetRegisterIntValue(u16, -1), 65535u);
  EXPECT_EQ(SetRegisterStringValue(u16, 4, "1"), 2);  // bit form
  EXPECT_EQ(GetLocal4X16Register(60), 0xFFFF);
  // Writing "0" in bit form clears bit 4, so 0xFFFF & ~0x10 gives 0xFFEF.
  EXPECT_EQ(SetRegisterStringValue(u16, 4, "0"), 2);
  EXPECT_EQ(GetLocal4X16Register(60), 0xFFEF);
}

// Text is packed low byte first, so "abc" puts 'a' | 'b' << 8 in word 500 and 'c' in the low byte
// of word 501. The return of 3 counts bytes, not words.
TEST_F(RegisterTest, StringWriteFillsWholeWordsFromTheLowByte) {
  HmiAddress s = Local(LOCAL_4X_STRING, 500);
  SetLocal4X16Register(501, 0x7777);
  EXPECT_EQ(SetRegisterStringValue(s, -1, "abc"), 3);
  EXPECT_EQ(GetLocal4X16Register(500), 'a' | ('b' << 8));
  EXPECT_EQ(GetLocal4X16Register(501) & 0xFF, 'c');
  EXPECT_EQ(GetLocal4X16Register(501) >> 8, 0x77) << "the byte after the text is untouched";
  EXPECT_EQ(SetRegisterStringValue(Local(LOCAL_4X_STRING, 10255), -1, "xyz"), 0) << "would leave the area";
}

// In bit form a real is judged by its size against a threshold. The shown cases put the cut
// between 0.00009 and 0.0002, and a negative value above it sets the bit.
TEST_F(RegisterTest, RealValuesIntoBitsUseTheThreshold) {
  HmiAddress w = Local(LOCAL_4X_U16, 80);
  EXPECT_EQ(SetRegisterRealValue(w, 2, -0.0002), 2);
  EXPECT_DOUBLE_EQ(GetRegisterRealValue(w, 2), 1.0);
  EXPECT_EQ(SetRegisterRealValue(w, 2, 0.00009), 2);
  EXPECT_DOUBLE_EQ(GetRegisterRealValue(w, 2), 0.0);
}

// Device 7 does not exist. Transfers return 0 bytes, except SetRegisterValueExt, which returns -1,
// and element size and standard type are both 0.
TEST_F(RegisterTest, NonexistentDevicesTransferNothing) {
  uint16_t v = 1;
  EXPECT_EQ(GetRegisterValue(HmiMakeAddress(7, 0, 0), 1, &v, 2), 0);
  EXPECT_EQ(SetRegisterValue(HmiMakeAddress(7, 0, 0), 1, &v, 2), 0);
  EXPECT_EQ(GetRegisterValueExt(7, 0, 0, 1, &v, 2), 0);
  EXPECT_EQ(SetRegisterValueExt(7, 0, 0, 1, &v, 2), -1);
  EXPECT_EQ(GetRegisterElementSize(HmiMakeAddress(7, 0, 0)), 0);
  EXPECT_EQ(GetRegisterStandardType(HmiMakeAddress(7, 0, 0)), 0);
}

// Both tables are indexed by local type number 0 to 12. A new local type needs an entry in each
// and a higher loop bound.
TEST_F(RegisterTest, ElementSizesAndTypesOfLocalTypes) {
  const int sizes[] = {1, 1, 2, 2, 4, 4, 4, 4, 8, 8, 1, 1, 2};
  const int types[] = {11, 11, 3, 3, 4, 4, 6, 6, 8, 8, 7, 7, 3};
  for (int t = 0; t <= 12; ++t) {
    EXPECT_EQ(GetLocalRegisterElementSize(t), sizes[t]) << t;
    EXPECT_EQ(GetRegisterStandardType(Local(t, 0)), types[t]) << t;
  }
}

// SetCurrentHMIPage returns the page that was current before the call, and GetOldHMIPage keeps the
// page left by the latest switch.
TEST_F(RegisterTest, PagesRememberThePreviousPage) {
  int first = GetCurrentHMIPage();
  EXPECT_EQ(SetCurrentHMIPage(7), first);
  EXPECT_EQ(SetCurrentHMIPage(9), 7);
  EXPECT_EQ(GetCurrentHMIPage(), 9);
  EXPECT_EQ(GetOldHMIPage(), 7);
}

}  // namespace
}  // namespace paneltest
