// List views over seeded stores, through the widget harness on a 16-bit
// screen:
// 1. Alarms: history rows and the current list -> rows and cells in the
//    list's date and time formats; confirmation and deletion by key; paging
//    through 2,500 history records in windows of 1,000 by dragging.
// 2. Recipes, samples and operation records -> rows and cells; recipe
//    deletion by key; the change poll.
// 3. Painting: header, grid, selection and background pixels; default column
//    widths; the header row never selects; a zero row height; fonts made once
//    per style.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "runtime/panelcore.h"
#include "runtime/services/alarms.h"
#include "runtime/services/operation_records.h"
#include "runtime/services/recipes.h"
#include "runtime/services/sampling.h"
#include "runtime/sqlite_util.h"
#include "windowing/controls/sdl_scrollbar.h"
#include "tests/lists/lists_fixture.h"

using namespace liststest;

namespace {

// History rows: occurrence time, alarm number, confirmed, reset, confirm and
// reset times.
void SeedHistory(const std::vector<AlarmEvent> &rows) {
  // ASSERT_NE returns from this void helper if there is no database, before any SQL runs.
  sqlite3 *db = getOperatelSqliteDB();
  ASSERT_NE(db, nullptr);
  // All inserts run in one transaction. The inner block destroys the statement before the commit.
  sqlite3_exec(db, "begin;", nullptr, nullptr, nullptr);
  {
    panel::SqliteStmt st(db, "insert into alarmdata values(?,?,?,?,?,?,?,?);");
    for (const AlarmEvent &e : rows) {
      st.Reset();
      // Confirmed and reset are stored as 0 or 1 from the state bits. Column 7 repeats the
      // occurrence time, and column 8 is always 1.
      st.Bind(1, static_cast<int64_t>(e.occurTime)).Bind(2, e.alarmId).Bind(3, (e.state & ALARM_STATE_CONFIRMED) ? 1 : 0)
          .Bind(4, (e.state & ALARM_STATE_RESET) ? 1 : 0).Bind(5, static_cast<int64_t>(e.confirmTime))
          .Bind(6, static_cast<int64_t>(e.resetTime)).Bind(7, static_cast<int64_t>(e.occurTime)).Bind(8, 1);
      ASSERT_TRUE(st.Exec());
    }
  }
  sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr);
}

std::vector<ParamDef> AlarmParams(const char *history, const char *flags) {
  // Type range 0 to 10 and all eight alarm columns, each with its own width.
  return {ParamDef{"typestart", "0"}, ParamDef{"typeend", "10"}, ParamDef{"history", history},
          ParamDef{"flags", flags}, ParamDef{"items", "0,1,2,3,4,5,6,7"},
          ParamDef{"iwidth", "40,90,60,60,60,90,40,40"}};
}

}  // namespace

// ---- 1. Alarms ----

TEST_F(Lists, AlarmHistoryRowsShowCellsInTheListsFormats) {
  // t0 is 14:07:09 on the 5th and t1 is 08:30:00 on the 6th. Alarm 2 is confirmed 60 s after t0,
  // giving an acknowledgement at 14:08:09; alarm 3 is confirmed and reset.
  const uint32_t t0 = Utc(2024, 3, 5, 14, 7, 9), t1 = Utc(2024, 3, 6, 8, 30, 0);
  SeedHistory({AlarmEvent{t0, 2, ALARM_STATE_CONFIRMED, t0 + 60, 0},
               AlarmEvent{t1, 3, ALARM_STATE_CONFIRMED | ALARM_STATE_RESET, t1 + 5, t1 + 3600}});
  // Each case holds a flags text and the expected cells: row 1's date, time and acknowledgement
  // time, and row 0's time.
  struct Case {
    const char *flags;
    const char *date0, *time0, *ack0, *time1;
  } cases[] = {
      {"13000004", "2024/03/05", "14:07", "14:08", "08:30"},        // date 3, time 1 (the edge case)
      {"00000004", "03/05/24", "14:07:09", "14:08:09", "08:30:00"},  // month/day/year, h:m:s
      {"01000004", "05/03/24", "14:07:09", "14:08:09", "08:30:00"},  // day/month/year
      {"22000004", "05.03.24", "05:14:07", "05:14:08", "06:08:30"},  // day.month.year, day:hour:minute
      {"30000004", "03/05/24", "14", "14", "08"},                    // hour only
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.flags);
    // A fresh list is made for each case. Its date and time formats come from the flags alone.
    HSDLWND w = Make(List(0, 8, AlarmParams("2", c.flags)), HMI_LISTVIEW_ALARM_CLASS);
    EXPECT_EQ(State(w).records, 2);
    // Newest first: row 0 is the reset alarm 3 of the 6th, row 1 alarm 2.
    EXPECT_EQ(Cell(w, 0, 0), "3");
    EXPECT_EQ(Cell(w, 1, 0), "2");
    EXPECT_EQ(Cell(w, 1, 1), c.date0);
    EXPECT_EQ(Cell(w, 1, 2), c.time0);
    EXPECT_EQ(Cell(w, 1, 3), c.ack0);
    EXPECT_EQ(Cell(w, 1, 4), "<none>") << "never reset: no reset time";
    EXPECT_EQ(Cell(w, 0, 2), c.time1);
    EXPECT_EQ(Cell(w, 1, 5), "Fan stop");
    EXPECT_EQ(Cell(w, 0, 5), "Door open");
    EXPECT_EQ(Cell(w, 2, 0), "<none>") << "outside the records";
    EXPECT_EQ(Header(w, 0), "No.");
    EXPECT_EQ(Header(w, 5), "Text");
    // The window is destroyed and the loop drained, so the next case starts with no list left
    // over.
    SDL_DestoryWindow(w);
    RunUntilIdle();
  }
}

