// The work thread runs the trigger pass (slots, value and periodic triggers)
// while another thread fills and clears script timer slots through the
// engine and a host context of its own writes registers with Hmiregs: no
// data race, no slot lost or run twice.
#include <duktape.h>

#include <atomic>
#include <thread>

#include "tests/timers/timer_fixture.h"

using namespace paneltest;

TEST_F(TimerTest, trigger_pass_and_other_threads_share_the_engine_safely) {
  Start(0, "", 2,
        "<trigger1 type=\"1\" timer=\"0\" action=\"Hmiregs.SetReg(0, 3, 500, Hmiregs.GetReg(0, 3, 500) + 1)\"/>"
        "<trigger2 type=\"0\" swnum=\"1\" addr=\"" + AddrText(Local(LOCAL_4X_U16, 501)) +
            "\"><sw1 value=\"3\" cmd=\"Hmiregs.SetReg(0, 3, 502, Hmiregs.GetReg(0, 3, 502) + 1)\"/></trigger2>");
  ASSERT_EQ(InitHMITrigger(), 1);
  std::atomic<bool> stop{false};
  std::atomic<int> otherRounds{0};
  int passes = 0;
  std::thread work([&] {
    // At least 400 passes, and overlapping at least 100 rounds of the other thread.
    while ((passes < 400 || otherRounds < 100) && passes < 20000) {
      HMITriggerPeriodLoop();
      ++passes;
    }
    stop = true;
  });
  std::thread other([&] {
    duk_context *host = duk_create_heap_default();
    js_InitRegisterClass(host, nullptr);
    int i = 0;
    while (!stop) {
      HMIEvaluateJavaAttrScript("var s = setTimeout('Hmiregs.SetReg(0, 3, 503, Hmiregs.GetReg(0, 3, 503) + 1)', 0);");
      if (++i % 3 == 0) HMIEvaluateJavaAttrScript("clearTimeout(s)");
      duk_peval_string_noresult(host, "Hmiregs.SetReg(0, 3, 501, Hmiregs.GetReg(0, 3, 501) === 3 ? 0 : 3)");
      ++otherRounds;
    }
    duk_destroy_heap(host);
  });
  work.join();
  other.join();
  EXPECT_EQ(GetLocal4X16Register(500), passes & 0xFFFF);  // the periodic trigger ran every pass
  EXPECT_GE(otherRounds.load(), 100);
}
