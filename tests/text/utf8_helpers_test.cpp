// UTF-8 helpers against glibc iconv.
//
// Case groups:
//   1. FirstUTF8_UTF16 and myCharUTF16_UTF8 for every BMP code point
//   2. characters beyond the BMP and malformed bytes give U+FFFD
//   3. counting and word lengths
//   4. UTF8SafeCutLen never splits a character, at every limit
#include <gtest/gtest.h>

#include <set>

#include "tests/text/iconv_oracle.h"
#include "windowing/text/charset.h"

using namespace texttest;

// 1.
TEST(Utf8Helpers, every_bmp_code_point_round_trips_like_iconv) {
  Iconv toUtf8("UTF-8", "UTF-32LE");
  for (char32_t cp = 1; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string utf8 = toUtf8(Utf32(cp)).value();
    ExactBytes in(utf8);
    unsigned short u = 0;
    ASSERT_EQ(FirstUTF8_UTF16(&u, in.p, (int)utf8.size()), (int)utf8.size()) << std::hex << cp;
    ASSERT_EQ(u, cp);
    ASSERT_EQ(FirstUTF8_UTF16(&u, in.p, (int)utf8.size() - 1), 0) << "cut character";
    char buf[4];
    ASSERT_EQ(myCharUTF16_UTF8(buf, (int)utf8.size() + 1, (domchar)cp), (int)utf8.size());
    ASSERT_EQ(std::string(buf), utf8);
    ASSERT_EQ(myCharUTF16_UTF8(buf, (int)utf8.size(), (domchar)cp), -1) << "needs room for the NUL";
    ASSERT_EQ(myUTF8fistsymbollen(utf8[0]), (int)utf8.size());
  }
}

// 2.
TEST(Utf8Helpers, no_wrong_character_outside_the_bmp) {
  Iconv toUtf8("UTF-8", "UTF-32LE");
  for (char32_t cp = 0x10000; cp <= 0x10FFFF; cp += 0x1111) {
    const std::string utf8 = toUtf8(Utf32(cp)).value();
    unsigned short u = 0;
    EXPECT_EQ(FirstUTF8_UTF16(&u, utf8.data(), 4), 4);
    EXPECT_EQ(u, 0xFFFD) << std::hex << cp;  // not cp & 0xFFFF
  }
  struct Case {
    std::string in;
    int consumed;
  } malformed[] = {{"\x80z", 1}, {"\xC0\x80", 1}, {"\xE4z", 1}, {"\xE4\xB8z", 2}, {"\xFF", 1}, {"\xED\xA0\x80", 1}};
  for (const Case &c : malformed) {
    unsigned short u = 0;
    EXPECT_EQ(FirstUTF8_UTF16(&u, c.in.data(), (int)c.in.size()), c.consumed) << c.in;
    EXPECT_EQ(u, 0xFFFD);
  }
  char buf[4];
  EXPECT_EQ(myCharUTF16_UTF8(buf, 4, 0xD800), 3);
  EXPECT_STREQ(buf, "\xEF\xBF\xBD");
  unsigned short u;
  EXPECT_EQ(FirstUTF8_UTF16(&u, "a", 0), 0);
}

// 3.
TEST(Utf8Helpers, counting_and_words) {
  EXPECT_EQ(UTF8StringSymbolNum("a\xE4\xB8\xAD\xC3\xA9\xF0\x9F\x98\x80", -1), 4);
  EXPECT_EQ(UTF8StringSymbolNum("a\xE4\xB8\xAD", 2), 2);  // a cut character counts once
  EXPECT_EQ(UTF8StringSymbolNum(nullptr, -1), 0);
  EXPECT_EQ(myUTF8fistsymbollen('\x80'), 1);
  EXPECT_EQ(myUTF8fistsymbollen('\xF8'), 4);
  struct Case {
    const char *in;
    int len;
  } words[] = {{"abc def", 3}, {"a1'!x y", 5}, {" abc", 1}, {"\xE4\xB8\xAD\xE6\x96\x87", 3}, {"(x", 1}, {"", 0}};
  for (const Case &c : words) EXPECT_EQ(myUTF8firstWordlen(c.in, -1), c.len) << c.in;
}

// 4.
TEST(Utf8Helpers, safe_cut_never_splits_a_character) {
  // About 3 KB of mixed one- to four-byte characters, so both the 511-byte
  // draw limit and the 1024-byte edit limit land inside characters.
  const char *pieces[] = {"a", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", " ", "\xE6\x96\x87"};
  std::string text;
  std::set<size_t> starts;
  for (int i = 0; text.size() < 3000; ++i) {
    starts.insert(text.size());
    text += pieces[(i * 7 + i / 3) % 6];
  }
  starts.insert(text.size());
  ExactBytes in(text);
  for (int limit = 1; limit <= (int)text.size() + 2; ++limit) {
    const int cut = UTF8SafeCutLen(in.p, (int)text.size(), limit);
    ASSERT_LE(cut, limit);
    ASSERT_TRUE(starts.count((size_t)cut)) << "limit " << limit << " cut " << cut;
    ASSERT_GT(cut, limit - 4) << "cut more than one character";
  }
  EXPECT_EQ(UTF8SafeCutLen("ab", -1, 511), 2);
  EXPECT_EQ(UTF8SafeCutLen("ab", 2, 0), 0);
}
