// The pointer meter's picture (see meter_draw.h).
#include "widgets/gauges/meter_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "widgets/gauges/gauge_paint.h"

namespace gauge {

namespace {
constexpr double kPi = 3.14159265358979323846;
// The outer face ring is drawn in colour 2 around an inner disc in colour 1.
constexpr int kFaceRing = 10;  // width of the face's outer ring

// Indexes 1 .. 10 map to colors[0 .. 9], and the top byte is masked off.
uint32_t Colour(const MeterSpec &m, int oneBased) { return m.colors[oneBased - 1] & 0xFFFFFF; }

// The band of the dial between two values.
void Band(HSDLDC hdc, const MeterSpec &m, double from, double to, int rIn, int rOut, uint32_t rgb) {
  const double sweep = Sweep(m.circle);
  // Both values become degrees from the dial start along its direction, clamped to the scale.
  const double a = Fraction(from, m.min, m.max) * sweep, b = Fraction(to, m.min, m.max) * sweep;
  // Empty bands, such as a lower limit equal to min, are skipped.
  if (b <= a) return;
  double start, span;
  ArcSpan(m.circle, a, b, &start, &span);
  SetBrush(hdc, rgb);
  FillSectorDeg(hdc, MeterCentre(m), MeterCentre(m), rIn, rOut, start, span);
}
}  // namespace

int MeterTickRadius(const MeterSpec &m) {
  // innerPercent is held to 0 .. 50 and the ticks start 3 pixels out; side 201 gives R 99, and 50
  // percent gives 49 + 3 = 52.
  return std::clamp(m.innerPercent, 0, 50) * MeterRadius(m) / 100 + 3;
}

double MeterPointerAngle(const MeterSpec &m, double value) {
  return AngleAlong(m.circle, Fraction(value, m.min, m.max) * Sweep(m.circle));
}

void MeterLabelText(double value, int decimals, char *out, int outSize) {
  if (outSize <= 0) return;
  if (!std::isfinite(value)) value = 0;
  if (decimals <= 0) {
    // With no decimals the value is truncated toward zero within int range: 2.9 gives "2" and -2.9
    // gives "-2".
    snprintf(out, static_cast<size_t>(outSize), "%d", static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0)));
    return;
  }
  snprintf(out, static_cast<size_t>(outSize), "%f", value);
  // "%f" gives six decimals, which are then cut, so 3.14159 with decimals 2 becomes "3.141590" and
  // then "3.14"; more than 6 decimals keep 6.
  if (char *dot = strchr(out, '.')) {
    const int keep = std::min(decimals, 6);
    if (static_cast<int>(strlen(dot + 1)) > keep) dot[1 + keep] = '\0';
  }
}

