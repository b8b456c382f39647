// The arithmetic of the gauges and charts, free of drawing: circle
// attributes and sweeps, value-to-angle and value-to-length mapping, meter
// tick layout and labels, pie sector spans.
//
// Every function is defined for every input: an empty or reversed range,
// zero or negative counts and non-finite values give a defined result (the
// start of the scale, no ticks, equal sectors) instead of a division by zero.
// Angles are degrees measured from 12 o'clock, clockwise.
#pragma once

#include <vector>

namespace gauge {

// "circleattr": direction (0 clockwise), end-angle flag, start, end.
struct CircleAttr {
  int direction = 0;
  bool hasEnd = false;
  int start = 0;
  int end = 0;
};

CircleAttr MakeCircleAttr(const int *values, int count);
// Degrees covered, 1 .. 360 (360 for a full circle).
int Sweep(const CircleAttr &a);
bool IsFullCircle(const CircleAttr &a);
// The angle reached after `along` degrees from the start in the dial's direction.
double AngleAlong(const CircleAttr &a, double along);
// Start angle and clockwise sweep of the arc from `from` to `to` degrees
// along the dial (either order), ready for a clockwise sector call.
void ArcSpan(const CircleAttr &a, double from, double to, double *cwStart, double *cwSweep);

// Position of value in min .. max as 0 .. 1; 0 for an empty range or a value
// that is not a number; a reversed range is read the other way round.
double Fraction(double value, double min, double max);
// value limited to the range (either order); non-numbers become the lower end.
double Clamp(double value, double lo, double hi);

// Point at angle (degrees) and radius around (cx, cy), rounded to pixels.
struct Point {
  int x, y;
};
Point PointAt(double cx, double cy, double angleDeg, double r);

// Meter scale: ticks of a dial with M major divisions, N minor ticks per
// division. count 0 when there is nothing to draw.
struct TickLayout {
  int count = 0;          // ticks
  double spacing = 0;     // degrees between neighbours
  int majorEvery = 1;     // every majorEvery-th tick, from the first, is major
  int labelDivisor = 0;   // major tick k shows min + k * (max - min) / labelDivisor (0: min)
};
TickLayout MeterTicks(int majors, int minors, int sweep, bool fullCircle);
double MeterLabelValue(const TickLayout &t, int majorIndex, double min, double max);

// Whole-degree spans of the pie sectors: always summing to 360 (largest
// remainders get the leftover degrees). Negative and non-numeric values
// count 0; when nothing positive is left every sector counts 1.
std::vector<int> PieSpans(const std::vector<double> &values);

}  // namespace gauge
