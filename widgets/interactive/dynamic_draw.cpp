// Dynamic drawing canvas ("dynamicdraw"): draws the shape that a block of
// ten registers at regAddr describes (shape, pen style, shape parameter,
// line colour, fill colour, x1, y1, x2, y2, angle; points relative to the
// widget), every 500 ms. It never erases: shapes pile up until the page
// repaints the area. A clear register ("clear_base") holding 1 is reset to
// 0 and that paint draws nothing.
//
// Shapes: 1 line, 2 rectangle, 3 circle (radius in x2), 4 pixel, 5 ellipse
// (radii x2, y2), 6 ellipse in the box, 7 arc and 8 sector (centre x1, y1,
// radius x2, start y2 and sweep "angle" in degrees clockwise from 3
// o'clock). A shape parameter other than 0 fills closed shapes in the fill
// colour.
#include <cmath>
#include <new>

#include "runtime/registers.h"
#include "widgets/display/display_paint.h"
#include "widgets/interactive/interactive.h"
#include "widgets/interactive/pen_style.h"
#include "widgets/value_convert.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/sdl_msgqueue.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
enum { kShape, kPen, kParam, kLine, kFill, kX1, kY1, kX2, kY2, kAngle, kFields };

struct DrawRecord {
  HmiAddress clearAddr = 0;
};

void *Create(HSDLWND hwnd, HtmlElement *element) {
  auto *r = new (std::nothrow) DrawRecord;
  if (!r) return nullptr;
  r->clearAddr = getWidgetU32ParamValue(element, "clear_base");
  SDL_SetWinTimer(hwnd, DYNAMICDRAW_TIMER, DYNAMICDRAW_PERIOD_MS);
  return r;
}

void Destroy(HSDLWND hwnd, void *record) {
  SDL_RemoveWinTimer(hwnd, DYNAMICDRAW_TIMER);
  delete static_cast<DrawRecord *>(record);
}

// The command block as numbers; false when it cannot be read.
bool ReadBlock(HmiAddress addr, int v[kFields]) {
  if (addr == 0) return false;
  const int esize = GetRegisterElementSize(addr);
  if (esize <= 0 || esize > 8) return false;
  unsigned char raw[kFields * 8] = {0};
  if (GetRegisterValue(addr, kFields, raw, kFields * esize) <= 0) return false;
  float f[kFields] = {0};
  chardatachangetype(raw, f, GetRegisterStandardType(addr), kFields);
  for (int i = 0; i < kFields; ++i) v[i] = std::isfinite(f[i]) ? static_cast<int>(std::lround(f[i])) : 0;
  return true;
}

void DrawShape(HSDLDC hdc, const int v[kFields]) {
  const interactive::PenStyle pen = interactive::PenFromStyle(v[kPen]);
  display::SetPen(hdc, 0xFF000000u | (static_cast<uint32_t>(v[kLine]) & 0xFFFFFF), pen.width, pen.dashMask);
  display::SetBrush(hdc, 0xFF000000u | (static_cast<uint32_t>(v[kFill]) & 0xFFFFFF));
  const bool filled = v[kParam] != 0;
  const int x1 = v[kX1], y1 = v[kY1], x2 = v[kX2], y2 = v[kY2];
  const float start = static_cast<float>(y2 * kPi / 180.0), sweep = static_cast<float>(v[kAngle] * kPi / 180.0);
  switch (v[kShape]) {
    case 1:
      SDL_MoveTo(hdc, x1, y1);
      SDL_LineTo(hdc, x2, y2);
      break;
    case 2: {
      const int l = std::min(x1, x2), t = std::min(y1, y2), rr = std::max(x1, x2), b = std::max(y1, y2);
      if (filled) SDL_FillBox(hdc, l, t, rr, b);
      SDL_Rectangle(hdc, l, t, rr, b);
      break;
    }
    case 3:
      if (filled) SDL_FillCircle(hdc, x1, y1, 0, x2);
      SDL_DrawCircle(hdc, x1, y1, x2);
      break;
    case 4: {
      Inner_DC *dc = reinterpret_cast<Inner_DC *>(hdc);
      if (dc) dc->curpen.width = 1;
      SDL_MoveTo(hdc, x1, y1);
      SDL_LineTo(hdc, x1, y1);
      break;
    }
    case 5:
      if (filled) SDL_FillEllipse(hdc, x1, y1, x2, y2);
      SDL_Ellipse(hdc, x1, y1, x2, y2);
      break;
    case 6: {
      const int cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = std::abs(x2 - x1) / 2, ry = std::abs(y2 - y1) / 2;
      if (filled) SDL_FillEllipse(hdc, cx, cy, rx, ry);
      SDL_Ellipse(hdc, cx, cy, rx, ry);
      break;
    }
    case 7: SDL_DrawArc(hdc, x1, y1, x2, start, sweep); break;
    case 8:
      SDL_FillSector(hdc, x1, y1, 0, x2, start, sweep);
      SDL_DrawArc(hdc, x1, y1, x2, start, sweep);
      break;
    default: break;
  }
}

void Paint(HSDLWND, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<DrawRecord *>(record);
  if (r->clearAddr && GetRegisterIntValue(r->clearAddr, -1) == 1) {
    SetRegisterIntValue(r->clearAddr, -1, 0);
    return;
  }
  int v[kFields] = {0};
  if (ReadBlock(HtmlElementRegAddr(element), v)) DrawShape(hdc, v);
}

SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM, void *) {
  if (msgid != SDL_MSG_TIMER || wp != DYNAMICDRAW_TIMER) return -2;
  SDL_InvalidateRect(hwnd, nullptr, 0);
  SDL_SetWinTimer(hwnd, DYNAMICDRAW_TIMER, DYNAMICDRAW_PERIOD_MS);
  return 0;
}

const HmiWidgetOps kOps = {Create, Destroy, Paint, nullptr, Message};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT DynamicDrawCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterDynamicDrawControl(void) {
  return RegisterHmiWidgetClass(HMI_DYNAMICDRAW_CLASS, DynamicDrawCtrlProc, WIDGET_BK_GRAPH);
}
PANEL_EXTERN_C PANEL_API int DynamicDrawControlCleanup(void) { return SDL_UnRegisterWindow(HMI_DYNAMICDRAW_CLASS); }
