// Seeding the operation database from a project's SQL text; see
// seed_database.h. Owns its connections only for the length of a call.
#include "simulator/seed_database.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/sqlite_util.h"

namespace fs = std::filesystem;

namespace panelsim {

namespace {

// Skips blanks and comments ("-- ..." to the end of the line, "/* ... */"),
// counting the lines passed.
const char *SkipBlank(const char *p, const char *end, int *line) {
  while (p < end) {
    if (*p == '\n') {
      ++*line;
      ++p;
    } else if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\f' || *p == '\v') {
      ++p;
    } else if (p + 1 < end && p[0] == '-' && p[1] == '-') {
      while (p < end && *p != '\n') ++p;
    } else if (p + 1 < end && p[0] == '/' && p[1] == '*') {
      p += 2;
      while (p < end && !(p + 1 < end && p[0] == '*' && p[1] == '/')) {
        if (*p == '\n') ++*line;
        ++p;
      }
      p = p < end ? p + 2 : end;
    } else {
      break;
    }
  }
  return p;
}

bool ReadText(const std::string &file, std::string *text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  *text = ss.str();
  return true;
}

// A project's SQL makes tables in the one database it is run into: other
// database files (ATTACH) are refused, so --check on a project writes nothing.
int OnlyThisDatabase(void *, int action, const char *, const char *, const char *, const char *) {
  return action == SQLITE_ATTACH || action == SQLITE_DETACH ? SQLITE_DENY : SQLITE_OK;
}

}  // namespace

bool RunSqlText(sqlite3 *db, const std::string &sql, int *line, std::string *error) {
  const char *p = sql.data();
  const char *const end = sql.data() + sql.size();
  int at = 1;
  sqlite3_set_authorizer(db, OnlyThisDatabase, nullptr);
  struct Unset {
    sqlite3 *db;
    ~Unset() { sqlite3_set_authorizer(db, nullptr, nullptr); }
  } unset{db};
  while (true) {
    p = SkipBlank(p, end, &at);
    if (p >= end) return true;
    sqlite3_stmt *st = nullptr;
    const char *tail = nullptr;
    int rc = sqlite3_prepare_v2(db, p, static_cast<int>(end - p), &st, &tail);
    if (rc == SQLITE_OK && st) {
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      }
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
      *line = at;
      *error = sqlite3_errmsg(db);
      sqlite3_finalize(st);
      return false;
    }
    sqlite3_finalize(st);
    if (!tail || tail <= p) return true;  // nothing more SQLite could take
    for (const char *q = p; q < tail; ++q)
      if (*q == '\n') ++at;
    p = tail;
  }
}

void CheckSeedSql(const std::string &file, Problems *problems) {
  std::string sql;
  if (!ReadText(file, &sql)) {
    problems->Add(file, 0, "cannot be read");
    return;
  }
  panel::SqliteDb db;
  if (!db.Open(":memory:")) return;
  int line = 0;
  std::string error;
  if (!RunSqlText(db.get(), sql, &line, &error)) problems->Add(file, line, "SQL statement fails: " + error);
}

bool SeedDatabase(const std::string &file, const std::string &dbFile, bool *created, std::string *error) {
  *created = false;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec) || fs::exists(dbFile, ec)) return true;
  std::string sql;
  if (!ReadText(file, &sql)) {
    *error = file + ": cannot be read";
    return false;
  }
  int line = 0;
  std::string why;
  bool ok = false;
  {
    panel::SqliteDb db;
    if (!db.Open(dbFile)) {
      *error = dbFile + ": cannot be created";
      return false;
    }
    ok = RunSqlText(db.get(), sql, &line, &why);
  }
  if (!ok) {
    fs::remove(dbFile, ec);
    *error = file + ":" + std::to_string(line) + ": SQL statement fails: " + why;
    return false;
  }
  *created = true;
  return true;
}

}  // namespace panelsim
