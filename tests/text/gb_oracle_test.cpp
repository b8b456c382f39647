// The GB codec against glibc iconv.
//
// Case groups:
//   1. every two-byte code decodes as iconv decodes it (listed differences aside)
//   2. every BMP code point encodes as iconv encodes it to two bytes, or is dropped
//   3. every four-byte code of the BMP and a sweep of the supplementary planes
//      decode as iconv decodes them; unassigned four-byte codes give U+FFFD
//   4. bytes that cannot follow a lead byte: the lead is skipped, nothing else lost
//
// The tables come from Python's gb18030 codec (GB 18030-2000 mapping); glibc
// follows the later editions for the codes listed in kDecodeDifferences and
// kEncodeDifferences. Each listed code is checked against both sources, so
// the lists are exact: a new difference or a vanished one fails the test.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tests/text/iconv_oracle.h"
#include "windowing/text/charset.h"

using namespace texttest;

namespace {

std::string DecodeGb(const std::string &bytes) {
  ExactBytes in(bytes);
  int len = (int)bytes.size();
  return Take(GB2312toUnicode8(nullptr, nullptr, in.p, &len), &len);
}

std::string EncodeGb(const std::string &utf8) {
  ExactBytes in(utf8);
  int len = (int)utf8.size();
  return Take(GB2312fromUnicode8(in.p, &len), &len);
}

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back((char)c);
  return s;
}

struct Oracle {
  Iconv gbToUtf8{"UTF-8", "GB18030"};
  Iconv utf32ToGb{"GB18030", "UTF-32LE"};
  Iconv utf32ToUtf8{"UTF-8", "UTF-32LE"};
  std::string Utf8(char32_t cp) { return utf32ToUtf8(Utf32(cp)).value(); }
};

// Two-byte codes: code -> {this codec's code point, iconv's (0 = refuses)}.
const std::map<int, std::pair<char32_t, char32_t>> kDecodeDifferences = {
    {0xA6D9, {0xE78D, 0xFE10}}, {0xA6DA, {0xE78E, 0xFE12}}, {0xA6DB, {0xE78F, 0xFE11}},
    {0xA6DC, {0xE790, 0xFE13}}, {0xA6DD, {0xE791, 0xFE14}}, {0xA6DE, {0xE792, 0xFE15}},
    {0xA6DF, {0xE793, 0xFE16}}, {0xA6EC, {0xE794, 0xFE17}}, {0xA6ED, {0xE795, 0xFE18}},
    {0xA6F3, {0xE796, 0xFE19}}, {0xA8BC, {0xE7C7, 0x1E3F}}, {0xFE51, {0xE816, 0x20087}},
    {0xFE52, {0xE817, 0x20089}}, {0xFE53, {0xE818, 0x200CC}}, {0xFE59, {0xE81E, 0x9FB4}},
    {0xFE61, {0xE826, 0x9FB5}},  {0xFE66, {0xE82B, 0x9FB6}},  {0xFE67, {0xE82C, 0x9FB7}},
    {0xFE6C, {0xE831, 0x215D7}}, {0xFE6D, {0xE832, 0x9FB8}},  {0xFE76, {0xE83B, 0x2298F}},
    {0xFE7E, {0xE843, 0x9FB9}},  {0xFE90, {0xE854, 0x9FBA}},  {0xFE91, {0xE855, 0x241FE}},
    {0xFEA0, {0xE864, 0x9FBB}},
};

