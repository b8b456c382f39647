// What a rise and a clear do, on the fake clock.
//
// 1. The retrigger hold after a manual reset and the 24-hour duplicate rule.
// 2. The list keeps the last 100 events.
// 3. Notify, counter and duration registers (saturating sums).
// 4. The beeper is shared: one alarm clearing never silences another; a
//    manual reset stops its alarm's beeping and clears its notify register.
// 5. History rows after a scripted sequence, read back with the sqlite3
//    program; WAL mode; one commit for all rows of a pass.
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "tests/alarms/alarm_fixture.h"
#include "tests/support/run_tool.h"

using namespace paneltest;

namespace {

const std::string kStart("\x5A\xA5\x03\x03\xFF\x05", 6);
const std::string kStop("\x5A\xA5\x03\x03\x00\x06", 6);

// Runs the sqlite3 program on a database; rows joined by '\n', columns by '|'.
std::string Sqlite3(const std::string &db, const std::string &query) {
  return paneltest::SqliteTool(db, query, "|");
}

AlarmDef StateOn(int number, HmiAddress coil, std::map<std::string, std::string> more = {}) {
  AlarmDef d{number, {{"trigger", "2"}, {"raddr", AddrText(coil)}}};
  for (auto &kv : more) d.attrs[kv.first] = kv.second;
  return d;
}

// Applies fn to the newest list entry of alarm id through a filter.
template <typename Fn>
int OnNewestEntry(int id, Fn fn) {
  int n = 100;
  AlarmFilter *f = FilterAndSortAlarm(id, id, 1, 0, 0, 0, 0, &n);
  int rc = n > 0 ? fn(f, n - 1) : -99;
  ReleaseFilter(f);
  return rc;
}

int Commits(void *counter) {
  ++*static_cast<int *>(counter);
  return 0;
}

}  // namespace

// ---- 1. Hold and duplicate rules --------------------------------------------

TEST_F(AlarmTest, manual_reset_holds_off_a_new_rise_for_tritime_seconds) {
  HmiAddress coil = Local(LOCAL_0X_BIT, 1);
  Start(1, {StateOn(1, coil, {{"tritime", "10"}, {"caddr", HexText(Local(LOCAL_4X_U16, 5))}})});
  SetLocal0XRegister(1, 1);
  EXPECT_EQ(Step(1), 'R');
  EXPECT_EQ(OnNewestEntry(1, resetOcurrAlarm), 0);
  EXPECT_FALSE(Active(1));
  EXPECT_TRUE(getAlarmStateFlags(1) & ALARM_FLAG_RESETHOLD);
  EXPECT_EQ(Step(1), '-');
  AdvanceSeconds(9);
  EXPECT_EQ(Step(1), '-');
  AdvanceSeconds(1);
  EXPECT_EQ(Step(1), 'R');
  EXPECT_FALSE(getAlarmStateFlags(1) & ALARM_FLAG_RESETHOLD);
  EXPECT_EQ(GetLocal4X16Register(5), 2);  // every rise counts
  EXPECT_EQ(List().size(), 1u);            // the unreset entry blocks a second one
}

TEST_F(AlarmTest, duplicate_rule_needs_a_reset_entry_or_24_hours) {
  HmiAddress coil = Local(LOCAL_0X_BIT, 1);
  Start(1, {StateOn(1, coil)});
  SetLocal0XRegister(1, 1);
  EXPECT_EQ(Step(1), 'R');
  AdvanceSeconds(5);
  SetLocal0XRegister(1, 0);
  EXPECT_EQ(Step(1), 'C');  // marks the entry reset
  SetLocal0XRegister(1, 1);
  AdvanceSeconds(5);
  EXPECT_EQ(Step(1), 'R');
  ASSERT_EQ(List().size(), 2u);  // previous entry was reset: a new one
  // A manual reset leaves the entry unreset: the next rise adds nothing...
  EXPECT_EQ(OnNewestEntry(1, resetOcurrAlarm), 0);
  EXPECT_EQ(Step(1), 'R');
  EXPECT_EQ(List().size(), 2u);
  // ...until that entry is 24 hours old.
  AdvanceSeconds(ALARM_DUPLICATE_WINDOW - 1);
  EXPECT_EQ(OnNewestEntry(1, resetOcurrAlarm), 0);
  EXPECT_EQ(Step(1), 'R');
  EXPECT_EQ(List().size(), 2u);
  AdvanceSeconds(1);
  EXPECT_EQ(OnNewestEntry(1, resetOcurrAlarm), 0);
  EXPECT_EQ(Step(1), 'R');
  std::vector<AlarmEvent> list = List();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.back().occurTime, Now());
}

// ---- 2. The list --------------------------------------------------------------

