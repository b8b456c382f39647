// Gauges and charts through the widget harness on a 16-bit screen: real
// windows, registers through the register store, pixels read back at points
// computed from the geometry.
//
// 1. Pointer meter: the pointer at known values (below, inside and above the
//    range, and an empty range); the cached dial never keeps pixels of a
//    window that overlapped the meter; a limit register remakes the dial.
// 2. Pie chart: sector colours at their mid-angles for equal, zero and
//    negative values; the empty centre of a ring; a change seen by the poll;
//    a change of a later sector's register repaints at once.
// 3. Bar gauge: the bar's end in all four directions, clamping, empty range.
// 4. Scale: major ticks at their computed positions; the range registers
//    followed element by element.
// 5. Alarm bar: "NO MESSAGE" without alarms.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "runtime/registers.h"
#include "runtime/services/alarms.h"
#include "runtime/widget_notify.h"
#include "tests/widgets/widget_harness.h"
#include "widgets/gauges/gauges.h"
#include "windowing/sdl_msgqueue.h"

using namespace widgettest;
using paneltest::ParamDef;
using paneltest::WidgetDef;

namespace {

const HmiAddress kValue = HmiMakeAddress(0, LOCAL_4X_I32, 300);
const HmiAddress kLow = HmiMakeAddress(0, LOCAL_4X_U16, 301);
const HmiAddress kHigh = HmiMakeAddress(0, LOCAL_4X_U16, 302);
const HmiAddress kPie = HmiMakeAddress(0, LOCAL_4X_I32, 310);  // three signed 32-bit channels

// A colour as the 16-bit screen shows it (5-6-5 bits, read back widened by
// repeating the high bits).
uint32_t On16(uint32_t rgb) {
  const uint32_t r = (rgb >> 19) & 31, g = (rgb >> 10) & 63, b = (rgb >> 3) & 31;
  return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

constexpr double kPi = 3.14159265358979323846;
// The point at angle (degrees from 12 o'clock, clockwise) and radius.
void At(double cx, double cy, double deg, double r, int *x, int *y) {
  *x = static_cast<int>(std::lround(cx + std::sin(deg * kPi / 180) * r));
  *y = static_cast<int>(std::lround(cy - std::cos(deg * kPi / 180) * r));
}

class Gauges : public WidgetHarness {
 protected:
  void SetUp() override {
    Start();
    for (HmiAddress a : {kValue, kLow, kHigh}) SetRegisterIntValue(a, -1, 0);
  }
  HSDLWND Make(const char *cls, const WidgetDef &def, int x, int y, int w, int h) {
    HtmlElement *e = host().AddWidget(page(), def);
    HSDLWND hwnd = CreateWidget(cls, e, ++ctrl_, x, y, w, h);
    EXPECT_NE(hwnd, 0u);
    RunUntilIdle();
    return hwnd;
  }
  void Changed(HmiAddress a) {
    // What the hook delivers for a bound register: the change message.
    for (HSDLWND w : made_) SDL_SendMessage(w, MSG_HMI_REGCHANGED, a, 0);
    RunUntilIdle();
  }
  HSDLWND Track(HSDLWND w) {
    made_.push_back(w);
    return w;
  }
  int ctrl_ = 0;
  std::vector<HSDLWND> made_;
};

// ---- 1. Pointer meter ----
constexpr uint32_t kFace = 0x2040C0, kRim = 0x808080, kPointer = 0xF8F800, kBand = 0x00FC00;
// A 200 x 200 meter at (20, 20): R = 99, centre (120, 120); arc 225 -> 135
// clockwise (270 degrees); plain pointer 3 pixels wide, 80 % long.
WidgetDef Meter(const char *min, const char *max) {
  WidgetDef d;
  d.regAddr = kValue;
  d.params = {ParamDef{"min", min},         ParamDef{"max", max},
              ParamDef{"scale", "0,0,0"},   ParamDef{"valuelabel", "0,0,0"},
              ParamDef{"pointer", "3,80,1"}, ParamDef{"flag", "1,0,0,0"},
              ParamDef{"circleattr", "0,1,225,135"},
              ParamDef{"color", "2040C0,808080,0,0,0,0,0,0,0,F8F800"}};
  return d;
}

TEST_F(Gauges, MeterPointerPointsAtTheValue) {
  const struct {
    int value;
    double angle;
  } cases[] = {{0, 225}, {50, 360}, {100, 495}, {-20, 225}, {150, 495}, {25, 292.5}};
  Track(Make(HMI_WATCHHAND_CLASS, Meter("0", "100"), 20, 20, 200, 200));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    SetRegisterIntValue(kValue, -1, static_cast<uint32_t>(c.value));
    Changed(kValue);
    int x, y;
    At(120, 120, c.angle, 0.75 * 0.8 * 99, &x, &y);  // on the pointer, inside the tip
    EXPECT_EQ(Pixel(x, y), On16(kPointer));
    // Beside the pointer, still on the dial's sweep: the face.
    At(120, 120, c.angle + 20 <= 495 ? c.angle + 20 : c.angle - 20, 0.75 * 0.8 * 99, &x, &y);
    EXPECT_EQ(Pixel(x, y), On16(kFace));
  }
}

TEST_F(Gauges, MeterWithAnEmptyRangePointsAtTheStart) {
  SetRegisterIntValue(kValue, -1, 40);
  Make(HMI_WATCHHAND_CLASS, Meter("40", "40"), 20, 20, 200, 200);
  int x, y;
  At(120, 120, 225, 60, &x, &y);
  EXPECT_EQ(Pixel(x, y), On16(kPointer));
}

TEST_F(Gauges, DegenerateMetersPaintAndPointWhereTheyShould) {
  const struct {
    const char *min, *max, *scale, *circle;
    int value;
    double angle;
  } cases[] = {
      {"100", "0", "5,4,10", "0,1,225,135", 25, 225 + 0.75 * 270},  // reversed range
      {"0", "100", "1,3,10", "0,1,225,135", 50, 360},               // one major division on an arc
      {"0", "100", "4,0,10", "0,0,90,0", 50, 270},                  // full circle from 3 o'clock
      {"0", "100", "0,0,0", "1,1,90,270", 50, 0},                   // counter-clockwise 90 -> 270
      {"0", "100", "-3,-1,-5", "0,1,225,135", 1000000, 495},        // nonsense scale, value far above
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.min) + ".." + c.max + " scale " + c.scale + " circle " + c.circle);
    WidgetDef d = Meter(c.min, c.max);
    d.params[2] = ParamDef{"scale", c.scale};
    d.params[5] = ParamDef{"flag", "1,1,1,0"};
    d.params[6] = ParamDef{"circleattr", c.circle};
    SetRegisterIntValue(kValue, -1, static_cast<uint32_t>(c.value));
    HSDLWND w = Make(HMI_WATCHHAND_CLASS, d, 20, 20, 200, 200);
    int x, y;
    At(120, 120, c.angle, 60, &x, &y);
    EXPECT_EQ(Pixel(x, y), On16(kPointer));
    SDL_DestoryWindow(w);
    RunUntilIdle();
  }
}

