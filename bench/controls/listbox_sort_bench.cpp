// Adding 10,000 distinct texts in random order to a sorted "listbox"
// (through SDL_LB_ADDSTRING: duplicate check, sorted position, text width,
// scroll-bar update, invalidation) against the least such a list needs: a
// sorted std::vector of strings with a binary-search insert and a duplicate
// check. Prints the ratio list box / sorted vector (CPU time, goal <= 10).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/controls/control_screen.h"
#include "runtime/platform/seams.h"
#include "windowing/controls/sdl_controls.h"
#include "windowing/controls/sdl_listbox.h"
#include "windowing/sdl_font.h"

namespace {

// The number of texts added per iteration, and the count AddSorted_Listbox requires afterwards.
constexpr int kItems = 10000;

// Built once through S() and shared by both benchmarks; ok stays false when the screen has no host
// or the control is not created, and main stops before running anything in that case.
struct Setup {
  HSDLWND list = 0;
  std::vector<std::string> texts;
  bool ok = false;
  ControlScreen screen{"listbench"};
  Setup() {
    if (!screen.host) return;
    SDL_Rect lr{10, 10, 300, 400};
    list = SDL_CreateControl("listbox", "", SDL_WS_VISIBLE | SDL_WS_VSCROLL | SDL_LBS_SORT, 0, screen.host, 1, &lr,
                             nullptr);
    // A fixed seed gives the same shuffled order on every run, and both benchmarks add the texts
    // in that same order.
    std::mt19937 rng(5);
    // Texts read like "Tag 7919 value" for i = 1 and "Tag 2944 value" for i = 13, so they sort as
    // strings and not by number.
    for (int i = 0; i < kItems; ++i) texts.push_back("Tag " + std::to_string(i * 7919 % 100003) + " value");
    std::shuffle(texts.begin(), texts.end(), rng);
    ok = list != 0;
  }
};

Setup &S() {
  static Setup s;
  return s;
}

void AddSorted_Listbox(benchmark::State &state) {
  Setup &s = S();
  for (auto _ : state) {
    // Emptying the list first makes each iteration start from zero items, so the count check is
    // meaningful; the clearing of the previous 10,000 items is inside the timed loop.
    SDL_SendMessage(s.list, SDL_LB_RESETCONTENT, 0, 0);
    for (const std::string &t : s.texts)
      SDL_SendMessage(s.list, SDL_LB_ADDSTRING, 0, reinterpret_cast<SDL_LPARAM>(t.c_str()));
    // A text that the list refuses or drops leaves the count below kItems and marks the run as
    // failed.
    if (SDL_SendMessage(s.list, SDL_LB_GETCOUNT, 0, 0) != kItems) state.SkipWithError("items missing");
  }
}

void AddSorted_Vector_Baseline(benchmark::State &state) {
  Setup &s = S();
  // v outlives the iterations: freeing the previous contents at the top of the loop puts that cost
  // inside the timing, as the reset message does for the list box, and the last contents are freed
  // after the loop.
  std::vector<char *> v;
  const auto less = [](const char *a, const char *b) { return strcmp(a, b) < 0; };
  for (auto _ : state) {
    for (char *t : v) free(t);
    v.clear();
    for (const std::string &t : s.texts) {
      // upper_bound returns the position after every equal entry, so an equal text can only sit at
      // at - 1 and one comparison is enough: with v = {"Tag 1", "Tag 3"}, adding "Tag 3" gives at
      // = end and at - 1 holds "Tag 3", so it is skipped.
      const auto at = std::upper_bound(v.begin(), v.end(), t.c_str(), less);
      if (at != v.begin() && strcmp(*(at - 1), t.c_str()) == 0) continue;
      // strdup gives each entry its own heap copy.
      v.insert(at, strdup(t.c_str()));
    }
    // Keeps the compiler from dropping the vector work as unused.
    benchmark::DoNotOptimize(v.data());
  }
  for (char *t : v) free(t);
}

BENCHMARK(AddSorted_Listbox)->Unit(benchmark::kMillisecond);
BENCHMARK(AddSorted_Vector_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (!S().ok) {
    std::fprintf(stderr, "cannot start the window system with fonts %s, %s\n", ControlScreen::kMain, ControlScreen::kAscii);
    return 1;
  }
  benchratio::Reporter reporter;
  reporter.CpuRatio("AddSorted_Listbox", "AddSorted_Vector_Baseline", 10);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
