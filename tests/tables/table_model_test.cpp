// The table editor's statements against a real database, read back with the
// sqlite3 command-line tool: quoted identifiers and bound values (hostile
// names and texts stored verbatim), refusals without a key column or for
// numbers that do not parse, project clauses that try to be two statements,
// paging, insertion from registers and cell formats.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "runtime/sqlite_util.h"
#include "tests/support/temp_root.h"
#include "widgets/tables/table_model.h"
#include "tests/support/run_tool.h"

using panel::tables::ColumnDef;
using panel::tables::TableModel;
using panel::tables::TableRow;

namespace {

// The name contains a double quote, so every statement must quote it, as the fixture's own SQL
// does.
const char kTable[] = "op\"s table";  // a name that needs quoting

class TableModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipped, not failed, when the tool is absent, since Dump reads the database back through it.
    if (access("/usr/bin/sqlite3", X_OK) != 0) GTEST_SKIP() << "sqlite3 tool missing";
    path_ = root_.At("/t.db");
    ASSERT_TRUE(db_.Open(path_));
    // Three rows with ids 3, 7 and 9, in a table whose name and one column need quoting.
    ASSERT_EQ(panel::SqliteExec(db_.get(),
                                "create table \"op\"\"s table\" (id integer, \"na me\" text, w real);"
                                "insert into \"op\"\"s table\" values (3, 'c', 0.5), (7, 'g', 1.25), (9, 'i', 2);"),
              0);
  }
  // Columns id (key when keyed), "na me" (text), w (real, "%.1f").
  TableModel Model(bool keyed = true, const char *search = "", const char *sort = "order by id") {
    // fieldType 4, 7 and 8 give id an integer field, na me text and w a real, as the refusals
    // below show; style 0x10 makes id the key column.
    ColumnDef id, name, w;
    id.field = "id";
    id.fieldType = 4;
    id.style = keyed ? 0x10 : 0;
    name.field = "na me";
    name.fieldType = 7;
    w.field = "w";
    w.fieldType = 8;
    w.style = 0x100;  // number with its format
    w.format = "%.1f";
    return TableModel(db_.get(), kTable, search, sort, {id, name, w});
  }
  // The table as the sqlite3 tool prints it (one line per row).
  std::string Dump(const char *select = "select id, quote(\"na me\"), w from \"op\"\"s table\" order by id;") {
    // The default query quotes the text column so that stored quotes and spaces show exactly.
    return paneltest::SqliteTool(path_, select);
  }
  // The one row at position n in the model's order, or an empty row when there is none, so a stale
  // position is passed on without crashing.
  TableRow Row(const TableModel &m, int n) {
    auto rows = m.LoadRows(n, 1);
    return rows.empty() ? TableRow{} : rows[0];
  }

  paneltest::TempRoot root_;
  std::string path_;
  // Declared after root_, so the database closes before the temporary root removes its file.
  panel::SqliteDb db_;
};

}  // namespace

TEST_F(TableModelTest, edits_bind_values_and_find_the_row_by_its_key) {
  TableModel m = Model();
  ASSERT_TRUE(m.valid());
  EXPECT_EQ(m.keyColumn(), 0);
  TableRow r = Row(m, 1);
  // w shows as 1.2 through its %.1f format while the stored 1.25 stays as it is, as Dump shows.
  ASSERT_EQ(r.cells, (std::vector<std::string>{"7", "g", "1.2"}));
  EXPECT_TRUE(m.UpdateCell(r, 1, "abc"));
  const std::string hostile = "x'); drop table \"op\"\"s table\"; --";
  // SQL-shaped text is stored verbatim, so the value is bound, not pasted into the statement.
  EXPECT_TRUE(m.UpdateCell(Row(m, 2), 1, hostile));
  EXPECT_TRUE(m.UpdateCell(Row(m, 0), 2, "-4.75"));
  // In id order row 0 is id 3, row 1 is id 7 and row 2 is id 9.
  EXPECT_EQ(Dump(), "3,'c',-4.75\n7,'abc',1.25\n9,'x''); drop table \"op\"\"s table\"; --',2.0\n");
  // Numbers that do not parse are refused, not stored as text.
  for (const char *bad : {"12x", "", "1e999", "nan"}) EXPECT_FALSE(m.UpdateCell(Row(m, 0), 2, bad)) << bad;
  EXPECT_FALSE(m.UpdateCell(Row(m, 0), 0, "3.5")) << "integer field";
  EXPECT_EQ(Dump("select count(*) from \"op\"\"s table\" where typeof(w) <> 'real';"), "0\n");
  // The key cell itself moves the row; the old key no longer matches.
  TableRow old = Row(m, 0);
  // Changing id 3 to 4 moves the row; old still carries key 3, so an edit through it afterwards
  // matches nothing.
  EXPECT_TRUE(m.UpdateCell(old, 0, "4"));
  EXPECT_FALSE(m.UpdateCell(old, 1, "stale")) << "no row has the old key";
  EXPECT_EQ(Dump("select id from \"op\"\"s table\" order by id;"), "4\n7\n9\n");
}

