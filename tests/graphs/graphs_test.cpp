// Trend and XY graphs through the widget harness on a 16-bit screen, over
// samples taken by the real sampling service (fake clock) and registers;
// pixels are checked at the curve points computed from the plot's place.
//
// 1. Trend: seeded records at their points, newest at the right; fewer than
//    two records draw nothing; a new range through the range registers; empty
//    ranges and spans shorter than one period draw nothing and never fail.
// 2. XY: consecutive registers, the ring of doubles (oldest first once it
//    turned), ranges read through long address texts, clamping, one point;
//    a change of a later channel register or a range register repaints.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/registers.h"
#include "runtime/services/sampling.h"
#include "runtime/widget_notify.h"
#include "tests/support/fake_clock.h"
#include "tests/widgets/widget_harness.h"
#include "widgets/graphs/graphs.h"
#include "windowing/sdl_font.h"
#include "windowing/sdl_msgqueue.h"

using namespace widgettest;
using paneltest::ParamDef;
using paneltest::WidgetDef;

namespace {

constexpr uint32_t kFill = 0x000080, kGrid = 0x404040, kCurve0 = 0xF80000, kCurve1 = 0x00FC00;
const char *kSampleFile = "/var/setting/hmi/sampdef.xml";
const HmiAddress kChan = HmiMakeAddress(0, LOCAL_4X_U16, 400);   // sampled: two channels 400, 401
const HmiAddress kWhich = HmiMakeAddress(0, LOCAL_4X_U16, 410);  // channel number for the range registers
const HmiAddress kMax = HmiMakeAddress(0, LOCAL_4X_U16, 412);

uint32_t On16(uint32_t rgb) {
  const uint32_t r = (rgb >> 19) & 31, g = (rgb >> 10) & 63, b = (rgb >> 3) & 31;
  return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

// The plot as the trend drew it: the box of the grid, whose lines run from
// edge to edge, the first and the last on its top and bottom rows.
struct Plot {
  int left, top, w, h;
  int bottom() const { return top + h - 1; }
};

class Graphs : public WidgetHarness {
 protected:
  void SetUp() override {
    root_.WriteFile(kSampleFile,
                    "<?xml version=\"1.0\"?><root><sampledef num=\"1\">"
                    "<samp1 raddr=\"x30190\" channels=\"2\" samptype=\"1000\" maxrec=\"100\" history=\"0\"/>"
                    "</sampledef></root>");
    HarnessProject p;
    p.extraIndex = std::string("<sampdef path=\"") + kSampleFile + "\"/>";
    Start(p);
  }
  // One record per second of values (a, b) on the two sampled channels.
  void Sample(int a, int b) {
    SetLocal4X16Register(400, a);
    SetLocal4X16Register(401, b);
    for (int i = 0; i < 20; ++i) {
      clock_.Advance(50);
      HMISamplePeriodLoop();
    }
  }
  HSDLWND Make(const char *cls, const WidgetDef &def, int x, int y, int w, int h) {
    HtmlElement *e = host().AddWidget(page(), def);
    HSDLWND hwnd = CreateWidget(cls, e, ++ctrl_, x, y, w, h);
    EXPECT_NE(hwnd, 0u);
    RunUntilIdle();
    return hwnd;
  }
  // Bounding box of the pixels of one colour in area.
  SDL_Rect BoundsOf(const SDL_Rect &area, uint32_t rgb) const {
    int l = 1 << 30, t = 1 << 30, r = -1, b = -1;
    for (int y = area.y; y < area.y + area.h; ++y)
      for (int x = area.x; x < area.x + area.w; ++x)
        if (Pixel(x, y) == rgb) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
    if (r < 0) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{static_cast<Sint16>(l), static_cast<Sint16>(t), static_cast<Uint16>(r - l + 1), static_cast<Uint16>(b - t + 1)};
  }
  Plot PlotOf() const {
    const SDL_Rect g = BoundsOf(SDL_Rect{0, 0, 320, 240}, On16(kGrid));
    return Plot{g.x, g.y, g.w, g.h};
  }
  paneltest::FakeClock clock_;
  int ctrl_ = 0;
};

const SDL_Rect kTrendArea{0, 0, 320, 240};

WidgetDef Trend(const char *span) {
  WidgetDef d;
  d.params = {ParamDef{"num", "2"},           ParamDef{"ms", "1000"},           ParamDef{"time_span", span},
              ParamDef{"sid", "1"},           ParamDef{"color", "F80000,00FC00"}, ParamDef{"minvalue", "0,0"},
              ParamDef{"maxvalue", "100,100"}, ParamDef{"grid_fillcolor", "000080"}, ParamDef{"grid_color", "404040"},
              ParamDef{"label_color", "FFFFFFFF,FFFFFFFF"}};
  return d;
}


// ---- 1. Trend ----
TEST_F(Graphs, TrendDrawsSeededRecordsAtTheirPoints) {
  const int a[5] = {10, 30, 80, 40, 60}, b[5] = {90, 70, 20, 50, 0};
  for (int k = 0; k < 5; ++k) Sample(a[k], b[k]);
  Make(HMI_SAMPLEGRAPH_CLASS, Trend("10000"), 0, 0, 320, 240);
  const Plot p = PlotOf();
  ASSERT_GT(p.w, 100);
  const int points = 10, n = 5;
  for (int k = 0; k < n; ++k) {
    const int i = n - 1 - k;  // record index, newest first
    const int x = static_cast<int>(std::lround(p.left + double(n - 1 - i) * (p.w - 1) / (points - 1)));
    const int y0 = static_cast<int>(std::lround(p.bottom() - a[k] * (p.h - 2) / 100.0));
    const int y1 = static_cast<int>(std::lround(p.bottom() - b[k] * (p.h - 2) / 100.0));
    EXPECT_EQ(Pixel(x, y0), On16(kCurve0)) << "record " << k << " channel 0 at " << x << "," << y0;
    EXPECT_EQ(Pixel(x, y1), On16(kCurve1)) << "record " << k << " channel 1 at " << x << "," << y1;
  }
  // Nothing of the curves right of the newest record.
  const int newestX = static_cast<int>(std::lround(p.left + 4.0 * (p.w - 1) / 9));
  const SDL_Rect right{static_cast<Sint16>(newestX + 2), static_cast<Sint16>(p.top), static_cast<Uint16>(p.left + p.w - newestX - 2),
                       static_cast<Uint16>(p.h)};
  EXPECT_EQ(CountColor(right, On16(kCurve0)) + CountColor(right, On16(kCurve1)), 0);
}

TEST_F(Graphs, TrendWithOneRecordDrawsNoCurve) {
  Sample(50, 50);
  Make(HMI_SAMPLEGRAPH_CLASS, Trend("10000"), 0, 0, 320, 240);
  EXPECT_GT(CountColor(kTrendArea, On16(kFill)), 1000);
  EXPECT_EQ(CountColor(kTrendArea, On16(kCurve0)) + CountColor(kTrendArea, On16(kCurve1)), 0);
}

TEST_F(Graphs, TrendDegenerateRangesAndSpansDrawNothing) {
  for (int k = 0; k < 4; ++k) Sample(10 * k, 10 * k);
  const struct {
    const char *span, *max;
  } cases[] = {{"500", "100,100"}, {"1000", "100,100"}, {"10000", "0,0"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.span) + " max " + c.max);
    WidgetDef d = Trend(c.span);
    d.params[6] = ParamDef{"maxvalue", c.max};
    HSDLWND w = Make(HMI_SAMPLEGRAPH_CLASS, d, 0, 0, 320, 240);
    EXPECT_GT(CountColor(kTrendArea, On16(kFill)), 1000) << "the plot is still drawn";
    EXPECT_EQ(CountColor(kTrendArea, On16(kCurve0)) + CountColor(kTrendArea, On16(kCurve1)), 0);
    SDL_DestoryWindow(w);
    RunUntilIdle();
  }
}

TEST_F(Graphs, TrendRangeChangesThroughItsRegisters) {
  for (int k = 0; k < 3; ++k) Sample(40, 40);
  WidgetDef d = Trend("10000");
  d.regAddr = kWhich;
  d.params.push_back(ParamDef{"addr_enable", "1"});
  d.params.push_back(ParamDef{"minaddr", "x3019B"});
  d.params.push_back(ParamDef{"maxaddr", "x3019C"});
  HSDLWND w = Make(HMI_SAMPLEGRAPH_CLASS, d, 0, 0, 320, 240);
  const Plot p = PlotOf();
  const int x = p.left;  // the oldest record
  const int yAt100 = static_cast<int>(std::lround(p.bottom() - 40 * (p.h - 2) / 100.0));
  const int yAt50 = static_cast<int>(std::lround(p.bottom() - 40 * (p.h - 2) / 50.0));
  EXPECT_EQ(Pixel(x, yAt100), On16(kCurve1));
  SetLocal4X16Register(410, 2);  // channel 2 ...
  SetLocal4X16Register(412, 50);  // ... gets maximum 50
  SDL_SendMessage(w, MSG_HMI_REGCHANGED, kMax, 0);
  RunUntilIdle();
  EXPECT_EQ(Pixel(x, yAt50), On16(kCurve1));
  EXPECT_EQ(Pixel(x, yAt100), On16(kCurve0)) << "channel 1 keeps its range";
  SetLocal4X16Register(410, 9);  // no such channel: nothing changes
  SetLocal4X16Register(412, 10);
  SDL_SendMessage(w, MSG_HMI_REGCHANGED, kMax, 0);
  EXPECT_EQ(RunUntilIdle(), 0);
}

TEST_F(Graphs, TrendPicksUpNewRecordsOnItsTimer) {
  Sample(20, 80);
  HSDLWND w = Make(HMI_SAMPLEGRAPH_CLASS, Trend("10000"), 0, 0, 320, 240);
  EXPECT_EQ(CountColor(kTrendArea, On16(kCurve0)), 0);
  Sample(60, 30);
  SDL_SendMessage(w, SDL_MSG_TIMER, SAMPLEGRAPH_TIMER_REFRESH, 0);
  RunUntilIdle();
  EXPECT_GT(CountColor(kTrendArea, On16(kCurve0)), 5);
}

TEST_F(Graphs, TrendDoubleClicksToggleRBAndStepTheShownChannel) {
  for (int k = 0; k < 3; ++k) Sample(30 + 10 * k, 70);
  WidgetDef d = Trend("10000");
  d.hasFont = true;
  d.font = Font(12);
  d.textColor = 0xF8F8F8;
  d.params.push_back(ParamDef{"text", "Ramp|Level"});
  HSDLWND w = Make(HMI_SAMPLEGRAPH_CLASS, d, 0, 0, 320, 240);
  const int fh = SDL_GetFontHeight(d.font);
  ASSERT_GT(fh, 0);
  EXPECT_GT(CountColor(kTrendArea, On16(kCurve0)), 5);
  // "R/B" box at the bottom left: 0 shows only triggered groups, so this periodic one goes.
  const SDL_WPARAM rb = static_cast<SDL_WPARAM>((1 + fh) << 16 | (240 - fh / 2));
  SDL_SendMessage(w, SDL_MSG_MOUSE_LDBLCLK, rb, 0);
  RunUntilIdle();
  EXPECT_EQ(CountColor(kTrendArea, On16(kCurve0)) + CountColor(kTrendArea, On16(kCurve1)), 0);
  SDL_SendMessage(w, SDL_MSG_MOUSE_LDBLCLK, rb, 0);
  RunUntilIdle();
  EXPECT_GT(CountColor(kTrendArea, On16(kCurve0)), 5);
  // The name box at the left, centred on the plot: the next channel's name.
  const SDL_Rect fill = BoundsOf(kTrendArea, On16(kFill));
  const SDL_Rect nameBox{1, static_cast<Sint16>(fill.y + fill.h / 2 - fh), static_cast<Uint16>(3 * fh - 4),
                         static_cast<Uint16>(2 * fh)};
  const int before = CountColor(nameBox, On16(0xF8F8F8));
  const SDL_WPARAM name = static_cast<SDL_WPARAM>((1 + fh) << 16 | (fill.y + fill.h / 2));
  SDL_SendMessage(w, SDL_MSG_MOUSE_LDBLCLK, name, 0);
  RunUntilIdle();
  const int after = CountColor(nameBox, On16(0xF8F8F8));
  EXPECT_GT(before, 10);
  EXPECT_GT(after, 10);
  EXPECT_NE(before, after) << "another name";
}

// ---- 2. XY ----
const SDL_Rect kXYArea{20, 20, 203, 103};  // plot (21, 21) 200 x 100
constexpr int kPlotX = 21, kPlotY = 21, kPlotW = 200, kPlotH = 100;

int XAt(int k, int count) { return static_cast<int>(std::lround(kPlotX + double(k) * (kPlotW - 1) / (count - 1))); }
int YAt(double v, double lo, double hi) {
  int y = static_cast<int>(std::lround(kPlotY + (hi - v) * kPlotH / (hi - lo)));
  return y >= kPlotY + kPlotH ? kPlotY + kPlotH - 1 : y;
}

WidgetDef XY(const char *datanum, const char *reg, const char *mode) {
  WidgetDef d;
  d.params = {ParamDef{"bkcolor", "000080"}, ParamDef{"chnum", "1"},     ParamDef{"datanum", datanum},
              ParamDef{"ynoshare", "1"},     ParamDef{"ytype", "0"},     ParamDef{"ymin", "0"},
              ParamDef{"ymax", "100"},       ParamDef{"ch_color", "FFF80000"}, ParamDef{"ch_min", "0"},
              ParamDef{"ch_max", "1000"},    ParamDef{"ch_datas", "0"},  ParamDef{"ch_reg", reg},
              ParamDef{"ch_regmode", mode},  ParamDef{"refmode", "1"}};
  return d;
}

TEST_F(Graphs, XYConsecutiveRegistersAtTheirPoints) {
  const int v[5] = {0, 25, 100, 60, 5000};  // the last is clamped into 0 .. 100
  for (int k = 0; k < 5; ++k) SetLocal4X16Register(500 + k, v[k]);
  Make(HMI_XYGRAPH_CLASS, XY("5", "x301F4", "0"), 20, 20, 203, 103);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(Pixel(XAt(k, 5), YAt(std::min(v[k], 100), 0, 100)), On16(kCurve0)) << k;
}

TEST_F(Graphs, XYRingKeepsDoublesAndDrawsTheOldestFirst) {
  const HmiAddress reg = HmiMakeAddress(0, LOCAL_4X_DOUBLE, 520);
  WidgetDef d = XY("4", "x90208", "1");
  d.params[5] = ParamDef{"ymin", "0"};
  d.params[6] = ParamDef{"ymax", "1"};
  HSDLWND w = Make(HMI_XYGRAPH_CLASS, d, 20, 20, 203, 103);  // first paint: one value (0)
  const double values[5] = {0.125, 0.875, 0.5, 0.25, 0.625};
  for (double v : values) {
    SetRegisterRealValue(reg, -1, v);
    SDL_InvalidateRect(w, nullptr, 1);
    RunUntilIdle();
  }
  // Six values went into a ring of four: the last four, oldest first.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Pixel(XAt(k, 4), YAt(values[k + 1], 0, 1)), On16(kCurve0)) << k;
}

TEST_F(Graphs, XYRangeFromRegistersThroughLongAddressTexts) {
  SetLocal4X16Register(530, 50);   // ymin
  SetLocal4X16Register(531, 150);  // ymax
  for (int k = 0; k < 3; ++k) SetLocal4X16Register(540 + k, 50 + 50 * k);
  WidgetDef d = XY("3", "x00000003021C", "0");
  d.params[4] = ParamDef{"ytype", "1"};
  d.params.push_back(ParamDef{"yminaddr", "x000000030212"});
  d.params.push_back(ParamDef{"ymaxaddr", "x000000030213"});
  Make(HMI_XYGRAPH_CLASS, d, 20, 20, 203, 103);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Pixel(XAt(k, 3), YAt(50 + 50 * k, 50, 150)), On16(kCurve0)) << k;
}