TEST_F(AlarmTest, event_101_pushes_out_the_oldest) {
  Start(1, {StateOn(1, Local(LOCAL_0X_BIT, 1))});
  uint32_t first = Now();
  for (int i = 0; i < 101; ++i) {
    SetLocal0XRegister(1, 1);
    ASSERT_EQ(Step(1), 'R');
    SetLocal0XRegister(1, 0);
    ASSERT_EQ(Step(1), 'C');
    AdvanceSeconds(1);
  }
  std::vector<AlarmEvent> list = List();
  ASSERT_EQ(list.size(), 100u);
  EXPECT_EQ(list.front().occurTime, first + 1);
  EXPECT_EQ(list.back().occurTime, first + 100);
  EXPECT_EQ(getAlarmEventCount(), 202u);
}

// ---- 3. Registers -------------------------------------------------------------

TEST_F(AlarmTest, notify_counter_and_duration_registers_follow_the_alarm) {
  HmiAddress coil = Local(LOCAL_0X_BIT, 1);
  Start(2, {StateOn(1, coil,
                    {{"naddr", AddrText(Local(LOCAL_4X_U16, 60), 2)}, {"notion", "1"}, {"notireset", "1"},
                     {"caddr", HexText(Local(LOCAL_4X_U16, 61))}, {"taddr", HexText(Local(LOCAL_4X_U16, 62))}}),
            StateOn(2, coil,
                    {{"naddr", AddrText(Local(LOCAL_4X_U16, 70))}, {"notion", "1"},
                     {"taddr", HexText(Local(LOCAL_4X_I32, 72))}})});
  SetLocal4X16Register(60, 0x0001);
  SetLocal4X16Register(62, 65530);  // 16-bit duration close to its limit
  SetLocal0XRegister(1, 1);
  AlarmLoopCheck();
  EXPECT_EQ(GetLocal4X16Register(60), 0x0005);  // bit 2 set, bit 0 kept
  EXPECT_EQ(GetLocal4X16Register(70), 1);
  EXPECT_EQ(GetLocal4X16Register(61), 1);
  AdvanceSeconds(10);
  SetLocal0XRegister(1, 0);
  AlarmLoopCheck();
  EXPECT_EQ(GetLocal4X16Register(60), 0x0001);  // notireset clears the bit
  EXPECT_EQ(GetLocal4X16Register(70), 1);       // no notireset: stays
  EXPECT_EQ(GetLocal4X16Register(62), 65535);   // saturates, never wraps
  EXPECT_EQ(GetRegisterIntValue(Local(LOCAL_4X_I32, 72), -1), 10u);
  int n = 10;
  AlarmFilter *f = FilterAndSortAlarm(1, 2, 1, 0, 0, 0, 0, &n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(getOcurrAlarmTimes(f, 0), 1u);
  EXPECT_EQ(getOcurrAlarmDuration(f, 0), 65535u);
  EXPECT_EQ(getOcurrAlarmDuration(f, 1), 10u);
  EXPECT_EQ(getOcurrAlarmTimes(f, 1), 0u);  // no counter register
  ReleaseFilter(f);
}

// ---- 4. Beeper ------------------------------------------------------------------

TEST_F(AlarmTest, beeper_sounds_while_any_beeping_alarm_is_active) {
  Start(2, {StateOn(1, Local(LOCAL_0X_BIT, 1), {{"beep", "1"}}),
            StateOn(2, Local(LOCAL_0X_BIT, 2), {{"beep", "1"}})});
  SetLocal0XRegister(1, 1);
  SetLocal0XRegister(2, 1);
  AlarmLoopCheck();
  EXPECT_EQ(BeeperFrame(), kStart);
  SetLocal0XRegister(1, 0);
  EXPECT_EQ(Step(1), 'C');
  EXPECT_EQ(BeeperFrame(), kStart) << "alarm 2 is still active";
  SetLocal0XRegister(2, 0);
  EXPECT_EQ(Step(2), 'C');
  EXPECT_EQ(BeeperFrame(), kStop);
}

TEST_F(AlarmTest, manual_reset_stops_beeping_and_clears_notify) {
  Start(1, {StateOn(1, Local(LOCAL_0X_BIT, 1),
                    {{"beep", "1"}, {"tritime", "100"}, {"naddr", AddrText(Local(LOCAL_0X_BIT, 9))}, {"notion", "1"}})});
  SetLocal0XRegister(1, 1);
  EXPECT_EQ(Step(1), 'R');
  EXPECT_EQ(GetLocal0XRegister(9), 1);
  EXPECT_EQ(BeeperFrame(), kStart);
  EXPECT_EQ(OnNewestEntry(1, resetOcurrAlarm), 0);
  EXPECT_EQ(BeeperFrame(), kStop);
  EXPECT_EQ(GetLocal0XRegister(9), 0);
  // A second reset or a clear after it does not unbalance the beeper.
  SetLocal0XRegister(1, 0);
  AlarmLoopCheck();
  EXPECT_EQ(BeeperFrame(), kStop);
}

// ---- 5. History -------------------------------------------------------------------

TEST_F(AlarmTest, history_rows_after_scripted_events) {
  HmiAddress c1 = Local(LOCAL_0X_BIT, 1), c2 = Local(LOCAL_0X_BIT, 2);
  Start(2, {StateOn(1, c1, {{"history", "1"}, {"confirm", "1"}}), StateOn(2, c2)});
  uint32_t t0 = Now();
  SetLocal0XRegister(1, 1);
  SetLocal0XRegister(2, 1);
  AlarmLoopCheck();  // rise of 1 (row) and 2 (no history flag)
  AdvanceSeconds(5);
  EXPECT_EQ(OnNewestEntry(1, setOcurrAlarmConfirmed), 0);
  AdvanceSeconds(2);
  SetLocal0XRegister(1, 0);
  AlarmLoopCheck();  // clear: reset row
  AdvanceSeconds(2);
  SetLocal0XRegister(1, 1);
  AlarmLoopCheck();  // new rise after a reset entry
  AdvanceSeconds(3);
  EXPECT_EQ(OnNewestEntry(1, resetOcurrAlarm), 0);
  auto row = [](uint32_t occ, int conf, int reset, uint32_t ct, uint32_t rt, uint32_t dt) {
    return std::to_string(occ) + "|1|" + std::to_string(conf) + "|" + std::to_string(reset) + "|" +
           std::to_string(ct) + "|" + std::to_string(rt) + "|" + std::to_string(dt) + "|1\n";
  };
  std::string expected = row(t0, 0, 0, 0, 0, t0) + row(t0, 1, 0, t0 + 5, 0, t0 + 5) +
                         row(t0, 0, 1, t0 + 5, t0 + 7, t0 + 7) + row(t0 + 9, 0, 0, 0, 0, t0 + 9) +
                         row(t0 + 9, 0, 1, 0, t0 + 12, t0 + 12);
  std::string db = root_.At(OPERATION_DB_FILE);
  EXPECT_EQ(Sqlite3(db, "select ourrtime,alarmid,confflag,resetflag,conftime,resettime,dtime,confneed "
                        "from alarmdata order by rowid;"),
            expected);
  EXPECT_EQ(Sqlite3(db, "pragma journal_mode;"), "wal\n");
  EXPECT_EQ(Sqlite3(db, "select alarmid, alarmtype from alarmdef order by alarmid;"), "1|0\n2|0\n");
}

TEST_F(AlarmTest, all_rows_of_a_pass_share_one_commit) {
  std::vector<AlarmDef> defs;
  for (int i = 1; i <= 50; ++i) defs.push_back(StateOn(i, Local(LOCAL_0X_BIT, 1), {{"history", "1"}}));
  Start(50, defs);
  int commits = 0;
  sqlite3_commit_hook(getOperatelSqliteDB(), Commits, &commits);
  SetLocal0XRegister(1, 1);
  EXPECT_EQ(AlarmLoopCheck(), 50);
  EXPECT_EQ(commits, 1);
  SetLocal0XRegister(1, 0);
  EXPECT_EQ(AlarmLoopCheck(), 50);
  EXPECT_EQ(commits, 2);
  EXPECT_EQ(AlarmLoopCheck(), 0);
  EXPECT_EQ(commits, 2);  // a quiet pass writes nothing
  sqlite3_commit_hook(getOperatelSqliteDB(), nullptr, nullptr);
  EXPECT_EQ(Sqlite3(root_.At(OPERATION_DB_FILE), "select count(*), sum(resetflag) from alarmdata;"), "100|50\n");
}

// Past January 2038: the event of an alarm raised on 2040-01-01 carries
// that time as an unsigned 32-bit value.
TEST_F(AlarmTest, an_alarm_raised_in_2040_carries_its_time) {
  const uint32_t y2040 = 2208988800u;  // 2040-01-01 00:00:00 UTC
  PanelClockUseFake(1, 1000000, static_cast<int64_t>(y2040) * 1000);
  HmiAddress coil = Local(LOCAL_0X_BIT, 1);
  Start(1, {StateOn(1, coil)});
  SetLocal0XRegister(1, 1);
  EXPECT_EQ(Step(1), 'R');
  ASSERT_EQ(List().size(), 1u);
  EXPECT_EQ(List()[0].occurTime, y2040);
}
