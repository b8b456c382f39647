// Standard type x value -> stored bytes, and back; formatting by type.
//
// 1. Real values encoded per standard type (truncation, saturation, NaN, bool 0xFF)
// 2. Integer values encoded per standard type (low bytes kept)
// 3. Decoding bytes per standard type (sign extension, bool)
// 4. StandardSnprintf: promotions, mismatched formats made safe, refusals
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "runtime/registers.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Used by the rows below that expect NaN to store or read as zero and infinities to saturate.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Gives a float's native in-memory bytes, used as the expected stored bytes for STD_FLOAT rows and
// as input data for the formatting rows.
Bytes FloatBytes(float f) {
  Bytes b(4);
  memcpy(b.data(), &f, 4);
  return b;
}

// Gives the size passed to PanelStdSetReal for each type; every type not listed, including
// STD_BOOL, the 8-bit types and the refused numbers, counts as one byte.
int SizeOf(int stdtype) {
  switch (stdtype) {
    case STD_INT16:
    case STD_UINT16: return 2;
    case STD_INT32:
    case STD_UINT32:
    case STD_FLOAT: return 4;
    case STD_DOUBLE: return 8;
    default: return 1;
  }
}

// ---- 1. reals -------------------------------------------------------------
struct RealCase {
  int stdtype;
  double value;
  Bytes stored;  // first SizeOf(stdtype) bytes, little-endian
};

// Narrow integer types keep the low bytes of the truncated value rather than saturating at their
// own range: -32769 is 0xFFFF7FFF in 32 bits, so INT16 stores 0x7FFF, and -128.5 truncates to
// -128, stored as 0x80.
const RealCase kRealCases[] = {
    {STD_BOOL, 0.00005, {0x00}},
    {STD_BOOL, -1.0, {0xFF}},
    {STD_BOOL, 0.0001, {0xFF}},
    {STD_BOOL, kNaN, {0x00}},
    {STD_UINT16, -5.0, {0x00, 0x00}},
    {STD_UINT16, 70000.0, {0x70, 0x11}},  // 4,464: the low 16 bits of 70,000
    {STD_UINT16, 65535.9, {0xFF, 0xFF}},
    {STD_UINT16, kNaN, {0x00, 0x00}},
    {STD_UINT16, kInf, {0xFF, 0xFF}},  // saturates at 2^32-1, low 16 bits kept
    {STD_INT16, -1.9, {0xFF, 0xFF}},   // toward zero: -1
    {STD_INT16, -32769.0, {0xFF, 0x7F}},
    {STD_INT8, -128.5, {0x80}},
    {STD_UINT8, 255.99, {0xFF}},
    {STD_INT32, 3e9, {0xFF, 0xFF, 0xFF, 0x7F}},  // saturates at INT32_MAX
    {STD_INT32, -3e9, {0x00, 0x00, 0x00, 0x80}},
    {STD_INT32, -kInf, {0x00, 0x00, 0x00, 0x80}},
    {STD_INT32, kNaN, {0x00, 0x00, 0x00, 0x00}},
    {STD_UINT32, 4294967295.0, {0xFF, 0xFF, 0xFF, 0xFF}},
    {STD_UINT32, 1e20, {0xFF, 0xFF, 0xFF, 0xFF}},
    {STD_UINT32, -0.5, {0x00, 0x00, 0x00, 0x00}},
    {STD_FLOAT, 1.5, FloatBytes(1.5f)},
    {STD_FLOAT, 1e300, FloatBytes(std::numeric_limits<float>::infinity())},
    {STD_FLOAT, -1e300, FloatBytes(-std::numeric_limits<float>::infinity())},
    {STD_DOUBLE, -2.25, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xC0}},
};

class RealEncoding : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealEncoding, StoresExpectedBytesAndClearsTheRest) {
  const RealCase &c = GetParam();
  unsigned char buf[8];
  // 0xAA marks untouched bytes; the loop after the call requires every byte past the type's width,
  // up to eight, to be zero, even though only SizeOf bytes are passed as the size.
  memset(buf, 0xAA, sizeof buf);
  // A bit argument of -1 writes the whole element; the decoding tests below pass 15 or 56 to
  // address single bits.
  ASSERT_EQ(PanelStdSetReal(c.stdtype, buf, SizeOf(c.stdtype), -1, c.value), 0);
  Bytes got(buf, buf + c.stored.size());
  EXPECT_EQ(got, c.stored) << "type " << c.stdtype << " value " << c.value;
  for (size_t i = c.stored.size(); i < 8; ++i) EXPECT_EQ(buf[i], 0) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, RealEncoding, ::testing::ValuesIn(kRealCases));

