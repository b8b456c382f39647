// Slider ("slideswitch"): sets a numeric register by dragging a knob along a
// track, or by rolling it in steps while the track beside the knob is held.
// Four directions (increasing right, left, down, up), limits from parameters
// or registers, a notify address raised while dragging, a watch address.
//
// Owns the per-window record. The value <-> pixel mapping lives in
// SliderGeometry and never divides by a zero track or a zero range: such a
// slider shows its knob at the low end and writes the low limit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "widgets/bit_widgets.h"
#include "widgets/slider_geometry.h"
#include "widgets/value_convert.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/sdl_dc.h"
#include "windowing/sdl_draw.h"
#include "windowing/sdl_msgqueue.h"

namespace {

struct SliderRecord {
  int lastX, lastY;          // last touch point (client coordinates)
  uint32_t colors[3];        // background, track, knob (0xRRGGBB)
  SliderGeometry geo;        // track, range, limits, decimals, direction, knob
  double value;              // value the knob shows
  HmiAddress addr;           // regAddr
  HmiAddress notifyAddr;     // "notifyaddr", 0 none
  HmiAddress watchAddr;      // "watchaddr", 0 none
  HmiAddress disAddr;        // "dis_addr", 0 none
  int disBit;                // its bit
  HmiAddress limitAddr;      // "limitaddr" when the limits come from registers
  int dragging;              // finger down, knob follows
  int rolling;               // finger down beside the knob, knob rolls
  int notifyValue;           // 1 when "notify" is non-zero
  int writebefore;           // 0 notify before the value
  int knobType;              // "bottontype"
  int transparent;           // bit 0: draw the track
};

void ReadLimits(SliderRecord *r, HtmlElement *element, double *low, double *high) {
  HmiAddress la = 0;
  getWidgetAddrParam(element, "limitaddr", &la);
  const unsigned t = HmiAddressType(la);
  if (la && (t == 3 || t == 4 || t == 5 || t == 6)) {
    r->limitAddr = la;
    *low = GetRegValueByType(la);
    *high = GetRegValueByType(HmiFollowedElement(la, 1));
    return;
  }
  *low = getWidgetIntParamValue(element, "lowlimit");
  *high = getWidgetIntParamValue(element, "uplimit");
}

double ReadValue(const SliderRecord *r) {
  return SliderClamp(r->geo, sliderDecimalConvert(GetRegValueByType(r->addr), r->geo.decimals));
}

// The geometry from the limits (parameters, or the registers at limitAddr).
void InitGeometry(HSDLWND hwnd, HtmlElement *element, SliderRecord *r) {
  double low = 0, high = 0;
  ReadLimits(r, element, &low, &high);
  SDL_Rect rc{0, 0, 0, 0};
  SDL_GetClientRect(hwnd, &rc);
  const char *scale = getWidgetParamString(element, "scale");
  const char *roll = getWidgetParamString(element, "rollvalue");
  SliderInit(&r->geo, getWidgetIntParamValue(element, "direction"), rc.w, rc.h,
             getWidgetIntParamValue(element, "bottonwidth"), low, high, scale, roll ? atof(roll) : 0.0);
}

void *Create(HSDLWND hwnd, HtmlElement *element) {
  auto *r = new (std::nothrow) SliderRecord{};
  if (!r) return nullptr;
  r->addr = HtmlElementRegAddr(element);
  getWidgetAddrParam(element, "notifyaddr", &r->notifyAddr);
  getWidgetAddrParam(element, "watchaddr", &r->watchAddr);
  r->disBit = getWidgetAddrParam(element, "dis_addr", &r->disAddr);
  r->notifyValue = getWidgetIntParamValue(element, "notify") ? 1 : 0;
  r->writebefore = getWidgetIntParamValue(element, "writebefore");
  r->knobType = getWidgetIntParamValue(element, "bottontype");
  r->transparent = getWidgetIntParamValue(element, "transparent");
  uint32_t c[3] = {0xD0D0D0, 0x606060, 0x2060C0};
  getWidgetArrayU32Param(element, "icolor", c, 3);
  memcpy(r->colors, c, sizeof c);
  InitGeometry(hwnd, element, r);
  r->value = ReadValue(r);
  return r;
}

void Destroy(HSDLWND hwnd, void *record) {
  SDL_RemoveWinTimer(hwnd, SLIDER_TIMER_ROLL);
  delete static_cast<SliderRecord *>(record);
}

// setAddrVal: the value, with the notify value around it while the finger is down.
void setAddrVal(SliderRecord *r) {
  const bool active = r->dragging || r->rolling;
  if (r->notifyAddr && active && r->writebefore == 0) SetRegisterIntValue(r->notifyAddr, -1, r->notifyValue);
  if (SetRegisterValueByType(r->addr, r->geo.decimals, r->value) <= 0)
    fprintf(stderr, "\nError: slider: writing %g to address 0x%08X failed\n", r->value, r->addr);
  if (r->notifyAddr && active && r->writebefore != 0) SetRegisterIntValue(r->notifyAddr, -1, r->notifyValue);
  if (r->watchAddr) SetRegisterValueByType(r->watchAddr, r->geo.decimals, r->value);
}

int Along(const SliderRecord *r, int x, int y) { return r->geo.direction >= 2 ? y : x; }

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<SliderRecord *>(record);
  if (r->limitAddr && !r->dragging && !r->rolling) InitGeometry(hwnd, element, r);  // limits may have changed
  if (!r->dragging && !r->rolling) r->value = ReadValue(r);
  if (r->rolling) SDL_SetWinTimer(hwnd, SLIDER_TIMER_ROLL, SLIDER_ROLL_MS);
  SDL_Rect rc{0, 0, 0, 0};
  SDL_GetClientRect(hwnd, &rc);
  SetBrushColor(hdc, 0xFF000000u | r->colors[0]);
  SDL_FillBox(hdc, 0, 0, rc.w - 1, rc.h - 1);
  const SliderGeometry &g = r->geo;
  const int lo = g.half + 1, hi = g.track + g.half + 1;
  const bool vertical = g.direction >= 2;
  if (r->transparent & 1) {
    SetBrushColor(hdc, 0xFF000000u | r->colors[1]);
    if (vertical)
      SDL_FillBox(hdc, rc.w / 2 - 2, lo, rc.w / 2 + 1, hi);
    else
      SDL_FillBox(hdc, lo, rc.h / 2 - 3, hi, rc.h / 2 + 2);
  }
  const int c = SliderCentreFromValue(g, r->value);
  SetBrushColor(hdc, 0xFF000000u | r->colors[2]);
  const int half = std::max(g.half, 2);
  if (r->knobType == 1) {
    if (vertical)
      SDL_FillCircle(hdc, rc.w / 2, c, 0, std::min(half, rc.w / 2));
    else
      SDL_FillCircle(hdc, c, rc.h / 2, 0, std::min(half, rc.h / 2));
  } else if (vertical) {
    SDL_FillBox(hdc, 1, c - half, rc.w - 2, c + half);
  } else {
    SDL_FillBox(hdc, c - half, 1, c + half, rc.h - 2);
  }
  DrawDisableIcon(hwnd, hdc, r->disAddr, r->disBit, nullptr, 0);
}

