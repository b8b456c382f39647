// Pointer meter ("watchhand"): a dial with face, limit bands, ticks and
// labels, and a pointer showing the value of regAddr.
//
// The dial is made once into a cached picture (drawn off-screen, so it never
// holds pixels of windows that overlapped the meter) and blended at every
// paint; a value change redraws only the pointer and the axis. A change of a
// limit register remakes the dial once. A custom dial image (attribute 110)
// replaces the drawn dial.
#include <algorithm>
#include <new>

#include "runtime/panelcore.h"
#include "widgets/bit_widgets.h"
#include "widgets/gauges/gauge_paint.h"
#include "widgets/gauges/gauge_params.h"
#include "widgets/gauges/gauges.h"
#include "widgets/gauges/meter_draw.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"

namespace {

constexpr int kMinLabelSize = 20;

struct MeterRecord {
  gauge::MeterSpec spec;
  HmiAddress addr = 0;        // regAddr
  int bit = -1;               // bitIndex
  int stdType = 0;            // the register's standard type, read at creation
  bool limitsFromRegisters = false;
  HmiAddress lowAddr = 0, upAddr = 0;  // "loaddr", "upaddr"
  int labelSize = kMinLabelSize;
  uintptr_t image = 0;        // custom dial image
  gauge::CachedPicture dial;  // the drawn dial, made on first paint
  bool dialStale = true;      // remake the dial at the next paint
};

void ReadLimits(MeterRecord *r) {
  if (!r->limitsFromRegisters) return;
  r->spec.lower = gauge::ReadNumber(r->lowAddr);
  r->spec.upper = gauge::ReadNumber(r->upAddr);
}

void *Create(HSDLWND /*hwnd*/, HtmlElement *element) {
  auto *r = new (std::nothrow) MeterRecord;
  if (!r) return nullptr;
  gauge::MeterSpec &m = r->spec;
  r->addr = HtmlElementRegAddr(element);
  r->bit = HtmlElementBitIndex(element);
  r->stdType = r->addr ? GetRegisterStandardType(r->addr) : 0;
  m.min = getWidgetIntParamValue(element, "min");
  m.max = getWidgetIntParamValue(element, "max");
  r->limitsFromRegisters = getWidgetIntParamValue(element, "limits_type") != 0;
  if (r->limitsFromRegisters) {
    getWidgetAddrParam(element, "loaddr", &r->lowAddr);
    getWidgetAddrParam(element, "upaddr", &r->upAddr);
  } else {
    m.lower = getWidgetIntParamValue(element, "lowerlimit");
    m.upper = getWidgetIntParamValue(element, "upperlimit");
  }
  int scale[3], label[3], axis[2], pointer[3], flags[4];
  gauge::ReadInts(element, "scale", scale, 3);
  gauge::ReadInts(element, "valuelabel", label, 3);
  gauge::ReadInts(element, "axis", axis, 2);
  gauge::ReadInts(element, "pointer", pointer, 3);
  gauge::ReadInts(element, "flag", flags, 4);
  m.majors = scale[0];
  m.minors = scale[1];
  m.tickLength = scale[2];
  m.innerPercent = std::clamp(label[0], 0, 50);
  r->labelSize = std::max(label[1], kMinLabelSize);
  m.decimals = label[2];
  m.axisRadius = axis[0];
  m.headAngle = pointer[0];
  m.lengthPercent = pointer[1];
  m.pointerStyle = pointer[2];
  m.face = flags[0] != 0;
  m.ticks = flags[1] != 0;
  m.bands = flags[2] != 0;
  m.labels = flags[3] != 0;
  m.circle = gauge::ReadCircleAttr(element);
  gauge::ReadWords(element, "color", m.colors, METER_COLOURS);
  m.labelColor = HtmlElementTextColor(element, 0);
  r->image = bitwidget::CustomImage(element);
  return r;
}

void Destroy(HSDLWND /*hwnd*/, void *record) {
  auto *r = static_cast<MeterRecord *>(record);
  if (r->image) UnloadWidgetCustorImage(r->image);
  delete r;
}

void MakeDial(HSDLWND hwnd, MeterRecord *r) {
  ReadLimits(r);
  HSDLFONT font = r->spec.labels ? MyGetFont(hwnd) : 0;
  if (font) SDL_SetFontPointSize(font, r->labelSize);
  r->dial.Make(r->spec.side, r->spec.side, [&](HSDLDC dc) { gauge::DrawMeterDial(dc, r->spec, font); });
  if (font) SDL_DeleteFont(font);
  r->dialStale = false;
}

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<MeterRecord *>(record);
  SDL_Rect rc{0, 0, 0, 0};
  SDL_GetClientRect(hwnd, &rc);
  const int side = std::min<int>(rc.w, rc.h);
  if (side != r->spec.side) {
    r->spec.side = side;
    r->dialStale = true;
  }
  gauge::Backdrop(hdc, element);
  if (r->image) {
    SDL_DrawBitmap(hdc, r->image, 0, 0, side, side);
  } else {
    if (r->dialStale || !r->dial.ready()) MakeDial(hwnd, r);
    if (r->dial.ready()) {
      r->dial.Draw(hdc, 0, 0);
    } else {  // no memory for the picture: draw the dial in place
      HSDLFONT font = r->spec.labels ? MyGetFont(hwnd) : 0;
      if (font) SDL_SetFontPointSize(font, r->labelSize);
      gauge::DrawMeterDial(hdc, r->spec, font);
      if (font) SDL_DeleteFont(font);
    }
  }
  const double v = r->addr ? GetRegisterRealValue(r->addr, r->bit) : 0.0;
  gauge::DrawMeterPointer(hdc, r->spec, gauge::Clamp(v, r->spec.min, r->spec.max));
}

// Keep in step with kWatchHandFollowed: the limit registers remake the dial.
int IsBound(void *record, HtmlElement * /*element*/, HmiAddress addr) {
  auto *r = static_cast<MeterRecord *>(record);
  if (r->limitsFromRegisters && ((r->lowAddr && addr == r->lowAddr) || (r->upAddr && addr == r->upAddr))) {
    r->dialStale = true;  // the limit bands move: remake the dial once
    return 1;
  }
  return addr == r->addr;
}

const HmiWidgetOps kOps = {Create, Destroy, Paint, IsBound, nullptr};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT WatchHandCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterWatchHandControl(void) {
  return RegisterHmiWidgetClass(HMI_WATCHHAND_CLASS, WatchHandCtrlProc, WIDGET_BK_GRAPH);
}
PANEL_EXTERN_C PANEL_API int WatchhandControlCleanup(void) { return SDL_UnRegisterWindow(HMI_WATCHHAND_CLASS); }

extern const HmiFollowedParam kWatchHandFollowed[] = {{"loaddr", 1, nullptr}, {"upaddr", 1, nullptr}, {nullptr, 0, nullptr}};
