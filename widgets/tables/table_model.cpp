// The table editor's statements and cell texts; see table_model.h.
#include "widgets/tables/table_model.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/export/export_text.h"

namespace panel {
namespace tables {

namespace {

// Reads column i of the current result row according to the storage class SQLite reports for that
// cell. Blobs and any other class fall to the default branch and are read as text.
sql::Value ColumnValue(const SqliteStmt &st, int i) {
  switch (sqlite3_column_type(st.get(), i)) {
    case SQLITE_INTEGER: return sql::Value::Int(st.ColumnInt(i));
    case SQLITE_FLOAT: return sql::Value::Real(st.ColumnDouble(i));
    case SQLITE_NULL: return sql::Value::Null();
    default: return sql::Value::Text(st.ColumnText(i));
  }
}

// Text is parsed leniently: strtod stops at the first character it cannot use, so "12abc" gives 12
// and "abc" gives 0. NULL and any other kind give 0.
double AsReal(const sql::Value &v) {
  switch (v.kind) {
    case sql::Value::Kind::Int: return static_cast<double>(v.i);
    case sql::Value::Kind::Real: return v.r;
    case sql::Value::Kind::Text: return strtod(v.t.c_str(), nullptr);
    default: return 0;
  }
}
// Real values truncate toward zero, so 2.9 gives 2 and -2.9 gives -2. Text parses in base 10 with
// the same lenient stop as AsReal.
int64_t AsInt(const sql::Value &v) {
  switch (v.kind) {
    case sql::Value::Kind::Int: return v.i;
    case sql::Value::Kind::Real: return static_cast<int64_t>(v.r);
    case sql::Value::Kind::Text: return strtoll(v.t.c_str(), nullptr, 10);
    default: return 0;
  }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// fmt has been checked to take exactly one value of this kind.
std::string FormatReal(const std::string &fmt, double v) {
  // snprintf cuts any output longer than 63 characters and always ends the buffer with a NUL, so
  // the returned string fits the buffer.
  char buf[64];
  snprintf(buf, sizeof buf, fmt.c_str(), v);
  return buf;
}
std::string FormatInt(const std::string &fmt, int64_t v) {
  // Integer formats carry no length modifier of their own beyond 'l'/'h';
  // the value is passed as the int the default "%d" expects.
  char buf[64];
  // The argument's width follows the format. A format containing "ll" receives long long, one with
  // only an 'l' receives long, and all others receive int. For example, "%ld" takes the value as
  // long.
  if (fmt.find("ll") != std::string::npos) snprintf(buf, sizeof buf, fmt.c_str(), static_cast<long long>(v));
  else if (fmt.find('l') != std::string::npos) snprintf(buf, sizeof buf, fmt.c_str(), static_cast<long>(v));
  else snprintf(buf, sizeof buf, fmt.c_str(), static_cast<int>(v));
  return buf;
}
#pragma GCC diagnostic pop

}  // namespace

// The key column and validity are settled once here. Every later call relies on key_ and valid_
// and does not re-examine the column definitions.
TableModel::TableModel(sqlite3 *db, std::string table, std::string search, std::string sort,
                       std::vector<ColumnDef> columns)
    : db_(db), table_(std::move(table)), search_(std::move(search)), sort_(std::move(sort)),
      columns_(std::move(columns)) {
  // A later match overwrites an earlier one, so when two columns carry the key style the last one
  // becomes the key.
  for (size_t c = 0; c < columns_.size(); ++c)
    if (columns_[c].style & kKeyStyle) key_ = static_cast<int>(c);
  // The model is usable only with a database handle, a table name, at least one column and a field
  // name on every column. Otherwise the public calls return 0, empty results or false.
  valid_ = db_ && !table_.empty() && !columns_.empty();
  for (const ColumnDef &c : columns_)
    if (c.field.empty()) valid_ = false;
}

// An empty search adds nothing and selects every row. Otherwise the search clause is wrapped in
// parentheses so it stays one condition ahead of any order clause appended later. CountRows and
// LoadRows both filter through here, so the count matches the rows that can be loaded.
sql::Query TableModel::Where(sql::Query q) const {
  if (!search_.empty()) q.Fixed(" where (").Clause(search_).Fixed(")");
  return q;
}

int TableModel::CountRows() const {
  if (!valid_) return 0;
  sql::Query q;
  q.Fixed("select count(*) from ").Ident(table_);
  int64_t n = Where(q).FirstInt(db_, 0);
  // A negative result is clamped to 0 so callers can size pages from the count directly.
  return n < 0 ? 0 : static_cast<int>(n);
}

std::vector<TableRow> TableModel::LoadRows(int offset, int count) const {
  std::vector<TableRow> rows;
  if (!valid_ || count <= 0) return rows;
  std::vector<std::string> fields;
  for (const ColumnDef &c : columns_) fields.push_back(c.field);
  sql::Query q;
  // The select lists every column's field in column order, so result column c belongs to
  // columns_[c] and ColumnValue(st, c) reads it by position.
  q.Fixed("select ").Idents(fields).Fixed(" from ").Ident(table_);
  q = Where(q);
  if (!sort_.empty()) q.Fixed(" ").Clause(sort_);
  // Limit and offset are bound as parameters. A negative offset becomes 0, both here and in the
  // row numbering below, so the numbers stay aligned with the rows fetched. For example, offset 40
  // with count 20 yields at most rows 40 to 59.
  q.Fixed(" limit ").Bind(sql::Value::Int(count)).Fixed(" offset ").Bind(sql::Value::Int(offset < 0 ? 0 : offset));
  int number = offset < 0 ? 0 : offset;
  // The callback returns true so that every result row is stepped through. Each row keeps its
  // stored values, which UpdateCell and DeleteRow later need for the key, alongside the texts
  // built from them.
  q.Run(db_, [&](SqliteStmt &st) {
    TableRow r;
    r.number = number++;
    for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
      r.values.push_back(ColumnValue(st, c));
      r.cells.push_back(CellText(c, r.values.back(), r.number));
    }
    rows.push_back(std::move(r));
    return true;
  });
  return rows;
}

// A non-zero stored value is itself the register address. Otherwise the address is the column's
// caddr moved down by the data row number: row 5 with caddr at offset 100 gives the same device
// and type at offset 105. With no caddr and a zero stored value the cell has no register and 0 is
// returned.
HmiAddress TableModel::RegisterOf(int col, const sql::Value &v, int rowNumber) const {
  const ColumnDef &c = columns_[static_cast<size_t>(col)];
  int64_t stored = AsInt(v);
  if (stored != 0) return static_cast<HmiAddress>(stored);
  if (!c.caddr) return 0;
  return HmiMakeAddress(HmiAddressDevice(c.caddr), HmiAddressType(c.caddr),
                        HmiAddressOffset(c.caddr) + static_cast<unsigned>(rowNumber));
}

std::string TableModel::CellText(int col, const sql::Value &v, int rowNumber) const {
  const ColumnDef &c = columns_[static_cast<size_t>(col)];
  const int kind = c.kind();
  // Register-backed cells show the register's current contents, not the stored value. An address
  // of 0 shows an empty cell.
  if (c.registerBacked()) {
    HmiAddress a = RegisterOf(col, v, rowNumber);
    if (!a) return "";
    if (kind == 0 && c.type() != kTypeList) {
      // Reads as many whole elements as fit in 255 bytes. With 2-byte elements that is 127
      // elements, or 254 bytes; an element size of 0 or less reads none. The last byte is then
      // forced to NUL, so the text is terminated whatever the read returns.
      char text[256] = {0};
      int size = GetRegisterElementSize(a);
      int elements = size > 0 ? static_cast<int>(sizeof text - 1) / size : 0;
      GetRegisterValue(a, elements, text, static_cast<int>(sizeof text - 1));
      text[sizeof text - 1] = '\0';
      return text;
    }
    // Real formatting applies to real-typed, non-list columns of kind 1. Every other
    // register-backed number falls through to the integer formatting below.
    if ((kind == 1 || c.type() == kTypeList) && c.isReal() && c.type() != kTypeList)
      return FormatReal(exporting::CheckedFormat(c.format, exporting::ValueKind::Real), GetRegisterRealValue(a, -1));
    // List columns always show the plain integer. Other columns use their format as checked for an
    // integer. The register value is narrowed to int32_t before formatting.
    std::string fmt = c.type() == kTypeList ? "%d" : exporting::CheckedFormat(c.format, exporting::ValueKind::Integer);
    return FormatInt(fmt, static_cast<int32_t>(GetRegisterIntValue(a, -1)));
  }
  if (v.kind == sql::Value::Kind::Null) return "";
  if (kind == 0 && c.type() != kTypeList) {
    switch (v.kind) {
      case sql::Value::Kind::Text: return v.t;
      case sql::Value::Kind::Int: return std::to_string(v.i);
      // Real values in the raw kind use "%g": 0.5 shows as "0.5" and 1e20 as "1e+20".
      default: return FormatReal("%g", v.r);
    }
  }
  if (kind == 1 && c.isReal()) return FormatReal(exporting::CheckedFormat(c.format, exporting::ValueKind::Real), AsReal(v));
  if (kind == 1) return FormatInt(exporting::CheckedFormat(c.format, exporting::ValueKind::Integer), AsInt(v));
  // List columns and any other kind show the plain integer, so a stored text "7" shows as 7.
  return FormatInt("%d", AsInt(v));
}

// Text columns keep at most 255 bytes, cut through Utf8CutLen. Numbers must consume the whole
// string: "12" parses, but "12x", "" and "12 " are refused. Out-of-range input is refused through
// errno, and real input is also refused when it parses to infinity or NaN.
bool TableModel::ToValue(int col, const std::string &text, sql::Value *out) const {
  const ColumnDef &c = columns_[static_cast<size_t>(col)];
  if (c.isText()) {
    *out = sql::Value::Text(text.substr(0, exporting::Utf8CutLen(text.data(), text.size(), 255)));
    return true;
  }
  const char *s = text.c_str();
  char *end = nullptr;
  // errno is cleared first because strtod and strtoll only set it on error, so a leftover value
  // would otherwise refuse valid input.
  errno = 0;
  if (c.isReal()) {
    double d = strtod(s, &end);
    if (end == s || *end != '\0' || errno || !std::isfinite(d)) return false;
    *out = sql::Value::Real(d);
    return true;
  }
  long long i = strtoll(s, &end, 10);
  if (end == s || *end != '\0' || errno) return false;
  *out = sql::Value::Int(i);
  return true;
}

bool TableModel::UpdateCell(const TableRow &row, int col, const std::string &text) const {
  // The row needs exactly one stored value per column, because both the key and the register
  // address are taken from row.values by index.
  if (!valid_ || col < 0 || col >= static_cast<int>(columns_.size()) || row.values.size() != columns_.size())
    return false;
  const ColumnDef &c = columns_[static_cast<size_t>(col)];
  if (c.registerBacked()) {
    HmiAddress a = RegisterOf(col, row.values[static_cast<size_t>(col)], row.number);
    if (!a) return false;
    // Text cells write the typed text to the register unchanged. All other cells are parsed first,
    // so an unparsable number leaves the register untouched.
    if (c.kind() == 0 && c.type() != kTypeList) return SetRegisterStringValue(a, -1, text.c_str()) >= 0;
    sql::Value v;
    if (!ToValue(col, text, &v)) return false;
    if (c.isReal()) return SetRegisterRealValue(a, -1, v.r) >= 0;
    return SetRegisterIntValue(a, -1, static_cast<uint32_t>(v.i)) >= 0;
  }
  if (key_ < 0) return false;  // no key column: the row cannot be found again
  const sql::Value &key = row.values[static_cast<size_t>(key_)];
  if (key.kind == sql::Value::Kind::Null) return false;  // NULL matches no row
  sql::Value v;
  if (!ToValue(col, text, &v)) return false;
  sql::Query q;
  q.Fixed("update ").Ident(table_).Fixed(" set ").Ident(c.field).Fixed(" = ").Bind(v);
  q.Fixed(" where ").Ident(columns_[static_cast<size_t>(key_)].field).Fixed(" = ").Bind(key);
  // The row is matched by its key's stored value, and both the new value and the key are bound. If
  // the key matches no row any more, nothing changes and the result is false.
  return q.Exec(db_) > 0;
}

// Produces the text an edit would type for column col from its input register. Text columns read
// up to 255 bytes and ignore ibit. Reals use "%.17g", so the double passes through ToValue
// unchanged. Other columns show the int32 value in decimal.
std::string TableModel::InputText(int col) const {
  const ColumnDef &c = columns_[static_cast<size_t>(col)];
  if (c.isText()) {
    char text[256] = {0};
    int size = GetRegisterElementSize(c.iaddr);
    int elements = size > 0 ? static_cast<int>(sizeof text - 1) / size : 0;
    GetRegisterValue(c.iaddr, elements, text, static_cast<int>(sizeof text - 1));
    text[sizeof text - 1] = '\0';
    return text;
  }
  char buf[64];
  if (c.isReal()) snprintf(buf, sizeof buf, "%.17g", GetRegisterRealValue(c.iaddr, c.ibit));
  else snprintf(buf, sizeof buf, "%d", static_cast<int32_t>(GetRegisterIntValue(c.iaddr, c.ibit)));
  return buf;
}

bool TableModel::InsertFromRegisters() const {
  if (!valid_) return false;
  std::vector<std::string> fields;
  for (const ColumnDef &c : columns_) fields.push_back(c.field);
  sql::Query q;
  // Binds one value per column in column order. A column without an input register contributes
  // NULL.
  q.Fixed("insert into ").Ident(table_).Fixed(" (").Idents(fields).Fixed(") values (");
  for (size_t k = 0; k < columns_.size(); ++k) {
    if (k) q.Fixed(", ");
    const ColumnDef &c = columns_[k];
    sql::Value v;
    if (!c.iaddr) v = sql::Value::Null();
    else if (c.isText()) v = sql::Value::Text(InputText(static_cast<int>(k)));
    else if (c.isReal()) v = sql::Value::Real(GetRegisterRealValue(c.iaddr, c.ibit));
    else v = sql::Value::Int(static_cast<int32_t>(GetRegisterIntValue(c.iaddr, c.ibit)));
    q.Bind(v);
  }
  q.Fixed(")");
  return q.Exec(db_) > 0;
}

bool TableModel::DeleteRow(const TableRow &row) const {
  // Deletion follows the same rules as UpdateCell: a key column must exist, the row must carry all
  // its values, and the key must be non-NULL.
  if (!valid_ || key_ < 0 || row.values.size() != columns_.size()) return false;
  const sql::Value &key = row.values[static_cast<size_t>(key_)];
  if (key.kind == sql::Value::Kind::Null) return false;
  sql::Query q;
  q.Fixed("delete from ").Ident(table_).Fixed(" where ").Ident(columns_[static_cast<size_t>(key_)].field);
  q.Fixed(" = ").Bind(key);
  return q.Exec(db_) > 0;
}

// current is a copy that is never updated, so every UpdateCell call searches for the key as it was
// loaded. For example, with key id 5 and an input register holding 9, pass 0 updates the other
// fields where id = 5, then pass 1 sets id to 9. The result counts successful updates only.
int TableModel::FillFromRegisters(const TableRow &row) const {
  if (key_ < 0) return 0;
  int changed = 0;
  TableRow current = row;
  // The key column last: the other cells still find the row by its old key.
  for (int pass = 0; pass < 2; ++pass) {
    for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
      // Columns without an input register are skipped. Pass 0 skips the key column, and pass 1
      // skips every column except the key.
      if (!columns_[static_cast<size_t>(c)].iaddr || (c == key_) != (pass == 1)) continue;
      if (UpdateCell(current, c, InputText(c))) ++changed;
    }
  }
  return changed;
}

}  // namespace tables
}  // namespace panel
