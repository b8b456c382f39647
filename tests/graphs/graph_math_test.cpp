// Trend and XY graph arithmetic: points shown, record and value positions,
// degenerate inputs that would divide by zero or overflow, and channel
// values out of sample records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/registers.h"
#include "widgets/graphs/graph_math.h"

using namespace graph;

namespace {

TEST(GraphMath, TrendPointsAndPositions) {
  EXPECT_EQ(TrendPoints(60000, 1000), 60);
  EXPECT_EQ(TrendPoints(500, 1000), 0);
  EXPECT_EQ(TrendPoints(60000, 0), 0);
  EXPECT_EQ(TrendPoints(-5, 1000), 0);
  EXPECT_EQ(TrendPoints(2000000000, 1), kMaxTrendPoints);
  // 10 points over 90 pixels: the newest of a full plot at the right edge.
  EXPECT_EQ(TrendX(0, 10, 10, 5, 90), 95);
  EXPECT_EQ(TrendX(9, 10, 10, 5, 90), 5);
  // A partly filled plot starts at the left: index i of count points sits at left + (count - 1 -
  // i) * w / (full - 1), so 5 + 3 * 90 / 9 = 35 for the newest of four.
  EXPECT_EQ(TrendX(0, 4, 10, 5, 90), 35);
  EXPECT_EQ(TrendX(0, 1, 1, 5, 90), 95) << "one point: no division by zero";
  // The value maps to bottom - v * (h - 2) / range, so 100 gives 200 - 100 * 100 / 100 = 100.
  EXPECT_EQ(TrendY(0, 0, 100, 200, 102), 200);
  EXPECT_EQ(TrendY(100, 0, 100, 200, 102), 100);
  EXPECT_EQ(TrendY(50, 50, 50, 200, 102), 200) << "empty range";
  // Infinite and NaN values both clip to the same finite sentinel.
  EXPECT_EQ(TrendY(1e300, 0, 100, 200, 102), -30000) << "far above: a clipped, finite position";
  EXPECT_EQ(TrendY(NAN, 0, 100, 200, 102), -30000);
}

TEST(GraphMath, XYPositions) {
  EXPECT_EQ(XYX(0, 5, 1, 100), 1);
  EXPECT_EQ(XYX(4, 5, 1, 100), 101);
  EXPECT_EQ(XYX(0, 1, 1, 100), 1) << "one point";
  EXPECT_EQ(XYY(100, 0, 100, 1, 100), 1);
  // A value of 0 maps to 1 + 100 = 101, which is clamped to the last row, 100.
  EXPECT_EQ(XYY(0, 0, 100, 1, 100), 100) << "never on the bottom edge";
  EXPECT_EQ(XYY(50, 0, 100, 1, 100), 51);
  EXPECT_EQ(XYY(5, 7, 7, 1, 100), 100) << "empty range";
  // A range is drawable only when lo < hi and both ends are finite.
  EXPECT_FALSE(DrawableRange(3, 3));
  EXPECT_FALSE(DrawableRange(5, 3));
  EXPECT_FALSE(DrawableRange(0, INFINITY));
  EXPECT_TRUE(DrawableRange(-1, 1));
}

TEST(GraphMath, ChannelValuesOfSampleRecords) {
  // A 4-byte header comes first, then channel k at offset 4 + k * size.
  uint8_t rec[4 + 3 * 8] = {0};
  const double d[3] = {1.5, -2.25, 1e10};
  memcpy(rec + 4, d, sizeof d);
  EXPECT_DOUBLE_EQ(SampleChannelValue(rec, sizeof rec, 1, 8, STD_DOUBLE), -2.25);
  EXPECT_DOUBLE_EQ(SampleChannelValue(rec, sizeof rec, 2, 8, STD_DOUBLE), 1e10);
  // Channel 3 would end at byte 36, past the 28-byte record, so it reads 0.
  EXPECT_DOUBLE_EQ(SampleChannelValue(rec, sizeof rec, 3, 8, STD_DOUBLE), 0) << "past the record";
  EXPECT_DOUBLE_EQ(SampleChannelValue(rec, sizeof rec, -1, 8, STD_DOUBLE), 0);
  const int16_t s[2] = {-7, 300};
  memcpy(rec + 4, s, sizeof s);
  // A record length of 8 covers the header and both int16 channels.
  EXPECT_DOUBLE_EQ(SampleChannelValue(rec, 8, 0, 2, STD_INT16), -7);
  EXPECT_DOUBLE_EQ(SampleChannelValue(rec, 8, 1, 2, STD_INT16), 300);
}

}  // namespace
