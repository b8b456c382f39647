// The runtime's engine: trigger.js at start, evaluation results, the timer
// slot functions and their life cycle, the execution-time limit and the
// statistics of analysisData.
#include <chrono>
#include <cmath>

#include "tests/scripts/script_fixture.h"

using namespace paneltest;

TEST_F(ScriptTest, trigger_js_defines_functions_for_later_snippets) {
  EXPECT_EQ(HMIScriptStart(), -1);  // no file yet
  root_.WriteFile(SCRIPT_FILE, "var calls = 0;\nfunction bump(n) { calls += n; Hmiregs.SetReg(0, 3, 10, calls); }\n");
  EXPECT_EQ(HMIScriptStart(), 0);
  EXPECT_EQ(Run("bump(2); bump(3);"), 0);
  EXPECT_EQ(GetLocal4X16Register(10), 5);
  EXPECT_EQ(Run("this is not a script"), -1);
  EXPECT_EQ(Run("throw new Error('x')"), -1);
  EXPECT_EQ(Run("bump(1)"), 0);  // the engine goes on after errors
  EXPECT_EQ(GetLocal4X16Register(10), 6);
  EXPECT_EQ(HMIEvaluateJavaAttrScript(nullptr), -1);
  root_.WriteFile(SCRIPT_FILE, "function (");
  EXPECT_EQ(HMIScriptStart(), -1);
}

TEST_F(ScriptTest, timer_functions_fill_and_clear_the_four_slots) {
  EXPECT_EQ(Eval("[setTimeout('a=1', 100), setTimeout('a=2', 100), setTimeout('a=3', 100), "
                 "setTimeout('a=4', 100), setTimeout('a=5', 100)].join()"),
            "0,1,2,3,-1");
  EXPECT_EQ(Eval("setTimeout('a=1')"), "-1");
  EXPECT_EQ(Eval("clearTimeout(7)"), "false");
  EXPECT_EQ(Eval("clearTimeout(-1)"), "false");
  EXPECT_EQ(Eval("clearTimeout('x')"), "false");
  EXPECT_EQ(Eval("clearTimeout(2)"), "true");
  EXPECT_EQ(Eval("setTimeout('a=6', 100)"), "2");  // the freed slot is reused
  EXPECT_EQ(Eval("setInterval(4, 10)"), "false");
  EXPECT_EQ(Eval("setInterval(1, 10)"), "true");
  EXPECT_EQ(Eval("clearInterval(1)"), "true");
  EXPECT_EQ(Eval("clearInterval(9)"), "false");
}

TEST_F(ScriptTest, a_slot_runs_once_after_its_countdown) {
  ASSERT_EQ(Run("var n = 0; setTimeout('n++; Hmiregs.SetReg(0, 3, 20, n)', 100);"), 0);
  int runs = 0;
  for (int cycle = 0; cycle < 10; ++cycle) runs += HMIScriptRunTimers(50);
  EXPECT_EQ(runs, 1);  // 100 -> 50 -> 0 -> runs on the third cycle, then empty
  EXPECT_EQ(GetLocal4X16Register(20), 1);
  EXPECT_EQ(Eval("setTimeout('x', 0)"), "0");  // the slot was freed
}

