// Bar or ring gauge ("barchart"): one element at regAddr, clamped to
// min .. max, shown as the part of a bar (or of a ring over the circle
// attribute's sweep) between the origin offset and the value, with limit and
// target marks and an optional percentage.
//
// "dis_dir" is the growth direction: 0 upwards, 1 downwards, 2 to the right,
// 3 to the left. Colours: 1 the bar, 2 the empty part, 3 the outline, 4 and 5
// the lower and upper limit marks, 6 the target mark. The gauge repaints only
// when the value differs from the one drawn last. An empty range draws an
// empty bar.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "widgets/gauges/gauge_paint.h"
#include "widgets/gauges/gauge_params.h"
#include "widgets/gauges/gauges.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"

namespace {

enum Direction { kUp = 0, kDown = 1, kRight = 2, kLeft = 3 };

struct BarRecord {
  HmiAddress addr = 0;
  bool ring = false;
  uint32_t colors[6] = {0};
  bool percent = false;
  bool target = false;
  double targetValue = 0, tolerance = 0;
  double lower = 0, upper = 0, origin = 0, min = 0, max = 100;
  int direction = kUp;
  gauge::CircleAttr circle;
  double drawn = NAN;  // value of the last paint
};

double ReadValue(const BarRecord *r) { return gauge::Clamp(gauge::ReadNumber(r->addr), r->min, r->max); }

void *Create(HSDLWND /*hwnd*/, HtmlElement *element) {
  auto *r = new (std::nothrow) BarRecord;
  if (!r) return nullptr;
  r->addr = HtmlElementRegAddr(element);
  r->ring = getWidgetIntParamValue(element, "type") != 0;
  gauge::ReadWords(element, "color", r->colors, 6);
  r->percent = getWidgetIntParamValue(element, "percent") != 0;
  int target[3];
  gauge::ReadInts(element, "target", target, 3);
  r->target = target[0] != 0;
  r->targetValue = target[1];
  r->tolerance = std::abs(target[2]);
  r->lower = getWidgetIntParamValue(element, "lowerlimit");
  r->upper = getWidgetIntParamValue(element, "upperlimit");
  r->origin = getWidgetIntParamValue(element, "originoffset");
  r->min = getWidgetIntParamValue(element, "min");
  r->max = getWidgetIntParamValue(element, "max");
  r->direction = getWidgetIntParamValue(element, "dis_dir");
  r->circle = gauge::ReadCircleAttr(element);
  return r;
}

void Destroy(HSDLWND /*hwnd*/, void *record) { delete static_cast<BarRecord *>(record); }

uint32_t Colour(const BarRecord *r, int oneBased) { return r->colors[oneBased - 1] & 0xFFFFFF; }

// The cross line of the bar at fraction f, drawn `width` pixels thick.
void BarMark(HSDLDC hdc, const SDL_Rect &bar, int direction, double f, int width, uint32_t rgb) {
  const bool vertical = direction == kUp || direction == kDown;
  const int length = vertical ? bar.h : bar.w;
  int at = static_cast<int>(std::lround(f * (length - 1)));
  if (direction == kUp || direction == kLeft) at = length - 1 - at;
  gauge::SetPen(hdc, rgb, width);
  if (vertical)
    gauge::Line(hdc, bar.x, bar.y + at, bar.x + bar.w - 1, bar.y + at);
  else
    gauge::Line(hdc, bar.x + at, bar.y, bar.x + at, bar.y + bar.h - 1);
}

void PaintBar(HSDLDC hdc, BarRecord *r, const SDL_Rect &rc, double value) {
  const SDL_Rect bar{1, 1, static_cast<Uint16>(std::max(0, rc.w - 2)), static_cast<Uint16>(std::max(0, rc.h - 2))};
  if (bar.w == 0 || bar.h == 0) return;
  gauge::FillBox(hdc, bar.x, bar.y, bar.w, bar.h, Colour(r, 2));
  const double f0 = gauge::Fraction(gauge::Clamp(r->origin, r->min, r->max), r->min, r->max);
  const double f1 = gauge::Fraction(value, r->min, r->max);
  const double lo = std::min(f0, f1), hi = std::max(f0, f1);
  const bool vertical = r->direction == kUp || r->direction == kDown;
  const int length = vertical ? bar.h : bar.w;
  const int a = static_cast<int>(std::lround(lo * length)), b = static_cast<int>(std::lround(hi * length));
  if (b > a) {
    switch (r->direction) {
      case kDown: gauge::FillBox(hdc, bar.x, bar.y + a, bar.w, b - a, Colour(r, 1)); break;
      case kRight: gauge::FillBox(hdc, bar.x + a, bar.y, b - a, bar.h, Colour(r, 1)); break;
      case kLeft: gauge::FillBox(hdc, bar.x + bar.w - b, bar.y, b - a, bar.h, Colour(r, 1)); break;
      default: gauge::FillBox(hdc, bar.x, bar.y + bar.h - b, bar.w, b - a, Colour(r, 1)); break;
    }
  }
  if (r->lower < r->upper) {
    BarMark(hdc, bar, r->direction, gauge::Fraction(r->lower, r->min, r->max), 2, Colour(r, 4));
    BarMark(hdc, bar, r->direction, gauge::Fraction(r->upper, r->min, r->max), 2, Colour(r, 5));
  }
  if (r->target) {
    BarMark(hdc, bar, r->direction, gauge::Fraction(r->targetValue, r->min, r->max), 2, Colour(r, 6));
    if (r->tolerance > 0) {
      BarMark(hdc, bar, r->direction, gauge::Fraction(r->targetValue - r->tolerance, r->min, r->max), 1, Colour(r, 6));
      BarMark(hdc, bar, r->direction, gauge::Fraction(r->targetValue + r->tolerance, r->min, r->max), 1, Colour(r, 6));
    }
  }
  gauge::SetPen(hdc, Colour(r, 3), 1);
  SDL_Rectangle(hdc, 0, 0, rc.w - 1, rc.h - 1);
}

void RingMark(HSDLDC hdc, const BarRecord *r, int cx, int cy, int rIn, int rOut, double v, int width, uint32_t rgb) {
  const double a = gauge::AngleAlong(r->circle, gauge::Fraction(v, r->min, r->max) * gauge::Sweep(r->circle));
  const gauge::Point p0 = gauge::PointAt(cx, cy, a, rIn), p1 = gauge::PointAt(cx, cy, a, rOut);
  gauge::SetPen(hdc, rgb, width);
  gauge::Line(hdc, p0.x, p0.y, p1.x, p1.y);
}

void PaintRing(HSDLDC hdc, BarRecord *r, const SDL_Rect &rc, double value) {
  const int cx = rc.w / 2, cy = rc.h / 2, R = std::min<int>(rc.w, rc.h) / 2 - 1;
  if (R <= 0) return;
  const int inner = R * 2 / 3;
  const int sweep = gauge::Sweep(r->circle);
  double start, span;
  gauge::ArcSpan(r->circle, 0, sweep, &start, &span);
  gauge::SetBrush(hdc, Colour(r, 2));
  gauge::FillSectorDeg(hdc, cx, cy, inner, R, start, span);
  const double f0 = gauge::Fraction(gauge::Clamp(r->origin, r->min, r->max), r->min, r->max);
  const double f1 = gauge::Fraction(value, r->min, r->max);
  gauge::ArcSpan(r->circle, f0 * sweep, f1 * sweep, &start, &span);
  gauge::SetBrush(hdc, Colour(r, 1));
  gauge::FillSectorDeg(hdc, cx, cy, inner, R, start, span);
  if (r->lower < r->upper) {
    RingMark(hdc, r, cx, cy, inner, R, r->lower, 2, Colour(r, 4));
    RingMark(hdc, r, cx, cy, inner, R, r->upper, 2, Colour(r, 5));
  }
  if (r->target) RingMark(hdc, r, cx, cy, inner, R, r->targetValue, 2, Colour(r, 6));
}

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<BarRecord *>(record);
  SDL_Rect rc{0, 0, 0, 0};
  SDL_GetClientRect(hwnd, &rc);
  gauge::Backdrop(hdc, element);
  const double value = ReadValue(r);
  r->drawn = value;
  if (r->ring)
    PaintRing(hdc, r, rc, value);
  else
    PaintBar(hdc, r, rc, value);
  if (r->percent) {
    char text[16];
    snprintf(text, sizeof text, "%d%%", static_cast<int>(std::lround(gauge::Fraction(value, r->min, r->max) * 100.0)));
    HSDLFONT font = MyGetFont(hwnd);
    gauge::DrawTextAt(hdc, font, text, HtmlElementTextColor(element, 0), rc.w / 2, rc.h / 2, gauge::Align::Centre,
                      gauge::Align::Centre);
    if (font) SDL_DeleteFont(font);
  }
}

// Keep in step with kBarChartFollowed: limits and target are fixed values,
// so regAddr is all the gauge follows. A change repaints only when the value
// to show differs.
int IsBound(void *record, HtmlElement * /*element*/, HmiAddress addr) {
  auto *r = static_cast<BarRecord *>(record);
  return addr == r->addr && !(ReadValue(r) == r->drawn);
}

const HmiWidgetOps kOps = {Create, Destroy, Paint, IsBound, nullptr};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT BarChartCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterBarChartControl(void) {
  return RegisterHmiWidgetClass(HMI_BARCHART_CLASS, BarChartCtrlProc, WIDGET_BK_GRAPH);
}
PANEL_EXTERN_C PANEL_API int BarChartControlCleanup(void) { return SDL_UnRegisterWindow(HMI_BARCHART_CLASS); }

extern const HmiFollowedParam kBarChartFollowed[] = {{nullptr, 0, nullptr}};
