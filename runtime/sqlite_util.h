// SQLite helpers shared by every module that touches a database: a scoped
// connection, a prepared statement with bound values, and one-shot helpers.
// Header-only so both libpanelcore and libpanelwidgets can use it.
//
// Values always travel as bound parameters; no caller pastes outside text
// into SQL. Nothing here throws: failures come back as false / -1 and the
// SQLite message is printed once, naming the statement.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace panel {

// Owns one connection; closes it on destruction.
class SqliteDb {
 public:
  SqliteDb() = default;
  explicit SqliteDb(sqlite3 *db) : db_(db) {}
  ~SqliteDb() { Close(); }
  SqliteDb(const SqliteDb &) = delete;
  SqliteDb &operator=(const SqliteDb &) = delete;
  SqliteDb(SqliteDb &&o) noexcept : db_(std::exchange(o.db_, nullptr)) {}
  SqliteDb &operator=(SqliteDb &&o) noexcept {
    if (this != &o) {
      Close();
      db_ = std::exchange(o.db_, nullptr);
    }
    return *this;
  }

  // Opens (creating when missing) the database file. False on failure, and
  // the connection stays closed.
  bool Open(const std::string &path) {
    Close();
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
      fprintf(stderr, "\nError: cannot open database %s: %s\n", path.c_str(), db ? sqlite3_errmsg(db) : "no memory");
      sqlite3_close(db);
      return false;
    }
    sqlite3_busy_timeout(db, 2000);
    db_ = db;
    return true;
  }
  void Close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  sqlite3 *get() const { return db_; }
  sqlite3 *release() { return std::exchange(db_, nullptr); }
  explicit operator bool() const { return db_ != nullptr; }

 private:
  sqlite3 *db_ = nullptr;
};

// One prepared statement. Bind with 1-based indexes, then Step() until it
// returns false; Column*() read the current row.
class SqliteStmt {
 public:
  SqliteStmt(sqlite3 *db, const char *sql) : db_(db) {
    if (!db || !sql) return;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      fprintf(stderr, "\nError: SQL \"%s\": %s\n", sql, sqlite3_errmsg(db));
      stmt_ = nullptr;
    }
  }
  ~SqliteStmt() { sqlite3_finalize(stmt_); }
  SqliteStmt(const SqliteStmt &) = delete;
  SqliteStmt &operator=(const SqliteStmt &) = delete;

  bool ok() const { return stmt_ != nullptr && !failed_; }
  sqlite3_stmt *get() const { return stmt_; }

  SqliteStmt &Bind(int i, int64_t v) { return Check(stmt_ ? sqlite3_bind_int64(stmt_, i, v) : SQLITE_MISUSE); }
  SqliteStmt &Bind(int i, int v) { return Bind(i, static_cast<int64_t>(v)); }
  SqliteStmt &Bind(int i, double v) { return Check(stmt_ ? sqlite3_bind_double(stmt_, i, v) : SQLITE_MISUSE); }
  SqliteStmt &Bind(int i, const char *text) {
    if (!text) return Check(stmt_ ? sqlite3_bind_null(stmt_, i) : SQLITE_MISUSE);
    return Check(stmt_ ? sqlite3_bind_text(stmt_, i, text, -1, SQLITE_TRANSIENT) : SQLITE_MISUSE);
  }
  SqliteStmt &Bind(int i, const std::string &text) {
    return Check(stmt_ ? sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT)
                       : SQLITE_MISUSE);
  }
  SqliteStmt &BindBlob(int i, const void *data, int len) {
    return Check(stmt_ ? sqlite3_bind_blob(stmt_, i, data, len, SQLITE_TRANSIENT) : SQLITE_MISUSE);
  }

  // True while a row is available; false at the end or on error (see ok()).
  bool Step() {
    if (!ok()) return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
      fprintf(stderr, "\nError: SQL \"%s\": %s\n", sqlite3_sql(stmt_), sqlite3_errmsg(db_));
      failed_ = true;
    }
    return false;
  }
  // Runs a statement that returns no rows. True on success.
  bool Exec() {
    while (Step()) {
    }
    return ok();
  }
  // Clears bindings and rewinds for another run.
  void Reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    failed_ = false;
  }

  int ColumnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }
  int64_t ColumnInt(int i) const { return sqlite3_column_int64(stmt_, i); }
  double ColumnDouble(int i) const { return sqlite3_column_double(stmt_, i); }
  bool ColumnIsNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }
  std::string ColumnText(int i) const {
    const unsigned char *t = sqlite3_column_text(stmt_, i);
    return t ? std::string(reinterpret_cast<const char *>(t), static_cast<size_t>(sqlite3_column_bytes(stmt_, i)))
             : std::string();
  }

 private:
  SqliteStmt &Check(int rc) {
    if (rc != SQLITE_OK) failed_ = true;
    return *this;
  }
  sqlite3 *db_ = nullptr;
  sqlite3_stmt *stmt_ = nullptr;
  bool failed_ = false;
};

// Runs one or more statements without parameters (schema creation and the
// like). 0 on success, -1 on error; the error text is printed and freed.
inline int SqliteExec(sqlite3 *db, const char *sql) {
  if (!db || !sql) return -1;
  char *err = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    fprintf(stderr, "\nError: SQL \"%s\": %s\n", sql, err ? err : sqlite3_errmsg(db));
    sqlite3_free(err);
    return -1;
  }
  return 0;
}

// First column of the first row as an integer; fallback when the query fails
// or returns no row.
inline int64_t SqliteFirstInt(sqlite3 *db, const char *sql, int64_t fallback = -1) {
  SqliteStmt st(db, sql);
  if (!st.Step()) return fallback;
  return st.ColumnInt(0);
}

// A transaction that rolls back unless committed.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(sqlite3 *db) : db_(db) { active_ = SqliteExec(db_, "BEGIN") == 0; }
  ~SqliteTransaction() {
    if (active_) SqliteExec(db_, "ROLLBACK");
  }
  SqliteTransaction(const SqliteTransaction &) = delete;
  SqliteTransaction &operator=(const SqliteTransaction &) = delete;
  bool Commit() {
    if (!active_) return false;
    active_ = false;
    return SqliteExec(db_, "COMMIT") == 0;
  }

 private:
  sqlite3 *db_;
  bool active_ = false;
};

}  // namespace panel
