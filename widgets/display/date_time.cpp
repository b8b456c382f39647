// Date-time field editor ("datetime"): a 32-bit register of seconds since
// the epoch shown as year, month, day, hour, minute and second fields
// ("type" 1 date only, 2 time only) with "+" and "-" buttons. Touching a
// field selects it; "+" or "-" steps it and repeats every 200 ms while held.
// Every step converts the fields back to local time and writes the register.
//
// Owns the per-window record and its child controls (destroyed with the
// window). Opening a page never writes: a register without a plausible date
// shows today at midnight until the operator changes a field. While
// "dis_addr" reads non-zero the fields and buttons ignore touches.
#include <algorithm>
#include <cstdio>
#include <new>

#include "runtime/maintenance.h"
#include "runtime/platform/seams.h"
#include "widgets/bit_widgets.h"
#include "widgets/display/display.h"
#include "widgets/display/display_paint.h"
#include "widgets/display/display_text.h"
#include "widgets/gauges/gauge_paint.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/controls/sdl_controls.h"
#include "windowing/sdl_msgqueue.h"

namespace {

constexpr uint32_t kSelectedArgb = 0xFFFAA857u;
constexpr int kSysColorField = 15;
constexpr int kIdSeparators[4] = {1013, 1014, 1015, 1016};  // "-" "-" ":" ":"

struct DateTimeRecord {
  HmiAddress addr = 0;
  HmiAddress disAddr = 0;
  int disBit = -1;
  int type = 0;                   // 0 date and time, 1 date, 2 time
  bool usable = false;            // the register holds 32-bit integers
  display::DateFields fields;
  int selected = -1;              // DateField selected, -1 none
  int heldDelta = 0;              // +1 / -1 while a button is held
  HSDLWND field[6] = {0, 0, 0, 0, 0, 0};
};

bool UsableType(HmiAddress addr) {
  const int t = GetRegisterStandardType(addr);
  return addr != 0 && (t == STD_INT32 || t == STD_UINT32 || t == 9 || t == 10);
}

// Fields from the register; a value without a plausible date gives today
// at 00:00:00 local time (shown, not written).
void ReadFields(DateTimeRecord *r) {
  if (!r->usable) return;
  long long v = static_cast<long long>(GetRegisterIntValue(r->addr, -1));
  if (GetRegisterStandardType(r->addr) == STD_INT32) v = static_cast<int32_t>(v);
  if (v < DATETIME_MIN_PLAUSIBLE) {
    display::DateFields today = display::FieldsFromTime(static_cast<time_t>(PanelWallClockMs() / 1000));
    today.hour = today.minute = today.second = 0;
    r->fields = today;
  } else {
    r->fields = display::FieldsFromTime(static_cast<time_t>(v));
  }
}

void ShowFields(DateTimeRecord *r) {
  const int values[6] = {r->fields.year, r->fields.month, r->fields.day,
                         r->fields.hour, r->fields.minute, r->fields.second};
  for (int i = 0; i < 6; ++i) {
    if (!r->field[i]) continue;
    char text[16];
    if (!r->usable)
      snprintf(text, sizeof text, "%s", i == display::kYear ? "0000" : "00");
    else
      snprintf(text, sizeof text, i == display::kYear ? "%04d" : "%02d", values[i]);
    SDL_SetWindowText(r->field[i], text);
  }
}

void SetFieldColour(DateTimeRecord *r, int i, bool selected) {
  if (i < 0 || i > 5 || !r->field[i]) return;
  SDL_SetWindowBKColor(r->field[i], selected ? SDL_MapARGBPixelColor(kSelectedArgb) : gSdlSystemColor[kSysColorField]);
  SDL_InvalidateRect(r->field[i], nullptr, 1);
}

HSDLWND Child(HSDLWND hwnd, const char *cls, const char *text, DWORD style, int id, int x, int y, int w, int h) {
  SDL_Rect rc{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(std::max(1, w)),
              static_cast<Uint16>(std::max(1, h))};
  return SDL_CreateControl(cls, text, SDL_WS_VISIBLE | style, 0, hwnd, id, &rc, nullptr);
}

// Lays the fields out in character cells: "YYYY-MM-DD HH:MM:SS", the two
// buttons square at the right end.
void MakeChildren(HSDLWND hwnd, DateTimeRecord *r) {
  const SDL_Rect rc = display::Client(hwnd);
  const int button = std::max(1, std::min<int>(rc.h, rc.w / 6));
  const bool date = r->type != 2, time = r->type != 1;
  const int cells = (date ? 10 : 0) + (date && time ? 1 : 0) + (time ? 8 : 0);
  const int unit = std::max(1, (rc.w - 2 * button) / cells);
  const DWORD fieldStyle = SDL_SS_CENTER | SDL_SS_NOTIFY;
  int x = 0, sep = 0;
  auto field = [&](int which, int chars) {
    r->field[which] = Child(hwnd, "ebstatic", "", fieldStyle, DATETIME_ID_YEAR + which, x, 0, unit * chars, rc.h);
    SetFieldColour(r, which, false);
    x += unit * chars;
  };
  auto separator = [&](const char *text) {
    Child(hwnd, "ebstatic", text, SDL_SS_CENTER, kIdSeparators[sep++], x, 0, unit, rc.h);
    x += unit;
  };
  if (date) {
    field(display::kYear, 4);
    separator("-");
    field(display::kMonth, 2);
    separator("-");
    field(display::kDay, 2);
    if (time) x += unit;
  } else {
    sep = 2;
  }
  if (time) {
    field(display::kHour, 2);
    separator(":");
    field(display::kMinute, 2);
    separator(":");
    field(display::kSecond, 2);
  }
  Child(hwnd, "bmpbutton", "+", SDL_BS_PUSH, DATETIME_ID_PLUS, rc.w - 2 * button, 0, button, rc.h);
  Child(hwnd, "bmpbutton", "-", SDL_BS_PUSH, DATETIME_ID_MINUS, rc.w - button, 0, button, rc.h);
}

void *Create(HSDLWND hwnd, HtmlElement *element) {
  auto *r = new (std::nothrow) DateTimeRecord;
  if (!r) return nullptr;
  r->addr = HtmlElementRegAddr(element);
  r->disBit = getWidgetAddrParam(element, "dis_addr", &r->disAddr);
  r->type = std::clamp(getWidgetIntParamValue(element, "type"), 0, 2);
  r->usable = UsableType(r->addr);
  ReadFields(r);
  MakeChildren(hwnd, r);
  ShowFields(r);
  return r;
}

void Destroy(HSDLWND hwnd, void *record) {
  SDL_RemoveWinTimer(hwnd, DATETIME_TIMER_REPEAT);
  delete static_cast<DateTimeRecord *>(record);
}

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<DateTimeRecord *>(record);
  gauge::Backdrop(hdc, element);
  // A register change repaints the editor: the fields follow it unless the
  // operator is stepping one.
  if (r->heldDelta == 0) {
    const display::DateFields before = r->fields;
    ReadFields(r);
    const display::DateFields &f = r->fields;
    if (f.year != before.year || f.month != before.month || f.day != before.day || f.hour != before.hour ||
        f.minute != before.minute || f.second != before.second)
      ShowFields(r);
  }
  DrawDisableIcon(hwnd, hdc, r->disAddr, r->disBit, nullptr, 0);
}

