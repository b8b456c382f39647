// The tables demo project (examples/tables) through panelsim: the project
// check, then a run with its session on an 800 x 480 16-bit screen under a
// kept root. Pictures: at the start (the editor's header, grid and rows,
// the list marks, the grid table's lines), with the letters keypad under a
// tapped text cell, with the digits keypad under a number cell, and at the
// end; the operation database afterwards read with the sqlite3 tool.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/support/child_program.h"
#include "tests/support/demo_run.h"
#include "tests/support/run_tool.h"

namespace fs = std::filesystem;

namespace {

using paneltest::SourceDir;
std::string Project() { return SourceDir() + "/examples/tables"; }

// Shots at these times of the session (tables.session): before any touch,
// after the product cell of batch 4 was tapped (1000 ms), after the
// quantity cell of batch 3 was tapped (2200 ms).
constexpr int kStartMs = 800, kTextMs = 1400, kDigitsMs = 2600, kRunMs = 5600;

class TablesDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run_ = std::make_unique<paneltest::DemoRun>("tables_demo");
    check_ = run_->Panelsim({"--check", Project()}, "check.txt");
    auto shot = [](const char *name, int ms) { return run_->File(name) + "@" + std::to_string(ms); };
    status_ = run_->Panelsim({"--headless", "--modbus-port", "0", "--root", run_->File("root"), "--run-for",
                              std::to_string(kRunMs), "--session", Project() + "/tables.session", "--shot",
                              shot("start.png", kStartMs), "--shot", shot("text.png", kTextMs), "--shot",
                              shot("digits.png", kDigitsMs), "--screenshot", run_->File("end.png"), Project()});
    run_->Load({"start.png", "text.png", "digits.png", "end.png"});  // in the order of Shot
  }
  static void TearDownTestSuite() { run_.reset(); }
  enum Shot { kAtStart, kTextCell, kNumberCell, kAtEnd };
  static const SDL_Surface *Get(Shot s) { return run_->Shot(s); }
  static uint32_t Pixel(Shot s, int x, int y) { return run_->Pixel(x, y, s); }
  static bool Near(uint32_t a, uint32_t b) { return paneltest::NearRgb(a, b); }
  static int Count(Shot s, int x0, int y0, int w, int h, uint32_t rgb) { return run_->Count(x0, y0, w, h, rgb, s); }
  static std::string Read(const std::string &name) { return run_->Read(name); }
  static std::unique_ptr<paneltest::DemoRun> run_;
  static int check_, status_;
};
std::unique_ptr<paneltest::DemoRun> TablesDemo::run_;
int TablesDemo::check_ = -1;
int TablesDemo::status_ = -1;

// The editor at (20, 50): rows of 30 under a header row, columns of 50,
// 200, 90, 100 and 100. The grid table at (570, 80): rows of 36, columns
// of 80 and 130.
constexpr uint32_t kHeadBk = 0x2A3442, kHeadText = 0xF0A020, kGrid = 0x3A4656, kCellBk = 0x10161C, kText = 0xE8EEF4,
                   kSelect = 0x40607A, kWhite = 0xFFFFFF, kGridTableBk = 0x262F3A, kGridTableLine = 0x8090A0,
                   kPage = 0x1C232C;

TEST_F(TablesDemo, ProjectChecksClean) {
  EXPECT_EQ(check_, 0) << Read("check.txt");
  EXPECT_NE(Read("check.txt").find("no problems"), std::string::npos);
}

