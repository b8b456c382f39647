// Gauge and chart arithmetic (see gauge_math.h).
#include "widgets/gauges/gauge_math.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace gauge {

namespace {
// Pi for the degree-to-radian conversions below.
constexpr double kPi = 3.14159265358979323846;

// C++ % keeps the sign of the left operand, so -30 % 360 is -30; adding 360 and taking % again
// gives 330, and 400 gives 40.
int Mod360(int a) { return ((a % 360) + 360) % 360; }
}  // namespace

// Fields beyond count keep their defaults, so a short or empty list gives direction 0, no end flag
// and start 0.
CircleAttr MakeCircleAttr(const int *values, int count) {
  CircleAttr a;
  if (count > 0) a.direction = values[0];
  if (count > 1) a.hasEnd = values[1] != 0;
  if (count > 2) a.start = values[2];
  // Without the end flag or a fourth value, end equals start, which Sweep reads as a full
  // 360-degree circle.
  a.end = a.hasEnd && count > 3 ? values[3] : a.start;
  return a;
}

int Sweep(const CircleAttr &a) {
  // Direction 0 measures clockwise from start to end, any other value counter-clockwise; for
  // example, start 225 and end 135 give -90, so 270 clockwise, or 90 counter-clockwise.
  const int d = a.direction == 0 ? a.end - a.start : a.start - a.end;
  const int s = Mod360(d);
  // A difference that is a multiple of 360, equal ends included, counts as a whole circle rather
  // than an empty dial.
  return s == 0 ? 360 : s;
}

bool IsFullCircle(const CircleAttr &a) { return Sweep(a) == 360; }

double AngleAlong(const CircleAttr &a, double along) {
  // The result is not reduced to 0 .. 360; start 300 plus 100 gives 400, which PointAt's sine and
  // cosine treat as 40.
  return a.direction == 0 ? a.start + along : a.start - along;
}

void ArcSpan(const CircleAttr &a, double from, double to, double *cwStart, double *cwSweep) {
  // On a counter-clockwise dial the clockwise arc begins at the far end: start 90, from 10 to 40,
  // gives cwStart 50 and sweep 30, covering 50 .. 80.
  const double lo = std::min(from, to), hi = std::max(from, to);
  *cwSweep = hi - lo;
  *cwStart = a.direction == 0 ? a.start + lo : a.start - hi;
}

double Fraction(double value, double min, double max) {
  if (!std::isfinite(value) || !std::isfinite(min) || !std::isfinite(max) || max == min) return 0.0;
  // A reversed range needs no special case: min 100, max 0, value 25 gives (25 - 100) / (0 - 100)
  // = 0.75.
  const double f = (value - min) / (max - min);
  return std::clamp(f, 0.0, 1.0);
}

double Clamp(double value, double lo, double hi) {
  // Swapping first makes lo the smaller bound, so a non-number always maps to the lower end.
  if (hi < lo) std::swap(lo, hi);
  if (!std::isfinite(value)) return lo;
  return std::clamp(value, lo, hi);
}

Point PointAt(double cx, double cy, double angleDeg, double r) {
  const double rad = angleDeg * kPi / 180.0;
  // Sine feeds x and minus cosine feeds y because 0 degrees is straight up and screen y grows
  // downwards; 90 degrees gives (cx + r, cy).
  return Point{static_cast<int>(std::lround(cx + std::sin(rad) * r)), static_cast<int>(std::lround(cy - std::cos(rad) * r))};
}

// On a full circle the last tick would land on the first, so majors * (minors + 1) ticks share 360
// degrees: 4 majors and 1 minor give 8 ticks 45 degrees apart. Otherwise majors counts the major
// ticks including both ends: 5 majors and 1 minor give 9 ticks over sweep / 8.
TickLayout MeterTicks(int majors, int minors, int sweep, bool fullCircle) {
  TickLayout t;
  if (majors <= 0 || minors < 0 || sweep <= 0) return t;
  t.majorEvery = minors + 1;
  if (fullCircle) {
    t.count = majors * (minors + 1);
    t.spacing = 360.0 / t.count;
    t.labelDivisor = majors;
  } else {
    t.count = minors * (majors - 1) + majors;
    t.spacing = t.count > 1 ? static_cast<double>(sweep) / (t.count - 1) : 0.0;
    t.labelDivisor = majors - 1;
  }
  return t;
}

double MeterLabelValue(const TickLayout &t, int majorIndex, double min, double max) {
  if (t.labelDivisor <= 0) return min;
  // With 5 majors on a partial dial the divisor is 4, so over 0 .. 100 major 2 reads 50; a full
  // circle with 4 majors reads 0, 25, 50 and 75, since 100 would share the first tick.
  return min + majorIndex * (max - min) / t.labelDivisor;
}

std::vector<int> PieSpans(const std::vector<double> &values) {
  const size_t n = values.size();
  std::vector<int> spans(n, 0);
  if (n == 0) return spans;
  std::vector<double> w(n);
  // Negative, infinite and NaN weights count 0.
  for (size_t i = 0; i < n; ++i) w[i] = std::isfinite(values[i]) && values[i] > 0 ? values[i] : 0.0;
  double sum = std::accumulate(w.begin(), w.end(), 0.0);
  // A zero sum, or one that overflowed to infinity, falls back to equal weights.
  if (!(sum > 0) || !std::isfinite(sum)) {
    std::fill(w.begin(), w.end(), 1.0);
    sum = static_cast<double>(n);
  }
  // Whole degrees first, then the leftover degrees to the largest remainders.
  std::vector<double> rest(n);
  int given = 0;
  for (size_t i = 0; i < n; ++i) {
    // Worked example for weights 1, 2, 4: the exact shares are 51.43, 102.86 and 205.71, the
    // floors sum to 358, and the two leftover degrees go to the sectors with remainders .86 and
    // .71, giving 51, 103 and 206.
    const double exact = w[i] * 360.0 / sum;
    spans[i] = static_cast<int>(std::floor(exact));
    rest[i] = exact - spans[i];
    given += spans[i];
  }
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  // A stable sort keeps equal remainders in index order, so ties favour earlier sectors.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rest[a] > rest[b]; });
  // The index k wraps around to the first sector if more degrees are left over than there are
  // sectors.
  for (size_t k = 0; given < 360; k = (k + 1) % n, ++given) ++spans[order[k]];
  return spans;
}

}  // namespace gauge