TEST_F(Gauges, CachedDialNeverKeepsAWindowThatOverlappedIt) {
  // The page: a solid backdrop; a red window in the meter's top-left corner,
  // outside the dial's circle; the meter over both.
  WidgetDef backdrop, red;
  backdrop.params = {ParamDef{"color", "FF000080,000080,000080"}};
  red.params = {ParamDef{"color", "FFFF0000,FF0000,FF0000"}};
  Make(HMI_BARCHART_CLASS, backdrop, 0, 0, 320, 240);
  HSDLWND under = Make(HMI_BARCHART_CLASS, red, 15, 15, 30, 30);
  Track(Make(HMI_WATCHHAND_CLASS, Meter("0", "100"), 20, 20, 200, 200));
  EXPECT_EQ(Pixel(25, 25), On16(0xFF0000)) << "the meter's corner shows what lies under it";
  SDL_DestoryWindow(under);
  SDL_InvalidateRect(mainWindow(), nullptr, 1);  // the page repaints where it lay
  RunUntilIdle();
  EXPECT_EQ(Pixel(17, 17), On16(0x000080)) << "the page where the window lay";
  EXPECT_EQ(Pixel(25, 25), On16(0x000080)) << "the gone window must not come back with the dial";
  SetRegisterIntValue(kValue, -1, 30);
  Changed(kValue);  // a repaint from the cached dial alone
  EXPECT_EQ(Pixel(25, 25), On16(0x000080));
  EXPECT_EQ(Pixel(120, 60), On16(kFace));
  EXPECT_EQ(Pixel(120, 23), On16(kRim));
}

