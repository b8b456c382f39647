// Alarm filters.
//
// 1. History modes 6-13 x order x range x time bounds x offset on a seeded
//    table, against a predicate written from the documented rules.
// 2. List modes 0-5 x order x range x time bounds x offset after scripted
//    events, against the script's own record of what happened.
// 3. Staleness is per filter; new parameters re-run; delete; accessors.
#include <sqlite3.h>

#include <algorithm>
#include <functional>

#include "runtime/sqlite_util.h"
#include "tests/alarms/alarm_fixture.h"

using namespace paneltest;

namespace {

// A time window passed to FilterAndSortAlarm as its from and to arguments; the name only labels
// failure messages.
struct Bounds {
  const char *name;
  uint32_t from, to;  // 0 = none
};

struct Expect {
  std::vector<AlarmEvent> rows;
};

// Compares the filter against the expected list position by position, so order matters as much as
// membership; a count mismatch is reported first, and for a differing entry only its occurrence
// times go into why.
bool SameEvents(const AlarmFilter *f, const std::vector<AlarmEvent> &want, std::string *why) {
  if (f->count != static_cast<int>(want.size())) {
    *why = "count " + std::to_string(f->count) + " want " + std::to_string(want.size());
    return false;
  }
  for (size_t i = 0; i < want.size(); ++i) {
    const AlarmEvent &a = f->entries[i], &b = want[i];
    if (a.occurTime != b.occurTime || a.alarmId != b.alarmId || a.state != b.state ||
        a.confirmTime != b.confirmTime || a.resetTime != b.resetTime) {
      *why = "entry " + std::to_string(i) + " time " + std::to_string(a.occurTime) + " want " +
             std::to_string(b.occurTime);
      return false;
    }
  }
  return true;
}

// Keeps, orders, skips and caps like a filter does.
std::vector<AlarmEvent> Window(std::vector<AlarmEvent> all, bool newestFirst, int offset, int capacity) {
  // Stable, so events with equal times keep their input order in either direction.
  std::stable_sort(all.begin(), all.end(), [&](const AlarmEvent &a, const AlarmEvent &b) {
    return newestFirst ? a.occurTime > b.occurTime : a.occurTime < b.occurTime;
  });
  std::vector<AlarmEvent> out;
  // A negative offset counts as 0, and copying stops at capacity: for 7 kept events, offset 3 and
  // capacity 5, entries 3 to 6 come out, 4 in all.
  for (size_t i = static_cast<size_t>(std::max(offset, 0)); i < all.size() && static_cast<int>(out.size()) < capacity; ++i)
    out.push_back(all[i]);
  return out;
}

const Bounds kBounds[] = {{"none", 0, 0}, {"from", 1105, 0}, {"to", 0, 1255}, {"both", 1105, 1255}};

}  // namespace

// ---- 1. History modes ---------------------------------------------------------