// Without a refresh timer the graph repaints on a change of a register it
// follows: a later element of a channel, a range register; never on another.
TEST_F(Graphs, XYRepaintsOnAChangeOfALaterChannelRegisterOrARangeRegister) {
  SetLocal4X16Register(530, 50);   // ymin
  SetLocal4X16Register(531, 150);  // ymax
  for (int k = 0; k < 3; ++k) SetLocal4X16Register(540 + k, 50 + 50 * k);
  WidgetDef d = XY("3", "x3021C", "0");
  d.params[4] = ParamDef{"ytype", "1"};
  d.params.push_back(ParamDef{"yminaddr", "x30212"});
  d.params.push_back(ParamDef{"ymaxaddr", "x30213"});
  HSDLWND w = Make(HMI_XYGRAPH_CLASS, d, 20, 20, 203, 103);
  ASSERT_EQ(Pixel(XAt(2, 3), YAt(150, 50, 150)), On16(kCurve0));
  const auto changed = [&](unsigned offset) {
    SDL_SendMessage(w, MSG_HMI_REGCHANGED, HmiMakeAddress(0, LOCAL_4X_U16, offset), 0);
    RunUntilIdle();
  };
  SetLocal4X16Register(542, 100);
  changed(543);  // past the channel's three registers
  EXPECT_EQ(Pixel(XAt(2, 3), YAt(150, 50, 150)), On16(kCurve0)) << "not followed: no repaint";
  changed(542);
  EXPECT_EQ(Pixel(XAt(2, 3), YAt(100, 50, 150)), On16(kCurve0)) << "the third point moved";
  EXPECT_NE(Pixel(XAt(2, 3), YAt(150, 50, 150)), On16(kCurve0));
  SetLocal4X16Register(531, 250);
  changed(531);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Pixel(XAt(k, 3), YAt(k == 0 ? 50 : 100, 50, 250)), On16(kCurve0)) << k;
}