TEST_F(Lists, CurrentAlarmIsConfirmedByDownAndDeletedByDelete) {
  // Bit 502 is alarm 2's trigger register, so the next check makes alarm 2 current.
  SetLocal0XRegister(502, 1);
  AlarmLoopCheck();
  ASSERT_TRUE(getAlarmStateFlags(2) & ALARM_FLAG_ACTIVE);
  // Down confirms (flags bit 8); the header row shifts records down by one.
  HSDLWND w = Make(List(1, 8, AlarmParams("0", "104")), HMI_LISTVIEW_EVENT_CLASS);
  ASSERT_EQ(State(w).records, 1);
  EXPECT_EQ(Cell(w, 0, 0), "2");
  EXPECT_EQ(Cell(w, 0, 3), "<none>");
  // With 20-pixel rows, y 30 falls in row 1, the first row below the header.
  Touch(20, 30);  // row 1 = record 0
  EXPECT_EQ(State(w).selRow, 1);
  Key(w, LISTKEY_DOWN);
  // The poll reloads the list so that the confirmation time becomes visible.
  Poll(w);
  EXPECT_NE(Cell(w, 0, 3), "<none>") << "confirmed: a confirmation time";
  // Without bit 4, Delete is no action.
  Key(w, LISTKEY_DELETE);
  EXPECT_EQ(State(w).records, 1);
  SDL_DestoryWindow(w);
  RunUntilIdle();
  // Flags "14" in place of "104": Delete now removes the alarm, and Down only refreshes.
  w = Make(List(1, 8, AlarmParams("0", "14")), HMI_LISTVIEW_EVENT_CLASS);
  Touch(20, 30);
  Key(w, LISTKEY_DOWN);  // without bit 8 only a refresh
  EXPECT_EQ(State(w).records, 1);
  Key(w, LISTKEY_DELETE);
  EXPECT_EQ(State(w).records, 0);
  EXPECT_EQ(Cell(w, 0, 0), "<none>");
}

TEST_F(Lists, ReturnFiltersAlarmsByTheTimeRegisters) {
  // Five alarms an hour apart from 10:00, with numbers cycling 1, 2, 3, 1, 2.
  const uint32_t t0 = Utc(2024, 3, 5, 10, 0, 0);
  std::vector<AlarmEvent> rows;
  for (uint32_t i = 0; i < 5; ++i) rows.push_back(AlarmEvent{t0 + 3600 * i, static_cast<uint16_t>(1 + i % 3), 0, 0, 0});
  SeedHistory(rows);
  std::vector<ParamDef> p = AlarmParams("2", "10");
  // Each time is a 32-bit value over two 16-bit registers, so start and end sit at 600 and 602.
  p.push_back(ParamDef{"stime", AddrText(Local(LOCAL_4X_U16, 600))});
  p.push_back(ParamDef{"etime", AddrText(Local(LOCAL_4X_U16, 602))});
  HSDLWND w = Make(List(0, 8, p), HMI_LISTVIEW_ALARM_CLASS);
  EXPECT_EQ(State(w).records, 5);
  const uint32_t from = t0 + 3600, to = t0 + 3 * 3600;
  SetRegisterValue(Local(LOCAL_4X_U16, 600), 2, &from, 4);
  SetRegisterValue(Local(LOCAL_4X_U16, 602), 2, &to, 4);
  // Return applies the times now in the registers. Before it, all five records are listed.
  Key(w, LISTKEY_RETURN);
  EXPECT_EQ(State(w).records, 2) << "from 11:00 up to, not including, 13:00";
  // Newest first, so 12:00 comes before 11:00.
  EXPECT_EQ(Cell(w, 0, 2), "12:00:00");
  EXPECT_EQ(Cell(w, 1, 2), "11:00:00");
}

