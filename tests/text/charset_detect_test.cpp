// Charset detection.
//
// Case groups:
//   1. byte-order marks
//   2. UTF-8 recognised down to one character; GB text refused
//   3. nothing to look at
#include <gtest/gtest.h>

#include <string>

#include "windowing/text/charset.h"

namespace {

// One table row: the label printed when the case fails, the input bytes, and the charset
// checkCharset must report for them.
struct Case {
  const char *why;
  // Held as std::string built with explicit lengths, so the zero bytes inside the UTF-16 cases
  // stay part of the input.
  std::string bytes;
  DomCharsetType expect;
};

}  // namespace

TEST(CharsetDetect, table) {
  const Case cases[] = {
      // 1.
      {"utf-8 mark", "\xEF\xBB\xBF" "abc", CHARSET_UTF8},
      {"utf-16le mark", std::string("\xFF\xFE" "a\0", 4), CHARSET_UTF16LE},
      {"utf-16be mark", std::string("\xFE\xFF\0a", 4), CHARSET_UTF16BE},
      {"utf-16le mark alone", "\xFF\xFE", CHARSET_UTF16LE},
      // 2.
      {"ascii", "abcd", CHARSET_UTF8},
      {"one three-byte character", "\xE4\xB8\xAD", CHARSET_UTF8},
      {"one two-byte character", "\xC3\xA9", CHARSET_UTF8},
      {"one four-byte character", "\xF0\x9F\x98\x80", CHARSET_UTF8},
      {"one ascii byte", "a", CHARSET_UTF8},
      {"gb lead before ascii", "\xD6" "abc", CHARSET_DEFAULT},
      {"gb two characters", "\xD6\xD0\xCE\xC4", CHARSET_DEFAULT},
      {"gb one character", "\xD6\xD0", CHARSET_DEFAULT},
      {"cut utf-8", "ab\xE4\xB8", CHARSET_DEFAULT},
      {"lone 0x80", "ab\x80", CHARSET_DEFAULT},
      {"overlong", "\xC0\x80", CHARSET_DEFAULT},
      {"five good then bad: decided early", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xFF", CHARSET_UTF8},
      {"four good then bad", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xFF", CHARSET_DEFAULT},
      // 3.
      {"empty", "", CHARSET_DEFAULT},
  };
  // Each case passes its exact byte count rather than relying on a terminator, so embedded zero
  // bytes are examined too.
  for (const Case &c : cases) EXPECT_EQ(checkCharset(c.bytes.data(), (int)c.bytes.size()), c.expect) << c.why;
  // A null pointer with a nonzero length still gives the default charset.
  EXPECT_EQ(checkCharset(nullptr, 10), CHARSET_DEFAULT);
  EXPECT_EQ(checkCharset("\xE4\xB8\xAD", -1), CHARSET_UTF8);
}

TEST(CharsetDetect, local_text_is_decoded_only_when_not_utf8) {
  int len = 3;
  // Input that is already UTF-8 comes back as nullptr, meaning there is nothing to convert.
  EXPECT_EQ(LocalToUnicode8("\xE4\xB8\xAD", &len), nullptr);
  len = 2;
  // The two GB bytes decode to three UTF-8 bytes, and len is rewritten from 2 to 3; the caller
  // frees the result.
  char *out = LocalToUnicode8("\xD6\xD0", &len);
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out, "\xE4\xB8\xAD");
  EXPECT_EQ(len, 3);
  free(out);
  len = 3;
  // The reverse direction turns the same three UTF-8 bytes back into the two GB bytes.
  out = LocalFromUnicode8("\xE4\xB8\xAD", &len);
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out, "\xD6\xD0");
  free(out);
}
