// The simulator's host parts in-process: the widget address map built from
// the classes' own lists of followed addresses, session files, and the
// operation database seeded from a project's SQL text (read back with the
// sqlite3 tool).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

#include "runtime/widget_notify.h"
#include "simulator/page_model.h"
#include "simulator/project_layout.h"
#include "simulator/seed_database.h"
#include "simulator/session.h"
#include "tests/support/run_tool.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a scratch directory under the system temp directory, made in SetUp and removed
// with its contents in TearDown. Write overwrites any earlier file of the same name there and
// returns its full path; the chart and SQL loops rely on this when they reuse one name for every
// case.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test processes apart; tests in one process run one after
    // another, and each TearDown empties the directory.
    dir_ = fs::temp_directory_path() / ("panelsim_host." + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string &name, const std::string &text) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is handed to a loader.
    std::ofstream(dir_ / name) << text;
    return (dir_ / name).string();
  }
  fs::path dir_;
};

using Entry = std::tuple<int, uint32_t, uint32_t>;  // page, control id, address

// Decodes the address map into a set so the comparison ignores entry order and repeats. Per entry
// it reads the 16-bit page at offset 0, the control id at 4 and the address at 8, in host byte
// order; the other bytes of an entry are not read.
std::set<Entry> Entries(const std::string &map) {
  std::set<Entry> out;
  EXPECT_EQ(map.size() % WIDGET_ADDR_ENTRY_BYTES, 0u);
  // The bound stops before a short tail, which the size check above has already reported.
  for (size_t at = 0; at + WIDGET_ADDR_ENTRY_BYTES <= map.size(); at += WIDGET_ADDR_ENTRY_BYTES) {
    int16_t page;
    uint32_t ctrl, addr;
    memcpy(&page, map.data() + at, 2);
    memcpy(&ctrl, map.data() + at + 4, 4);
    memcpy(&addr, map.data() + at + 8, 4);
    out.insert({page, ctrl, addr});
  }
  return out;
}

// The switch follows addr, safe, addw and dis_addr. The ".2" bit suffix of dis_addr is dropped, so
// its entry holds word x10004. The slide switch's limitaddr x50010 yields x50010 and x50012, two
// 32-bit limits two words apart. The button has no addr, and its notifyAddr is not followed. Every
// entry carries page 7, the number passed to LoadPageFile.
TEST_F(HostTest, AddressMapHoldsWhatEachClassFollows) {
  panelsim::Problems problems;
  auto page = panelsim::LoadPageFile(Write("p.page",
                                           "page\n"
                                           "widget hmiswitch id=1 rect=0,0,9,9 addr=x10000 safe=x30007\n"
                                           "param addw value=x10003\nparam dis_addr value=x10004.2\n"
                                           "widget slideswitch id=2 rect=0,0,9,9 addr=x30001\n"
                                           "param limitaddr value=x50010\n"
                                           "widget hmibutton id=3 rect=0,0,9,9\n"
                                           "param notifyAddr value=x30009\n"),
                                     7, &problems);
  // The message shows the first problem's text, or nothing when the only failure is a null page.
  ASSERT_TRUE(page && problems.Empty()) << (problems.Empty() ? "" : problems.List()[0].Text());
  std::vector<std::unique_ptr<panelsim::SimPage>> pages;
  pages.push_back(std::move(page));
  const std::set<Entry> expected = {
      {7, 1, 0x10000}, {7, 1, 0x30007}, {7, 1, 0x10003}, {7, 1, 0x10004},  // read, safe, write, disable
      {7, 2, 0x30001}, {7, 2, 0x50010}, {7, 2, 0x50012},                   // the two 32-bit limits
  };  // the button writes notifyAddr but does not follow it
  EXPECT_EQ(Entries(panelsim::BuildWidgetAddrMap(pages)), expected);
}