TEST_F(Gauges, LimitRegisterMovesTheBandsOfTheCachedDial) {
  WidgetDef d = Meter("0", "100");
  d.params.push_back(ParamDef{"limits_type", "1"});
  d.params.push_back(ParamDef{"loaddr", "x3012D"});   // kLow
  d.params.push_back(ParamDef{"upaddr", "x3012E"});   // kHigh
  d.params[2] = ParamDef{"scale", "5,0,20"};
  d.params[5] = ParamDef{"flag", "1,0,1,0"};
  d.params[7] = ParamDef{"color", "2040C0,808080,0,0,000080,00FC00,F80000,0,0,F8F800"};
  SetRegisterIntValue(kLow, -1, 0);
  SetRegisterIntValue(kHigh, -1, 100);
  Track(Make(HMI_WATCHHAND_CLASS, d, 20, 20, 200, 200));
  // Bands from radius 3 to 13: the middle band covers the whole sweep.
  int x, y;
  At(120, 120, 225 + 0.9 * 270, 9, &x, &y);
  EXPECT_EQ(Pixel(x, y), On16(kBand));
  SetRegisterIntValue(kHigh, -1, 50);
  Changed(kHigh);
  EXPECT_EQ(Pixel(x, y), On16(0xF80000)) << "above the new upper limit";
}

TEST_F(Gauges, CustomDialImageReplacesTheDrawnDialAndAMissingOneFallsBack) {
  std::filesystem::create_directories(root_.At("/var/setting/hmi"));
  SDL_Surface *img = SDL_CreateRGBSurface(SDL_SWSURFACE, 100, 100, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  SDL_FillRect(img, nullptr, SDL_MapRGB(img->format, 0, 0xFC, 0));
  SDL_SaveBMP(img, root_.At("/var/setting/hmi/dial.bmp").c_str());
  SDL_FreeSurface(img);
  WidgetDef d = Meter("0", "100");
  d.customImage = "dial.bmp";
  HSDLWND w = Make(HMI_WATCHHAND_CLASS, d, 20, 20, 200, 200);
  EXPECT_EQ(Pixel(60, 60), On16(0x00FC00)) << "the image, scaled over the dial square";
  EXPECT_EQ(CountColor(SDL_Rect{20, 20, 200, 200}, On16(kFace)), 0);
  int x, y;
  At(120, 120, 225, 60, &x, &y);
  EXPECT_EQ(Pixel(x, y), On16(kPointer)) << "the pointer over it";
  SDL_DestoryWindow(w);
  RunUntilIdle();
  d.customImage = "missing.bmp";
  Make(HMI_WATCHHAND_CLASS, d, 20, 20, 200, 200);
  EXPECT_EQ(Pixel(120, 60), On16(kFace)) << "drawn dial";
}

// ---- 2. Pie chart ----
constexpr uint32_t kSector[3] = {0xF80000, 0x00FC00, 0x0000F8};

WidgetDef Pie(const char *centre) {
  WidgetDef d;
  d.regAddr = kPie;
  d.params = {ParamDef{"channelnum", "3"},      ParamDef{"circleattr", "0,0,0,0"},
              ParamDef{"centersize", centre},    ParamDef{"framecolor", "FFFFFF"},
              ParamDef{"datastyle", "90"},       ParamDef{"fillcolor", "F80000,00FC00,0000F8"}};
  return d;
}

void SetPie(int a, int b, int c) {
  const int32_t v[3] = {a, b, c};
  SetRegisterValue(kPie, 3, v, sizeof v);
}

TEST_F(Gauges, PieSectorsAtTheirMidAngles) {
  const struct {
    int a, b, c;
    int spans[3];
  } cases[] = {{1, 1, 1, {120, 120, 120}}, {0, 0, 0, {120, 120, 120}}, {2, -5, 2, {180, 0, 180}}, {1, 2, 3, {60, 120, 180}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b) + "," + std::to_string(c.c));
    SetPie(c.a, c.b, c.c);
    HSDLWND w = Make(HMI_PIECHART_CLASS, Pie("0"), 60, 20, 200, 200);
    double along = 0;
    for (int i = 0; i < 3; ++i) {
      if (c.spans[i] == 0) continue;
      int x, y;
      At(160, 120, along + c.spans[i] / 2.0, 60, &x, &y);
      EXPECT_EQ(Pixel(x, y), On16(kSector[i])) << "sector " << i;
      along += c.spans[i];
    }
    SDL_DestoryWindow(w);
    RunUntilIdle();
  }
}

