// Display widgets through the widget harness on a 16-bit screen (time zone
// Europe/Berlin): real windows and registers, pixels read back.
//
// 1. Text: background box, wrapping of a too-wide text, blinking; the
//    multi-text item and colour chosen by the register.
// 2. Clock: its pixels equal those of a text widget showing the strftime
//    text of the same (fake) wall-clock time, in local time and UTC.
// 3. Date-time editor: no write on opening, steps through the buttons,
//    day clamping on a month change, the disable register; the function
//    key that sets the real-time clock (frame on a pseudo-terminal).
// 4. Line: the four directions.
// 5. Pipes and valves: image ends, the liquid in the clamped colours.
// 6. Pictures: picture group, custom image, GIF first frame; the GIF modes
//    on a two-frame GIF over the fake clock (frame delays, selection, loop
//    count); PNG image unscaled and the frame without one.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"
#include "runtime/widget_notify.h"
#include "tests/bitmaps/image_files.h"
#include "tests/controls/gif_oracle.h"
#include "tests/maintenance/pty_port.h"
#include "tests/widgets/widget_harness.h"
#include "widgets/display/display.h"
#include "windowing/controls/sdl_controls.h"
#include "windowing/sdl_msgqueue.h"

using namespace widgettest;
using paneltest::ParamDef;
using paneltest::WidgetDef;

