// Selecting a record of a 65,535-record recipe database (through pseudo-item
// 1021, as a widget does) against writing the file's 4-byte header in place
// (open, pwrite, fdatasync, close) on a file of the same size, side by side.
// Goal: the selection costs at most 3 header writes; it must never grow
// with the database (the whole-file rewrite is shown for scale).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/alarms/bench_project.h"
#include "runtime/registers.h"
#include "runtime/services/recipes.h"

namespace {

constexpr int kRecords = RECIPE_RECORD_MAX;
constexpr int kRecordLength = 16;

panelbench::BenchRoot &Root() {
  static panelbench::BenchRoot *root = [] {
    auto *r = new panelbench::BenchRoot;
    r->Write(PROJECT_INDEX_FILE,
             "<?xml version=\"1.0\"?><project><recipedef path=\"/var/setting/hmi/recipe.xml\"/>"
             "<recipedat path=\"/var/setting/hmi/recipe\"/></project>");
    r->Write("/var/setting/hmi/recipe.xml",
             "<?xml version=\"1.0\"?><root><recipedb num=\"1\"><recipe1 name=\"big\" num=\"4\">"
             "<item1 datatype=\"4\" size=\"4\"/><item2 datatype=\"4\" size=\"4\"/>"
             "<item3 datatype=\"6\" size=\"4\"/><item4 datatype=\"6\" size=\"4\"/></recipe1></recipedb></root>");
    std::string file(4 + static_cast<size_t>(kRecords) * kRecordLength, '\0');
    for (int i = 0; i < kRecords; ++i) memcpy(&file[4 + static_cast<size_t>(i) * kRecordLength], &i, 4);
    r->Write("/var/setting/hmi/recipe/rdb001.dat", file);
    r->Write("/var/setting/hmi/baseline.dat", file);
    r->Start();
    return r;
  }();
  return *root;
}

void BM_WriteHeader(benchmark::State &state) {
  std::string path = Root().At("/var/setting/hmi/baseline.dat");
  uint16_t header[2] = {0, 0};
  for (auto _ : state) {
    header[0] ^= 1;
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || pwrite(fd, header, 4, 0) != 4 || fdatasync(fd) != 0) state.SkipWithError("header write failed");
    if (fd >= 0) close(fd);
  }
}

void BM_SelectRecord(benchmark::State &state) {
  Root();
  const HmiAddress select = HmiMakeAddress(HMI_DEVICE_RECIPE, 0, RECIPE_ITEM_SELECT);
  int16_t rec = 100;
  for (auto _ : state) {
    rec = rec == 100 ? 30000 : 100;
    SetRegisterValue(select, 1, &rec, 2);
  }
  if (GetRecipeDBRecordNumber(0) != kRecords) state.SkipWithError("database not loaded");
}

void BM_RewriteWholeFile(benchmark::State &state) {
  std::string path = Root().At("/var/setting/hmi/baseline.dat");
  std::vector<char> bytes(4 + static_cast<size_t>(kRecords) * kRecordLength, 1);
  for (auto _ : state) PanelWriteFileAtomic(path.c_str(), bytes.data(), bytes.size());
}

BENCHMARK(BM_WriteHeader)->UseRealTime();
BENCHMARK(BM_SelectRecord)->UseRealTime();
BENCHMARK(BM_RewriteWholeFile)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
  return benchratio::Main(argc, argv, [](benchratio::Reporter &r) {
    r.Ratio("BM_SelectRecord/real_time", "BM_WriteHeader/real_time", 3);
    r.Ratio("BM_RewriteWholeFile/real_time", "BM_WriteHeader/real_time");  // for scale
  });
}
