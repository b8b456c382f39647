// Operation records: the memory cache of operator actions, their rows in the
// "operatable" table, the commands of the control register and the text
// export of the cache.
//
// Owns gOperationState (settings, cache, prepared statements). Every access
// to it happens under the resource lock (lockPanelcore), because records are
// saved on the user-interface thread while the control commands run on the
// work thread. Never pastes a value into SQL text: all values are bound.
// Never touches the user registers (users.cpp owns them).
//
// Control register, one turn of OperationCtrlLoop:
//
//   read low byte v ──(v == last)──> nothing
//        │ remember v
//        ├─(v in 1..7)──> write 0, run command, write result (0x100/0x400)
//        └─(other)─────> nothing more
//
// Writing the result clears the low byte, so the next turn remembers 0 and
// the same command written again runs again.
#include "runtime/services/operation_records.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/services/operation_symbols.h"
#include "runtime/sqlite_util.h"

namespace {

constexpr int kRowPage = 20;  // rows fetched at once when reading the table

struct OpEntry {
  int8_t type = 0;                          // operation type
  char user[USER_NAME_BYTES + 1] = {0};     // user name, always terminated
  uint16_t desc = 0;                        // description symbol number
  uint16_t page = 0;                        // page number
  uint16_t ctrl = 0;                        // control identifier
  uint32_t time = 0;                        // seconds since the epoch
  uint32_t addr = 0;                        // packed register address
};

// One row of the table, cached for the list views that read a page of rows
// field by field.
struct OpRow {
  OpEntry entry;     // the same fields as a cache entry
  int64_t recid = 0; // row number
};

struct OperationState {
  HmiAddress ctrlAddr = 0;   // control register, 0 = none
  int ctrlBit = -1;          // bit number of the control address text
  int ctrlSize = 0;          // its element size in bytes
  int lastCtrl = 0;          // last low byte seen
  bool enabled = false;      // recording on (off after every start)
  int method = 0;            // 0: cache only; else also the table
  bool changed = false;      // cache changed since ResetOpRecordChanged
  int capacity = 0;          // "maxrec"
  std::vector<OpEntry> ring; // the cache, capacity entries
  size_t head = 0;           // ring index of the oldest entry
  size_t count = 0;          // entries held
  std::string extPath;       // "extdisk" path
  sqlite3 *db = nullptr;     // operation database (owned by the lifecycle)
  std::unique_ptr<panel::SqliteStmt> userLookup;  // usrid by name
  std::unique_ptr<panel::SqliteStmt> insert;      // one record
  std::vector<OpRow> rows;   // rows [rowsFirst, rowsFirst + rows.size()) newest first
  int rowsFirst = -1;        // -1: nothing cached
  int64_t rowsStamp = -1;    // sqlite3_total_changes when the rows were read

