// Lights, switches, buttons and the slider through the widget harness: real
// windows on the headless screen, touches through the loop, registers
// through the register store, pixels read back.
//
// 1. Two-state light: bit, whole value and reverse; blinking by timer ticks.
// 2. Multi-state light: values at or above the state count show state 0.
// 3. Switch actions by child type and trigger mode; display-only; disabled.
// 4. Multi-state switch: forward and back, with and without wrapping.
// 5. Button: trigger on release only, leave writes nothing, a failed write
//    is neither logged nor followed by the script.
// 6. Slider: a touch maps to the register value in all four directions.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/registers.h"
#include "runtime/services/operation_records.h"
#include "tests/support/fake_clock.h"
#include "tests/widgets/widget_harness.h"
#include "widgets/bit_widgets.h"
#include "runtime/widget_notify.h"
#include "windowing/sdl_font.h"
#include "windowing/sdl_msgqueue.h"

using namespace widgettest;
using paneltest::ParamDef;
using paneltest::WidgetDef;

namespace {

// Colours are 0xRRGGBB as Pixel reads them; kOff and kOn match the last six digits of group 20's
// entries, and kS0 to kS2 those of group 29.
constexpr uint32_t kOff = 0x000080, kOn = 0x00FF00;
constexpr uint32_t kS0 = 0x101010, kS1 = 0x202020, kS2 = 0x303030;
// kReg, kReg2 and kDis are 4X words 100, 101 and 102; kCoil is a 0X bit.
const HmiAddress kReg = HmiMakeAddress(0, LOCAL_4X_U16, 100);
const HmiAddress kReg2 = HmiMakeAddress(0, LOCAL_4X_U16, 101);
const HmiAddress kDis = HmiMakeAddress(0, LOCAL_4X_U16, 102);
const HmiAddress kCoil = HmiMakeAddress(0, LOCAL_0X_BIT, 20);
// Device 9 is not in any device table: writes there fail.
const HmiAddress kNoDevice = HmiMakeAddress(9, 0, 1);

// SetUp appends this to the project index; the oprec block gives the operation records that the
// logging tests count.
const char *kColours =
    "<colorgroup><group20 cnum=\"2\"><colr1 value=\"FF000080\"/><colr2 value=\"FF00FF00\"/></group20>"
    "<group29 cnum=\"3\"><colr1 value=\"FF101010\"/><colr2 value=\"FF202020\"/><colr3 value=\"FF303030\"/></group29>"
    "</colorgroup>"
    "<oprec><maxrec value=\"10\"/><method value=\"1\"/><ctrladdr value=\"x300C8\"/></oprec>";

class BitWidgets : public WidgetHarness {
 protected:
  // Every register the tests use starts at 0; OPCMD_ENABLE is written to 4X 200 and one
  // OperationCtrlLoop runs before any widget is touched.
  void SetUp() override {
    HarnessProject p;
    p.extraIndex = kColours;
    Start(p);
    for (HmiAddress a : {kReg, kReg2, kDis}) SetRegisterIntValue(a, -1, 0);
    SetRegisterIntValue(kCoil, -1, 0);
    SetRegisterIntValue(HmiMakeAddress(0, LOCAL_4X_U16, 200), -1, OPCMD_ENABLE);  // operation records on
    OperationCtrlLoop();
  }
  // Each window gets a new control id from ctrl_, and the loop is drained so the first paint is
  // done before pixels are read.
  HSDLWND Make(const char *cls, WidgetDef def, int x = 10, int y = 10, int w = 60, int h = 40) {
    HtmlElement *e = host().AddWidget(page(), def);
    HSDLWND hwnd = CreateWidget(cls, e, ++ctrl_, x, y, w, h);
    EXPECT_NE(hwnd, 0u);
    RunUntilIdle();
    return hwnd;
  }
  void Repaint(HSDLWND hwnd) {
    SDL_InvalidateRect(hwnd, nullptr, 1);
    RunUntilIdle();
  }
  // Draining between press and release makes the widget handle them as two separate events.
  void Tap(int x, int y) {
    Press(x, y);
    RunUntilIdle();
    Release(x, y);
    RunUntilIdle();
  }
  uint32_t Reg(HmiAddress a) { return GetRegisterIntValue(a, -1); }
  // The pre-increment in Make starts ids at 1 and keeps them distinct within a test.
  int ctrl_ = 0;
};

// ---- 1. Two-state light ----
TEST_F(BitWidgets, TwoStateLightFollowsBitWholeValueAndReverse) {
  // With bit -1 the whole value counts (5 is on); with a bit index only that bit counts: 4 has bit
  // 2 set and bit 0 clear. Reverse swaps the colours.
  const struct {
    uint32_t value;
    int bit;
    const char *reverse;
    uint32_t colour;
  } cases[] = {{0, -1, "0", kOff}, {5, -1, "0", kOn}, {4, 2, "0", kOn}, {4, 0, "0", kOff},
               {0, -1, "1", kOn},  {1, -1, "1", kOff}, {4, 2, "1", kOff}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " bit " + std::to_string(c.bit) + " reverse " + c.reverse);
    WidgetDef d;
    d.regAddr = kReg;
    d.bitIndex = c.bit;
    d.params = {ParamDef{"draw", "9"}, ParamDef{"reverse", c.reverse}};
    SetRegisterIntValue(kReg, -1, c.value);
    HSDLWND w = Make(HMI_INDLIGHT_CLASS, d);
    // (40, 30) lies inside the default 60 x 40 widget placed at (10, 10).
    EXPECT_EQ(Pixel(40, 30), c.colour);
    // Each case destroys its window so the next one is drawn fresh in the same place.
    SDL_DestoryWindow(w);
    RunUntilIdle();
  }
}

