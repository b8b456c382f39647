// A started runtime with symbols, alarms, two sample groups and a recipe
// database, a USB stick in the mount table, the fake clock, the work cycle
// idle; a private Duktape context holding the export objects; and readers
// that load an export back through Python's csv module and openpyxl.
#pragma once

#include <duktape.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/export/export_api.h"
#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "runtime/services/alarms.h"
#include "runtime/services/sampling.h"
#include "runtime/sqlite_util.h"
#include "runtime/work_thread.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_root.h"

namespace paneltest {

using Rows = std::vector<std::vector<std::string>>;

// Runs a Python reader printing each cell as hex, cells split by ',' and
// rows by newlines (so no text can confuse the way back).
inline Rows ReadBack(const std::string &python, const std::string &path, std::string *error) {
  // rc starts at -1, so unless RunTool stores a zero exit status the read counts as failed.
  int rc = -1;
  const std::string out = RunTool({"/usr/bin/python3", "-c", python, path}, &rc);
  Rows rows;
  if (rc != 0) {
    *error = out;
    return rows;
  }
  // Splits the output into lines; a final '\n' moves pos to the end, so no extra empty row is
  // added. For example, "6162,63\n" gives one row {"ab", "c"}.
  size_t pos = 0;
  while (pos < out.size()) {
    size_t nl = out.find('\n', pos);
    std::string line = out.substr(pos, nl - pos);
    // Without a trailing newline, nl is npos, the substr takes the rest and pos jumps to the end,
    // ending the loop.
    pos = nl == std::string::npos ? out.size() : nl + 1;
    std::vector<std::string> cells;
    size_t c = 0;
    // An empty line still yields one empty cell, because the first find misses and the empty hex
    // string decodes to "".
    while (true) {
      size_t comma = line.find(',', c);
      std::string hex = line.substr(c, comma == std::string::npos ? std::string::npos : comma - c);
      std::string cell;
      // Two hex digits make one byte. The k + 1 < size test drops a lone trailing digit instead of
      // reading past the string.
      for (size_t k = 0; k + 1 < hex.size(); k += 2) cell += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
      cells.push_back(cell);
      if (comma == std::string::npos) break;
      c = comma + 1;
    }
    rows.push_back(cells);
  }
  return rows;
}

// strict=True makes csv.reader raise on malformed quoting, so the script exits nonzero and the
// export fails the read. newline="" keeps newlines inside quoted cells in the cell text.
inline Rows ReadCsv(const std::string &path, std::string *error) {
  static const char kPy[] =
      "import csv,sys\n"
      "with open(sys.argv[1], newline=\"\", encoding=\"utf-8\") as f:\n"
      "  for r in csv.reader(f, strict=True):\n"
      "    print(\",\".join(c.encode().hex() for c in r))\n";
  return ReadBack(kPy, path, error);
}

// Every cell must be a string cell; empty cells come back empty; rows
// before the first written one come back as empty rows.
inline Rows ReadXlsx(const std::string &path, std::string *error) {
  // Only the active sheet is read. The assert exits nonzero with the cell coordinate and type if
  // any filled cell is not a string cell, so numbers or formulas stored as such show up as an
  // error.
  static const char kPy[] =
      "import openpyxl,sys\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
      "for row in ws.iter_rows():\n"
      "  for c in row:\n"
      "    assert c.value is None or c.data_type == \"s\", (c.coordinate, c.data_type)\n"
      "  print(\",\".join((\"\" if c.value is None else str(c.value)).encode().hex() for c in row))\n";
  return ReadBack(kPy, path, error);
}

// The single work-cycle step used while testing; it does nothing and returns 0.
inline int NoStep() { return 0; }

class ExportTest : public ::testing::Test {
 protected:
  // Matches the mount point of the mount-table line written in SetUp, so the runtime sees a USB
  // stick there.
  static constexpr const char *kUsb = "/media/usb";