  OpEntry &At(size_t i) { return ring[(head + i) % ring.size()]; }
  void Append(const OpEntry &e) {
    if (ring.empty()) return;
    if (count == ring.size()) {  // full: the oldest entry goes
      head = (head + 1) % ring.size();
      --count;
    }
    ring[(head + count) % ring.size()] = e;
    ++count;
  }
  void ClearCache() {
    head = 0;
    count = 0;
  }
};

std::unique_ptr<OperationState> gOperationState;

// The join keeps records of users missing from the user table (the default
// user "guest" is not a row): they read back as "guest" instead of vanishing.
const char kSelectRows[] =
    "select coalesce(usertable.uname,'guest'),operatable.recid,operatable.optype,operatable.descid,"
    "operatable.oppage,operatable.ctrlid,operatable.optime,operatable.opaddr from operatable "
    "left join usertable on operatable.usrid = usertable.usrid ";

void CopyName(char (&dst)[USER_NAME_BYTES + 1], const std::string &src) {
  size_t n = std::min(src.size(), static_cast<size_t>(USER_NAME_BYTES));
  memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

OpRow RowFrom(const panel::SqliteStmt &st) {
  OpRow r;
  CopyName(r.entry.user, st.ColumnText(0));
  r.recid = st.ColumnInt(1);
  r.entry.type = static_cast<int8_t>(st.ColumnInt(2));
  r.entry.desc = static_cast<uint16_t>(st.ColumnInt(3));
  r.entry.page = static_cast<uint16_t>(st.ColumnInt(4));
  r.entry.ctrl = static_cast<uint16_t>(st.ColumnInt(5));
  r.entry.time = static_cast<uint32_t>(st.ColumnInt(6));
  r.entry.addr = static_cast<uint32_t>(st.ColumnInt(7));
  return r;
}

// The newest rows (by recid) into the cache, newest first.
void LoadCache(OperationState &s) {
  if (!s.db || s.ring.empty()) return;
  std::string sql = std::string(kSelectRows) + "order by operatable.recid desc limit ?1;";
  panel::SqliteStmt st(s.db, sql.c_str());
  st.Bind(1, s.capacity);
  while (s.count < s.ring.size() && st.Step()) s.Append(RowFrom(st).entry);
}

// Row `index` (0 = newest by time) through a page of cached rows, re-read
// whenever anything was written through the connection since.
const OpEntry *TableRow(OperationState &s, int index) {
  if (!s.db || index < 0) return nullptr;
  int64_t stamp = sqlite3_total_changes(s.db);
  bool hit = stamp == s.rowsStamp && s.rowsFirst >= 0 && index >= s.rowsFirst &&
             index < s.rowsFirst + static_cast<int>(s.rows.size());
  if (!hit) {
    s.rows.clear();
    s.rowsFirst = index;
    s.rowsStamp = stamp;
    std::string sql = std::string(kSelectRows) + "order by operatable.optime desc, operatable.recid desc limit ?1 offset ?2;";
    panel::SqliteStmt st(s.db, sql.c_str());
    st.Bind(1, kRowPage).Bind(2, index);
    while (st.Step()) s.rows.push_back(RowFrom(st));
  }
  size_t k = static_cast<size_t>(index - s.rowsFirst);
  return k < s.rows.size() ? &s.rows[k].entry : nullptr;
}

struct tm LocalTime(uint32_t seconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  localtime_r(&t, &tm);
  return tm;
}

int FormatField(const OpEntry &e, int field, char *buf, int len) {
  size_t n = static_cast<size_t>(len);
  struct tm tm = LocalTime(e.time);
  const char *text = nullptr;
  switch (field) {
    case OPFIELD_DATE: snprintf(buf, n, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday); break;
    case OPFIELD_TIME: snprintf(buf, n, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec); break;
    case OPFIELD_USER: snprintf(buf, n, "%.24s", e.user); break;
    case OPFIELD_ADDRESS: snprintf(buf, n, "%08x", static_cast<unsigned>(e.addr)); break;
    case OPFIELD_DESCRIPTION:
      text = panel::OperationSymbol(e.desc);
      snprintf(buf, n, "%s", text ? text : "");
      break;
    case OPFIELD_TYPE:
      text = panel::OperationSymbol(e.type + 1);
      snprintf(buf, n, "%s", text ? text : "");
      break;
    case OPFIELD_PAGE: snprintf(buf, n, "page:%03d", e.page); break;
    case OPFIELD_CONTROL: snprintf(buf, n, "id:%04d", e.ctrl); break;
    default: return -1;
  }
  return static_cast<int>(strlen(buf));
}

std::string ExportText(OperationState &s) {
  std::string out;
  char line[512];
  for (size_t i = 0; i < s.count; ++i) {
    const OpEntry &e = s.At(i);
    struct tm tm = LocalTime(e.time);
    const char *type = panel::OperationSymbol(e.type + 1);
    const char *desc = panel::OperationSymbol(e.desc);
    snprintf(line, sizeof line, "%04d-%02d-%02d %02d:%02d:%02d  Page:%03d ID:%04d Addr:%08x User:%s %s:%s\n",
             tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, e.page, e.ctrl,
             static_cast<unsigned>(e.addr), e.user, type ? type : "Unkown", desc ? desc : "NO DESC");
    out += line;
  }
  return out;
}

int ExportTo(OperationState &s, const char *folder) {
  if (!folder || !*folder) return OPRES_NO_FILE;
  std::string path = std::string(folder) + "/" OPERATION_LOG_FILE;
  std::string text = ExportText(s);
  if (PanelWriteFileAtomic(path.c_str(), text.data(), text.size()) != 0) {
    fprintf(stderr, "\nError: cannot create %s\n", path.c_str());
    return OPRES_NO_FILE;
  }
  return OPRES_DONE;
}

void ClearRecords(OperationState &s) {
  s.ClearCache();
  s.changed = true;
  if (!s.db) return;
  panel::SqliteStmt(s.db, "delete from operatable;").Exec();
  sqlite3_db_cacheflush(s.db);
}

// Commands 4 and 5 clear only after the export worked: a failed export must
// not lose the records it was meant to save.
int RunCommand(OperationState &s, int cmd) {
  switch (cmd) {
    case OPCMD_CLEAR: ClearRecords(s); return OPRES_DONE;
    case OPCMD_EXPORT_USB: return ExportTo(s, panel::RootedPath(getUSBFilePath()).c_str());
    case OPCMD_EXPORT_SD: return ExportTo(s, panel::RootedPath(getSDCARDFilePath()).c_str());
    case OPCMD_EXPORT_USB_CLEAR:
    case OPCMD_EXPORT_SD_CLEAR: {
      const char *folder = cmd == OPCMD_EXPORT_USB_CLEAR ? getUSBFilePath() : getSDCARDFilePath();
      int r = ExportTo(s, panel::RootedPath(folder).c_str());
      if (r == OPRES_DONE) ClearRecords(s);
      return r;
    }
    case OPCMD_ENABLE: s.enabled = true; return OPRES_DONE;
    case OPCMD_DISABLE: s.enabled = false; return OPRES_DONE;
    default: return OPRES_NOT_A_COMMAND;
  }
}

void WriteControl(const OperationState &s, uint32_t value) {
  if (s.ctrlAddr) SetRegisterIntValue(s.ctrlAddr, -1, value);
}

}  // namespace

PANEL_EXTERN_C PANEL_API int EnsureOperationTables(sqlite3 *db) {
  if (!db) return -1;
  return panel::SqliteExec(db,
                           "create table if not exists usertable (usrid integer primary key, groupid integer,"
                           " uname text, upwd text);"
                           "create table if not exists operatable (recid integer primary key, optype integer,"
                           " descid integer, oppage integer, ctrlid integer, optime integer, opaddr integer,"
                           " usrid integer);"
                           "create index if not exists operatable_optime on operatable (optime, recid);"
                           "create index if not exists usertable_uname on usertable (uname);");
}

PANEL_EXTERN_C PANEL_API int InitOperationRecord(void) {
  panel::ResourceGuard lock;
  if (gOperationState) return 0;
  auto s = std::unique_ptr<OperationState>(new (std::nothrow) OperationState);
  if (!s) return -1;
  s->db = getOperatelSqliteDB();
  EnsureOperationTables(s->db);
  HmiAddress addr = 0;
  s->ctrlBit = getOperationCtrlAddr(&addr);
  s->ctrlAddr = addr;
  s->ctrlSize = addr ? GetRegisterElementSize(addr) : 0;
  const char *method = getOperationCtrlMethod();
  s->method = method ? atoi(method) : 0;
  s->capacity = getMaxOperationRecordNum();
  const char *ext = getExternOperationPath();
  s->extPath = ext ? ext : "";
  if (s->capacity > 0) {
    try {
      s->ring.resize(static_cast<size_t>(s->capacity));
    } catch (const std::bad_alloc &) {
      return -1;
    }
  }
  if (s->db) {
    s->userLookup.reset(new panel::SqliteStmt(s->db, "select usrid from usertable where uname=?1;"));
    s->insert.reset(new panel::SqliteStmt(s->db,
                                          "insert into operatable (recid,optype,usrid,oppage,ctrlid,optime,opaddr,descid)"
                                          " values(NULL,?1,?2,?3,?4,?5,?6,?7);"));
  }
  LoadCache(*s);
  s->lastCtrl = 0;
  s->enabled = false;
  s->changed = false;
  WriteControl(*s, 0);
  gOperationState = std::move(s);
  return 1;
}

PANEL_EXTERN_C PANEL_API int CleanOperationRecord(void) {
  panel::ResourceGuard lock;
  gOperationState.reset();
  return 0;
}

PANEL_EXTERN_C PANEL_API int SaveOperationInfo(HmiAddress addr, int page, int ctrlId, int descId, int opType) {
  char user[USER_NAME_BYTES + 1] = {0};
  getUserName(user, sizeof user);
  panel::ResourceGuard lock;
  OperationState *s = gOperationState.get();
  if (!s || s->ring.empty() || !s->enabled) return -1;
  OpEntry e;
  e.type = static_cast<int8_t>(opType);
  memcpy(e.user, user, sizeof e.user);
  e.desc = static_cast<uint16_t>(descId);
  e.page = static_cast<uint16_t>(page);
  e.ctrl = static_cast<uint16_t>(ctrlId);
  e.time = static_cast<uint32_t>(PanelWallClockMs() / 1000);
  e.addr = addr;
  s->Append(e);
  int64_t usrid = 0;
  if (s->userLookup) {
    s->userLookup->Reset();
    s->userLookup->Bind(1, e.user);
    if (s->userLookup->Step()) usrid = s->userLookup->ColumnInt(0);
    s->userLookup->Reset();
  }
  s->changed = true;
  if (s->method != 0 && s->insert) {
    panel::SqliteStmt &st = *s->insert;
    st.Reset();
    st.Bind(1, opType).Bind(2, usrid).Bind(3, page).Bind(4, ctrlId);
    st.Bind(5, static_cast<int64_t>(e.time)).Bind(6, static_cast<int64_t>(addr)).Bind(7, descId);
    st.Exec();
    st.Reset();
  }
  return 0;
}

PANEL_EXTERN_C PANEL_API int GetOperationRecordNumber(int source) {
  panel::ResourceGuard lock;
  OperationState *s = gOperationState.get();
  if (source == 0) return s ? static_cast<int>(s->count) : 0;
  if (source == 1) {
    sqlite3 *db = s ? s->db : getOperatelSqliteDB();
    return static_cast<int>(panel::SqliteFirstInt(db, "select count(*) as cnt from operatable;", -1));
  }
  return -1;
}

PANEL_EXTERN_C PANEL_API int GetOperationRecordInfo(int index, int source, int field, char *buf, int len) {
  if (!buf || len <= 0 || field < 0 || field > OPFIELD_CONTROL || index < 0) return -1;
  panel::ResourceGuard lock;
  OperationState *s = gOperationState.get();
  if (!s) return -1;
  const OpEntry *e = nullptr;
  if (source == 0) {
    if (static_cast<size_t>(index) >= s->count) return -1;
    e = &s->At(static_cast<size_t>(index));
  } else if (source == 1) {
    e = TableRow(*s, index);
  }
  if (!e) return -1;
  return FormatField(*e, field, buf, len);
}

PANEL_EXTERN_C PANEL_API int CheckOpRecordChanged(void) {
  panel::ResourceGuard lock;
  OperationState *s = gOperationState.get();
  return s && s->changed ? static_cast<int>(s->count) : -1;
}

PANEL_EXTERN_C PANEL_API int ResetOpRecordChanged(void) {
  panel::ResourceGuard lock;
  if (gOperationState) gOperationState->changed = false;
  return 0;
}

PANEL_EXTERN_C PANEL_API int savelocaltoext(const char *folder) {
  panel::ResourceGuard lock;
  if (!gOperationState) return OPRES_NO_FILE;
  return ExportTo(*gOperationState, folder);
}

PANEL_EXTERN_C PANEL_API int OperationCtrlLoop(void) {
  panel::ResourceGuard lock;
  OperationState *s = gOperationState.get();
  if (!s || !s->ctrlAddr) return 0;
  unsigned char raw[8] = {0};
  if (GetRegisterValue(s->ctrlAddr, 1, raw, sizeof raw) <= 0) return 0;
  int low = static_cast<int>(GetBufferIntValue(s->ctrlAddr, raw, -1) & 0xFFu);
  if (low == s->lastCtrl) return 0;
  s->lastCtrl = low;
  if (low < OPCMD_CLEAR || low > OPCMD_DISABLE) return 0;
  WriteControl(*s, 0);
  WriteControl(*s, static_cast<uint32_t>(RunCommand(*s, low)));
  return 1;
}
