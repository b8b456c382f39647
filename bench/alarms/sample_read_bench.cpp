// Reading 1,000 records by time from a large sample store, against reading
// 6,000 bytes sequentially from one of its files and against reading the
// same records' bytes sequentially from the file(s) holding them.
//
// The store is one group of 6-byte records (time + one 16-bit channel), one
// record per second, in files of 1,000 blocks of 1,000 records. By default
// 1 million records are stored (CI-friendly); "--large" or
// PANEL_BENCH_LARGE=1 stores 10 million. Reads:
//  - the newest 1,000 (a trend over "up to now"),
//  - 1,000 ending in the middle of the store (files after it are skipped by
//    name, runs of records outside the window by their time ranges).
// Each runs warm (files in the page cache) and cold (the store's pages
// dropped with posix_fadvise before every iteration, baseline alike).
// Both CPU-time and wall-time ratios are printed: on the shared build
// machine warm wall times are mostly other processes, while cold reads
// wait for the disk, so a warm ratio is judged on CPU time and a cold one on
// wall time. Goal: within 2x of the sequential read. With
// --benchmark_repetitions the ratios are of the medians.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/alarms/bench_project.h"
#include "runtime/registers.h"
#include "runtime/services/sampling.h"

namespace {

using panelbench::BenchRoot;

constexpr uint32_t kStart = 1600000000u;  // time of the first record
constexpr uint64_t kPerFile = 1000000;     // 1,000 blocks x 1,000 records
constexpr int kRecLen = 6;

uint64_t g_records = 1000000;
BenchRoot *g_root = nullptr;
std::string g_middleFile;  // path of the file holding the middle window
std::vector<std::string> g_files;  // path of each file, oldest first

void Build() {
  static BenchRoot root;
  g_root = &root;
  root.Write(PROJECT_INDEX_FILE, "<project><sampdef path=\"/var/setting/hmi/sampdef.xml\"/></project>");
  root.Write("/var/setting/hmi/sampdef.xml",
             "<root><sampledef num=\"1\"><samp1 raddr=\"x30000\" samptype=\"1000\" maxrec=\"1000\" "
             "maxframe=\"1000\" history=\"3\" savepath=\"/data/samples\"/></sampledef></root>");
  std::filesystem::create_directories(root.At("/data/samples"));
  std::vector<char> buf;
  for (uint64_t first = 0; first < g_records; first += kPerFile) {
    uint64_t n = std::min(kPerFile, g_records - first);
    buf.resize(static_cast<size_t>(n) * kRecLen);
    for (uint64_t i = 0; i < n; ++i) {
      uint32_t t = kStart + static_cast<uint32_t>(first + i);
      uint16_t v = static_cast<uint16_t>(first + i);
      memcpy(&buf[static_cast<size_t>(i) * kRecLen], &t, 4);
      memcpy(&buf[static_cast<size_t>(i) * kRecLen + 4], &v, 2);
    }
    char name[40];
    snprintf(name, sizeof name, SAMPLE_FILE_PATTERN, 0, kStart + static_cast<uint32_t>(first));
    std::string path = root.At(std::string("/data/samples/") + name);
    FILE *f = fopen(path.c_str(), "wb");
    fwrite(buf.data(), 1, buf.size(), f);
    fclose(f);
    if (first <= g_records / 2 && g_records / 2 < first + n) g_middleFile = path;
    g_files.push_back(path);
  }
  PanelClockUseFake(1, 1000000, (static_cast<int64_t>(kStart) + static_cast<int64_t>(g_records) + 10) * 1000);
  root.Start();
}

// Drops the store's pages from the page cache (state.range(0) == 1).
void MaybeDropCache(benchmark::State &state) {
  if (state.range(0) != 1) return;
  state.PauseTiming();
  for (auto &e : std::filesystem::directory_iterator(g_root->At("/data/samples"))) {
    int fd = open(e.path().c_str(), O_RDONLY);
    if (fd < 0) continue;
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
  }
  state.ResumeTiming();
}

void BM_SequentialRead6000(benchmark::State &state) {
  std::vector<char> buf(1000 * kRecLen);
  off_t offset = static_cast<off_t>((g_records / 2) % kPerFile) * kRecLen;
  for (auto _ : state) {
    MaybeDropCache(state);
    int fd = open(g_middleFile.c_str(), O_RDONLY);
    benchmark::DoNotOptimize(pread(fd, buf.data(), buf.size(), offset));
    close(fd);
  }
}

// Reads records [first, first + count) of the store sequentially: from each
// file holding some of them, open, one read, close.
void ReadSameBytes(benchmark::State &state, uint64_t first, uint64_t count) {
  std::vector<char> buf(static_cast<size_t>(count) * kRecLen);
  for (auto _ : state) {
    MaybeDropCache(state);
    char *out = buf.data();
    for (uint64_t i = first; i < first + count;) {
      const uint64_t inFile = i % kPerFile;
      const uint64_t n = std::min(first + count - i, kPerFile - inFile);
      int fd = open(g_files[static_cast<size_t>(i / kPerFile)].c_str(), O_RDONLY);
      benchmark::DoNotOptimize(pread(fd, out, static_cast<size_t>(n) * kRecLen, static_cast<off_t>(inFile) * kRecLen));
      close(fd);
      out += static_cast<size_t>(n) * kRecLen;
      i += n;
    }
  }
}

// The records each read returns, oldest first.
uint64_t NewestFirstRecord() { return g_records - 1000; }
uint64_t MiddleFirstRecord() { return g_records / 2 - 999; }

void BM_SequentialNewest(benchmark::State &state) { ReadSameBytes(state, NewestFirstRecord(), 1000); }
void BM_SequentialMiddle(benchmark::State &state) { ReadSameBytes(state, MiddleFirstRecord(), 1000); }

void ReadWindow(benchmark::State &state, uint32_t from, uint32_t to) {
  std::vector<uint8_t> buf(1000 * kRecLen);
  for (auto _ : state) {
    MaybeDropCache(state);
    int n = HMIReadHistorySample(0, from, to, buf.data(), static_cast<int>(buf.size()));
    if (n != 1000) state.SkipWithError("not 1000 records");
  }
}

void BM_ReadNewest1000(benchmark::State &state) {
  ReadWindow(state, 0, kStart + static_cast<uint32_t>(g_records));
}

// Ends at the first record of a file: the window spans two files.
void BM_ReadMiddle1000(benchmark::State &state) {
  uint32_t to = kStart + static_cast<uint32_t>(MiddleFirstRecord() + 999);
  ReadWindow(state, to - 999, to);
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With --benchmark_repetitions the medians count; a single run counts as is.
    for (const Run &r : runs) {
      const std::string name = r.run_name.str();
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Aggregate && !median) continue;
      if (!median && fromMedian_.count(name)) continue;
      if (median) fromMedian_.insert(name);
      cpu_[name] = r.GetAdjustedCPUTime();
      wall_[name] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // Each read against the 6,000 bytes of one file, and against reading
    // its own records' bytes (from two files for the middle window).
    const std::pair<const char *, const char *> pairs[] = {
        {"BM_ReadNewest1000/", "BM_SequentialRead6000/"}, {"BM_ReadMiddle1000/", "BM_SequentialRead6000/"},
        {"BM_ReadNewest1000/", "BM_SequentialNewest/"}, {"BM_ReadMiddle1000/", "BM_SequentialMiddle/"}};
    for (const char *cache : {"0", "1"}) {
      for (const auto &pair : pairs) {
        std::string run = pair.first + std::string(cache);
        std::string base = pair.second + std::string(cache);
        if (!cpu_.count(run) || !cpu_.count(base)) continue;  // filtered out
        // Warm reads are judged on CPU time (wall time there is mostly other
        // processes on a shared machine), cold ones on wall time (the disk).
        const double cpu = cpu_[run] / cpu_[base], wall = wall_[run] / wall_[base];
        const bool met = (cache[0] == '1' ? wall : cpu) <= 2.0;
        printf("ratio %-22s / %-24s = cpu %6.2f  wall %6.2f  goal <= 2.00 %-6s (%s cache, %llu records%s)\n",
               run.c_str(), base.c_str(), cpu, wall, met ? "met" : "missed",
               cache[0] == '1' ? "cold" : "warm", static_cast<unsigned long long>(g_records),
               fromMedian_.count(run) ? ", medians" : "");
      }
    }
  }

 private:
  std::map<std::string, double> cpu_, wall_;
  std::set<std::string> fromMedian_;
};

}  // namespace

int main(int argc, char **argv) {
  if (panelbench::TakeLargeFlag(&argc, argv)) g_records = 10000000;
  Build();
  for (auto fn : {std::make_pair("BM_SequentialRead6000", BM_SequentialRead6000),
                  std::make_pair("BM_SequentialNewest", BM_SequentialNewest),
                  std::make_pair("BM_SequentialMiddle", BM_SequentialMiddle),
                  std::make_pair("BM_ReadNewest1000", BM_ReadNewest1000),
                  std::make_pair("BM_ReadMiddle1000", BM_ReadMiddle1000)})
    benchmark::RegisterBenchmark(fn.first, fn.second)->Arg(0)->Arg(1)->ArgName("")->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  g_root->Stop();
  return 0;
}