TEST_F(BitWidgets, BlinkingLightAlternatesOnTimerTicksOnlyWhileOn) {
  WidgetDef d;
  d.regAddr = kReg;
  d.params = {ParamDef{"draw", "9"}, ParamDef{"blink", "1"}};
  SetRegisterIntValue(kReg, -1, 1);
  HSDLWND w = Make(HMI_INDLIGHT_CLASS, d);
  EXPECT_EQ(Pixel(40, 30), kOn);
  // The light starts lit, so the first tick turns it off and the next ones alternate.
  const uint32_t expected[] = {kOff, kOn, kOff};
  for (uint32_t e : expected) {
    SDL_SendMessage(w, SDL_MSG_TIMER, INDLIGHT_TIMER_BLINK, 0);
    RunUntilIdle();
    EXPECT_EQ(Pixel(40, 30), e);
  }
  // A repaint without a tick keeps the phase.
  Repaint(w);
  EXPECT_EQ(Pixel(40, 30), kOff);
  // Off: no blinking at all.
  SetRegisterIntValue(kReg, -1, 0);
  SDL_SendMessage(w, SDL_MSG_TIMER, INDLIGHT_TIMER_BLINK, 0);
  RunUntilIdle();
  EXPECT_EQ(Pixel(40, 30), kOff);
  SetRegisterIntValue(kReg, -1, 1);
  Repaint(w);
  EXPECT_EQ(Pixel(40, 30), kOn) << "a light switched on again starts lit";
}

// ---- 2. Multi-state light ----
TEST_F(BitWidgets, MultiStateLightShowsStateZeroForValuesOutOfRange) {
  WidgetDef d;
  d.regAddr = kReg;
  // Three states cover values 0 to 2; the cases 3 and 700 fall outside them.
  d.stateNum = 3;
  d.params = {ParamDef{"draw", "9"}};
  HSDLWND w = Make(HMI_MULTINDLIGHT_CLASS, d);
  const struct {
    uint32_t value, colour;
  } cases[] = {{0, kS0}, {1, kS1}, {2, kS2}, {3, kS0}, {700, kS0}};
  for (const auto &c : cases) {
    SetRegisterIntValue(kReg, -1, c.value);
    Repaint(w);
    EXPECT_EQ(Pixel(40, 30), c.colour) << c.value;
  }
}