// Code points: cp -> {this codec's two-byte code (0 = dropped), iconv's
// two-byte code (0 = four bytes or refused)}.
const std::map<char32_t, std::pair<int, int>> kEncodeDifferences = {
    {0x1E3F, {0, 0xA8BC}},      {0x9FB4, {0, 0xFE59}},      {0x9FB5, {0, 0xFE61}},
    {0x9FB6, {0, 0xFE66}},      {0x9FB7, {0, 0xFE67}},      {0x9FB8, {0, 0xFE6D}},
    {0x9FB9, {0, 0xFE7E}},      {0x9FBA, {0, 0xFE90}},      {0x9FBB, {0, 0xFEA0}},
    {0xE78D, {0xA6D9, 0}},      {0xE78E, {0xA6DA, 0}},      {0xE78F, {0xA6DB, 0}},
    {0xE790, {0xA6DC, 0}},      {0xE791, {0xA6DD, 0}},      {0xE792, {0xA6DE, 0}},
    {0xE793, {0xA6DF, 0}},      {0xE794, {0xA6EC, 0}},      {0xE795, {0xA6ED, 0}},
    {0xE796, {0xA6F3, 0}},      {0xE7C7, {0xA8BC, 0}},      {0xE816, {0xFE51, 0}},
    {0xE817, {0xFE52, 0}},      {0xE818, {0xFE53, 0}},      {0xE81E, {0xFE59, 0}},
    {0xE826, {0xFE61, 0}},      {0xE82B, {0xFE66, 0}},      {0xE82C, {0xFE67, 0}},
    {0xE831, {0xFE6C, 0}},      {0xE832, {0xFE6D, 0}},      {0xE83B, {0xFE76, 0}},
    {0xE843, {0xFE7E, 0}},      {0xE854, {0xFE90, 0}},      {0xE855, {0xFE91, 0}},
    {0xE864, {0xFEA0, 0}},      {0xFE10, {0, 0xA6D9}},      {0xFE11, {0, 0xA6DB}},
    {0xFE12, {0, 0xA6DA}},      {0xFE13, {0, 0xA6DC}},      {0xFE14, {0, 0xA6DD}},
    {0xFE15, {0, 0xA6DE}},      {0xFE16, {0, 0xA6DF}},      {0xFE17, {0, 0xA6EC}},
    {0xFE18, {0, 0xA6ED}},      {0xFE19, {0, 0xA6F3}},
};

// Four-byte codes (as a 32-bit number): code -> {this codec's code point,
// iconv's (0 = refuses)}.
const std::map<uint32_t, std::pair<char32_t, char32_t>> kFourByteDifferences = {
    {0x8135F437, {0x1E3F, 0xE7C7}}, {0x82359037, {0x9FB4, 0}}, {0x82359038, {0x9FB5, 0}},
    {0x82359039, {0x9FB6, 0}},      {0x82359130, {0x9FB7, 0}}, {0x82359131, {0x9FB8, 0}},
    {0x82359132, {0x9FB9, 0}},      {0x82359133, {0x9FBA, 0}}, {0x82359134, {0x9FBB, 0}},
    {0x84318236, {0xFE10, 0}},      {0x84318237, {0xFE11, 0}}, {0x84318238, {0xFE12, 0}},
    {0x84318239, {0xFE13, 0}},      {0x84318330, {0xFE14, 0}}, {0x84318331, {0xFE15, 0}},
    {0x84318332, {0xFE16, 0}},      {0x84318333, {0xFE17, 0}}, {0x84318334, {0xFE18, 0}},
    {0x84318335, {0xFE19, 0}},
};

std::string TwoBytes(int code) { return Bytes({code >> 8, code & 0xFF}); }

std::string FourBytes(uint32_t linear) {
  const int b4 = linear % 10, b3 = linear / 10 % 126, b2 = linear / 1260 % 10, b1 = linear / 12600;
  return Bytes({0x81 + b1, 0x30 + b2, 0x81 + b3, 0x30 + b4});
}

uint32_t AsNumber(const std::string &b) {
  uint32_t v = 0;
  for (char c : b) v = v << 8 | (uint8_t)c;
  return v;
}

bool IsTrail(int t) { return t >= 0x40 && t <= 0xFE && t != 0x7F; }

}  // namespace

// 1.
TEST(GbOracle, every_two_byte_code_decodes_like_iconv) {
  Oracle o;
  ASSERT_TRUE(o.gbToUtf8.ok());
  int compared = 0, differing = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (!IsTrail(trail)) continue;
      const int code = lead << 8 | trail;
      const std::string ours = DecodeGb(TwoBytes(code));
      const std::optional<std::string> theirs = o.gbToUtf8(TwoBytes(code));
      auto diff = kDecodeDifferences.find(code);
      if (diff != kDecodeDifferences.end()) {
        ++differing;
        EXPECT_EQ(ours, o.Utf8(diff->second.first)) << std::hex << code;
        ASSERT_TRUE(theirs.has_value()) << std::hex << code;
        EXPECT_EQ(*theirs, o.Utf8(diff->second.second)) << std::hex << code;
        continue;
      }
      ASSERT_TRUE(theirs.has_value()) << std::hex << code;
      EXPECT_EQ(ours, *theirs) << "code " << std::hex << code;
      ++compared;
    }
  }
  EXPECT_EQ(compared + differing, 126 * 190);
  EXPECT_EQ(differing, (int)kDecodeDifferences.size());
}

