// Alarm filters: the selections alarm widgets show - over the in-memory list
// (modes 0-5) or the history table (modes 6 and up) - their refresh, the
// entry accessors and the confirm, reset and delete actions on an entry.
//
// Owns AlarmFilter records. Never changes an alarm's condition state except
// through a manual reset, and builds SQL only from fixed texts with bound
// values.
//
// Invariants:
//  1. A filter is stale exactly when the alarm change sequence moved since
//     its last run; a refresh of one filter never hides a change from another.
//  2. entries holds capacity slots; count <= capacity.
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/panelcore.h"
#include "runtime/services/alarm_internal.h"
#include "runtime/sqlite_util.h"

namespace {

using panel::alarms::Node;

class ResourceLock {
 public:
  ResourceLock() { lockPanelcore(); }
  ~ResourceLock() { unlockPanelcore(); }
  ResourceLock(const ResourceLock &) = delete;
  ResourceLock &operator=(const ResourceLock &) = delete;
};

bool InRange(int v, int low, int high) { return v >= low && v <= high; }

bool ModeKeeps(int mode, const AlarmEvent &e, const AlarmNode *node) {
  switch (mode) {
    case 1: return (e.state & ALARM_STATE_CONFIRMED) != 0;
    case 2: return (e.state & ALARM_STATE_CONFIRMED) == 0;
    case 3: return node && node->confirm == 0;
    case 4: return (e.state & ALARM_STATE_RESET) != 0;
    case 5: return (e.state & ALARM_STATE_RESET) == 0;
    default: return true;
  }
}

std::vector<AlarmEvent> SelectFromList(const AlarmFilter &f) {
  std::vector<AlarmEvent> list;
  {
    ResourceLock lock;
    list = panel::alarms::EventListLocked();
  }
  std::vector<AlarmEvent> out;
  int skip = f.offset;
  int n = static_cast<int>(list.size());
  for (int k = 0; k < n && static_cast<int>(out.size()) < f.capacity; ++k) {
    const AlarmEvent &e = list[static_cast<size_t>(f.order == 0 ? n - 1 - k : k)];
    if (f.timeFrom && e.occurTime < f.timeFrom) continue;
    if (f.timeTo && e.occurTime > f.timeTo) continue;
    const AlarmNode *node = Node(e.alarmId);
    // Newest first selects by alarm class, oldest first by alarm number.
    if (f.order == 0) {
      if (!node || !InRange(node->type, f.low, f.high)) continue;
    } else if (!InRange(e.alarmId, f.low, f.high)) {
      continue;
    }
    if (!ModeKeeps(f.mode, e, node)) continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    out.push_back(e);
  }
  return out;
}

// The history query of a filter: text with placeholders and their values.
struct HistoryQuery {
  std::string sql;
  std::vector<int64_t> values;
};

HistoryQuery BuildHistoryQuery(const AlarmFilter &f) {
  static const char kColumns[] = "select ourrtime,alarmid,confflag,resetflag,conftime,resettime from alarmdata";
  HistoryQuery q;
  q.sql = kColumns;
  bool range = !(f.high < f.low || f.low < 0);
  const char *flag = nullptr;
  switch (f.mode) {
    case 6: flag = "confflag=1"; break;
    case 7: flag = "confflag=0"; break;
    case 8: flag = "confneed=0"; break;
    case 9: flag = "resetflag=1"; break;
    case 10: flag = "resetflag=0"; break;
    default: break;
  }
  bool hasCondition = false;
  if (range && f.mode == 6) {
    // Every alarm of the class range (a plain "=" would match only the first).
    q.sql += " where alarmid in (select alarmid from alarmdef where alarmtype >= ? and alarmtype <= ?)";
    q.values = {f.low, f.high};
    hasCondition = true;
  } else if (range && f.mode >= 7 && f.mode <= 12) {
    q.sql += " where alarmid >= ? and alarmid <= ?";
    q.values = {f.low, f.high};
    hasCondition = true;
  }
  if (flag) {
    q.sql += hasCondition ? " and " : " where ";
    q.sql += flag;
    hasCondition = true;
  }
  if (f.timeFrom) {
    q.sql += hasCondition ? " and dtime >= ?" : " where dtime >= ?";
    q.values.push_back(f.timeFrom);
    hasCondition = true;
  }
  if (f.timeTo) {
    q.sql += hasCondition ? " and dtime < ?" : " where dtime < ?";
    q.values.push_back(f.timeTo);
  }
  q.sql += f.order == 0 ? " order by ourrtime desc limit ?" : " order by ourrtime asc limit ?";
  q.values.push_back(f.capacity);
  if (f.offset > 0) {
    q.sql += " offset ?";
    q.values.push_back(f.offset);
  }
  q.sql += ";";
  return q;
}

std::vector<AlarmEvent> SelectFromHistory(const AlarmFilter &f) {
  std::vector<AlarmEvent> out;
  if (f.capacity <= 0) return out;
  HistoryQuery q = BuildHistoryQuery(f);
  ResourceLock lock;
  panel::SqliteStmt st(getOperatelSqliteDB(), q.sql.c_str());
  for (size_t i = 0; i < q.values.size(); ++i) st.Bind(static_cast<int>(i + 1), q.values[i]);
  while (st.Step() && static_cast<int>(out.size()) < f.capacity) {
    AlarmEvent e{};
    e.occurTime = static_cast<uint32_t>(st.ColumnInt(0));
    e.alarmId = static_cast<uint16_t>(st.ColumnInt(1));
    e.state = static_cast<uint16_t>((st.ColumnInt(2) ? ALARM_STATE_CONFIRMED : 0) |
                                    (st.ColumnInt(3) ? ALARM_STATE_RESET : 0));
    e.confirmTime = static_cast<uint32_t>(st.ColumnInt(4));
    e.resetTime = static_cast<uint32_t>(st.ColumnInt(5));
    out.push_back(e);
  }
  return out;
}

// Runs the filter; true when its entries differ from what it held.
bool FilterRecord(AlarmFilter *f) {
  std::vector<AlarmEvent> found = f->mode >= 6 ? SelectFromHistory(*f) : SelectFromList(*f);
  bool changed = static_cast<int>(found.size()) != f->count ||
                 (!found.empty() && memcmp(found.data(), f->entries, found.size() * sizeof(AlarmEvent)) != 0);
  if (!found.empty()) memcpy(f->entries, found.data(), found.size() * sizeof(AlarmEvent));
  f->count = static_cast<int>(found.size());
  return changed;
}

const AlarmEvent *Entry(const AlarmFilter *f, int i) {
  if (!f || i < 0 || i >= f->count) return nullptr;
  return &f->entries[i];
}

AlarmNode *EntryNode(const AlarmFilter *f, int i) {
  const AlarmEvent *e = Entry(f, i);
  return e ? Node(e->alarmId) : nullptr;
}

}  // namespace