TEST_F(TablesDemo, StartShowsHeaderGridRowsAndTheGridTable) {
  ASSERT_EQ(status_, 0) << Read("log.txt");
  ASSERT_NE(Get(kAtStart), nullptr);
  ASSERT_EQ(Get(kAtStart)->w, 800);
  // Header row: its background under orange texts.
  EXPECT_GT(Count(kAtStart, 21, 51, 539, 29, kHeadBk), 539 * 29 / 2);
  EXPECT_GT(Count(kAtStart, 21, 51, 539, 29, kHeadText), 40);
  // Grid lines between the columns and under each row, down to row 4.
  for (const auto &p : {std::pair<int, int>{70, 95}, {270, 125}, {360, 155}, {460, 185}, {45, 110}, {165, 140},
                        {165, 200}, {560, 95}})
    EXPECT_TRUE(Near(Pixel(kAtStart, p.first, p.second), kGrid)) << p.first << "," << p.second << std::hex << " "
                                                               << Pixel(kAtStart, p.first, p.second);
  EXPECT_TRUE(Near(Pixel(kAtStart, 25, 103), kCellBk));
  EXPECT_TRUE(Near(Pixel(kAtStart, 165, 230), kCellBk)) << "no fifth row yet";
  EXPECT_EQ(Count(kAtStart, 21, 201, 539, 140, kText), 0);
  // Row contents: product texts and numbers in rows 1 and 4.
  EXPECT_GT(Count(kAtStart, 71, 81, 199, 29, kText), 20) << "Pump housing";
  EXPECT_GT(Count(kAtStart, 271, 81, 89, 29, kText), 5) << "120";
  EXPECT_GT(Count(kAtStart, 71, 171, 199, 29, kText), 10) << "Flange";
  // The state column's list mark: a triangle pointing down at the cell's end.
  EXPECT_TRUE(Near(Pixel(kAtStart, 547, 93), kText));
  EXPECT_TRUE(Near(Pixel(kAtStart, 551, 97), kText));
  EXPECT_TRUE(Near(Pixel(kAtStart, 547, 97), kCellBk));
  // The grid table: its lines around the cells the page fills with widgets.
  for (const auto &p : {std::pair<int, int>{570, 100}, {650, 100}, {780, 100}, {600, 116}, {600, 224}, {700, 152}})
    EXPECT_TRUE(Near(Pixel(kAtStart, p.first, p.second), kGridTableLine)) << p.first << "," << p.second;
  EXPECT_TRUE(Near(Pixel(kAtStart, 571, 100), kGridTableBk));
  EXPECT_TRUE(Near(Pixel(kAtStart, 565, 100), kPage));
}

TEST_F(TablesDemo, TappedCellsGetAnEditBoxAndTheirKeypad) {
  ASSERT_EQ(status_, 0) << Read("log.txt");
  ASSERT_NE(Get(kTextCell), nullptr);
  ASSERT_NE(Get(kNumberCell), nullptr);
  // Product of batch 4 (x 70-269, y 170-199): the edit box over the cell,
  // the letters keypad (320 x 128) below it; nothing of them at the start.
  EXPECT_GT(Count(kTextCell, 72, 172, 196, 26, kWhite), 196 * 26 / 2) << "edit box";
  EXPECT_GT(Count(kTextCell, 70, 200, 320, 128, kWhite), 320 * 128 / 2) << "letters keypad";
  EXPECT_GT(Count(kTextCell, 320, 300, 68, 26, kWhite), 68 * 26 / 2) << "its right end";
  EXPECT_EQ(Count(kAtStart, 70, 170, 320, 158, kWhite), 0);
  EXPECT_TRUE(Near(Pixel(kTextCell, 25, 185), kSelect)) << "the row selected";
  // Quantity of batch 3 (x 270-359, y 140-169): the digits keypad (160 x
  // 160) below it, nothing of a wider layout beside.
  EXPECT_GT(Count(kNumberCell, 272, 142, 86, 26, kWhite), 86 * 26 / 2) << "edit box";
  EXPECT_GT(Count(kNumberCell, 270, 170, 160, 160, kWhite), 160 * 160 / 2) << "digits keypad";
  EXPECT_EQ(Count(kNumberCell, 432, 202, 128, 120, kWhite), 0) << "not the letters layout";
  EXPECT_EQ(Count(kNumberCell, 70, 202, 190, 120, kWhite), 0) << "the letters keypad closed with its edit";
}

std::string Sqlite3(const std::string &db, const std::string &sql) { return paneltest::SqliteTool(db, sql); }

TEST_F(TablesDemo, TypedValuesChosenStateAndTheNewBatchAreStored) {
  ASSERT_EQ(status_, 0) << Read("log.txt");
  if (access("/usr/bin/sqlite3", X_OK) != 0) GTEST_SKIP() << "sqlite3 tool missing";
  // "d" and Enter on batch 4's product; two backspaces, 7, 5 and Enter on
  // batch 3's quantity; "Running" from the list; "Add batch" from the
  // grid's inputs (the page script's Bearing, 90, 7, planned).
  EXPECT_EQ(Sqlite3(run_->File("root/extp/sqlite_db/opera.db"), "select * from batches order by id;"),
            "1,Pump housing,120,42.5,2\n"
            "2,Gear wheel,480,3.2,1\n"
            "3,Shaft,75,12.8,1\n"
            "4,Flanged,240,5.6,0\n"
            "5,Bearing,90,7.0,0\n");
  ASSERT_NE(Get(kAtEnd), nullptr);
  EXPECT_GT(Count(kAtEnd, 71, 201, 199, 29, kText), 10) << "the fifth row shown";
  EXPECT_TRUE(Near(Pixel(kAtEnd, 25, 145), kSelect)) << "batch 3 still selected";
  EXPECT_EQ(Count(kAtEnd, 70, 170, 360, 158, kWhite), 0) << "no edit box, keypad or list left open";
}

}  // namespace
