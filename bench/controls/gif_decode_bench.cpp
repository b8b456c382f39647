// Decoding a 30-frame 800 x 480 GIF into a frame list (LZW decoding plus
// one 8-bit surface per frame) against giflib's DGifSlurp on the same
// bytes. Prints the ratio frame list / giflib (CPU time, goal <= 1.5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/controls/gif_oracle.h"
#include "windowing/controls/sdl_gif.h"
#include "windowing/sdl_screen.h"

namespace {

const std::vector<uint8_t> &Picture() {
  static const std::vector<uint8_t> bytes = [] {
    giftest::GifSpec spec;
    spec.w = 800;
    spec.h = 480;
    spec.globalBits = 8;
    for (int i = 0; i < 30; ++i) {
      giftest::FrameSpec f;
      f.w = 800;
      f.h = 480;
      f.seed = static_cast<uint32_t>(i + 1);
      f.delay = 4;
      f.transparent = i % 3 == 0 ? 5 : -1;
      f.interlace = i % 5 == 0;
      spec.frames.push_back(f);
    }
    return giftest::EncodeWithGiflib(spec);
  }();
  return bytes;
}

void Decode_FrameList(benchmark::State &state) {
  const std::vector<uint8_t> &b = Picture();
  for (auto _ : state) {
    PGIFBITMAP g = LoadMutiFrameGifFromMem(b.data(), static_cast<int>(b.size()));
    if (!g || g->count != 30) state.SkipWithError("decoding failed");
    EbMutiFrameGifClose(g);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(b.size()));
}

void Decode_Giflib_Baseline(benchmark::State &state) {
  const std::vector<uint8_t> &b = Picture();
  for (auto _ : state) {
    giftest::Source src{&b, 0};
    int err = 0;
    GifFileType *gif = DGifOpen(&src, giftest::ReadFromVector, &err);
    if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount != 30) state.SkipWithError("giflib failed");
    if (gif) DGifCloseFile(gif, &err);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(b.size()));
}

BENCHMARK(Decode_FrameList)->Unit(benchmark::kMillisecond);
BENCHMARK(Decode_Giflib_Baseline)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        cpu_[r.benchmark_name()] = r.cpu_accumulated_time / static_cast<double>(r.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    auto m = cpu_.find("Decode_FrameList"), b = cpu_.find("Decode_Giflib_Baseline");
    if (m == cpu_.end() || b == cpu_.end() || b->second <= 0) return;
    std::printf("\n30-frame 800x480 GIF, frame list / giflib DGifSlurp (CPU time, goal <= 1.5): %.2f\n",
                m->second / b->second);
  }

 private:
  std::map<std::string, double> cpu_;
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("PANEL_SCREEN", "800x480x16", 0);
  if (SDL_InitDC() != 0) {
    std::fprintf(stderr, "cannot start the window system\n");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  SDL_UnInitDC();
  return 0;
}