namespace {

const HmiAddress kValue = HmiMakeAddress(0, LOCAL_4X_U16, 400);
const HmiAddress kTime = HmiMakeAddress(0, LOCAL_4X_I32, 402);
const HmiAddress kFlow = HmiMakeAddress(0, LOCAL_4X_U16, 404);
const HmiAddress kDir = HmiMakeAddress(0, LOCAL_4X_U16, 405);
const HmiAddress kDisable = HmiMakeAddress(0, LOCAL_4X_U16, 406);

uint32_t On16(uint32_t rgb) {
  const uint32_t r = (rgb >> 19) & 31, g = (rgb >> 10) & 63, b = (rgb >> 3) & 31;
  return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

constexpr uint32_t kPipeRgb = 0x808080, kValveRgb = 0x804020, kGroupRgb = 0x20C040;

class Display : public WidgetHarness {
 protected:
  void SetUp() override {
    HarnessProject p;
    p.images = {{FLOW_PIPE_IMAGE_BASE + 0, 50, 20, kPipeRgb}, {FLOW_VALVE_IMAGE_BASE + 1, 40, 40, kValveRgb},
                {52, 10, 10, kGroupRgb}};
    p.extraIndex = "<picgroup><g base=\"40\"/><g base=\"50\"/></picgroup>";
    Start(p);
    for (HmiAddress a : {kValue, kFlow, kDir, kDisable}) SetRegisterIntValue(a, -1, 0);
    SetRegisterIntValue(kTime, -1, 0);
  }
  void TearDown() override {
    PanelClockUseFake(0, 0, 0);
    WidgetHarness::TearDown();
  }
  HSDLWND Make(const char *cls, WidgetDef def, int x, int y, int w, int h) {
    HtmlElement *e = host().AddWidget(page(), def);
    HSDLWND hwnd = CreateWidget(cls, e, ++ctrl_, x, y, w, h);
    EXPECT_NE(hwnd, 0u);
    RunUntilIdle();
    return hwnd;
  }
  void Changed(HSDLWND w, HmiAddress a) {
    SDL_SendMessage(w, MSG_HMI_REGCHANGED, a, 0);
    RunUntilIdle();
  }
  void Timer(HSDLWND w, int id) {
    SDL_SendMessage(w, SDL_MSG_TIMER, static_cast<SDL_WPARAM>(id), 0);
    RunUntilIdle();
  }
  void Click(int x, int y) {
    Press(x, y);
    RunUntilIdle();
    Release(x, y);
    RunUntilIdle();
  }
  WidgetDef Styled(std::vector<ParamDef> params, uint32_t textRgb = 0xFFFFFF) {
    WidgetDef d;
    d.hasFont = true;
    d.font = Font(14);
    d.textColor = textRgb;
    d.params = std::move(params);
    return d;
  }
  int ctrl_ = 0;
};

// ---- 1. Text ----

TEST_F(Display, TextOnItsBoxAlignedAndWrapped) {
  Make(HMI_TEXT_CLASS, Styled({{"text", "Hi"}, {"fgcolor", "FFFFFFFF"}, {"bkcolor", "FF2040C0"}, {"textalign", "1"}}),
       10, 10, 200, 30);
  EXPECT_EQ(Pixel(205, 12), On16(0x2040C0));
  const SDL_Rect ink = Differing(SDL_Rect{10, 10, 200, 30}, On16(0x2040C0));
  ASSERT_GT(ink.w, 0);
  EXPECT_LT(ink.x, 20) << "left-aligned";
  // A text wider than its widget takes several lines.
  Make(HMI_TEXT_CLASS, Styled({{"text", "ABCDEFGHIJKLMNOPQRSTUV"}, {"fgcolor", "FFFFFF"}}), 10, 60, 60, 100);
  const SDL_Rect lines = Differing(SDL_Rect{10, 60, 60, 100}, 0);
  EXPECT_GT(lines.h, 40) << "at least three lines of a 14-point font";
  EXPECT_LE(lines.x + lines.w, 70);
}

TEST_F(Display, RoundedBoxLeavesTheCornersAndBlinkHidesTheText) {
  HSDLWND w = Make(HMI_TEXT_CLASS,
                   Styled({{"text", "XX"}, {"fgcolor", "FFFFFF"}, {"bkcolor", "C04020"}, {"drawrc", "3"}, {"blink", "500"}}),
                   20, 20, 120, 40);
  EXPECT_EQ(Pixel(80, 40 - 18), On16(0xC04020));
  EXPECT_EQ(Pixel(21, 21), 0u) << "corner outside the radius";
  const SDL_Rect area{40, 25, 80, 30};
  EXPECT_GT(Differing(area, On16(0xC04020)).w, 10);
  Timer(w, TEXT_TIMER_BLINK);
  EXPECT_EQ(Differing(area, On16(0xC04020)).w, 0);
  Timer(w, TEXT_TIMER_BLINK);
  EXPECT_GT(Differing(area, On16(0xC04020)).w, 10);
}

TEST_F(Display, MultiTextFollowsTheRegisterClamped) {
  WidgetDef d = Styled({{"text", "A|B|C"}, {"bkcolor", "FF0000,00FF00,0000FF"}});
  d.regAddr = kValue;
  HSDLWND w = Make(HMI_MULTTEXT_CLASS, d, 10, 10, 60, 30);
  const struct {
    uint32_t value, rgb;
  } cases[] = {{0, 0xFF0000}, {1, 0x00FF00}, {2, 0x0000FF}, {7, 0x0000FF}};
  for (const auto &c : cases) {
    SetRegisterIntValue(kValue, -1, c.value);
    Changed(w, kValue);
    EXPECT_EQ(Pixel(12, 12), On16(c.rgb)) << c.value;
  }
}

// ---- 2. Clock ----

std::string Strf(const char *fmt, time_t t, bool utc) {
  struct tm tm{};
  if (utc)
    gmtime_r(&t, &tm);
  else
    localtime_r(&t, &tm);
  char buf[96];
  strftime(buf, sizeof buf, fmt, &tm);
  return buf;
}

TEST_F(Display, ClockShowsTheStrftimeText) {
  const time_t t = 1751929205;  // 2025-07-07 23:00:05 UTC, 01:00:05 the next day in Berlin
  PanelClockUseFake(1, 0, static_cast<int64_t>(t) * 1000);
  const struct {
    const char *timezone, *enable, *amtype, *fmt;
    bool utc;
  } cases[] = {
      {"0", "7", "0", "%Y/%-m/%-d %A %H:%M:%S", false},
      {"1", "7", "0", "%Y/%-m/%-d %A %H:%M:%S", true},
      {"1", "1", "1", "PM  %I:%M:%S", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fmt);
    Make(HMI_CLOCK_CLASS, Styled({{"timezone", c.timezone}, {"enable", c.enable}, {"amtype", c.amtype}}), 0, 0, 300,
         30);
    const std::string expected = Strf(c.fmt, t, c.utc);
    Make(HMI_TEXT_CLASS, Styled({{"text", expected.c_str()}, {"fgcolor", "FFFFFF"}}), 0, 100, 300, 30);
    int differ = 0, ink = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 300; ++x) {
        differ += Pixel(x, y) != Pixel(x, 100 + y);
        ink += Pixel(x, y) != 0;
      }
    EXPECT_GT(ink, 100);
    EXPECT_EQ(differ, 0) << expected;
  }
}

// ---- 3. Date-time editor ----

time_t LocalTime(int y, int mo, int d, int h, int mi, int s) {
  struct tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return mktime(&tm);
}

// A 300 x 30 editor at (10, 100): cells of 12 pixels, buttons 30 wide.
constexpr int kEdX = 10, kEdY = 100;
int FieldX(int which) {
  static const int cellStart[6] = {0, 5, 8, 11, 14, 17};
  return kEdX + cellStart[which] * 12 + 6;
}
constexpr int kPlusX = kEdX + 255, kMinusX = kEdX + 285;

TEST_F(Display, DateTimeOpensWithoutWritingAndStepsFromToday) {
  PanelClockUseFake(1, 0, static_cast<int64_t>(LocalTime(2025, 6, 15, 14, 20, 0)) * 1000);
  WidgetDef d;
  d.regAddr = kTime;
  Make(HMI_DATETIME_CLASS, d, kEdX, kEdY, 300, 30);
  EXPECT_EQ(GetRegisterIntValue(kTime, -1), 0u) << "opening a page writes nothing";
  Click(FieldX(0), kEdY + 15);  // year
  Click(kPlusX, kEdY + 15);
  EXPECT_EQ(static_cast<time_t>(static_cast<int32_t>(GetRegisterIntValue(kTime, -1))), LocalTime(2026, 6, 15, 0, 0, 0));
}

TEST_F(Display, DateTimeMonthStepClampsTheDayAndHoldRepeats) {
  SetRegisterIntValue(kTime, -1, static_cast<uint32_t>(LocalTime(2024, 1, 31, 8, 30, 0)));
  WidgetDef d;
  d.regAddr = kTime;
  HSDLWND w = Make(HMI_DATETIME_CLASS, d, kEdX, kEdY, 300, 30);
  Click(FieldX(1), kEdY + 15);  // month
  Click(kPlusX, kEdY + 15);
  EXPECT_EQ(static_cast<time_t>(static_cast<int32_t>(GetRegisterIntValue(kTime, -1))), LocalTime(2024, 2, 29, 8, 30, 0));
  // Select the minute; hold "-": each repeat tick steps once more.
  Click(FieldX(1), kEdY + 15);  // deselect month
  Click(FieldX(4), kEdY + 15);
  Press(kMinusX, kEdY + 15);
  RunUntilIdle();
  Timer(w, DATETIME_TIMER_REPEAT);
  Timer(w, DATETIME_TIMER_REPEAT);
  Release(kMinusX, kEdY + 15);
  RunUntilIdle();
  EXPECT_EQ(static_cast<time_t>(static_cast<int32_t>(GetRegisterIntValue(kTime, -1))), LocalTime(2024, 2, 29, 8, 27, 0));
  // After the release the timer does nothing.
  Timer(w, DATETIME_TIMER_REPEAT);
  EXPECT_EQ(static_cast<time_t>(static_cast<int32_t>(GetRegisterIntValue(kTime, -1))), LocalTime(2024, 2, 29, 8, 27, 0));
}

TEST_F(Display, DateTimeIgnoresTouchesWhileDisabled) {
  const uint32_t start = static_cast<uint32_t>(LocalTime(2024, 5, 10, 10, 0, 0));
  SetRegisterIntValue(kTime, -1, start);
  SetRegisterIntValue(kDisable, -1, 1);
  WidgetDef d;
  d.regAddr = kTime;
  char dis[16];
  snprintf(dis, sizeof dis, "x%X", kDisable);
  d.params = {ParamDef{"dis_addr", dis}};
  Make(HMI_DATETIME_CLASS, d, kEdX, kEdY, 300, 30);
  Click(FieldX(2), kEdY + 15);
  Click(kPlusX, kEdY + 15);
  EXPECT_EQ(GetRegisterIntValue(kTime, -1), start);
  SetRegisterIntValue(kDisable, -1, 0);
  Click(FieldX(2), kEdY + 15);
  Click(kPlusX, kEdY + 15);
  EXPECT_EQ(static_cast<time_t>(static_cast<int32_t>(GetRegisterIntValue(kTime, -1))), LocalTime(2024, 5, 11, 10, 0, 0));
}

TEST_F(Display, TimeOnlyEditorStepsTheHour) {
  SetRegisterIntValue(kTime, -1, static_cast<uint32_t>(LocalTime(2024, 5, 10, 23, 15, 0)));
  WidgetDef d;
  d.regAddr = kTime;
  d.params = {ParamDef{"type", "2"}};
  Make(HMI_DATETIME_CLASS, d, kEdX, kEdY, 300, 30);
  // Eight cells of 30 pixels: the hour field first.
  Click(kEdX + 20, kEdY + 15);
  Click(kPlusX, kEdY + 15);
  EXPECT_EQ(static_cast<time_t>(static_cast<int32_t>(GetRegisterIntValue(kTime, -1))), LocalTime(2024, 5, 10, 0, 15, 0))
      << "the hour wraps within the day";
}

TEST_F(Display, DateTimeOfAnUnusableRegisterWritesNothing) {
  const HmiAddress word = HmiMakeAddress(0, LOCAL_4X_U16, 420);
  SetRegisterIntValue(word, -1, 7);
  WidgetDef d;
  d.regAddr = word;
  Make(HMI_DATETIME_CLASS, d, kEdX, kEdY, 300, 30);
  Click(FieldX(0), kEdY + 15);
  Click(kPlusX, kEdY + 15);
  EXPECT_EQ(GetRegisterIntValue(word, -1), 7u);
}

// Function key 35 sets the clock to the register's time: the co-processor
// frame on its line (local Berlin time in the frame) and the same instant on
// the clock seam; a register without a plausible date sets today at
// midnight, as shown; a missing line sets nothing.
TEST_F(Display, DateTimeFunctionKeySetsTheRealTimeClock) {
  PanelClockUseFake(1, 0, static_cast<int64_t>(LocalTime(2025, 6, 15, 14, 20, 0)) * 1000);
  auto line = std::make_unique<paneltest::PtyPort>(root_.path(), COPROCESSOR_PORT);
  ASSERT_TRUE(line->ok());
  SetRegisterIntValue(kTime, -1, static_cast<uint32_t>(LocalTime(2024, 5, 6, 7, 8, 9)));
  WidgetDef d;
  d.regAddr = kTime;
  HSDLWND w = Make(HMI_DATETIME_CLASS, d, kEdX, kEdY, 300, 30);
  SDL_SendMessage(w, SDL_MSG_KEY_UP, 34, 0);  // another key: nothing
  EXPECT_EQ("", paneltest::Hex(line->Drain()));
  SDL_SendMessage(w, SDL_MSG_KEY_UP, DATETIME_KEY_SET_CLOCK, 0);
  EXPECT_EQ("5A A5 08 02 18 04 06 07 08 09 44", paneltest::Hex(line->Read(11)));
  EXPECT_EQ(PanelWallClockMs(), static_cast<int64_t>(LocalTime(2024, 5, 6, 7, 8, 9)) * 1000);

  SetRegisterIntValue(kTime, -1, 5);
  SDL_SendMessage(w, SDL_MSG_KEY_UP, DATETIME_KEY_SET_CLOCK, 0);
  // 2024/5/6 00:00:00: 08 02 18 04 06 00 00 00, sum 0x2C
  EXPECT_EQ("5A A5 08 02 18 04 06 00 00 00 2C", paneltest::Hex(line->Read(11)));
  EXPECT_EQ(PanelWallClockMs(), static_cast<int64_t>(LocalTime(2024, 5, 6, 0, 0, 0)) * 1000);
  EXPECT_EQ(GetRegisterIntValue(kTime, -1), 5u) << "the key writes no register";

  line.reset();
  const int64_t before = PanelWallClockMs();
  SetRegisterIntValue(kTime, -1, static_cast<uint32_t>(LocalTime(2030, 1, 2, 3, 4, 5)));
  SDL_SendMessage(w, SDL_MSG_KEY_UP, DATETIME_KEY_SET_CLOCK, 0);
  EXPECT_EQ(PanelWallClockMs(), before) << "without the co-processor line nothing is set";
}

// ---- 4. Line ----

TEST_F(Display, LineDirections) {
  const struct {
    const char *kind;
    int x0, y0, x1, y1;  // two points on the line, relative to (20, 20)
  } cases[] = {{"0", 1, 98, 98, 1}, {"1", 1, 1, 98, 98}, {"2", 5, 50, 90, 50}, {"3", 50, 5, 50, 90}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kind);
    HSDLWND w = Make(HMI_LINE_CLASS, Styled({{"linewidth", "3"}, {"linecolor", "FFF0F000"}, {"leftStart", c.kind}}), 20,
                     20, 100, 100);
    EXPECT_EQ(Pixel(20 + c.x0, 20 + c.y0), On16(0xF0F000));
    EXPECT_EQ(Pixel(20 + c.x1, 20 + c.y1), On16(0xF0F000));
    EXPECT_EQ(Pixel(20 + 25, 20 + 75 - (c.kind[0] == '0' ? 50 : 0) + (c.kind[0] == '0' ? 25 : 0)), 0u);
    SDL_DestoryWindow(w);
    SDL_InvalidateRect(mainWindow(), nullptr, 1);
    RunUntilIdle();
  }
}

