// Timer waveforms, tick by tick, for each of the six modes; bit outputs;
// the tick rate of "t1".
#include <vector>

#include "tests/timers/timer_fixture.h"

using namespace paneltest;

namespace {

// Timer n (1-based) is wired to: in 0X 100+10n, q 0X 101+10n, timing
// 0X 102+10n, reset 0X 103+10n, elapsed 4X 200+10n.
std::string TimerXml(int n, int mode, int pt, int t1 = 0, bool reset = false) {
  int b = 100 + 10 * n;
  std::string s = "<timr" + std::to_string(n) + " type=\"" + std::to_string(mode) + "\" pt=\"" +
                  std::to_string(pt) + "\" t1=\"" + std::to_string(t1) + "\" ioin=\"" +
                  AddrText(Local(LOCAL_0X_BIT, b)) + "\" ioq=\"" + AddrText(Local(LOCAL_0X_BIT, b + 1)) +
                  "\" ioti=\"" + AddrText(Local(LOCAL_0X_BIT, b + 2)) + "\" ioet=\"" +
                  AddrText(Local(LOCAL_4X_U16, 200 + 10 * n)) + "\"";
  if (reset) s += " ior=\"" + AddrText(Local(LOCAL_0X_BIT, b + 3)) + "\"";
  return s + " caption=\"1A\"/>";
}

struct Step {
  int in, reset;  // inputs before the tick
  int q, timing, et;  // outputs after it
};

void RunWave(int n, const std::vector<Step> &steps) {
  int b = 100 + 10 * n;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step &s = steps[i];
    SetLocal0XRegister(b, s.in);
    SetLocal0XRegister(b + 3, s.reset);
    HMITimerPeriodLoop();
    SCOPED_TRACE(testing::Message() << "timer " << n << " tick " << i);
    EXPECT_EQ(GetLocal0XRegister(b + 1), s.q);
    EXPECT_EQ(GetLocal0XRegister(b + 2), s.timing);
    EXPECT_EQ(GetLocal4X16Register(200 + 10 * n), s.et);
  }
}

}  // namespace

TEST_F(TimerTest, waveforms_of_the_six_modes) {
  Start(6, TimerXml(1, TIMER_PULSE, 3) + TimerXml(2, TIMER_ON_DELAY, 3) + TimerXml(3, TIMER_OFF_DELAY, 2) +
               TimerXml(4, TIMER_RETENTIVE_ON, 3, 0, true) + TimerXml(5, TIMER_RETENTIVE_OFF, 2) +
               TimerXml(6, TIMER_CYCLIC, 0));
  // Pulse: q stays PT ticks even when the input falls earlier.
  RunWave(1, {{0, 0, 0, 0, 0}, {1, 0, 1, 1, 0}, {0, 0, 1, 1, 1}, {0, 0, 1, 1, 2}, {0, 0, 0, 0, 0},
              {0, 0, 0, 0, 0}, {1, 0, 1, 1, 0}, {1, 0, 1, 1, 1}, {1, 0, 1, 1, 2}, {1, 0, 0, 0, 3},
              {1, 0, 0, 0, 3}, {0, 0, 0, 0, 0}});
  // On-delay: q PT ticks after the rise; a fall resets at once.
  RunWave(2, {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 0, 0, 1, 1}, {1, 0, 0, 1, 2}, {1, 0, 1, 0, 3},
              {1, 0, 1, 0, 3}, {0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 0, 0, 1, 1}, {0, 0, 0, 0, 0}});
  // Off-delay: q on with the input, off PT ticks after it falls.
  RunWave(3, {{0, 0, 0, 0, 0}, {1, 0, 1, 0, 0}, {1, 0, 1, 0, 0}, {0, 0, 1, 1, 0}, {0, 0, 1, 1, 1},
              {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 1, 0, 0}, {0, 0, 1, 1, 0}, {1, 0, 1, 0, 0}});
  // Retentive on-delay: elapsed time adds up over pulses; a reset edge clears it.
  RunWave(4, {{1, 0, 0, 1, 0}, {1, 0, 0, 1, 1}, {0, 0, 0, 0, 1}, {1, 0, 0, 1, 1}, {1, 0, 0, 1, 2},
              {1, 0, 1, 0, 3}, {0, 0, 0, 0, 3}, {0, 1, 0, 0, 0}, {1, 1, 0, 1, 0}, {1, 0, 0, 1, 1}});
  // Retentive off-delay.
  RunWave(5, {{1, 0, 1, 0, 0}, {0, 0, 1, 1, 0}, {0, 0, 1, 1, 1}, {1, 0, 1, 0, 1}, {0, 0, 1, 1, 1},
              {0, 0, 0, 0, 2}, {0, 0, 0, 0, 2}});
  // Cyclic counter: 0-59 while the input is on.
  std::vector<Step> cyclic{{1, 0, 0, 1, 0}};
  for (int k = 1; k <= 61; ++k) cyclic.push_back({1, 0, 0, 1, k % 60});
  cyclic.push_back({0, 0, 0, 0, 1});
  cyclic.push_back({0, 0, 0, 0, 1});
  RunWave(6, cyclic);
  EXPECT_EQ(HMIGetTimerElapsed(5), 1);
  EXPECT_EQ(HMIGetTimerElapsed(6), -1);
}