TEST_F(Lists, AlarmFilterModesFollowFilterAndHistory) {
  const struct {
    int filter, history, mode;
  } cases[] = {{0, 1, 11}, {3, 1, 8}, {9, 1, 12}, {2, 2, 12}, {4, 0, 4}, {-3, 0, 0}, {20, 0, 12}};
  for (const auto &c : cases) EXPECT_EQ(getAlarmSource(c.filter, c.history), c.mode) << c.filter << "," << c.history;
}

// 2,500 history records, one a second, newest first: the record at the top of
// the view is always (window start + top row), and its time names it.
TEST_F(Lists, DraggingPagesThroughThousandRecordWindows) {
  const uint32_t base = Utc(2024, 1, 1, 0, 0, 0);
  std::vector<AlarmEvent> rows;
  for (uint32_t i = 0; i < 2500; ++i) rows.push_back(AlarmEvent{base + i, static_cast<uint16_t>(1 + i % 3), 0, 0, 0});
  SeedHistory(rows);
  HSDLWND w = Make(List(0, 8, AlarmParams("2", "0")), HMI_LISTVIEW_ALARM_CLASS);
  ASSERT_EQ(State(w).records, LISTVIEW_WINDOW_RECORDS);
  // Row height is 20, so the top record is the window start plus yoff / 20; for example, window
  // start 1000 and yoff 60 give record 1003.
  auto topRecord = [&](const HMIListViewState &s) { return s.firstRecord + s.yoff / 20; };
  auto timeOf = [&](int match) {  // newest first: match k is record 2499 - k
    char b[16];
    // Seconds since midnight give the clock time, since base is midnight. Example: match 0 is base
    // + 2499, which is 00:41:39.
    const uint32_t t = base + static_cast<uint32_t>(2499 - match);
    snprintf(b, sizeof b, "%02u:%02u:%02u", (t / 3600) % 24, (t / 60) % 60, t % 60);
    return std::string(b);
  };
  int pages = 0, lastFirst = 0, steps = 0;
  // The loop is capped at 400 drags. Each one moves the view up 200 pixels, which is ten rows,
  // until a drag moves less than that at the end of the list.
  for (; steps < 400; ++steps) {
    const HMIListViewState before = State(w);
    Drag(100, 210, 10);  // 200 pixels: ten rows further
    const HMIListViewState s = State(w);
    // Counts every drag that moves the window of loaded records.
    if (s.firstRecord != lastFirst) ++pages, lastFirst = s.firstRecord;
    const int top = topRecord(s);
    // Cell rows count from the window start, so the top record's index within the window is top -
    // firstRecord.
    ASSERT_EQ(Cell(w, top - s.firstRecord, 2), timeOf(top)) << "step " << steps;
    ASSERT_LE(top, topRecord(before) + 10) << "step " << steps;
    if (top < topRecord(before) + 10) break;  // the end of the list stopped the drag
    ASSERT_EQ(top, topRecord(before) + 10) << "step " << steps << ": no record skipped or repeated";
  }
  const int last = topRecord(State(w));
  Drag(100, 210, 10);
  EXPECT_EQ(topRecord(State(w)), last) << "nothing beyond the oldest record";
  const HMIListViewState end = State(w);
  EXPECT_GE(pages, 2) << "two window moves to reach 2,500";
  // The last window ends at the oldest record, the 2,500th.
  EXPECT_EQ(end.firstRecord + end.records, 2500);
  EXPECT_EQ(Cell(w, end.records - 1, 2), timeOf(2499)) << "the oldest record is the last";
  // And all the way back up to the newest.
  for (int k = 0; k < 400 && (State(w).firstRecord > 0 || State(w).yoff > 0); ++k) {
    const int before = topRecord(State(w));
    Drag(100, 10, 210);
    const HMIListViewState s = State(w);
    ASSERT_EQ(Cell(w, topRecord(s) - s.firstRecord, 2), timeOf(topRecord(s)));
    // Each drag moves up ten records, stopping at record 0.
    ASSERT_EQ(topRecord(s), std::max(0, before - 10));
  }
  EXPECT_EQ(State(w).firstRecord, 0);
  EXPECT_EQ(Cell(w, 0, 2), timeOf(0));
}