// A switch state without a colour shows the page under it: the caption of
// the state before must not stay under the new one.
TEST_F(BitWidgets, SwitchWithoutStateColourShowsOnlyTheNewCaption) {
  // The blue page makes any leftover of the earlier caption show as white over blue.
  host().backgroundPainter = [](uintptr_t hdc, HtmlElement *) {
    SDL_SetBrushColor(hdc, SDL_Color{0, 0, 255, 255});
    SDL_FillBox(hdc, 0, 0, 999, 999);
  };
  WidgetDef d;
  d.regAddr = kCoil;
  d.hasFont = true;
  d.font = reinterpret_cast<uintptr_t>(Font(16));
  d.textColor = 0xFFFFFF;
  d.params = {ParamDef{"caption", "0", "I|WWWWW"}, ParamDef{"opmode", "1"}};
  SetRegisterIntValue(kCoil, -1, 0);
  HSDLWND changed = Make(HMI_SWITCH_CLASS, d, 10, 10, 120, 40);
  const SDL_Rect first{10, 10, 120, 40};
  ASSERT_GT(CountColor(first, 0xFFFFFF), 0) << "the wide caption was drawn";
  SetRegisterIntValue(kCoil, -1, 1);
  Repaint(changed);
  // This switch is drawn only once, in state 1; the repainted one must match it pixel for pixel,
  // so no trace of its earlier caption may remain.
  HSDLWND fresh = Make(HMI_SWITCH_CLASS, d, 10, 100, 120, 40);  // drawn once, in state 1
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_EQ(Pixel(10 + x, 10 + y), Pixel(10 + x, 100 + y)) << x << "," << y;
  host().backgroundPainter = nullptr;
  (void)fresh;
}

// Scrolling captions step on a window timer: lights every 1000 / speed ms,
// switches every 2000 / speed ms. Each step repaints (the page under the
// widget is drawn again, which the host records).
TEST_F(BitWidgets, CaptionTimersStepLightsAndSwitchesAtTheirRates) {
  // The fake clock drives the window timers; 100 and 200 ms are 1000 / 10 and 2000 / 10 for speed
  // 10.
  paneltest::FakeClock clock;
  const struct {
    const char *cls;
    const char *draw;
    uint64_t period;
  } cases[] = {{HMI_INDLIGHT_CLASS, "0", 100}, {HMI_SWITCH_CLASS, "0", 200}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.cls);
    WidgetDef d;
    d.regAddr = kCoil;
    d.hasFont = true;
    d.font = reinterpret_cast<uintptr_t>(Font(12));
    // Horizontal scrolling (flags 0x4000), speed 10, step 1.
    d.params = {ParamDef{"caption", "40000A01", "Go|Go"}, ParamDef{"draw", c.draw}, ParamDef{"opmode", "1"}};
    HSDLWND w = Make(c.cls, d);
    // Calls are cleared after creation so the first paint is not counted.
    host().ClearCalls();
    // One millisecond short of the period must not step; the last millisecond must step exactly
    // once.
    clock.Advance(c.period - 1);
    RunUntilIdle();
    EXPECT_EQ(host().Count("DrawNodeBkgByParent"), 0u) << "not yet";
    clock.Advance(1);
    RunUntilIdle();
    EXPECT_EQ(host().Count("DrawNodeBkgByParent"), 1u) << "one step after " << c.period << " ms";
    SDL_DestoryWindow(w);
    RunUntilIdle();
  }
}

// ---- 3. Switch ----
struct SwitchCase {
  const char *name;
  const char *childtype, *triggermode, *reverse, *opmode;
  uint32_t initial;
  // The coil value after the press and again after the release.
  uint32_t afterPress, afterRelease;
  size_t scripts;  // scripts run over press + release
};

