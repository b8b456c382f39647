// A page of 100 widgets on the simulator's host, in process, each figure a
// ratio of GUI-thread CPU times to blitting the same full frame once
// (SDL_BlitSurface of an 800x480 copy of the screen onto the screen),
// measured in the same iteration:
//  - FirstFrame: the 100 widget windows created and the loop run until the
//    first complete frame is painted.
//  - RepaintAfterOneChange: one bound register changes; the hook, the
//    widget's invalidation and its repaint, until the loop is idle.
// PeakRss: peak resident memory of panelsim running the demo project for
// two seconds (headless, any free Modbus port), in KiB.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"
#include "runtime/widget_notify.h"
#include "simulator/page_model.h"
#include "simulator/project_check.h"
#include "simulator/project_layout.h"
#include "widgets/widget_framework.h"
#include "windowing/sdl_msgqueue.h"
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
double Seconds(double a, double b) { return b - a; }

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
    if (i % 5 == 0 || i % 5 == 1) p += "param draw value=9\n";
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

struct Host {
  std::string root, project;
  std::vector<std::unique_ptr<panelsim::SimPage>> pages;
  HSDLWND main = 0;
  std::vector<HSDLWND> widgets;
  SDL_Surface *frame = nullptr;  // full-frame copy for the baseline blit

  Host() {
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
    setenv("PANEL_SCREEN", "800x480x32", 1);
    setenv("PANEL_MODBUS_PORT", "0", 1);
    SDL_InitDC();
    PanelcoreInit();
    HMIStop();  // no work thread: the loop alone is measured
    InitPanelWidgets();
    SetCurrentHMIPage(1);
    SDL_Rect rc{0, 0, 800, 480};
    main = SDL_CreateMainWindow("bench", PageProc, SDL_WS_VISIBLE, 0, &rc, nullptr);
    RunUntilIdle();
    SDL_Surface *s = SDL_GetScreenSurface();
    frame = SDL_ConvertSurface(s, s->format, SDL_SWSURFACE);
  }
  ~Host() {
    DestroyWidgets();
    SDL_DestoryWindow(main);
    CheckDestoryList();
    SDL_FreeSurface(frame);
    PanelWidgetsCleanUp();
    PanelcoreCleanUp();
    SDL_UnInitDC();
    fs::remove_all(root);
  }
  void CreateWidgets() {
    for (auto &w : pages[0]->widgets) {
      SDL_Rect rc{static_cast<Sint16>(w->x), static_cast<Sint16>(w->y), static_cast<Uint16>(w->w),
                  static_cast<Uint16>(w->h)};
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
  void BlitFrame() { SDL_BlitSurface(frame, nullptr, SDL_GetScreenSurface(), nullptr); }
};

Host &TheHost() {
  static Host host;
  return host;
}

void FirstFrame(benchmark::State &state) {
  Host &h = TheHost();
  double page = 0, blit = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    h.CreateWidgets();
    h.RunUntilIdle();
    auto t1 = Clock::now();
    h.BlitFrame();
    auto t2 = Clock::now();
    page += Seconds(t0, t1);
    blit += Seconds(t1, t2);
    state.PauseTiming();
    h.DestroyWidgets();
    h.RunUntilIdle();
    state.ResumeTiming();
  }
  state.counters["ratio_to_full_blit"] = page / blit;
}
BENCHMARK(FirstFrame)->Unit(benchmark::kMillisecond);

void RepaintAfterOneChange(benchmark::State &state) {
  Host &h = TheHost();
  h.CreateWidgets();
  h.RunUntilIdle();
  double repaint = 0, blit = 0;
  uint32_t v = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    SetRegisterIntValue(HmiMakeAddress(0, LOCAL_4X_U16, 0), -1, ++v % 2);  // the first light
    h.RunUntilIdle();
    auto t1 = Clock::now();
    h.BlitFrame();
    auto t2 = Clock::now();
    repaint += Seconds(t0, t1);
    blit += Seconds(t1, t2);
  }
  state.counters["ratio_to_full_blit"] = repaint / blit;
  h.DestroyWidgets();
  h.RunUntilIdle();
}
BENCHMARK(RepaintAfterOneChange)->Unit(benchmark::kMicrosecond);

void PanelsimPeakRss(benchmark::State &state) {
  long kib = 0;
  for (auto _ : state) {
    pid_t pid = fork();
    if (pid == 0) {
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      execl(PANELSIM_EXE, PANELSIM_EXE, "--headless", "--run-for", "2000", "--modbus-port", "0", PANEL_DEMO_DIR,
            static_cast<char *>(nullptr));
      _exit(127);
    }
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    kib = ru.ru_maxrss;
  }
  state.counters["peak_rss_kib"] = static_cast<double>(kib);
}
BENCHMARK(PanelsimPeakRss)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
