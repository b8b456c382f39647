// String helpers.
//
// Case groups:
//   1. allocation and duplication
//   2. white space
//   3. strtod_inner against the C library's strtod
//   4. case-insensitive comparison against strncasecmp
#include <gtest/gtest.h>
#include <strings.h>

#include <cmath>
#include <string>

#include "windowing/text/strutil.h"

// 1.
TEST(StringHelpers, allocation_and_copies) {
  // sdlui_calloc must hand back a zero-filled block that free releases; a size of zero or below
  // gives null instead of a block.
  unsigned char *block = static_cast<unsigned char *>(sdlui_calloc(64));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(block[i], 0);
  free(block);
  EXPECT_EQ(sdlui_calloc(0), nullptr);
  EXPECT_EQ(sdlui_calloc(-5), nullptr);

  // At most n bytes are copied and the copy is always terminated; a limit past the source's end,
  // such as 10 for "ab", stops at the source's NUL.
  char *s = strndup_inner("abcdef", 3);
  EXPECT_STREQ(s, "abc");
  free(s);
  s = strndup_inner("ab", 10);
  EXPECT_STREQ(s, "ab");
  free(s);
  s = strdup_inner("xyz");
  EXPECT_STREQ(s, "xyz");
  // strlwr_inner lowers in place and returns its argument, so the result can be compared directly.
  EXPECT_STREQ(strlwr_inner(s), "xyz");
  free(s);
  // A writable array is needed because strlwr_inner changes the bytes in place.
  char mixed[] = "AbC\xC3\x89z";
  EXPECT_STREQ(strlwr_inner(mixed), "abc\xC3\x89z");  // non-ASCII untouched
  // The result is a fresh allocation the caller frees; a null first part counts as empty.
  s = mystrcat_inner("ab", "cd");
  EXPECT_STREQ(s, "abcd");
  free(s);
  s = mystrcat_inner(nullptr, "cd");
  EXPECT_STREQ(s, "cd");
  free(s);
  // Filling dest with 'x' first makes a missing terminator show up as trailing x's.
  char dest[8];
  memset(dest, 'x', sizeof dest);
  EXPECT_STREQ(mystrncpy_inner(dest, "abcdef", 4), "abcd");
  // dest still holds "abcd" here, so "ab" only matches if the shorter copy is terminated.
  EXPECT_STREQ(mystrncpy_inner(dest, "ab", 4), "ab");
  EXPECT_EQ(strdup_inner(nullptr), nullptr);
  EXPECT_EQ(toRoman(4), nullptr);
  EXPECT_TRUE(isDigit('0') && isDigit('9') && !isDigit('a') && !isDigit('/'));
}

// 2.
TEST(StringHelpers, white_space) {
  struct Case {
    const char *in, *stripped, *simplified;
  } cases[] = {
      {"  a  b  ", "a  b", "a b"},
      {"\t a\t\n b \r", "a\t\n b", "a\tb"},
      {"", "", ""},
      {"   ", "", ""},
      {"abc", "abc", "abc"},
      {" \xE4\xB8\xAD  \xE6\x96\x87 ", "\xE4\xB8\xAD  \xE6\x96\x87", "\xE4\xB8\xAD \xE6\x96\x87"},
  };
  for (const Case &c : cases) {
    // Both helpers edit their argument in place, so each gets its own writable copy of the
    // literal.
    std::string a = c.in, b = c.in;
    EXPECT_STREQ(stripWhiteSpace(&a[0]), c.stripped) << c.in;
    EXPECT_STREQ(simplifyWhiteSpace(&b[0]), c.simplified) << c.in;
  }
  EXPECT_EQ(stripWhiteSpace(nullptr), nullptr);
}

// 3.
TEST(StringHelpers, strtod_matches_the_c_library) {
  // The end must stop before an 'e' with no digits after it ("1e", "3em", "1e+"); zero mantissas
  // with huge exponents must give zero, and "1e400" must overflow.
  const char *inputs[] = {"0",     "12",     "-12.5",    "+3.25",  "  42abc", ".5",       "5.",
                          "1e3",   "1E-3",   "2.5e+2x",  "1e",     "3em",     "1e+",      "-0.125e1",
                          "123456789012", "0.1",  "1e-300", "7e22", "abc",    "",         "-",
                          ".",     "e5",     " \t9",  "0e400",  "-0e999", "0.000e400", "1e400"};
  for (const char *in : inputs) {
    char *endOurs, *endLibc;
    const double ours = strtod_inner(in, &endOurs);
    const double libc = strtod(in, &endLibc);
    EXPECT_EQ(endOurs - in, endLibc - in) << in;
    EXPECT_FALSE(std::isnan(ours)) << in;
    // Zero results are compared as 0.0, which also accepts -0.0; infinities must match with their
    // sign; any other value must agree within a relative 1e-14.
    if (libc == 0)
      EXPECT_EQ(ours, 0.0) << in;
    else if (std::isinf(libc))
      EXPECT_EQ(ours, libc) << in;
    else
      EXPECT_NEAR(ours / libc, 1.0, 1e-14) << in;
  }
  char *end;
  EXPECT_EQ(strtod_inner(nullptr, &end), 0.0);
}

// 4.
TEST(StringHelpers, case_insensitive_compare) {
  const char *pairs[][2] = {{"abc", "ABC"}, {"abc", "abd"}, {"abd", "ABC"}, {"ab", "abc"}, {"", ""}, {"Zeta", "zetA!"}};
  for (auto &p : pairs) {
    // With n = 0 every pair is equal; n = 2 stops before the third character where "abc" and "abd"
    // differ.
    for (int n : {0, 2, 3, 10}) {
      const int ours = mystrncasecmp_inner(p[0], p[1], n), libc = strncasecmp(p[0], p[1], (size_t)n);
      // Only signs are compared, since strncasecmp's magnitude is not fixed.
      EXPECT_EQ((ours > 0) - (ours < 0), (libc > 0) - (libc < 0)) << p[0] << " " << p[1] << " " << n;
    }
  }
}