PANEL_EXTERN_C PANEL_API AlarmFilter *FilterAndSortAlarm(int low, int high, int order, int mode, uint32_t from,
                                                         uint32_t to, int offset, int *count) {
  int capacity = count && *count > 0 ? *count : 0;
  auto *f = static_cast<AlarmFilter *>(calloc(1, sizeof(AlarmFilter)));
  if (!f) return nullptr;
  f->entries = static_cast<AlarmEvent *>(calloc(static_cast<size_t>(capacity > 0 ? capacity : 1), sizeof(AlarmEvent)));
  if (!f->entries) {
    free(f);
    return nullptr;
  }
  f->mode = mode;
  f->low = low;
  f->high = high;
  f->order = order;
  f->capacity = capacity;
  f->offset = offset;
  f->timeFrom = from;
  f->timeTo = to;
  f->seenChange = panel::alarms::g_alarmChangeSeq.load(std::memory_order_acquire);
  FilterRecord(f);
  if (count) *count = f->count;
  return f;
}

PANEL_EXTERN_C PANEL_API int RefreshFilter(AlarmFilter *f) {
  if (!f) return -1;
  uint64_t seq = panel::alarms::g_alarmChangeSeq.load(std::memory_order_acquire);
  if (seq == f->seenChange) return -1;
  f->seenChange = seq;
  FilterRecord(f);
  return f->count;
}

PANEL_EXTERN_C PANEL_API int RefreshFilter2(AlarmFilter *f, int low, int high, int order, int mode, int offset) {
  if (!f) return -1;
  bool moved = f->low != low || f->high != high || f->order != order || f->mode != mode || f->offset != offset;
  f->low = low;
  f->high = high;
  f->order = order;
  f->mode = mode;
  f->offset = offset;
  uint64_t seq = panel::alarms::g_alarmChangeSeq.load(std::memory_order_acquire);
  // New parameters always re-run: scrolling must show the next entries even
  // when no alarm changed.
  if (!moved && seq == f->seenChange) return -1;
  f->seenChange = seq;
  return FilterRecord(f) ? f->count : -1;
}

