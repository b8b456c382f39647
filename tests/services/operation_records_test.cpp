// Operation records over the real register store and operation database.
//
// 1. Control register: recording off after start, commands 6/7, a command
//    written twice runs twice, other values only remembered.
// 2. Saving: cache entries and table rows (checked with the sqlite3 program),
//    the user's number looked up by a name with a quote, method 0 keeps
//    records out of the table, a full cache drops its oldest entry.
// 3. Reading back: fields of cache entries and of table rows (newest first),
//    paging through the table after new rows arrive, bounds.
// 4. Start: the cache is filled from the table, newest first, at most
//    "maxrec", including records of users missing from the user table.
// 5. Commands clear and export: the export text line by line, missing
//    symbols, a folder that does not exist, export-then-clear keeping the
//    records when the export failed.
#include <filesystem>

#include "tests/services/services_fixture.h"

using namespace paneltest;

namespace {

class OperationRecords : public ServicesFixture {
 protected:
  std::string Field(int index, int source, int field) {
    char buf[64];
    int n = GetOperationRecordInfo(index, source, field, buf, sizeof buf);
    if (n < 0) return "<none>";
    EXPECT_EQ(n, static_cast<int>(strlen(buf)));
    return buf;
  }
  // Logs name in through the user registers, adding it (password "pw") when
  // the table does not have it yet.
  void Login(const std::string &name) {
    std::string quoted;
    for (char c : name) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    SqlOwn("insert into usertable (groupid,uname,upwd) select 5,'" + quoted + "','pw' where not exists"
           " (select 1 from usertable where uname = '" + quoted + "');");
    ASSERT_EQ(UserCommand(USERCMD_LOGIN, name, "pw"), 0x0100) << name;
  }
  // A database made outside the runtime: its own schema (same column order),
  // user 2 "bob" and five records, the newest by a user who is not in the table.
  void SqlOwnBeforeStart() {
    std::filesystem::create_directories(root_.At("/extp/sqlite_db"));
    std::string sql =
        "create table usertable (usrid integer primary key, groupid integer, uname text, upwd text);"
        "create table operatable (recid integer primary key, optype integer, descid integer, oppage integer,"
        " ctrlid integer, optime integer, opaddr integer, usrid integer);"
        "insert into usertable values (2, 1, 'bob', 'x');";
    for (int i = 1; i <= 5; ++i)
      sql += "insert into operatable values (NULL, 3, 1, 1, " + std::to_string(i) + ", " + std::to_string(1000 + i) +
             ", 1, " + (i == 5 ? "9" : "2") + ");";
    SqlOwn(sql);
  }
};

// ---- 1. Control register ------------------------------------------------------

TEST_F(OperationRecords, recording_is_off_until_command_6_and_each_command_reports_done) {
  Start();
  EXPECT_EQ(ReadControl(), 0);
  EXPECT_EQ(SaveOperationInfo(0x00030010u, 1, 2, 3, 3), -1);
  EXPECT_EQ(Command(OPCMD_ENABLE), OPRES_DONE);
  EXPECT_EQ(SaveOperationInfo(0x00030010u, 1, 2, 3, 3), 0);
  EXPECT_EQ(Command(OPCMD_DISABLE), OPRES_DONE);
  EXPECT_EQ(SaveOperationInfo(0x00030010u, 1, 2, 3, 3), -1);
  // Written again, the same command runs again: the result cleared the byte.
  EXPECT_EQ(Command(OPCMD_ENABLE), OPRES_DONE);
  EXPECT_EQ(Command(OPCMD_ENABLE), OPRES_DONE);
  EXPECT_EQ(GetOperationRecordNumber(0), 1);
}

TEST_F(OperationRecords, values_outside_the_commands_are_only_remembered) {
  Start();
  for (int v : {0, 8, 0x55, 0x1200}) {
    WriteControl(v);
    OperationCtrlLoop();
    EXPECT_EQ(ReadControl(), v);
  }
  // 0x0106: low byte 6 is a command even with a high byte set.
  WriteControl(0x0106);
  OperationCtrlLoop();
  EXPECT_EQ(ReadControl(), OPRES_DONE);
}

TEST_F(OperationRecords, without_a_control_register_the_loop_does_nothing) {
  OpRecSettings s;
  s.ctrl = nullptr;
  Start(s);
  WriteControl(OPCMD_ENABLE);
  EXPECT_EQ(OperationCtrlLoop(), 0);
  EXPECT_EQ(ReadControl(), OPCMD_ENABLE);
  EXPECT_EQ(SaveOperationInfo(1, 1, 1, 1, 3), -1);
}

// ---- 2. Saving ------------------------------------------------------------------

TEST_F(OperationRecords, saved_records_reach_cache_and_table_with_the_users_number) {
  Start();
  SqlOwn("insert into usertable (usrid,groupid,uname,upwd) values (7,1,'O''Brien','pw');");
  Login("O'Brien");
  Command(OPCMD_ENABLE);
  ASSERT_EQ(SaveOperationInfo(0x0003012Cu, 5, 12, 40, 3), 0);
  clock_.Advance(2000);
  muser_logout();  // "Guest" is no row of the table
  ASSERT_EQ(SaveOperationInfo(0x01020304u, 6, 13, 41, 4), 0);

  EXPECT_EQ(Sqlite3Cli("select recid,optype,descid,oppage,ctrlid,optime,opaddr,usrid from operatable order by recid;"),
            (std::vector<std::string>{"1|3|40|5|12|1767225600|196908|7", "2|4|41|6|13|1767225602|16909060|0"}));
  EXPECT_EQ(GetOperationRecordNumber(0), 2);
  EXPECT_EQ(GetOperationRecordNumber(1), 2);
  EXPECT_EQ(GetOperationRecordNumber(2), -1);
  EXPECT_EQ(Field(0, 0, OPFIELD_USER), "O'Brien");
  EXPECT_EQ(Field(1, 0, OPFIELD_USER), "Guest");
  EXPECT_EQ(Field(0, 1, OPFIELD_USER), "guest");  // not in the user table: the row still reads back
  EXPECT_EQ(CheckOpRecordChanged(), 2);
  ResetOpRecordChanged();
  EXPECT_EQ(CheckOpRecordChanged(), -1);
}

TEST_F(OperationRecords, a_hostile_user_name_is_stored_as_a_name) {
  Start();
  Command(OPCMD_ENABLE);
  const std::string hostile = "x'); drop table operatable;--";
  Login(hostile.substr(0, USER_NAME_BYTES));
  ASSERT_EQ(SaveOperationInfo(1, 1, 1, 1, 3), 0);
  EXPECT_EQ(Sqlite3Cli("select count(*) from operatable;"), std::vector<std::string>{"1"});
  EXPECT_EQ(Field(0, 0, OPFIELD_USER), hostile.substr(0, USER_NAME_BYTES));
}

TEST_F(OperationRecords, method_0_keeps_records_out_of_the_table) {
  OpRecSettings s;
  s.method = 0;
  Start(s);
  Command(OPCMD_ENABLE);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(SaveOperationInfo(1, 1, i, 1, 3), 0);
  EXPECT_EQ(GetOperationRecordNumber(0), 3);
  EXPECT_EQ(Sqlite3Cli("select count(*) from operatable;"), std::vector<std::string>{"0"});
}

TEST_F(OperationRecords, a_full_cache_drops_its_oldest_entry_while_the_table_keeps_every_row) {
  OpRecSettings s;
  s.maxrec = 100;
  Start(s);
  Command(OPCMD_ENABLE);
  for (int i = 1; i <= 101; ++i) ASSERT_EQ(SaveOperationInfo(1, 1, i, 1, 3), 0);
  EXPECT_EQ(GetOperationRecordNumber(0), 100);
  EXPECT_EQ(Field(0, 0, OPFIELD_CONTROL), "id:0002");
  EXPECT_EQ(Field(99, 0, OPFIELD_CONTROL), "id:0101");
  EXPECT_EQ(Field(100, 0, OPFIELD_CONTROL), "<none>");
  EXPECT_EQ(Sqlite3Cli("select count(*), min(ctrlid), max(ctrlid) from operatable;"),
            std::vector<std::string>{"101|1|101"});
}

// ---- 3. Reading back -------------------------------------------------------------

TEST_F(OperationRecords, fields_read_as_text_from_cache_and_table) {
  Start();
  Login("ann");
  Command(OPCMD_ENABLE);
  clock_.Advance(((13 * 60 + 4) * 60 + 5) * 1000LL);  // 13:04:05
  ASSERT_EQ(SaveOperationInfo(0x0003012Cu, 7, 42, 9, 3), 0);
  struct Case {
    int field;
    const char *text;
  } cases[] = {{OPFIELD_DATE, "2026-01-01"}, {OPFIELD_TIME, "13:04:05"}, {OPFIELD_USER, "ann"},
               {OPFIELD_ADDRESS, "0003012c"}, {OPFIELD_PAGE, "page:007"}, {OPFIELD_CONTROL, "id:0042"}};
  for (const Case &c : cases) {
    EXPECT_EQ(Field(0, 0, c.field), c.text) << "cache field " << c.field;
    EXPECT_EQ(Field(0, 1, c.field), c.text) << "table field " << c.field;
  }
  EXPECT_EQ(Field(0, 0, 8), "<none>");
  EXPECT_EQ(Field(0, 0, -1), "<none>");
  EXPECT_EQ(Field(1, 0, 0), "<none>");
  EXPECT_EQ(Field(-1, 1, 0), "<none>");
  EXPECT_EQ(Field(0, 2, 0), "<none>");
  // A short buffer: truncated and terminated.
  char small[5];
  EXPECT_EQ(GetOperationRecordInfo(0, 0, OPFIELD_DATE, small, sizeof small), 4);
  EXPECT_STREQ(small, "2026");
  EXPECT_EQ(GetOperationRecordInfo(0, 0, OPFIELD_DATE, nullptr, 5), -1);
}

TEST_F(OperationRecords, table_rows_read_newest_first_and_follow_new_rows) {
  Start();
  Command(OPCMD_ENABLE);
  for (int i = 1; i <= 30; ++i) {
    clock_.Advance(1000);
    ASSERT_EQ(SaveOperationInfo(1, 1, i, 1, 3), 0);
  }
  EXPECT_EQ(Field(0, 1, OPFIELD_CONTROL), "id:0030");
  EXPECT_EQ(Field(19, 1, OPFIELD_CONTROL), "id:0011");
  EXPECT_EQ(Field(20, 1, OPFIELD_CONTROL), "id:0010");
  EXPECT_EQ(Field(29, 1, OPFIELD_CONTROL), "id:0001");
  EXPECT_EQ(Field(30, 1, OPFIELD_CONTROL), "<none>");
  clock_.Advance(1000);
  ASSERT_EQ(SaveOperationInfo(1, 1, 31, 1, 3), 0);
  EXPECT_EQ(Field(0, 1, OPFIELD_CONTROL), "id:0031");
  EXPECT_EQ(Field(1, 1, OPFIELD_CONTROL), "id:0030");
  // A row deleted through another connection disappears as well.
  SqlOwn("delete from operatable where ctrlid = 30;");
  PanelcoreCleanUp();
  started_ = false;
  Start();
  EXPECT_EQ(Field(1, 1, OPFIELD_CONTROL), "id:0029");
}

// ---- 4. Start --------------------------------------------------------------------

TEST_F(OperationRecords, start_fills_the_cache_newest_first_up_to_maxrec) {
  SqlOwnBeforeStart();
  OpRecSettings s;
  s.maxrec = 3;
  Start(s);
  EXPECT_EQ(GetOperationRecordNumber(0), 3);
  EXPECT_EQ(Field(0, 0, OPFIELD_CONTROL), "id:0005");
  EXPECT_EQ(Field(1, 0, OPFIELD_CONTROL), "id:0004");
  EXPECT_EQ(Field(2, 0, OPFIELD_CONTROL), "id:0003");
  EXPECT_EQ(Field(0, 0, OPFIELD_USER), "guest");  // usrid 9 is no user
  EXPECT_EQ(Field(1, 0, OPFIELD_USER), "bob");
  EXPECT_EQ(CheckOpRecordChanged(), -1);
}

// ---- 5. Clear and export ---------------------------------------------------------

TEST_F(OperationRecords, clear_empties_cache_and_table) {
  Start();
  Command(OPCMD_ENABLE);
  for (int i = 0; i < 4; ++i) SaveOperationInfo(1, 1, i, 1, 3);
  ResetOpRecordChanged();
  EXPECT_EQ(Command(OPCMD_CLEAR), OPRES_DONE);
  EXPECT_EQ(GetOperationRecordNumber(0), 0);
  EXPECT_EQ(CheckOpRecordChanged(), 0);
  EXPECT_EQ(Sqlite3Cli("select count(*) from operatable;"), std::vector<std::string>{"0"});
}

TEST_F(OperationRecords, export_writes_one_line_per_cache_entry) {
  OpRecSettings s;
  // Symbol 4 (type 3 + 1) has no text, 5 (type 4 + 1) has; 9 describes.
  s.symbols = "<sy4/><sy5 value=\"Released\"/><sy9 value=\"Speed set\"/>";
  Start(s);
  std::filesystem::create_directories(root_.At("/media/usb"));
  std::filesystem::create_directories(root_.At("/media/sdcard"));
  Command(OPCMD_ENABLE);
  Login("O'Brien");
  ASSERT_EQ(SaveOperationInfo(0x0003012Cu, 7, 42, 9, 3), 0);
  clock_.Advance(61000);
  Login("ann");
  ASSERT_EQ(SaveOperationInfo(0xFF000403u, 12, 1, 7, 4), 0);
  const std::string expected =
      "2026-01-01 00:00:00  Page:007 ID:0042 Addr:0003012c User:O'Brien Unkown:Speed set\n"
      "2026-01-01 00:01:01  Page:012 ID:0001 Addr:ff000403 User:ann Released:NO DESC\n";
  EXPECT_EQ(Field(0, 0, OPFIELD_DESCRIPTION), "Speed set");
  EXPECT_EQ(Field(1, 0, OPFIELD_TYPE), "Released");
  EXPECT_EQ(Field(0, 0, OPFIELD_TYPE), "");
  EXPECT_EQ(Command(OPCMD_EXPORT_USB), OPRES_DONE);
  EXPECT_EQ(root_.ReadFile("/media/usb/operationlog.txt"), expected);
  EXPECT_EQ(Command(OPCMD_EXPORT_SD_CLEAR), OPRES_DONE);
  EXPECT_EQ(root_.ReadFile("/media/sdcard/operationlog.txt"), expected);
  EXPECT_EQ(GetOperationRecordNumber(0), 0);
  EXPECT_EQ(Sqlite3Cli("select count(*) from operatable;"), std::vector<std::string>{"0"});
}

TEST_F(OperationRecords, a_failed_export_reports_1024_and_keeps_the_records) {
  Start();
  Command(OPCMD_ENABLE);
  ASSERT_EQ(SaveOperationInfo(1, 1, 1, 1, 3), 0);
  // No /media/usb folder: nothing mounted.
  EXPECT_EQ(Command(OPCMD_EXPORT_USB), OPRES_NO_FILE);
  EXPECT_EQ(Command(OPCMD_EXPORT_USB_CLEAR), OPRES_NO_FILE);
  EXPECT_EQ(GetOperationRecordNumber(0), 1);
  EXPECT_EQ(Sqlite3Cli("select count(*) from operatable;"), std::vector<std::string>{"1"});
  EXPECT_FALSE(root_.Exists("/media/usb/operationlog.txt"));
}

}  // namespace

// Past January 2038: a record saved on 2040-02-29 shows that date and time.
TEST_F(OperationRecords, a_record_saved_in_2040_shows_its_date) {
  const int64_t leapDay2040 = 2214086400LL + 12 * 3600 + 34 * 60 + 56;  // 2040-02-29 12:34:56 UTC
  PanelClockUseFake(1, 1000000, leapDay2040 * 1000);
  Start();
  Command(OPCMD_ENABLE);
  ASSERT_EQ(SaveOperationInfo(1, 1, 1, 1, 3), 0);
  EXPECT_EQ(Field(0, 0, OPFIELD_DATE), "2040-02-29");
  EXPECT_EQ(Field(0, 0, OPFIELD_TIME), "12:34:56");
  EXPECT_EQ(Field(0, 1, OPFIELD_DATE), "2040-02-29");
  EXPECT_EQ(Sqlite3Cli("select optime from operatable;"), std::vector<std::string>{std::to_string(leapDay2040)});
}