// ---- 5. Pipes ----

TEST_F(Display, PipeStretchedWithTheLiquidInClampedColours) {
  SetRegisterIntValue(kFlow, -1, 25);  // beyond the two colours given
  char flow[16];
  snprintf(flow, sizeof flow, "x%X", kFlow);
  WidgetDef d = Styled({{"bmpindex", "0"}, {"addflow", flow}, {"lcolor", "102030,2060F0"}, {"fcolor", "F0F0F0,F0E000"},
                        {"liquid", "10,10,0,100"}});
  d.regAddr = kValue;
  HSDLWND w = Make(HMI_HORIFLOW_CLASS, d, 10, 10, 200, 40);
  EXPECT_EQ(Pixel(12, 12), On16(kPipeRgb)) << "the image's end, scaled to the thickness";
  EXPECT_EQ(Pixel(205, 47), On16(kPipeRgb));
  EXPECT_GT(CountColor(SDL_Rect{10, 20, 200, 20}, On16(0x2060F0)), 500) << "filled in the last colour";
  EXPECT_GT(CountColor(SDL_Rect{10, 20, 200, 20}, On16(0xF0E000)), 100) << "segments in the last colour";
  // No flow: the pipe alone.
  SetRegisterIntValue(kFlow, -1, 0);
  Changed(w, kFlow);
  EXPECT_EQ(CountColor(SDL_Rect{10, 10, 200, 40}, On16(0x2060F0)), 0);
  EXPECT_EQ(Pixel(110, 30), On16(kPipeRgb));
}

