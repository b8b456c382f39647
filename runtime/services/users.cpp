// Users: the default user at start, the user-register commands (login, add,
// delete) polled by the work thread, and the password change.
//
// Owns the user registers 3X 8,200-8,220 and the rows of "usertable". Runs on
// the work thread and uses the operation database without the resource lock
// (the connection serialises its own calls). Never pastes a name or password
// into SQL text: every value is bound, so any byte sequence is just a name.
//
// Register layout (3X, 16-bit words, text bytes in image order):
//   8,200 level of the logged-in user    8,201 level for a user to be added
//   8,202-8,213 name (24 bytes)          8,214-8,219 password (12 bytes)
//   8,220 command (low byte), result (high byte)
// Texts of full field length carry no NUL; they are read into buffers one
// byte longer than the field, so they never run into the next field.
//
// 3X 8,202 is also the field a page types names into (for login, add and
// delete), so the name of the user actually logged in is kept here apart
// from it: operation records carry who is logged in, never what was typed.
// Adding and deleting users both need a logged-in level below 2.
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "runtime/panelcore.h"
#include "runtime/services/operation_records.h"
#include "runtime/services/operation_symbols.h"
#include "runtime/sqlite_util.h"

namespace {

int g_lastUserCommand = 0;  // low byte of 3X 8,220 seen last (work thread only)
constexpr int kManagerLevelBelow = 2;  // levels allowed to add and delete users

std::mutex g_loggedInMutex;
std::string g_loggedIn = "Guest";  // name of the logged-in user (under g_loggedInMutex)

void SetLoggedIn(const char *name) {
  std::lock_guard<std::mutex> lock(g_loggedInMutex);
  g_loggedIn = name;
}

struct UserFields {
  char name[USER_NAME_BYTES + 1] = {0};          // always terminated
  char password[USER_PASSWORD_BYTES + 1] = {0};  // always terminated
};

UserFields ReadUserFields() {
  UserFields f;
  GetLocal3XBufferRegister(USERREG_NAME, f.name, USER_NAME_BYTES);
  GetLocal3XBufferRegister(USERREG_PASSWORD, f.password, USER_PASSWORD_BYTES);
  return f;
}

sqlite3 *Db() { return getOperatelSqliteDB(); }

// A missing table is created once per connection on first use, so the user
// functions work even before the operation records have started.
bool Ready() {
  static std::atomic<sqlite3 *> checked{nullptr};
  sqlite3 *db = Db();
  if (!db) return false;
  if (checked.load() != db) {
    EnsureOperationTables(db);
    checked.store(db);
  }
  return true;
}

int RunCommand(int cmd) {
  UserFields f = ReadUserFields();
  switch (cmd) {
    case USERCMD_LOGIN: {
      int level = muser_login(f.name, f.password);
      if (level < 0) return USERRES_LOGIN_FAILED;
      SetLocal3X16Register(USERREG_LEVEL, level);
      SetLoggedIn(f.name);
      panel::RefreshSafeWidgets();
      return USERRES_DONE;
    }
    case USERCMD_DELETE:
      if (GetLocal3X16Register(USERREG_LEVEL) >= kManagerLevelBelow) return USERRES_NOT_PERMITTED;
      muser_unreg(f.name);
      return USERRES_DONE;
    case USERCMD_ADD: {
      if (GetLocal3X16Register(USERREG_LEVEL) >= kManagerLevelBelow) return USERRES_NOT_PERMITTED;
      int r = museradd_user(GetLocal3X16Register(USERREG_ADD_LEVEL), f.name, f.password);
      if (r == 1) return USERRES_EXISTS;
      // An empty name or a failed insert adds nobody; say so rather than "added".
      return r == 0 ? USERRES_ADDED : USERRES_NOT_PERMITTED;
    }
    default:
      return -1;
  }
}

}  // namespace

namespace {
void SetDefaultUser() {
  char name[USER_NAME_BYTES] = "Guest";
  SetLocal3XBufferRegister(USERREG_NAME, name, sizeof name);
  SetLocal3X16Register(USERREG_LEVEL, USER_DEFAULT_LEVEL);
  SetLoggedIn(name);
}
}  // namespace

PANEL_EXTERN_C PANEL_API int getUserName(char *buf, int len) {
  if (!buf || len <= 0) return -1;
  std::lock_guard<std::mutex> lock(g_loggedInMutex);
  snprintf(buf, static_cast<size_t>(len), "%s", g_loggedIn.empty() ? "guest" : g_loggedIn.c_str());
  return 0;
}

PANEL_EXTERN_C PANEL_API int InitDefaultUser(void) {
  SetDefaultUser();
  g_lastUserCommand = 0;
  return 0;
}

PANEL_EXTERN_C PANEL_API int muser_logout(void) {
  SetDefaultUser();
  panel::RefreshSafeWidgets();
  return 0;
}

PANEL_EXTERN_C PANEL_API int UserManagerLoop(void) {
  int low = GetLocal3X16Register(USERREG_COMMAND) & 0xFF;
  if (low == g_lastUserCommand) return 0;
  g_lastUserCommand = low;
  int result = RunCommand(low);
  if (result < 0) return 0;  // not a command: only remembered
  // The whole register: the result in the high byte clears the command byte.
  SetLocal3X16Register(USERREG_COMMAND, result << 8);
  return 1;
}

PANEL_EXTERN_C PANEL_API int muser_login(const char *name, const char *password) {
  if (!name || !password || !Ready()) return -1;
  panel::SqliteStmt st(Db(), "select groupid,usrid from usertable where uname = ?1 and upwd = ?2;");
  st.Bind(1, name).Bind(2, password);
  if (!st.Step()) return -1;
  int64_t level = st.ColumnInt(0);
  return level < 0 ? 0 : static_cast<int>(level & 0xFFFF);
}

PANEL_EXTERN_C PANEL_API int museradd_user(int level, const char *name, const char *password) {
  if (!name || !*name || !password || !Ready()) return -1;
  {
    panel::SqliteStmt find(Db(), "select * from usertable where uname = ?1;");
    find.Bind(1, name);
    if (find.Step()) return 1;
    if (!find.ok()) return -1;
  }
  panel::SqliteStmt add(Db(), "insert into usertable (groupid,uname,upwd) values(?1,?2,?3);");
  add.Bind(1, level).Bind(2, name).Bind(3, password);
  return add.Exec() ? 0 : -1;
}

PANEL_EXTERN_C PANEL_API int muser_unreg(const char *name) {
  if (!name || !Ready()) return -1;
  panel::SqliteStmt st(Db(), "delete from usertable where uname=?1;");
  st.Bind(1, name);
  bool ok = st.Exec();
  sqlite3_db_cacheflush(Db());
  return ok ? 0 : -1;
}

PANEL_EXTERN_C PANEL_API int SetuserPwd(const char *name, const char *oldPassword, const char *newPassword) {
  if (!name || !oldPassword || !newPassword || muser_login(name, oldPassword) < 0) return 1;
  panel::SqliteStmt st(Db(), "update usertable set upwd = ?1 where uname = ?2 and upwd = ?3;");
  st.Bind(1, newPassword).Bind(2, name).Bind(3, oldPassword);
  st.Exec();
  return 0;
}