TEST_F(TableModelTest, without_a_key_column_nothing_is_changed_or_deleted) {
  // No column has the key style, so keyColumn is -1 and every database change is refused.
  TableModel m = Model(false);
  ASSERT_TRUE(m.valid());
  EXPECT_EQ(m.keyColumn(), -1);
  const std::string before = Dump();
  EXPECT_FALSE(m.UpdateCell(Row(m, 1), 1, "abc"));
  EXPECT_FALSE(m.DeleteRow(Row(m, 1)));
  EXPECT_EQ(m.FillFromRegisters(Row(m, 1)), 0);
  EXPECT_EQ(Dump(), before);
  // A key whose value is NULL finds no row either.
  ASSERT_EQ(panel::SqliteExec(db_.get(), "insert into \"op\"\"s table\" values (NULL, 'n', 0);"), 0);
  // The key column exists, but the row's NULL id cannot identify it, so the delete fails.
  TableModel keyed = Model(true, "id is null");
  ASSERT_EQ(keyed.CountRows(), 1);
  EXPECT_FALSE(keyed.DeleteRow(Row(keyed, 0)));
  EXPECT_EQ(Dump("select count(*) from \"op\"\"s table\";"), "4\n");
}

TEST_F(TableModelTest, register_cells_are_written_without_a_key_column) {
  // Register cells need the local register space, which is torn down at the end.
  ASSERT_EQ(InitLocalModbus(), 0);
  ASSERT_EQ(panel::SqliteExec(db_.get(), "create table regs (name text, addr integer);"
                                         "insert into regs values ('a', 0), ('b', 0);"),
            0);
  ColumnDef name, value;
  name.field = "name";
  name.fieldType = 7;
  value.field = "addr";
  value.fieldType = 0x80000004u;  // the field holds a register address; 0: caddr + row
  value.style = 0x200;
  value.caddr = HmiMakeAddress(0, LOCAL_4X_U16, 120);
  TableModel m(db_.get(), "regs", "", "order by name", {name, value});
  ASSERT_EQ(m.keyColumn(), -1);
  // Row 1 in name order is b, so 77 goes to 120 + 1 = 121, with no database key needed.
  EXPECT_TRUE(m.UpdateCell(Row(m, 1), 1, "77"));
  EXPECT_EQ(GetRegisterIntValue(HmiMakeAddress(0, LOCAL_4X_U16, 121), -1), 77u);
  EXPECT_EQ(Row(m, 1).cells[1], "77");
  EXPECT_FALSE(m.UpdateCell(Row(m, 0), 0, "z")) << "a database field still needs a key";
  DestoryLocalModbus();
}

TEST_F(TableModelTest, deletion_counts_and_an_empty_table) {
  TableModel m = Model();
  // Each delete finds its row by key: row 1 is id 7, then row 0 twice removes 3 and then 9.
  EXPECT_TRUE(m.DeleteRow(Row(m, 1)));
  EXPECT_EQ(m.CountRows(), 2);
  EXPECT_EQ(Dump("select id from \"op\"\"s table\" order by id;"), "3\n9\n");
  EXPECT_TRUE(m.DeleteRow(Row(m, 0)));
  EXPECT_TRUE(m.DeleteRow(Row(m, 0)));
  EXPECT_EQ(m.CountRows(), 0);
  EXPECT_FALSE(m.DeleteRow(Row(m, 0))) << "an empty table deletes nothing";
  EXPECT_EQ(m.CountRows(), 0);
}

TEST_F(TableModelTest, project_clauses_stay_one_statement) {
  // Expected count and first-page ids for one search and sort pair; a clause that adds a statement
  // or a comment yields count 0 or no loaded rows, and the extra statement never runs.
  struct Case {
    const char *search, *sort;
    int count;
    std::vector<std::string> firstIds;
  } cases[] = {
      {"id > 3", "order by id desc", 2, {"9", "7"}},
      {"", "order by w desc", 3, {"9", "7", "3"}},
      {"1; drop table \"op\"\"s table\"", "", 0, {}},
      {"", "order by id; delete from \"op\"\"s table\"", 3, {}},
      {"id = 3 -- comment", "", 0, {}},
      {"id = 3 /* x */", "", 0, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.search) + " | " + c.sort);
    TableModel m = Model(true, c.search, c.sort);
    EXPECT_EQ(m.CountRows(), c.count);
    std::vector<std::string> ids;
    for (const TableRow &r : m.LoadRows(0, 10)) ids.push_back(r.cells[0]);
    EXPECT_EQ(ids, c.firstIds);
  }
  EXPECT_EQ(Dump("select count(*) from \"op\"\"s table\";"), "3\n") << "the table survived";
}