// ---- 2. Recipes, samples, operation records ----

TEST_F(Lists, RecipeRecordsShowFormattedItemsAndDeleteSelectsAndDeletes) {
  const struct {
    int16_t flour;
    float water;
  } records[] = {{500, 0.25f}, {750, 1.5f}, {1000, 2.75f}};
  for (const auto &r : records) {
    // Items 0 and 1 of recipe database 0 take the int16_t flour and the float water.
    SetRegisterValue(HmiMakeAddress(HMI_DEVICE_RECIPE, 0, 0), 1, &r.flour, 2);
    SetRegisterValue(HmiMakeAddress(HMI_DEVICE_RECIPE, 0, 1), 2, &r.water, 4);
    const int16_t append = 1;
    // Writing 1 to the command item adds the values as a record; the assertion below counts three.
    SetRegisterValue(HmiMakeAddress(HMI_DEVICE_RECIPE, 0, RECIPE_ITEM_COMMAND), 1, &append, 2);
  }
  ASSERT_EQ(GetRecipeDBRecordNumber(0), 3);
  HSDLWND w = Make(List(2, 2, {ParamDef{"recipe", "1"}, ParamDef{"items", "1,2"}, ParamDef{"format", "%05d,%.2f"},
                               ParamDef{"flags", "4"}}),
                   HMI_LISTVIEW_RECIPE_CLASS);
  EXPECT_EQ(State(w).records, 3);
  EXPECT_EQ(Header(w, 0), "flour");
  EXPECT_EQ(Header(w, 1), "water");
  // The formats are applied per column: 750 becomes "00750" and 1.5 becomes "1.50".
  EXPECT_EQ(Cell(w, 1, 0, 0), "00750");
  EXPECT_EQ(Cell(w, 1, 1, 1), "1.50");
  EXPECT_EQ(Cell(w, 2, 1, 1), "2.75");
  // y 50 is row 2, so the second record, 750, is selected and then deleted.
  Touch(20, 50);  // row 2 = record 1
  Key(w, LISTKEY_DELETE);
  EXPECT_EQ(GetRecipeDBRecordNumber(0), 2);
  EXPECT_EQ(State(w).records, 2);
  EXPECT_EQ(Cell(w, 0, 0, 0), "00500");
  EXPECT_EQ(Cell(w, 1, 0, 0), "01000");
}

TEST_F(Lists, SampleHistoryRowsNewestFirstWithChannelsAndHeaders) {
  const int a[3] = {11, 22, 33}, b[3] = {-5, 7, 9};
  for (int k = 0; k < 3; ++k) {
    SetLocal4X16Register(400, a[k]);
    SetLocal4X16Register(401, b[k]);
    // Twenty 50-ms steps make 1,000 ms, group 1's sampling period, so each pass of k adds one
    // record.
    for (int i = 0; i < 20; ++i) {
      clock_.Advance(50);
      HMISamplePeriodLoop();
    }
  }
  HSDLWND w = Make(List(3, 5, {ParamDef{"sampid", "1"}, ParamDef{"items", "0,1,2,3,4"},
                               ParamDef{"format", "%d,%d,%d,%d,[%d]"}}),
                   HMI_LISTVIEW_SAMPLE_CLASS);
  ASSERT_EQ(State(w).records, 3);
  // The number column counts rows from 1, while the values run newest first.
  EXPECT_EQ(Cell(w, 0, 0), "000001");
  EXPECT_EQ(Cell(w, 2, 0), "000003");
  EXPECT_EQ(Cell(w, 0, 3, 3), "33") << "newest record first";
  EXPECT_EQ(Cell(w, 0, 4, 4), "[9]");
  EXPECT_EQ(Cell(w, 2, 3, 3), "11");
  EXPECT_EQ(Cell(w, 0, 1), "01/01/26");
  EXPECT_EQ(Cell(w, 3, 3, 3), "<none>");
  EXPECT_EQ(Header(w, 0), "Nr");
  EXPECT_EQ(Header(w, 2), "Clock");
  // Group 1 has no description, so the header is symbol 34 followed by a two-digit channel number.
  EXPECT_EQ(Header(w, 3), "K01") << "no description: symbol 34 and the channel number";
  EXPECT_EQ(Header(w, 4), "K02");
  // The poll shows new records; F5 reloads up to now as well.
  auto sample = [&](int v) {
    SetLocal4X16Register(400, v);
    for (int i = 0; i < 20; ++i) {
      clock_.Advance(50);
      HMISamplePeriodLoop();
    }
  };
  // The poll picks up the new record, and F5 also reloads up to the present.
  sample(44);
  Poll(w);
  EXPECT_EQ(State(w).records, 4);
  EXPECT_EQ(Cell(w, 0, 3, 3), "44");
  sample(55);
  Key(w, LISTKEY_F5);
  EXPECT_EQ(State(w).records, 5);
  EXPECT_EQ(Cell(w, 0, 3, 3), "55");
}