TEST_F(Gauges, PieRingLeavesItsCentreAndFollowsThePoll) {
  SetPie(1, 1, 1);
  HSDLWND w = Make(HMI_PIECHART_CLASS, Pie("40"), 60, 20, 200, 200);
  EXPECT_EQ(Pixel(160, 120), 0x000000u) << "empty centre";
  int x, y;
  At(160, 120, 60, 70, &x, &y);
  EXPECT_EQ(Pixel(x, y), On16(kSector[0]));
  At(160, 120, 150, 70, &x, &y);  // in sector 1 now, in sector 0 once it grows to 240 degrees
  EXPECT_EQ(Pixel(x, y), On16(kSector[1]));
  SetPie(6, 2, 1);  // 240, 80, 40
  SDL_SendMessage(w, SDL_MSG_TIMER, PIECHART_TIMER_POLL, 0);
  RunUntilIdle();
  EXPECT_EQ(Pixel(x, y), On16(kSector[0]));
}

// A change of a later sector's register repaints at once, not at the poll
// (stopped here so only the change can repaint); another address does not.
TEST_F(Gauges, PieRepaintsOnAChangeOfALaterSectorsRegister) {
  SetPie(1, 1, 1);
  HSDLWND w = Make(HMI_PIECHART_CLASS, Pie("40"), 60, 20, 200, 200);
  SDL_RemoveWinTimer(w, PIECHART_TIMER_POLL);
  int x, y;
  At(160, 120, 150, 70, &x, &y);  // in sector 1 now, in sector 2 once it grows to 240 degrees
  ASSERT_EQ(Pixel(x, y), On16(kSector[1]));
  SetPie(1, 1, 4);  // 60, 60, 240
  const HmiAddress third = HmiMakeAddress(0, LOCAL_4X_I32, 314);
  SDL_SendMessage(w, MSG_HMI_REGCHANGED, third + 2, 0);  // past the three sectors
  RunUntilIdle();
  EXPECT_EQ(Pixel(x, y), On16(kSector[1])) << "not followed: no repaint";
  SDL_SendMessage(w, MSG_HMI_REGCHANGED, third, 0);
  RunUntilIdle();
  EXPECT_EQ(Pixel(x, y), On16(kSector[2]));
}

// ---- 3. Bar gauge ----
constexpr uint32_t kBar = 0xF80000, kEmpty = 0x0000F8;

TEST_F(Gauges, BarEndsAtTheValueInEveryDirection) {
  // 102 x 102 at (100, 50): the bar area is 100 x 100 from (101, 51).
  const struct {
    const char *dir;
    int value;
    int insideX, insideY, outsideX, outsideY;
  } cases[] = {
      {"0", 25, 150, 51 + 100 - 24, 150, 51 + 100 - 26},  // up: the bottom 25 rows
      {"1", 25, 150, 51 + 24, 150, 51 + 26},              // down
      {"2", 70, 101 + 69, 100, 101 + 71, 100},            // right
      {"3", 70, 101 + 100 - 70, 100, 101 + 100 - 72, 100},  // left
      {"0", 400, 150, 52, 150, 52},                       // clamped to max: full
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("dir ") + c.dir + " value " + std::to_string(c.value));
    SetRegisterIntValue(kValue, -1, static_cast<uint32_t>(c.value));
    WidgetDef d;
    d.regAddr = kValue;
    d.params = {ParamDef{"min", "0"}, ParamDef{"max", "100"}, ParamDef{"dis_dir", c.dir},
                ParamDef{"color", "FFF80000,0000F8,FFFFFF"}};
    HSDLWND w = Make(HMI_BARCHART_CLASS, d, 100, 50, 102, 102);
    EXPECT_EQ(Pixel(c.insideX, c.insideY), On16(kBar));
    if (c.value <= 100) {
      EXPECT_EQ(Pixel(c.outsideX, c.outsideY), On16(kEmpty));
    }
    SDL_DestoryWindow(w);
    RunUntilIdle();
  }
}

