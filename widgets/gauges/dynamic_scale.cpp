// Scale ("dynamicscale"): a ruler drawn at every paint in "scalecolor",
// horizontal (drawstyle 1: baseline along the top, ticks downwards, labels
// under them, min at the left), vertical (2: baseline along the left edge,
// ticks to the right, labels beside them, min at the bottom) or along an arc
// of radius "arc_r" over the circle attribute's sweep (3: ticks outwards).
//
// "scalenum" gives the major divisions and the minor divisions of each; zero
// divisions draw the baseline only. With "max" 0 the range is read from two
// consecutive elements at regAddr, the smaller becoming the minimum.
#include <algorithm>
#include <cmath>
#include <new>

#include "widgets/gauges/gauge_paint.h"
#include "widgets/gauges/gauge_params.h"
#include "widgets/gauges/gauges.h"
#include "widgets/gauges/meter_draw.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"

namespace {

enum Style { kHorizontal = 1, kVertical = 2, kArc = 3 };

struct ScaleRecord {
  HmiAddress addr = 0;
  int style = kHorizontal;
  uint32_t colour = 0;
  gauge::CircleAttr circle;
  int arcRadius = 0;
  int majorLength = 0, minorLength = 0;
  int majors = 0, minors = 0;
  bool labels = false;
  int decimals = 0;  // fourth "scalesymbol" integer: decimals of the labels
  double min = 0, max = 0;
  bool rangeFromRegisters = false;
};

void *Create(HSDLWND /*hwnd*/, HtmlElement *element) {
  auto *r = new (std::nothrow) ScaleRecord;
  if (!r) return nullptr;
  r->addr = HtmlElementRegAddr(element);
  r->style = getWidgetIntParamValue(element, "drawstyle");
  r->colour = getWidgetU32ParamValue(element, "scalecolor") & 0xFFFFFF;
  r->circle = gauge::ReadCircleAttr(element);
  r->arcRadius = getWidgetIntParamValue(element, "arc_r");
  int len[2], num[2], symbol[4];
  gauge::ReadInts(element, "scale_len", len, 2);
  gauge::ReadInts(element, "scalenum", num, 2);
  gauge::ReadInts(element, "scalesymbol", symbol, 4);
  r->majorLength = std::max(0, len[0]);
  r->minorLength = std::max(0, len[1]);
  r->majors = std::max(0, num[0]);
  r->minors = std::max(0, num[1]);
  r->labels = symbol[0] != 0;
  r->decimals = std::clamp(symbol[3], 0, 6);
  r->min = getWidgetIntParamValue(element, "min");
  r->max = getWidgetIntParamValue(element, "max");
  r->rangeFromRegisters = r->max == 0;
  return r;
}

void Destroy(HSDLWND /*hwnd*/, void *record) { delete static_cast<ScaleRecord *>(record); }

void Range(const ScaleRecord *r, double *lo, double *hi) {
  *lo = r->min;
  *hi = r->max;
  if (!r->rangeFromRegisters) return;
  double v[2] = {0, 0};
  gauge::ReadNumbers(r->addr, v, 2);
  *lo = std::min(v[0], v[1]);
  *hi = std::max(v[0], v[1]);
}

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<ScaleRecord *>(record);
  SDL_Rect rc{0, 0, 0, 0};
  SDL_GetClientRect(hwnd, &rc);
  gauge::Backdrop(hdc, element);
  double lo, hi;
  Range(r, &lo, &hi);
  const int ticks = r->majors * std::max(1, r->minors);  // intervals between ticks
  HSDLFONT font = r->labels ? MyGetFont(hwnd) : 0;
  const uint32_t textColour = HtmlElementTextColor(element, r->colour);
  char text[64];
  gauge::SetPen(hdc, r->colour, 1);
  if (r->style == kArc) {
    const int cx = rc.w / 2, cy = rc.h / 2;
    const int sweep = gauge::Sweep(r->circle);
    double start, span;
    gauge::ArcSpan(r->circle, 0, sweep, &start, &span);
    const float as = static_cast<float>((start - 90.0) * 3.14159265358979323846 / 180.0);
    SDL_DrawArc(hdc, cx, cy, r->arcRadius, as, static_cast<float>(span * 3.14159265358979323846 / 180.0));
    for (int i = 0; i <= ticks && ticks > 0; ++i) {
      const bool major = i % std::max(1, r->minors) == 0;
      const double a = gauge::AngleAlong(r->circle, static_cast<double>(i) * sweep / ticks);
      const int len = major ? r->majorLength : r->minorLength;
      const gauge::Point p0 = gauge::PointAt(cx, cy, a, r->arcRadius), p1 = gauge::PointAt(cx, cy, a, r->arcRadius + len);
      gauge::SetPen(hdc, r->colour, major ? 2 : 1);
      gauge::Line(hdc, p0.x, p0.y, p1.x, p1.y);
      if (major && font) {
        gauge::MeterLabelText(lo + (hi - lo) * i / ticks, r->decimals, text, sizeof text);
        const gauge::Point p = gauge::PointAt(cx, cy, a, r->arcRadius + len + 4 + gauge::TextWidth(font, text) / 2);
        gauge::DrawTextAt(hdc, font, text, textColour, p.x, p.y, gauge::Align::Centre, gauge::Align::Centre);
      }
    }
  } else {
    const bool vertical = r->style == kVertical;
    const int length = (vertical ? rc.h : rc.w) - 1;
    if (vertical)
      gauge::Line(hdc, 0, 0, 0, rc.h - 1);
    else
      gauge::Line(hdc, 0, 0, rc.w - 1, 0);
    for (int i = 0; i <= ticks && ticks > 0; ++i) {
      const bool major = i % std::max(1, r->minors) == 0;
      const int at = static_cast<int>(std::lround(static_cast<double>(i) * length / ticks));
      const int len = major ? r->majorLength : r->minorLength;
      gauge::SetPen(hdc, r->colour, 1);
      if (vertical)
        gauge::Line(hdc, 0, rc.h - 1 - at, len, rc.h - 1 - at);
      else
        gauge::Line(hdc, at, 0, at, len);
      if (major && font) {
        gauge::MeterLabelText(lo + (hi - lo) * i / ticks, r->decimals, text, sizeof text);
        if (vertical)
          gauge::DrawTextAt(hdc, font, text, textColour, len + 3, rc.h - 1 - at, gauge::Align::Start,
                            i == 0 ? gauge::Align::End : i == ticks ? gauge::Align::Start : gauge::Align::Centre);
        else
          gauge::DrawTextAt(hdc, font, text, textColour, at, len + 2,
                            i == 0 ? gauge::Align::Start : i == ticks ? gauge::Align::End : gauge::Align::Centre,
                            gauge::Align::Start);
      }
    }
  }
  if (font) SDL_DeleteFont(font);
}

// Keep in step with kDynamicScaleFollowed: with the range from registers,
// regAddr and the element after it (a 32-bit element spans two words).
int IsBound(void *record, HtmlElement * /*element*/, HmiAddress addr) {
  auto *r = static_cast<ScaleRecord *>(record);
  if (!r->rangeFromRegisters || !r->addr) return 0;
  return addr == r->addr || addr == HmiFollowedElement(r->addr, 1);
}

const HmiWidgetOps kOps = {Create, Destroy, Paint, IsBound, nullptr};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT DynamicScaleCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterDynamicScaleControl(void) {
  return RegisterHmiWidgetClass(HMI_DYNAMICSCALE_CLASS, DynamicScaleCtrlProc, WIDGET_BK_GRAPH);
}
PANEL_EXTERN_C PANEL_API int DynamicScaleControlCleanup(void) { return SDL_UnRegisterWindow(HMI_DYNAMICSCALE_CLASS); }

extern const HmiFollowedParam kDynamicScaleFollowed[] = {{HMI_FOLLOWED_REGADDR, 2, nullptr}, {nullptr, 0, nullptr}};
