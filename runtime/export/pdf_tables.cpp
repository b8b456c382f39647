// The two ready-made PDF tables: alarm history and sample history, laid out
// over as many pages as the rows need, read in bounded batches.
//
// Paging always ends: every page holds at least one row, and the batches
// come from walks that never revisit a row.
#include <algorithm>
#include <string>
#include <vector>

#include "runtime/export/export_sources.h"
#include "runtime/export/export_text.h"
#include "runtime/export/pdf_document.h"
#include "runtime/platform/seams.h"
#include "runtime/services/sampling.h"

namespace panel {
namespace exporting {

namespace {

// Rows of one table, with the page break rule.
class TableLayout {
 public:
  TableLayout(PdfDocument *d, std::vector<float> widths) : d_(d), widths_(std::move(widths)) {
    rowsPerPage_ = d_->RowsPerPage();
    StartPage();
  }
  void Row(const std::vector<std::string> &cells) {
    if (rowOnPage_ == rowsPerPage_) {
      d_->AddTablePage();
      d_->SetFontSize(kTableFontSize);
      StartPage();
    }
    HPDF_Page page = d_->page();
    HPDF_Page_BeginText(page);
    float x = kTableLeft;
    for (size_t c = 0; c < widths_.size() && c < cells.size(); ++c) {
      d_->ShowCellText(cells[c], x, y_, widths_[c], kTableRowHeight);
      x += widths_[c];
    }
    HPDF_Page_EndText(page);
    d_->Settle();
    y_ -= kTableRowHeight;
    ++rowOnPage_;
  }

 private:
  void StartPage() {
    y_ = HPDF_Page_GetHeight(d_->page()) - kTableTop;
    d_->DrawGrid(kTableLeft, y_, widths_, rowsPerPage_, kTableRowHeight);
    rowOnPage_ = 0;
  }
  PdfDocument *d_;
  std::vector<float> widths_;
  int rowsPerPage_ = 1;
  int rowOnPage_ = 0;
  float y_ = 0;
};

void Title(PdfDocument *d, const char *title) {
  HPDF_Page page = d->page();
  d->SetFontSize(24);
  HPDF_Page_BeginText(page);
  float w = HPDF_Page_TextWidth(page, title);
  HPDF_Page_TextOut(page, (HPDF_Page_GetWidth(page) - w) / 2, HPDF_Page_GetHeight(page) - kTableTitleBaseline, title);
  HPDF_Page_EndText(page);
  d->Settle();
  d->SetFontSize(kTableFontSize);
  HPDF_Page_SetLineWidth(page, 1);
  d->Settle();
}

}  // namespace

void PdfAlarmTable(PdfDocument *d, const PdfAlarmTableArgs &a) {
  if (!d || !d->ok()) return;
  Title(d, "AlarmTable");
  size_t cols = static_cast<size_t>(std::clamp(a.columns, 0, 8));
  std::vector<float> widths;
  for (int w : ParseNumberList(a.widths, cols, 120)) widths.push_back(w > 0 ? static_cast<float>(w) : 120.f);
  widths.resize(cols, 120.f);
  if (cols == 0) {
    PdfTimeSlotClear(0);
    return;
  }
  TableLayout table(d, widths);
  std::vector<std::string> header;
  for (size_t c = 0; c < cols; ++c) header.push_back(AlarmHeader(static_cast<int>(c)));
  table.Row(header);
  AlarmQuery q;
  q.low = a.low;
  q.high = a.high;
  q.mode = a.mode;
  q.from = PdfTimeSlot(0);
  ForEachAlarm(q, a.order, kTableBatch, [&](const std::vector<std::string> &cells) {
    table.Row(cells);
    return true;
  });
  PdfTimeSlotClear(0);
}

void PdfSampleTable(PdfDocument *d, const PdfSampleTableArgs &a) {
  if (!d || !d->ok()) return;
  int first = std::max(0, a.first - 1);
  int groups = std::min(a.groups, HMIGetSampleDefNum() - first);
  if (groups < 1) return;
  SampleQuery q;
  q.from = a.from;
  q.to = a.to;
  uint32_t now = static_cast<uint32_t>(PanelWallClockMs() / 1000);
  if (q.to < q.from) q.to = now;
  if (a.keyChannel >= 1) {
    if (a.keyChannel > groups) return;
    q.keyChannel = a.keyChannel;
    q.keyValue = a.keyValue;
    q.from = 0;
    q.to = now;
  }
  Title(d, "SampleTable");
  std::vector<int> list;
  for (int g = 0; g < groups; ++g) list.push_back(first + g);
  // One group shows as many of its channels as the columns ask for.
  size_t dataColumns = static_cast<size_t>(std::clamp(a.columns, 3, 100) - 3);
  SampleLayout layout = MakeSampleLayout(list, a.formats, dataColumns);
  size_t cols = std::min(static_cast<size_t>(std::clamp(a.columns, 0, 100)), layout.headers.size());
  if (cols == 0) return;
  std::vector<float> widths;
  for (size_t c = 0; c < cols; ++c)
    widths.push_back(HPDF_Page_TextWidth(d->page(), layout.headers[c].c_str()) + 40);
  TableLayout table(d, widths);
  table.Row(layout.headers);
  ExportSettings s;
  s.columns = list;
  long number = 0;
  char num[24];
  ExportSamples(s, layout, q, kTableBatch, false, [&](const std::vector<std::string> &cells) {
    // A script may end a long table early through time slot 3.
    if (a.stop && PdfTimeSlot(3) > q.to) return false;
    std::vector<std::string> row = cells;
    snprintf(num, sizeof num, "%06ld", number++);
    row[0] = num;
    table.Row(row);
    return true;
  });
  PdfTimeSlotClear(3);
}

}  // namespace exporting
}  // namespace panel
