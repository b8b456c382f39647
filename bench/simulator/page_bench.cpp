// A page of 100 captioned widgets on the simulator's host, in process, at
// the panel's depth (800x480x16) with fonts loaded, each figure a ratio of
// GUI-thread CPU times to the frame copy measured in the same iteration: a
// memcpy of the 800x480x16 frame from the drawing surface into memory, both
// flushed from the caches first (as a frame reaches the display):
//  - FullRedraw: the whole page invalidated and painted, frame transferred
//    (goal: at most 5).
//  - RepaintAfterOneChange/0 and /90: one bound register of a captioned
//    switch changes; the hook, the widget's invalidation, its repaint and
//    the transfer of what changed, at screen rotation 0 and 90 (goal: at
//    most 0.25).
//  - FirstFrame: the 100 widget windows created and painted (no goal).
// PeakRss: peak resident memory of panelsim running the demo project for
// two seconds (headless, any free Modbus port), in KiB.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"
#include "runtime/widget_notify.h"
#include "simulator/page_model.h"
#include "simulator/project_check.h"
#include "simulator/project_layout.h"
#include "widgets/widget_framework.h"
#include "windowing/sdl_msgqueue.h"
#include "windowing/sdl_font.h"
#include "windowing/sdl_screen.h"
#include "windowing/sdl_window.h"

namespace fs = std::filesystem;
namespace {

// The GUI thread's CPU time: the machine running the benchmarks is shared,
// so wall time would mostly measure the other processes.
struct Clock {
  static double now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
  }
};

// 10 x 10 grid: lights, multi-state lights, switches, buttons and sliders on
// 4X registers 0-99 (one per widget).
std::string HundredWidgetPage() {
  std::string p = "page title=bench size=800x480 background=202830\n";
  const char *classes[] = {"indlight", "multindlight", "hmiswitch", "hmibutton", "slideswitch"};
  for (int i = 0; i < 100; ++i) {
    const int x = 4 + (i % 10) * 79, y = 4 + (i / 10) * 47;
    char line[256];
    const char *cls = classes[i % 5];
    snprintf(line, sizeof line, "widget %s id=%d rect=%d,%d,75,43 addr=x3%04X states=3 font=12 color=FFFFFF bg=304050\n",
             cls, i + 1, x, y, i);
    p += line;
    if (i % 5 == 0 || i % 5 == 1) p += "param draw value=9\nparam caption value=0 text=\"L" + std::to_string(i) + "\"\n";
    if (i % 5 == 2) p += "param opmode value=1\nparam caption value=0 text=\"ON|OFF\"\nparam colors value=20C040,5A606A\n";
    if (i % 5 == 3) p += "param caption text=\"Start\"\n";
    if (i % 5 == 4) p += "param uplimit value=100\nparam bottonwidth value=12\nparam transparent value=1\n";
  }
  return p;
}

SDL_LRESULT PageProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  if (msgid == MSG_HMI_GETVIEW && wp) {
    *reinterpret_cast<HSDLWND *>(wp) = hwnd;
    return 0;
  }
  return SDL_DefaultMainProc(hwnd, msgid, wp, lp);
}

