// Drawing a caption on a window DC the way controls do (SDL_DrawTextEx:
// layout, main + ASCII face, blit through the clip rectangles) against the
// stock path (TTF_RenderUTF8_Blended with the main face and one blit) on the
// same headless 800x480x16 screen. Prints the throughput ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "runtime/platform/seams.h"
#include "windowing/sdl_dc.h"
#include "windowing/sdl_font.h"
#include "windowing/sdl_screen.h"
#include "windowing/sdl_window.h"

namespace fs = std::filesystem;

namespace {

// The CJK face is used twice: it is linked into the panel root for SDL_DrawTextEx, and it is
// opened directly for the stock path. If it is missing, TTF_OpenFont fails, ok stays false and
// main exits with 1.
constexpr const char *kMain = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// The ASCII face is reached only through its link under the panel root, so only the SDL_DrawTextEx
// path can use it.
constexpr const char *kAscii = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Each iteration draws all five captions, so the time per iteration covers five draws. Three are
// plain ASCII and two are UTF-8 byte escapes, which exercise the main face.
const std::vector<std::string> kCaptions = {
    "Pump 1", "\xE5\x8E\x8B\xE5\x8A\x9B 3.5 kPa", "Alarm: motor over temperature",
    "\xE6\xB8\xA9\xE5\xBA\xA6\xE8\xBF\x87\xE9\xAB\x98\xE6\x8A\xA5\xE8\xAD\xA6", "12:30:45"};

struct Screen {
  std::string root;
  HSDLWND win = 0;
  HSDLDC dc = 0;
  TTF_Font *stock = nullptr;
  bool ok = false;
  // Setup order matters. The dummy driver is set before SDL_InitDC, and the fonts are linked at
  // root plus the font file paths before PanelSetRoot and SDL_InitFont. Any early return leaves ok
  // false, and the destructor still releases whatever was made.
  Screen() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    root = (fs::temp_directory_path() / "drawbench-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX part of root's own buffer, so root then names the created
    // directory.
    if (!mkdtemp(root.data())) return;
    // Errors from creating directories and links are ignored here; a missing font shows up later
    // as a failed load or open.
    std::error_code ec;
    const fs::path ascii = root + SDL_ASCII_FONT_FILE;
    fs::create_directories(ascii.parent_path(), ec);
    fs::create_symlink(kAscii, ascii, ec);
    fs::create_symlink(kMain, root + SDL_CJK_FONT_FILE, ec);
    PanelSetRoot(root.c_str());
    if (SDL_InitDC() != 0 || SDL_InitFont() != 0) return;
    if (SDL_LoadFontFamily(SDL_FTTF, 1, "wqy", SDL_CJK_FONT_FILE) != 0) return;
    SDL_Rect rc{0, 0, 800, 480};
    win = SDL_CreateMainWindow("bench", SDL_DefaultMainProc, SDL_WS_VISIBLE, 0, &rc, nullptr);
    dc = win ? SDL_GetDC(win) : 0;
    if (!dc) return;
    // A transparent background makes SDL_DrawTextEx draw only glyphs, as the blended stock render
    // does.
    SDL_SetBKMode(dc, SDL_BKMODE_TRANSPARENT);
    // The stock face is opened at the DC font's point size, so both paths rasterize glyphs of the
    // same size.
    stock = TTF_OpenFont(kMain, SDL_GetFontPointSize(SDL_GetDCFont(dc)));
    ok = stock != nullptr;
  }
  // The destructor also runs after a failed constructor, so each handle is checked. remove_all
  // deletes the links, not the fonts they point to.
  ~Screen() {
    if (stock) TTF_CloseFont(stock);
    if (dc) SDL_ReleaseDC(dc);
    if (win) SDL_DestoryWindow(win);
    SDL_UnInitFont();
    SDL_UnInitDC();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// main sets this before any benchmark runs; the benchmarks dereference it without a check.
Screen *g_screen = nullptr;

void Draw_SDL_DrawTextEx(benchmark::State &state) {
  Screen &s = *g_screen;
  for (auto _ : state)
    for (const std::string &t : kCaptions) {
      // The box is rebuilt for every caption, so each call gets the same rectangle whatever
      // SDL_DrawTextEx does with it.
      SDL_Rect box{100, 100, 300, 40};
      benchmark::DoNotOptimize(SDL_DrawTextEx(s.dc, &box, 0, t.c_str(), (int)t.size()));
    }
}

void Draw_TTF_RenderUTF8_Blended(benchmark::State &state) {
  Screen &s = *g_screen;
  const SDL_Color black{0, 0, 0, 0};
  for (auto _ : state)
    for (const std::string &t : kCaptions) {
      // A new surface is rendered and freed per caption, so the stock path pays allocation on
      // every draw.
      SDL_Surface *r = TTF_RenderUTF8_Blended(s.stock, t.c_str(), black);
      SDL_Rect at{100, 100, 0, 0};
      // SDL_BlitSurface reads only x and y from the destination rectangle, so the zero size does
      // not clip.
      SDL_BlitSurface(r, nullptr, SDL_GetScreenSurface(), &at);
      SDL_FreeSurface(r);
    }
}

BENCHMARK(Draw_SDL_DrawTextEx);
BENCHMARK(Draw_TTF_RenderUTF8_Blended);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Only iteration rows are kept, not aggregates, and each is stored as CPU seconds per iteration
  // under the benchmark's name.
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        cpu_[r.benchmark_name()] = r.cpu_accumulated_time / (double)r.iterations;
    ConsoleReporter::ReportRuns(runs);
  }
  // The ratio is stock time over SDL_DrawTextEx time, so above 1 means DrawTextEx is faster. For
  // example, 2 ms stock against 4 ms gives 0.50.
  void PrintRatio() const {
    auto o = cpu_.find("Draw_SDL_DrawTextEx"), b = cpu_.find("Draw_TTF_RenderUTF8_Blended");
    // Nothing is printed when a filter skipped either benchmark or the measured time is zero.
    if (o == cpu_.end() || b == cpu_.end() || o->second <= 0) return;
    std::printf("\nCaption drawing throughput ratio SDL_DrawTextEx / stock render + blit (CPU time): %.2f\n",
                b->second / o->second);
  }

 private:
  std::map<std::string, double> cpu_;
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  // The screen lives on main's stack for the whole run; a failed setup exits before any benchmark
  // touches g_screen.
  Screen screen;
  if (!screen.ok) {
    std::fprintf(stderr, "no headless screen or fonts missing: %s, %s\n", kMain, kAscii);
    return 1;
  }
  g_screen = &screen;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  return 0;
}
