// The arithmetic of the trend and XY graphs, free of drawing: points shown,
// record and value positions, and reading channel values out of sample
// records.
//
// Every function is defined for every input: fewer than two points, an empty
// or reversed value range and values far outside it give defined pixel
// positions (never a division by zero or an integer overflow).
#pragma once

#include <stdint.h>

namespace graph {

// Largest number of points a trend keeps per channel (the plot is never
// wider than this many pixels).
constexpr int kMaxTrendPoints = 4096;

// Points a trend shows: time span / period, at most kMaxTrendPoints; 0 for
// a period or span that is not positive.
int TrendPoints(int timeSpanMs, int periodMs);
// x of record i (0 the newest) of n records on a plot of `points` points:
// left + (n - 1 - i) x width / (points - 1).
int TrendX(int i, int n, int points, int left, int width);
// y of value v on a plot from `bottom` upwards over `height` pixels for the
// range min .. max: bottom - (v - min) x (height - 2) / (max - min).
int TrendY(double v, double min, double max, int bottom, int height);
// XY graph: x of point k of count over width, y of value in ymin .. ymax
// (top = ymax), one pixel up when it would fall on the bottom edge.
int XYX(int k, int count, int left, int width);
int XYY(double v, double ymin, double ymax, int top, int height);
// A range a channel can be drawn over: finite and min below max.
bool DrawableRange(double min, double max);
// Pixel coordinate of a double, limited to what the drawing calls take.
int ToPixel(double v);

// Channel `channel` of a sample record (time stamp first, then channels of
// `size` bytes of standard type `type`) as a number.
double SampleChannelValue(const uint8_t *record, int recordLength, int channel, int size, int type);

}  // namespace graph