TEST_F(Gauges, BarWithAnEmptyRangeIsEmptyAndRepaintsOnlyOnChange) {
  SetRegisterIntValue(kValue, -1, 5);
  WidgetDef d;
  d.regAddr = kValue;
  d.params = {ParamDef{"min", "5"}, ParamDef{"max", "5"}, ParamDef{"color", "FFF80000,0000F8,FFFFFF"}};
  HSDLWND w = Track(Make(HMI_BARCHART_CLASS, d, 100, 50, 102, 102));
  EXPECT_EQ(CountColor(SDL_Rect{101, 51, 100, 100}, On16(kBar)), 0);
  EXPECT_EQ(Pixel(150, 100), On16(kEmpty));
  // The same value again: the change message asks for no repaint.
  SDL_SendMessage(w, MSG_HMI_REGCHANGED, kValue, 0);
  EXPECT_EQ(RunUntilIdle(), 0);
}

TEST_F(Gauges, RingFillsTheValuesShareOfTheSweep) {
  SetRegisterIntValue(kValue, -1, 50);
  WidgetDef d;
  d.regAddr = kValue;
  d.params = {ParamDef{"type", "1"}, ParamDef{"min", "0"}, ParamDef{"max", "100"},
              ParamDef{"circleattr", "0,1,225,135"}, ParamDef{"color", "FFF80000,0000F8,FFFFFF"}};
  Make(HMI_BARCHART_CLASS, d, 60, 20, 200, 200);
  // R 99, inner 66 around (160, 120): half of 270 degrees from 225 reaches 360.
  const struct {
    double angle;
    uint32_t colour;
  } cases[] = {{240, kBar}, {340, kBar}, {20, kEmpty}, {120, kEmpty}, {180, 0x000000}};
  for (const auto &c : cases) {
    int x, y;
    At(160, 120, c.angle, 82, &x, &y);
    EXPECT_EQ(Pixel(x, y), On16(c.colour)) << c.angle;
  }
  EXPECT_EQ(Pixel(160, 120), 0x000000u) << "the centre stays empty";
}

// ---- 4. Scale ----
TEST_F(Gauges, HorizontalScaleTicksAtTheirPositions) {
  WidgetDef d;
  d.params = {ParamDef{"drawstyle", "1"}, ParamDef{"scalecolor", "F8F8F8"}, ParamDef{"scale_len", "10,4"},
              ParamDef{"scalenum", "4,2"}, ParamDef{"min", "0"},         ParamDef{"max", "100"}};
  Make(HMI_DYNAMICSCALE_CLASS, d, 40, 100, 201, 30);
  // 8 intervals over 200 pixels: every 25; majors (every 2nd) 10 long, minors 4.
  for (int i = 0; i <= 8; ++i) {
    const int x = 40 + i * 25;
    EXPECT_EQ(Pixel(x, 100 + 3), On16(0xF8F8F8)) << i;
    EXPECT_EQ(Pixel(x, 100 + 8) == On16(0xF8F8F8), i % 2 == 0) << i;
  }
  EXPECT_EQ(Pixel(40 + 12, 100 + 3), 0x000000u) << "between ticks";
}

TEST_F(Gauges, ScaleWithoutDivisionsDrawsItsBaselineOnly) {
  WidgetDef d;
  d.params = {ParamDef{"drawstyle", "2"}, ParamDef{"scalecolor", "F8F8F8"}, ParamDef{"scale_len", "10,4"},
              ParamDef{"scalenum", "0,0"}, ParamDef{"min", "3"},          ParamDef{"max", "3"}};
  Make(HMI_DYNAMICSCALE_CLASS, d, 40, 40, 50, 100);
  EXPECT_EQ(CountColor(SDL_Rect{40, 40, 50, 100}, On16(0xF8F8F8)), 100);
}

