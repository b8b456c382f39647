// Register value conversions for widgets.
//
// 1. Storage format table: format x size x value -> bytes -> value (byte
//    reversal, word swap, sign, float, double, -0, infinities, NaN, values
//    out of range).
// 2. By format through registers: the 0x03 case, read-then-write leaves the
//    bytes unchanged for every local element type and format, bits, address 0.
// 3. Numeric widget reads and writes: type choice by dtype, range checks,
//    decimals, bool elements, bit targets, read-then-write.
// 4. Writes by the register's own type (slider) through a bus device whose
//    elements are signed bytes and signed 16-bit words.
// 5. Pure helpers: BCD, rounding, ratios, element arrays into floats.
// 6. Text in registers: terminated, never past the caller's buffer, odd sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "tests/lifecycle/project_builder.h"
#include "tests/support/temp_root.h"
#include "widgets/value_convert.h"

using namespace paneltest;

namespace {

// Infinity and NaN feed the saturation, overflow and refusal rows below, where the expected result
// differs from the value written.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Renders bytes as lowercase hex in memory order, two digits per byte, so a row's expected string
// shows byte order directly: {0x34, 0x12} becomes "3412".
std::string Hex(const unsigned char *b, int n) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += d[b[i] >> 4];
    s += d[b[i] & 15];
  }
  return s;
}

