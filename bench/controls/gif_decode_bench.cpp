// Decoding a 30-frame 800 x 480 GIF into a frame list (LZW decoding plus
// one 8-bit surface per frame) against giflib's DGifSlurp on the same
// bytes. Prints the ratio frame list / giflib (CPU time, goal <= 1.5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/bench_ratio.h"
#include "tests/controls/gif_oracle.h"
#include "windowing/controls/sdl_gif.h"
#include "windowing/sdl_screen.h"

namespace {

// Picture encodes the GIF on its first call only and returns the same vector to both benchmarks,
// so encoding time never enters a measurement. Frames get seeds 1 to 30; frames 0, 3, ..., 27 (ten
// of them) set transparent to 5 and the rest to -1; frames 0, 5, ..., 25 (six of them) are
// interlaced.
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
    // Decoding and closing inside the loop means each iteration also pays for building and freeing
    // the 30 frame surfaces, and the count check matches the one in the giflib baseline.
    PGIFBITMAP g = LoadMutiFrameGifFromMem(b.data(), static_cast<int>(b.size()));
    if (!g || g->count != 30) state.SkipWithError("decoding failed");
    EbMutiFrameGifClose(g);
  }
  // Bytes processed is the iteration count times the encoded size, as in the baseline, so both
  // report a rate of input bytes per second that can be compared directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(b.size()));
}

void Decode_Giflib_Baseline(benchmark::State &state) {
  const std::vector<uint8_t> &b = Picture();
  for (auto _ : state) {
    // A new source at position 0 on each iteration, so every DGifOpen reads the bytes from their
    // start.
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

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  // The last argument 0 keeps any value already in the environment, so a caller can still pick
  // another video driver or screen.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("PANEL_SCREEN", "800x480x16", 0);
  if (SDL_InitDC() != 0) {
    std::fprintf(stderr, "cannot start the window system\n");
    return 1;
  }
  benchratio::Reporter reporter;
  reporter.CpuRatio("Decode_FrameList", "Decode_Giflib_Baseline", 1.5);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  SDL_UnInitDC();
  return 0;
}
