// Line ("hmiline"): one line across the client rectangle in "linecolor"
// (0xAARRGGBB), "linewidth" pixels wide; "leftStart" picks it: 0 bottom-left
// to top-right, 1 top-left to bottom-right, 2 horizontal and 3 vertical
// through the middle. Display only.
#include <algorithm>
#include <new>

#include "widgets/display/display.h"
#include "widgets/display/display_paint.h"
#include "widgets/gauges/gauge_paint.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"

namespace {

// width is clamped to 1..64 at creation, colour always carries non-zero alpha and kind is the raw
// "leftStart" value.
struct LineRecord {
  int width = 1;
  uint32_t colour = 0;
  int kind = 0;
};

void *Create(HSDLWND, HtmlElement *element) {
  auto *r = new (std::nothrow) LineRecord;
  if (!r) return nullptr;
  r->width = std::clamp(getWidgetIntParamValue(element, "linewidth"), 1, 64);
  // OpaqueArgb makes an alpha of 0 opaque, so a project's 0xRRGGBB colour still draws visibly.
  r->colour = display::OpaqueArgb(getWidgetU32ParamValue(element, "linecolor"));
  // Values other than 1, 2 and 3 fall to the default bottom-left to top-right diagonal in Paint.
  r->kind = getWidgetIntParamValue(element, "leftStart");
  return r;
}

void Destroy(HSDLWND, void *record) { delete static_cast<LineRecord *>(record); }

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<LineRecord *>(record);
  const SDL_Rect rc = display::Client(hwnd);
  // These are the last pixel column and row, since line endpoints are inclusive.
  const int right = rc.w - 1, bottom = rc.h - 1;
  // The background is repainted on every paint before the line is drawn over it.
  gauge::Backdrop(hdc, element);
  display::SetPen(hdc, r->colour, r->width);
  switch (r->kind) {
    case 1: gauge::Line(hdc, 0, 0, right, bottom); break;
    // The middle is rc.h/2, rounded down: a height of 11 draws at y=5.
    case 2: gauge::Line(hdc, 0, rc.h / 2, right, rc.h / 2); break;
    case 3: gauge::Line(hdc, rc.w / 2, 0, rc.w / 2, bottom); break;
    default: gauge::Line(hdc, 0, bottom, right, 0); break;
  }
}

// Returns 0 for every address; the line reads no register.
int NeverBound(void *, HtmlElement *, HmiAddress) { return 0; }

// There is no message handler: the line arms no timers and handles no messages of its own.
const HmiWidgetOps kOps = {Create, Destroy, Paint, NeverBound, nullptr};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT HmiLineCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterHmiLineControl(void) {
  // Registered with WIDGET_BK_GRAPH, unlike the picture and clock classes, which pass
  // WIDGET_BK_NORMAL.
  return RegisterHmiWidgetClass(HMI_LINE_CLASS, HmiLineCtrlProc, WIDGET_BK_GRAPH);
}
PANEL_EXTERN_C PANEL_API int HmiLineControlCleanup(void) { return SDL_UnRegisterWindow(HMI_LINE_CLASS); }