TEST_F(AlarmTest, history_modes_order_range_bounds_and_offset) {
  // Each alarm's type is id % 3, so ids 1 to 6 get types 1, 2, 0, 1, 2, 0; typeOf below repeats
  // that rule for the mode 6 predicate.
  std::vector<AlarmDef> defs;
  for (int id = 1; id <= 6; ++id)
    defs.push_back({id, {{"trigger", "2"}, {"type", std::to_string(id % 3)}, {"raddr", AddrText(Local(LOCAL_0X_BIT, id))}}});
  Start(6, defs);
  struct Row {
    AlarmEvent e;
    uint32_t dtime;
    int confneed;
  };
  std::vector<Row> rows;
  {
    // Rows go straight into alarmdata without the alarm loop, as eight positional values:
    // occurrence time, id, confirm flag, reset flag, confirm time, reset time, dtime and confneed.
    sqlite3 *db = getOperatelSqliteDB();
    panel::SqliteStmt st(db, "insert into alarmdata values(?,?,?,?,?,?,?,?);");
    for (int i = 0; i < 40; ++i) {
      Row r{};
      // For example, i = 12 gives time 1120, id 1, confirmed and reset, confirm time 1121, reset
      // time 1122, dtime 1122 and confneed 0.
      r.e.occurTime = 1000 + 10 * static_cast<uint32_t>(i);
      r.e.alarmId = static_cast<uint16_t>(1 + i % 6);
      int conf = i % 3 == 0, reset = i % 4 == 0;
      r.e.state = static_cast<uint16_t>((conf ? ALARM_STATE_CONFIRMED : 0) | (reset ? ALARM_STATE_RESET : 0));
      r.e.confirmTime = conf ? r.e.occurTime + 1 : 0;
      r.e.resetTime = reset ? r.e.occurTime + 2 : 0;
      r.dtime = r.e.occurTime + static_cast<uint32_t>(i % 5);
      r.confneed = i % 2;
      // The statement is reset before each new set of binds so that it can run again.
      st.Reset();
      st.Bind(1, static_cast<int64_t>(r.e.occurTime)).Bind(2, r.e.alarmId).Bind(3, conf).Bind(4, reset)
          .Bind(5, static_cast<int64_t>(r.e.confirmTime)).Bind(6, static_cast<int64_t>(r.e.resetTime))
          .Bind(7, static_cast<int64_t>(r.dtime)).Bind(8, r.confneed);
      ASSERT_TRUE(st.Exec());
      rows.push_back(r);
    }
  }
  auto typeOf = [](int id) { return id % 3; };
  struct Range {
    const char *name;
    int low, high;
  } ranges[] = {{"range", 1, 3}, {"types", 1, 2}, {"inverted", 3, 1}, {"negative", -1, 4}};
  // Modes 13 and 14 fall to the default case and keep every row whatever the range.
  for (int mode = 6; mode <= 14; ++mode)
    for (int order = 0; order <= 1; ++order)
      for (const Range &rg : ranges)
        for (const Bounds &b : kBounds)
          for (int offset : {0, 3}) {
            // Invalid means high below low or a negative low; every id then passes.
            bool valid = !(rg.high < rg.low || rg.low < 0);
            std::vector<AlarmEvent> keep;
            for (const Row &r : rows) {
              int id = r.e.alarmId;
              bool conf = r.e.state & ALARM_STATE_CONFIRMED, reset = r.e.state & ALARM_STATE_RESET;
              bool idIn = !valid || (id >= rg.low && id <= rg.high);
              bool ok;
              switch (mode) {
                // Only mode 6 tests the range against the alarm's type rather than its id.
                case 6: ok = conf && (!valid || (typeOf(id) >= rg.low && typeOf(id) <= rg.high)); break;
                case 7: ok = !conf && idIn; break;
                // Mode 8 keeps rows whose confneed column is 0, whatever their flags.
                case 8: ok = r.confneed == 0 && idIn; break;
                case 9: ok = reset && idIn; break;
                case 10: ok = !reset && idIn; break;
                case 11:
                case 12: ok = idIn; break;
                default: ok = true; break;
              }
              // History bounds compare dtime, not occurrence time; from is inclusive and to is
              // exclusive.
              if (b.from && r.dtime < b.from) ok = false;
              if (b.to && r.dtime >= b.to) ok = false;
              if (ok) keep.push_back(r.e);
            }
            // Order 0 means newest first; the capacity of 5 matches n passed in below.
            std::vector<AlarmEvent> want = Window(keep, order == 0, offset, 5);
            int n = 5;
            AlarmFilter *f = FilterAndSortAlarm(rg.low, rg.high, order, mode, b.from, b.to, offset, &n);
            std::string why;
            EXPECT_TRUE(SameEvents(f, want, &why))
                << "mode " << mode << " order " << order << " " << rg.name << " bounds " << b.name << " offset "
                << offset << ": " << why;
            // n goes in as the capacity and must come back as the number of entries the filter
            // holds.
            EXPECT_EQ(n, f->count);
            ReleaseFilter(f);
          }
}

// ---- 2. List modes ---------------------------------------------------------------

