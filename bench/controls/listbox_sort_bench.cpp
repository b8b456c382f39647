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
#include "runtime/platform/seams.h"
#include "windowing/controls/sdl_controls.h"
#include "windowing/controls/sdl_listbox.h"
#include "windowing/sdl_font.h"

namespace {

constexpr const char *kMain = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr const char *kAscii = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kItems = 10000;

struct Setup {
  std::string root;
  HSDLWND host = 0, list = 0;
  std::vector<std::string> texts;
  bool ok = false;
  Setup() {
    root = (std::filesystem::temp_directory_path() / "listbench-XXXXXX").string();
    if (!mkdtemp(root.data())) return;
    std::error_code ec;
    for (auto [from, to] : {std::pair{kAscii, SDL_ASCII_FONT_FILE}, std::pair{kMain, SDL_CJK_FONT_FILE}}) {
      const std::filesystem::path link = root + to;
      std::filesystem::create_directories(link.parent_path(), ec);
      std::filesystem::create_symlink(from, link, ec);
    }
    PanelSetRoot(root.c_str());
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("PANEL_SCREEN", "800x480x16", 0);
    if (SDL_InitDC() != 0 || InitEbControl() != 1) return;
    SDL_InitFont();
    if (SDL_LoadFontFamily(SDL_FTTF, 1, "wqy", SDL_CJK_FONT_FILE) != 0) return;
    SDL_Rect rc{0, 0, 800, 480};
    host = SDL_CreateMainWindow("bench", SDL_DefaultMainProc, SDL_WS_VISIBLE, 0, &rc, nullptr);
    SDL_Rect lr{10, 10, 300, 400};
    list = SDL_CreateControl("listbox", "", SDL_WS_VISIBLE | SDL_WS_VSCROLL | SDL_LBS_SORT, 0, host, 1, &lr, nullptr);
    std::mt19937 rng(5);
    for (int i = 0; i < kItems; ++i) texts.push_back("Tag " + std::to_string(i * 7919 % 100003) + " value");
    std::shuffle(texts.begin(), texts.end(), rng);
    ok = list != 0;
  }
  ~Setup() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
};

Setup &S() {
  static Setup s;
  return s;
}

void AddSorted_Listbox(benchmark::State &state) {
  Setup &s = S();
  for (auto _ : state) {
    SDL_SendMessage(s.list, SDL_LB_RESETCONTENT, 0, 0);
    for (const std::string &t : s.texts)
      SDL_SendMessage(s.list, SDL_LB_ADDSTRING, 0, reinterpret_cast<SDL_LPARAM>(t.c_str()));
    if (SDL_SendMessage(s.list, SDL_LB_GETCOUNT, 0, 0) != kItems) state.SkipWithError("items missing");
  }
}

void AddSorted_Vector_Baseline(benchmark::State &state) {
  Setup &s = S();
  std::vector<char *> v;
  const auto less = [](const char *a, const char *b) { return strcmp(a, b) < 0; };
  for (auto _ : state) {
    for (char *t : v) free(t);
    v.clear();
    for (const std::string &t : s.texts) {
      const auto at = std::upper_bound(v.begin(), v.end(), t.c_str(), less);
      if (at != v.begin() && strcmp(*(at - 1), t.c_str()) == 0) continue;
      v.insert(at, strdup(t.c_str()));
    }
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
    std::fprintf(stderr, "cannot start the window system with fonts %s, %s\n", kMain, kAscii);
    return 1;
  }
  benchratio::Reporter reporter;
  reporter.CpuRatio("AddSorted_Listbox", "AddSorted_Vector_Baseline", 10);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