TEST_F(Display, VerticalPipeAndValveWithReverseAndDirection) {
  char flow[16], dir[16];
  snprintf(flow, sizeof flow, "x%X", kFlow);
  snprintf(dir, sizeof dir, "x%X", kDir);
  // "reverse": flowing while the flow register reads 0.
  WidgetDef v = Styled({{"bmpindex", "0"}, {"addflow", flow}, {"reverse", "1"}, {"lcolor", "2060F0"},
                        {"fcolor", "F0E000"}, {"liquid", "8,12,1,100"}, {"adddir", dir}});
  HSDLWND pipe = Make(HMI_VERTFLOW_CLASS, v, 10, 10, 40, 200);
  EXPECT_EQ(Pixel(12, 100), On16(kPipeRgb));
  EXPECT_GT(CountColor(SDL_Rect{20, 10, 20, 200}, On16(0x2060F0)), 500);
  // The segments move one step per tick.
  const auto column = [this] {
    std::string s;
    for (int y = 10; y < 210; ++y) s += Pixel(30, y) == On16(0xF0E000) ? '#' : '.';
    return s;
  };
  const std::string before = column();
  Timer(pipe, FLOW_TIMER_STEP);
  EXPECT_NE(column(), before);
  SetRegisterIntValue(kDir, -1, 1);
  Changed(pipe, kDir);
  EXPECT_GT(CountColor(SDL_Rect{20, 10, 20, 200}, On16(0xF0E000)), 50);

  Make(HMI_VALVEFLOW_CLASS, Styled({{"bmpindex", "1"}}), 100, 10, 40, 40);
  EXPECT_EQ(Pixel(120, 30), On16(kValveRgb));
}