TEST_F(Lists, SampleListOverTwoGroupsShowsOneGroupPerColumn) {
  for (int k = 1; k <= 2; ++k) {
    // Both groups are sampled each period: group 1 with 10 and 20, group 2 with 100 and 200.
    SetLocal4X16Register(400, 10 * k);
    SetLocal4X16Register(410, 100 * k);
    for (int i = 0; i < 20; ++i) {
      clock_.Advance(50);
      HMISamplePeriodLoop();
    }
  }
  HSDLWND w = Make(List(3, 5, {ParamDef{"sampid", "1,2"}, ParamDef{"items", "0,1,2,3,4"}}), HMI_LISTVIEW_SAMPLE_CLASS);
  ASSERT_EQ(State(w).records, 2);
  // Newest first: row 0 holds the second period's values.
  EXPECT_EQ(Cell(w, 0, 3, 3), "20") << "group 1's first channel";
  EXPECT_EQ(Cell(w, 0, 4, 4), "200") << "group 2's first channel";
  EXPECT_EQ(Cell(w, 1, 4, 4), "100");
  EXPECT_EQ(Cell(w, 0, 5, 4), "<none>") << "no third group";
  // Group 2's description is symbol 6.
  EXPECT_EQ(Header(w, 4), "Fan stop") << "group 2's description";
}

TEST_F(Lists, OperationRecordsRowsAndTheChangePoll) {
  // The enable command in local 4X register 100 takes effect in the next control loop, before
  // anything is saved.
  SetLocal4X16Register(100, OPCMD_ENABLE);
  OperationCtrlLoop();
  ASSERT_EQ(SaveOperationInfo(Local(LOCAL_4X_U16, 300), 5, 12, 40, 3), 0);
  // The clock moves two seconds between the two saves.
  clock_.Advance(2000);
  ASSERT_EQ(SaveOperationInfo(Local(LOCAL_4X_U16, 301), 6, 13, 41, 4), 0);
  HSDLWND w = Make(List(4, 8, {ParamDef{"storage", "0"}, ParamDef{"items", "0,1,2,3,4,5,6,7"}}),
                   HMI_LISTVIEW_OPSAVE_CLASS);
  EXPECT_EQ(State(w).records, 2);
  EXPECT_EQ(CheckOpRecordChanged(), -1) << "painting marks the records as seen";
  // Every cell must equal the record text returned by the store for the same row and item.
  for (int row = 0; row < 2; ++row)
    for (int item = 0; item < 8; ++item) {
      char want[128] = {0};
      ASSERT_GE(GetOperationRecordInfo(row, 0, item, want, sizeof want), 0);
      EXPECT_EQ(Cell(w, row, item), want) << row << "," << item;
    }
  EXPECT_EQ(Cell(w, 1, OPFIELD_PAGE), "page:006") << "the cache in saving order";
  EXPECT_EQ(Header(w, 2), "Op2");
  // A third save leaves the list at two records until the poll runs.
  ASSERT_EQ(SaveOperationInfo(Local(LOCAL_4X_U16, 302), 7, 14, 42, 3), 0);
  EXPECT_EQ(State(w).records, 2);
  Poll(w);
  EXPECT_EQ(State(w).records, 3);
}

