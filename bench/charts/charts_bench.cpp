// Repaint costs of the pointer meter and the trend graph, each against a
// baseline run in the same process on the same window (ratios and goals
// printed at the end):
//  - meter repaint from its cached dial (BM_MeterCachedDial) vs the same
//    meter drawn whole at every paint, dial and pointer, straight into the
//    paint DC (BM_MeterDrawnDial). Goal: the cached repaint costs at most
//    half. BM_MeterDialRemade (a limit change: the dial made again) is shown
//    for reference.
//  - trend redraw with 50 channels x 100 visible points (BM_Trend50Redraw)
//    vs the same 50 polylines drawn directly into the paint DC
//    (BM_Polyline50Direct). Goal: the whole trend (grid, labels, curves) at
//    most 3 times the bare polylines.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"
#include "runtime/services/sampling.h"
#include "runtime/widget_notify.h"
#include "tests/hostif/test_host.h"
#include "widgets/gauges/gauge_paint.h"
#include "widgets/gauges/gauges.h"
#include "widgets/gauges/meter_draw.h"
#include "widgets/graphs/graphs.h"
#include "widgets/widget_framework.h"
#include "windowing/sdl_dc.h"
#include "windowing/sdl_font.h"
#include "windowing/sdl_msgqueue.h"
#include "windowing/sdl_screen.h"
#include "windowing/sdl_window.h"

