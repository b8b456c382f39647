// Measuring text the way the window system does (one character at a time
// with TTF_GlyphCharsWidth, main + ASCII font) against stock TTF_SizeUTF8 on
// the same text and main font. Prints the throughput ratio (goal >= 1.0).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "runtime/platform/seams.h"
#include "windowing/sdl_font.h"
#include "windowing/text/charset.h"
#include "windowing/ttf_ext.h"

namespace {

constexpr const char *kMain = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr const char *kAscii = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Setup {
  TTF_Font *main = nullptr, *ascii = nullptr;
  std::vector<std::string> texts;
  Setup() {
    TTF_Init();
    main = TTF_OpenFont(kMain, 20);
    ascii = TTF_OpenFont(kAscii, 20);
    // Kerning on, as the window system opens its faces: both sides kern.
    TTF_SetFontKerning(main, 1);
    TTF_SetFontKerning(ascii, 1);
    // Typical panel captions and values.
    texts = {"Pump 1", "\xE5\x8E\x8B\xE5\x8A\x9B 3.5 kPa", "Alarm: motor over temperature",
             "\xE6\xB8\xA9\xE5\xBA\xA6\xE8\xBF\x87\xE9\xAB\x98\xE6\x8A\xA5\xE8\xAD\xA6", "12:30:45",
             "\xE8\xBF\x90\xE8\xA1\x8C / Run", "Recipe #3 \xE9\x85\x8D\xE6\x96\xB9"};
  }
};

Setup &S() {
  static Setup s;
  return s;
}

// What the window system's width of the first len bytes does per character.
int NStringWidth(TTF_Font *main, TTF_Font *ascii, const char *str, int len) {
  int width = 0, prev = 0, first = 1;
  while (len > 0) {
    unsigned short ch;
    const int k = FirstUTF8_UTF16(&ch, str, len);
    if (k <= 0) break;
    int adv;
    if (TTF_GlyphCharsWidth(main, ascii, ch, &prev, first, &adv) == 0) {
      width += adv;
      first = 0;
    }
    str += k;
    len -= k;
  }
  return width;
}

void Measure_Fenestra(benchmark::State &state) {
  Setup &s = S();
  for (auto _ : state)
    for (const std::string &t : s.texts) benchmark::DoNotOptimize(NStringWidth(s.main, s.ascii, t.c_str(), (int)t.size()));
}

void Measure_TTF_SizeUTF8(benchmark::State &state) {
  Setup &s = S();
  for (auto _ : state)
    for (const std::string &t : s.texts) {
      int w, h;
      TTF_SizeUTF8(s.main, t.c_str(), &w, &h);
      benchmark::DoNotOptimize(w);
    }
}

// The public call on a logical font (slot lookup, family charset, UTF-8
// walk) with the same main face and the ASCII face linked under a scratch
// PANEL_ROOT, as the install step places it on the panel.
void Measure_SDL_GetStringWidth(benchmark::State &state) {
  Setup &s = S();
  static HSDLFONT font = [] {
    static std::string root = (std::filesystem::temp_directory_path() / "fontbench-XXXXXX").string();
    if (mkdtemp(root.data())) {
      std::error_code ec;
      const std::filesystem::path link = root + SDL_ASCII_FONT_FILE;
      std::filesystem::create_directories(link.parent_path(), ec);
      std::filesystem::create_symlink(kAscii, link, ec);
      if (!ec) PanelSetRoot(root.c_str());
      std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
      });
    }
    SDL_InitFont();
    SDL_LoadFontFamily(SDL_FTTF, 1, "wqy", kMain);
    return SDL_CreateFont(0, 20, 0, 0);
  }();
  for (auto _ : state)
    for (const std::string &t : s.texts) benchmark::DoNotOptimize(SDL_GetStringWidth(font, t.c_str()));
}

BENCHMARK(Measure_Fenestra);
BENCHMARK(Measure_SDL_GetStringWidth);
BENCHMARK(Measure_TTF_SizeUTF8);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        cpu_[r.benchmark_name()] = r.cpu_accumulated_time / (double)r.iterations;
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    auto o = cpu_.find("Measure_Fenestra"), b = cpu_.find("Measure_TTF_SizeUTF8");
    if (o == cpu_.end() || b == cpu_.end() || o->second <= 0) return;
    std::printf("\nMeasuring throughput ratio per-character / TTF_SizeUTF8 (CPU time, goal >= 1.0): %.2f\n",
                b->second / o->second);
    auto l = cpu_.find("Measure_SDL_GetStringWidth");
    if (l != cpu_.end() && l->second > 0)
      std::printf("Measuring throughput ratio SDL_GetStringWidth / TTF_SizeUTF8 (CPU time, goal >= 1.0): %.2f\n",
                  b->second / l->second);
  }

 private:
  std::map<std::string, double> cpu_;
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (!S().main || !S().ascii) {
    std::fprintf(stderr, "fonts missing: %s, %s\n", kMain, kAscii);
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  return 0;
}
