// Lateness of the 50 ms work cycle: how far each cycle starts after the
// previous start + 50 ms, over PANEL_BENCH_CYCLES cycles (default 1,000),
// idle and with every core kept busy. The baseline is a plain thread pacing
// itself with PanelSleepMs the same way, measured in the same run; the ratio
// work / baseline is reported beside the absolute figures.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/work_thread.h"

namespace {

using Clock = std::chrono::steady_clock;

// Unset, unparsable or too-small values fall back to 1,000 cycles: "5" gives 1,000, while "2000"
// gives 2,000.
size_t Cycles() {
  const char *t = getenv("PANEL_BENCH_CYCLES");
  long n = t ? strtol(t, nullptr, 10) : 1000;
  return n > 10 ? static_cast<size_t>(n) : 1000;
}

struct Lateness {
  double medianUs = 0, p99Us = 0;
};

// Each sample is the gap between two consecutive starts minus the period, so N starts give N-1
// samples. The percentiles are read from the sorted list: with 999 samples, the median is index
// 499 and p99 is index min(998, 989) = 989.
Lateness Summarise(const std::vector<Clock::time_point> &starts) {
  std::vector<double> late;
  for (size_t i = 1; i < starts.size(); ++i)
    late.push_back(std::chrono::duration<double, std::micro>(starts[i] - starts[i - 1]).count() -
                   HMI_WORK_PERIOD_MS * 1000.0);
  std::sort(late.begin(), late.end());
  Lateness l;
  // Fewer than two starts leave no samples, and both figures stay zero.
  if (late.empty()) return l;
  l.medianUs = late[late.size() / 2];
  l.p99Us = late[std::min(late.size() - 1, late.size() * 99 / 100)];
  return l;
}

// Keeps every core busy while alive.
class Load {
 public:
  explicit Load(bool on) {
    if (!on) return;
    // hardware_concurrency may report 0, so at least one spinning thread is started.
    unsigned n = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i)
      threads_.emplace_back([this] {
        // The volatile counter keeps the busy loop from being optimised away.
        volatile uint64_t x = 0;
        while (!stop_.load(std::memory_order_relaxed)) x = x + 1;
      });
  }
  ~Load() {
    // Every spinner polls stop_, so setting it before joining lets each thread leave its loop.
    stop_ = true;
    for (auto &t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// Cycle starts recorded by the first step of the work cycle.
std::mutex g_mutex;
std::vector<Clock::time_point> g_starts;
size_t g_wanted = 0;
// Runs in the work cycle's thread; once g_wanted starts are stored, later cycles record nothing.
int StampStep() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_starts.size() < g_wanted) g_starts.push_back(Clock::now());
  return 0;
}

Lateness MeasureWorkThread(size_t cycles) {
  size_t n = 0;
  const HmiWorkStep *builtIn = PanelWorkCycleSteps(&n);
  // The stamp goes ahead of the built-in steps, so each timestamp marks the cycle's start rather
  // than the end of earlier work.
  std::vector<HmiWorkStep> steps{{"stamp", StampStep}};
  steps.insert(steps.end(), builtIn, builtIn + n);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_starts.clear();
    g_wanted = cycles;
  }
  PanelSetWorkCycleSteps(steps.data(), steps.size());
  InitHmiWorkThread();
  // Polls under the mutex every 50 ms until the work thread has stamped enough cycles.
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      if (g_starts.size() >= cycles) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  DestoryHMIReg();  // stops the work thread
  PanelSetWorkCycleSteps(nullptr, 0);
  // The lock is held while summarising because g_starts is shared with StampStep.
  std::lock_guard<std::mutex> lock(g_mutex);
  return Summarise(g_starts);
}

Lateness MeasureBaseline(size_t cycles) {
  std::vector<Clock::time_point> starts;
  std::thread t([&] {
    while (starts.size() < cycles) {
      starts.push_back(Clock::now());
      // begin and elapsed are read back to back, so the thread sleeps almost the whole period and
      // its lateness is mostly sleep overshoot.
      uint64_t begin = PanelMonotonicMs();
      uint64_t elapsed = PanelMonotonicMs() - begin;
      if (elapsed < HMI_WORK_PERIOD_MS) PanelSleepMs(static_cast<unsigned>(HMI_WORK_PERIOD_MS - elapsed));
    }
  });
  t.join();
  return Summarise(starts);
}

void BM_WorkCycleLateness(benchmark::State &state) {
  bool loaded = state.range(0) != 0;
  size_t cycles = Cycles();
  std::string root = (std::filesystem::temp_directory_path() / "panelbench-XXXXXX").string();
  if (!mkdtemp(root.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  PanelSetRoot(root.c_str());
  InitLocalModbus();
  InitHMIReg();
  Lateness work, base;
  for (auto _ : state) {
    // The load lives for the whole iteration, so the baseline and the work thread both run under
    // it.
    Load load(loaded);
    base = MeasureBaseline(cycles);
    work = MeasureWorkThread(cycles);
  }
  DestoryLocalModbus();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  state.counters["cycle_ms"] = HMI_WORK_PERIOD_MS;
  state.counters["cycles"] = static_cast<double>(cycles);
  state.counters["late_median_us"] = work.medianUs;
  state.counters["late_p99_us"] = work.p99Us;
  state.counters["base_median_us"] = base.medianUs;
  state.counters["base_p99_us"] = base.p99Us;
  // A zero baseline p99 reports a ratio of 0 instead of dividing by zero.
  state.counters["p99_ratio"] = base.p99Us != 0 ? work.p99Us / base.p99Us : 0;
  state.SetLabel(loaded ? "all cores loaded" : "idle");
}

// One iteration is enough, since each one already runs the full cycle count twice.
BENCHMARK(BM_WorkCycleLateness)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
