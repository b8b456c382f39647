// One PDF document drawn by a script: the libharu document, its current
// page, font and text colour, kept usable whatever a drawing call did.
//
// Invariants:
//  1. After every script method the document carries no libharu error and
//     the current page is back in page-description mode, so one failed call
//     never blocks the next calls or the save.
//  2. Text cuts end on UTF-8 character boundaries.
#pragma once

#include <hpdf.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/platform/panel_api.h"

namespace panel {
namespace exporting {

// Layout of the ready-made tables.
constexpr float kTableLeft = 10;
constexpr float kTableTitleBaseline = 50;  // below the page top
constexpr float kTableTop = 60;            // below the page top
constexpr float kTableRowHeight = 20;
constexpr float kTableFontSize = 12;
constexpr int kTableMaxRowsPerPage = 100;
constexpr int kTableBatch = 1000;  // alarms or sample records per read pass

class PANEL_API PdfDocument {
 public:
  // A document with one page of the given size, Helvetica 12, black lines.
  PdfDocument(float width, float height);
  ~PdfDocument();
  PdfDocument(const PdfDocument &) = delete;
  PdfDocument &operator=(const PdfDocument &) = delete;

  bool ok() const { return doc_ && page_; }
  HPDF_Doc doc() const { return doc_; }
  HPDF_Page page() const { return page_; }
  int pageCount() const { return pages_; }

  // Clears a libharu error left by the last calls and closes an open text
  // or path object, so the document stays drawable and saveable.
  void Settle();

  void AddPage(float width, float height);
  bool SwitchToPage(int index);
  void SetFontSize(float size);
  void SetFontColor(float r, float g, float b);
  bool LoadTtf(const std::string &path);
  void DrawText(float x, float y, const std::string &text);
  void DrawMeasureText(float x, float y, float width, const std::string &text);
  // Text centred in a cell whose top edge is y, or cut (whole characters)
  // and left-aligned when wider; at most 255 bytes. Inside BeginText/EndText.
  void ShowCellText(const std::string &text, float x, float y, float width, float height);
  // Grid from (x, y) downwards.
  void DrawGrid(float x, float y, const std::vector<float> &widths, int rows, float rowHeight);
  bool DrawImage(const std::string &path, bool png, float x, float y, float w, float h, bool ownSize);

  // Saves to path: -1 outside the storage folders or without the storage,
  // 0 not written, 1 saved.
  int Save(const std::string &path);

  // Number of table rows on one page (at least 1).
  int RowsPerPage() const;
  // A new page like the current one, for a table's continuation.
  void AddTablePage();

  float fontSize() const { return fontSize_; }

 private:
  HPDF_Doc doc_ = nullptr;
  HPDF_Page page_ = nullptr;
  HPDF_Font font_ = nullptr;
  int pages_ = 0;
  float fontSize_ = 12;
  float color_[3] = {0, 0, 0};
};

// The longest prefix of text (whole UTF-8 characters) whose width with the
// page's font fits width.
PANEL_API size_t PdfFitBytes(HPDF_Page page, const std::string &text, float width);
// The canonical form of a save path when it lies in a present storage
// folder ("/mnt/SDCARD", "/mnt/exUDISK" under PANEL_ROOT); empty otherwise.
PANEL_API std::string PdfSavePath(const std::string &path);

// Time-filter slots of the tables (seconds; 0 unset).
void PdfTimeSlotSet(int slot);
uint32_t PdfTimeSlot(int slot);
void PdfTimeSlotClear(int slot);

// The two ready-made tables.
struct PdfAlarmTableArgs {
  int low = 0, high = 0, order = 0, mode = 0, columns = 0;
  std::string widths;
};
void PdfAlarmTable(PdfDocument *d, const PdfAlarmTableArgs &a);
struct PdfSampleTableArgs {
  int first = 0, columns = 0, groups = 0;
  std::string formats;
  bool stop = false;
  uint32_t from = 0, to = 0;
  int keyChannel = 0;
  double keyValue = 0;
};
void PdfSampleTable(PdfDocument *d, const PdfSampleTableArgs &a);

}  // namespace exporting
}  // namespace panel