TEST_F(Lists, SourcesOutsideTheTableGiveAnEmptyList) {
  // The sources 6, -1 and 99 get no provider. Touching and Delete must still be handled with no
  // provider present.
  for (const char *src : {"6", "-1", "99"}) {
    HSDLWND w = Make(List(std::atoi(src), 2, {}));
    EXPECT_EQ(HMIListViewProvider(w), nullptr);
    EXPECT_EQ(State(w).records, 0);
    Touch(20, 30);
    Key(w, LISTKEY_DELETE);
    SDL_DestoryWindow(w);
    RunUntilIdle();
  }
  // A sample list over a group that does not exist fails its provider.
  EXPECT_EQ(HMIListViewProvider(Make(List(3, 2, {ParamDef{"sampid", "7"}}))), nullptr);
}

// ---- 3. Painting ----

namespace {
// Colours as 0xRRGGBB. Each is compared after On16, since the 16-bit screen drops low bits.
constexpr uint32_t kBk = 0xFFFFFF, kHead = 0x00FC00, kBorder = 0x0000F8, kSelect = 0xF80000;

WidgetDef GridList(const char *lineh) {
  // Operation records (source 4) with three columns, a 2-pixel pen and flags 7. Two widths are
  // given for the three columns. Tests replace entry 8, iwidth, by its index, so the order of
  // these parameters matters.
  WidgetDef d;
  d.hasBackground = true;
  d.bkColor = kBk;
  d.params = {ParamDef{"source", "4"},       ParamDef{"itemnum", "3"},          ParamDef{"lineh", lineh},
              ParamDef{"wpen", "2"},         ParamDef{"flags", "7"},            ParamDef{"border", "FF0000F8"},
              ParamDef{"hcolor", "FF00FC00"}, ParamDef{"select", "FFF80000"},   ParamDef{"iwidth", "100,60"},
              ParamDef{"storage", "0"},      ParamDef{"items", "0,1,2"}};
  return d;
}
}  // namespace

TEST_F(Lists, GridHeaderSelectionAndBackgroundPixels) {
  SetLocal4X16Register(100, OPCMD_ENABLE);
  OperationCtrlLoop();
  for (int i = 0; i < 5; ++i) ASSERT_EQ(SaveOperationInfo(Local(LOCAL_4X_U16, 300 + i), 1, i, 40, 3), 0);
  WidgetDef d = GridList("20");
  d.font = Font(12);
  HSDLWND w = Make(d);
  // The header row covers y 0 to 19, with the 2-pixel line just below it.
  EXPECT_EQ(Pixel(4, 3), On16(kHead)) << "header row";
  EXPECT_EQ(Pixel(50, 20), On16(kBorder)) << "line under the header";
  // The second row boundary covers y 40 and 41.
  EXPECT_EQ(Pixel(50, 41), On16(kBorder)) << "row boundary, two pixels";
  EXPECT_EQ(Pixel(50, 42), On16(kBk));
  EXPECT_EQ(Pixel(100, 50), On16(kBorder)) << "first column boundary";
  // Widths 100 and 60 put the third column's left edge at 160. Its right boundary at 241 shows
  // that the third column, which has no width given, is 80 pixels wide.
  EXPECT_EQ(Pixel(241, 50), On16(kBorder)) << "the third column is 80 pixels wide";
  EXPECT_EQ(Pixel(238, 50), On16(kBk));
  EXPECT_EQ(Pixel(4, 50), On16(kBk)) << "nothing selected yet";
  // y 50 is row 2, which is record 1.
  Touch(4, 50);  // row 2: record 1
  EXPECT_EQ(State(w).selRow, 2);
  EXPECT_EQ(State(w).selCol, 0);
  EXPECT_EQ(Pixel(4, 50), On16(kSelect));
  EXPECT_EQ(Pixel(4, 70), On16(kBk));
  // The header row never selects.
  Touch(250, 10);
  EXPECT_EQ(State(w).selRow, 2);
  EXPECT_EQ(State(w).selCol, 0);
  // Six rows fit the data area: the Right key has nothing to scroll.
  Key(w, LISTKEY_RIGHT);
  EXPECT_EQ(State(w).yoff, 0);
}

