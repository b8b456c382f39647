// Alarm bar ("alarmbar"): one line showing the current alarms one after the
// other, each as its date, time and text (order and formats from "flags" and
// "dtimestyle", parts "interval" pixels apart) on "bkcolor", fixed or
// scrolling (to the right or upwards) as the caption record says. After a
// full scroll pass the next alarm is shown. With no alarms the line reads
// "NO MESSAGE".
//
// Owns its alarm filter (window of 255 alarms, refreshed every second) and
// the rendered parts of the line, dropped whenever the alarm shown changes.
// "flags" bits 15-12 order the parts: 0x0 date time text, 0x2 text date
// time, 0x4 time date text, 0x5 text time date; other values as 0x0.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <new>
#include <string>

#include "runtime/services/alarms.h"
#include "widgets/bit_widgets.h"
#include "widgets/gauges/gauge_paint.h"
#include "widgets/gauges/gauges.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/sdl_msgqueue.h"

namespace {

constexpr const char *kNoMessage = "NO MESSAGE";
constexpr int kRunGap = 20;
constexpr uint32_t kShowDate = 0x100, kShowTime = 0x10;
constexpr uint32_t kDatePoints = 0x1, kTimeShort = 0x10;
enum Part { kDate, kTime, kText, kParts };

struct AlarmBarRecord {
  HmiCaption caption{};       // scroll mode, step, speed, alignment
  uint32_t flags = 0;         // "flags"
  int interval = 0;           // "interval"
  uint32_t timeStyle = 0;     // "dtimestyle"
  uint32_t background = 0;    // "bkcolor"
  int firstType = 0, lastType = 0, order = 0, mode = 0;  // "control"
  AlarmFilter *filter = nullptr;
  int index = 0;              // alarm shown
  std::string parts[kParts];  // texts of the line
  HSDLBITMAP rendered[kParts] = {0, 0, 0};
  bool renderedValid = false;
  bool scrollTick = false;    // the scroll timer fired
};

void DropRendered(AlarmBarRecord *r) {
  for (HSDLBITMAP &b : r->rendered) {
    if (b) SDL_UnLoadBitmap(b);
    b = 0;
  }
  r->renderedValid = false;
}

int AlarmCount(const AlarmBarRecord *r) { return r->filter ? std::max(0, r->filter->count) : 0; }

void NewFilter(AlarmBarRecord *r) {
  int count = ALARMBAR_WINDOW;
  r->filter = FilterAndSortAlarm(r->firstType, r->lastType, r->order, r->mode, 0, 0, 0, &count);
}

// The texts of the alarm shown.
void ComposeParts(AlarmBarRecord *r) {
  for (std::string &p : r->parts) p.clear();
  if (AlarmCount(r) == 0) {
    r->parts[kText] = kNoMessage;
    return;
  }
  if (r->index >= AlarmCount(r)) r->index = 0;
  const char *text = getOcurrAlarmText(r->filter, r->index);
  r->parts[kText] = text ? text : "";
  const time_t when = static_cast<time_t>(getOcurrAlarmTime(r->filter, r->index));
  struct tm tm{};
  localtime_r(&when, &tm);
  char buf[48];
  if (r->flags & kShowDate) {
    snprintf(buf, sizeof buf, (r->timeStyle & kDatePoints) ? "%d.%02d.%02d" : "%d/%02d/%02d", tm.tm_year + 1900,
             tm.tm_mon + 1, tm.tm_mday);
    r->parts[kDate] = buf;
  }
  if (r->flags & kShowTime) {
    if (r->timeStyle & kTimeShort)
      snprintf(buf, sizeof buf, "%02d:%02d", tm.tm_hour, tm.tm_min);
    else
      snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    r->parts[kTime] = buf;
  }
}

void PartOrder(uint32_t flags, Part out[kParts]) {
  switch ((flags >> 12) & 0xF) {
    case 0x2: out[0] = kText, out[1] = kDate, out[2] = kTime; break;
    case 0x4: out[0] = kTime, out[1] = kDate, out[2] = kText; break;
    case 0x5: out[0] = kText, out[1] = kTime, out[2] = kDate; break;
    default: out[0] = kDate, out[1] = kTime, out[2] = kText; break;
  }
}

void *Create(HSDLWND hwnd, HtmlElement *element) {
  auto *r = new (std::nothrow) AlarmBarRecord;
  if (!r) return nullptr;
  getWidgetCaptionData(element, &r->caption);
  r->flags = getWidgetU32ParamValue(element, "flags");
  r->interval = std::max(0, getWidgetIntParamValue(element, "interval"));
  r->timeStyle = getWidgetU32ParamValue(element, "dtimestyle");
  r->background = getWidgetU32ParamValue(element, "bkcolor") & 0xFFFFFF;
  const uint32_t control = getWidgetU32ParamValue(element, "control");
  r->firstType = static_cast<int>((control >> 24) & 0xFF);
  r->lastType = static_cast<int>((control >> 16) & 0xFF);
  r->order = static_cast<int>((control >> 8) & 0xFF);
  r->mode = static_cast<int>(control & 0xFF);
  NewFilter(r);
  ComposeParts(r);
  SDL_SetWinTimer(hwnd, ALARMBAR_TIMER_REFRESH, ALARMBAR_REFRESH_MS);
  return r;
}

void Destroy(HSDLWND hwnd, void *record) {
  auto *r = static_cast<AlarmBarRecord *>(record);
  SDL_RemoveWinTimer(hwnd, ALARMBAR_TIMER_REFRESH);
  SDL_RemoveWinTimer(hwnd, ALARMBAR_TIMER_SCROLL);
  DropRendered(r);
  if (r->filter) ReleaseFilter(r->filter);
  delete r;
}

void Render(HSDLWND hwnd, HtmlElement *element, AlarmBarRecord *r) {
  DropRendered(r);
  HSDLFONT font = MyGetFont(hwnd);
  if (font) {
    const SDL_Color colour = gauge::Opaque(HtmlElementTextColor(element, 0));
    for (int i = 0; i < kParts; ++i)
      if (!r->parts[i].empty()) r->rendered[i] = SDL_CreateTextBitmap(font, r->parts[i].c_str(), colour);
    SDL_DeleteFont(font);
  }
  r->renderedValid = true;
}

// Draws the line with its left edge at x, its parts placed in a band of
// height h starting at y by the vertical alignment; returns its width.
int DrawLine(HSDLDC hdc, const AlarmBarRecord *r, int x, int y, int h, unsigned vAlign, bool draw) {
  Part order[kParts];
  PartOrder(r->flags, order);
  int at = x;
  bool first = true;
  for (Part p : order) {
    HSDLBITMAP b = r->rendered[p];
    if (!b) continue;
    if (!first) at += r->interval;
    first = false;
    const int bh = SDL_GetBitmapHeight(b);
    const int top = y + (vAlign == 0 ? (h - bh) / 2 : vAlign == 2 ? h - bh : 0);
    if (draw) SDL_DrawBitmap(hdc, b, at, top, 0, 0);
    at += SDL_GetBitmapWidth(b);
  }
  return at - x;
}

// Height of the line: its tallest part.
int LineHeight(const AlarmBarRecord *r) {
  int h = 0;
  for (HSDLBITMAP b : r->rendered)
    if (b) h = std::max(h, SDL_GetBitmapHeight(b));
  return h;
}

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<AlarmBarRecord *>(record);
  SDL_Rect rc{0, 0, 0, 0};
  SDL_GetClientRect(hwnd, &rc);
  gauge::FillBox(hdc, 0, 0, rc.w, rc.h, r->background);
  if (!r->renderedValid) Render(hwnd, element, r);
  const unsigned hAlign = CAPTION_HALIGN(r->caption.flags), vAlign = CAPTION_VALIGN(r->caption.flags);
  const unsigned mode = CAPTION_SCROLL_MODE(r->caption.flags);
  const bool scrolling = (mode == 1 || mode == 2) && r->caption.speed > 0;
  const bool vertical = mode == 2;
  const int positions = HmiCaptionPositions(vertical ? rc.h : rc.w, r->caption.step);
  if (scrolling && r->scrollTick) {
    r->scrollTick = false;
    r->caption.position = static_cast<uint16_t>(positions > 0 ? (r->caption.position + 1) % positions : 0);
    if (r->caption.position == 0 && AlarmCount(r) > 1) {  // pass complete: the next alarm
      r->index = (r->index + 1) % AlarmCount(r);
      ComposeParts(r);
      Render(hwnd, element, r);
    }
  }
  const int width = DrawLine(hdc, r, 0, 0, rc.h, vAlign, false);
  const int x = hAlign == 0 ? (rc.w - width) / 2 : hAlign == 2 ? rc.w - width : 0;
  if (!scrolling) {
    DrawLine(hdc, r, x, 0, rc.h, vAlign, true);
    return;
  }
  if (vertical) {
    // The line moves up and re-enters at the bottom.
    const int height = LineHeight(r);
    const int span = std::max<int>(rc.h, height + kRunGap);
    const int offset = HmiCaptionOffset(rc.h, span, r->caption.position, positions);
    DrawLine(hdc, r, x, -offset, height, 1, true);
    DrawLine(hdc, r, x, span - offset, height, 1, true);
  } else {
    // The line runs right and re-enters at the left, as captions do, with a
    // gap of at least kRunGap between its end and its next copy.
    const int span = std::max<int>(rc.w, width + std::max(r->interval, kRunGap));
    const int offset = HmiCaptionOffset(rc.w, span, r->caption.position, positions);
    DrawLine(hdc, r, offset - span, 0, rc.h, vAlign, true);
    DrawLine(hdc, r, offset, 0, rc.h, vAlign, true);
  }
  SDL_SetWinTimer(hwnd, ALARMBAR_TIMER_SCROLL, std::max(1, 1000 / r->caption.speed));
}

SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM /*lp*/, void *record) {
  if (msgid != SDL_MSG_TIMER) return -2;
  auto *r = static_cast<AlarmBarRecord *>(record);
  if (wp == ALARMBAR_TIMER_SCROLL) {
    r->scrollTick = true;
    SDL_InvalidateRect(hwnd, nullptr, 1);
    return 0;
  }
  if (wp != ALARMBAR_TIMER_REFRESH) return -2;
  const bool changed = r->filter ? RefreshFilter(r->filter) >= 0 : (NewFilter(r), true);
  if (changed) {  // restart at the first alarm with a fresh rendering
    r->index = 0;
    r->caption.position = 0;
    ComposeParts(r);
    DropRendered(r);
    SDL_InvalidateRect(hwnd, nullptr, 1);
  }
  SDL_SetWinTimer(hwnd, ALARMBAR_TIMER_REFRESH, ALARMBAR_REFRESH_MS);
  return 0;
}

// Keep in step with kAlarmBarFollowed: the bar reads no register; its
// timers drive it.
int IsBound(void *, HtmlElement *, HmiAddress) { return 0; }

const HmiWidgetOps kOps = {Create, Destroy, Paint, IsBound, Message};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT AlarmBarControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterAlarmBarControl(void) {
  return RegisterHmiWidgetClass(HMI_ALARMBAR_CLASS, AlarmBarControlProc, WIDGET_BK_NORMAL);
}

extern const HmiFollowedParam kAlarmBarFollowed[] = {{nullptr, 0, nullptr}};

PANEL_EXTERN_C PANEL_API int AlarmBarControlCleanup(void) { return SDL_UnRegisterWindow(HMI_ALARMBAR_CLASS); }