// The chart classes, one widget each: what its class follows beyond regAddr
// (32-bit local registers step two words per element; lists of address texts
// follow every item; a count parameter bounds the consecutive elements).
TEST_F(HostTest, AddressMapHoldsWhatEachChartClassFollows) {
  // Worked cases: piechart at x50040 with channelnum 3 gives three 32-bit elements x50040, x50042
  // and x50044. The xygraph ch_reg list x30080|x50090 with datanum 3 gives x30080 to x30082 one
  // word apart and x50090 to x50094 two words apart. The barchart's lowerlimit and target, and the
  // alarmbar's control, are plain values, so those widgets follow only their addr (none for the
  // alarmbar).
  const struct {
    const char *widget;  // the widget line and its parameters
    std::set<uint32_t> addrs;
  } cases[] = {
      {"watchhand id=1 rect=0,0,9,9 addr=x30000\nparam limits_type value=1\n"
       "param loaddr value=x30010\nparam upaddr value=x50012\n",
       {0x30000, 0x30010, 0x50012}},
      {"dynamicscale id=1 rect=0,0,9,9 addr=x50020\nparam max value=0\n", {0x50020, 0x50022}},
      {"dynamicscale id=1 rect=0,0,9,9 addr=x90020\nparam max value=0\n", {0x90020, 0x90024}},  // doubles: 4 words
      {"barchart id=1 rect=0,0,9,9 addr=x30030\nparam lowerlimit value=5\nparam target value=1,50,2\n", {0x30030}},
      {"piechart id=1 rect=0,0,9,9 addr=x50040\nparam channelnum value=3\n", {0x50040, 0x50042, 0x50044}},
      {"piechart id=1 rect=0,0,9,9 addr=x30040\n", {0x30040}},  // no channels: regAddr alone
      {"alarmbar id=1 rect=0,0,9,9\nparam control value=0\n", {}},
      {"samplegraph id=1 rect=0,0,9,9 addr=x30060\nparam addr_enable value=1\n"
       "param minaddr value=x30061\nparam maxaddr value=x30062\n",
       {0x30060, 0x30061, 0x30062}},
      {"xygraph id=1 rect=0,0,9,9 safe=x10001\nparam chnum value=2\nparam datanum value=3\n"
       "param yminaddr value=x30070|x30071\nparam ymaxaddr value=x30072\nparam ch_reg value=x30080|x50090\n",
       {0x10001, 0x30070, 0x30071, 0x30072, 0x30080, 0x30081, 0x30082, 0x50090, 0x50092, 0x50094}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.widget);
    panelsim::Problems problems;
    // Each case rewrites c.page and loads it as page 3, with "page\nwidget " put in front of the
    // widget text.
    auto page = panelsim::LoadPageFile(Write("c.page", std::string("page\nwidget ") + c.widget), 3, &problems);
    ASSERT_TRUE(page && problems.Empty()) << (problems.Empty() ? "" : problems.List()[0].Text());
    std::vector<std::unique_ptr<panelsim::SimPage>> pages;
    pages.push_back(std::move(page));
    std::set<Entry> expected;
    // Every widget in the table has id 1, so each expected entry is page 3, control 1.
    for (uint32_t a : c.addrs) expected.insert({3, 1, a});
    EXPECT_EQ(Entries(panelsim::BuildWidgetAddrMap(pages)), expected);
  }
}

// The whole list text is quoted in the message, not just the bad item. Only the first problem is
// inspected.
TEST_F(HostTest, AListOfFollowedAddressesMustHoldAddressesOnly) {
  panelsim::Problems problems;
  auto page = panelsim::LoadPageFile(
      Write("bad.page", "page\nwidget xygraph id=1 rect=0,0,9,9\nparam ch_reg value=x30080|zz\n"), 1, &problems);
  ASSERT_FALSE(problems.Empty());
  EXPECT_NE(problems.List()[0].Text().find("ch_reg \"x30080|zz\" is not a register address"), std::string::npos)
      << problems.List()[0].Text();
}

// Steps are timed by a cursor that "wait" advances and "at" sets. The tap presses at 100 and
// releases at 160. The drag then presses at 160 and releases at 100,0 at 360, and the shot also
// falls at 360. "at 50" moves the cursor back, so the hold runs from 50 to 80 and "end" lands at
// 80. TakeDue returns the steps in time order, so the hold comes first even though it is written
// last.
TEST_F(HostTest, SessionFileStepsFollowTheCursor) {
  panelsim::Session s;
  std::string error;
  ASSERT_TRUE(s.AddFile(Write("s.txt", "wait 100\ntap 1,2\ndrag 0,0 100,0 200  # slide\nset x30000 7.5\nshot a.png ref.png\n"
                                       "at 50\nhold 3,4 30\nend\n"),
                        &error))
      << error;
  std::vector<std::tuple<int, uint64_t, int>> got;  // kind, time, x
  // Asking for everything due up to UINT64_MAX drains every step, which is why NextDueMs is
  // UINT64_MAX afterwards.
  for (const auto &step : s.TakeDue(UINT64_MAX)) got.emplace_back(step.kind, step.atMs, step.x);
  using K = panelsim::SessionStep;
  ASSERT_GE(got.size(), 8u);
  EXPECT_EQ(got.front(), std::make_tuple(int(K::kPress), uint64_t{50}, 3));   // hold, set back to 50 ms
  EXPECT_EQ(got[1], std::make_tuple(int(K::kRelease), uint64_t{80}, 3));
  EXPECT_EQ(got[2], std::make_tuple(int(K::kEnd), uint64_t{80}, 0));
  EXPECT_EQ(got[3], std::make_tuple(int(K::kPress), uint64_t{100}, 1));
  EXPECT_EQ(got[4], std::make_tuple(int(K::kRelease), uint64_t{160}, 1));
  EXPECT_EQ(got[5], std::make_tuple(int(K::kPress), uint64_t{160}, 0));       // drag starts after the tap
  // The number of move steps inside the drag is not fixed, so the release is searched for rather
  // than read at a set index.
  const auto release = std::find(got.begin() + 6, got.end(), std::make_tuple(int(K::kRelease), uint64_t{360}, 100));
  EXPECT_NE(release, got.end()) << "the drag ends at 100,0 after 200 ms";
  EXPECT_EQ(got.back(), std::make_tuple(int(K::kShot), uint64_t{360}, 0));
  EXPECT_EQ(s.NextDueMs(), UINT64_MAX);

  const struct {
    const char *text, *message;
  } bad[] = {{"tap 1\n", "s.txt:1: tap needs X,Y"},
             {"\nwait soon\n", "s.txt:2: wait needs milliseconds"},
             {"set coil 1\n", "s.txt:1: set needs ADDR VALUE"},
             {"jump 1,1\n", "s.txt:1: unknown step \"jump\""}};
  for (const auto &b : bad) {
    panelsim::Session t;
    EXPECT_FALSE(t.AddFile(Write("s.txt", b.text), &error));
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
  }
}

