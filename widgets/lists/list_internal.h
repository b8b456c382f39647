// What the list view and its providers share inside the library: the list
// view record (selection, offsets, columns) and the provider interface each
// data source implements.
#pragma once

#include <stdint.h>

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "runtime/registers.h"
#include "widgets/lists/lists.h"
#include "windowing/sdl_types.h"

namespace lists {

// One column: what it shows and how.
struct Column {
  uint32_t colour = 0xFF000000u;  // text colour 0xAARRGGBB; 0 = the element's
  uint32_t style = 0x1240;        // cell style word
  int width = 80;                 // pixels
  int item = 0;                   // provider item, counted from 0
};

// Cell style word: font flags, alignments, point size.
inline int StyleFontFlags(uint32_t s) { return static_cast<int>(s & 7u); }
inline int StyleHAlign(uint32_t s) { return static_cast<int>((s >> 3) & 3u); }  // 0 centre, 2 right, other left
inline int StyleVAlign(uint32_t s) { return static_cast<int>((s >> 5) & 3u); }  // 0 centre, 2 bottom, other top
inline int StylePoints(uint32_t s) { return static_cast<int>((s >> 8) & 0xFFu); }

// Fonts of the cell styles, created at the first use of a style and kept
// until the list goes: painting never opens a font per cell.
class FontCache {
 public:
  FontCache() = default;
  ~FontCache() { Clear(); }
  FontCache(const FontCache &) = delete;
  FontCache &operator=(const FontCache &) = delete;
  // The font of a style (flags and points; 0 points = the base font with the
  // flags), or 0 without a base font.
  HSDLFONT Get(HSDLFONT base, int points, int flags);
  void Clear();
  size_t size() const { return fonts_.size(); }

 private:
  std::map<int, HSDLFONT> fonts_;  // key: points << 8 | flags
};

struct ListView {
  HSDLWND hwnd = 0;
  HtmlElement *element = nullptr;
  int source = -1;
  int lineH = 0;            // row height; never used as a divisor when 0
  int columnCount = 0;
  int gridW = 0;
  bool dragging = false;
  int sort = 0;
  int pressX = 0, pressY = 0;
  int firstRecord = 0;      // alarm paging: matches before the loaded window
  uint32_t border = 0, header = 0, select = 0;
  HmiAddress stime = 0, etime = 0;
  uint32_t flags = 0;
  int selRow = -1, selCol = -1;
  HSDLWND vbar = 0, hbar = 0;
  int records = 0;
  int xoff = 0, yoff = 0;
  int totalW = 0;
  HMIListProvider *provider = nullptr;
  std::vector<Column> columns;
  FontCache fonts;
  HSDLFONT baseFont = 0;    // a copy of the element's font, made once
  SDL_Rect data{0, 0, 0, 0};

  bool hasHeader() const { return (flags & LISTVIEW_HEADER) != 0; }
  // The record the selected row addresses, -1 for none or the header row.
  int SelectedRecord() const {
    if (selRow < 0) return -1;
    const int rec = hasHeader() ? selRow - 1 : selRow;
    return rec >= 0 && rec < records ? rec : -1;
  }
};

// The list view record of a list view window, null for another window.
ListView *ListViewOf(HSDLWND hwnd);

// A data source. Rows are records of what is loaded (for alarms, the
// current window); items are the provider's own columns.
class Provider {
 public:
  explicit Provider(int type) : type_(type) {}
  virtual ~Provider() = default;
  int type() const { return type_; }
  virtual int Header(int item, char *buf, size_t size) = 0;
  virtual int Cell(int row, int item, char *buf, size_t size, int column) = 0;
  virtual int Count() = 0;
  virtual int Modify(ListView *lv, int key) = 0;
  virtual int CheckChanged() = 0;
  virtual int Skip(ListView * /*lv*/, int /*skip*/) { return -1; }
  virtual int Select(ListView * /*lv*/, int /*row*/) { return 0; }

 private:
  int type_;
};

// Factories of the providers (null on failure).
std::unique_ptr<Provider> MakeAlarmProvider(int type, HtmlElement *element, int sort, uint32_t flags, int columns);
std::unique_ptr<Provider> MakeRecipeProvider(HtmlElement *element, int columns);
std::unique_ptr<Provider> MakeSampleProvider(HtmlElement *element, int columns);
std::unique_ptr<Provider> MakeOpRecordProvider(HtmlElement *element);
std::unique_ptr<Provider> MakeFileProvider(HtmlElement *element);

// Text helpers of the providers: a symbol's text into buf (-1 when missing),
// and dates and times of seconds since the epoch in local time by the
// "flags" formats.
int SymbolText(int id, char *buf, size_t size);
int FormatDate(uint32_t seconds, int format, char *buf, size_t size);
int FormatTime(uint32_t seconds, int format, char *buf, size_t size);
// snprintf's result made a length: -1 on error, cut to what fits.
int TextResult(int n, size_t size);
// A 4-byte register's value as seconds (0 without an address).
uint32_t ReadSeconds(HmiAddress addr);

}  // namespace lists