  void SetUp() override {
    // A fixed UTC zone makes exported dates and times the same on every machine; tzset applies the
    // new TZ to the C library's time functions.
    setenv("TZ", "UTC", 1);
    tzset();
    // Static so the step array outlives SetUp; TearDown unregisters it with nullptr, 0.
    static const HmiWorkStep kIdle[] = {{"idle", NoStep}};
    PanelSetWorkCycleSteps(kIdle, 1);
    root_.WriteFile(MOUNT_TABLE_FILE, "/dev/sda1 /media/usb vfat rw 0 0\n");
    root_.WriteFile("/dev/ttyS1", "");
    // Writing a placeholder file creates the stick's folder under the temporary root.
    root_.WriteFile(kUsb + std::string("/.keep"), "");
  }
  void TearDown() override {
    // Both guards let TearDown run after a skipped test or a failed Start. The Duktape heap is
    // destroyed before the runtime is cleaned up.
    if (ctx_) duk_destroy_heap(ctx_);
    if (started_) PanelcoreCleanUp();
    PanelSetWorkCycleSteps(nullptr, 0);
  }

  // Symbols: 15-22 alarm headers, 31-34 sample headers, 40+ alarm texts.
  virtual std::string Symbols() {
    std::string s;
    const char *alarmHeads[] = {"No", "Date", "Time", "Confirm", "Reset", "Text", "Count", "Duration"};
    for (int i = 0; i < 8; ++i) s += Sym(15 + i, alarmHeads[i]);
    s += Sym(31, "Nr") + Sym(32, "Day") + Sym(33, "Clock") + Sym(34, "Ch");
    s += Sym(40, "Pump, left") + Sym(41, "Say \"hi\"") + Sym(42, "=HYPERLINK(1)") + Sym(43, "-5") +
         Sym(44, "two\nlines") + Sym(45, "\xE6\xB8\xA9\xE5\xBA\xA6") + Sym(46, "Flow") + Sym(47, "Level");
    return s;
  }
  // Escapes text for an XML attribute. The newline becomes &#10; because a literal newline in an
  // attribute is normalised to a space by XML parsers. For example, Sym(41, "Say \"hi\"") gives
  // <s_41 value="Say &quot;hi&quot;"/>.
  static std::string Sym(int id, const std::string &text) {
    std::string esc;
    for (char c : text) {
      if (c == '"') esc += "&quot;";
      else if (c == '\n') esc += "&#10;";
      else if (c == '&') esc += "&amp;";
      else if (c == '<') esc += "&lt;";
      else esc += c;
    }
    return "<s_" + std::to_string(id) + " value=\"" + esc + "\"/>";
  }
  virtual std::string SampleGroups() {
    // Group 1: 4X 20 (u16) every cycle; group 2: 4X 30 (float) every cycle,
    // its ring holds fewer records than group 1's.
    char a20[16], a30[16];
    // The register address is written as "x" followed by upper-case hex, the form the raddr
    // attributes use.
    snprintf(a20, sizeof a20, "x%X", HmiMakeAddress(0, LOCAL_4X_U16, 20));
    snprintf(a30, sizeof a30, "x%X", HmiMakeAddress(0, LOCAL_4X_FLOAT, 30));
    // desc points at symbols 46 and 47; group 2's maxrec of 5 against group 1's 400 makes the two
    // groups keep different numbers of records.
    return std::string("<samp1 raddr=\"") + a20 + "\" samptype=\"50\" maxrec=\"400\" desc=\"46\"/>" +
           "<samp2 raddr=\"" + a30 + "\" samptype=\"50\" maxrec=\"5\" desc=\"47\"/>";
  }