TEST_F(Display, PipeCaptionScrollsOnlyWhileTheRegisterReadsOne) {
  // Horizontal scroll (flags 0x4000), speed 10, step 20 pixels.
  WidgetDef d = Styled({{"caption", "40000A14", "FLOW"}});
  d.regAddr = kValue;
  HSDLWND w = Make(HMI_HORIFLOW_CLASS, d, 10, 10, 200, 40);
  const auto ink = [this] { return Differing(SDL_Rect{10, 10, 200, 40}, On16(kPipeRgb)); };
  const SDL_Rect at0 = ink();
  ASSERT_GT(at0.w, 0);
  Timer(w, FLOW_TIMER_STEP);
  Timer(w, FLOW_TIMER_STEP);
  EXPECT_EQ(ink().x, at0.x) << "register 0: the caption stands";
  SetRegisterIntValue(kValue, -1, 1);
  Timer(w, FLOW_TIMER_STEP);
  Timer(w, FLOW_TIMER_STEP);
  EXPECT_NE(ink().x, at0.x) << "register 1: the caption moves";
}

// ---- 6. Pictures ----

TEST_F(Display, PicturesFromGroupCustomFileAndGif) {
  Make(HMI_PICTURE_CLASS, Styled({{"mode", "1"}, {"picgroup", "1"}, {"image", "2"}}), 10, 10, 40, 40);
  EXPECT_EQ(Pixel(12, 12), On16(kGroupRgb));
  EXPECT_EQ(Pixel(48, 48), On16(kGroupRgb)) << "scaled to the widget";

  SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0xF0, 0x80, 0x10));
  SDL_SaveBMP(s, root_.At("/var/setting/hmi/pic.bmp").c_str());
  SDL_FreeSurface(s);
  WidgetDef custom;
  custom.customImage = "pic.bmp";
  Make(HMI_PICTURE_CLASS, custom, 60, 10, 40, 40);
  EXPECT_EQ(Pixel(80, 30), On16(0xF08010));

  root_.WriteFile("/var/setting/hmi/anim.gif", bmptest::MakeGif(4, 4));
  WidgetDef gif;
  gif.customImage = "anim.gif";
  Make(HMI_PICTURE_CLASS, gif, 110, 10, 40, 40);
  // The first frame, scaled: colour index 0 of the file's palette at its top-left.
  EXPECT_EQ(Pixel(111, 11), On16(0x00FF00));
}