TEST_F(AlarmTest, list_modes_order_range_bounds_and_offset) {
  // Alarm i (1..30) rises at t0 + 10 i; every third is confirmed, all but
  // those with i % 4 == 1 clear again. Types are i % 4, "confirm" is i % 2.
  std::vector<AlarmDef> defs;
  // Each alarm has its own coil, 100 + i, so Step(i) sees only alarm i change.
  for (int i = 1; i <= 30; ++i)
    defs.push_back({i,
                    {{"trigger", "2"}, {"type", std::to_string(i % 4)}, {"confirm", std::to_string(i % 2)},
                     {"raddr", AddrText(Local(LOCAL_0X_BIT, 100 + i))}}});
  Start(30, defs);
  clock_.Advance(0);
  // The wall clock is pinned while the monotonic time is kept. Expected times are then read from
  // Now(), so the script also tracks the extra 1 and 2 second steps.
  PanelClockUseFake(1, PanelMonotonicMs(), 1000LL * 1000);  // wall clock at 1000 s
  std::vector<AlarmEvent> script;
  for (int i = 1; i <= 30; ++i) {
    AdvanceSeconds(10);
    AlarmEvent e{};
    e.occurTime = Now();
    e.alarmId = static_cast<uint16_t>(i);
    SetLocal0XRegister(100 + i, 1);
    ASSERT_EQ(Step(i), 'R');
    if (i % 3 == 0) {
      AdvanceSeconds(1);
      int n = 1;
      // Order 0 filters on type, and range 0 to 3 covers every i % 4, newest first; with n = 1
      // entry 0 is the alarm just raised.
      AlarmFilter *f = FilterAndSortAlarm(0, 3, 0, 0, 0, 0, 0, &n);
      ASSERT_EQ(getOcurrAlarmID(f, 0), i);
      ASSERT_EQ(setOcurrAlarmConfirmed(f, 0), 0);
      ReleaseFilter(f);
      e.state |= ALARM_STATE_CONFIRMED;
      e.confirmTime = Now();
    }
    // Alarms with i % 4 == 1 (1, 5, 9, ..., 29) stay active and never get a reset time.
    if (i % 4 != 1) {
      AdvanceSeconds(2);
      SetLocal0XRegister(100 + i, 0);
      ASSERT_EQ(Step(i), 'C');
      e.state |= ALARM_STATE_RESET;
      e.resetTime = Now();
    }
    script.push_back(e);
  }
  struct Range {
    const char *name;
    int low, high;
  } ranges[] = {{"all", 0, 100}, {"narrow", 1, 2}, {"numbers", 5, 17}, {"none", 3, 1}};
  // List bounds compare occurrence time and are inclusive at both ends, unlike the history bounds.
  const Bounds bounds[] = {{"none", 0, 0}, {"from", 1100, 0}, {"to", 0, 1250}, {"both", 1100, 1250}};
  for (int mode = 0; mode <= 5; ++mode)
    for (int order = 0; order <= 1; ++order)
      for (const Range &rg : ranges)
        for (const Bounds &b : bounds)
          for (int offset : {0, 2}) {
            std::vector<AlarmEvent> keep;
            for (const AlarmEvent &e : script) {
              int id = e.alarmId;
              int key = order == 0 ? id % 4 : id;  // class newest first, number oldest first
              if (key < rg.low || key > rg.high) continue;
              if (b.from && e.occurTime < b.from) continue;
              if (b.to && e.occurTime > b.to) continue;
              bool conf = e.state & ALARM_STATE_CONFIRMED, reset = e.state & ALARM_STATE_RESET;
              // Mode 3 keeps alarms whose "confirm" attribute is 0, which is i % 2 == 0.
              bool ok = mode == 0 || (mode == 1 && conf) || (mode == 2 && !conf) || (mode == 3 && id % 2 == 0) ||
                        (mode == 4 && reset) || (mode == 5 && !reset);
              if (ok) keep.push_back(e);
            }
            std::vector<AlarmEvent> want = Window(keep, order == 0, offset, 4);
            int n = 4;
            AlarmFilter *f = FilterAndSortAlarm(rg.low, rg.high, order, mode, b.from, b.to, offset, &n);
            std::string why;
            EXPECT_TRUE(SameEvents(f, want, &why)) << "mode " << mode << " order " << order << " " << rg.name
                                                   << " bounds " << b.name << " offset " << offset << ": " << why;
            ReleaseFilter(f);
          }
}

// ---- 3. Refresh, delete, accessors ---------------------------------------------------

