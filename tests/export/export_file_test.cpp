// The "Hmicsv" and "Hmixlsx" objects, driven by scripts and read back with
// Python's csv module and openpyxl.
//
// 1. Alarm history: headers, cells, quoting, formula neutralising, columns
//    and sorting; the same rows as XLSX string cells.
// 2. Refusals: no stick, names leaving the folder, bad Setup arguments,
//    oversize column lists; write and close errors reported.
// 3. Recipes: formats checked against the item types.
// 4. Samples: several groups of different lengths, and paging in batches
//    that end inside one second.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "runtime/export/export_sources.h"
#include "tests/export/export_fixture.h"

using namespace paneltest;

namespace {

constexpr uint32_t kT0 = 1767225600;  // 2026-01-01 00:00:00 UTC

class AlarmExportTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    Start();
    // Alarms 1-6 rose one minute apart; alarm 2 was confirmed, 3 reset.
    AddAlarmRows({{kT0 + 60, 1, 0, 0},
                  {kT0 + 120, 2, kT0 + 130, 0},
                  {kT0 + 180, 3, 0, kT0 + 3725},
                  {kT0 + 240, 4, 0, 0},
                  {kT0 + 300, 5, 0, 0},
                  {kT0 + 360, 6, 0, 0}});
  }
  // Runs an export of history mode 11 (alarm numbers 1-8) to name.
  std::string Export(const char *object, const char *name, const std::string &setup) {
    return Js(std::string("var o = ") + object + "; var r = [o.Create('" + name + "')]; " + setup +
              "; r.push(o.AlarmExport(1, 8, 11, 0, 0)); r.push(o.Close()); r.join(' ');");
  }
};

const Rows kAllColumns = {
    {"No", "Date", "Time", "Confirm", "Reset", "Text"},
    {"6", "2026/01/01", "00:06:00", "00:00:00", "00:00:00", "\xE6\xB8\xA9\xE5\xBA\xA6"},
    {"5", "2026/01/01", "00:05:00", "00:00:00", "00:00:00", "two\nlines"},
    {"4", "2026/01/01", "00:04:00", "00:00:00", "00:00:00", "-5"},
    {"3", "2026/01/01", "00:03:00", "00:00:00", "01:02:05", "=HYPERLINK(1)"},
    {"2", "2026/01/01", "00:02:00", "00:02:10", "00:00:00", "Say \"hi\""},
    {"1", "2026/01/01", "00:01:00", "00:00:00", "00:00:00", "Pump, left"},
};

// The first six columns of rows (counts and durations are the filter's).
Rows FirstSix(Rows rows) {
  for (auto &r : rows)
    if (r.size() > 6) r.resize(6);
  return rows;
}

}  // namespace

// ---- 1. Alarm history ---------------------------------------------------------

TEST_F(AlarmExportTest, csv_rows_read_back_whole_with_formulas_neutralised) {
  ASSERT_EQ(Export("Hmicsv", "alarms.csv", "o.Setup(8, '', 100, 0, 0)"), "1 1 1");
  std::string err;
  Rows rows = ReadCsv(Usb("alarms.csv"), &err);
  ASSERT_EQ(err, "");
  Rows want = kAllColumns;
  want[4][5] = "'=HYPERLINK(1)";  // neutralised; "-5" is a number and stays
  EXPECT_EQ(FirstSix(rows), want);
  for (const auto &r : rows) EXPECT_EQ(r.size(), 8u);
}