void Step(HSDLWND hwnd, DateTimeRecord *r) {
  if (r->selected < 0 || !r->usable || r->heldDelta == 0) return;
  display::StepDateField(&r->fields, static_cast<display::DateField>(r->selected), r->heldDelta);
  const long long t = display::TimeFromFields(r->fields);
  SetRegisterIntValue(r->addr, -1, static_cast<uint32_t>(t));
  ShowFields(r);
  SDL_SetWinTimer(hwnd, DATETIME_TIMER_REPEAT, DATETIME_REPEAT_MS);
}

void StopRepeat(HSDLWND hwnd, DateTimeRecord *r) {
  r->heldDelta = 0;
  SDL_RemoveWinTimer(hwnd, DATETIME_TIMER_REPEAT);
}

SDL_LRESULT Notify(HSDLWND hwnd, DateTimeRecord *r, int id, int code) {
  if (bitwidget::Disabled(r->disAddr, r->disBit)) {
    StopRepeat(hwnd, r);
    return 0;
  }
  if (id >= DATETIME_ID_YEAR && id <= DATETIME_ID_SECOND && code == SDL_STN_CLICKED) {
    const int which = id - DATETIME_ID_YEAR;
    const int old = r->selected;
    SetFieldColour(r, old, false);
    r->selected = old == which ? -1 : which;
    if (r->selected >= 0) SetFieldColour(r, r->selected, true);
    return 0;
  }
  if (id == DATETIME_ID_PLUS || id == DATETIME_ID_MINUS) {
    if (code == SDL_BN_PUSHED) {
      r->heldDelta = id == DATETIME_ID_PLUS ? 1 : -1;
      Step(hwnd, r);
    } else if (code == SDL_BN_CLICKED || code == SDL_BN_LEAVE) {
      StopRepeat(hwnd, r);
    }
  }
  return 0;
}