  void Start() {
    std::string alarms;
    // Alarm id n watches 0X bit n and shows symbol 39 + n as its text, so alarm 1 shows "Pump,
    // left" and alarm 8 shows "Level".
    for (int id = 1; id <= 8; ++id) {
      char a[16];
      snprintf(a, sizeof a, "x%X", HmiMakeAddress(0, LOCAL_0X_BIT, id));
      alarms += "<alarm" + std::to_string(id) + " trigger=\"2\" type=\"1\" raddr=\"" + a + "\" atext=\"" +
                std::to_string(39 + id) + "\"/>";
    }
    root_.WriteFile(PROJECT_INDEX_FILE,
                    "<?xml version=\"1.0\"?><project>"
                    "<symbdef num=\"1\" path=\"/var/setting/hmi/symb.xml\"/>"
                    "<alarmdef path=\"/var/setting/hmi/alarmdef.xml\"/>"
                    "<sampdef path=\"/var/setting/hmi/sampdef.xml\"/>"
                    "<recipedef path=\"/var/setting/hmi/recipe.xml\"/><recipedat path=\"/var/setting/hmi/recipe\"/>"
                    "</project>");
    root_.WriteFile("/var/setting/hmi/symb.xml",
                    "<?xml version=\"1.0\" encoding=\"utf-8\"?><symbdef><symbol num=\"60\">" + Symbols() +
                        "</symbol></symbdef>");
    root_.WriteFile("/var/setting/hmi/alarmdef.xml",
                    "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><alarm num=\"8\">" + alarms + "</alarm></root>");
    root_.WriteFile("/var/setting/hmi/sampdef.xml",
                    "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><sampledef num=\"2\">" + SampleGroups() +
                        "</sampledef></root>");
    // Item 2's name contains a comma, so recipe exports must quote it.
    root_.WriteFile("/var/setting/hmi/recipe.xml",
                    "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><recipedb num=\"1\">"
                    "<recipe1 name=\"Bread\" num=\"3\">"
                    "<item1 name=\"a\" datatype=\"2\" size=\"2\"/>"
                    "<item2 name=\"weight, kg\" datatype=\"6\" size=\"4\"/>"
                    "<item3 name=\"s\" datatype=\"7\" size=\"8\"/>"
                    "</recipe1></recipedb></root>");
    // ASSERT returns from Start on failure, leaving started_ false so TearDown skips
    // PanelcoreCleanUp.
    ASSERT_EQ(PanelcoreInit(), 0);
    HMIStop();
    started_ = true;
    // The heap only gets the CSV and XLSX classes here; PdfTest adds its class later through
    // Install.
    ctx_ = duk_create_heap_default();
    ASSERT_NE(js_InitCSVFileClass(ctx_, nullptr), nullptr);
    ASSERT_NE(js_InitXlsxFileClass(ctx_, nullptr), nullptr);
  }

  // History rows: (occur time, alarm id, confirm time, reset time).
  void AddAlarmRows(const std::vector<std::array<uint32_t, 4>> &rows) {
    sqlite3 *db = getOperatelSqliteDB();
    panel::SqliteTransaction tx(db);
    panel::SqliteStmt st(db, "insert into alarmdata values(?,?,?,?,?,?,?,?);");
    for (auto &r : rows) {
      // Reset lets the one prepared statement run again with the next row's bindings.
      st.Reset();
      st.Bind(1, static_cast<int64_t>(r[0])).Bind(2, static_cast<int64_t>(r[1]));
      st.Bind(3, r[2] ? 1 : 0).Bind(4, r[3] ? 1 : 0);
      st.Bind(5, static_cast<int64_t>(r[2])).Bind(6, static_cast<int64_t>(r[3]));
      st.Bind(7, static_cast<int64_t>(r[0])).Bind(8, 0);
      ASSERT_TRUE(st.Exec());
    }
    ASSERT_TRUE(tx.Commit());
  }

  // Evaluates code; returns the result as text ("<error: ...>" on failure).
  std::string Js(const std::string &code) {
    // Either branch leaves one value on the stack and pops it, so repeated calls keep the stack
    // balanced. duk_safe_to_string also copes with values whose conversion throws. A numeric
    // result such as 1 comes back as "1".
    if (duk_peval_string(ctx_, code.c_str()) != 0) {
      std::string e = std::string("<error: ") + duk_safe_to_string(ctx_, -1) + ">";
      duk_pop(ctx_);
      return e;
    }
    std::string r = duk_safe_to_string(ctx_, -1);
    duk_pop(ctx_);
    return r;
  }
  // Maps a file name on the stick to its real path inside the temporary root.
  std::string Usb(const std::string &name) const { return root_.At(std::string(kUsb) + "/" + name); }

  TempRoot root_;
  FakeClock clock_;
  duk_context *ctx_ = nullptr;
  bool started_ = false;
};

}  // namespace paneltest
