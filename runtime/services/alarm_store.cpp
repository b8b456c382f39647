// Alarm events: the in-memory list of the last 100 events and the history
// table "alarmdata" of the operation database.
//
// Owns the list (gRealtimeAlarm) and every SQL statement that writes alarm
// history. Never reads registers. The list and the history are touched only
// under the resource lock (lockPanelcore).
//
// Invariants:
//  1. The list holds nAlarmRecordNum <= 100 entries, oldest first.
//  2. Every value reaches SQL as a bound parameter.
//  3. Rows produced by one evaluation pass are written in one transaction,
//     with the database in WAL mode, so a burst costs one commit.
//  4. History rows are never updated: each rise, confirm and reset is a row.
#include <sqlite3.h>

#include <array>
#include <cstdio>

#include "runtime/panelcore.h"
#include "runtime/services/alarm_internal.h"
#include "runtime/sqlite_util.h"

namespace {

std::array<AlarmEvent, ALARM_LIST_SIZE> gRealtimeAlarm{};  // oldest first
int nAlarmRecordNum = 0;                                   // entries in use

// One history row: the six named columns, then when it was written and
// whether the alarm needs confirmation (for the time and confneed filters).
struct HistoryRow {
  uint32_t occurTime;
  int alarmId;
  int confFlag;
  int resetFlag;
  uint32_t confirmTime;
  uint32_t resetTime;
  uint32_t rowTime;
  int confirmNeeded;
};

bool g_inPass = false;                 // queue rows instead of writing (state lock)
std::vector<HistoryRow> g_passRows;    // rows of the running pass

class ResourceLock {
 public:
  ResourceLock() { lockPanelcore(); }
  ~ResourceLock() { unlockPanelcore(); }
  ResourceLock(const ResourceLock &) = delete;
  ResourceLock &operator=(const ResourceLock &) = delete;
};

const char kInsertRow[] =
    "insert into alarmdata (ourrtime,alarmid,confflag,resetflag,conftime,resettime,dtime,confneed) "
    "values(?,?,?,?,?,?,?,?);";
// For a table the project created without the two filter columns.
const char kInsertSixColumns[] =
    "insert into alarmdata (ourrtime,alarmid,confflag,resetflag,conftime,resettime) values(?,?,?,?,?,?);";
bool g_sixColumns = false;  // the table lacks dtime / confneed

// Writes rows with one prepared statement. The caller holds the resource lock.
void InsertRowsLocked(const std::vector<HistoryRow> &rows) {
  sqlite3 *db = getOperatelSqliteDB();
  if (!db || rows.empty()) return;
  panel::SqliteTransaction tx(db);
  panel::SqliteStmt st(db, g_sixColumns ? kInsertSixColumns : kInsertRow);
  for (const HistoryRow &r : rows) {
    st.Reset();
    st.Bind(1, static_cast<int64_t>(r.occurTime))
        .Bind(2, r.alarmId)
        .Bind(3, r.confFlag)
        .Bind(4, r.resetFlag)
        .Bind(5, static_cast<int64_t>(r.confirmTime))
        .Bind(6, static_cast<int64_t>(r.resetTime));
    if (!g_sixColumns) st.Bind(7, static_cast<int64_t>(r.rowTime)).Bind(8, r.confirmNeeded);
    if (!st.Exec()) return;  // the transaction rolls back; the rows are lost
  }
  tx.Commit();
}

HistoryRow RowOf(const AlarmNode *a, int confFlag, int resetFlag) {
  return HistoryRow{a->occurTime,     static_cast<int>(a->number), confFlag, resetFlag, a->confirmTime,
                    a->resetTime,     panel::alarms::NowSeconds(), a->confirm ? 1 : 0};
}

// Queues the row during a pass, else writes it. The caller holds the
// resource lock.
void EmitRowLocked(const HistoryRow &row) {
  if (g_inPass) g_passRows.push_back(row);
  else InsertRowsLocked({row});
}

void AppendLocked(const AlarmEvent &e) {
  if (nAlarmRecordNum == ALARM_LIST_SIZE) {
    for (int i = 1; i < ALARM_LIST_SIZE; ++i) gRealtimeAlarm[i - 1] = gRealtimeAlarm[i];
    --nAlarmRecordNum;
  }
  gRealtimeAlarm[static_cast<size_t>(nAlarmRecordNum++)] = e;
}

}  // namespace

