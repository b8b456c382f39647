// A trigger snippet evaluated once per work cycle: compiled once and kept
// (what the trigger pass does) against compiled on every run, side by side
// in the same engine. Goal: compiled once costs at most half.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "bench/bench_ratio.h"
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

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  benchratio::Reporter reporter;
  reporter.CpuRatio("BM_SnippetCompiledOnce", "BM_SnippetCompiledEveryTime", 0.5);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  HMIScriptUninit();
  benchmark::Shutdown();
  return 0;
}