void Press(HSDLWND hwnd, SliderRecord *r, int x, int y) {
  if (bitwidget::Disabled(r->disAddr, r->disBit)) return;
  r->lastX = x;
  r->lastY = y;
  const int p = Along(r, x, y);
  const int c = SliderCentreFromValue(r->geo, r->value);
  if (r->geo.rollValue > 0) {
    if (std::abs(p - c) > r->geo.half) {
      r->rolling = 1;
      r->value = SliderRollToward(r->geo, r->value, p);
    } else {
      r->dragging = 1;
    }
  } else {
    r->dragging = 1;
    r->value = SliderValueAtTouch(r->geo, p);
  }
  setAddrVal(r);
  SDL_InvalidateRect(hwnd, nullptr, 0);
}

SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM /*lp*/, void *record) {
  auto *r = static_cast<SliderRecord *>(record);
  int x = 0, y = 0;
  switch (msgid) {
    case SDL_MSG_MOUSE_LDOWN:
      bitwidget::PointerPos(hwnd, wp, &x, &y);
      Press(hwnd, r, x, y);
      return 0;
    case SDL_MSG_MOUSE_MOVE:
      if (!r->dragging) return 0;
      bitwidget::PointerPos(hwnd, wp, &x, &y);
      r->lastX = x;
      r->lastY = y;
      if (r->geo.rollValue > 0) return 0;  // a rolling slider's knob moves only by steps
      r->value = SliderValueAtTouch(r->geo, Along(r, x, y));
      setAddrVal(r);
      SDL_InvalidateRect(hwnd, nullptr, 0);
      return 0;
    case SDL_MSG_MOUSE_LEFTUP:
    case SDL_MSG_MOUSE_LEAVE:
      r->dragging = r->rolling = 0;
      SDL_RemoveWinTimer(hwnd, SLIDER_TIMER_ROLL);
      SDL_InvalidateRect(hwnd, nullptr, 0);
      return 0;
    case SDL_MSG_MOUSE_SLIDE:
      return 0;
    case SDL_MSG_TIMER:
      if (wp != SLIDER_TIMER_ROLL) return -2;
      if (!r->rolling) return 0;
      r->value = SliderRollToward(r->geo, r->value, Along(r, r->lastX, r->lastY));
      setAddrVal(r);
      SDL_InvalidateRect(hwnd, nullptr, 0);
      return 0;
    default:
      return -2;
  }
}

// Keep in step with kHmiSliderFollowed: the limits are two values from
// limitAddr on, and a change of either moves the knob.
int IsBound(void *record, HtmlElement * /*element*/, HmiAddress addr) {
  auto *r = static_cast<SliderRecord *>(record);
  if (r->limitAddr && (addr == r->limitAddr || addr == HmiFollowedElement(r->limitAddr, 1))) return 1;
  return addr == r->addr || (r->disAddr && addr == r->disAddr);
}

const HmiWidgetOps kOps = {Create, Destroy, Paint, IsBound, Message};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT SlideSwitchControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterSlideSwitchControl(void) {
  return RegisterHmiWidgetClass(HMI_SLIDER_CLASS, SlideSwitchControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int SlideSwitchControlCleanup(void) { return SDL_UnRegisterWindow(HMI_SLIDER_CLASS); }

extern const HmiFollowedParam kHmiSliderFollowed[] = {{"dis_addr", 1, nullptr}, {"limitaddr", 2, nullptr}, {nullptr, 0, nullptr}};