void DrawMeterDial(HSDLDC hdc, const MeterSpec &m, HSDLFONT font) {
  const int R = MeterRadius(m), c = MeterCentre(m);
  if (R <= 0) return;
  const bool full = IsFullCircle(m.circle);
  const int sweep = Sweep(m.circle);
  // The face, bands, ticks and labels are drawn in that order, each painting over the ones before
  // it.
  if (m.face) {
    if (full) {
      SetBrush(hdc, Colour(m, 2));
      SDL_FillCircle(hdc, c, c, 0, R);
      SetBrush(hdc, Colour(m, 1));
      SDL_FillCircle(hdc, c, c, 0, std::max(0, R - kFaceRing));
    } else {
      double start, span;
      // The arc from 0 to the whole sweep gives the dial's clockwise start, so a partial face
      // covers just the dial's arc.
      ArcSpan(m.circle, 0, sweep, &start, &span);
      SetBrush(hdc, Colour(m, 2));
      FillSectorDeg(hdc, c, c, 0, R, start, span);
      SetBrush(hdc, Colour(m, 1));
      FillSectorDeg(hdc, c, c, 0, std::max(0, R - kFaceRing), start, span);
    }
  }
  const int r0 = MeterTickRadius(m);
  const int L = std::max(0, m.tickLength);
  if (m.bands) {
    // The limits may come in either order and are held inside the scale.
    const double lo = Clamp(std::min(m.lower, m.upper), m.min, m.max);
    const double hi = Clamp(std::max(m.lower, m.upper), m.min, m.max);
    const double vmin = std::min(m.min, m.max), vmax = std::max(m.min, m.max);
    // The band ring is half the tick length wide, at least 3 pixels; L 20 gives a band from r0 to
    // r0 + 10.
    const int rOut = r0 + std::max(3, L / 2);
    // Colour 5 fills below the lower limit, 7 above the upper, and 6 between them, which is drawn
    // last.
    Band(hdc, m, vmin, lo, r0, rOut, Colour(m, 5));
    Band(hdc, m, hi, vmax, r0, rOut, Colour(m, 7));
    Band(hdc, m, lo, hi, r0, rOut, Colour(m, 6));
  }
  const TickLayout t = MeterTicks(m.majors, m.minors, sweep, full);
  if (m.ticks) {
    for (int i = 0; i < t.count; ++i) {
      // majorEvery is minors + 1, so with 4 minors ticks 0, 5, 10 and so on are major.
      const bool major = i % t.majorEvery == 0;
      const double a = AngleAlong(m.circle, i * t.spacing);
      // Major ticks have length L; minor ticks have half of it.
      const Point p0 = PointAt(c, c, a, r0), p1 = PointAt(c, c, a, r0 + (major ? L : L / 2));
      SetPen(hdc, Colour(m, 3), major ? 2 : 1);
      Line(hdc, p0.x, p0.y, p1.x, p1.y);
    }
  }
  if (m.labels && font && t.count > 0) {
    char text[64];
    MeterLabelText(m.max, m.decimals, text, sizeof text);
    const int widest = TextWidth(font, text);
    // The label radius is set from the width of max's label: widest 30, r0 52 and L 10 put the
    // label centres at 82.
    const double r = r0 + L + 2.0 * widest / 3.0;
    // i steps over the major ticks, and k counts them for MeterLabelValue.
    for (int i = 0, k = 0; i < t.count; i += t.majorEvery, ++k) {
      MeterLabelText(MeterLabelValue(t, k, m.min, m.max), m.decimals, text, sizeof text);
      const Point p = PointAt(c, c, AngleAlong(m.circle, i * t.spacing), r);
      DrawTextAt(hdc, font, text, m.labelColor, p.x, p.y, Align::Centre, Align::Centre);
    }
  }
}

void DrawMeterPointer(HSDLDC hdc, const MeterSpec &m, double value) {
  const int R = MeterRadius(m), c = MeterCentre(m);
  if (R <= 0) return;
  const double angle = MeterPointerAngle(m, value);
  // Length is a percentage of R, at least 1 percent; 80 percent of 99 is 79.2 pixels.
  const double length = std::max(1, m.lengthPercent) * R / 100.0;
  const uint32_t colour = Colour(m, 10);
  if (m.pointerStyle == 0) {
    // Arrow head: sides open by the head angle from the tip.
    const double head = std::max(6.0, length / 4.0);
    const double half = std::clamp(m.headAngle, 2, 120) / 2.0;
    // Dividing by the cosine of the half-angle makes each side's projection along the shaft equal
    // the head length: head 20 and half 15 give a side of about 20.7.
    const double side = head / std::cos(half * kPi / 180.0);
    const Point tip = PointAt(c, c, angle, length);
    const Point base = PointAt(c, c, angle, length - head);
    // Adding 180 points back toward the centre, and the sides spread by the half-angle on either
    // side.
    const Point l = PointAt(tip.x, tip.y, angle + 180.0 - half, side);
    const Point r = PointAt(tip.x, tip.y, angle + 180.0 + half, side);
    SetPen(hdc, colour, 2);
    // The shaft stops at the head's base, and the filled triangle completes the pointer.
    Line(hdc, c, c, base.x, base.y);
    SDL_Point poly[3] = {{tip.x, tip.y}, {l.x, l.y}, {r.x, r.y}};
    SetBrush(hdc, colour);
    SDL_FillPloygon(hdc, poly, 3);
  } else {
    const Point tip = PointAt(c, c, angle, length);
    // In the plain style headAngle serves as the pen width, at least 1.
    SetPen(hdc, colour, std::max(1, m.headAngle));
    Line(hdc, c, c, tip.x, tip.y);
  }
  if (m.axisRadius > 0) {
    // The axis disc is drawn after the pointer so it covers the shaft's root; it is filled in
    // colour 9 with an outline in colour 8.
    SetBrush(hdc, Colour(m, 9));
    SDL_FillCircle(hdc, c, c, 0, m.axisRadius);
    SetPen(hdc, Colour(m, 8), 1);
    SDL_DrawCircle(hdc, c, c, m.axisRadius);
  }
}

}  // namespace gauge