// Inverse of Hex: each pair of digits becomes one byte, and a trailing odd digit is dropped
// because the loop needs i + 1 < size.
std::vector<unsigned char> Bytes(const std::string &hex) {
  std::vector<unsigned char> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Plain == cannot tell -0.0 from +0.0 and never matches NaN, so the table rows for -0 and NaN need
// this comparison: NaN matches NaN, and zeros must also agree on their sign bit.
bool SameValue(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

// ---- 1. Storage format table -------------------------------------------------------

struct FormatCase {
  // Storage format code, passed unchanged to both the write and the read conversion.
  int format;
  int size;
  // Value written; it may lie outside what the size can hold.
  double value;
  const char *bytes;  // null: refused
  double back;        // value read from those bytes
};

// 4660 is 0x1234 and 305419896 is 0x12345678, so byte order can be read straight off the expected
// hex. For example, format 0x00 at size 2 expects "3412", low byte first, while 0x01 expects
// "1234".
TEST(StorageFormat, value_to_bytes_and_back) {
  // back differs from value where the write saturates, truncates toward zero or overflows to
  // infinity. For example, at size 2, 70000 comes back as 65535 and 2.9 as 2, and 1e300 in a
  // 4-byte float comes back as infinity.
  const FormatCase cases[] = {
      {0x00, 2, 4660, "3412", 4660},
      {0x01, 2, 4660, "1234", 4660},
      {0x20, 2, 4660, "1234", 4660},
      {0x21, 2, 4660, "3412", 4660},
      {0x02, 2, -2, "feff", -2},
      {0x03, 2, -2, "fffe", -2},
      {0x00, 2, -2, "0000", 0},          // unsigned: saturates at 0
      {0x00, 2, 70000, "ffff", 65535},   // and at the top
      {0x02, 2, -40000, "0080", -32768},
      {0x02, 2, 2.9, "0200", 2},         // truncation
      {0x02, 2, -2.9, "feff", -2},
      {0x00, 2, kInf, "ffff", 65535},
      {0x02, 2, -kInf, "0080", -32768},
      {0x00, 2, kNaN, nullptr, 0},
      {0x02, 1, -5, "fb", -5},
      {0x00, 1, 300, "ff", 255},
      {0x21, 1, 7, "07", 7},             // no order change for one byte
      {0x02, 4, 305419896, "78563412", 305419896},
      {0x03, 4, 305419896, "12345678", 305419896},
      {0x22, 4, 305419896, "56781234", 305419896},
      {0x23, 4, 305419896, "34127856", 305419896},
      {0x00, 4, 4000000000.0, "00286bee", 4000000000.0},
      {0x00, 4, -1, "00000000", 0},
      {0x00, 4, 5e9, "ffffffff", 4294967295.0},
      {0x02, 4, 3e9, "ffffff7f", 2147483647},
      {0x02, 4, -0.0, "00000000", 0},
      {0x04, 4, 1.5, "0000c03f", 1.5},
      {0x05, 4, 1.5, "3fc00000", 1.5},
      {0x24, 4, 1.5, "00003fc0", 1.5},
      {0x25, 4, 1.5, "c03f0000", 1.5},
      {0x06, 4, -0.0, "00000080", -0.0},
      {0x04, 4, kInf, "0000807f", kInf},
      {0x04, 4, -kInf, "000080ff", -kInf},
      {0x04, 4, 1e300, "0000807f", kInf},
      {0x04, 4, kNaN, "0000c07f", kNaN},
      {0x00, 8, 1.5, "000000000000f83f", 1.5},
      {0x01, 8, 1.5, "3ff8000000000000", 1.5},
      {0x20, 8, 1.5, "0000000000003ff8", 1.5},
      {0x21, 8, 1.5, "f83f000000000000", 1.5},
      {0x06, 8, -0.0, "0000000000000080", -0.0},
      {0x00, 8, -kInf, "000000000000f0ff", -kInf},
      {0x00, 8, kNaN, "000000000000f87f", kNaN},
      {0x00, 3, 1, nullptr, 0},
      {0x00, 16, 1, nullptr, 0},
  };
  for (const FormatCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "format 0x" << std::hex << c.format << std::dec << " size " << c.size
                                    << " value " << c.value);
    // Zeroed and 16 bytes long, so even the refused size-16 row writes inside the buffer.
    unsigned char b[16] = {0};
    int n = SFormatValueToBytes(c.value, c.size, c.format, b);
    // Refused rows only check the -1 result. The buffer is not compared, because nothing is
    // promised about it.
    if (!c.bytes) {
      EXPECT_EQ(n, -1);
      continue;
    }
    // ASSERT returns from the whole test body, so a wrong length stops every later row, not just
    // this one.
    ASSERT_EQ(n, c.size);
    EXPECT_EQ(Hex(b, c.size), c.bytes);
    // Reads the written bytes back rather than using c.value, so the row checks what the stored
    // bytes mean.
    EXPECT_TRUE(SameValue(SFormatBytesToValue(b, c.size, c.format), c.back))
        << SFormatBytesToValue(b, c.size, c.format);
  }
}

// Every valid case takes its type from the size and the two flags. Sizes 0 and 16 have no element
// type and give -1.
TEST(StorageFormat, element_types_by_size_sign_and_float) {
  EXPECT_EQ(getType(1, 1, 0), STD_INT8);
  EXPECT_EQ(getType(1, 0, 1), STD_UINT8);
  EXPECT_EQ(getType(2, 1, 0), STD_INT16);
  EXPECT_EQ(getType(2, 0, 1), STD_UINT16);
  EXPECT_EQ(getType(4, 1, 0), STD_INT32);
  EXPECT_EQ(getType(4, 0, 0), STD_UINT32);
  EXPECT_EQ(getType(4, 1, 1), STD_FLOAT);
  EXPECT_EQ(getType(8, 0, 0), STD_DOUBLE);
  EXPECT_EQ(getType(0, 0, 0), -1);
  EXPECT_EQ(getType(16, 0, 0), -1);
}

// ---- 2-3. Through the local register image ---------------------------------------

class LocalRegisters : public ::testing::Test {
 protected:
  // Each test starts on a fresh local register image. An ASSERT here skips the test body if the
  // image cannot be built.
  void SetUp() override { ASSERT_EQ(InitLocalModbus(), 0); }
  void TearDown() override { DestoryLocalModbus(); }
  // Writes one element from hex bytes. The byte count comes from the string, so callers must give
  // the element's full width.
  static void Put(HmiAddress a, const std::string &hex) {
    std::vector<unsigned char> b = Bytes(hex);
    ASSERT_GT(SetRegisterValue(a, 1, b.data(), static_cast<int>(b.size())), 0);
  }
  // Reads at most 8 bytes, the widest element used here. A negative count yields an empty string
  // because Hex's loop does not run.
  static std::string Raw(HmiAddress a) {
    unsigned char b[8] = {0};
    int n = GetRegisterValue(a, 1, b, sizeof b);
    return Hex(b, n);
  }
  TempRoot root_;
};

// Each address lies in a different local area, so one element's width never overlaps another's.
const HmiAddress kU16 = HmiMakeAddress(0, LOCAL_4X_U16, 100);
const HmiAddress kI32 = HmiMakeAddress(0, LOCAL_4X_I32, 200);
const HmiAddress kFloat = HmiMakeAddress(0, LOCAL_4X_FLOAT, 300);
const HmiAddress kDouble = HmiMakeAddress(0, LOCAL_4X_DOUBLE, 400);
const HmiAddress kBool = HmiMakeAddress(0, LOCAL_0X_BIT, 50);
// Same area as kU16 but far from it, so multi-word text written here cannot reach the numeric
// tests' element.
const HmiAddress kText = HmiMakeAddress(0, LOCAL_4X_U16, 1000);
const HmiAddress kTextBytes = HmiMakeAddress(0, LOCAL_4X_STRING, 1100);

// 0x3412 stored raw reads as 4660 (0x1234) under format 0x03 and unchanged under 0x00. 0xFFFE read
// with 0x02 gives -2.
TEST_F(LocalRegisters, reversed_signed_read_of_a_16_bit_register) {
  SetRegisterIntValue(kU16, -1, 0x3412);
  EXPECT_EQ(getRegisterValueBySFormat(kU16, -1, 0x03), 4660);
  EXPECT_EQ(getRegisterValueBySFormat(kU16, -1, 0x00), 0x3412);
  SetRegisterIntValue(kU16, -1, 0xFFFE);
  EXPECT_EQ(getRegisterValueBySFormat(kU16, -1, 0x02), -2);
}

// For every listed format, reading a value and writing it straight back must reproduce the
// original bytes exactly. The formats are not limited to those in the storage table.
TEST_F(LocalRegisters, read_then_write_by_format_leaves_every_element_unchanged) {
  struct Case {
    HmiAddress addr;
    const char *raw;
    std::vector<int> formats;
  } cases[] = {
      {kU16, "3492", {0x00, 0x01, 0x02, 0x03, 0x20, 0x21, 0x22, 0x23, 0x08, 0x0A, 0x2B}},
      {kI32, "0102f3f4", {0x00, 0x02, 0x03, 0x22, 0x23, 0x12, 0x16, 0x17, 0x37}},
      {kFloat, "01020304", {0x04, 0x05, 0x24, 0x25, 0x16, 0x35, 0x10}},
      {kDouble, "0102030405060708", {0x00, 0x01, 0x20, 0x21, 0x18, 0x19}},
      {kBool, "01", {0x00, 0x02, 0x01}},
  };
  for (const Case &c : cases) {
    for (int format : c.formats) {
      SCOPED_TRACE(testing::Message() << c.raw << " format 0x" << std::hex << format);
      // The raw bytes are restored before each format, so one bad round trip cannot change the
      // starting bytes of the next.
      Put(c.addr, c.raw);
      double v = getRegisterValueBySFormat(c.addr, -1, format);
      EXPECT_GT(setRegisterValueBySFormat(c.addr, -1, format, v), 0);
      EXPECT_EQ(Raw(c.addr), c.raw) << "value " << v;
    }
  }
}

TEST_F(LocalRegisters, format_bits_and_address_0) {
  SetRegisterIntValue(kU16, -1, 0);
  EXPECT_GE(setRegisterValueBySFormat(kU16, 3, 0, 0.0002), 0);
  EXPECT_EQ(GetRegisterIntValue(kU16, -1), 8u);
  EXPECT_EQ(getRegisterValueBySFormat(kU16, 3, 0), 1);
  setRegisterValueBySFormat(kU16, 3, 0, 0.00005);
  EXPECT_EQ(GetRegisterIntValue(kU16, -1), 0u);
  setRegisterValueBySFormat(kU16, 3, 0, -0.0002);
  EXPECT_EQ(GetRegisterIntValue(kU16, -1), 8u);
  EXPECT_EQ(getRegisterValueBySFormat(0, -1, 0), 0);
  EXPECT_EQ(setRegisterValueBySFormat(0, -1, 0, 5), -1);
  EXPECT_EQ(setRegisterValueBySFormat(kU16, -1, 0, kNaN), -1);
}

// ---- 3. Numeric widget reads and writes ------------------------------------------

HmiNumValueDesc Desc(HmiAddress a, int dtype, int decimals = 0, int bit = -1) {
  // {} zeroes every field not set here. The defaults leave bit and wbit at -1 and waddr at 0, and
  // the bit-target test overrides them.
  HmiNumValueDesc d{};
  d.addr = a;
  d.bit = bit;
  d.waddr = 0;
  d.wbit = -1;
  d.dtype = dtype;
  d.decimals = decimals;
  return d;
}

// dtype 0 and 1 choose the signed or unsigned type of the element's width. The dtype values 2 to 8
// give a fixed type whatever the address: a float element still maps to STD_UINT16 for 2, 4 and 6.
TEST_F(LocalRegisters, register_types_chosen_by_dtype) {
  EXPECT_EQ(myGetRegType(kU16, 0), STD_INT16);
  EXPECT_EQ(myGetRegType(kU16, 1), STD_UINT16);
  EXPECT_EQ(myGetRegType(kI32, 0), STD_INT32);
  EXPECT_EQ(myGetRegType(kI32, 1), STD_UINT32);
  EXPECT_EQ(myGetRegType(kFloat, 1), STD_FLOAT);
  EXPECT_EQ(myGetRegType(kBool, 0), STD_BOOL);
  EXPECT_EQ(myGetRegType(kTextBytes, 0), STD_STRING);
  for (int d : {2, 4, 6}) EXPECT_EQ(myGetRegType(kFloat, d), STD_UINT16);
  for (int d : {3, 5, 7}) EXPECT_EQ(myGetRegType(kU16, d), STD_UINT32);
  EXPECT_EQ(myGetRegType(kU16, 8), STD_INT8);
}

// Each row zeroes the element, writes through the descriptor, checks the raw bytes, reads the
// value back, then writes that value again. For example, 1234.9 as unsigned 16-bit stores "d204"
// (1234, truncated), and -2.25 with 1 decimal reads back as -2.3.
TEST_F(LocalRegisters, numeric_writes_check_ranges_and_round_decimals) {
  struct Case {
    HmiAddress addr;
    int dtype, decimals;
    double value;
    const char *raw;  // null: nothing written (register keeps "start")
    double back;
  } cases[] = {
      {kU16, 1, 0, 65535, "ffff", 65535},
      {kU16, 1, 0, 70000, nullptr, 0},
      {kU16, 1, 0, -1, nullptr, 0},
      {kU16, 1, 0, kNaN, nullptr, 0},
      {kU16, 1, 0, 1234.9, "d204", 1234},
      {kU16, 0, 0, -32768, "0080", -32768},
      {kU16, 0, 0, -32769, nullptr, 0},
      {kU16, 0, 0, 32767, "ff7f", 32767},
      {kI32, 0, 0, -5, "fbffffff", -5},
      {kI32, 1, 0, -5, nullptr, 0},
      {kI32, 1, 0, 4000000000.0, "00286bee", 4000000000.0},
      {kI32, 0, 0, 4000000000.0, nullptr, 0},
      {kI32, 0, 0, -2147483648.0, "00000080", -2147483648.0},
      {kFloat, 0, 2, 1.23456, "a4709d3f", 1.23},
      {kFloat, 0, 1, -2.25, "333313c0", -2.3},
      {kFloat, 0, 1, kInf, "0000807f", kInf},
      {kDouble, 0, 3, -2.0005, "355eba490c0200c0", -2.001},
      {kDouble, 0, 0, -0.0, "0000000000000080", -0.0},
      {kBool, 0, 0, 5, "01", 1},
      {kBool, 0, 0, 0.4, "00", 0},
      {kBool, 0, 0, kNaN, nullptr, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << Raw(c.addr).size() << " dtype " << c.dtype << " value " << c.value);
    // A hex string of zeros as wide as the element, so a refused write can be detected by
    // comparing against it.
    std::string start = std::string(Raw(c.addr).size(), '0');
    Put(c.addr, start);
    HmiNumValueDesc d = Desc(c.addr, c.dtype, c.decimals);
    int r = mySetRegisterValue(c.addr, &d, c.value);
    if (!c.raw) {
      EXPECT_EQ(r, -1);
      EXPECT_EQ(Raw(c.addr), start);
      continue;
    }
    EXPECT_GT(r, 0);
    EXPECT_EQ(Raw(c.addr), c.raw);
    // The -99 sentinel makes a read that never sets v fail the comparison.
    double v = -99;
    ASSERT_EQ(myGetRegisterValue(c.addr, &v, &d), 0);
    EXPECT_TRUE(SameValue(v, c.back)) << v;
    // Writing back what was read changes nothing.
    std::string before = Raw(c.addr);
    mySetRegisterValue(c.addr, &d, v);
    EXPECT_EQ(Raw(c.addr), before);
  }
}

// The tests expect a write to the descriptor's own address to land on bit 3 (8 = 1 << 3). A write
// to its write address kI32 lands on wbit 1 (2 = 1 << 1), so 7 sets that bit and 0.9 clears it.
TEST_F(LocalRegisters, bit_targets_and_the_write_address) {
  SetRegisterIntValue(kU16, -1, 0);
  HmiNumValueDesc d = Desc(kU16, 0, 0, 3);
  d.waddr = kI32;
  d.wbit = 1;
  EXPECT_GE(mySetRegisterValue(kU16, &d, 1), 0);
  EXPECT_EQ(GetRegisterIntValue(kU16, -1), 8u);
  double v = 0;
  myGetRegisterValue(kU16, &v, &d);
  EXPECT_EQ(v, 1);
  SetRegisterIntValue(kI32, -1, 0);
  mySetRegisterValue(kI32, &d, 7);
  EXPECT_EQ(GetRegisterIntValue(kI32, -1), 2u);
  mySetRegisterValue(kI32, &d, 0.9);  // the integer part decides
  EXPECT_EQ(GetRegisterIntValue(kI32, -1), 0u);
  // Address 0 refuses writes but reads succeed and set v to 0. A null descriptor on a text element
  // is refused.
  EXPECT_EQ(mySetRegisterValue(0, &d, 1), -1);
  v = 5;
  EXPECT_EQ(myGetRegisterValue(0, &v, &d), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(myGetRegisterValue(kTextBytes, &v, nullptr), -1);
}

// ---- 4. Writes by the register's own type ------------------------------------------

class DeviceRegisters : public ::testing::Test {
 protected:
  // The device table holds a default record followed by a simulated one. The tests address device
  // 1, whose type descriptors are overwritten in place before the file is written.
  void SetUp() override {
    ASSERT_EQ(InitLocalModbus(), 0);
    DeviceDef d;
    d.library = SimDevicePath();
    d.mode = 1;
    std::string rec = DeviceRecord(d);
    // Type 0: signed 16-bit words; type 1: signed bytes.
    rec[DEVICE_RECORD_TYPES + DEVICE_TYPE_DESC_STDTYPE] = STD_INT16;
    // The second type descriptor starts DEVICE_TYPE_DESC_BYTES into the types block. Writing a
    // std::string char stores the type code as one byte.
    rec[DEVICE_RECORD_TYPES + DEVICE_TYPE_DESC_BYTES + DEVICE_TYPE_DESC_STDTYPE] = STD_INT8;
    root_.WriteFile(DEVICE_TABLE_FILE, DeviceRecord(DeviceDef{}) + rec);
    // Runs after the table file exists, since it builds the device registers from that file.
    ASSERT_EQ(InitHMIReg(), 0);
  }
  // Tears down in the reverse order of SetUp.
  void TearDown() override {
    DestoryHMIReg();
    DestoryLocalModbus();
  }
  TempRoot root_;
};

TEST_F(DeviceRegisters, slider_writes_by_the_elements_own_type) {
  const HmiAddress i16 = HmiMakeAddress(1, 0, 20);
  const HmiAddress i8 = HmiMakeAddress(1, 1, 20);
  ASSERT_EQ(GetRegisterStandardType(i16), STD_INT16);
  ASSERT_EQ(GetRegisterStandardType(i8), STD_INT8);
  struct Case {
    HmiAddress addr;
    double value;
    bool written;
    double back;
  } cases[] = {
      {i16, 2.9999, true, 3},   {i16, -2.9999, true, -3}, {i16, 32767.4, true, 32767},
      {i16, 40000, false, 0},   {i16, -40000, false, 0},  {i16, kNaN, false, 0},
      {i8, 2.9999, true, 2},    {i8, -2.9999, true, -2},  {i8, 1000, true, 127},
      {i8, -1000, true, -128},  {i8, -kInf, true, -128},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.addr << std::dec << " value " << c.value);
    // Two bytes cover both element sizes, and the element is zeroed before each row, so a refused
    // write must read back as 0.
    unsigned char zero[2] = {0, 0};
    SetRegisterValue(c.addr, 1, zero, GetRegisterElementSize(c.addr));
    int r = SetRegisterValueByType(c.addr, 0, c.value);
    EXPECT_EQ(r > 0, c.written) << r;
    EXPECT_EQ(GetRegValueByType(c.addr), c.written ? c.back : 0);
    EXPECT_EQ(getRegisterValueBySFormat(c.addr, -1, 0x02), c.written ? c.back : 0);
  }
}

// Float with 1 decimal rounds -1.25 to -1.3, and the unsigned 16-bit write rounds 2.9999 to 3.
// 65536 and -1 are refused, a bool stores 3 as 1, and a text element refuses numeric writes.
TEST_F(LocalRegisters, slider_writes_floats_with_its_rounding) {
  EXPECT_GT(SetRegisterValueByType(kFloat, 1, -1.25), 0);
  EXPECT_FLOAT_EQ(static_cast<float>(GetRegisterRealValue(kFloat, -1)), -1.3f);
  EXPECT_GT(SetRegisterValueByType(kU16, 0, 2.9999), 0);
  EXPECT_EQ(GetRegisterIntValue(kU16, -1), 3u);
  EXPECT_EQ(SetRegisterValueByType(kU16, 0, 65536), -1);
  EXPECT_EQ(SetRegisterValueByType(kU16, 0, -1), -1);
  EXPECT_GT(SetRegisterValueByType(kBool, 0, 3), 0);
  EXPECT_EQ(GetRegisterBitValue(kBool, 0), 1);
  EXPECT_EQ(SetRegisterValueByType(kTextBytes, 0, 1), -1);
}

// ---- 5. Pure helpers -------------------------------------------------------------

TEST(ConversionHelpers, bcd_both_ways) {
  // Each decimal digit becomes one hex digit, so 1234 gives 0x1234. A ninth digit is dropped:
  // 123456789 gives 0x23456789.
  EXPECT_EQ(bcd2decimal(0), 0u);
  EXPECT_EQ(bcd2decimal(1234), 0x1234u);
  EXPECT_EQ(bcd2decimal(99999999), 0x99999999u);
  EXPECT_EQ(bcd2decimal(123456789), 0x23456789u);  // only eight digits fit
  uint32_t out = 7;
  // A digit above 9 (0x1A) or in the top nibble (0xA0000000) is refused, and out keeps its old
  // value 7.
  EXPECT_EQ(decimal2bcd(0x1A, &out), -1);
  EXPECT_EQ(out, 7u);
  EXPECT_EQ(decimal2bcd(0xA0000000u, &out), -1);
  EXPECT_EQ(decimal2bcd(0x1234, &out), 0);
  EXPECT_EQ(out, 1234u);
  EXPECT_EQ(decimal2bcd(0x99999999u, &out), 0);
  EXPECT_EQ(out, 99999999u);
}

// The two functions agree when decimals are given, with halves going away from zero (1.25 to 1.3,
// -1.25 to -1.3). At 0 decimals, decimalConvert rounds 2.75 to 3 while sliderDecimalConvert gives
// 2. Infinities and NaN pass through.
TEST(ConversionHelpers, rounding_is_symmetric_around_zero) {
  struct Case {
    double value;
    int decimals;
    double numeric, slider;
  } cases[] = {
      {1.25, 1, 1.3, 1.3},      {-1.25, 1, -1.3, -1.3},   {2.75, 0, 3, 2},     {-2.75, 0, -3, -2},
      {2.0, 2, 2.0, 2.0},       {-7.0, 3, -7.0, -7.0},    {1.2345, 3, 1.235, 1.235},
      {-1.2345, 3, -1.235, -1.235}, {1e300, 10, 1e300, 1e300},
  };
  for (const Case &c : cases) {
    EXPECT_DOUBLE_EQ(decimalConvert(c.value, c.decimals), c.numeric) << c.value << " " << c.decimals;
    EXPECT_DOUBLE_EQ(sliderDecimalConvert(c.value, c.decimals), c.slider) << c.value << " " << c.decimals;
  }
  EXPECT_TRUE(std::isnan(decimalConvert(kNaN, 2)));
  EXPECT_EQ(decimalConvert(kInf, 2), kInf);
  EXPECT_EQ(sliderDecimalConvert(-kInf, 2), -kInf);
  struct IntCase {
    float f;
    int i;
  } ints[] = {{0.0f, 0}, {2.4f, 2}, {2.5f, 3}, {2.55f, 3}, {-2.5f, -3}, {-2.4f, -2}, {3e9f, 2147483647},
              {-3e9f, -2147483647 - 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  // fdatatoidata rounds half away from zero (2.5f to 3, -2.5f to -3). It saturates at the int32
  // limits, and NaN becomes 0.
  for (const IntCase &c : ints) EXPECT_EQ(fdatatoidata(c.f), c.i) << c.f;
}

TEST(ConversionHelpers, ratio_codes) {
  // Ratios 0 to 3 multiply by 1, 10, 100 and 1000, and 4 to 6 divide by 10, 100 and 1000. Ratio 7
  // and -1 leave 5 unchanged.
  const double expect[] = {5, 50, 500, 5000, 0.5, 0.05, 0.005, 5};
  for (int ratio = 0; ratio <= 7; ++ratio) EXPECT_DOUBLE_EQ(convertReadValue(ratio, 5), expect[ratio]) << ratio;
  EXPECT_EQ(convertReadValue(-1, 5), 5);
}

// The return value is the element count. The uint32 bytes are little-endian, so 00 28 6b ee is
// 0xee6b2800 = 4000000000. 1e300 as double overflows to float infinity, -0.0 keeps its sign, and a
// string type is refused without touching out.
TEST(ConversionHelpers, element_arrays_into_floats) {
  float out[3] = {-1, -1, -1};
  const unsigned char u32[] = {0x00, 0x28, 0x6b, 0xee, 1, 0, 0, 0};
  EXPECT_EQ(chardatachangetype(u32, out, STD_UINT32, 2), 2);
  EXPECT_EQ(out[0], 4000000000.0f);
  EXPECT_EQ(out[1], 1.0f);
  const signed char i8[] = {-128, 127, 0};
  EXPECT_EQ(chardatachangetype(i8, out, STD_INT8, 3), 3);
  EXPECT_EQ(out[0], -128.0f);
  EXPECT_EQ(out[1], 127.0f);
  const int16_t i16[] = {-32768, 32767};
  chardatachangetype(i16, out, STD_INT16, 2);
  EXPECT_EQ(out[0], -32768.0f);
  const double d[] = {1e300, -0.0};
  chardatachangetype(d, out, STD_DOUBLE, 2);
  EXPECT_EQ(out[0], std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::signbit(out[1]));
  const unsigned char bits[] = {1, 0, 1};
  EXPECT_EQ(chardatachangetype(bits, out, STD_BOOL, 3), 3);
  EXPECT_EQ(out[2], 1.0f);
  out[0] = 42;
  EXPECT_EQ(chardatachangetype(u32, out, STD_STRING, 1), -1);
  EXPECT_EQ(out[0], 42.0f);
}

// ---- 6. Text in registers ----------------------------------------------------------

TEST_F(LocalRegisters, text_in_word_and_byte_registers) {
  // Five characters are stored as three 2-byte words, hence 6. The read returns the character
  // count and excludes the terminator.
  EXPECT_EQ(setStringToReg(kText, "ABCDE", 5), 6);  // three whole words
  char buf[16];
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(getStringFromReg(kText, buf, 6), 5);
  EXPECT_STREQ(buf, "ABCDE");
  // A short buffer: cut and terminated, nothing written past it.
  memset(buf, 'x', sizeof buf);
  // A 4-byte buffer holds 3 characters plus NUL. buf[4] keeps 'x', showing nothing was written
  // past the size given.
  EXPECT_EQ(getStringFromReg(kText, buf, 4), 3);
  EXPECT_STREQ(buf, "ABC");
  EXPECT_EQ(buf[4], 'x');
  // A field full of text (no NUL in the registers) still comes back terminated.
  setStringToReg(kText, "0123456789", 10);
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(getStringFromReg(kText, buf, 11), 10);
  EXPECT_STREQ(buf, "0123456789");
  // The text is never read past its terminator or past `bytes`.
  const char shortText[3] = {'h', 'i', '\0'};
  // The source array is only 3 bytes, though 8 are requested. Writing stops at its NUL, so the
  // read returns just "hi".
  EXPECT_GT(setStringToReg(kTextBytes, shortText, 8), 0);
  EXPECT_EQ(getStringFromReg(kTextBytes, buf, 9), 2);
  EXPECT_STREQ(buf, "hi");
  const char unterminated[4] = {'a', 'b', 'c', 'd'};
  setStringToReg(kTextBytes, unterminated, 4);
  EXPECT_EQ(getStringFromReg(kTextBytes, buf, 5), 4);
  EXPECT_STREQ(buf, "abcd");
  // A size of 1 leaves room only for the terminator. A null buffer or size 0 is refused.
  EXPECT_EQ(getStringFromReg(kTextBytes, buf, 1), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(getStringFromReg(kTextBytes, nullptr, 5), -1);
  EXPECT_EQ(getStringFromReg(kTextBytes, buf, 0), -1);
  EXPECT_EQ(setStringToReg(0, "a", 1), -1);
  // At the end of the area: nothing is read from beyond it.
  const HmiAddress last = HmiMakeAddress(0, LOCAL_4X_U16, LOCAL_AREA_ELEMENTS - 1);
  setStringToReg(last, "Z", 2);
  memset(buf, 'x', sizeof buf);
  int n = getStringFromReg(last, buf, 10);
  EXPECT_LE(n, 2);
  EXPECT_EQ(strlen(buf), static_cast<size_t>(n < 0 ? 0 : n));
}

}  // namespace
