// Window-system speed, each figure a ratio to a baseline measured in the
// same run:
//   HitTest500:  hit testing a 500-window tree, per point, against a flat
//                scan over 500 rectangles (ratio_to_flat_scan).
//   PaintInvalidated/N: invalidating N child windows (200 and 800) and
//                running the loop until every one is painted and the frame
//                transferred, against the sum of the paint procedures' own
//                time (ratio_to_paint_work; goals: at most 1.5 for 200, 2 for
//                800). GUI-thread CPU time on both sides.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/bench_ratio.h"
#include "windowing/sdl_window.h"

namespace {

using Clock = std::chrono::steady_clock;

// The calling thread's CPU time: the machine is shared, so wall time would
// mostly measure other processes.
double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

SDL_LRESULT NopProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
}
SDL_LRESULT MainProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return SDL_DefaultMainProc(hwnd, msgid, wp, lp);
}

double g_paintSeconds = 0;

// A widget-like paint through a paint DC: background erase (default
// procedure), a framed body and a filled round indicator.
SDL_LRESULT PaintingProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  if (msgid != SDL_MSG_PAINT) return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
  const double t0 = ThreadSeconds();
  HSDLDC dc = SDL_BeginPaint(hwnd);
  SDL_Rect rc;
  SDL_GetClientRect(hwnd, &rc);
  SDL_SetPenColor(dc, SDL_Color{0, 0, 0, 255});
  SDL_SetBrushColor(dc, SDL_Color{40, 160, 40, 255});
  SDL_Rectangle(dc, 0, 0, rc.w - 1, rc.h - 1);
  SDL_FillBox(dc, 2, 2, rc.w - 3, rc.h / 2);
  SDL_FillCircle(dc, rc.w / 2, rc.h * 3 / 4, 0, rc.w / 5);
  SDL_EndPaint(dc, hwnd);
  g_paintSeconds += ThreadSeconds() - t0;
  return 0;
}

struct Screen {
  Screen() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_InitDC();
    SDLWNDCLASS cls{};
    cls.spClassName = "BenchNop";
    cls.proc = NopProc;
    SDL_RegisterWindowClass(&cls);
    cls.spClassName = "BenchPaint";
    cls.proc = PaintingProc;
    SDL_RegisterWindowClass(&cls);
  }
  ~Screen() {
    SDL_UnRegisterWindow("BenchNop");
    SDL_UnRegisterWindow("BenchPaint");
    SDL_UnInitDC();
  }
};

SDL_Rect R(int x, int y, int w, int h) {
  return SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
}

int RunUntilIdle(HSDLWND owner) {
  int n = 0;
  SDL_MSG msg;
  for (;;) {
    const int r = SDL_GetMessage(owner, &msg);
    if (r <= 0) return n;
    SDL_TranslateMessage(&msg);
    SDL_DisptachMessage(&msg);
    ++n;
  }
}