namespace panel {
namespace alarms {

void PrepareHistory() {
  sqlite3 *db = getOperatelSqliteDB();
  if (!db) return;
  ResourceLock lock;
  // WAL keeps a burst of inserts from blocking readers and costs one sync
  // per commit; the setting stays with the database file.
  {
    SqliteStmt wal(db, "PRAGMA journal_mode=WAL;");
    wal.Step();
  }
  SqliteExec(db,
             "create table if not exists alarmdata (ourrtime integer, alarmid integer, confflag integer, "
             "resetflag integer, conftime integer, resettime integer, dtime integer, confneed integer);"
             "create index if not exists alarmdata_time on alarmdata (ourrtime);"
             "create table if not exists alarmdef (alarmid integer primary key, alarmtype integer);");
  {
    sqlite3_stmt *probe = nullptr;
    g_sixColumns = sqlite3_prepare_v2(db, "select dtime, confneed from alarmdata limit 0;", -1, &probe, nullptr) !=
                   SQLITE_OK;
    sqlite3_finalize(probe);
  }
  SqliteTransaction tx(db);
  SqliteStmt def(db, "insert or replace into alarmdef (alarmid, alarmtype) values(?,?);");
  for (const AlarmNode &a : gAlarmNodes) {
    if (!a.defined) continue;
    def.Reset();
    def.Bind(1, static_cast<int64_t>(a.number)).Bind(2, static_cast<int>(a.type));
    if (!def.Exec()) return;
  }
  tx.Commit();
}

void ResetEventList() {
  ResourceLock lock;
  nAlarmRecordNum = 0;
  gRealtimeAlarm.fill(AlarmEvent{});
}

int AddEvent(AlarmNode *a) {
  ResourceLock lock;
  uint32_t now = a->occurTime;
  for (int i = 0; i < nAlarmRecordNum; ++i) {
    const AlarmEvent &e = gRealtimeAlarm[static_cast<size_t>(i)];
    if (e.alarmId != a->number || (e.state & ALARM_STATE_RESET)) continue;
    if (static_cast<int64_t>(now) - static_cast<int64_t>(e.occurTime) < ALARM_DUPLICATE_WINDOW) return 0;
  }
  AlarmEvent e{};
  e.occurTime = now;
  e.alarmId = static_cast<uint16_t>(a->number);
  AppendLocked(e);
  if (a->flags & ALARM_FLAG_HISTORY) EmitRowLocked(RowOf(a, 0, 0));
  return 1;
}

int modifyAlarmRecord(AlarmNode *a, bool confirm) {
  ResourceLock lock;
  uint32_t now = NowSeconds();
  AlarmEvent *newest = nullptr;
  for (int i = 0; i < nAlarmRecordNum; ++i) {
    AlarmEvent &e = gRealtimeAlarm[static_cast<size_t>(i)];
    if (e.alarmId == a->number && (!newest || e.occurTime >= newest->occurTime)) newest = &e;
  }
  if (confirm) a->confirmTime = now;
  else a->resetTime = now;
  if (newest) {
    newest->state |= confirm ? ALARM_STATE_CONFIRMED : ALARM_STATE_RESET;
    (confirm ? newest->confirmTime : newest->resetTime) = now;
  }
  // The event is recorded even when the list no longer holds its entry.
  if (a->flags & ALARM_FLAG_HISTORY) EmitRowLocked(RowOf(a, confirm ? 1 : 0, confirm ? 0 : 1));
  NoteChange();
  return newest ? 0 : -1;
}

void WriteManualResetRow(AlarmNode *a) {
  ResourceLock lock;
  if (a->flags & ALARM_FLAG_HISTORY) EmitRowLocked(RowOf(a, 0, 1));
}

void BeginPassRows() {
  g_inPass = true;
  g_passRows.clear();
}

void CommitPassRows() {
  g_inPass = false;
  if (g_passRows.empty()) return;
  ResourceLock lock;
  InsertRowsLocked(g_passRows);
  g_passRows.clear();
}

std::vector<AlarmEvent> EventListLocked() {
  return std::vector<AlarmEvent>(gRealtimeAlarm.begin(), gRealtimeAlarm.begin() + nAlarmRecordNum);
}

int RemoveEventLocked(uint16_t alarmId, uint32_t occurTime) {
  for (int i = 0; i < nAlarmRecordNum; ++i) {
    const AlarmEvent &e = gRealtimeAlarm[static_cast<size_t>(i)];
    if (e.alarmId != alarmId || e.occurTime != occurTime) continue;
    for (int j = i + 1; j < nAlarmRecordNum; ++j) gRealtimeAlarm[static_cast<size_t>(j - 1)] = gRealtimeAlarm[j];
    --nAlarmRecordNum;
    gRealtimeAlarm[static_cast<size_t>(nAlarmRecordNum)] = AlarmEvent{};
    return i;
  }
  return -1;
}

}  // namespace alarms
}  // namespace panel