TEST_F(BitWidgets, SwitchActionsByChildTypeAndTriggerMode) {
  // For example "toggle on release" keeps 0 through the press and shows 1 only after the release,
  // while "momentary reverse 1" goes to 1 on the press and back to 0 on the release.
  const SwitchCase cases[] = {
      {"toggle on press", "0", "0", "0", "1", 0, 1, 1, 1},
      {"toggle on press from 1", "0", "0", "0", "1", 1, 0, 0, 1},
      {"toggle on release", "0", "1", "0", "1", 0, 0, 1, 1},
      {"toggle reverse 1", "0", "0", "1", "1", 1, 0, 0, 1},
      {"momentary reverse 1", "1", "0", "1", "1", 0, 1, 0, 1},
      {"momentary reverse 0", "1", "1", "0", "1", 1, 0, 1, 1},
      {"set reverse", "2", "0", "0", "1", 1, 0, 0, 1},
      {"set negation", "3", "0", "0", "1", 0, 1, 1, 1},
      {"display only", "0", "0", "0", "0", 0, 0, 0, 0},
  };
  for (const SwitchCase &c : cases) {
    SCOPED_TRACE(c.name);
    SetRegisterIntValue(kCoil, -1, c.initial);
    WidgetDef d;
    d.regAddr = kCoil;
    d.params = {ParamDef{"childtype", c.childtype}, ParamDef{"triggermode", c.triggermode},
                ParamDef{"reverse", c.reverse}, ParamDef{"opmode", c.opmode}, ParamDef{"colors", "00FF00,000080"},
                ParamDef{"method", nullptr, "f()"}};
    HSDLWND w = Make(HMI_SWITCH_CLASS, d);
    host().ClearCalls();
    Press(40, 30);
    RunUntilIdle();
    EXPECT_EQ(Reg(kCoil), c.afterPress);
    Release(40, 30);
    RunUntilIdle();
    EXPECT_EQ(Reg(kCoil), c.afterRelease);
    EXPECT_EQ(host().Count("EvaluateJavaAttrScript"), c.scripts);
    // Two-state colours: the first listed belongs to state 1.
    EXPECT_EQ(Pixel(40, 30), Reg(kCoil) != static_cast<uint32_t>(atoi(c.reverse)) ? kOn : kOff);
    SDL_DestoryWindow(w);
    RunUntilIdle();
  }
}

TEST_F(BitWidgets, DisabledSwitchNeitherWritesNorRunsItsScript) {
  WidgetDef d;
  d.regAddr = kCoil;
  d.params = {ParamDef{"opmode", "1"}, ParamDef{"dis_addr", "x30066"}, ParamDef{"method", nullptr, "f()"}};
  Make(HMI_SWITCH_CLASS, d);
  // The disable value is set only after the switch exists, so the switch must pick it up then.
  SetRegisterIntValue(kDis, -1, 1);
  host().ClearCalls();
  Tap(40, 30);
  EXPECT_EQ(Reg(kCoil), 0u);
  EXPECT_EQ(host().Count("EvaluateJavaAttrScript"), 0u);
  // Clearing it enables the switch again: the same tap toggles the coil and runs the script once.
  SetRegisterIntValue(kDis, -1, 0);
  Tap(40, 30);
  EXPECT_EQ(Reg(kCoil), 1u);
  EXPECT_EQ(host().Count("EvaluateJavaAttrScript"), 1u);
}

TEST_F(BitWidgets, SwitchWritesItsWriteAddressAndLogsThePress) {
  WidgetDef d;
  d.regAddr = kReg;
  // The tap must write through addw, leaving regAddr kReg at 0; opid makes the press logged.
  d.params = {ParamDef{"opmode", "1"}, ParamDef{"addw", "x30065"}, ParamDef{"opid", "I12"}};
  Make(HMI_SWITCH_CLASS, d);
  Tap(40, 30);
  EXPECT_EQ(Reg(kReg), 0u);
  EXPECT_EQ(Reg(kReg2), 1u);
  // The record count is taken only after OperationCtrlLoop has run.
  OperationCtrlLoop();
  EXPECT_EQ(GetOperationRecordNumber(0), 1);
}

// ---- 4. Multi-state switch ----
TEST_F(BitWidgets, MultiStateSwitchStepsWithAndWithoutWrapping) {
  // Opmode 1 steps up and 2 steps down; without isloop the value stops at the ends (3 stays 3, 0
  // stays 0), with it the value wraps (3 to 0, 0 to 3). The value 9, beyond the four states,
  // becomes 3.
  const struct {
    const char *opmode, *isloop;
    uint32_t from, to;
  } cases[] = {{"1", "0", 3, 3}, {"1", "1", 3, 0}, {"1", "0", 1, 2}, {"2", "0", 0, 0},
               {"2", "1", 0, 3}, {"2", "0", 2, 1}, {"1", "0", 9, 3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("opmode ") + c.opmode + " isloop " + c.isloop + " from " + std::to_string(c.from));
    SetRegisterIntValue(kReg, -1, c.from);
    WidgetDef d;
    d.regAddr = kReg;
    d.stateNum = 4;
    d.params = {ParamDef{"opmode", c.opmode}, ParamDef{"isloop", c.isloop}};
    HSDLWND w = Make(HMI_MULTSWITCH_CLASS, d);
    Tap(40, 30);
    EXPECT_EQ(Reg(kReg), c.to);
    SDL_DestoryWindow(w);
    RunUntilIdle();
  }
}

