// Grid table ("table"): "row" x "column" cells of "rheight" and "cwidth"
// on "bkcolor", lines of "wpen" in "bordercolor". The cells' contents are
// other widgets the page places over the grid. Rows that do not fit the
// widget's height are not drawn.
#include <algorithm>
#include <new>
#include <vector>

#include "widgets/gauges/gauge_paint.h"
#include "widgets/tables/tables.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"

namespace {

// Parameters read once at creation; widths holds exactly columns entries, each at least 0.
struct GridRecord {
  int rows = 0, columns = 0, pen = 1, rowHeight = 0;
  uint32_t background = 0, border = 0;
  std::vector<int> widths;
};

void *Create(HSDLWND, HtmlElement *element) {
  auto *r = new (std::nothrow) GridRecord;
  if (!r) return nullptr;
  // Counts held to 0..1000, which also bounds the width buffer below.
  r->rows = std::clamp(getWidgetIntParamValue(element, "row"), 0, 1000);
  r->columns = std::clamp(getWidgetIntParamValue(element, "column"), 0, 1000);
  r->pen = std::max(1, getWidgetIntParamValue(element, "wpen"));
  r->rowHeight = std::max(0, getWidgetIntParamValue(element, "rheight"));
  r->background = getWidgetU32ParamValue(element, "bkcolor") & 0xFFFFFF;
  r->border = getWidgetU32ParamValue(element, "bordercolor") & 0xFFFFFF;
  // One spare element keeps data() usable for zero columns; entries beyond the n read are taken as
  // 0.
  std::vector<int32_t> w(static_cast<size_t>(r->columns) + 1, 0);
  int n = getWidgetArrayIntParam(element, "cwidth", w.data(), r->columns);
  for (int c = 0; c < r->columns; ++c) r->widths.push_back(std::max(0, c < n ? w[static_cast<size_t>(c)] : 0));
  return r;
}

void Destroy(HSDLWND, void *record) { delete static_cast<GridRecord *>(record); }

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *, void *record) {
  auto *r = static_cast<GridRecord *>(record);
  SDL_Rect rc{0, 0, 0, 0};
  SDL_GetClientRect(hwnd, &rc);
  gauge::FillBox(hdc, 0, 0, rc.w, rc.h, r->background);
  // Rows whose bottom line would fall outside the client are dropped; with none, or no columns,
  // only the background is drawn.
  const int rows = CalculateValidRow(r->rows, r->rowHeight, rc.h);
  if (rows < 1 || r->widths.empty()) return;
  int total = 0;
  for (int w : r->widths) total += w;
  const int height = rows * r->rowHeight;
  gauge::SetPen(hdc, r->border, r->pen);
  // rows+1 horizontal lines at multiples of rowHeight, each pulled onto the last pixel row and cut
  // at the total width or client edge.
  for (int k = 0; k <= rows; ++k) {
    const int y = std::min(k * r->rowHeight, rc.h - 1);
    gauge::Line(hdc, 0, y, std::min(total, rc.w - 1), y);
  }
  int x = 0;
  // One vertical line at each cumulative column edge, widths.size()+1 in all, held inside the
  // client.
  for (size_t c = 0; c <= r->widths.size(); ++c) {
    const int cx = std::min(x, rc.w - 1);
    gauge::Line(hdc, cx, 0, cx, std::min(height, rc.h - 1));
    if (c < r->widths.size()) x += r->widths[c];
  }
}

// Only create, destroy and paint are given.
const HmiWidgetOps kOps = {Create, Destroy, Paint, nullptr, nullptr};

}  // namespace

// Height 100, rowHeight 20: (100-1)/20 gives 4, since a fifth row would end at y=100; 3 asked rows
// stay 3; any non-positive input gives 0.
PANEL_EXTERN_C PANEL_API int CalculateValidRow(int rows, int rowHeight, int height) {
  if (rows <= 0 || rowHeight <= 0 || height <= 0) return 0;
  // The bottom line of a row must still lie inside the widget.
  return std::min(rows, (height - 1) / rowHeight);
}

// Window messages go through the shared dispatcher with this file's operations.
PANEL_EXTERN_C PANEL_API SDL_LRESULT GridTableControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterGridTableControl(void) {
  return RegisterHmiWidgetClass(HMI_GRIDTABLE_CLASS, GridTableControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int GridTableControlCleanup(void) { return SDL_UnRegisterWindow(HMI_GRIDTABLE_CLASS); }