TEST_F(AlarmTest, every_filter_sees_a_change_once) {
  Start(2, {{1, {{"trigger", "2"}, {"raddr", AddrText(Local(LOCAL_0X_BIT, 1))}}},
            {2, {{"trigger", "2"}, {"raddr", AddrText(Local(LOCAL_0X_BIT, 2))}}}});
  int n1 = 10, n2 = 10;
  AlarmFilter *a = FilterAndSortAlarm(0, 10, 0, 0, 0, 0, 0, &n1);
  AlarmFilter *b = FilterAndSortAlarm(0, 10, 0, 0, 0, 0, 0, &n2);
  // -1 means nothing changed since this filter last ran.
  EXPECT_EQ(RefreshFilter(a), -1);
  SetLocal0XRegister(1, 1);
  AlarmLoopCheck();
  // Each filter keeps its own record of the last change it saw, so a refresh of one leaves the
  // other stale.
  EXPECT_EQ(RefreshFilter(a), 1);
  EXPECT_EQ(RefreshFilter(b), 1) << "the first refresh must not hide the change from the second filter";
  EXPECT_EQ(RefreshFilter(a), -1);
  EXPECT_EQ(RefreshFilter(b), -1);
  SetLocal0XRegister(2, 1);
  AlarmLoopCheck();
  // RefreshFilter2 re-runs with the parameters given and returns the new count, here alarms 1 and
  // 2.
  EXPECT_EQ(RefreshFilter2(b, 0, 10, 0, 0, 0), 2);
  EXPECT_EQ(RefreshFilter2(b, 0, 10, 0, 0, 0), -1);
  EXPECT_EQ(RefreshFilter2(b, 0, 10, 0, 0, 1), 1) << "a new offset re-runs without an alarm change";
  // Offset 1 on the newest-first list of alarms 2 and 1 leaves alarm 1 at entry 0.
  EXPECT_EQ(getOcurrAlarmID(b, 0), 1);
  ReleaseFilter(a);
  ReleaseFilter(b);
}

TEST_F(AlarmTest, delete_removes_the_entry_from_filter_and_list) {
  // Only alarm 2 carries a type, confirm and atext, so the accessors below can tell its entry
  // apart.
  Start(3, {{1, {{"trigger", "2"}, {"raddr", AddrText(Local(LOCAL_0X_BIT, 1))}}},
            {2, {{"trigger", "2"}, {"atext", "4"}, {"type", "9"}, {"confirm", "1"}, {"raddr", AddrText(Local(LOCAL_0X_BIT, 2))}}},
            {3, {{"trigger", "2"}, {"raddr", AddrText(Local(LOCAL_0X_BIT, 3))}}}});
  // One pass per rise, one second apart, gives distinct times; with order 1 the list reads 1, 2,
  // 3.
  for (int i = 1; i <= 3; ++i) {
    SetLocal0XRegister(i, 1);
    AlarmLoopCheck();
    AdvanceSeconds(1);
  }
  int n = 10;
  AlarmFilter *f = FilterAndSortAlarm(0, 100, 1, 0, 0, 0, 0, &n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(getOcurrAlarmType(f, 1), 9);
  EXPECT_EQ(getOcurrAlarmConfirm(f, 1), 1);
  EXPECT_STREQ(getOcurrAlarmText(f, 1), " ");  // no symbol table loaded
  // Deleting entry 1 (alarm 2) removes it from both the filter and the in-memory list, and the
  // later entry moves down to index 1.
  EXPECT_EQ(deleteAlarmRecord(f, 1), 1);
  EXPECT_EQ(f->count, 2);
  EXPECT_EQ(getOcurrAlarmID(f, 1), 3);
  std::vector<AlarmEvent> list = List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].alarmId, 1);
  EXPECT_EQ(list[1].alarmId, 3);
  // Index 5 is past the remaining count of 2.
  EXPECT_EQ(deleteAlarmRecord(f, 5), -1);
  // Out of range: 0, or -1 for the number and the actions.
  EXPECT_EQ(getOcurrAlarmID(f, 2), -1);
  EXPECT_EQ(getOcurrAlarmTime(f, -1), 0u);
  EXPECT_EQ(getOcurrAlarmType(f, 7), 0);
  EXPECT_EQ(getOcurrAlarmText(f, 7), nullptr);
  EXPECT_EQ(resetOcurrAlarm(f, 9), -1);
  EXPECT_EQ(setOcurrAlarmConfirmed(f, 9), -1);
  // A null filter reports zero records.
  EXPECT_EQ(getAlarmFilterRecordNum(nullptr), 0);
  ReleaseFilter(f);
}
