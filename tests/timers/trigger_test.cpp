// Triggers: value cases and their edges, periodic scripts, trigger.js, and
// script timer slots counted down by the trigger pass.
#include "tests/timers/timer_fixture.h"

using namespace paneltest;

namespace {

std::string Add(int offset, int n) {
  return "Hmiregs.SetReg(0, 3, " + std::to_string(offset) + ", Hmiregs.GetReg(0, 3, " + std::to_string(offset) +
         ") + " + std::to_string(n) + ")";
}

}  // namespace

TEST_F(TimerTest, value_trigger_runs_matching_cases_on_change_only) {
  Start(0, "", 3,
        "<trigger1 type=\"0\" swnum=\"3\" addr=\"" + AddrText(Local(LOCAL_4X_U16, 400)) + "\">"
        "<sw1 value=\"1\" cmd=\"" + Add(401, 1) + "\"/><sw2 value=\"1\" cmd=\"" + Add(401, 10) + "\"/>"
        "<sw3 value=\"2\" cmd=\"" + Add(401, 100) + "\"/></trigger1>"
        "<trigger2 type=\"0\" swnum=\"1\" addr=\"" + AddrText(Local(LOCAL_4X_U16, 402), 4) + "\">"
        "<sw1 value=\"1\" cmd=\"" + Add(403, 1) + "\"/></trigger2>"
        "<trigger3 type=\"0\" swnum=\"1\"><sw1 value=\"0\" cmd=\"\"/></trigger3>");
  SetLocal4X16Register(400, 2);  // matches case 3 before the first pass
  ASSERT_EQ(InitHMITrigger(), 1);
  EXPECT_EQ(InitHMITrigger(), 0);
  HMITriggerPeriodLoop();
  EXPECT_EQ(GetLocal4X16Register(401), 100);  // fires on the first pass
  HMITriggerPeriodLoop();
  EXPECT_EQ(GetLocal4X16Register(401), 100);
  SetLocal4X16Register(400, 1);
  HMITriggerPeriodLoop();
  EXPECT_EQ(GetLocal4X16Register(401), 111);  // both cases of value 1, in order
  HMITriggerPeriodLoop();
  HMITriggerPeriodLoop();
  EXPECT_EQ(GetLocal4X16Register(401), 111);  // not again until it changes
  SetLocal4X16Register(400, 7);
  HMITriggerPeriodLoop();
  SetLocal4X16Register(400, 1);
  HMITriggerPeriodLoop();
  EXPECT_EQ(GetLocal4X16Register(401), 122);
  // Bit trigger: only bit 4 of 4X 402 counts.
  SetLocal4X16Register(402, 0x0001);
  HMITriggerPeriodLoop();
  EXPECT_EQ(GetLocal4X16Register(403), 0);
  SetLocal4X16Register(402, 0x0011);
  HMITriggerPeriodLoop();
  SetLocal4X16Register(402, 0x0013);
  HMITriggerPeriodLoop();
  EXPECT_EQ(GetLocal4X16Register(403), 1);
}

TEST_F(TimerTest, periodic_trigger_runs_at_start_then_every_21_cycles) {
  Start(0, "", 1, "<trigger1 type=\"1\" timer=\"1000\" action=\"" + Add(410, 1) + "\"/>");
  ASSERT_EQ(InitHMITrigger(), 1);
  std::vector<int> runs;
  for (int cycle = 0; cycle < 50; ++cycle) {
    int before = GetLocal4X16Register(410);
    HMITriggerPeriodLoop();
    if (GetLocal4X16Register(410) != before) runs.push_back(cycle);
  }
  EXPECT_EQ(runs, (std::vector<int>{0, 21, 42}));
}

TEST_F(TimerTest, trigger_js_runs_at_start_and_slots_count_down_in_the_pass) {
  root_.WriteFile(SCRIPT_FILE, "var started = 1;\nfunction later() { setTimeout('" + Add(420, 5) + "', 100); }\n");
  Start(0, "", 1, "<trigger1 type=\"1\" timer=\"100000\" action=\"later()\"/>");
  ASSERT_EQ(InitHMITrigger(), 1);
  EXPECT_EQ(HMIEvaluateJavaAttrScript("if (started !== 1) throw 1;"), 0);
  int cycles = 0;
  while (GetLocal4X16Register(420) == 0 && cycles < 20) {
    HMITriggerPeriodLoop();
    ++cycles;
  }
  // Cycle 1 sets the slot (100 ms), cycles 2 and 3 count it down, cycle 4 runs it.
  EXPECT_EQ(cycles, 4);
  for (int i = 0; i < 10; ++i) HMITriggerPeriodLoop();
  EXPECT_EQ(GetLocal4X16Register(420), 5);  // once
  CleanHMITrigger();
  EXPECT_EQ(HMIEvaluateJavaAttrScript("1"), -1);  // the engine is gone with the triggers
}

TEST_F(TimerTest, without_triggers_no_engine_starts) {
  root_.WriteFile(SCRIPT_FILE, "Hmiregs.SetReg(0, 3, 430, 1);");
  Start(0, "");
  EXPECT_EQ(InitHMITrigger(), -1);
  EXPECT_EQ(GetLocal4X16Register(430), 0);
  EXPECT_EQ(HMIEvaluateJavaAttrScript("1"), -1);
  EXPECT_EQ(HMITriggerPeriodLoop(), 0);
}

TEST_F(TimerTest, the_work_thread_starts_triggers_and_runs_them) {
  PanelSetWorkCycleSteps(nullptr, 0);  // the real cycle this time
  root_.WriteFile(SCRIPT_FILE, "Hmiregs.SetReg(0, 3, 441, 7);");
  Start(0, "", 1, "<trigger1 type=\"1\" timer=\"50\" action=\"" + Add(440, 1) + "\"/>");
  // The thread ran InitHMITrigger (trigger.js) before any cycle, and
  // CleanHMITrigger when HMIStop ended it.
  EXPECT_EQ(GetLocal4X16Register(441), 7);
  EXPECT_EQ(HMIEvaluateJavaAttrScript("1"), -1);  // and the engine went with the thread
}
