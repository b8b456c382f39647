// Pie chart ("piechart"): "channelnum" consecutive elements from regAddr as
// sectors of a pie (or a ring, with an empty centre of "centersize"),
// starting at the circle attribute's start angle in its direction.
//
// Sector spans are whole degrees that always add up to 360; negative values
// count 0, and when nothing positive is left every sector counts 1. The
// chart polls its registers every 800 ms and repaints only on a change.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "widgets/gauges/gauge_paint.h"
#include "widgets/gauges/gauge_params.h"
#include "widgets/gauges/gauges.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/sdl_msgqueue.h"

namespace {

constexpr int kMaxSectors = 64;
constexpr double kChangeEpsilon = 0.00001;
// "datastyle" tens digit: what a sector's label shows.
constexpr int kLabelPercent = 0, kLabelValue = 1;
// units digit: where it sits (0 half way out, other near the rim).
constexpr int kPlaceMiddle = 0;

struct PieRecord {
  HmiAddress addr = 0;
  int channels = 0;
  gauge::CircleAttr circle;
  int centre = 0;                 // "centersize": radius of the empty centre
  uint32_t frame = 0;             // "framecolor"
  int labelContent = 0, labelPlace = 0;
  uint32_t fill[kMaxSectors] = {0};
  uint32_t font[kMaxSectors] = {0};
  std::vector<double> drawn;      // values of the last paint
};

std::vector<double> ReadValues(const PieRecord *r) {
  std::vector<double> v(static_cast<size_t>(r->channels), 0.0);
  gauge::ReadNumbers(r->addr, v.data(), r->channels);
  return v;
}

void *Create(HSDLWND hwnd, HtmlElement *element) {
  auto *r = new (std::nothrow) PieRecord;
  if (!r) return nullptr;
  r->addr = HtmlElementRegAddr(element);
  r->channels = std::clamp(getWidgetIntParamValue(element, "channelnum"), 0, kMaxSectors);
  r->circle = gauge::ReadCircleAttr(element);
  r->centre = std::max(0, getWidgetIntParamValue(element, "centersize"));
  r->frame = getWidgetU32ParamValue(element, "framecolor") & 0xFFFFFF;
  const int style = getWidgetIntParamValue(element, "datastyle");
  r->labelContent = style / 10;
  r->labelPlace = style % 10;
  gauge::ReadWords(element, "fillcolor", r->fill, kMaxSectors);
  gauge::ReadWords(element, "fontcolor", r->font, kMaxSectors);
  SDL_SetWinTimer(hwnd, PIECHART_TIMER_POLL, PIECHART_POLL_MS);
  return r;
}

void Destroy(HSDLWND hwnd, void *record) {
  SDL_RemoveWinTimer(hwnd, PIECHART_TIMER_POLL);
  delete static_cast<PieRecord *>(record);
}

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<PieRecord *>(record);
  r->drawn = ReadValues(r);
  if (r->channels <= 0) return;
  SDL_Rect rc{0, 0, 0, 0};
  SDL_GetClientRect(hwnd, &rc);
  gauge::Backdrop(hdc, element);
  const int cx = rc.w / 2, cy = rc.h / 2, R = std::min<int>(rc.w, rc.h) / 2 - 1;
  if (R <= 0) return;
  const int inner = std::min(r->centre, R);
  const std::vector<int> spans = gauge::PieSpans(r->drawn);
  double total = 0;
  for (double v : r->drawn) total += std::isfinite(v) && v > 0 ? v : 0;
  HSDLFONT font = r->labelContent == kLabelPercent || r->labelContent == kLabelValue ? MyGetFont(hwnd) : 0;
  int along = 0;
  for (int i = 0; i < r->channels; ++i) {
    const int span = spans[static_cast<size_t>(i)];
    double start, sweep;
    gauge::ArcSpan(r->circle, along, along + span, &start, &sweep);
    gauge::SetBrush(hdc, r->fill[i]);
    gauge::FillSectorDeg(hdc, cx, cy, inner, R, start, sweep);
    along += span;
  }
  // Frame: the rim, the centre's edge and the borders between sectors.
  gauge::SetPen(hdc, r->frame, 1);
  SDL_DrawCircle(hdc, cx, cy, R);
  if (inner > 0) SDL_DrawCircle(hdc, cx, cy, inner);
  along = 0;
  for (int i = 0; i < r->channels && r->channels > 1; ++i) {
    const double a = gauge::AngleAlong(r->circle, along);
    const gauge::Point p0 = gauge::PointAt(cx, cy, a, inner), p1 = gauge::PointAt(cx, cy, a, R);
    gauge::Line(hdc, p0.x, p0.y, p1.x, p1.y);
    along += spans[static_cast<size_t>(i)];
  }
  if (font) {
    along = 0;
    for (int i = 0; i < r->channels; ++i) {
      const int span = spans[static_cast<size_t>(i)];
      const double v = r->drawn[static_cast<size_t>(i)];
      char text[48];
      if (r->labelContent == kLabelPercent)
        snprintf(text, sizeof text, "%d%%", total > 0 ? static_cast<int>(std::lround(std::max(0.0, v) * 100.0 / total)) : 0);
      else
        snprintf(text, sizeof text, "%g", v);
      const double radius = r->labelPlace == kPlaceMiddle ? (inner + R) / 2.0 : R * 0.8;
      const gauge::Point p = gauge::PointAt(cx, cy, gauge::AngleAlong(r->circle, along + span / 2.0), radius);
      if (span > 0) gauge::DrawTextAt(hdc, font, text, r->font[i], p.x, p.y, gauge::Align::Centre, gauge::Align::Centre);
      along += span;
    }
    SDL_DeleteFont(font);
  }
}

SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM /*lp*/, void *record) {
  if (msgid != SDL_MSG_TIMER || wp != PIECHART_TIMER_POLL) return -2;
  auto *r = static_cast<PieRecord *>(record);
  const std::vector<double> now = ReadValues(r);
  bool changed = now.size() != r->drawn.size();
  for (size_t i = 0; !changed && i < now.size(); ++i)
    changed = !(std::fabs(now[i] - r->drawn[i]) <= kChangeEpsilon);
  if (changed) SDL_InvalidateRect(hwnd, nullptr, 1);
  SDL_SetWinTimer(hwnd, PIECHART_TIMER_POLL, PIECHART_POLL_MS);
  return 0;
}

// Keep in step with kPiechartFollowed: every sector's element repaints at
// once (the poll stays for registers written without notification).
int IsBound(void *record, HtmlElement * /*element*/, HmiAddress addr) {
  auto *r = static_cast<PieRecord *>(record);
  if (!r->addr || !addr) return 0;
  for (int i = 0; i < r->channels; ++i)
    if (addr == HmiFollowedElement(r->addr, i)) return 1;
  return 0;
}

const HmiWidgetOps kOps = {Create, Destroy, Paint, IsBound, Message};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT PiechartCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterPiechartControl(void) {
  return RegisterHmiWidgetClass(HMI_PIECHART_CLASS, PiechartCtrlProc, WIDGET_BK_CHART);
}
PANEL_EXTERN_C PANEL_API int PiechartControlCleanup(void) { return SDL_UnRegisterWindow(HMI_PIECHART_CLASS); }

extern const HmiFollowedParam kPiechartFollowed[] = {{HMI_FOLLOWED_REGADDR, kMaxSectors, "channelnum"}, {nullptr, 0, nullptr}};
