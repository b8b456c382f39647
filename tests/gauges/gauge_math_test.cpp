// Gauge and chart arithmetic.
//
// 1. Circle attributes: sweeps, full circles, directions, arc spans.
// 2. Fractions and clamping: empty, reversed and non-numeric ranges.
// 3. Meter ticks and labels, including counts that would divide by zero.
// 4. Pie spans: always 360 in total; zero, negative and non-numeric values.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "widgets/gauges/gauge_math.h"

using namespace gauge;

namespace {

// The four values go in the order MakeCircleAttr takes them: direction, flag, start, end.
CircleAttr Attr(int dir, int flag, int start, int end) {
  const int v[4] = {dir, flag, start, end};
  return MakeCircleAttr(v, 4);
}

// ---- 1 ----
TEST(GaugeMath, SweepsOfCircleAttributes) {
  // Clockwise from 225 to 135 passes 360, giving 135 + 135 = 270. Counter-clockwise from 0 to 90
  // takes the long way, 270. Flag 0, equal ends and a 720-degree span each give a full circle.
  const struct {
    int dir, flag, start, end, sweep;
  } cases[] = {
      {0, 1, 225, 135, 270}, {0, 0, 90, 0, 360},  {1, 1, 135, 225, 270}, {0, 1, 0, 90, 90},
      {1, 1, 0, 90, 270},    {0, 1, 10, 10, 360}, {0, 1, -90, 90, 180},  {0, 1, 0, 720, 360},
  };
  for (const auto &c : cases) {
    const CircleAttr a = Attr(c.dir, c.flag, c.start, c.end);
    EXPECT_EQ(Sweep(a), c.sweep) << c.dir << "," << c.flag << "," << c.start << "," << c.end;
    EXPECT_EQ(IsFullCircle(a), c.sweep == 360);
  }
  EXPECT_EQ(Sweep(MakeCircleAttr(nullptr, 0)), 360) << "no attribute: a full circle";
}

TEST(GaugeMath, AnglesFollowTheDirection) {
  // 90 degrees along the sweep is 225 + 90 = 315 clockwise and 135 - 90 = 45 counter-clockwise.
  EXPECT_DOUBLE_EQ(AngleAlong(Attr(0, 1, 225, 135), 90), 315);
  EXPECT_DOUBLE_EQ(AngleAlong(Attr(1, 1, 135, 225), 90), 45);
  double start, sweep;
  // Values 10 to 40 along the arc start at 225 + 10 = 235. Counter-clockwise, the span is reported
  // from its clockwise-first end, 135 - 40 = 95, with the same 30-degree sweep.
  ArcSpan(Attr(0, 1, 225, 135), 10, 40, &start, &sweep);
  EXPECT_DOUBLE_EQ(start, 235);
  EXPECT_DOUBLE_EQ(sweep, 30);
  ArcSpan(Attr(1, 1, 135, 225), 40, 10, &start, &sweep);  // counter-clockwise, either order
  EXPECT_DOUBLE_EQ(start, 95);
  EXPECT_DOUBLE_EQ(sweep, 30);
  // Angles run clockwise from 12 o'clock and y grows downward, so 0 degrees at radius 50 gives y
  // 100 - 50.
  const Point p = PointAt(100, 100, 90, 50);  // 3 o'clock
  EXPECT_EQ(p.x, 150);
  EXPECT_EQ(p.y, 100);
  const Point q = PointAt(100, 100, 0, 50);  // 12 o'clock
  EXPECT_EQ(q.x, 100);
  EXPECT_EQ(q.y, 50);
}

// ---- 2 ----
TEST(GaugeMath, FractionsNeverDivideByZero) {
  // Fractions are clamped to 0..1. A reversed range counts from lo, so (25 - 100) / (0 - 100) =
  // 0.75. An equal range, a NaN or infinite value, or a NaN limit give 0.
  const struct {
    double v, lo, hi, f;
  } cases[] = {
      {50, 0, 100, 0.5}, {-5, 0, 100, 0}, {500, 0, 100, 1}, {7, 7, 7, 0},
      {25, 100, 0, 0.75}, {NAN, 0, 100, 0}, {INFINITY, 0, 100, 0}, {5, 0, NAN, 0},
  };
  for (const auto &c : cases) EXPECT_DOUBLE_EQ(Fraction(c.v, c.lo, c.hi), c.f) << c.v << " in " << c.lo << ".." << c.hi;
  // With reversed limits 150 is clamped to 100, and NaN goes to the lower limit.
  EXPECT_DOUBLE_EQ(Clamp(150, 100, 0), 100) << "reversed limits";
  EXPECT_DOUBLE_EQ(Clamp(NAN, 0, 10), 0);
  EXPECT_DOUBLE_EQ(Clamp(-3, 0, 10), 0);
}

// ---- 3 ----
TEST(GaugeMath, MeterTicksAndLabels) {
  // A full circle has M x (N + 1) = 5 x 5 = 25 ticks, 360 / 25 = 14.4 apart. The arc has 4 x 5 + 6
  // = 26 ticks, 270 / 25 = 10.8 apart, and a label every 5th tick. Non-positive majors or negative
  // minors give no ticks at all.
  const struct {
    int majors, minors, sweep;
    bool full;
    int count;
    double spacing;
    int divisor;
  } cases[] = {
      {5, 4, 360, true, 25, 14.4, 5},   // full circle: M x (N + 1)
      {6, 4, 270, false, 26, 10.8, 5},  // arc: N x (M - 1) + M, sweep / (count - 1)
      {1, 0, 270, false, 1, 0, 0},      // one tick: no spacing, label min
      {1, 3, 270, false, 1, 0, 0},
      {0, 4, 270, false, 0, 0, 0},      // no divisions: nothing
      {-2, 4, 360, true, 0, 0, 0},
      {4, -1, 360, true, 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.majors) + "x" + std::to_string(c.minors));
    const TickLayout t = MeterTicks(c.majors, c.minors, c.sweep, c.full);
    EXPECT_EQ(t.count, c.count);
    EXPECT_NEAR(t.spacing, c.spacing, 1e-9);
    EXPECT_EQ(t.labelDivisor, c.divisor);
    // The label stays finite even when count or divisor is 0.
    EXPECT_TRUE(std::isfinite(MeterLabelValue(t, 1, 0, 100)));
  }
  const TickLayout arc = MeterTicks(6, 4, 270, false);
  // On the 6-major arc, label 0 is the minimum and label 5 the maximum.
  EXPECT_DOUBLE_EQ(MeterLabelValue(arc, 0, 0, 100), 0);
  EXPECT_DOUBLE_EQ(MeterLabelValue(arc, 5, 0, 100), 100);
  EXPECT_DOUBLE_EQ(MeterLabelValue(MeterTicks(1, 0, 270, false), 0, 20, 80), 20);
}

