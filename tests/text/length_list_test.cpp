// Typed length lists.
//
// Case groups:
//   1. parsing single lengths
//   2. lists and their resolution to pixels
//   3. single-length widths
#include <gtest/gtest.h>

#include <vector>

#include "windowing/text/strutil.h"

// 1.
TEST(LengthList, parse_single_lengths) {
  // Values clamp to the 16-bit signed range: 99999 gives 32767 and -1e400* gives -32768. A bare
  // "*" is relative 1, and "px" and surrounding spaces are accepted.
  struct Case {
    const char *in;
    TPLType type;
    int value;
  } cases[] = {{"50%", LPercent, 50}, {"3*", LRelative, 3}, {"120", LFixed, 120}, {"*", LRelative, 1},
               {" 7 ", LFixed, 7},    {"12px", LFixed, 12}, {"-4", LFixed, -4},  {"99999", LFixed, 32767},
               {"0e400%", LPercent, 0}, {"1e400", LFixed, 32767}, {"-1e400*", LRelative, -32768}};  // found by fuzzing
  for (const Case &c : cases) {
    const TYPEDLEN l = strParseLength(c.in);
    EXPECT_EQ(TYPEDLEN_TYPE(l), c.type) << c.in;
    EXPECT_EQ(TYPEDLEN_VALUE(l), c.value) << c.in;
  }
  // Every bad input, null included, gives the whole packed value 0.
  for (const char *bad : std::initializer_list<const char *>{"", "abc", "%", "*x", nullptr}) EXPECT_EQ(strParseLength(bad), 0) << (bad ? bad : "null");
}

// 2.
TEST(LengthList, lists_resolve_to_pixels) {
  TYPEDLEN *l = toLengthList("100, 20%, *, 2*");
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(LengthsLen(l), 4);
  int *w = ToFixedLengthList(l, 4, 400);
  ASSERT_NE(w, nullptr);
  // With 400: fixed 100, 20% of 400 = 80, and the remaining 220 splits 1:2 with truncation into 73
  // and 146.
  EXPECT_EQ(std::vector<int>(w, w + 4), (std::vector<int>{100, 80, 73, 146}));
  free(w);
  w = ToFixedLengthList(l, 6, 400);  // asking for more than the list holds
  // Entries past the list's end come back as 0.
  EXPECT_EQ(std::vector<int>(w, w + 6), (std::vector<int>{100, 80, 73, 146, 0, 0}));
  free(w);
  w = ToFixedLengthList(l, 4, 150);  // nothing left for the relative entries
  // With 150: 100 + 30 leaves 20, which gives 20/3 = 6 and 40/3 = 13.
  EXPECT_EQ(std::vector<int>(w, w + 4), (std::vector<int>{100, 30, 6, 13}));
  free(w);
  w = ToFixedLengthList(l, 4, 100);
  // 100 + 20 already exceeds 100, so the relative entries get 0.
  EXPECT_EQ(std::vector<int>(w, w + 4), (std::vector<int>{100, 20, 0, 0}));
  free(w);
  free(l);

  // Commas, tabs and spaces all separate, and the empty field between commas is dropped, giving 3.
  l = toLengthList("  10 ,,20\t30  ");
  EXPECT_EQ(LengthsLen(l), 3);
  free(l);
  // An empty string gives a non-null list of length 0, while null gives null and length -1.
  l = toLengthList("");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(LengthsLen(l), 0);
  free(l);
  EXPECT_EQ(toLengthList(nullptr), nullptr);
  EXPECT_EQ(LengthsLen(nullptr), -1);
  EXPECT_EQ(ToFixedLengthList(nullptr, 3, 100), nullptr);
}

// 3.
TEST(LengthList, single_widths) {
  // Percent is taken of 200, fixed stays as is and variable takes all 200. Relative has no width
  // (-1) but a minimum width of 0.
  EXPECT_EQ(TypedlenWidth(TYPEDLEN_MAKE(LPercent, 25), 200), 50);
  EXPECT_EQ(TypedlenWidth(TYPEDLEN_MAKE(LFixed, 33), 200), 33);
  EXPECT_EQ(TypedlenWidth(TYPEDLEN_MAKE(LVariable, 0), 200), 200);
  EXPECT_EQ(TypedlenWidth(TYPEDLEN_MAKE(LRelative, 2), 200), -1);
  EXPECT_EQ(TypedlenMinWidth(TYPEDLEN_MAKE(LPercent, 25), 200), 50);
  EXPECT_EQ(TypedlenMinWidth(TYPEDLEN_MAKE(LFixed, 33), 200), 33);
  EXPECT_EQ(TypedlenMinWidth(TYPEDLEN_MAKE(LRelative, 2), 200), 0);
}