PANEL_EXTERN_C PANEL_API void ReleaseFilter(AlarmFilter *f) {
  if (!f) return;
  free(f->entries);
  free(f);
}

PANEL_EXTERN_C PANEL_API int getAlarmFilterRecordNum(AlarmFilter *f) { return f ? f->count : 0; }

PANEL_EXTERN_C PANEL_API uint32_t getOcurrAlarmTime(AlarmFilter *f, int i) {
  const AlarmEvent *e = Entry(f, i);
  return e ? e->occurTime : 0;
}

PANEL_EXTERN_C PANEL_API uint32_t getConfirmTime(AlarmFilter *f, int i) {
  const AlarmEvent *e = Entry(f, i);
  return e ? e->confirmTime : 0;
}

PANEL_EXTERN_C PANEL_API uint32_t getResetTime(AlarmFilter *f, int i) {
  const AlarmEvent *e = Entry(f, i);
  return e ? e->resetTime : 0;
}

PANEL_EXTERN_C PANEL_API int getOcurrAlarmID(AlarmFilter *f, int i) {
  const AlarmEvent *e = Entry(f, i);
  return e ? e->alarmId : -1;
}

PANEL_EXTERN_C PANEL_API int getOcurrAlarmType(AlarmFilter *f, int i) {
  AlarmNode *a = EntryNode(f, i);
  return a ? a->type : 0;
}

PANEL_EXTERN_C PANEL_API int getOcurrAlarmConfirm(AlarmFilter *f, int i) {
  AlarmNode *a = EntryNode(f, i);
  return a ? a->confirm : 0;
}

PANEL_EXTERN_C PANEL_API const char *getOcurrAlarmText(AlarmFilter *f, int i) {
  AlarmNode *a = EntryNode(f, i);
  return a ? GetSymbolByID(a->text) : nullptr;
}

PANEL_EXTERN_C PANEL_API uint32_t getOcurrAlarmTimes(AlarmFilter *f, int i) {
  AlarmNode *a = EntryNode(f, i);
  return a ? panel::alarms::ReadElementValue(a->counter) : 0;
}

PANEL_EXTERN_C PANEL_API uint32_t getOcurrAlarmDuration(AlarmFilter *f, int i) {
  AlarmNode *a = EntryNode(f, i);
  return a ? panel::alarms::ReadElementValue(a->duration) : 0;
}

PANEL_EXTERN_C PANEL_API int setOcurrAlarmConfirmed(AlarmFilter *f, int i) {
  AlarmNode *a = EntryNode(f, i);
  if (!a) return -1;
  std::lock_guard<std::mutex> state(panel::alarms::g_alarmStateMutex);
  panel::alarms::modifyAlarmRecord(a, true);
  return 0;
}

// Manual reset. Besides the hold, it lets go of the beeper and clears the
// notify register, so a reset alarm neither keeps sounding nor keeps its
// output set.
PANEL_EXTERN_C PANEL_API int resetOcurrAlarm(AlarmFilter *f, int i) {
  AlarmNode *a = EntryNode(f, i);
  if (!a) return -1;
  std::lock_guard<std::mutex> state(panel::alarms::g_alarmStateMutex);
  a->flags &= static_cast<uint16_t>(~(ALARM_FLAG_ACTIVE | ALARM_FLAG_LASTINPUT));
  a->flags |= ALARM_FLAG_RESETHOLD;
  a->resetTime = panel::alarms::NowSeconds();
  panel::alarms::ReleaseBeeper(a);
  panel::alarms::ClearNotify(a);
  panel::alarms::WriteManualResetRow(a);
  panel::alarms::NoteChange();
  return 0;
}

PANEL_EXTERN_C PANEL_API int deleteAlarmRecord(AlarmFilter *f, int i) {
  const AlarmEvent *e = Entry(f, i);
  if (!e) return -1;
  int pos;
  {
    ResourceLock lock;  // the list is shared with the work thread
    pos = panel::alarms::RemoveEventLocked(e->alarmId, e->occurTime);
  }
  memmove(&f->entries[i], &f->entries[i + 1], static_cast<size_t>(f->count - i - 1) * sizeof(AlarmEvent));
  --f->count;
  f->entries[f->count] = AlarmEvent{};
  if (pos >= 0) panel::alarms::NoteChange();
  return pos;
}
