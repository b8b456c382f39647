// Register store cost per call against a plain memcpy of the same bytes.
//
// Each benchmark pair moves the same bytes; the ratio of their times is the
// figure to watch (printed at the end of the run). The baseline is a real
// call of memcpy through a pointer the compiler cannot see through, so it
// is a call and a copy, not a load folded into the loop:
//  - typed get/set of one 32-bit float element vs memcpy of 4 bytes
//  - SetRegisterValue of one 16-bit word with change reporting vs memcpy of 2
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "bench/bench_ratio.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"

namespace {

struct Image {
  Image() {
    std::string dir = (std::filesystem::temp_directory_path() / "panelbench-XXXXXX").string();
    root = mkdtemp(dir.data());
    PanelSetRoot(root.c_str());
    InitLocalModbus();
  }
  ~Image() {
    DestoryLocalModbus();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string root;
};

Image &TheImage() {
  static Image image;
  return image;
}

const HmiAddress kFloat = HmiMakeAddress(0, LOCAL_4X_FLOAT, 100);
const HmiAddress kWord = HmiMakeAddress(0, LOCAL_4X_U16, 200);

// memcpy, called for real every time.
void *(*volatile g_copy)(void *, const void *, size_t) = memcpy;

void BM_MemcpyFloat(benchmark::State &state) {
  TheImage();
  unsigned char *src = gLocalModbusData + LOCAL_4X_BYTE_OFFSET + 200;
  float f;
  for (auto _ : state) {
    g_copy(&f, src, 4);
    benchmark::DoNotOptimize(f);
    benchmark::ClobberMemory();
  }
}

void BM_GetRegisterRealValue(benchmark::State &state) {
  TheImage();
  for (auto _ : state) benchmark::DoNotOptimize(GetRegisterRealValue(kFloat, -1));
}

void BM_SetRegisterRealValue(benchmark::State &state) {
  TheImage();
  double v = 0;
  for (auto _ : state) {
    SetRegisterRealValue(kFloat, -1, v);
    v += 1.0;
  }
}

void BM_MemcpyWord(benchmark::State &state) {
  TheImage();
  unsigned char *dst = gLocalModbusData + LOCAL_4X_BYTE_OFFSET + 400;
  uint16_t w = 0;
  for (auto _ : state) {
    g_copy(dst, &w, 2);
    ++w;
    benchmark::ClobberMemory();
  }
}

void BM_SetRegisterValueWord(benchmark::State &state) {
  TheImage();
  uint16_t w = 0;
  for (auto _ : state) {
    SetRegisterValue(kWord, 1, &w, 2);
    ++w;
  }
}

BENCHMARK(BM_MemcpyFloat);
BENCHMARK(BM_GetRegisterRealValue);
BENCHMARK(BM_SetRegisterRealValue);
BENCHMARK(BM_MemcpyWord);
BENCHMARK(BM_SetRegisterValueWord);

}  // namespace

int main(int argc, char **argv) {
  return benchratio::Main(argc, argv, [](benchratio::Reporter &r) {
    r.Ratio("BM_GetRegisterRealValue", "BM_MemcpyFloat");
    r.Ratio("BM_SetRegisterRealValue", "BM_MemcpyFloat");
    r.Ratio("BM_SetRegisterValueWord", "BM_MemcpyWord");
  });
}