// The function key's release sets the panel clock to the time the register
// holds (the fields shown, re-read so a value written meanwhile counts).
void SetClockFromRegister(DateTimeRecord *r) {
  if (!r->usable) return;
  ReadFields(r);
  ShowFields(r);
  const display::DateFields &f = r->fields;
  char text[64];
  snprintf(text, sizeof text, "%d/%d/%d %d:%d:%d", f.year, f.month, f.day, f.hour, f.minute, f.second);
  if (onRTCSet(text) != 0) fprintf(stderr, "datetime: the clock was not set to %s\n", text);
}

SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM, void *record) {
  auto *r = static_cast<DateTimeRecord *>(record);
  switch (msgid) {
    case SDL_MSG_NOTIFY:
      return Notify(hwnd, r, static_cast<int>((wp >> 16) & 0xFFFF), static_cast<int>(wp & 0xFFFF));
    case SDL_MSG_TIMER:
      if (wp != DATETIME_TIMER_REPEAT) return -2;
      Step(hwnd, r);
      return 0;
    case SDL_MSG_KEY_UP:
      if (wp != DATETIME_KEY_SET_CLOCK) return -2;
      SetClockFromRegister(r);
      return 0;
    default: return -2;
  }
}

int IsBound(void *record, HtmlElement *, HmiAddress addr) {
  auto *r = static_cast<DateTimeRecord *>(record);
  return addr == r->addr || (r->disAddr && addr == r->disAddr);
}

const HmiWidgetOps kOps = {Create, Destroy, Paint, IsBound, Message};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT HmiDateTimeControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
// The class holds a reference to the standard controls its children are
// made of, for as long as it is registered.
PANEL_EXTERN_C PANEL_API int RegisterHmiDateTimeControl(void) {
  const int rc = RegisterHmiWidgetClass(HMI_DATETIME_CLASS, HmiDateTimeControlProc, WIDGET_BK_NORMAL);
  if (rc == 1) InitEbControl();
  return rc;
}
PANEL_EXTERN_C PANEL_API int HmiDateTimeControlCleanup(void) {
  const int rc = SDL_UnRegisterWindow(HMI_DATETIME_CLASS);
  if (rc == 0) EbControlCleanUp();
  return rc;
}

// Keep in step with IsBound: the map delivers changes of these addresses.
extern const HmiFollowedParam kDateTimeFollowed[] = {{"dis_addr", 1, nullptr}, {nullptr, 0, nullptr}};
