// Drawing speed, each figure a ratio to a baseline measured in the same run:
//   FillBoxClips/k:  SDL_FillBox through k clip rectangles tiling a 400x240
//                    area, against one SDL_FillRect of the same area.
//   SwapDC/rot:      SDL_SwapDC at 0 and 90 degrees against a memcpy of one
//                    frame.
//   Shape/...:       filled circle, sector and 50-vertex polygon through a
//                    DC, against SDL_FillRect of their bounding box; also
//                    reports shape pixels per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "windowing/sdl_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

SDL_LRESULT MainProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return SDL_DefaultMainProc(hwnd, msgid, wp, lp);
}

// A screen is built inside each benchmark, so each run gets a fresh DC module. SDL_SCREEN_ROTATE
// is set or cleared before SDL_InitDC, so a 90-degree run does not carry into the next run. Queued
// messages are dispatched before measuring.
struct Screen {
  explicit Screen(int rotate = 0) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (rotate)
      setenv("SDL_SCREEN_ROTATE", std::to_string(rotate).c_str(), 1);
    else
      unsetenv("SDL_SCREEN_ROTATE");
    SDL_InitDC();
    SDL_Rect whole{0, 0, 800, 480};
    main = SDL_CreateMainWindow("m", MainProc, SDL_WS_VISIBLE, 0, &whole, nullptr);
    SDL_MSG msg;
    while (SDL_GetMessage(main, &msg) > 0) SDL_DisptachMessage(&msg);
  }
  ~Screen() {
    SDL_DestoryWindow(main);
    SDL_UnInitDC();
    unsetenv("SDL_SCREEN_ROTATE");
  }
  // A window DC whose clip list tiles (x, y, w, h) into k rectangles.
  HSDLDC DCWithTiles(int k, int x, int y, int w, int h) {
    HSDLDC hdc = SDL_GetDC(main);
    Inner_DC *dc = reinterpret_cast<Inner_DC *>(hdc);
    // The DC's own clip list is swapped for k tiles directly through Inner_DC, so the old array is
    // freed first.
    free(dc->clips);
    // cols = ceil(sqrt k) and rows = ceil(k/cols). The arguments used are 1, 4, 16 and 64, so the
    // grid is always full. For k = 16 on 400x240 that gives 4 by 4 tiles of 100x60.
    const int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(k))));
    const int rows = (k + cols - 1) / cols;
    dc->clips = static_cast<SDL_RECT *>(malloc(sizeof(SDL_RECT) * static_cast<size_t>(k)));
    int n = 0;
    for (int r = 0; r < rows && n < k; ++r)
      for (int c = 0; c < cols && n < k; ++c) {
        const int l = x + w * c / cols, t = y + h * r / rows;
        // Edges are inclusive, and the last column and row end exactly at x+w-1 and y+h-1, so
        // integer division leaves no gaps. For example, column 1 of 4 spans x 200 to 299.
        const int rr = (c == cols - 1) ? x + w - 1 : x + w * (c + 1) / cols - 1;
        const int bb = (r == rows - 1) ? y + h - 1 : y + h * (r + 1) / rows - 1;
        dc->clips[n++] = SDL_RECT{l, t, rr, bb};
      }
    dc->clipnum = n;
    return hdc;
  }
  HSDLWND main = 0;
};

// Both calls are timed by hand inside one iteration, and the counter is total box time over total
// fill time. The inclusive corners 100,100 and 499,339 cover the same 400x240 area as the
// rectangle.
void FillBoxClips(benchmark::State &state) {
  Screen screen;
  const int k = static_cast<int>(state.range(0));
  HSDLDC dc = screen.DCWithTiles(k, 100, 100, 400, 240);
  SDL_Surface *s = SDL_GetScreenSurface();
  SDL_Rect area{100, 100, 400, 240};
  double boxes = 0, fills = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    SDL_FillBox(dc, 100, 100, 499, 339);
    auto t1 = Clock::now();
    SDL_FillRect(s, &area, 0x1234);
    auto t2 = Clock::now();
    boxes += Seconds(t0, t1);
    fills += Seconds(t1, t2);
  }
  state.counters["ratio_to_one_fill"] = boxes / fills;
  SDL_ReleaseDC(dc);
}
BENCHMARK(FillBoxClips)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

// The argument is the screen rotation in degrees. The baseline copies pitch times height bytes of
// the screen surface, one full frame.
void SwapDC(benchmark::State &state) {
  Screen screen(static_cast<int>(state.range(0)));
  SDL_Surface *s = SDL_GetScreenSurface();
  std::vector<Uint8> frame(static_cast<size_t>(s->pitch) * static_cast<size_t>(s->h));
  double swaps = 0, copies = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    SDL_SwapDC(0);
    auto t1 = Clock::now();
    memcpy(frame.data(), s->pixels, frame.size());
    benchmark::DoNotOptimize(frame.data());
    auto t2 = Clock::now();
    swaps += Seconds(t0, t1);
    copies += Seconds(t1, t2);
  }
  state.counters["ratio_to_memcpy"] = swaps / copies;
}
BENCHMARK(SwapDC)->Arg(0)->Arg(90);

enum ShapeKind { kCircle, kSector, kPolygon };

void Shape(benchmark::State &state) {
  Screen screen;
  // A single clip covering the whole screen, so shapes are not cut by tiling.
  HSDLDC dc = screen.DCWithTiles(1, 0, 0, 800, 480);
  SDL_Surface *s = SDL_GetScreenSurface();
  const auto kind = static_cast<ShapeKind>(state.range(0));
  constexpr int r = 100;
  std::vector<SDL_Point> poly;
  for (int i = 0; i < 50; ++i) {
    // Radii alternate between 100 and 60, making a 50-point star centred at 300,240 inside the
    // same bounding box as the circle.
    const double a = 2 * M_PI * i / 50, rad = (i % 2) ? r : r * 0.6;
    poly.push_back(SDL_Point{static_cast<int>(300 + rad * std::cos(a)), static_cast<int>(240 + rad * std::sin(a))});
  }
  // The bounding box is 201x201 pixels around the centre, the area the baseline fill covers.
  SDL_Rect bbox{static_cast<Sint16>(300 - r), static_cast<Sint16>(240 - r), 2 * r + 1, 2 * r + 1};
  double shapes = 0, fills = 0, pixels = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    switch (kind) {
      case kCircle: SDL_FillCircle(dc, 300, 240, 0, r); break;
      case kSector: SDL_FillSector(dc, 300, 240, 40, r, 0.5f, 2.0f); break;
      case kPolygon: SDL_FillPloygon(dc, poly.data(), static_cast<int>(poly.size())); break;
    }
    auto t1 = Clock::now();
    SDL_FillRect(s, &bbox, 0x4321);
    auto t2 = Clock::now();
    shapes += Seconds(t0, t1);
    fills += Seconds(t1, t2);
    // This counts bounding-box pixels, 40,401 per iteration, not drawn shape pixels, so
    // bbox_pixels_per_s is box area per second of shape drawing.
    pixels += static_cast<double>(bbox.w) * bbox.h;
  }
  state.counters["ratio_to_bbox_fill"] = shapes / fills;
  state.counters["bbox_pixels_per_s"] = pixels / shapes;
  SDL_ReleaseDC(dc);
}
BENCHMARK(Shape)->Arg(kCircle)->Arg(kSector)->Arg(kPolygon);

}  // namespace

// No custom reporter here; the ratios appear as counters in the standard console output.
BENCHMARK_MAIN();
