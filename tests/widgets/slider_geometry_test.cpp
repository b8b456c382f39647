// The slider's value <-> pixel mapping.
//
// 1. Decimals from the scale text.
// 2. Mapping in all four directions: ends, middle, round trip.
// 3. Touches in whole scale steps, beyond the ends, negative limits.
// 4. Degenerate sliders: zero range, zero or negative track, NaN.
// 5. Roll steps toward the touch, stopping at the ends.
#include <gtest/gtest.h>

#include <cmath>

#include "widgets/slider_geometry.h"

namespace {

// ---- 1 ----
TEST(SliderGeometry, DecimalsComeFromTheScaleText) {
  const struct {
    const char *text;
    int decimals;
  } cases[] = {{nullptr, 0}, {"1", 0}, {"0.25", 2}, {"0.5", 1}, {"-0.125", 3}, {"1e-3", 3}, {"2.5E-2", 3},
               {"0.00000000000000000001", 15}, {"10.", 0}};
  for (const auto &c : cases) EXPECT_EQ(SliderDecimals(c.text), c.decimals) << (c.text ? c.text : "null");
}

// ---- 2 ----
struct DirCase {
  int direction;
  int w, h;          // client size
  int lowEnd;        // centre at the low limit
  int highEnd;       // centre at the high limit
};

TEST(SliderGeometry, FourDirectionsMapEndsAndMiddle) {
  // Knob 20: half 10; track = length - 23; ends at 11 and track + 11.
  const DirCase cases[] = {{0, 223, 40, 11, 211}, {1, 223, 40, 211, 11}, {2, 40, 223, 11, 211}, {3, 40, 223, 211, 11}};
  for (const DirCase &c : cases) {
    SCOPED_TRACE(c.direction);
    SliderGeometry g;
    SliderInit(&g, c.direction, c.w, c.h, 20, 0, 100, "1", 0);
    EXPECT_EQ(g.track, 200);
    EXPECT_EQ(SliderCentreFromValue(g, 0), c.lowEnd);
    EXPECT_EQ(SliderCentreFromValue(g, 100), c.highEnd);
    EXPECT_EQ(SliderCentreFromValue(g, 50), 111);
    EXPECT_EQ(SliderCentreFromValue(g, 25), (c.lowEnd + 111) / 2);
    EXPECT_DOUBLE_EQ(SliderValueFromCentre(g, c.lowEnd), 0);
    EXPECT_DOUBLE_EQ(SliderValueFromCentre(g, c.highEnd), 100);
    for (int v = 0; v <= 100; v += 5) EXPECT_DOUBLE_EQ(SliderValueFromCentre(g, SliderCentreFromValue(g, v)), v);
    // Touches beyond either end put the knob at that end.
    EXPECT_DOUBLE_EQ(SliderValueAtTouch(g, -50), c.lowEnd < c.highEnd ? 0 : 100);
    EXPECT_DOUBLE_EQ(SliderValueAtTouch(g, 5000), c.lowEnd < c.highEnd ? 100 : 0);
  }
}

// ---- 3 ----
TEST(SliderGeometry, TouchesMoveInWholeScaleStepsFromTheLowLimit) {
  SliderGeometry g;
  SliderInit(&g, 0, 223, 40, 20, -10, 10, "0.25", 0);  // track 200, range 20: 10 px per unit
  EXPECT_EQ(g.decimals, 2);
  EXPECT_DOUBLE_EQ(SliderValueAtTouch(g, 111), 0);
  EXPECT_DOUBLE_EQ(SliderValueAtTouch(g, 112), 0);      // 0.1 -> 0
  EXPECT_DOUBLE_EQ(SliderValueAtTouch(g, 113), 0.25);   // 0.2 -> 0.25
  EXPECT_DOUBLE_EQ(SliderValueAtTouch(g, 108), -0.25);  // -0.3 -> -0.25
  EXPECT_DOUBLE_EQ(SliderValueAtTouch(g, 104), -0.75);  // -0.7 -> -0.75 (negative values round like positive)
  EXPECT_DOUBLE_EQ(SliderValueAtTouch(g, 11), -10);
  EXPECT_EQ(SliderCentreFromValue(g, -5), 61);
}

TEST(SliderGeometry, LargeDecimalCountsRoundWithoutDrift) {
  SliderGeometry g;
  SliderInit(&g, 0, 1023, 20, 20, 0, 1, "0.000001", 0);  // track 1000
  EXPECT_EQ(g.decimals, 6);
  const double v = SliderValueAtTouch(g, 11 + 333);
  EXPECT_DOUBLE_EQ(v, 0.333);
  EXPECT_EQ(v, std::round(v * 1e6) / 1e6);
}

// ---- 4 ----
TEST(SliderGeometry, DegenerateSlidersNeverDivideByZero) {
  const struct {
    const char *name;
    int w;
    int knob;
    double low, high;
  } cases[] = {{"zero range", 223, 20, 5, 5}, {"zero track", 23, 20, 0, 100}, {"negative track", 10, 20, 0, 100},
               {"zero both", 23, 20, 3, 3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SliderGeometry g;
    SliderInit(&g, 0, c.w, 40, c.knob, c.low, c.high, "1", 2);
    EXPECT_EQ(SliderCentreFromValue(g, 50), g.half + 1);
    EXPECT_DOUBLE_EQ(SliderValueFromCentre(g, 100), c.low);
    EXPECT_DOUBLE_EQ(SliderValueAtTouch(g, 100), c.low);
    EXPECT_TRUE(std::isfinite(SliderRollToward(g, c.low, 100)));
    EXPECT_EQ(g.scalePx, 0);
    EXPECT_EQ(g.rollPx, 0);
  }
  SliderGeometry g;
  SliderInit(&g, 0, 223, 40, 20, 10, 0, "1", 0);  // reversed limits: range 1
  EXPECT_DOUBLE_EQ(g.range, 1.0);
  EXPECT_DOUBLE_EQ(SliderClamp(g, NAN), 10);
}

// ---- 5 ----
TEST(SliderGeometry, RollStepsTowardTheTouchAndStopAtTheEnd) {
  SliderGeometry g;
  SliderInit(&g, 0, 223, 40, 20, 0, 100, "1", 10);
  double v = 50;
  v = SliderRollToward(g, v, 200);
  EXPECT_DOUBLE_EQ(v, 60);
  v = SliderRollToward(g, v, 20);
  EXPECT_DOUBLE_EQ(v, 50);
  EXPECT_DOUBLE_EQ(SliderRollToward(g, v, SliderCentreFromValue(g, v) + 3), 50);  // on the knob: stays
  for (int i = 0; i < 20; ++i) v = SliderRollToward(g, v, 5000);
  EXPECT_DOUBLE_EQ(v, 100);
  SliderInit(&g, 1, 223, 40, 20, 0, 100, "1", 10);  // increasing left: touching right lowers
  EXPECT_DOUBLE_EQ(SliderRollToward(g, 50, 200), 40);
}

}  // namespace
