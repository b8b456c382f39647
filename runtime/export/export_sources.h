// The data the exporters write - alarm history, recipe records and sample
// history - as rows of cell texts, handed row by row to a sink. The CSV and
// XLSX script objects and the PDF tables all read through here, so the
// column rules, sorting and paging exist once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/platform/panel_api.h"

namespace panel {
namespace exporting {

// Receives one row; false stops the export (a write failed).
using RowSink = std::function<bool(const std::vector<std::string> &cells)>;

// Column and sort settings of an export object (Setup).
struct ExportSettings {
  std::vector<int> columns;  // 0-based column numbers (or group numbers)
  int limit = 0;             // record limit
  int sortColumn = -1;       // 0-based, -1 none
  int sortMode = 0;          // 0 none, +-1 int, +-2 float, +-3 double, +-4 text
  bool configured = false;
};
// Setup(count, list, limit, sortColumn, sortMode) of the script objects;
// count is capped at maxColumns. False for a count below 1.
PANEL_API bool ApplySetup(int count, const std::string &list, int limit, int sortColumn, int sortMode, size_t maxColumns,
                ExportSettings *out);

// Record order by the sort settings: keys[i] is record i's sort cell.
// Stable: equal keys keep the source order; a negative mode reverses.
std::vector<size_t> RankOrder(const std::vector<std::string> &keys, int sortMode);

// Alarm cell texts by column number 0-7 (empty outside); headers are
// symbols 15-22.
std::string AlarmHeader(int column);

// Alarm history rows, header first. maxRows caps the records.
struct AlarmQuery {
  int low = 0, high = 0, mode = 0;
  uint32_t from = 0, to = 0;
};
bool ExportAlarms(const ExportSettings &s, const AlarmQuery &q, int maxRows, const RowSink &sink);

// Every alarm of the query (order as FilterAndSortAlarm: 0 newest first),
// read batchSize at a time. The upper time bound is pinned when the walk
// starts, so rows written meanwhile cannot shift later batches. cells holds
// the eight alarm columns; fn returns false to stop.
bool ForEachAlarm(const AlarmQuery &q, int order, int batchSize,
                  const std::function<bool(const std::vector<std::string> &cells)> &fn);

// Recipe records of database db, header first.
bool ExportRecipes(const ExportSettings &s, const std::string &formats, int db, int maxRecords, const RowSink &sink);

// Sample history. Settings' columns name the groups. Rows: record number,
// date, time, then the data columns: with several groups channel 0 of each
// group; with one group its channels 0, 1, ... ("..." beyond its channels).
// Reading goes in batches of batchRecords, newest first; successive batches
// neither skip nor repeat a record, even when many share one second.
struct SampleQuery {
  uint32_t from = 0, to = 0;
  int keyChannel = 0;  // 1-based group whose first channel is matched; 0 none
  double keyValue = 0;
};
struct SampleColumn {
  size_t group;  // index into groups
  int channel;
};
struct SampleLayout {
  std::vector<int> groups;            // group numbers read
  std::vector<SampleColumn> data;     // the data columns
  std::vector<std::string> headers;   // 3 + data columns
  std::vector<std::string> formats;   // per data column, checked
};
// dataColumns: how many data columns one group shows (0: one per group).
PANEL_API SampleLayout MakeSampleLayout(const std::vector<int> &groups, const std::string &formats,
                                        size_t dataColumns = 0);
// Calls sink for the header (when withHeader) and each row. False when a
// sink call failed.
PANEL_API bool ExportSamples(const ExportSettings &s, const SampleLayout &layout, const SampleQuery &q, size_t batchRecords,
                   bool withHeader, const RowSink &sink);


}  // namespace exporting
}  // namespace panel
