// The data side of the database table editor ("customtable"): which rows of
// an operation-database table it shows, the text of each cell, and the
// edits, insertions and deletions it makes.
//
// Every statement goes through the parameterised query layer: table and
// field names are quoted identifiers, values are bound, and the project's
// search and order clauses are accepted only as one statement's parts.
// Rows are addressed by the key column's stored value; without a key
// column the editor refuses to change or delete rows.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/export/sql_query.h"
#include "runtime/platform/panel_api.h"
#include "runtime/registers.h"

namespace panel {
namespace tables {

constexpr int kTypeText = 7;
constexpr int kTypeList = 13;
constexpr uint32_t kRegisterBacked = 0x80000000u;
constexpr uint32_t kKeyStyle = 0x10;

struct ColumnDef {
  std::string field;      // "fileds"
  std::string header;     // "hname"
  std::string format;     // "dispfmt" (checked against the field type)
  uint32_t fieldType = 0; // "filedtypes": low byte type, 15-8 label group, bit 31 register-backed
  uint32_t style = 0;     // "istyle": 15-8 display kind, bit 4 key, 1-0 text placement
  HmiAddress iaddr = 0;   // "iaddr" (0: none)
  int ibit = -1;
  HmiAddress caddr = 0;   // "caddr"
  int type() const { return static_cast<int>(fieldType & 0xFF); }
  int labelGroup() const { return static_cast<int>((fieldType >> 8) & 0xFF); }
  bool registerBacked() const { return (fieldType & kRegisterBacked) != 0; }
  int kind() const { return static_cast<int>((style >> 8) & 0xFF); }
  // Text placement in the cell, bits 1-0 of the style: 0 left, 2 right,
  // 1 and 3 centred.
  int align() const { return static_cast<int>(style & 3); }
  bool isText() const { return type() == kTypeText; }
  bool isReal() const { return type() == 6 || type() == 8; }
};

// One shown row: the cell texts and the stored values (key included).
struct TableRow {
  std::vector<std::string> cells;
  std::vector<sql::Value> values;
  int number = 0;  // data row number from 0
};

class PANEL_API TableModel {
 public:
  TableModel(sqlite3 *db, std::string table, std::string search, std::string sort, std::vector<ColumnDef> columns);

  bool valid() const { return valid_; }
  // The last column whose style marks it as the key, or -1.
  int keyColumn() const { return key_; }
  const std::vector<ColumnDef> &columns() const { return columns_; }

  // Rows the search selects; 0 when the query fails.
  int CountRows() const;
  // Up to count rows starting at data row offset, in the project's order.
  std::vector<TableRow> LoadRows(int offset, int count) const;

  // Stores text in cell col of row. False when refused (no key column, a
  // number that does not parse, a failed statement) or no row changed.
  bool UpdateCell(const TableRow &row, int col, const std::string &text) const;
  // Inserts a record from the columns' input registers (NULL without one).
  bool InsertFromRegisters() const;
  // Deletes row; false without a key column or when nothing was deleted.
  bool DeleteRow(const TableRow &row) const;
  // Command 8: each column with an input register takes its value.
  int FillFromRegisters(const TableRow &row) const;

  // The text of a value as cell col shows it (formats, register-backed cells).
  std::string CellText(int col, const sql::Value &v, int rowNumber) const;

 private:
  sql::Query Where(sql::Query q) const;
  bool ToValue(int col, const std::string &text, sql::Value *out) const;
  HmiAddress RegisterOf(int col, const sql::Value &v, int rowNumber) const;
  std::string InputText(int col) const;

  sqlite3 *db_;
  std::string table_, search_, sort_;
  std::vector<ColumnDef> columns_;
  int key_ = -1;
  bool valid_ = false;
};

}  // namespace tables
}  // namespace panel
