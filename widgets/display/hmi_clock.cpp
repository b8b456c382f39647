// Clock ("hmiclock"): date, weekday and time of the wall clock on one line,
// local time or UTC ("timezone"), formats from "dateformat", "timeformat",
// "amtype" and "amalign", parts chosen by "enable", over the "bkimage"
// built-in image, the page background or the element's background colour.
// Repaints when the second changes (timer every second).
//
// Owns the per-window record. Weekday names are symbols 6-12, the AM and
// PM markers symbols 13 and 14; the English names stand in for symbols the
// project does not define.
#include <algorithm>
#include <ctime>
#include <new>
#include <string>

#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/services/symbols.h"
#include "widgets/display/display.h"
#include "widgets/display/display_paint.h"
#include "widgets/display/display_text.h"
#include "widgets/gauges/gauge_paint.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/sdl_bitmap.h"
#include "windowing/sdl_msgqueue.h"

namespace {

constexpr int kWeekdaySymbol = 6, kAmSymbol = 13, kPmSymbol = 14;
const char *const kWeekdays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

struct ClockRecord {
  display::ClockFormat format;
  int align = 0;        // "textalign"
  int utc = 0;          // "timezone"
  int bkimage = 0;      // built-in background image, 0 none
  long long shown = -1; // second drawn last
};

std::string Symbol(int id, const char *fallback) {
  const char *s = GetSymbolByID(id);
  return s && *s && std::string(s) != " " ? s : fallback;
}

long long NowSeconds() {
  const int64_t ms = PanelWallClockMs();
  return static_cast<long long>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
}

void *Create(HSDLWND hwnd, HtmlElement *element) {
  auto *r = new (std::nothrow) ClockRecord;
  if (!r) return nullptr;
  r->format.dateformat = getWidgetIntParamValue(element, "dateformat");
  r->format.timeformat = getWidgetIntParamValue(element, "timeformat");
  r->format.amtype = getWidgetIntParamValue(element, "amtype");
  r->format.amalign = getWidgetIntParamValue(element, "amalign");
  r->format.enable = getenable(element);
  r->align = getWidgetIntParamValue(element, "textalign");
  r->utc = getWidgetIntParamValue(element, "timezone");
  r->bkimage = getWidgetIntParamValue(element, "bkimage");
  SDL_SetWinTimer(hwnd, CLOCK_TIMER_TICK, CLOCK_TICK_MS);
  return r;
}

void Destroy(HSDLWND hwnd, void *record) {
  SDL_RemoveWinTimer(hwnd, CLOCK_TIMER_TICK);
  delete static_cast<ClockRecord *>(record);
}

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<ClockRecord *>(record);
  const SDL_Rect rc = display::Client(hwnd);
  const uintptr_t image = r->bkimage > 0 ? getWidgetImage(r->bkimage) : 0;
  if (image) {
    SDL_DrawBitmap(hdc, image, 0, 0, rc.w, rc.h);
  } else if ((r->format.enable & display::kClockTransparent) || !HtmlElementHasBackground(element) ||
             (HtmlElementBkColor(element, 0xFFFFFF) & 0xFFFFFF) == 0xFFFFFF) {
    gauge::Backdrop(hdc, element);
  } else {
    display::Fill(hdc, 0, 0, rc.w, rc.h, 0xFF000000u | HtmlElementBkColor(element, 0));
  }
  r->shown = NowSeconds();
  const time_t now = static_cast<time_t>(r->shown);
  struct tm tm{};
  if (r->utc)
    gmtime_r(&now, &tm);
  else
    localtime_r(&now, &tm);
  const int wd = std::clamp(tm.tm_wday, 0, 6);
  const std::string text = display::ClockText(tm, r->format, Symbol(kWeekdaySymbol + wd, kWeekdays[wd]),
                                              Symbol(kAmSymbol, "AM"), Symbol(kPmSymbol, "PM"));
  display::WidgetFont font(hwnd);
  display::DrawLineIn(hdc, font.get(), text.c_str(), HtmlElementTextColor(element, 0) & 0xFFFFFF,
                      SDL_Rect{0, 0, rc.w, rc.h}, r->align);
}

SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM, void *record) {
  auto *r = static_cast<ClockRecord *>(record);
  if (msgid != SDL_MSG_TIMER || wp != CLOCK_TIMER_TICK) return -2;
  if (NowSeconds() != r->shown) SDL_InvalidateRect(hwnd, nullptr, 0);
  SDL_SetWinTimer(hwnd, CLOCK_TIMER_TICK, CLOCK_TICK_MS);
  return 0;
}

int NeverBound(void *, HtmlElement *, HmiAddress) { return 0; }

const HmiWidgetOps kOps = {Create, Destroy, Paint, NeverBound, Message};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT HmiClockControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterHmiClockControl(void) {
  return RegisterHmiWidgetClass(HMI_CLOCK_CLASS, HmiClockControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int HmiClockControlCleanup(void) { return SDL_UnRegisterWindow(HMI_CLOCK_CLASS); }