// ---- 5. Button ----
TEST_F(BitWidgets, ButtonWithReleaseTriggerWritesOnlyOnRelease) {
  WidgetDef d;
  // 42.6 reads back as 42 from the integer register, so the fraction is cut off, not rounded.
  d.params = {ParamDef{"notifyAddr", "x30064"}, ParamDef{"setvalue", "42.6"}, ParamDef{"triggermode", "1"},
              ParamDef{"method", nullptr, "f()"}};
  Make(HMI_BUTTON_CLASS, d);
  Press(40, 30);
  RunUntilIdle();
  // With triggermode 1 the press alone writes nothing.
  EXPECT_EQ(Reg(kReg), 0u);
  Release(40, 30);
  RunUntilIdle();
  EXPECT_EQ(Reg(kReg), 42u);
  EXPECT_EQ(host().Count("EvaluateJavaAttrScript"), 1u);
}

TEST_F(BitWidgets, ButtonLeftAfterPressWritesNothing) {
  WidgetDef d;
  d.params = {ParamDef{"notifyAddr", "x30064"}, ParamDef{"setvalue", "7"}, ParamDef{"triggermode", "1"}};
  HSDLWND w = Make(HMI_BUTTON_CLASS, d);
  Press(40, 30);
  RunUntilIdle();
  // The leave comes before the release, and the release lands outside the widget at (200, 200).
  SDL_SendMessage(w, SDL_MSG_MOUSE_LEAVE, 0, 0);
  Release(200, 200);
  RunUntilIdle();
  EXPECT_EQ(Reg(kReg), 0u);
}

TEST_F(BitWidgets, ButtonWhoseWriteFailsIsNotLoggedNorScripted) {
  char addr[16];
  // The address text is built the way AddrText builds it, from the device that has no table.
  snprintf(addr, sizeof addr, "x%X", kNoDevice);
  WidgetDef d;
  d.params = {ParamDef{"notifyAddr", addr}, ParamDef{"setvalue", "1"}, ParamDef{"opid", "I3"},
              ParamDef{"method", nullptr, "f()"}};
  Make(HMI_BUTTON_CLASS, d);
  Tap(40, 30);
  OperationCtrlLoop();
  EXPECT_EQ(GetOperationRecordNumber(0), 0);
  EXPECT_EQ(host().Count("EvaluateJavaAttrScript"), 0u);
  // The same button on a good address logs and scripts.
  WidgetDef ok = d;
  ok.params[0] = ParamDef{"notifyAddr", "x30064"};
  Make(HMI_BUTTON_CLASS, ok, 100, 100);
  Tap(130, 120);
  OperationCtrlLoop();
  EXPECT_EQ(GetOperationRecordNumber(0), 1);
  EXPECT_EQ(host().Count("EvaluateJavaAttrScript"), 1u);
  EXPECT_EQ(Reg(kReg), 1u);
}

// ---- 6. Slider ----
TEST_F(BitWidgets, SliderTouchWritesTheMappedValueInAllFourDirections) {
  // 223 x 40 (or 40 x 223), knob 20: track 200 over 0..100, 2 px per unit.
  const struct {
    const char *direction;
    int w, h, tx, ty;
    uint32_t value;
  } cases[] = {{"0", 223, 40, 61, 20, 25}, {"1", 223, 40, 61, 20, 75}, {"2", 40, 223, 20, 61, 25},
               {"3", 40, 223, 20, 61, 75}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.direction);
    SetRegisterIntValue(kReg, -1, 0);
    WidgetDef d;
    d.regAddr = kReg;
    d.params = {ParamDef{"direction", c.direction}, ParamDef{"lowlimit", "0"}, ParamDef{"uplimit", "100"},
                ParamDef{"scale", "1"}, ParamDef{"bottonwidth", "20"}, ParamDef{"icolor", "000000,808080,FFFF00"}};
    HSDLWND w = Make(HMI_SLIDER_CLASS, d, 0, 0, c.w, c.h);
    Tap(c.tx, c.ty);
    EXPECT_EQ(Reg(kReg), c.value);
    // The third icolor entry is the knob colour.
    EXPECT_EQ(Pixel(c.tx, c.ty), 0xFFFF00u) << "the knob is drawn where the finger is";
    SDL_DestoryWindow(w);
    RunUntilIdle();
  }
}

