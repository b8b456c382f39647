// The parameterised query layer of the exporters and the table widgets:
// SQL text is assembled only from fixed fragments and quoted identifiers,
// and every value travels as a bound parameter. Header-only, on top of
// runtime/sqlite_util.h, so libpanelwidgets uses the same code.
//
// The raw-text calls ExecOperateDBSql / getOperateDBFirstRecordIntValue stay
// for callers that hand over whole statements; nothing here builds one from
// values.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/sqlite_util.h"

namespace panel {
namespace sql {

// A bound value: NULL, integer, real or text.
struct Value {
  enum class Kind { Null, Int, Real, Text } kind = Kind::Null;
  int64_t i = 0;
  double r = 0;
  std::string t;
  static Value Null() { return Value{}; }
  static Value Int(int64_t v) {
    Value x;
    x.kind = Kind::Int;
    x.i = v;
    return x;
  }
  static Value Real(double v) {
    Value x;
    x.kind = Kind::Real;
    x.r = v;
    return x;
  }
  static Value Text(std::string v) {
    Value x;
    x.kind = Kind::Text;
    x.t = std::move(v);
    return x;
  }
};

// An identifier in double quotes, inner quotes doubled. Empty for a name
// that is empty or holds a NUL (callers refuse those).
inline std::string QuoteIdent(const std::string &name) {
  if (name.empty() || name.find('\0') != std::string::npos) return "";
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// A statement under construction. Fixed() takes only literal fragments of
// the caller's own text; Ident() quotes; Bind() adds a placeholder.
class Query {
 public:
  Query &Fixed(const char *fragment) {
    sql_ += fragment;
    return *this;
  }
  Query &Ident(const std::string &name) {
    std::string q = QuoteIdent(name);
    if (q.empty()) bad_ = true;
    sql_ += q;
    return *this;
  }
  // Identifiers joined by ", ".
  Query &Idents(const std::vector<std::string> &names) {
    for (size_t k = 0; k < names.size(); ++k) {
      if (k) sql_ += ", ";
      Ident(names[k]);
    }
    if (names.empty()) bad_ = true;
    return *this;
  }
  Query &Bind(Value v) {
    sql_ += "?";
    values_.push_back(std::move(v));
    return *this;
  }
  // A clause written by the project author (a search condition, an order
  // clause). Accepted only when it holds no statement separator or comment
  // and compiles as part of one statement; see ClauseIsSafe.
  Query &Clause(const std::string &clause) {
    if (clause.find_first_of(";") != std::string::npos || clause.find("--") != std::string::npos ||
        clause.find("/*") != std::string::npos)
      bad_ = true;
    sql_ += clause;
    return *this;
  }

  bool valid() const { return !bad_; }
  const std::string &text() const { return sql_; }

  // Prepares and binds; calls row(stmt) for each row until it returns false.
  // False when the statement is refused, fails to compile or fails to run.
  bool Run(sqlite3 *db, const std::function<bool(SqliteStmt &)> &row) const {
    if (bad_ || !db) return false;
    const char *tail = nullptr;
    sqlite3_stmt *probe = nullptr;
    // One statement only: anything after it means the text was not ours.
    if (sqlite3_prepare_v2(db, sql_.c_str(), -1, &probe, &tail) != SQLITE_OK || !probe) {
      sqlite3_finalize(probe);
      return false;
    }
    bool single = tail == nullptr || std::string(tail).find_first_not_of(" \t\r\n;") == std::string::npos;
    sqlite3_finalize(probe);
    if (!single) return false;
    SqliteStmt st(db, sql_.c_str());
    for (size_t k = 0; k < values_.size(); ++k) {
      const Value &v = values_[k];
      int idx = static_cast<int>(k + 1);
      switch (v.kind) {
        case Value::Kind::Null: st.Bind(idx, static_cast<const char *>(nullptr)); break;
        case Value::Kind::Int: st.Bind(idx, v.i); break;
        case Value::Kind::Real: st.Bind(idx, v.r); break;
        case Value::Kind::Text: st.Bind(idx, v.t); break;
      }
    }
    if (!st.ok()) return false;
    while (st.Step())
      if (row && !row(st)) break;
    return st.ok();
  }
  // Runs a statement without rows; the number of rows it changed, or -1.
  int64_t Exec(sqlite3 *db) const {
    if (!Run(db, nullptr)) return -1;
    return sqlite3_changes(db);
  }
  // First column of the first row, or fallback.
  int64_t FirstInt(sqlite3 *db, int64_t fallback) const {
    int64_t v = fallback;
    if (!Run(db, [&](SqliteStmt &st) {
          v = st.ColumnInt(0);
          return false;
        }))
      return fallback;
    return v;
  }

 private:
  std::string sql_;
  std::vector<Value> values_;
  bool bad_ = false;
};

}  // namespace sql
}  // namespace panel
