// The slider's mapping between values and knob positions along its track,
// for the four directions (0 increasing right, 1 left, 2 down, 3 up).
//
// Every function is defined for every input: a track of zero or negative
// length or a zero range leaves the knob at the low end and the value at the
// low limit; NaN values become the low limit; negative limits and values
// round half away from zero like positive ones.
#pragma once

#include "runtime/platform/panel_api.h"

struct SliderGeometry {
  int direction;     // 0-3 (other values: 0)
  int track;         // track length in pixels; <= 0: no travel
  int half;          // knob half-width
  double low;        // low limit
  double range;      // high - low (1.0 when the limits are reversed)
  int decimals;      // decimals written (fraction digits of the scale text, at most 15)
  double scale;      // value step of the knob, 0 none
  double rollValue;  // value step per roll tick, 0 none
  double scalePx;    // scale in pixels (0 when there is no travel)
  double rollPx;     // roll step in pixels (0 when there is no travel)
};

// Fraction digits of a decimal text ("0.25" -> 2, "1e-3" -> 3, "5" -> 0), at most 15.
PANEL_API int SliderDecimals(const char *text);
PANEL_API void SliderInit(SliderGeometry *g, int direction, int clientW, int clientH, int knobWidth, double low, double high,
                const char *scaleText, double rollValue);
PANEL_API double SliderClamp(const SliderGeometry &g, double value);
// Knob centre in pixels along the track for a value.
PANEL_API int SliderCentreFromValue(const SliderGeometry &g, double value);
// Value for a knob centre.
PANEL_API double SliderValueFromCentre(const SliderGeometry &g, int centre);
// Value for a touch at pixel p along the track: the end beyond either end,
// else the touched value in whole scale steps from the low limit.
PANEL_API double SliderValueAtTouch(const SliderGeometry &g, int p);
// One roll step from value toward the touch at p (no step on the knob; stops at the ends).
PANEL_API double SliderRollToward(const SliderGeometry &g, double value, int p);
