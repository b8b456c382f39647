// A trigger snippet evaluated once per work cycle: compiled once and kept
// (what the trigger pass does) against compiled on every run, side by side
// in the same engine. Goal: compiled once costs at most half.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "bench/alarms/bench_project.h"
#include "runtime/registers.h"
#include "runtime/services/script_engine.h"

namespace {

const char *kSnippet =
    "var v = Hmiregs.GetReg(0, 3, 100);\n"
    "if (v > 5) { Hmiregs.SetReg(0, 3, 101, Hmiregs.GetReg(0, 3, 101) + 1); }\n"
    "else { Hmiregs.SetReg(0, 3, 102, v * 2 + 1); }\n";

void Engine() {
  static bool ready = [] {
    static panelbench::BenchRoot root;
    root.Write(PROJECT_INDEX_FILE, "<?xml version=\"1.0\"?><project/>");
    root.Start();
    HMIScriptInit();
    SetLocal4X16Register(100, 7);
    return true;
  }();
  (void)ready;
}

void BM_SnippetCompiledEveryTime(benchmark::State &state) {
  Engine();
  for (auto _ : state)
    if (HMIEvaluateJavaAttrScriptUncached(kSnippet) != 0) state.SkipWithError("snippet failed");
}

void BM_SnippetCompiledOnce(benchmark::State &state) {
  Engine();
  for (auto _ : state)
    if (HMIEvaluateJavaAttrScript(kSnippet) != 0) state.SkipWithError("snippet failed");
}

BENCHMARK(BM_SnippetCompiledEveryTime);
BENCHMARK(BM_SnippetCompiledOnce);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs) times_[r.benchmark_name()] = r.GetAdjustedCPUTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    printf("ratio %s / %s = %5.2f   goal <= 0.5\n", "BM_SnippetCompiledOnce", "BM_SnippetCompiledEveryTime",
           times_["BM_SnippetCompiledOnce"] / times_["BM_SnippetCompiledEveryTime"]);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  HMIScriptUninit();
  benchmark::Shutdown();
  return 0;
}