// A two-frame GIF written by giflib: frame 0 fills the 16x16 screen with
// global colour 0 for 50 ms; frame 1 covers only the middle 8x8 with its
// local colour 0 for 200 ms, so the rest keeps showing frame 0.
std::string TwoFrameGif() {
  giftest::GifSpec spec;
  giftest::FrameSpec first;
  first.w = first.h = 16;
  first.maxIndex = 1;
  first.delay = 5;
  giftest::FrameSpec second;
  second.left = second.top = 4;
  second.localBits = 2;
  second.maxIndex = 1;
  second.delay = 20;
  spec.frames = {first, second};
  const std::vector<uint8_t> bytes = giftest::EncodeWithGiflib(spec);
  return std::string(bytes.begin(), bytes.end());
}

uint32_t Rgb(GifColorType c) { return On16((uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue); }

// The picture at (10, 100), 32x32: frame pixels are 2x2 on the screen.
constexpr int kGifX = 10, kGifY = 100;
const uint32_t kGlobal0 = Rgb(giftest::TableColor(2, 0, false));
const uint32_t kLocal0 = Rgb(giftest::TableColor(2, 0, true));

class GifPicture : public Display {
 protected:
  HSDLWND MakeGif(int gifMode, std::vector<ParamDef> extra = {}) {
    root_.WriteFile("/var/setting/hmi/two.gif", TwoFrameGif());
    WidgetDef d;
    d.customImage = "two.gif";
    d.regAddr = kValue;
    static const char *const kModes[] = {"0", "1", "2", "3"};
    d.params = {ParamDef{"gif_mode", kModes[gifMode]}};
    for (auto &p : extra) d.params.push_back(p);
    return Make(HMI_PICTURE_CLASS, d, kGifX, kGifY, 32, 32);
  }
  // Which frame the screen shows: 0, 1, or -1 for anything else.
  int Shown() const {
    if (Pixel(kGifX + 1, kGifY + 1) != kGlobal0) return -1;
    const uint32_t middle = Pixel(kGifX + 16, kGifY + 16);
    return middle == kGlobal0 ? 0 : middle == kLocal0 ? 1 : -1;
  }
  void Advance(uint64_t ms) {
    PanelClockAdvanceMs(ms);
    RunUntilIdle();
  }
};

TEST_F(GifPicture, PlaysEveryFrameForItsOwnDelay) {
  ASSERT_NE(kGlobal0, kLocal0);
  PanelClockUseFake(1, 1000, 0);
  MakeGif(0);
  EXPECT_EQ(Shown(), 0);
  Advance(49);
  EXPECT_EQ(Shown(), 0);
  Advance(1);
  EXPECT_EQ(Shown(), 1) << "after frame 0's 50 ms";
  EXPECT_EQ(Pixel(kGifX + 1, kGifY + 1), kGlobal0) << "frame 0 stays around the smaller frame";
  Advance(199);
  EXPECT_EQ(Shown(), 1);
  Advance(1);
  EXPECT_EQ(Shown(), 0) << "after frame 1's 200 ms the loop starts again";
}

TEST_F(GifPicture, RegisterSelectsTheFrameAndLoopCountPlaysOn) {
  PanelClockUseFake(1, 1000, 0);
  SetRegisterIntValue(kValue, -1, 1);
  HSDLWND w = MakeGif(1);
  EXPECT_EQ(Shown(), 1);
  Advance(1000);
  EXPECT_EQ(Shown(), 1) << "selection only: no animation";
  SetRegisterIntValue(kValue, -1, 0);
  Changed(w, kValue);
  EXPECT_EQ(Shown(), 0);
  SetRegisterIntValue(kValue, -1, 7);  // beyond the frames: the first
  Changed(w, kValue);
  EXPECT_EQ(Shown(), 0);

  // Selected frame 1, then one loop: frame 0 after 200 ms, then it stops.
  const HmiAddress loops = HmiMakeAddress(0, LOCAL_4X_U16, 430);
  SetRegisterIntValue(loops, -1, 1);
  SetRegisterIntValue(kValue, -1, 1);
  char loopAddr[16];
  snprintf(loopAddr, sizeof loopAddr, "x%X", loops);
  MakeGif(2, {ParamDef{"addr_loopf", loopAddr}});
  EXPECT_EQ(Shown(), 1);
  Advance(200);
  EXPECT_EQ(Shown(), 0);
  Advance(1000);
  EXPECT_EQ(Shown(), 0) << "the loop count is used up";

  // Mode 3: from the selected frame, looping for ever.
  MakeGif(3);
  EXPECT_EQ(Shown(), 1);
  Advance(200);
  EXPECT_EQ(Shown(), 0);
  Advance(50);
  EXPECT_EQ(Shown(), 1);
}

TEST_F(Display, PngDrawnUnscaledOrAFrameWithout) {
  root_.WriteFile("/var/setting/hmi/logo.png", bmptest::MakePng(30, 20));
  WidgetDef png;
  png.customImage = "logo.png";
  Make(HMI_SVG_CLASS, png, 10, 10, 20, 40);  // narrower than the image: its left part
  for (auto [x, y] : {std::pair{0, 0}, std::pair{19, 19}, std::pair{7, 13}}) {
    const SDL_Color c = bmptest::PatternColor(x, y);
    EXPECT_EQ(Pixel(10 + x, 10 + y), On16((uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b)) << x << "," << y;
  }
  EXPECT_EQ(Pixel(15, 45), 0u) << "below the image: not stretched";

  // Without an image, a black frame over what lies below.
  WidgetDef none;
  none.customImage = "missing.png";
  HSDLWND under = Make(HMI_TEXT_CLASS, Styled({{"bkcolor", "FFFFFF"}}), 90, 90, 60, 60);
  (void)under;
  Make(HMI_SVG_CLASS, none, 100, 100, 30, 30);
  EXPECT_EQ(Pixel(100, 115), 0u) << "the black frame";
  EXPECT_EQ(Pixel(129, 100), 0u);
  EXPECT_EQ(Pixel(115, 115), 0xFFFFFFu);
}

}  // namespace
