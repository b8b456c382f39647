// Data group ("datagroup"): curves of register arrays. regAddr holds the
// window of points shown (first F, 1-based, and last P); each channel's
// "ctraddr" is a control block (state, point count N) followed by its N
// values. Values map from "min" .. "max" to the widget's height; an
// optional grid ("grid": flag, horizontal and vertical divisions) lies
// under the curves. Polled every 500 ms; repaints when anything read
// changed.
//
// Owns the per-window record. Point counts and the window are clamped to
// what a channel can hold (4096 points, and no further than its register
// area reaches), so a wild count never reads or draws past them.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "runtime/registers.h"
#include "widgets/display/display_paint.h"
#include "widgets/gauges/gauge_paint.h"
#include "widgets/interactive/interactive.h"
#include "widgets/interactive/pen_style.h"
#include "widgets/value_convert.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/sdl_msgqueue.h"

namespace {

struct Channel {
  HmiAddress ctr = 0;
  uint32_t colour = 0;
  int style = 0;
  std::vector<float> values;  // the N points read last
};

struct GroupRecord {
  int channels = 0;
  double min = 0, max = 1;
  int grid[3] = {0, 0, 0};
  uint32_t gridColour = 0;
  Channel ch[DATAGROUP_MAX_CHANNELS];
  int first = 1, last = 0;  // window F .. P
};

// Elements that exist from the element at addr on (local image), capped.
int MaxPoints(HmiAddress addr, int skip) {
  int cap = DATAGROUP_MAX_POINTS;
  if (HmiAddressDevice(addr) == HMI_DEVICE_LOCAL) {
    const int esize = std::max(1, GetRegisterElementSize(addr));
    const int words = std::max(1, esize / 2);
    const int left = (LOCAL_AREA_ELEMENTS - static_cast<int>(HmiAddressOffset(addr))) / words - skip;
    cap = std::min(cap, std::max(0, left));
  }
  return cap;
}

// Count elements at addr (element offset skip) as floats.
std::vector<float> ReadFloats(HmiAddress addr, int skip, int count) {
  std::vector<float> out;
  const int esize = GetRegisterElementSize(addr);
  if (addr == 0 || count <= 0 || esize <= 0 || esize > 8) return out;
  std::vector<unsigned char> raw(static_cast<size_t>(count) * static_cast<size_t>(esize), 0);
  if (GetRegisterValueOff(addr, skip, count, raw.data(), static_cast<int>(raw.size())) <= 0) return out;
  out.assign(static_cast<size_t>(count), 0.0f);
  chardatachangetype(raw.data(), out.data(), GetRegisterStandardType(addr), count);
  return out;
}

// Reads the window and every channel; true when anything changed.
bool Poll(GroupRecord *r, HtmlElement *element) {
  bool changed = false;
  const std::vector<float> win = ReadFloats(HtmlElementRegAddr(element), 0, 2);
  int first = win.size() == 2 ? static_cast<int>(win[0]) : 1, last = win.size() == 2 ? static_cast<int>(win[1]) : 0;
  first = std::clamp(first, 1, DATAGROUP_MAX_POINTS);
  last = std::clamp(last, 0, DATAGROUP_MAX_POINTS);
  if (first != r->first || last != r->last) changed = true;
  r->first = first;
  r->last = last;
  for (int i = 0; i < r->channels; ++i) {
    Channel &c = r->ch[i];
    const std::vector<float> block = ReadFloats(c.ctr, 0, 2);
    const int n = block.size() == 2 && block[1] > 0 ? static_cast<int>(std::min(block[1], 1e9f)) : 0;
    const std::vector<float> values = ReadFloats(c.ctr, 2, std::min(n, MaxPoints(c.ctr, 2)));
    if (values != c.values) changed = true;
    c.values = values;
  }
  return changed;
}

void *Create(HSDLWND hwnd, HtmlElement *element) {
  auto *r = new (std::nothrow) GroupRecord;
  if (!r) return nullptr;
  r->channels = std::clamp(getWidgetIntParamValue(element, "channelnum"), 0, DATAGROUP_MAX_CHANNELS);
  r->min = getWidgetIntParamValue(element, "min");
  r->max = getWidgetIntParamValue(element, "max");
  if (r->max == r->min) r->max = r->min + 1;
  int32_t grid[3] = {0, 0, 0};
  getWidgetArrayIntParam(element, "grid", grid, 3);
  for (int i = 0; i < 3; ++i) r->grid[i] = std::clamp(grid[i], 0, 100);
  r->gridColour = display::OpaqueArgb(getWidgetU32ParamValue(element, "grid_color"));
  uint32_t addrs[DATAGROUP_MAX_CHANNELS] = {0}, colours[DATAGROUP_MAX_CHANNELS] = {0};
  int32_t styles[DATAGROUP_MAX_CHANNELS] = {0};
  getWidgetArrayAddrParam(element, "ctraddr", addrs, DATAGROUP_MAX_CHANNELS);
  getWidgetArrayU32Param(element, "channel_color", colours, DATAGROUP_MAX_CHANNELS);
  getWidgetArrayIntParam(element, "penstyle", styles, DATAGROUP_MAX_CHANNELS);
  for (int i = 0; i < r->channels; ++i) {
    r->ch[i].ctr = addrs[i];
    r->ch[i].colour = colours[i] & 0xFFFFFF;
    r->ch[i].style = styles[i];
  }
  Poll(r, element);
  SDL_SetWinTimer(hwnd, DATAGROUP_TIMER, DATAGROUP_PERIOD_MS);
  return r;
}

void Destroy(HSDLWND hwnd, void *record) {
  SDL_RemoveWinTimer(hwnd, DATAGROUP_TIMER);
  delete static_cast<GroupRecord *>(record);
}

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<GroupRecord *>(record);
  const SDL_Rect rc = display::Client(hwnd);
  const int w = rc.w, h = rc.h, bottom = h - 1;
  gauge::Backdrop(hdc, element);
  if (r->grid[0]) {
    display::SetPen(hdc, r->gridColour, 1);
    for (int i = 1; i < r->grid[1]; ++i) gauge::Line(hdc, 0, h * i / r->grid[1], w - 1, h * i / r->grid[1]);
    for (int i = 1; i < r->grid[2]; ++i) gauge::Line(hdc, w * i / r->grid[2], 0, w * i / r->grid[2], h - 1);
  }
  const int first = r->first, last = r->last;
  const double span = r->max - r->min;
  for (int c = 0; c < r->channels; ++c) {
    const Channel &ch = r->ch[c];
    const int n = static_cast<int>(ch.values.size());
    if (!(first < n - 1)) continue;
    const int end = std::min(n - 1, last);  // points first .. end - 1 after the start point
    const int shown = last - first;
    const double step = shown >= 2 ? static_cast<double>(w) / shown : w;
    const interactive::PenStyle pen = interactive::PenFromStyle(ch.style);
    display::SetPen(hdc, 0xFF000000u | ch.colour, pen.width, pen.dashMask);
    auto y = [&](float v) {
      const double at = bottom - (v - r->min) * h / span;
      return static_cast<int>(std::lround(std::clamp(at, -1.0e6, 1.0e6)));
    };
    SDL_MoveTo(hdc, 0, y(ch.values[static_cast<size_t>(first - 1)]));
    for (int i = first; i < end; ++i) SDL_LineTo(hdc, static_cast<int>(std::lround((i - first + 1) * step)), y(ch.values[static_cast<size_t>(i)]));
  }
}

SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM, void *record) {
  if (msgid != SDL_MSG_TIMER || wp != DATAGROUP_TIMER) return -2;
  if (Poll(static_cast<GroupRecord *>(record), HmiWidgetElement(hwnd))) SDL_InvalidateRect(hwnd, nullptr, 0);
  SDL_SetWinTimer(hwnd, DATAGROUP_TIMER, DATAGROUP_PERIOD_MS);
  return 0;
}

const HmiWidgetOps kOps = {Create, Destroy, Paint, nullptr, Message};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT DataGroupCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterDataGroupControl(void) {
  return RegisterHmiWidgetClass(HMI_DATAGROUP_CLASS, DataGroupCtrlProc, WIDGET_BK_GRAPH);
}
PANEL_EXTERN_C PANEL_API int DataGroupControlCleanup(void) { return SDL_UnRegisterWindow(HMI_DATAGROUP_CLASS); }
