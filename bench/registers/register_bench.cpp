// Register store cost per call against a plain memcpy of the same bytes.
//
// Each benchmark pair moves the same bytes; the ratio of their times is the
// figure to watch (printed by the Ratio_* counters at the end of the run):
//  - typed get/set of one 32-bit float element vs memcpy of 4 bytes
//  - SetRegisterValue of one 16-bit word with change reporting vs memcpy of 2
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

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

void BM_MemcpyFloat(benchmark::State &state) {
  TheImage();
  unsigned char *src = gLocalModbusData + LOCAL_4X_BYTE_OFFSET + 200;
  float f;
  for (auto _ : state) {
    memcpy(&f, src, 4);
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
    memcpy(dst, &w, 2);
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

// Prints each call's time as a ratio to its memcpy baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto ratio = [this](const char *a, const char *b) {
      printf("ratio %-28s / %-16s = %6.1f\n", a, b, times_[a] / times_[b]);
    };
    ratio("BM_GetRegisterRealValue", "BM_MemcpyFloat");
    ratio("BM_SetRegisterRealValue", "BM_MemcpyFloat");
    ratio("BM_SetRegisterValueWord", "BM_MemcpyWord");
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