TEST_F(AlarmExportTest, xlsx_rows_are_string_cells_with_the_same_texts) {
  ASSERT_EQ(Export("Hmixlsx", "alarms.xlsx", "o.Setup(8, '', 100, 0, 0)"), " 1 1");
  std::string err;
  Rows rows = ReadXlsx(Usb("alarms.xlsx"), &err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(FirstSix(rows), kAllColumns);  // string cells: nothing to neutralise
}

TEST_F(AlarmExportTest, column_lists_and_sorting_pick_and_order_the_cells) {
  struct Case {
    const char *setup;
    Rows want;
  } cases[] = {
      // Without a sort column the list is ignored: columns 0, 1, 2.
      {"o.Setup(3, '1,2,6', 100, 0, 0)", {{"No", "Date", "Time"}, {"6", "2026/01/01", "00:06:00"}}},
      // Sort column 1 (alarm number) descending; columns 1, 2, 6 counted from 1.
      {"o.Setup(3, '1,2,6', 100, 1, -1)", {{"No", "Date", "Text"}, {"6", "2026/01/01", "\xE6\xB8\xA9\xE5\xBA\xA6"}}},
      // Ascending text sort on the text column (6th).
      {"o.Setup(2, '1,6', 100, 6, 4)", {{"No", "Text"}, {"4", "-5"}}},
      // A column number beyond the eight gives empty cells, never garbage.
      {"o.Setup(2, '1,40', 100, 1, 1)", {{"No", ""}, {"1", ""}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.setup);
    ASSERT_EQ(Export("Hmicsv", "cols.csv", c.setup), "1 1 1");
    std::string err;
    Rows rows = ReadCsv(Usb("cols.csv"), &err);
    ASSERT_EQ(err, "");
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], c.want[0]);
    EXPECT_EQ(rows[1], c.want[1]);
  }
  // Descending by number gives 6..1, ascending 1..6.
  ASSERT_EQ(Export("Hmicsv", "asc.csv", "o.Setup(1, '1', 100, 1, 1)"), "1 1 1");
  std::string err;
  Rows rows = ReadCsv(Usb("asc.csv"), &err);
  Rows want = {{"No"}, {"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}};
  EXPECT_EQ(rows, want);
  // A record limit of 2 keeps two rows.
  ASSERT_EQ(Export("Hmicsv", "lim.csv", "o.Setup(1, '1', 2, 0, 0)"), "1 1 1");
  EXPECT_EQ(ReadCsv(Usb("lim.csv"), &err).size(), 3u);
}

// ---- 2. Refusals and errors -----------------------------------------------------

TEST_F(AlarmExportTest, create_refuses_names_outside_the_stick_and_reports_no_stick) {
  root_.WriteFile("/media/secret/.keep", "");
  for (const char *object : {"Hmicsv", "Hmixlsx"}) {
    SCOPED_TRACE(object);
    for (const char *name : {"'../secret/x.csv'", "'a/b.csv'", "'..'", "''", "5", "undefined"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(Js(std::string(object) + ".Create(" + name + ")"), "0");
      EXPECT_EQ(Js(std::string(object) + ".AlarmExport(1, 8, 11, 0, 0)"), "0") << "no file is open";
    }
  }
  EXPECT_FALSE(root_.Exists("/media/secret/x.csv"));
  EXPECT_FALSE(root_.Exists("/media/x.csv"));
  root_.WriteFile(MOUNT_TABLE_FILE, "proc /proc proc rw 0 0\n");
  EXPECT_EQ(Js("Hmicsv.Create('a.csv')"), "-1");
  EXPECT_EQ(Js("Hmixlsx.Create('a.xlsx')"), "-1");
  EXPECT_FALSE(root_.Exists("/media/usb/a.csv"));
}

TEST_F(AlarmExportTest, setup_refuses_bad_arguments_and_caps_column_lists) {
  EXPECT_EQ(Js("Hmicsv.Setup(0, '1', 10, 0, 0)"), "0");
  EXPECT_EQ(Js("var f = Hmicsv.Create; f('x.csv')"), "0") << "a detached method has no file";
  EXPECT_EQ(Js("({m: Hmicsv.Setup}).m(3, '1', 10, 0, 0)"), "0") << "another object has no export record";
  EXPECT_EQ(Js("Hmicsv.Setup(3, 126, 10, 0, 0)"), "0") << "a list must be a text";
  EXPECT_EQ(Js("Hmicsv.Setup(-5, '1', 10, 0, 0)"), "0");
  // A count far beyond the column slots and a list of as many entries.
  ASSERT_EQ(Export("Hmicsv", "wide.csv", "o.Setup(100000, '1*100000', 10, 1, 0)"), "1 1 1");
  std::string err;
  Rows rows = ReadCsv(Usb("wide.csv"), &err);
  ASSERT_EQ(err, "");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].size(), 8u) << "alarm rows have at most eight columns";
  ASSERT_EQ(Export("Hmixlsx", "wide.xlsx", "o.Setup(100000, '1*100000', 10, 1, 0)"), " 1 1");
}

TEST_F(AlarmExportTest, write_and_close_errors_are_reported) {
  // Files may grow to 200 bytes only: later writes fail with EFBIG.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 200;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string csv = Export("Hmicsv", "big.csv", "o.Setup(8, '', 100, 0, 0)");
  std::string xlsx = Export("Hmixlsx", "big.xlsx", "o.Setup(8, '', 100, 0, 0)");
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(csv.substr(csv.size() - 1), "0") << csv;
  EXPECT_EQ(xlsx.substr(xlsx.size() - 1), "0") << xlsx;
  // A name that is a link (or a device) is refused: it could lead anywhere.
  root_.WriteFile("/outside.txt", "keep");
  ASSERT_EQ(symlink(root_.At("/outside.txt").c_str(), Usb("link.csv").c_str()), 0);
  EXPECT_EQ(Js("Hmicsv.Create('link.csv')"), "0");
  EXPECT_EQ(Js("Hmixlsx.Create('link.csv')"), "0");
  EXPECT_EQ(root_.ReadFile("/outside.txt"), "keep");
  // A file replaced by a new Create is finished, not left open.
  EXPECT_EQ(Js("Hmicsv.Create('one.csv'); Hmicsv.Setup(1, '', 100, 0, 0); Hmicsv.AlarmExport(1, 8, 11, 0, 0); "
               "Hmicsv.Create('two.csv')"),
            "1");
  EXPECT_EQ(Js("Hmicsv.Close()"), "1");
  EXPECT_EQ(root_.ReadFile("/media/usb/one.csv").substr(0, 3), "No\n");
}

// ---- 3. Recipes -----------------------------------------------------------------

class RecipeExportTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    std::string data(4, '\0');  // header: current record 0
    struct R {
      int16_t a;
      float w;
      const char *s;
    } recs[] = {{7, 1.5f, "rye"}, {-3, 20.25f, "=cmd"}, {12, 0.125f, "oat,s"}};
    for (const R &r : recs) {
      char b[14] = {0};
      memcpy(b, &r.a, 2);
      memcpy(b + 2, &r.w, 4);
      memcpy(b + 6, r.s, strnlen(r.s, 8));
      data.append(b, 14);
    }
    root_.WriteFile("/var/setting/hmi/recipe/rdb001.dat", data);
    Start();
  }
  Rows Export(const std::string &formats, const std::string &setup = "Hmicsv.Setup(3, '', 10, 0, 0)") {
    std::string r = Js("Hmicsv.Create('r.csv'); " + setup + "; var x = Hmicsv.RecipeExport('" + formats +
                       "', 0); Hmicsv.Close(); x");
    EXPECT_EQ(r, "1");
    std::string err;
    Rows rows = ReadCsv(Usb("r.csv"), &err);
    EXPECT_EQ(err, "");
    return rows;
  }
};

