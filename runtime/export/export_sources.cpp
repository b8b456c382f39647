// Alarm, recipe and sample rows for the exporters; see export_sources.h.
#include "runtime/export/export_sources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/export/export_text.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"
#include "runtime/services/alarms.h"
#include "runtime/services/recipes.h"
#include "runtime/services/sampling.h"
#include "runtime/services/symbols.h"

namespace panel {
namespace exporting {

namespace {

// The count of alarm cells per row (columns 0-7); it also caps how many of the settings' columns
// an alarm export shows and bounds the sort column.
constexpr int kAlarmColumns = 8;

// A missing symbol becomes an empty text, so headers and prefixes never hold a null pointer.
std::string Symbol(int id) {
  const char *s = GetSymbolByID(id);
  return s ? s : "";
}

// The eight alarm cells of filter entry i.
std::vector<std::string> AlarmCells(AlarmFilter *f, int i) {
  std::vector<std::string> c(kAlarmColumns);
  uint32_t occur = getOcurrAlarmTime(f, i);
  c[0] = std::to_string(getOcurrAlarmID(f, i));
  c[1] = DateText(occur, true);
  c[2] = TimeText(occur);
  c[3] = TimeText(getConfirmTime(f, i));
  c[4] = TimeText(getResetTime(f, i));
  const char *text = getOcurrAlarmText(f, i);
  c[5] = text ? text : "";
  c[6] = std::to_string(getOcurrAlarmTimes(f, i));
  c[7] = std::to_string(getOcurrAlarmDuration(f, i));
  return c;
}

// Frees the filter returned by FilterAndSortAlarm when the holder leaves scope, so every early
// return and every loop iteration releases the filter it read from.
struct FilterHolder {
  AlarmFilter *f = nullptr;
  ~FilterHolder() {
    if (f) ReleaseFilter(f);
  }
};

uint32_t NowSeconds() { return static_cast<uint32_t>(PanelWallClockMs() / 1000); }

}  // namespace

// The script's sortColumn is 1-based: 0 means no sorting, which also forces sortMode to 0. For
// example, sortColumn 3 is stored as 2. Without sorting, the columns are simply 0 to n-1, with n
// being count capped at maxColumns.
bool ApplySetup(int count, const std::string &list, int limit, int sortColumn, int sortMode, size_t maxColumns,
                ExportSettings *out) {
  if (count < 1) return false;
  size_t n = std::min(static_cast<size_t>(count), maxColumns);
  ExportSettings s;
  s.limit = limit;
  s.sortColumn = sortColumn;
  s.sortMode = sortMode;
  if (sortColumn != 0) {
    // The listed numbers are 1-based, so an entry of 5 becomes column 4.
    for (int v : ParseNumberList(list, n)) s.columns.push_back(v - 1);
  } else {
    for (size_t k = 0; k < n; ++k) s.columns.push_back(static_cast<int>(k));
  }
  s.sortColumn = sortColumn - 1;
  if (s.sortColumn < 0) s.sortMode = 0;
  s.configured = true;
  *out = s;
  return true;
}

// Sorts indexes, not rows. Mode 1 compares atoi values, modes 2 and 3 compare strtod values, and
// mode 4 compares bytes. Any other mode keeps the source order. For example, keys {"3","1","3"}
// with mode 1 give {1,0,2}. Mode -1 reverses the whole result to {2,0,1}, so ties come out in
// reverse source order.
std::vector<size_t> RankOrder(const std::vector<std::string> &keys, int sortMode) {
  std::vector<size_t> order(keys.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  int kind = std::abs(sortMode);
  if (kind < 1 || kind > 4) return order;
  if (kind == 4) {
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  } else {
    std::vector<double> v(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) v[k] = kind == 1 ? atoi(keys[k].c_str()) : strtod(keys[k].c_str(), nullptr);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return v[a] < v[b]; });
  }
  if (sortMode < 0) std::reverse(order.begin(), order.end());
  return order;
}

std::string AlarmHeader(int column) {
  if (column < 0 || column >= kAlarmColumns) return "";
  return Symbol(column + 15);
}

bool ExportAlarms(const ExportSettings &s, const AlarmQuery &q, int maxRows, const RowSink &sink) {
  std::vector<int> cols;
  for (int c : s.columns)
    if (cols.size() < kAlarmColumns) cols.push_back(c);
  // A to below from means "up to now".
  uint32_t to = q.to < q.from ? NowSeconds() : q.to;
  // The record count is the smaller of the settings' limit and maxRows, never below 0. A limit of
  // 0 skips the query, and the export then writes only the header.
  int count = std::max(0, std::min(s.limit, maxRows));
  FilterHolder h;
  // count is passed by address and the loop below reads exactly that many entries, so the value
  // left in it after the call decides the row count.
  if (count > 0) h.f = FilterAndSortAlarm(q.low, q.high, s.sortMode, q.mode, q.from, to, 0, &count);
  if (!h.f) count = 0;
  std::vector<std::vector<std::string>> rows;
  rows.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) rows.push_back(AlarmCells(h.f, i));
  std::vector<size_t> order(rows.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  // The in-memory sort only runs for a sort column inside 0-7. Otherwise rows keep the order
  // FilterAndSortAlarm gave them.
  if (s.sortMode != 0 && s.sortColumn >= 0 && s.sortColumn < kAlarmColumns) {
    std::vector<std::string> keys;
    for (auto &r : rows) keys.push_back(r[static_cast<size_t>(s.sortColumn)]);
    order = RankOrder(keys, s.sortMode);
  }
  std::vector<std::string> cells;
  for (int c : cols) cells.push_back(AlarmHeader(c));
  if (!sink(cells)) return false;
  for (size_t k : order) {
    cells.clear();
    // A listed column outside 0-7 yields an empty cell rather than an out-of-range read.
    for (int c : cols) cells.push_back(c >= 0 && c < kAlarmColumns ? rows[k][static_cast<size_t>(c)] : "");
    if (!sink(cells)) return false;
  }
  return true;
}

bool ForEachAlarm(const AlarmQuery &q, int order, int batchSize,
                  const std::function<bool(const std::vector<std::string> &cells)> &fn) {
  // A batch size below 1 returns true without calling fn.
  if (batchSize < 1) return true;
  // The upper bound is fixed once, before the first page: q.to, or one second past now when q.to
  // is 0.
  uint32_t to = q.to ? q.to : NowSeconds() + 1;
  for (int offset = 0;; offset += batchSize) {
    int count = batchSize;
    FilterHolder h;
    // Each page is a new query at the next offset. The previous page's filter was already released
    // when its holder left scope at the end of the last iteration.
    h.f = FilterAndSortAlarm(q.low, q.high, order, q.mode, q.from, to, offset, &count);
    if (!h.f) return false;
    for (int i = 0; i < count; ++i)
      if (!fn(AlarmCells(h.f, i))) return true;
    // A short page is the last one, so the walk ends without an extra empty query.
    if (count < batchSize) return true;
  }
}

bool ExportRecipes(const ExportSettings &s, const std::string &formats, int db, int maxRecords,
                   const RowSink &sink) {
  // A negative item count counts as zero, so a database that is unknown or empty gives a
  // header-only export with no cells.
  int items = GetRecipeDBItemNum(db);
  if (items < 0) items = 0;
  size_t n = std::min(s.columns.size(), static_cast<size_t>(items));
  // The record count is the smallest of the limit, the database's record count and maxRecords,
  // floored at 0.
  int records = std::min({s.limit, GetRecipeDBRecordNumber(db), maxRecords});
  if (records < 0) records = 0;
  // Format entries longer than 7 characters are dropped. resize pads missing entries with empty
  // texts, which CheckedFormat then replaces with the default for the item's type.
  std::vector<std::string> fmts = ParseList(formats, n, 7);
  fmts.resize(n);
  // The item shown in column position k: the listed item when sorting
  // (or when a list was given), else the position itself.
  std::vector<int> item(n);
  for (size_t k = 0; k < n; ++k) item[k] = s.columns[k];
  for (size_t k = 0; k < n; ++k) {
    // An item outside the database is given type 2, so its format is checked as an integer format.
    int type = item[k] >= 0 && item[k] < items ? GetRecipeDBItemDataType(db, item[k]) : 2;
    fmts[k] = CheckedFormat(fmts[k], KindOfStdType(type));
  }
  auto cell = [&](int rec, size_t k) {
    if (item[k] < 0 || item[k] >= items) return std::string();
    char text[256] = "";
    if (GetRecipeDBItemPrintData(db, rec, item[k], fmts[k].c_str(), text, sizeof text) < 0) return std::string();
    return std::string(text);
  };
  std::vector<size_t> order(static_cast<size_t>(records));
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  if (s.sortMode != 0 && s.sortColumn >= 0 && s.sortColumn < items) {
    std::vector<std::string> keys;
    for (int r = 0; r < records; ++r) {
      char text[256] = "";
      // Sort keys use sortColumn directly as the item number, not through the column list. Text
      // modes print with "%s" and the others with "%02d". A failed print leaves the key empty.
      GetRecipeDBItemPrintData(db, r, s.sortColumn, s.sortMode == 4 || s.sortMode == -4 ? "%s" : "%02d", text,
                               sizeof text);
      keys.push_back(text);
    }
    order = RankOrder(keys, s.sortMode);
  }
  std::vector<std::string> cells;
  for (size_t k = 0; k < n; ++k) {
    const char *name = item[k] >= 0 && item[k] < items ? GetRecipeDBItemName(db, item[k]) : nullptr;
    cells.push_back(name ? name : "");
  }
  if (!sink(cells)) return false;
  for (size_t r : order) {
    cells.clear();
    for (size_t k = 0; k < n; ++k) cells.push_back(cell(static_cast<int>(r), k));
    if (!sink(cells)) return false;
  }
  return true;
}

namespace {

// The header of data column k: a group's description, numbered when one
// group fills several columns or when the description is blank.
std::string SampleHeader(const SampleLayout &l, size_t k) {
  // The header number is k+1 in two digits, for example "CH03" for the third data column.
  const SampleColumn &c = l.data[k];
  const char *d = HMIGetSampleDesc(l.groups[c.group]);
  std::string desc = d ? d : "";
  char buf[300];
  // A description of a single space is treated as blank. Blank headers use symbol 34 as the
  // prefix, or "CH" when that symbol is missing or empty.
  if (desc == " " || desc.empty()) {
    const char *ch = GetSymbolByID(34);
    if (ch && *ch) snprintf(buf, sizeof buf, "%.255s%02zu", ch, k + 1);
    else snprintf(buf, sizeof buf, "CH%02zu", k + 1);
    return buf;
  }
  // With one group, every column would otherwise carry the same description, so a number is
  // appended, for example "Temp01" and "Temp02".
  if (l.groups.size() == 1) {
    snprintf(buf, sizeof buf, "%.255s%02zu", desc.c_str(), k + 1);
    return buf;
  }
  return desc;
}

}  // namespace

SampleLayout MakeSampleLayout(const std::vector<int> &groups, const std::string &formats, size_t dataColumns) {
  SampleLayout l;
  // Group numbers outside 0 to HMIGetSampleDefNum()-1 are dropped silently, and the remaining
  // order is kept.
  for (int g : groups)
    if (g >= 0 && g < HMIGetSampleDefNum()) l.groups.push_back(g);
  // Only a single group with dataColumns above 1 is spread over channels 0 to dataColumns-1. In
  // every other case each group gives one column, its channel 0.
  if (l.groups.size() == 1 && dataColumns > 1) {
    for (size_t c = 0; c < dataColumns; ++c) l.data.push_back({0, static_cast<int>(c)});
  } else {
    for (size_t i = 0; i < l.groups.size(); ++i) l.data.push_back({i, 0});
  }
  // The first three headers are symbols 31-33, for the record number, date and time cells that
  // ExportSamples puts before the data.
  l.headers = {Symbol(31), Symbol(32), Symbol(33)};
  for (size_t k = 0; k < l.data.size(); ++k) l.headers.push_back(SampleHeader(l, k));
  std::vector<std::string> f = ParseList(formats, l.data.size(), 7);
  f.resize(l.data.size());
  for (size_t k = 0; k < l.data.size(); ++k)
    l.formats.push_back(
        CheckedFormat(f[k], KindOfStdType(HMIGetSampleChannelType(l.groups[l.data[k].group]))));
  return l;
}

namespace {

// One group's records of a batch.
struct GroupBatch {
  // Each record is recordLength bytes: a 4-byte time first, then the channels, each elementSize
  // bytes.
  int group = 0;
  int recordLength = 0;
  int elementSize = 0;
  int stdtype = 0;
  std::vector<uint8_t> buf;
  int count = 0;
  uint32_t TimeAt(int r) const {
    uint32_t t;
    // Copying the time out avoids an unaligned read from the byte buffer.
    memcpy(&t, &buf[static_cast<size_t>(r) * static_cast<size_t>(recordLength)], 4);
    return t;
  }
  const uint8_t *Channel0(int r) const {
    return &buf[static_cast<size_t>(r) * static_cast<size_t>(recordLength) + 4];
  }
};

// Reads every group with records up to `to`, at most capacity each.
bool ReadBatch(const SampleLayout &l, const SampleQuery &q, uint32_t to, size_t capacity,
               std::vector<GroupBatch> *out) {
  // Every group gets an entry, even one skipped below, so batch indexes stay equal to layout group
  // indexes.
  out->assign(l.groups.size(), GroupBatch{});
  int *indexList = nullptr;
  bool ok = true;
  for (size_t i = 0; i < l.groups.size(); ++i) {
    GroupBatch &b = (*out)[i];
    b.group = l.groups[i];
    b.recordLength = HMIGetSampleDatalength(b.group);
    b.elementSize = HMIGetSampleChannelSize(b.group);
    b.stdtype = HMIGetSampleChannelType(b.group);
    // A record too short for a time plus one byte, or a zero element size, leaves that group with
    // no buffer and a count of 0.
    if (b.recordLength < 5 || b.elementSize < 1) continue;
    size_t bytes = capacity * static_cast<size_t>(b.recordLength);
    // The byte count is passed to the reader as an int, so a batch that would exceed that range
    // ends the read with false.
    if (bytes > 0x7FFFFFFF) {
      ok = false;
      break;
    }
    b.buf.assign(bytes, 0);
    int n;
    if (q.keyChannel >= 1) {
      // The key group's own read builds the index list; the others replay it.
      if (!indexList) {
        // keyChannel is 1-based, so keyChannel 1 reads group 0.
        int kg = q.keyChannel - 1;
        int klen = HMIGetSampleDatalength(kg);
        // A missing key group or an unbuilt index list stops reading further groups. ok stays
        // true, so those groups export as empty cells.
        if (klen < 5) break;
        std::vector<uint8_t> keyBuf(capacity * static_cast<size_t>(klen));
        HMIReadHistorySampleByData(kg, kg, keyBuf.data(), static_cast<int>(keyBuf.size()), to, &indexList,
                                   q.keyValue);
        if (!indexList) break;
      }
      n = HMIReadHistorySampleByData(q.keyChannel - 1, b.group, b.buf.data(), static_cast<int>(bytes), to,
                                     &indexList, q.keyValue);
    } else {
      n = HMIReadHistorySample(b.group, q.from, to, b.buf.data(), static_cast<int>(bytes));
    }
    // The reader's result is clamped to 0 and capacity, so rows are never read past the buffer.
    b.count = n < 0 ? 0 : std::min(n, static_cast<int>(capacity));
  }
  // The index list is allocated by the reader and freed here once, after every group has used it.
  free(indexList);
  return ok;
}

std::string SampleCell(const GroupBatch &b, int r, int channel, const std::string &fmt) {
  if (r >= b.count || b.buf.empty()) return "";  // this group has no such row
  // The channel count is the record length after the time divided by the element size. For
  // example, (12-4)/4 = 2 channels, so channel 2 shows "...".
  if (channel >= (b.recordLength - 4) / b.elementSize) return "...";
  const uint8_t *p = b.Channel0(r) + static_cast<size_t>(channel) * static_cast<size_t>(b.elementSize);
  char text[256] = "";
  if (b.stdtype == STD_STRING) {
    // A text channel is not terminated inside the record.
    std::string s(reinterpret_cast<const char *>(p), static_cast<size_t>(b.elementSize));
    s.resize(strnlen(s.c_str(), s.size()));
    return s;
  }
  uint8_t value[8] = {0};
  // Values are copied into a zeroed 8-byte buffer, so a smaller element is zero-padded and a
  // larger one is cut to 8 bytes.
  memcpy(value, p, std::min<size_t>(sizeof value, static_cast<size_t>(b.elementSize)));
  if (StandardSnprintf(text, sizeof text, fmt.c_str(), b.stdtype, value) < 0) return "";
  return text;
}

std::string DataCell(const std::vector<GroupBatch> &batch, const SampleLayout &l, size_t k, int r) {
  const SampleColumn &c = l.data[k];
  return SampleCell(batch[c.group], r, c.channel, l.formats[k]);
}

}  // namespace

bool ExportSamples(const ExportSettings &s, const SampleLayout &l, const SampleQuery &q0, size_t batchRecords,
                   bool withHeader, const RowSink &sink) {
  // No groups or a batch size of 0 ends at once, without even a header row.
  if (l.groups.empty() || batchRecords < 1) return true;
  SampleQuery q = q0;
  // A keyed read always runs up to now, whatever the query's to.
  if (q.to < q.from || q.keyChannel >= 1) q.to = NowSeconds();
  if (withHeader && !sink(l.headers)) return false;
  bool sorting = s.sortMode != 0 && s.sortColumn >= 0;
  size_t capacity = batchRecords;
  uint32_t to = q.to;
  int alreadyAtTo = 0;  // rows at time `to` written by the previous batch
  // Sorted exports number their rows from 0, unsorted ones from 1.
  long rowNumber = sorting ? 0 : 1;
  std::vector<std::string> cells;
  for (;;) {
    std::vector<GroupBatch> batch;
    if (!ReadBatch(l, q, to, capacity, &batch)) return true;
    // The first group paces the export: its row count and times make the rows, and other groups'
    // cells are paired by row index.
    const GroupBatch &first = batch[0];
    int n = first.count;
    // Skip the rows of second `to` the previous batch already wrote.
    int start = 0;
    while (start < n && start < alreadyAtTo && first.TimeAt(start) == to) ++start;
    // A full batch means older records may remain, so another batch follows after this one.
    bool full = static_cast<size_t>(n) >= capacity;
    if (full && start >= n) {
      // One second holds more records than a batch: read a larger one.
      capacity *= 2;
      continue;
    }
    std::vector<int> rows;
    for (int r = start; r < n; ++r) rows.push_back(r);
    if (sorting) {
      std::vector<std::string> keys;
      for (int r : rows) {
        int col = s.sortColumn;
        // Sort keys: column 0 is the row index, column 1 the day number (time / 86400), column 2
        // the time in seconds, and 3 onward the data columns.
        if (col == 0) keys.push_back(std::to_string(r));
        else if (col == 1) keys.push_back(std::to_string(first.TimeAt(r) / 86400));
        else if (col == 2) keys.push_back(std::to_string(first.TimeAt(r)));
        else if (static_cast<size_t>(col - 3) < l.data.size())
          keys.push_back(DataCell(batch, l, static_cast<size_t>(col - 3), r));
        else keys.push_back("");
      }
      std::vector<size_t> order = RankOrder(keys, s.sortMode);
      std::vector<int> sorted;
      for (size_t k : order) sorted.push_back(rows[k]);
      rows = sorted;
      // After sorting, rows are cut to the limit, and a negative limit gives none. A sorted export
      // covers only this single batch.
      if (rows.size() > static_cast<size_t>(std::max(0, s.limit))) rows.resize(static_cast<size_t>(std::max(0, s.limit)));
    }
    for (int r : rows) {
      cells.clear();
      char num[24];
      // For example, row 1 prints as "000001".
      snprintf(num, sizeof num, "%06ld", rowNumber++);
      uint32_t t = first.TimeAt(r);
      cells.push_back(num);
      cells.push_back(DateText(t, false));
      cells.push_back(TimeText(t));
      for (size_t k = 0; k < l.data.size(); ++k) cells.push_back(DataCell(batch, l, k, r));
      if (!sink(cells)) return false;
    }
    // An unsorted export ends after a batch that was not full.
    if (sorting || !full) return true;
    // Next batch: the same upper second again, skipping the rows of it
    // written here (all of them are the newest of that second). Records
    // sampled meanwhile cannot land in that second: a batch holds far more
    // records than one second can have.
    uint32_t last = first.TimeAt(n - 1);
    // Counts the rows sharing the batch's last second. For example, with the last three rows at
    // second 5000, the next read uses to = 5000 and skips its first three rows at that second.
    int atLast = 0;
    for (int r = n - 1; r >= 0 && first.TimeAt(r) == last; --r) ++atLast;
    alreadyAtTo = atLast;
    to = last;
    // The capacity goes back to batchRecords after any doubling used for a crowded second.
    capacity = batchRecords;
  }
}

}  // namespace exporting
}  // namespace panel
