// Alarm lists (sources 0 and 1): a window of at most 1000 matches of the
// alarm filter, paged as the operator scrolls, with confirmation, deletion
// and re-filtering by time on keys.
//
// Owns its filter. Rows are positions inside the loaded window; the list
// view keeps how many matches lie before it.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/services/alarms.h"
#include "widgets/lists/list_internal.h"
#include "widgets/widget_params.h"

namespace lists {

namespace {

// Item numbers pick the column that Cell formats; Header shows symbol text 15 plus the item, so
// kText (5) shows symbol 20.
enum AlarmItem { kId = 0, kDate, kTime, kConfirmTime, kResetTime, kText, kCount, kDuration };

class AlarmProvider : public Provider {
 public:
  // Reads the type range, filter code and history, then loads a first window from offset 0 with
  // from and to both 0.
  AlarmProvider(int type, HtmlElement *element, int sort, uint32_t flags) : Provider(type), sort_(sort), flags_(flags) {
    low_ = getWidgetIntParamValue(element, "typestart");
    high_ = getWidgetIntParamValue(element, "typeend");
    filterCode_ = static_cast<int>(getWidgetU32ParamValue(element, "filter"));
    history_ = getWidgetIntParamValue(element, "history");
    Build(0, 0, 0);
  }
  ~AlarmProvider() override { ReleaseFilter(filter_); }

  int Header(int item, char *buf, size_t size) override { return SymbolText(15 + item, buf, size); }

  // The row is a position inside the loaded window, so a row at or past the filter's record count
  // gives -1. A missing or empty buffer also gives -1.
  int Cell(int row, int item, char *buf, size_t size, int /*column*/) override {
    if (!filter_ || row < 0 || row >= getAlarmFilterRecordNum(filter_) || !buf || size == 0) return -1;
    const int df = static_cast<int>(LISTVIEW_DATE_FORMAT(flags_)), tf = static_cast<int>(LISTVIEW_TIME_FORMAT(flags_));
    switch (item) {
      case kId: return TextResult(snprintf(buf, size, "%d", getOcurrAlarmID(filter_, row)), size);
      case kDate: return FormatDate(getOcurrAlarmTime(filter_, row), df, buf, size);
      case kTime: return FormatTime(getOcurrAlarmTime(filter_, row), tf, buf, size);
      case kConfirmTime: return TimeOrNothing(getConfirmTime(filter_, row), tf, buf, size);
      case kResetTime: return TimeOrNothing(getResetTime(filter_, row), tf, buf, size);
      case kText: {
        const char *t = getOcurrAlarmText(filter_, row);
        return t ? TextResult(snprintf(buf, size, "%s", t), size) : -1;
      }
      case kCount: return TextResult(snprintf(buf, size, "%d", static_cast<int>(getOcurrAlarmTimes(filter_, row))), size);
      case kDuration:
        return TextResult(snprintf(buf, size, "%d", static_cast<int>(getOcurrAlarmDuration(filter_, row))), size);
      default: return -1;
    }
  }

  int Count() override { return filter_ ? getAlarmFilterRecordNum(filter_) : 0; }

  // The order matters. With LISTVIEW_DOWN_CONFIRMS set, Down only confirms the selected record and
  // stops there, even without LISTVIEW_DELETE_ALARM. Every other key needs LISTVIEW_DELETE_ALARM.
  int Modify(ListView *lv, int key) override {
    const int rec = lv ? lv->SelectedRecord() : -1;
    if (lv && (lv->flags & LISTVIEW_DOWN_CONFIRMS) && key == LISTKEY_DOWN) {
      if (rec >= 0 && filter_) setOcurrAlarmConfirmed(filter_, rec);
      return 0;
    }
    if (!lv || !(lv->flags & LISTVIEW_DELETE_ALARM)) return 0;
    if (key == LISTKEY_DELETE) {
      // Reloads at the current offset only when the deletion succeeded.
      if (rec >= 0 && filter_ && deleteAlarmRecord(filter_, rec) >= 0) Refresh(filterCode_, offset_);
      return 0;
    }
    if (key == LISTKEY_RETURN) {
      // Return rebuilds the window from the view's start and end times and puts the view back at
      // its first row.
      Build(ReadSeconds(lv->stime), ReadSeconds(lv->etime), 0);
      lv->firstRecord = 0;
      lv->yoff = 0;
      return 0;
    }
    // The swap (1 to 2 on Down, 4 to 5 on Up) holds for this one refresh only; filterCode_ keeps
    // its value.
    int code = filterCode_;
    if (key == LISTKEY_DOWN && code == 1) code = 2;
    if (key == LISTKEY_UP && code == 4) code = 5;
    Refresh(code, offset_);
    return 0;
  }

  int CheckChanged() override { return filter_ ? RefreshFilter(filter_) : -1; }

  // A negative skip becomes 0. Without a filter the window is rebuilt with the time bounds of the
  // last Build. Returns the count in the new window.
  int Skip(ListView * /*lv*/, int skip) override {
    if (skip < 0) skip = 0;
    offset_ = skip;
    if (!filter_) Build(from_, to_, skip);
    else RefreshFilter2(filter_, low_, high_, sort_, getAlarmSource(filterCode_, history_), skip);
    return Count();
  }

 private:
  // A zero time gives -1, so a confirm or reset time that was never set shows nothing.
  static int TimeOrNothing(uint32_t t, int format, char *buf, size_t size) {
    return t ? FormatTime(t, format, buf, size) : -1;
  }
  // The old filter is released first. count is passed in holding LISTVIEW_WINDOW_RECORDS, and its
  // value afterwards is not read.
  void Build(uint32_t from, uint32_t to, int offset) {
    ReleaseFilter(filter_);
    int count = LISTVIEW_WINDOW_RECORDS;
    from_ = from;
    to_ = to;
    offset_ = offset;
    filter_ = FilterAndSortAlarm(low_, high_, sort_, getAlarmSource(filterCode_, history_), from, to, offset, &count);
  }
  // Only the Build path sets offset_; callers that refresh an existing filter keep offset_
  // themselves.
  void Refresh(int code, int offset) {
    if (!filter_) Build(from_, to_, offset);
    else RefreshFilter2(filter_, low_, high_, sort_, getAlarmSource(code, history_), offset);
  }

  int low_ = 0, high_ = 0, filterCode_ = 0, history_ = 0;
  int sort_;
  uint32_t flags_;
  // Kept so that Skip and Refresh can rebuild with the same time bounds.
  uint32_t from_ = 0, to_ = 0;
  int offset_ = 0;
  AlarmFilter *filter_ = nullptr;
};

}  // namespace

std::unique_ptr<Provider> MakeAlarmProvider(int type, HtmlElement *element, int sort, uint32_t flags, int /*columns*/) {
  return std::make_unique<AlarmProvider>(type, element, sort, flags);
}

}  // namespace lists

// With history 1, filter 0 maps to 11 and filter f to f+5, so 2 gives 7. History 2 always gives
// 12. Otherwise the filter is used as it is. The result is clamped to 0..12, so filter 9 with
// history 1 gives 14, which becomes 12.
PANEL_EXTERN_C PANEL_API int getAlarmSource(int filter, int history) {
  int mode;
  if (history == 1) mode = filter == 0 ? 11 : filter + 5;
  else if (history == 2) mode = 12;
  else mode = filter;
  return std::clamp(mode, 0, 12);
}