TEST_F(RecipeExportTest, formats_are_used_only_when_they_fit_the_item_type) {
  Rows good = {{"a", "weight, kg", "s"}, {"7", "1.50", "rye"}, {"-3", "20.25", "'=cmd"}, {"12", "0.12", "oat,s"}};
  EXPECT_EQ(Export("%d,%.2f,%s"), good);
  // Wrong kinds, two conversions and %n fall back to the item's default.
  Rows fallback = {{"a", "weight, kg", "s"},
                   {"7", "1.500000", "rye"},
                   {"-3", "20.250000", "'=cmd"},
                   {"12", "0.125000", "oat,s"}};
  EXPECT_EQ(Export("%s,%d%d,%n"), fallback);
  EXPECT_EQ(Export("%.2f*3")[1], (std::vector<std::string>{"7", "1.50", "rye"})) << "'%.2f' fits only the real item";
  EXPECT_EQ(Js("Hmicsv.Create('r.csv'); Hmicsv.Setup(3, '', 10, 0, 0); Hmicsv.RecipeExport(5, 0)"), "0");
  // Sorted by the real item (column 2) descending.
  Rows sorted = Export("%d,%.2f,%s", "Hmicsv.Setup(3, '1,2,3', 10, 2, -2)");
  ASSERT_EQ(sorted.size(), 4u);
  EXPECT_EQ(sorted[1][0], "-3");
  EXPECT_EQ(sorted[3][0], "12");
}