constexpr const char *kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Host {
  std::string root, project;
  std::vector<std::unique_ptr<panelsim::SimPage>> pages;
  HSDLWND main = 0;
  std::vector<HSDLWND> widgets;
  std::vector<HSDLFONT> fonts;
  int rotation = 0;
  std::vector<Uint8> copyTarget;  // where the baseline copies the frame
  std::vector<Uint8> evict;       // without cache-line flushes: written through to push both out

  explicit Host(int rotate) : rotation(rotate) {
    char tmpl[] = "/tmp/simbench.XXXXXX";
    root = mkdtemp(tmpl);
    project = root + "/project";
    fs::create_directories(project);
    std::ofstream(project + "/resource.xml")
        << "<?xml version=\"1.0\"?><project><colorgroup><group20 cnum=\"2\"><colr1 value=\"FF404040\"/>"
           "<colr2 value=\"FF20E040\"/></group20><group29 cnum=\"3\"><colr1 value=\"FF101010\"/><colr2 "
           "value=\"FF808080\"/><colr3 value=\"FFF0F0F0\"/></group29></colorgroup><mainpage num=\"1\"><page001 "
           "path=\"p.page\"/></mainpage></project>";
    std::ofstream(project + "/p.page") << HundredWidgetPage();
    const std::string layoutRoot = root + "/root";
    std::string error;
    panelsim::Problems problems;
    pages = panelsim::LoadProject(project, &problems);
    if (!problems.Empty() || pages.empty() || !panelsim::LayOutProject({project, layoutRoot, ".", ""}, pages, &error)) {
      problems.Print(stderr);
      fprintf(stderr, "bench project: %s\n", error.c_str());
      exit(1);
    }
    panelsim::SetHostPages({pages[0].get()});
    PanelSetRoot(layoutRoot.c_str());
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("PANEL_SCREEN", "800x480x16", 1);
    setenv("PANEL_MODBUS_PORT", "0", 1);
    setenv("SDL_SCREEN_ROTATE", std::to_string(rotation).c_str(), 1);
    SDL_InitDC();
    unsetenv("SDL_SCREEN_ROTATE");
    const int family = SDL_InitFont() == 0 ? SDL_LoadFontFamily(SDL_FTTF, 1, "bench", kFontFile) : -1;
    if (family < 0) {
      fprintf(stderr, "bench: no font %s\n", kFontFile);
      exit(1);
    }
    for (auto &w : pages[0]->widgets)
      if (w->fontPoints > 0) {
        HSDLFONT f = SDL_CreateFont(family, w->fontPoints, 0, 0);
        fonts.push_back(f);
        w->fontRecord.font = static_cast<uintptr_t>(f);
      }
    PanelcoreInit();
    HMIStop();  // no work thread: the loop alone is measured
    InitPanelWidgets();
    SetCurrentHMIPage(1);
    int sw = 0, sh = 0;
    SDL_GetScreenInfo(&sw, &sh, nullptr);
    SDL_Rect rc{0, 0, static_cast<Uint16>(sw), static_cast<Uint16>(sh)};
    main = SDL_CreateMainWindow("bench", PageProc, SDL_WS_VISIBLE, 0, &rc, nullptr);
    RunUntilIdle();
    SDL_Surface *s = SDL_GetScreenSurface();
    copyTarget.assign(static_cast<size_t>(s->h) * static_cast<size_t>(s->pitch), 0);
#if !defined(__x86_64__) && !defined(__i386__)
    evict.assign(64u << 20, 0);
#endif
  }
  ~Host() {
    DestroyWidgets();
    SDL_DestoryWindow(main);
    CheckDestoryList();
    PanelWidgetsCleanUp();
    PanelcoreCleanUp();
    for (HSDLFONT f : fonts) SDL_DeleteFont(f);
    SDL_UnInitFont();
    SDL_UnInitDC();
    fs::remove_all(root);
  }
  void CreateWidgets() {
    int i = 0;
    for (auto &w : pages[0]->widgets) {
      SDL_Rect rc{static_cast<Sint16>(w->x), static_cast<Sint16>(w->y), static_cast<Uint16>(w->w),
                  static_cast<Uint16>(w->h)};
      // The portrait screen (480 x 800) takes the same widgets, unscaled and
      // apart, in 6 columns of 17 rows: the same drawing as unrotated.
      if (rotation == 90) rc.x = static_cast<Sint16>(4 + (i % 6) * 79), rc.y = static_cast<Sint16>(4 + (i / 6) * 47);
      ++i;
      widgets.push_back(SDL_CreateControl(w->name.c_str(), "", SDL_WS_VISIBLE, 0, main, w->ctrlId, &rc,
                                          panelsim::Handle(w.get())));
    }
    SDL_InvalidateRect(main, nullptr, 1);
  }
  void DestroyWidgets() {
    for (HSDLWND w : widgets) SDL_DestoryWindow(w);
    widgets.clear();
    CheckDestoryList();
  }
  void RunUntilIdle() {
    SDL_MSG msg{};
    for (int guard = 0; guard < 1000000; ++guard) {
      const int r = SDL_GetMessage(main, &msg);
      if (r <= 0) return;
      SDL_TranslateMessage(&msg);
      SDL_DisptachMessage(&msg);
    }
  }
  // The baseline: the frame copied out of a cold drawing surface into cold
  // memory. Returns its CPU time; the flush before it is not counted. Only
  // the two buffers leave the caches (where the processor can flush lines),
  // so the page's own state stays as warm as in a running loop.
  double FrameCopySeconds() {
    SDL_Surface *s = SDL_GetScreenSurface();
#if defined(__x86_64__) || defined(__i386__)
    for (size_t i = 0; i < copyTarget.size(); i += 64) {
      _mm_clflush(copyTarget.data() + i);
      _mm_clflush(static_cast<const Uint8 *>(s->pixels) + i);
    }
    _mm_mfence();
#else
    for (size_t i = 0; i < evict.size(); i += 64) evict[i] = static_cast<Uint8>(evict[i] + 1);
#endif
    benchmark::ClobberMemory();
    const double t0 = Clock::now();
    memcpy(copyTarget.data(), s->pixels, copyTarget.size());
    benchmark::ClobberMemory();
    return Clock::now() - t0;
  }
};

