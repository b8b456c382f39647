// A started runtime for service tests: a project index with an "oprec"
// section, the real register store and operation database, the work thread
// stopped so the test drives the 50 ms steps itself, UTC local time and the
// fake clock.
#pragma once

#include <sstream>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "runtime/services/operation_records.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_root.h"
#include "tests/support/run_tool.h"

namespace paneltest {

// 4X 100: the control register of the operation records.
constexpr HmiAddress kCtrlAddr = 0x00030064u;

struct OpRecSettings {
  int maxrec = 100;
  int method = 1;
  const char *ctrl = "x30064";  // null: no control register
  std::string symbols;          // children of the symbol file's "symbol" element (num 10); empty: no file
};

class ServicesFixture : public ::testing::Test {
 protected:
  void Start(const OpRecSettings &s = OpRecSettings{}) {
    setenv("TZ", "UTC", 1);
    tzset();
    std::string oprec = "<oprec><maxrec value=\"" + std::to_string(s.maxrec) + "\"/><method value=\"" +
                        std::to_string(s.method) + "\"/>";
    if (s.ctrl) oprec += std::string("<ctrladdr value=\"") + s.ctrl + "\"/>";
    oprec += "<extdisk path=\"/media/usb\"/></oprec>";
    if (!s.symbols.empty()) {
      oprec += "<symbdef num=\"1\" path=\"/var/setting/hmi/symb.xml\"/>";
      root_.WriteFile("/var/setting/hmi/symb.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?><symbdef><symbol num=\"10\">" + s.symbols +
                          "</symbol></symbdef>");
    }
    root_.WriteFile(PROJECT_INDEX_FILE, "<?xml version=\"1.0\" encoding=\"utf-8\"?><project>" + oprec + "</project>");
    ASSERT_EQ(PanelcoreInit(), 0);
    HMIStop();  // joins the work thread after its start steps; tests run the cycle
    started_ = true;
  }
  void TearDown() override {
    if (started_) PanelcoreCleanUp();
  }

  // Rows of a query run by the sqlite3 command-line program on the database
  // file, one string per row, columns joined by '|'.
  std::vector<std::string> Sqlite3Cli(const std::string &sql) const {
    std::vector<std::string> rows;
    std::istringstream out(paneltest::SqliteTool(root_.At(OPERATION_DB_FILE), sql, "|"));
    for (std::string line; std::getline(out, line);) {
      while (!line.empty() && line.back() == '\r') line.pop_back();
      rows.push_back(line);
    }
    return rows;
  }

  // Runs SQL on a second connection of the test's own.
  void SqlOwn(const std::string &sql) const {
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(root_.At(OPERATION_DB_FILE).c_str(), &db), SQLITE_OK);
    char *err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }

  void WriteControl(int v) { SetRegisterIntValue(kCtrlAddr, -1, static_cast<uint32_t>(v)); }
  int ReadControl() { return static_cast<int>(GetRegisterIntValue(kCtrlAddr, -1)); }
  // Writes a command and runs one turn of the control loop.
  int Command(int cmd) {
    WriteControl(cmd);
    OperationCtrlLoop();
    int r = ReadControl();
    OperationCtrlLoop();  // the next turn sees the cleared low byte
    return r;
  }

  // Writes the user name (and password) registers with exactly these bytes,
  // zero-padded to the field.
  static void WriteText(int reg, const std::string &text, int bytes) {
    std::string b = text;
    b.resize(static_cast<size_t>(bytes), '\0');
    SetLocal3XBufferRegister(reg, b.data(), bytes);
  }
  static int UserCommand(int cmd, const std::string &name, const std::string &password) {
    WriteText(USERREG_NAME, name, USER_NAME_BYTES);
    WriteText(USERREG_PASSWORD, password, USER_PASSWORD_BYTES);
    SetLocal3X16Register(USERREG_COMMAND, cmd);
    UserManagerLoop();
    int r = GetLocal3X16Register(USERREG_COMMAND);
    UserManagerLoop();  // remembers the cleared command byte
    return r;
  }

  TempRoot root_;
  FakeClock clock_{1000000, 1767225600000LL};  // 2026-01-01 00:00:00 UTC
  bool started_ = false;
};

}  // namespace paneltest
