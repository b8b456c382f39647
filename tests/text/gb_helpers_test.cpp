// One-shot GB helpers: bounded decoding, character message parameters and
// the three-byte packing.
//
// Case groups:
//   1. LocaltoUnicode8Ex keeps whole characters within its buffer
//   2. _SDPARAMToUTF8: control characters, case, two-byte codes
//   3. packing examples
#include <gtest/gtest.h>

#include <string>

#include "windowing/text/charset.h"

// 1.
TEST(GbHelpers, bounded_decode_keeps_whole_characters) {
  struct Case {
    const char *in;
    int buflen;
    const char *out;
  } cases[] = {
      {"abc", 3, "ab"},
      {"abc", 4, "abc"},
      {"a\xD6\xD0", 4, "a"},  // the three-byte character needs 5 with the NUL
      {"a\xD6\xD0", 5, "a\xE4\xB8\xAD"},
      {"\xD6\xD0", 1, ""},
      {"\xD6", 10, ""},  // a lead byte with nothing after it
      {"\x81\x30\x81\x30x", 10, "\xC2\x80x"},
  };
  for (const auto &c : cases) {
    char buf[16];
    memset(buf, 0x55, sizeof buf);
    const int n = LocaltoUnicode8Ex(buf, c.buflen, c.in);
    EXPECT_STREQ(buf, c.out) << c.in << " " << c.buflen;
    EXPECT_EQ(n, (int)strlen(c.out));
    EXPECT_EQ(buf[c.buflen], 0x55) << "wrote past the buffer";
  }
  EXPECT_EQ(LocaltoUnicode8Ex(nullptr, 10, "a"), 0);
}

// 2.
TEST(GbHelpers, character_parameters_become_utf8) {
  struct Case {
    unsigned ch;
    int casetype;
    const char *out;
  } cases[] = {
      {'a', 0, "a"},  {'a', 1, "A"},  {'A', 2, "a"},   {'5', 1, "5"}, {0, 0, ""},   {8, 0, ""},
      {13, 0, ""},    {27, 0, ""},    {127, 0, ""},    {14, 0, "\x0E"},
      {0xD0D6, 0, "\xE4\xB8\xAD"},  // GB D6 D0, first byte lowest
      {0xD0D6, 1, "\xE4\xB8\xAD"},
      {0x30813081, 0, "\xC2\x80"},  // a four-byte code
  };
  for (const auto &c : cases) {
    char buf[10];
    const int n = _SDPARAMToUTF8(buf, c.ch, c.casetype);
    EXPECT_STREQ(buf, c.out) << std::hex << c.ch;
    EXPECT_EQ(n, (int)strlen(c.out));
  }
}

// 3.
TEST(GbHelpers, packing_examples) {
  int len = 4;
  char *packed = GB2312ToLocalUnicode8("a\xD6\xD0" "b", &len);
  ASSERT_NE(packed, nullptr);
  // D6 D0: E0|0xD, C0|(0x6<<2)|(0xD0>>6)=C0|18|3, C0|D0
  EXPECT_EQ(std::string(packed, (size_t)len), "a\xED\xDB\xD0" "b");
  int back = len;
  char *orig = GB2312FromLocalUnicode8(packed, &back);
  ASSERT_NE(orig, nullptr);
  EXPECT_EQ(std::string(orig, (size_t)back), "a\xD6\xD0" "b");
  free(packed);
  free(orig);
}