TEST_F(TimerTest, bit_outputs_leave_the_rest_of_their_word) {
  // In: bit 2 of 4X 300; q: bit 3 of 4X 301; timing: bit 15 of 4X 301;
  // preset from 4X 302.
  Start(1, "<timr1 type=\"2\" t1=\"0\" ioin=\"" + AddrText(Local(LOCAL_4X_U16, 300), 2) + "\" ioq=\"" +
               AddrText(Local(LOCAL_4X_U16, 301), 3) + "\" ioti=\"" + AddrText(Local(LOCAL_4X_U16, 301), 15) +
               "\" iopt=\"" + AddrText(Local(LOCAL_4X_U16, 302)) + "\"/>");
  SetLocal4X16Register(300, 0x00F3);  // bit 2 clear, others set: the input is off
  SetLocal4X16Register(301, 0x0A50);
  SetLocal4X16Register(302, 2);
  HMITimerPeriodLoop();
  EXPECT_EQ(GetLocal4X16Register(301), 0x0A50);
  SetLocal4X16Register(300, 0x00F7);  // bit 2 rises
  HMITimerPeriodLoop();
  EXPECT_EQ(GetLocal4X16Register(301), 0x8A50);  // timing on, q off
  HMITimerPeriodLoop();
  HMITimerPeriodLoop();  // ET reaches the preset register's 2
  EXPECT_EQ(GetLocal4X16Register(301), 0x0A58);  // q on, timing off, the other bits kept
}

TEST_F(TimerTest, ticks_follow_t1_and_on_delay_takes_pt_ticks) {
  Start(1, TimerXml(1, TIMER_ON_DELAY, 10, 100));
  SetLocal0XRegister(110, 1);
  int qCycle = -1;
  for (int cycle = 0; cycle < 60 && qCycle < 0; ++cycle) {
    clock_.Advance(50);
    HMITimerPeriodLoop();
    if (GetLocal0XRegister(111)) qCycle = cycle;
  }
  // Ticks come every third cycle (150 ms): the rise is seen at cycle 2, q
  // follows 10 ticks (1.5 s) later.
  EXPECT_EQ(qCycle, 32);
  SetLocal0XRegister(110, 0);
  for (int cycle = 0; cycle < 3; ++cycle) HMITimerPeriodLoop();
  EXPECT_EQ(GetLocal0XRegister(111), 0);
}

TEST_F(TimerTest, definitions_outside_the_numbering_are_ignored) {
  Start(2, TimerXml(1, TIMER_PULSE, 1) + TimerXml(5, TIMER_PULSE, 1) + "<t>x</t>");
  EXPECT_EQ(HMIGetTimerElapsed(0), 0);
  EXPECT_EQ(HMIGetTimerElapsed(1), -1);  // number 2 is not defined
  EXPECT_EQ(SwitchMode1(1), -1);
  EXPECT_EQ(SwitchMode1(4), -1);
  EXPECT_EQ(SwitchMode2(0), 0);
  EXPECT_EQ(InitHMITimer(), 0);  // already loaded
}