// One host at a time; asking for another rotation starts a new one.
Host &TheHost(int rotation) {
  static std::unique_ptr<Host> host;
  if (!host || host->rotation != rotation) {
    host.reset();
    host = std::make_unique<Host>(rotation);
  }
  return *host;
}

void FullRedraw(benchmark::State &state) {
  Host &h = TheHost(0);
  h.CreateWidgets();
  h.RunUntilIdle();
  double redraw = 0, copy = 0;
  for (auto _ : state) {
    const double t0 = Clock::now();
    SDL_InvalidateRect(h.main, nullptr, 1);
    h.RunUntilIdle();
    redraw += Clock::now() - t0;
    copy += h.FrameCopySeconds();
  }
  state.counters["ratio_to_frame_copy"] = redraw / copy;
  state.counters["frame_copy_us"] = 1e6 * copy / static_cast<double>(state.iterations());
  h.DestroyWidgets();
  h.RunUntilIdle();
}
BENCHMARK(FullRedraw)->Unit(benchmark::kMillisecond);

void RepaintAfterOneChange(benchmark::State &state) {
  Host &h = TheHost(static_cast<int>(state.range(0)));
  h.CreateWidgets();
  h.RunUntilIdle();
  double repaint = 0, copy = 0;
  uint32_t v = 0;
  for (auto _ : state) {
    const double t0 = Clock::now();
    SetRegisterIntValue(HmiMakeAddress(0, LOCAL_4X_U16, 2), -1, ++v % 2);  // the first switch: its caption changes
    h.RunUntilIdle();
    repaint += Clock::now() - t0;
    copy += h.FrameCopySeconds();
  }
  state.counters["ratio_to_frame_copy"] = repaint / copy;
  state.counters["frame_copy_us"] = 1e6 * copy / static_cast<double>(state.iterations());
  state.counters["repaint_us"] = 1e6 * repaint / static_cast<double>(state.iterations());
  h.DestroyWidgets();
  h.RunUntilIdle();
}
BENCHMARK(RepaintAfterOneChange)->Arg(0)->Arg(90)->Unit(benchmark::kMicrosecond);

void FirstFrame(benchmark::State &state) {
  Host &h = TheHost(0);
  double page = 0, copy = 0;
  for (auto _ : state) {
    const double t0 = Clock::now();
    h.CreateWidgets();
    h.RunUntilIdle();
    page += Clock::now() - t0;
    copy += h.FrameCopySeconds();
    state.PauseTiming();
    h.DestroyWidgets();
    h.RunUntilIdle();
    state.ResumeTiming();
  }
  state.counters["ratio_to_frame_copy"] = page / copy;
}
BENCHMARK(FirstFrame)->Unit(benchmark::kMillisecond);

// Peak memory of a whole panelsim run of the demo, read from the finished
// child's resource usage (this program starts no other child).
void PanelsimPeakRss(benchmark::State &state) {
  long kib = 0;
  for (auto _ : state) {
    const char *const argv[] = {PANELSIM_EXE, "--headless", "--run-for", "2000", "--modbus-port", "0",
                                PANEL_DEMO_DIR, nullptr};
    PanelRunArgv(argv, nullptr, 0);  // its output is not wanted
    struct rusage ru {};
    getrusage(RUSAGE_CHILDREN, &ru);
    kib = ru.ru_maxrss;
  }
  state.counters["peak_rss_kib"] = static_cast<double>(kib);
}
BENCHMARK(PanelsimPeakRss)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  return benchratio::Main(argc, argv, [](benchratio::Reporter &r) {
    r.Counter("FullRedraw", "ratio_to_frame_copy", 5.0);
    r.Counter("RepaintAfterOneChange/0", "ratio_to_frame_copy", 0.25);
    r.Counter("RepaintAfterOneChange/90", "ratio_to_frame_copy", 0.25);
    r.Counter("FirstFrame", "ratio_to_frame_copy");
  });
}