void HitTest500(benchmark::State &state) {
  Screen screen;
  SDL_Rect whole = R(0, 0, 800, 480);
  HSDLWND m = SDL_CreateMainWindow("m", MainProc, SDL_WS_VISIBLE, 0, &whole, nullptr);
  // 20 panels of 4 groups of 6 buttons: 1 + 20 + 80 + 480 = 581 >= 500 windows
  // in four levels; the flat baseline scans the 500 leaf-level rectangles.
  std::vector<SDL_Rect> flat;
  for (int p = 0; p < 20; ++p) {
    SDL_Rect pr = R((p % 5) * 160, (p / 5) * 120, 160, 120);
    HSDLWND panel = SDL_CreateControl("BenchNop", "", SDL_WS_VISIBLE, 0, m, p, &pr, nullptr);
    for (int g = 0; g < 4; ++g) {
      SDL_Rect gr = R((g % 2) * 80, (g / 2) * 60, 80, 60);
      HSDLWND group = SDL_CreateControl("BenchNop", "", SDL_WS_VISIBLE, 0, panel, g, &gr, nullptr);
      for (int b = 0; b < 6; ++b) {
        SDL_Rect br = R((b % 3) * 26 + 1, (b / 3) * 30 + 1, 25, 28);
        SDL_CreateControl("BenchNop", "", SDL_WS_VISIBLE, 0, group, b, &br, nullptr);
        if (flat.size() < 500) flat.push_back(R(pr.x + gr.x + br.x, pr.y + gr.y + br.y, br.w, br.h));
      }
    }
  }
  while (flat.size() < 500) flat.push_back(R(0, 0, 1, 1));
  RunUntilIdle(m);
  std::mt19937 rng(1);
  std::vector<SDL_Point> pts(1024);
  for (auto &p : pts) p = SDL_Point{static_cast<int>(rng() % 800), static_cast<int>(rng() % 480)};

  double treeSeconds = 0, flatSeconds = 0;
  size_t i = 0;
  for (auto _ : state) {
    const SDL_Point &p = pts[i++ & 1023];
    auto t0 = Clock::now();
    HSDLWND hit = CheckPtInZOrder(p.x, p.y);
    if (!hit) hit = CheckPtInLayer(p.x, p.y);
    benchmark::DoNotOptimize(hit);
    auto t1 = Clock::now();
    int found = -1;
    for (int k = static_cast<int>(flat.size()) - 1; k >= 0; --k)
      if (SDL_PtInRect(&flat[static_cast<size_t>(k)], p.x, p.y)) {
        found = k;
        break;
      }
    benchmark::DoNotOptimize(found);
    auto t2 = Clock::now();
    treeSeconds += std::chrono::duration<double>(t1 - t0).count();
    flatSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio_to_flat_scan"] = flatSeconds > 0 ? treeSeconds / flatSeconds : 0;
  SDL_DestoryWindow(m);
}
BENCHMARK(HitTest500);

void PaintInvalidated(benchmark::State &state) {
  Screen screen;
  const int count = static_cast<int>(state.range(0));
  const int columns = count <= 200 ? 20 : 40, rows = count / columns;
  const int cw = 800 / columns, ch = 480 / rows;
  SDL_Rect whole = R(0, 0, 800, 480);
  HSDLWND m = SDL_CreateMainWindow("m", MainProc, SDL_WS_VISIBLE, 0, &whole, nullptr);
  std::vector<HSDLWND> kids;
  for (int i = 0; i < count; ++i) {
    SDL_Rect rc = R((i % columns) * cw, (i / columns) * ch, cw, ch);
    kids.push_back(SDL_CreateControl("BenchPaint", "", SDL_WS_VISIBLE, 0, m, i, &rc, nullptr));
  }
  RunUntilIdle(m);
  double totalSeconds = 0, paintSeconds = 0;
  for (auto _ : state) {
    g_paintSeconds = 0;
    const double t0 = ThreadSeconds();
    for (HSDLWND k : kids) SDL_InvalidateRect(k, nullptr, TRUE);
    const int n = RunUntilIdle(m);
    totalSeconds += ThreadSeconds() - t0;
    paintSeconds += g_paintSeconds;
    if (n != count) state.SkipWithError("not every child was painted once");
  }
  state.counters["ratio_to_paint_work"] = paintSeconds > 0 ? totalSeconds / paintSeconds : 0;
  SDL_DestoryWindow(m);
}
BENCHMARK(PaintInvalidated)->Arg(200)->Arg(800);

}  // namespace

int main(int argc, char **argv) {
  return benchratio::Main(argc, argv, [](benchratio::Reporter &r) {
    r.Counter("HitTest500", "ratio_to_flat_scan");
    r.Counter("PaintInvalidated/200", "ratio_to_paint_work", 1.5);
    r.Counter("PaintInvalidated/800", "ratio_to_paint_work", 2.0);
  });
}