namespace {

// When this face cannot be loaded, the panel font stays 0 and every widget definition is built
// with hasFont false.
constexpr const char *kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// kChannels sets both the sampling definition's channel count and the trend's curve count; kPoints
// is both the seconds of samples taken at start-up and the points per curve.
constexpr int kChannels = 50, kPoints = 100;
// kMeterValue drives the meter pointer; kLow holds the lower limit (200 here), and
// BM_MeterDialRemade reports it as changed so the dial is made again.
const HmiAddress kMeterValue = HmiMakeAddress(0, LOCAL_4X_U16, 100);
const HmiAddress kLow = HmiMakeAddress(0, LOCAL_4X_U16, 101);

// One process-wide fixture: a scratch root with a one-definition project, headless SDL, a font, a
// test page and a full-screen main window. The project files and the fake clock must exist before
// PanelcoreInit reads them.
struct Panel {
  Panel() {
    // The third argument of 1 overwrites any inherited driver, so the benchmark always runs
    // headless.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("PANEL_SCREEN", "800x480x16", 1);
    std::string dir = (std::filesystem::temp_directory_path() / "panelbench-XXXXXX").string();
    root = mkdtemp(dir.data());
    PanelSetRoot(root.c_str());
    std::filesystem::create_directories(root + "/var/setting/hmi");
    std::ofstream(root + PROJECT_INDEX_FILE)
        << "<?xml version=\"1.0\"?><project><sampdef path=\"/var/setting/hmi/sampdef.xml\"/></project>";
    std::ofstream(root + "/var/setting/hmi/sampdef.xml")
        << "<?xml version=\"1.0\"?><root><sampledef num=\"1\"><samp1 raddr=\"x30190\" channels=\"" << kChannels
        << "\" samptype=\"1000\" maxrec=\"200\" history=\"0\"/></sampledef></root>";
    PanelClockUseFake(1, 1000000, 1767225600000LL);
    SDL_InitDC();
    PanelcoreInit();
    HMIStop();  // no work thread: samples are taken here
    InitPanelWidgets();
    // A missing font is not fatal: the widgets then draw without one.
    if (SDL_InitFont() == 0) {
      int family = SDL_LoadFontFamily(SDL_FTTF, 1, "bench", kFontFile);
      if (family >= 0) font = SDL_CreateFont(family, 12, 0, 0);
    }
    page = host.AddPage(nullptr);
    SDL_Rect rc{0, 0, 800, 480};
    main = SDL_CreateMainWindow("bench", SDL_DefaultMainProc, SDL_WS_VISIBLE, 0, &rc, nullptr);
    // 100 seconds of samples: every channel a phase-shifted sine.
    for (int t = 0; t < kPoints; ++t) {
      for (int c = 0; c < kChannels; ++c)
        SetLocal4X16Register(400 + c, static_cast<int>(500 + 450 * std::sin(0.1 * t + 0.3 * c)));
      for (int k = 0; k < 20; ++k) {
        PanelClockAdvanceMs(50);
        HMISamplePeriodLoop();
      }
    }
  }
  // Teardown runs in reverse order of setup: window, widgets and core first, then the DC, then the
  // real clock is restored, and last the scratch root is removed.
  ~Panel() {
    SDL_DestoryWindow(main);
    CheckDestoryList();
    if (font) SDL_DeleteFont(font);
    PanelWidgetsCleanUp();
    PanelcoreCleanUp();
    SDL_UnInitDC();
    PanelClockUseFake(0, 0, 0);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  // Adds a definition element to the page and creates the control under the main window. ++ctrl
  // gives each control a distinct id starting at 1.
  HSDLWND Widget(const char *cls, const paneltest::WidgetDef &def, int x, int y, int w, int h) {
    HtmlElement *e = host.AddWidget(page, def);
    SDL_Rect rc{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    return SDL_CreateControl(cls, "", SDL_WS_VISIBLE, 0, main, ++ctrl, &rc, e);
  }
  std::string root;
  paneltest::TestHost host;
  HostPage *page = nullptr;
  HSDLWND main = 0;
  HSDLFONT font = 0;
  int ctrl = 0;
};

// Built on first use by any benchmark and shared by all of them; destroyed at program exit.
Panel &ThePanel() {
  static Panel p;
  return p;
}

// The paint of one window, as the loop does it.
void Repaint(HSDLWND w) {
  // Invalidates the whole window, then paints synchronously, so one call costs one full paint.
  SDL_InvalidateRect(w, nullptr, 1);
  SDL_SendMessage(w, SDL_MSG_PAINT, 0, 0);
}

/* ---- Meter ----------------------------------------------------------------------- */

paneltest::WidgetDef MeterDef(HSDLFONT font) {
  // The fixture's MeterSpec repeats these parameters, so the direct draw in BM_MeterDrawnDial
  // matches the widget: range 0..1000, scale 10/4/14, pointer 30/80, axis 9, circle 0,1,225,135
  // and the same ten colours.
  paneltest::WidgetDef d;
  d.regAddr = kMeterValue;
  d.hasFont = font != 0;
  d.font = font;
  d.textColor = 0xE8EEF4;
  d.params = {{"min", "0"},          {"max", "1000"},          {"limits_type", "1"},
              {"loaddr", "x30065"},   {"upaddr", "x30066"},     {"scale", "10,4,14"},
              {"valuelabel", "30,12,0"}, {"axis", "9,0"},       {"pointer", "30,80,0"},
              {"flag", "1,1,1,1"},    {"circleattr", "0,1,225,135"},
              {"color", "2A3442,5A6472,E8EEF4,0,E0A020,30B050,E04040,F0F0F0,404850,F0C020"}};
  return d;
}

// Sets the limit registers to 200 and 800 before the widget is created, matching spec.lower and
// spec.upper. The first Repaint builds the cached dial outside the timed loop.
struct MeterFixture {
  MeterFixture() {
    Panel &p = ThePanel();
    SetRegisterIntValue(kLow, -1, 200);
    SetRegisterIntValue(HmiMakeAddress(0, LOCAL_4X_U16, 102), -1, 800);
    hwnd = p.Widget(HMI_WATCHHAND_CLASS, MeterDef(p.font), 10, 10, 240, 240);
    Repaint(hwnd);
    spec.min = 0;
    spec.max = 1000;
    spec.lower = 200;
    spec.upper = 800;
    spec.majors = 10;
    spec.minors = 4;
    spec.tickLength = 14;
    spec.innerPercent = 30;
    spec.axisRadius = 9;
    spec.headAngle = 30;
    spec.lengthPercent = 80;
    spec.bands = spec.labels = true;
    const int circle[4] = {0, 1, 225, 135};
    spec.circle = gauge::MakeCircleAttr(circle, 4);
    const uint32_t colours[METER_COLOURS] = {0x2A3442, 0x5A6472, 0xE8EEF4, 0, 0xE0A020,
                                             0x30B050, 0xE04040, 0xF0F0F0, 0x404850, 0xF0C020};
    std::copy(colours, colours + METER_COLOURS, spec.colors);
    spec.labelColor = 0xE8EEF4;
    spec.side = 240;
    // A duplicate of the panel font at 20 points is used for the dial labels. It stays 0 when
    // there is no font.
    labelFont = p.font ? SDL_DupFont(p.font) : 0;
    if (labelFont) SDL_SetFontPointSize(labelFont, 20);
  }
  ~MeterFixture() {
    SDL_DestoryWindow(hwnd);
    if (labelFont) SDL_DeleteFont(labelFont);
  }
  HSDLWND hwnd = 0;
  gauge::MeterSpec spec;
  HSDLFONT labelFont = 0;
};

// Steps the value by 37 mod 1000 (0, 37, 74, ..., 999, 36, ...). Because 37 and 1000 share no
// factor, every iteration moves the pointer, and all 1000 values come round.
void BM_MeterCachedDial(benchmark::State &state) {
  MeterFixture f;
  int v = 0;
  for (auto _ : state) {
    SetRegisterIntValue(kMeterValue, -1, static_cast<uint32_t>(v = (v + 37) % 1000));
    Repaint(f.hwnd);
  }
}

// Baseline: the same value sequence, but the dial and pointer are drawn whole into the paint DC at
// every iteration. No register is written.
void BM_MeterDrawnDial(benchmark::State &state) {
  MeterFixture f;
  int v = 0;
  for (auto _ : state) {
    v = (v + 37) % 1000;
    SDL_InvalidateRect(f.hwnd, nullptr, 1);
    HSDLDC hdc = SDL_BeginPaint(f.hwnd);
    gauge::DrawMeterDial(hdc, f.spec, f.labelFont);
    gauge::DrawMeterPointer(hdc, f.spec, v);
    SDL_EndPaint(hdc, f.hwnd);
  }
}

// Timed as a message followed by a paint. It has no goal and is only printed beside the full draw.
void BM_MeterDialRemade(benchmark::State &state) {
  MeterFixture f;
  for (auto _ : state) {
    SDL_SendMessage(f.hwnd, MSG_HMI_REGCHANGED, kLow, 0);  // a limit register: the dial is made again
    SDL_SendMessage(f.hwnd, SDL_MSG_PAINT, 0, 0);
  }
}

/* ---- Trend ----------------------------------------------------------------------- */

void BM_Trend50Redraw(benchmark::State &state) {
  Panel &p = ThePanel();
  paneltest::WidgetDef d;
  d.hasFont = p.font != 0;
  d.font = p.font;
  std::string colours, mins, maxs;
  for (int c = 0; c < kChannels; ++c) {
    char hex[16];
    // Colour of channel c is 0x203040 + c * 0x030507, comma separated; for example, c = 1 gives
    // 233547. BM_Polyline50Direct uses the same formula for its pens.
    snprintf(hex, sizeof hex, "%s%06X", c ? "," : "", (0x203040 + c * 0x030507) & 0xFFFFFF);
    colours += hex;
  }
  d.params = {{"num", "50"},       {"ms", "1000"},          {"time_span", "100000"}, {"sid", "1"},
              {"color", colours.c_str()}, {"minvalue", "0*50"}, {"maxvalue", "1000*50"},
              {"grid_fillcolor", "10161C"}, {"grid_color", "2E3A48"}, {"label_color", "FFC0C8D0,FFC0C8D0"}};
  HSDLWND w = p.Widget(HMI_SAMPLEGRAPH_CLASS, d, 0, 0, 800, 480);
  Repaint(w);
  for (auto _ : state) Repaint(w);
  SDL_DestoryWindow(w);
}

void BM_Polyline50Direct(benchmark::State &state) {
  Panel &p = ThePanel();
  paneltest::WidgetDef d;
  HSDLWND w = p.Widget(HMI_SAMPLEGRAPH_CLASS, d, 0, 0, 800, 480);  // the same window, its paint replaced below
  // The curves the trend draws: the same records over a plot of the same size.
  std::vector<uint8_t> buf(static_cast<size_t>(HMIGetSampleDatalength(0)) * kPoints);
  // Reads the records up to the current fake second; n is how many came back and bounds the loops
  // below.
  const int n = HMIReadHistorySample(0, 0, static_cast<uint32_t>(PanelWallClockMs() / 1000), buf.data(),
                                     static_cast<int>(buf.size()));
  const int len = HMIGetSampleDatalength(0);
  const SDL_Rect plot{48, 8, 746, 432};
  std::vector<std::vector<SDL_Point>> lines(kChannels);
  for (int c = 0; c < kChannels; ++c)
    for (int i = 0; i < n; ++i) {
      uint16_t v;
      // Channel c's 16-bit value sits at byte 4 + 2c of each record.
      memcpy(&v, &buf[static_cast<size_t>(i * len + 4 + 2 * c)], 2);
      // With n = 100, record 0 maps to x = 48 + 99*745/99 = 793 and record 99 maps to x = 48. A
      // value of 0 maps to y = 439 and 1000 maps to y = 9.
      lines[static_cast<size_t>(c)].push_back(
          SDL_Point{plot.x + (n - 1 - i) * (plot.w - 1) / (kPoints - 1), plot.y + plot.h - 1 - v * (plot.h - 2) / 1000});
    }
  for (auto _ : state) {
    SDL_InvalidateRect(w, nullptr, 1);
    HSDLDC hdc = SDL_BeginPaint(w);
    for (int c = 0; c < kChannels; ++c) {
      gauge::SetPen(hdc, static_cast<uint32_t>(0x203040 + c * 0x030507) & 0xFFFFFF, 1);
      // Only the 50 curves are timed, with no grid or labels; this is the floor the trend is
      // measured against.
      SDL_DrawPloygon(hdc, lines[static_cast<size_t>(c)].data(), static_cast<int>(lines[static_cast<size_t>(c)].size()));
    }
    SDL_EndPaint(hdc, w);
  }
  SDL_DestoryWindow(w);
}

// The ratios are looked up by name when the run ends, so the order of registration does not affect
// them.
BENCHMARK(BM_MeterDrawnDial);
BENCHMARK(BM_MeterCachedDial);
BENCHMARK(BM_MeterDialRemade);
BENCHMARK(BM_Polyline50Direct);
BENCHMARK(BM_Trend50Redraw);

}  // namespace

int main(int argc, char **argv) {
  return benchratio::Main(argc, argv, [](benchratio::Reporter &r) {
    // No Arg is registered, so the bare names match. Goals: the cached repaint at most half the
    // full draw, and the trend at most 3 times the bare polylines.
    r.Ratio("BM_MeterCachedDial", "BM_MeterDrawnDial", 0.5);
    r.Ratio("BM_MeterDialRemade", "BM_MeterDrawnDial");  // for scale
    r.Ratio("BM_Trend50Redraw", "BM_Polyline50Direct", 3);
  });
}