// 2.
TEST(GbOracle, every_bmp_code_point_encodes_like_iconv_or_is_dropped) {
  Oracle o;
  ASSERT_TRUE(o.utf32ToGb.ok());
  int twoByte = 0;
  for (char32_t cp = 1; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string ours = EncodeGb(o.Utf8(cp));
    const std::optional<std::string> theirs = o.utf32ToGb(Utf32(cp));
    auto diff = kEncodeDifferences.find(cp);
    if (diff != kEncodeDifferences.end()) {
      EXPECT_EQ(ours, diff->second.first ? TwoBytes(diff->second.first) : "") << std::hex << cp;
      if (diff->second.second)
        EXPECT_EQ(theirs.value_or(""), TwoBytes(diff->second.second)) << std::hex << cp;
      else
        EXPECT_TRUE(!theirs || theirs->size() == 4) << std::hex << cp;
      continue;
    }
    if (theirs && theirs->size() <= 2) {
      EXPECT_EQ(ours, *theirs) << "U+" << std::hex << cp;
      twoByte += theirs->size() == 2;
    } else {
      EXPECT_EQ(ours, "") << "U+" << std::hex << cp << " has no two-byte code";
    }
  }
  // Every two-byte code is reached once, except the 25 whose code point is
  // one of the listed differences.
  EXPECT_EQ(twoByte, 23940 - 25);
}

// 3.
TEST(GbOracle, four_byte_codes_decode_like_iconv) {
  Oracle o;
  for (uint32_t linear = 0; linear < 39420; ++linear) {
    const std::string code = FourBytes(linear);
    const std::string ours = DecodeGb(code);
    const std::optional<std::string> theirs = o.gbToUtf8(code);
    auto diff = kFourByteDifferences.find(AsNumber(code));
    if (diff != kFourByteDifferences.end()) {
      EXPECT_EQ(ours, o.Utf8(diff->second.first)) << std::hex << AsNumber(code);
      EXPECT_EQ(theirs.value_or(""), diff->second.second ? o.Utf8(diff->second.second) : "");
      continue;
    }
    ASSERT_TRUE(theirs.has_value()) << std::hex << AsNumber(code);
    EXPECT_EQ(ours, *theirs) << "code " << std::hex << AsNumber(code);
  }
  // Supplementary planes: a sweep plus both ends.
  std::vector<uint32_t> supplementary = {189000, 189000 + 0xFFFFF};
  for (uint32_t l = 189000; l < 189000 + 0x100000; l += 257) supplementary.push_back(l);
  for (uint32_t linear : supplementary) {
    const std::string code = FourBytes(linear);
    const std::optional<std::string> theirs = o.gbToUtf8(code);
    ASSERT_TRUE(theirs.has_value()) << std::hex << AsNumber(code);
    EXPECT_EQ(DecodeGb(code), *theirs) << "code " << std::hex << AsNumber(code);
  }
}

TEST(GbOracle, unassigned_four_byte_codes_give_replacement_not_digits) {
  Oracle o;
  const std::string fffd = o.Utf8(0xFFFD);
  for (uint32_t linear : {39420u, 100000u, 188999u, 189000u + 0x100000u, 1587599u}) {
    EXPECT_EQ(DecodeGb(FourBytes(linear)), fffd) << linear;
    EXPECT_FALSE(o.gbToUtf8(FourBytes(linear)).has_value()) << linear;
  }
}

// 4.
TEST(GbOracle, a_lead_byte_before_a_non_trail_byte_is_skipped_alone) {
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int next = 0; next <= 0xFF; ++next) {
      if (IsTrail(next) || (next >= 0x30 && next <= 0x39)) continue;
      const std::string expect = next == 0 ? " " : next < 0x80 ? std::string(1, (char)next) : "";
      ASSERT_EQ(DecodeGb(Bytes({lead, next})), expect) << std::hex << lead << " " << next;
    }
  }
}

TEST(GbOracle, user_areas_map_to_private_use_and_back) {
  Oracle o;
  struct Case {
    int code;
    char32_t cp;
  } cases[] = {{0xAAA1, 0xE000}, {0xAFFE, 0xE233}, {0xF8A1, 0xE234}, {0xFEFE, 0xE4C5},
               {0xA140, 0xE4C6}, {0xA17E, 0xE4C6 + 62}, {0xA180, 0xE4C6 + 63}, {0xA7A0, 0xE765}};
  for (const Case &c : cases) {
    EXPECT_EQ(DecodeGb(TwoBytes(c.code)), o.Utf8(c.cp)) << std::hex << c.code;
    EXPECT_EQ(EncodeGb(o.Utf8(c.cp)), TwoBytes(c.code)) << std::hex << c.cp;
  }
}