// Both limit registers hold 10. A tap at 150 would give some other value if the range were not
// zero; here the low limit must be written.
TEST_F(BitWidgets, SliderLimitsFromRegistersAndZeroRangeIsSafe) {
  SetRegisterIntValue(kReg2, -1, 10);
  SetRegisterIntValue(kDis, -1, 10);  // low = high: zero range
  WidgetDef d;
  d.regAddr = kReg;
  d.params = {ParamDef{"limitaddr", "x30065"}, ParamDef{"scale", "0.25"}, ParamDef{"bottonwidth", "20"}};
  Make(HMI_SLIDER_CLASS, d, 0, 0, 223, 40);
  Tap(150, 20);
  EXPECT_EQ(Reg(kReg), 10u) << "a zero range writes the low limit";
}

// The high limit register is followed: its change moves the knob although
// the value stays.
TEST_F(BitWidgets, SliderFollowsAChangeOfItsLimitRegisters) {
  SetRegisterIntValue(kReg2, -1, 0);
  SetRegisterIntValue(kDis, -1, 100);
  SetRegisterIntValue(kReg, -1, 50);
  WidgetDef d;
  d.regAddr = kReg;
  d.params = {ParamDef{"limitaddr", "x30065"}, ParamDef{"bottonwidth", "20"}, ParamDef{"icolor", "000000,808080,FFFF00"}};
  HSDLWND w = Make(HMI_SLIDER_CLASS, d, 0, 0, 223, 40);
  // The x of the first pixel in row 5 that is not black stands for the knob position.
  const int before = Differing(SDL_Rect{0, 5, 223, 1}, 0x000000).x;
  // Going from 0..100 to 0..200 moves 50 from half to a quarter, so the knob shifts left by about
  // a quarter of the 200 px track, 50 px; the check allows down to 40.
  SetRegisterIntValue(kDis, -1, 200);  // 50 is now a quarter of the range
  EXPECT_NE(SDL_SendMessage(w, MSG_HMI_REGCHANGED, kDis, 0), -1);
  RunUntilIdle();
  const int after = Differing(SDL_Rect{0, 5, 223, 1}, 0x000000).x;
  EXPECT_LT(after, before - 40) << "knob at " << before << " before, " << after << " after";
  EXPECT_EQ(Reg(kReg), 50u);
}

}  // namespace

namespace {

TEST_F(BitWidgets, MomentarySwitchWritesOnLeaveOnlyAfterAPress) {
  SetRegisterIntValue(kCoil, -1, 0);
  WidgetDef d;
  d.regAddr = kCoil;
  d.params = {ParamDef{"opmode", "1"}, ParamDef{"childtype", "1"}, ParamDef{"reverse", "1"}};
  HSDLWND w = Make(HMI_SWITCH_CLASS, d);
  // A leave with no press before it must write nothing.
  SDL_SendMessage(w, SDL_MSG_MOUSE_LEAVE, 0, 0);  // a hover passing by
  RunUntilIdle();
  EXPECT_EQ(Reg(kCoil), 0u);
  Press(40, 30);
  RunUntilIdle();
  EXPECT_EQ(Reg(kCoil), 1u);
  // After the press wrote 1, the leave must take the coil back to 0 as a release would.
  SDL_SendMessage(w, SDL_MSG_MOUSE_LEAVE, 0, 0);  // the finger slides off
  RunUntilIdle();
  EXPECT_EQ(Reg(kCoil), 0u);
}

}  // namespace