// Statements run in order; the first failing one is reported at the line
// it starts on, past comments and statements spanning lines.
TEST_F(HostTest, SeedSqlReportsTheLineOfTheFailingStatement) {
  struct Case {
    const char *name, *sql;
    bool ok;
    int line;
  } cases[] = {
      {"all run", "-- rows\ncreate table t (a);\ninsert into t values (1);\n/* end */\n", true, 0},
      {"empty", "  \n-- nothing\n", true, 0},
      {"bad after comments",
       "create table t (a);\n/* two\nlines */\n-- one\ninsert into u values (1);\n", false, 5},
      {"spanning lines", "create table t (a);\ninsert into t\n  values (1,\n  2);\n", false, 2},
      {"second on one line", "create table t (a); create table t (b);\n", false, 1},
      {"not SQL", "\n\nhello world;\n", false, 3},
      {"another database", "create table t (a);\nattach database 'seed-attached.db' as other;\n", false, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Write("opera.sql", c.sql);
    panelsim::Problems problems;
    // The problem must name the SQL file itself, which the failing cases check below.
    panelsim::CheckSeedSql(file, &problems);
    ASSERT_EQ(problems.Empty(), c.ok) << (problems.Empty() ? "" : problems.List()[0].Text());
    if (!c.ok) {
      EXPECT_EQ(problems.List()[0].line, c.line) << problems.List()[0].Text();
      EXPECT_EQ(problems.List()[0].file, file);
    }
  }
  // The attached name is relative to the working directory; checking the SQL must not create it
  // there.
  EXPECT_FALSE(std::filesystem::exists("seed-attached.db")) << "checking wrote a database file";
}

// The expectations below compare against the tool's output: one line per row, with columns joined
// by commas.
std::string Sqlite3(const std::string &db, const std::string &sql) { return paneltest::SqliteTool(db, sql); }

// A fresh database is made from the file; a database already there is kept
// as it is; a failing file leaves no database behind.
TEST_F(HostTest, SeedDatabaseMakesOnlyAFreshDatabase) {
  // The read-back goes through the sqlite3 tool, so the test is skipped where that tool is not
  // executable.
  if (access("/usr/bin/sqlite3", X_OK) != 0) GTEST_SKIP() << "sqlite3 tool missing";
  const std::string db = (dir_ / "opera.db").string();
  // The doubled quote in 'it''s' is SQL escaping; it reads back as it's.
  std::string file = Write("opera.sql", "create table b (id integer primary key, name text);\n"
                                        "insert into b values (1, 'it''s'), (2, 'two');\n");
  bool created = false;
  std::string error;
  ASSERT_TRUE(panelsim::SeedDatabase(file, db, &created, &error)) << error;
  EXPECT_TRUE(created);
  EXPECT_EQ(Sqlite3(db, "select * from b order by id;"), "1,it's\n2,two\n");
  // The SQL file changes, but the existing database is kept unseeded, so the count stays at 2.
  Write("opera.sql", "insert into b values (3, 'three');\n");
  ASSERT_TRUE(panelsim::SeedDatabase(file, db, &created, &error)) << error;
  EXPECT_FALSE(created) << "a kept database is not seeded again";
  EXPECT_EQ(Sqlite3(db, "select count(*) from b;"), "2\n");
  // No file: nothing to do.
  ASSERT_TRUE(panelsim::SeedDatabase((dir_ / "none.sql").string(), (dir_ / "other.db").string(), &created, &error));
  EXPECT_FALSE(created);
  EXPECT_FALSE(fs::exists(dir_ / "other.db"));
  // A failing statement: the file and line named, no database left.
  file = Write("bad.sql", "create table b (a);\ninsert into nowhere values (1);\n");
  EXPECT_FALSE(panelsim::SeedDatabase(file, (dir_ / "bad.db").string(), &created, &error));
  EXPECT_FALSE(created);
  EXPECT_EQ(error.rfind(file + ":2: ", 0), 0u) << error;
  EXPECT_NE(error.find("nowhere"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(dir_ / "bad.db"));
}

}  // namespace