// ---- 4. Samples -----------------------------------------------------------------

class SampleExportTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    Start();
  }
  // n records, group 1 recording i, group 2 recording i / 4.
  void Record(int n) {
    for (int i = 0; i < n; ++i) {
      SetLocal4X16Register(20, static_cast<uint16_t>(i));
      float f = static_cast<float>(i) / 4;
      SetRegisterValue(HmiMakeAddress(0, LOCAL_4X_FLOAT, 30), 1, &f, 4);
      // One record per value: cycles run until group 1 took it.
      for (int c = 0; c < 10 && HMISamplePeriodLoop() == 0; ++c) clock_.Advance(50);
      clock_.Advance(50);
    }
  }
  uint32_t Now() const { return static_cast<uint32_t>(PanelWallClockMs() / 1000); }
};

TEST_F(SampleExportTest, shorter_groups_leave_cells_empty_instead_of_stale_bytes) {
  Record(30);
  std::string r = Js("Hmicsv.Create('s.csv'); Hmicsv.Setup(2, '', 100, 0, 0); var x = Hmicsv.SampleExport('%d,%.2f', "
                     "0, " + std::to_string(Now()) + ", 0, 0); Hmicsv.Close(); x");
  ASSERT_EQ(r, "1");
  std::string err;
  Rows rows = ReadCsv(Usb("s.csv"), &err);
  ASSERT_EQ(err, "");
  ASSERT_EQ(rows.size(), 31u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Nr", "Day", "Clock", "Flow", "Level"}));
  for (size_t k = 1; k < rows.size(); ++k) {
    int i = 30 - static_cast<int>(k);  // newest first
    char num[24], val[24];
    snprintf(num, sizeof num, "%06zu", k);
    snprintf(val, sizeof val, "%.2f", i / 4.0);
    ASSERT_EQ(rows[k].size(), 5u);
    EXPECT_EQ(rows[k][0], num);
    EXPECT_EQ(rows[k][1], "01/01/2026");
    EXPECT_EQ(rows[k][3], std::to_string(i)) << k;
    EXPECT_EQ(rows[k][4], k <= 5 ? std::string(val) : "") << k << ": group 2 keeps only 5 records";
  }
  // XLSX: header in row 1 below an empty row 0.
  r = Js("Hmixlsx.Create('s.xlsx'); Hmixlsx.Setup(2, '', 100, 0, 0); var x = Hmixlsx.SampleExport('%d,%.2f', 0, " +
         std::to_string(Now()) + ", 0, 0); [x, Hmixlsx.Close()].join(' ')");
  ASSERT_EQ(r, "1 1");
  Rows x = ReadXlsx(Usb("s.xlsx"), &err);
  ASSERT_EQ(err, "");
  ASSERT_EQ(x.size(), 32u);
  EXPECT_EQ(x[2][4], "7.25");
  EXPECT_EQ(x[7][4], "");
}

TEST_F(SampleExportTest, paging_in_small_batches_gives_every_record_once) {
  Record(95);  // several records a second: batches end inside a second
  panel::exporting::ExportSettings s;
  s.columns = {0};
  panel::exporting::SampleLayout layout = panel::exporting::MakeSampleLayout({0}, "%d");
  panel::exporting::SampleQuery q;
  q.to = Now();
  auto run = [&](size_t batch) {
    Rows rows;
    EXPECT_TRUE(panel::exporting::ExportSamples(s, layout, q, batch, false, [&](const std::vector<std::string> &c) {
      rows.push_back(c);
      return true;
    }));
    return rows;
  };
  Rows whole = run(1000);
  ASSERT_EQ(whole.size(), 95u);
  for (size_t k = 0; k < whole.size(); ++k) EXPECT_EQ(whole[k][3], std::to_string(94 - k));
  for (size_t batch : {1u, 3u, 7u, 19u, 94u, 95u}) EXPECT_EQ(run(batch), whole) << "batch " << batch;
}