TEST_F(Graphs, XYSampleChannelDrawsTheGroupOldestFirst) {
  const int a[4] = {10, 90, 40, 70};
  for (int v : a) Sample(v, 0);
  WidgetDef d = XY("4", "x0", "0");
  d.params[10] = ParamDef{"ch_datas", "1"};
  d.params.push_back(ParamDef{"ch_id", "1"});
  Make(HMI_XYGRAPH_CLASS, d, 20, 20, 203, 103);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Pixel(XAt(k, 4), YAt(a[k], 0, 100)), On16(kCurve0)) << k;
}

TEST_F(Graphs, XYWithOnePointOrAnEmptyRangeNeverFails) {
  SetLocal4X16Register(500, 40);
  HSDLWND w = Make(HMI_XYGRAPH_CLASS, XY("1", "x301F4", "0"), 20, 20, 203, 103);
  EXPECT_EQ(Pixel(kPlotX, YAt(40, 0, 100)), On16(kCurve0)) << "a single point";
  SDL_DestoryWindow(w);
  RunUntilIdle();
  WidgetDef d = XY("5", "x301F4", "0");
  d.params[6] = ParamDef{"ymax", "0"};
  Make(HMI_XYGRAPH_CLASS, d, 20, 20, 203, 103);
  EXPECT_EQ(CountColor(kXYArea, On16(kCurve0)), 0) << "empty range: not drawn";
}

}  // namespace
