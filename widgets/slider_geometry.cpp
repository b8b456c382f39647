// The slider's value <-> pixel mapping (see slider_geometry.h).
//
// Pure arithmetic: never touches a register or a window.
#include "widgets/slider_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "widgets/value_convert.h"

namespace {
// Cap on decimals, and the last power of ten tried for exponent text.
constexpr int kMaxDecimals = 15;

// No travel when the track has no pixels or the range is not positive; the negated test also
// catches NaN.
bool NoTravel(const SliderGeometry &g) { return g.track <= 0 || !(g.range > 0); }
bool Mirrored(const SliderGeometry &g) { return g.direction == 1 || g.direction == 3; }
}  // namespace

int SliderDecimals(const char *text) {
  if (!text) return 0;
  const char *e = strpbrk(text, "eE");
  // For "1e-3", v is 0.001 and d=3 is the first power that makes s whole; the tolerance grows with
  // s for large values.
  if (e) {
    // Exponent form: count the digits the value really needs.
    const double v = std::fabs(atof(text));
    if (!(v > 0) || !std::isfinite(v)) return 0;
    for (int d = 0; d <= kMaxDecimals; ++d) {
      const double s = v * std::pow(10.0, d);
      if (std::fabs(s - std::round(s)) < 1e-9 * std::max(1.0, s)) return d;
    }
    return kMaxDecimals;
  }
  const char *dot = strchr(text, '.');
  if (!dot) return 0;
  int n = 0;
  // "0.25" gives 2: the digits after the first dot, up to the first non-digit.
  for (const char *p = dot + 1; *p >= '0' && *p <= '9'; ++p) ++n;
  return std::min(n, kMaxDecimals);
}

void SliderInit(SliderGeometry *g, int direction, int clientW, int clientH, int knobWidth, double low, double high,
                const char *scaleText, double rollValue) {
  *g = SliderGeometry{};
  g->direction = direction >= 0 && direction <= 3 ? direction : 0;
  if (knobWidth < 0) knobWidth = 0;
  const int length = g->direction >= 2 ? clientH : clientW;
  // Width 100 and knob 20 give track 77; centres then run from half+1=11 to 88.
  g->track = length - knobWidth - 3;
  g->half = knobWidth / 2;
  g->low = std::isfinite(low) ? low : 0.0;
  const double range = std::isfinite(high) ? high - g->low : 0.0;
  // Reversed limits give range 1.0; a non-finite high gives 0, meaning no travel.
  g->range = range < 0 ? 1.0 : range;
  g->decimals = SliderDecimals(scaleText);
  const double scale = scaleText ? std::fabs(atof(scaleText)) : 0.0;
  g->scale = std::isfinite(scale) ? scale : 0.0;
  g->rollValue = std::isfinite(rollValue) ? std::fabs(rollValue) : 0.0;
  if (!NoTravel(*g)) {
    g->scalePx = g->track * g->scale / g->range;
    g->rollPx = g->track * g->rollValue / g->range;
  }
}

double SliderClamp(const SliderGeometry &g, double value) {
  // std::clamp would pass NaN through.
  if (std::isnan(value)) return g.low;
  return std::clamp(value, g.low, g.low + g.range);
}

int SliderCentreFromValue(const SliderGeometry &g, double value) {
  if (NoTravel(g)) return g.half + 1;
  // Low 0, range 50, track 77, half 10: value 25 gives 38.5, lround makes 39, centre 50.
  double pos = (SliderClamp(g, value) - g.low) * g.track / g.range;
  pos = std::clamp(pos, 0.0, static_cast<double>(g.track));
  if (Mirrored(g)) pos = g.track - pos;
  return static_cast<int>(std::lround(pos)) + g.half + 1;
}

double SliderValueFromCentre(const SliderGeometry &g, int centre) {
  if (NoTravel(g)) return g.low;
  const int p = std::clamp(centre - g.half - 1, 0, g.track);
  const int along = Mirrored(g) ? g.track - p : p;
  return SliderClamp(g, g.low + g.range * along / g.track);
}

double SliderValueAtTouch(const SliderGeometry &g, int p) {
  if (NoTravel(g)) return g.low;
  // Touches past either end land on the end centres, giving exactly low or high.
  const double raw = SliderValueFromCentre(g, std::clamp(p, g.half + 1, g.track + g.half + 1));
  double v = raw;
  // Snaps only strictly inside the ends; with range 50 and scale 30, raw 46 snaps to 60, so the
  // result is clamped again.
  if (g.scale > 0 && raw > g.low && raw < g.low + g.range) v = g.low + std::round((raw - g.low) / g.scale) * g.scale;
  return SliderClamp(g, decimalConvert(v, g.decimals));
}

double SliderRollToward(const SliderGeometry &g, double value, int p) {
  if (NoTravel(g) || !(g.rollValue > 0)) return SliderClamp(g, value);
  const int c = SliderCentreFromValue(g, value);
  // Within half a knob width of its centre the touch is on the knob: no step.
  if (std::abs(p - c) <= g.half) return SliderClamp(g, value);
  const double target = SliderValueFromCentre(g, p);
  // One rollValue per call toward the touched value; the clamp holds it at the ends.
  const double step = target > value ? g.rollValue : target < value ? -g.rollValue : 0.0;
  return SliderClamp(g, decimalConvert(value + step, g.decimals));
}