TEST_F(Lists, KeysAndScrollBarsMoveTheView) {
  SetLocal4X16Register(100, OPCMD_ENABLE);
  OperationCtrlLoop();
  // Thirty records at three 200-pixel columns overflow the list in both directions.
  for (int i = 0; i < 30; ++i) ASSERT_EQ(SaveOperationInfo(Local(LOCAL_4X_U16, 300 + i), 1, i, 40, 3), 0);
  WidgetDef d = GridList("20");
  d.params[8] = ParamDef{"iwidth", "200,200,200"};
  HSDLWND w = Make(d);
  ASSERT_EQ(State(w).records, 30);
  Key(w, LISTKEY_RIGHT);
  // The first Right scrolls 204 pixels; 224 - 20 is a page less one row.
  EXPECT_EQ(State(w).yoff, 224 - 20) << "a page less one row";
  Key(w, LISTKEY_RIGHT);
  Key(w, LISTKEY_RIGHT);
  // The header plus 30 rows make 620 pixels, so the largest offset is 620 - 224 = 396.
  EXPECT_EQ(State(w).yoff, 20 * 31 - 224) << "clamped at the last row";
  Key(w, LISTKEY_LEFT);
  Key(w, LISTKEY_LEFT);
  Key(w, LISTKEY_LEFT);
  EXPECT_EQ(State(w).yoff, 0);
  ScrollBarInfo bar{};
  bar.pos = 100;
  // The high 16 bits of wparam name the scroll bar and the low bits carry the change notification.
  // lparam points at its info, whose pos becomes the offset.
  SDL_SendMessage(w, SDL_MSG_NOTIFY, (static_cast<SDL_WPARAM>(LISTVIEW_VSCROLL_ID) << 16) | SDL_SBN_CHANGED,
                  reinterpret_cast<SDL_LPARAM>(&bar));
  EXPECT_EQ(State(w).yoff, 100);
  bar.pos = 50;
  SDL_SendMessage(w, SDL_MSG_NOTIFY, (static_cast<SDL_WPARAM>(LISTVIEW_HSCROLL_ID) << 16) | SDL_SBN_CHANGED,
                  reinterpret_cast<SDL_LPARAM>(&bar));
  EXPECT_EQ(State(w).xoff, 50);
  RunUntilIdle();
  // The boundary at x 200 is drawn at 150 after the 50-pixel horizontal offset.
  EXPECT_EQ(Pixel(150, 150), On16(kBorder)) << "the column boundary at 200 moved left by 50";
  // Dragging up past the top stops there.
  Drag(150, 20, 220);
  EXPECT_EQ(State(w).yoff, 0);
}

TEST_F(Lists, ZeroRowHeightDrawsNoRowsAndNeverDivides) {
  SetLocal4X16Register(100, OPCMD_ENABLE);
  OperationCtrlLoop();
  ASSERT_EQ(SaveOperationInfo(Local(LOCAL_4X_U16, 300), 1, 1, 40, 3), 0);
  WidgetDef d = GridList("0");
  d.font = Font(12);
  HSDLWND w = Make(d);
  // Touch, drag and keys all run with a zero row height, and none of them selects a row.
  Touch(50, 50);
  Drag(50, 200, 10);
  for (int key : {LISTKEY_RIGHT, LISTKEY_LEFT, LISTKEY_DOWN}) Key(w, key);
  EXPECT_EQ(State(w).selRow, -1);
  EXPECT_EQ(Pixel(4, 3), On16(kBk)) << "no header row of height 0";
  EXPECT_EQ(Pixel(100, 50), On16(kBorder)) << "the column grid is still drawn";
}

TEST_F(Lists, FontsAreMadeOncePerStyle) {
  SetLocal4X16Register(100, OPCMD_ENABLE);
  OperationCtrlLoop();
  for (int i = 0; i < 5; ++i) ASSERT_EQ(SaveOperationInfo(Local(LOCAL_4X_U16, 300 + i), 1, i, 40, 3), 0);
  WidgetDef d = GridList("20");
  d.font = Font(12);
  d.params.push_back(ParamDef{"istyle", "1240,1240,1640"});
  HSDLWND w = Make(d);
  // The two equal style entries share fonts. Two styles, each with a plain and a header font, make
  // four.
  EXPECT_EQ(State(w).styleFonts, 4) << "18 and 22 points, plain and for the header";
  // Five more repaints must reuse the fonts and not make new ones.
  for (int i = 0; i < 5; ++i) {
    SDL_InvalidateRect(w, nullptr, 1);
    RunUntilIdle();
  }
  EXPECT_EQ(State(w).styleFonts, 4);
}
