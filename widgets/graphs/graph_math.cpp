// Trend and XY graph arithmetic (see graph_math.h).
#include "widgets/graphs/graph_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/registers.h"

namespace graph {

namespace {
constexpr double kPixelLimit = 30000.0;  // beyond any screen, inside 16-bit coordinates
constexpr int kRecordTimeBytes = 4;
}  // namespace

int ToPixel(double v) {
  // NaN fails `v > 0`, so it maps to -30000, while +infinity maps to +30000.
  if (!std::isfinite(v)) return v > 0 ? static_cast<int>(kPixelLimit) : -static_cast<int>(kPixelLimit);
  return static_cast<int>(std::lround(std::clamp(v, -kPixelLimit, kPixelLimit)));
}

int TrendPoints(int timeSpanMs, int periodMs) {
  if (timeSpanMs <= 0 || periodMs <= 0) return 0;
  // Integer division truncates: a 60500 ms span at a 1000 ms period gives 60 points.
  return std::min(timeSpanMs / periodMs, kMaxTrendPoints);
}

int TrendX(int i, int n, int points, int left, int width) {
  // With fewer than two points there is no spacing to divide by, so the single record sits at the
  // right edge.
  if (points < 2) return left + width;
  // With n below points the curve stops short of the right edge: n=3, points=5, width 100 puts the
  // newest record at left+50.
  return ToPixel(left + static_cast<double>(n - 1 - i) * width / (points - 1));
}

bool DrawableRange(double min, double max) { return std::isfinite(min) && std::isfinite(max) && min < max; }

int TrendY(double v, double min, double max, int bottom, int height) {
  if (!DrawableRange(min, max)) return bottom;
  return ToPixel(bottom - (v - min) * (height - 2) / (max - min));
}

int XYX(int k, int count, int left, int width) {
  if (count < 2) return left;
  return ToPixel(left + static_cast<double>(k) * width / (count - 1));
}

int XYY(double v, double ymin, double ymax, int top, int height) {
  if (!DrawableRange(ymin, ymax)) return top + height - 1;
  const int y = ToPixel(top + (ymax - v) * height / (ymax - ymin));
  // v equal to ymin lands on top+height and is pulled up to the last row.
  return y >= top + height ? top + height - 1 : y;
}

double SampleChannelValue(const uint8_t *record, int recordLength, int channel, int size, int type) {
  if (!record || channel < 0 || size <= 0 || size > 8) return 0.0;
  // Values follow the time stamp: channel 2 of size 4 starts at byte 12, and must end within
  // recordLength.
  const long at = kRecordTimeBytes + static_cast<long>(channel) * size;
  if (at + size > recordLength) return 0.0;
  // The zeroed 8-byte copy leaves the unused high bytes at zero when size is under 8.
  uint8_t one[8] = {0};
  memcpy(one, record + at, static_cast<size_t>(size));
  return PanelStdToDouble(type, one);
}

}  // namespace graph