// ---- 4 ----
TEST(GaugeMath, PieSpansAlwaysFillTheCircle) {
  // Negative shares count as 0 while some share is positive, and all non-positive shares split
  // evenly. A NaN counts as 0. Seven equal shares are 51.43 each, so the 3 degrees left over go to
  // the first three sectors.
  const struct {
    std::vector<double> values;
    std::vector<int> spans;
  } cases[] = {
      {{1, 1, 1}, {120, 120, 120}},
      {{0, 0, 0}, {120, 120, 120}},
      {{-1, -2, -3}, {120, 120, 120}},
      {{2, -5, 2}, {180, 0, 180}},
      {{1, 1, 1, 1, 1, 1, 1}, {52, 52, 52, 51, 51, 51, 51}},
      {{1, 2}, {120, 240}},
      {{NAN, 1}, {0, 360}},
      {{5}, {360}},
      {{1e300, 1e300}, {180, 180}},
  };
  for (const auto &c : cases) {
    const std::vector<int> s = PieSpans(c.values);
    EXPECT_EQ(s, c.spans);
    EXPECT_EQ(std::accumulate(s.begin(), s.end(), 0), 360);
  }
  // Many small shares: rounding each would overshoot or fall short of 360.
  for (int n : {3, 7, 11, 13, 49, 64, 361, 400}) {
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = 1.0 + (i % 3);
    const std::vector<int> s = PieSpans(v);
    EXPECT_EQ(std::accumulate(s.begin(), s.end(), 0), 360) << n << " sectors";
    for (int x : s) EXPECT_GE(x, 0);
  }
  EXPECT_TRUE(PieSpans({}).empty());
}

}  // namespace