// Slot code that clears, re-arms or replaces its own slot: never freed
// twice (AddressSanitizer), never lost.
TEST_F(ScriptTest, slot_code_that_touches_its_own_slot) {
  struct Case {
    const char *name;
    const char *code;      // runs as the code of slot 0
    int runsIn10Cycles;    // how often it runs
    const char *slot0;     // setTimeout's answer afterwards: slot 0 free?
  } cases[] = {
      {"clears itself", "n++; clearTimeout(0)", 1, "0"},
      {"re-arms itself", "n++; setInterval(0, 100)", 4, "1"},  // runs at cycles 0, 3, 6, 9
      {"clears and takes a new slot", "n++; clearTimeout(0); setTimeout(\"n += 100\", 0)", 1, "0"},
      {"restarts its countdown", "n++; clearInterval(0)", 10, "1"},
      {"throws", "n++; throw 1", 1, "0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HMIScriptClearTimers();
    ASSERT_EQ(Run(std::string("var n = 0; setTimeout(") + "'" + c.code + "', 0);"), 0);
    int runs = 0;
    for (int cycle = 0; cycle < 10; ++cycle) runs += HMIScriptRunTimers(50) > 0 ? 1 : 0;
    EXPECT_EQ(Eval("n % 100"), std::to_string(c.runsIn10Cycles));
    (void)runs;
    EXPECT_EQ(Eval("setTimeout('', 1000)"), c.slot0);
  }
  // A slot replaced with new code by its own code keeps the new code.
  HMIScriptClearTimers();
  ASSERT_EQ(Run("var m = ''; setTimeout(\"m += 'a'; clearTimeout(0); setTimeout(\\\"m += 'b'\\\", 0)\", 0);"), 0);
  for (int cycle = 0; cycle < 4; ++cycle) HMIScriptRunTimers(50);
  EXPECT_EQ(Eval("m"), "ab");
}

TEST_F(ScriptTest, an_endless_script_is_stopped_and_the_engine_goes_on) {
  HMIScriptSetTimeLimit(100);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Run("while (true) {}"), -1);
  EXPECT_EQ(Run("for (;;) { var x = [1, 2, 3].join(); }"), -1);
  EXPECT_EQ(Run("mDelay(100000); Hmiregs.SetReg(0, 3, 30, 1)"), -1);  // the sleep ends at the limit
  EXPECT_EQ(Run("Hmiregs.MSleep(100000)"), -1);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(20));  // not a speed check: only "it ended"
  EXPECT_EQ(GetLocal4X16Register(30), 0);
  EXPECT_EQ(Run("Hmiregs.SetReg(0, 3, 31, 9)"), 0);
  EXPECT_EQ(GetLocal4X16Register(31), 9);
  // A short sleep inside the limit runs whole.
  EXPECT_EQ(Run("mDelay(1); Hmiregs.SetReg(0, 3, 32, 2)"), 0);
  EXPECT_EQ(GetLocal4X16Register(32), 2);
}

TEST_F(ScriptTest, the_heap_limit_refuses_runaway_allocation) {
  EXPECT_EQ(Run("var a = []; for (var i = 0; i < 10000000; ++i) a.push('x' + i);"), -1);
  EXPECT_EQ(Run("a = null; Hmiregs.SetReg(0, 3, 33, 1)"), 0);
  EXPECT_EQ(GetLocal4X16Register(33), 1);
}

TEST(ScriptStatistics, modes_over_small_huge_and_tiny_values) {
  using panel::script::Statistics;
  const double v123[] = {3, 1, 2};
  double r = 0;
  ASSERT_TRUE(Statistics(0, v123, 3, &r));
  EXPECT_EQ(r, 1);
  ASSERT_TRUE(Statistics(1, v123, 3, &r));
  EXPECT_EQ(r, 3);
  ASSERT_TRUE(Statistics(2, v123, 3, &r));
  EXPECT_EQ(r, 2);
  ASSERT_TRUE(Statistics(3, v123, 3, &r));
  EXPECT_NEAR(r, 0.6667, 1e-4);
  const double huge[] = {1e300, -1e300, 1.7e308};
  ASSERT_TRUE(Statistics(1, huge, 3, &r));
  EXPECT_EQ(r, 1.7e308);
  ASSERT_TRUE(Statistics(0, huge, 3, &r));
  EXPECT_EQ(r, -1e300);
  const double tiny[] = {1e-300, 3e-300};
  ASSERT_TRUE(Statistics(2, tiny, 2, &r));
  EXPECT_DOUBLE_EQ(r, 2e-300);
  EXPECT_FALSE(Statistics(4, v123, 3, &r));
  EXPECT_FALSE(Statistics(0, v123, 0, &r));
}

TEST_F(ScriptTest, snippets_kept_compiled_still_run_every_time) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Run("var count = (typeof count == 'number' ? count : 0) + 1;"), 0);
  EXPECT_EQ(Eval("count"), "3");
  for (int i = 0; i < 300; ++i) ASSERT_EQ(Run("Hmiregs.SetReg(0, 3, 41, " + std::to_string(i) + ")"), 0);
  EXPECT_EQ(GetLocal4X16Register(41), 299);  // beyond the kept ones too
  EXPECT_EQ(Run("Hmiregs.SetReg(0, 3, 41, 5)"), 0);
  EXPECT_EQ(GetLocal4X16Register(41), 5);
  EXPECT_EQ(Run("syntax error here"), -1);
  EXPECT_EQ(Run("syntax error here"), -1);  // a failed text is not kept
}