TEST_F(TableModelTest, pages_of_rows_cover_the_table_once) {
  // Adds ids 10 to 46, 37 rows, for 40 in all.
  for (int i = 10; i < 47; ++i)
    ASSERT_EQ(panel::SqliteExec(db_.get(), ("insert into \"op\"\"s table\" values (" + std::to_string(i) +
                                            ", 'r', 0);").c_str()),
              0);
  TableModel m = Model();
  ASSERT_EQ(m.CountRows(), 40);
  for (int page : {1, 3, 7, 40, 100}) {
    std::vector<std::string> ids;
    // For each page size, including ones larger than the table, pages must number their rows from
    // 0 with no gap or repeat, from id 3 to id 46.
    for (int at = 0; at < m.CountRows(); at += page)
      for (const TableRow &r : m.LoadRows(at, page)) {
        EXPECT_EQ(r.number, static_cast<int>(ids.size()));
        ids.push_back(r.cells[0]);
      }
    ASSERT_EQ(ids.size(), 40u) << page;
    EXPECT_EQ(ids.front(), "3");
    EXPECT_EQ(ids.back(), "46");
  }
}

TEST_F(TableModelTest, insertion_and_fill_take_the_input_registers) {
  ASSERT_EQ(InitLocalModbus(), 0);
  // id and na me take inserted values from their input registers; w has none and is stored as
  // NULL.
  ColumnDef id, name, w, none;
  id.field = "id";
  id.fieldType = 4;
  id.style = 0x10;
  id.iaddr = HmiMakeAddress(0, LOCAL_4X_I32, 100);
  name.field = "na me";
  name.fieldType = 7;
  name.iaddr = HmiMakeAddress(0, LOCAL_4X_STRING, 110);
  w.field = "w";
  w.fieldType = 8;
  TableModel m(db_.get(), kTable, "", "order by id", {id, name, w});
  // Written as the unsigned form of -12; the I32 register yields it back signed, as the stored id
  // shows.
  SetRegisterIntValue(id.iaddr, -1, static_cast<uint32_t>(-12));
  SetRegisterStringValue(name.iaddr, -1, "it's \"new\"");
  EXPECT_TRUE(m.InsertFromRegisters());
  EXPECT_EQ(Dump("select id, quote(\"na me\"), quote(w) from \"op\"\"s table\" where id < 0;"),
            "-12,'it''s \"new\"',NULL\n");
  // Fill: the selected row (id 7) takes both inputs, its key last.
  SetRegisterIntValue(id.iaddr, -1, 70);
  const char filled[16] = "filled";  // the whole register area, so no old tail stays
  SetRegisterValue(name.iaddr, 8, filled, 16);
  // Row 2 in id order is now 7, since -12 sorts first; both input columns are written, hence 2.
  EXPECT_EQ(m.FillFromRegisters(Row(m, 2)), 2);
  EXPECT_EQ(Dump("select id, \"na me\" from \"op\"\"s table\" order by id;"),
            "-12,it's \"new\"\n3,c\n9,i\n70,filled\n");
  DestoryLocalModbus();
}

TEST_F(TableModelTest, cell_formats_fit_the_field_type) {
  ColumnDef w;
  w.field = "w";
  w.fieldType = 8;
  w.style = 0x100;
  struct Case {
    const char *fmt, *text;
  } cases[] = {{"%.1f", "1.2"}, {"%08.3f", "0001.250"}, {"%d", "1.250000"}, {"%s%n", "1.250000"}, {"", "1.250000"}};
  for (const Case &c : cases) {
    w.format = c.fmt;
    ColumnDef id;
    id.field = "id";
    // 0x110 combines the key style 0x10 with 0x100, a number with its format.
    id.style = 0x110;
    id.format = "%s";  // a text conversion for an integer: the default is used
    TableModel m(db_.get(), kTable, "id = 7", "", {id, w});
    auto rows = m.LoadRows(0, 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells[0], "7");
    EXPECT_EQ(rows[0].cells[1], c.text) << c.fmt;
  }
}