// With "max" 0 the range is the two 32-bit elements at regAddr: a change of
// the second one (two words on) relabels the scale; its second word is no
// element and changes nothing.
TEST_F(Gauges, ScaleFollowsTheSecondElementOfItsRangeRegisters) {
  const HmiAddress range = HmiMakeAddress(0, LOCAL_4X_I32, 330);
  const int32_t v[2] = {0, 100};
  SetRegisterValue(range, 2, v, sizeof v);
  WidgetDef d;
  d.regAddr = range;
  d.hasFont = true;
  d.font = Font(14);
  d.textColor = 0xFFFFFF;
  d.params = {ParamDef{"drawstyle", "1"}, ParamDef{"scalecolor", "F8F8F8"}, ParamDef{"scale_len", "10,4"},
              ParamDef{"scalenum", "1,1"},  ParamDef{"scalesymbol", "1,0,0,0"}, ParamDef{"min", "0"},
              ParamDef{"max", "0"}};
  HSDLWND w = Make(HMI_DYNAMICSCALE_CLASS, d, 40, 100, 201, 40);
  const SDL_Rect maxLabel{141, 111, 100, 29};  // the label of the maximum ends at the right edge
  const int before = Differing(maxLabel, 0x000000).x;
  ASSERT_GT(Differing(maxLabel, 0x000000).w, 0) << "a label is drawn";
  const int32_t wider[2] = {0, 1000000};
  SetRegisterValue(range, 2, wider, sizeof wider);
  SDL_SendMessage(w, MSG_HMI_REGCHANGED, range + 1, 0);
  RunUntilIdle();
  EXPECT_EQ(Differing(maxLabel, 0x000000).x, before) << "the second word is no element: no repaint";
  SDL_SendMessage(w, MSG_HMI_REGCHANGED, range + 2, 0);
  RunUntilIdle();
  EXPECT_LT(Differing(maxLabel, 0x000000).x, before - 10) << "\"1000000\" is wider than \"100\"";
}

// ---- 5. Alarm bar ----
TEST_F(Gauges, AlarmBarWithoutAlarmsSaysSo) {
  WidgetDef d;
  d.hasFont = true;
  d.font = Font(14);
  d.textColor = 0xFFFFFF;
  d.params = {ParamDef{"bkcolor", "000080"}, ParamDef{"flags", "110"}, ParamDef{"control", "00FF0000"}};
  Make(HMI_ALARMBAR_CLASS, d, 10, 200, 300, 30);
  const SDL_Rect area{10, 200, 300, 30};
  EXPECT_GT(CountColor(area, On16(0xFFFFFF)), 20) << "text drawn";
  const SDL_Rect text = Differing(area, On16(0x000080));
  EXPECT_GT(text.w, 60);
  EXPECT_LT(text.w, 200);
  EXPECT_NEAR(text.x + text.w / 2, 160, 3) << "centred";
}

TEST_F(Gauges, AlarmBarScrollsOneStepPerTick) {
  WidgetDef d;
  d.hasFont = true;
  d.font = Font(14);
  d.textColor = 0xFFFFFF;
  // Horizontal scrolling, 10 steps per second, 10 pixels a step: 30 positions over 300 pixels.
  d.params = {ParamDef{"caption", "40000A0A"}, ParamDef{"bkcolor", "000080"}, ParamDef{"control", "00FF0000"}};
  HSDLWND bar = Make(HMI_ALARMBAR_CLASS, d, 10, 200, 300, 30);
  const SDL_Rect area{10, 200, 300, 30};
  const SDL_Rect first = Differing(area, On16(0x000080));
  ASSERT_GT(first.w, 40);
  EXPECT_LE(first.x, 13) << "position 0: the line starts at the left";
  for (int tick = 1; tick <= 3; ++tick) {
    SDL_SendMessage(bar, SDL_MSG_TIMER, ALARMBAR_TIMER_SCROLL, 0);
    RunUntilIdle();
    const SDL_Rect now = Differing(area, On16(0x000080));
    EXPECT_EQ(now.x, first.x + 10 * tick) << tick;
    EXPECT_EQ(now.w, first.w);
  }
}