namespace {

TEST_F(BitWidgets, SliderRollsOneStepPerTickWhileHeldBesideTheKnob) {
  SetRegisterIntValue(kReg, -1, 50);
  SetRegisterIntValue(kReg2, -1, 0);
  WidgetDef d;
  d.regAddr = kReg;
  // Each roll step adds 10 and stops at uplimit 100, which the last two ticks show.
  d.params = {ParamDef{"lowlimit", "0"},       ParamDef{"uplimit", "100"}, ParamDef{"scale", "1"},
              ParamDef{"bottonwidth", "20"},   ParamDef{"rollvalue", "10"}, ParamDef{"notify", "1"},
              ParamDef{"notifyaddr", "x30065"}};
  HSDLWND w = Make(HMI_SLIDER_CLASS, d, 0, 0, 223, 40);
  Press(218, 20);  // right of the knob (centre 111), beyond the track end (211)
  RunUntilIdle();
  EXPECT_EQ(Reg(kReg), 60u) << "the first step comes with the press";
  EXPECT_EQ(Reg(kReg2), 1u) << "the notify address is raised while rolling";
  for (uint32_t expected : {70u, 80u, 90u, 100u, 100u}) {
    SDL_SendMessage(w, SDL_MSG_TIMER, SLIDER_TIMER_ROLL, 0);
    RunUntilIdle();
    EXPECT_EQ(Reg(kReg), expected);
  }
  Release(218, 20);
  RunUntilIdle();
  // The tick is queued before 40 is written and runs only when the loop is drained; if a roll step
  // still ran, the register would no longer read 40.
  SDL_SendMessage(w, SDL_MSG_TIMER, SLIDER_TIMER_ROLL, 0);
  SetRegisterIntValue(kReg, -1, 40);
  RunUntilIdle();
  EXPECT_EQ(Reg(kReg), 40u) << "no steps after the release";
}

// A left or right aligned button caption keeps 3 pixels from the edge.
TEST_F(BitWidgets, ButtonCaptionAlignmentKeepsAThreePixelMargin) {
  HSDLFONT font = Font(16);
  SDL_Surface *t = SDL_CreateTextBuffer(font, "Go", SDL_Color{255, 255, 255, 255});
  ASSERT_NE(t, nullptr);
  // The text surface can have empty columns, so inkL and inkR record where the glyph pixels start
  // and end within it.
  int inkL = t->w, inkR = -1;  // ink columns of the rendered text
  for (int y = 0; y < t->h; ++y)
    for (int x = 0; x < t->w; ++x) {
      Uint8 r, g, b, a;
      Uint32 px = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(t->pixels) + y * t->pitch)[x];
      SDL_GetRGBA(px, t->format, &r, &g, &b, &a);
      if (a > 0) inkL = std::min(inkL, x), inkR = std::max(inkR, x);
    }
  const int tw = t->w;
  SDL_FreeSurface(t);
  const struct {
    const char *align;
    int left, right;  // expected ink columns inside a 100 px wide button
  } cases[] = {{"0", 3 + inkL, 3 + inkR}, {"2", 100 - 3 - tw + inkL, 100 - 3 - tw + inkR}};
  for (const auto &c : cases) {
    WidgetDef d;
    d.hasFont = true;
    d.font = reinterpret_cast<uintptr_t>(font);
    d.textColor = 0xFFFFFF;
    d.hasBackground = true;
    d.bkColor = 0x000080;
    d.params = {ParamDef{"caption", nullptr, "Go"}, ParamDef{"no_icon", "1"}, ParamDef{"text_align", c.align}};
    HSDLWND w = Make(HMI_BUTTON_CLASS, d, 20, 20, 100, 30);
    // The box of pixels that differ from the dark blue background gives the caption's ink inside
    // the button.
    const SDL_Rect ink = Differing(SDL_Rect{20, 20, 100, 30}, 0x000080);
    EXPECT_EQ(ink.x - 20, c.left) << "text_align " << c.align;
    EXPECT_EQ(ink.x + ink.w - 1 - 20, c.right) << "text_align " << c.align;
    EXPECT_EQ(SDL_SendMessage(w, MSG_HMI_REGCHANGED, 0, 0), -1) << "a change report without an address";
    SDL_DestoryWindow(w);
    RunUntilIdle();
  }
}

// With RTLD_DEFAULT, dlsym searches the global symbols of the running process, so each name must
// be exported there.
TEST(BitWidgetNames, RegistrationProceduresAndCleanupsAreExported) {
  for (const char *name :
       {"RegisterIndlightControl", "IndlightControlProc", "IndlightControlCleanup", "RegisterMultIndlightControl",
        "MultIndlightControlCleanup", "RegisterHmiSwitchControl", "HmiSwitchControlProc", "HmiSwitchControlCleanup",
        "RegisterMultiHmiSwitchControl", "HmiMultiSwitchControlCleanup", "RegisterHmiButtonControl",
        "HmiButtonControlProc", "HmiButtonControlCleanup", "RegisterSlideSwitchControl", "SlideSwitchControlProc",
        "SlideSwitchControlCleanup"})
    EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
}

}  // namespace