// ---- 2. integers ----------------------------------------------------------
struct IntCase {
  int stdtype;
  uint32_t value;
  Bytes stored;
};

// Values wider than the type keep only its low bytes: 0x12345 as UINT16 keeps 0x2345, stored as
// 0x45, 0x23, and 0x1FF as INT8 keeps 0xFF.
const IntCase kIntCases[] = {
    {STD_BOOL, 2, {0x02}},  // the byte itself, not reduced to 0/1
    {STD_INT8, 0x1FF, {0xFF}},
    {STD_UINT16, 0x12345, {0x45, 0x23}},
    {STD_INT32, 0xFFFFFFFE, {0xFE, 0xFF, 0xFF, 0xFF}},
    {STD_FLOAT, 3, FloatBytes(3.0f)},
};

class IntEncoding : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntEncoding, KeepsLowBytes) {
  const IntCase &c = GetParam();
  unsigned char buf[8];
  // No buffer length is passed, and only the type's width of buf is compared, so the rest is left
  // uninitialised.
  ASSERT_EQ(PanelStdSetInt(c.stdtype, buf, -1, c.value), 0);
  EXPECT_EQ(Bytes(buf, buf + c.stored.size()), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Table, IntEncoding, ::testing::ValuesIn(kIntCases));

TEST(IntEncoding, TypesWithoutConversionAreRefused) {
  unsigned char buf[8];
  // Type numbers 9 and 10 are refused with -1 by both encoders; StandardSnprintf also refuses
  // them, and PanelStdGetReal decodes 9 as 0.0.
  EXPECT_EQ(PanelStdSetInt(9, buf, -1, 1), -1);
  EXPECT_EQ(PanelStdSetReal(10, buf, 2, -1, 1.0), -1);
}

// ---- 3. decoding ----------------------------------------------------------
TEST(Decoding, SignExtensionAndBoolRules) {
  // Four 0xFF bytes followed by zeros, so signed 8-, 16- and 32-bit reads sign-extend to
  // 0xFFFFFFFF, while unsigned types keep only their width.
  unsigned char ff[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(PanelStdGetInt(STD_INT8, ff, -1), 0xFFFFFFFFu);
  EXPECT_EQ(PanelStdGetInt(STD_UINT8, ff, -1), 0xFFu);
  EXPECT_EQ(PanelStdGetInt(STD_BOOL, ff, -1), 0xFFFFFFFFu);  // bool reads as a signed byte
  EXPECT_EQ(PanelStdGetInt(STD_INT16, ff, -1), 0xFFFFFFFFu);
  EXPECT_EQ(PanelStdGetInt(STD_UINT16, ff, -1), 0xFFFFu);
  EXPECT_DOUBLE_EQ(PanelStdGetReal(STD_INT16, ff, 2, -1), -1.0);
  EXPECT_DOUBLE_EQ(PanelStdGetReal(STD_UINT32, ff, 4, -1), 4294967295.0);
  // Bool reads as 1.0 as a real, yet as 0xFFFFFFFF through PanelStdGetInt.
  EXPECT_DOUBLE_EQ(PanelStdGetReal(STD_BOOL, ff, 1, -1), 1.0);
  EXPECT_DOUBLE_EQ(PanelStdGetReal(9, ff, 2, -1), 0.0);
}

TEST(Decoding, FloatToIntTruncatesAndSaturates) {
  struct {
    double in;
    uint32_t out;
  } cases[] = {{-1.5, 0xFFFFFFFFu}, {7.9, 7u}, {4294967296.0 + 5, 5u}, {kNaN, 0u}, {1e30, 0xFFFFFFFFu}, {-1e30, 0u}};
  for (auto &c : cases) {
    unsigned char buf[8] = {0};
    memcpy(buf, &c.in, 8);
    EXPECT_EQ(PanelStdGetInt(STD_DOUBLE, buf, -1), c.out) << c.in;
  }
}

TEST(Decoding, BitsWithinEightBytes) {
  // Byte 1 = 0x80 is bit 8*1+7 = 15, and byte 7 = 0x01 is bit 56. PanelStdGetInt reads any of the
  // 64 bits whatever the type, and returns 0 for bit 64. PanelStdGetReal with size 2 sees bit 56
  // as 0.
  unsigned char buf[8] = {0x00, 0x80, 0, 0, 0, 0, 0, 0x01};
  EXPECT_EQ(PanelStdGetInt(STD_UINT16, buf, 15), 1u);
  EXPECT_EQ(PanelStdGetInt(STD_UINT16, buf, 56), 1u);
  EXPECT_EQ(PanelStdGetInt(STD_UINT16, buf, 64), 0u);
  EXPECT_DOUBLE_EQ(PanelStdGetReal(STD_UINT16, buf, 2, 56), 0.0);  // beyond the element
}

TEST(BitBuffer, IgnoresBitsBeyondTheBuffer) {
  unsigned char buf[2] = {0, 0};
  // Bit 9 is bit 1 of byte 1, giving 0x02; bit 16 is one past a two-byte buffer, so the setter
  // returns -1, and both it and bit -1 read as 0.
  EXPECT_EQ(setBitBuffer(buf, 2, 9, 1), 0);
  EXPECT_EQ(buf[1], 0x02);
  EXPECT_EQ(setBitBuffer(buf, 2, 16, 1), -1);
  EXPECT_EQ(getBitBuffer(buf, 2, 9), 1);
  EXPECT_EQ(getBitBuffer(buf, 2, 16), 0);
  EXPECT_EQ(getBitBuffer(buf, 2, -1), 0);
}

// ---- 4. StandardSnprintf --------------------------------------------------
struct FormatCase {
  const char *fmt;
  int stdtype;
  Bytes data;
  int result;  // -1 or the length of expected
  const char *expected;
};

// A number never feeds %s; a format with two conversions, %n or a * width is refused with -1, as
// are types 9, 10 and 12. STD_STRING ignores the format and copies the text.
const FormatCase kFormatCases[] = {
    {"%d", STD_INT8, {0xFE}, 2, "-2"},
    {"%d", STD_UINT8, {0xFE}, 3, "254"},
    {"%05d", STD_INT16, {0xFF, 0xFF}, 5, "-0001"},
    {"%u", STD_UINT16, {0xFF, 0xFF}, 5, "65535"},
    {"%u", STD_INT32, {0xFF, 0xFF, 0xFF, 0xFF}, 10, "4294967295"},
    {"%d", STD_UINT32, {0xFF, 0xFF, 0xFF, 0xFF}, 2, "-1"},
    {"%X", STD_UINT32, {0xEF, 0xBE, 0xAD, 0xDE}, 8, "DEADBEEF"},
    {"%ld", STD_INT16, {0xFF, 0xFF}, 2, "-1"},  // long modifier gets a long
    {"%.2f", STD_FLOAT, FloatBytes(2.5f), 4, "2.50"},
    {"%d", STD_BOOL, {0x07}, 1, "1"},
    {"T=%d C", STD_UINT16, {0x19, 0x00}, 6, "T=25 C"},
    {"%d", STD_FLOAT, FloatBytes(-3.7f), 2, "-3"},   // mismatched: converted, not undefined
    {"%.1f", STD_UINT16, {0x0A, 0x00}, 4, "10.0"},
    {"100%%", STD_UINT16, {0x01, 0x00}, 4, "100%"},
    {"ignored %d", STD_STRING, {'a', 'b', 0}, 2, "ab"},
    {"%s", STD_UINT16, {0x01, 0x00}, -1, ""},  // a number never feeds %s
    {"%d %d", STD_UINT16, {0x01, 0x00}, -1, ""},
    {"%n", STD_UINT16, {0x01, 0x00}, -1, ""},
    {"%*d", STD_UINT16, {0x01, 0x00}, -1, ""},
    {"%d", 9, {0x01, 0x00}, -1, ""},
    {"%d", 10, {0x01, 0x00}, -1, ""},
    {"%d", 12, {0x01, 0x00}, -1, ""},
};

class Formatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formatting, FormatsByStandardType) {
  const FormatCase &c = GetParam();
  char out[64];
  // 'Z' fill exposes a missing terminator in EXPECT_STREQ; the output is only compared when a
  // non-negative result is expected.
  memset(out, 'Z', sizeof out);
  Bytes data = c.data;
  // Rows are padded to eight bytes, the widest standard type, because StandardSnprintf receives
  // only a data pointer and no length.
  data.resize(8, 0);
  int r = StandardSnprintf(out, sizeof out, c.fmt, c.stdtype, data.data());
  EXPECT_EQ(r, c.result) << c.fmt;
  if (c.result >= 0) {
    EXPECT_STREQ(out, c.expected) << c.fmt;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Formatting, ::testing::ValuesIn(kFormatCases));

TEST(Formatting, TruncatesToTheDestination) {
  uint16_t v = 12345;
  char out[4];
  // Returns 5, the full length of "12345", while the four-byte destination holds "123" and its
  // terminator.
  EXPECT_EQ(StandardSnprintf(out, sizeof out, "%d", STD_UINT16, &v), 5);
  EXPECT_STREQ(out, "123");
}

}  // namespace