TEST_F(Gauges, AlarmBarScrollsUpwardsInVerticalMode) {
  WidgetDef d;
  d.hasFont = true;
  d.font = Font(14);
  d.textColor = 0xFFFFFF;
  // Vertical scrolling, left-aligned, 4 pixels a step over a 120 pixel bar.
  d.params = {ParamDef{"caption", "90000A04"}, ParamDef{"bkcolor", "000080"}, ParamDef{"control", "00FF0000"}};
  HSDLWND bar = Make(HMI_ALARMBAR_CLASS, d, 10, 60, 300, 120);
  const SDL_Rect area{10, 60, 300, 60};  // the top half: the copy re-entering at the bottom stays out
  const SDL_Rect first = Differing(area, On16(0x000080));
  ASSERT_GT(first.w, 40);
  EXPECT_LE(first.x, 13);
  SDL_SendMessage(bar, SDL_MSG_TIMER, ALARMBAR_TIMER_SCROLL, 0);
  RunUntilIdle();
  SDL_SendMessage(bar, SDL_MSG_TIMER, ALARMBAR_TIMER_SCROLL, 0);
  RunUntilIdle();
  const SDL_Rect now = Differing(area, On16(0x000080));
  EXPECT_EQ(now.x, first.x);
  EXPECT_EQ(now.y + now.h, first.y + first.h - 8) << "two steps up";
}

// An alarm on 4X 320 (above 0) with its text; the bar left-aligned, fixed.
class GaugesWithAlarm : public Gauges {
 protected:
  void SetUp() override {
    root_.WriteFile("/var/setting/hmi/alarmdef.xml",
                    "<?xml version=\"1.0\"?><root><alarm num=\"1\">"
                    "<alarm1 type=\"1\" atext=\"1\" raddr=\"x30140\" trigger=\"2\" cmpvalue=\"0\"/></alarm></root>");
    root_.WriteFile("/var/setting/hmi/symbols.xml",
                    "<?xml version=\"1.0\"?><root><symbol num=\"1\"><sy1 value=\"Pump overload\"/></symbol></root>");
    HarnessProject p;
    p.extraIndex = "<alarmdef path=\"/var/setting/hmi/alarmdef.xml\"/><symbdef path=\"/var/setting/hmi/symbols.xml\"/>";
    Start(p);
  }
  // Runs of at least minGap columns without ink between the first and the last inked column.
  int Gaps(const SDL_Rect &area, uint32_t background, int minGap) {
    int gaps = 0, run = 0;
    bool seenInk = false;
    for (int x = area.x; x < area.x + area.w; ++x) {
      bool ink = false;
      for (int y = area.y; y < area.y + area.h && !ink; ++y) ink = Pixel(x, y) != background;
      if (ink) {
        if (seenInk && run >= minGap) ++gaps;
        seenInk = true;
        run = 0;
      } else {
        ++run;
      }
    }
    return gaps;
  }
};

TEST_F(GaugesWithAlarm, AlarmBarShowsDateTimeAndTextOfTheCurrentAlarm) {
  WidgetDef d;
  d.hasFont = true;
  d.font = Font(14);
  d.textColor = 0xFFFFFF;
  d.params = {ParamDef{"caption", "10000000"}, ParamDef{"bkcolor", "000080"}, ParamDef{"flags", "110"},
              ParamDef{"interval", "12"},       ParamDef{"control", "00FF0000"}};
  HSDLWND bar = Make(HMI_ALARMBAR_CLASS, d, 10, 200, 300, 30);
  const SDL_Rect area{10, 200, 300, 30};
  const SDL_Rect none = Differing(area, On16(0x000080));
  EXPECT_GT(none.w, 40);
  EXPECT_LE(none.x, 12) << "left-aligned";
  EXPECT_EQ(Gaps(area, On16(0x000080), 12), 0) << "one text";
  SetRegisterIntValue(HmiMakeAddress(0, LOCAL_4X_U16, 320), -1, 1);
  ASSERT_EQ(AlarmLoopCheck(), 1);
  SDL_SendMessage(bar, SDL_MSG_TIMER, ALARMBAR_TIMER_REFRESH, 0);
  RunUntilIdle();
  const SDL_Rect line = Differing(area, On16(0x000080));
  EXPECT_LE(line.x, 12);
  EXPECT_GT(line.w, none.w + 100) << "date, time and the alarm's text";
  EXPECT_EQ(Gaps(area, On16(0x000080), 12), 2) << "three parts, 12 pixels apart";
  // Nothing changed: the next refresh leaves the bar alone.
  SDL_SendMessage(bar, SDL_MSG_TIMER, ALARMBAR_TIMER_REFRESH, 0);
  EXPECT_EQ(RunUntilIdle(), 0);
}

}  // namespace
