// Ratio reporting shared by the benchmarks: each figure is a time (or a
// counter) divided by a baseline measured in the same run, printed beside
// its goal with "meets goal" or "MISSES goal".
//
// Works with repetitions and with --benchmark_report_aggregates_only: a
// benchmark's value is the mean of its repetitions (the "mean" aggregate
// when Google Benchmark reports one). A figure whose inputs are missing or
// zero prints "n/a" and never reads as a pass.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchratio {

class Reporter : public benchmark::ConsoleReporter {
 public:
  // Real time of run `a` over real time of run `b` (benchmark names as
  // registered, with arguments: "BM_AlarmLoopCheck/1000"); goal = the
  // highest ratio that passes (0: no goal).
  void Ratio(const std::string &a, const std::string &b, double goal = 0) { ratios_.push_back({a, b, "", goal}); }
  // The same with CPU time (for work measured on a busy machine's one thread).
  void CpuRatio(const std::string &a, const std::string &b, double goal = 0) {
    ratios_.push_back({a, b, "", goal, 0, true});
  }
  // Real time of run `a` against a fixed budget in milliseconds.
  void Budget(const std::string &a, double ms, double goal = 1.0) { ratios_.push_back({a, "", "", goal, ms}); }
  // Counter `counter` of run `a` (the benchmark computed the ratio itself).
  void Counter(const std::string &a, const std::string &counter, double goal = 0) {
    ratios_.push_back({a, "", counter, goal});
  }

  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs) {
      if (r.error_occurred) continue;
      const std::string name = r.run_name.str();
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name != "mean") continue;
        Sample &s = means_[name];
        s = Sample{};
        Add(&s, r);
      } else {
        Add(&samples_[name], r);
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    printf("\n%-58s %10s %8s\n", "figure", "value", "goal");
    for (const Figure &f : ratios_) Print(f);
    fflush(stdout);
  }

 private:
  struct Sample {
    double ns = 0;                          // summed real time per iteration, ns
    double cpuNs = 0;                       // summed CPU time per iteration, ns
    std::map<std::string, double> counter;  // summed counters
    int n = 0;
  };
  struct Figure {
    std::string a, b, counter;
    double goal = 0;
    double budgetMs = 0;
    bool cpu = false;  // CPU time instead of real time
  };

  static double Scale(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1.0;
    }
  }
  static void Add(Sample *s, const Run &r) {
    s->ns += r.GetAdjustedRealTime() * Scale(r.time_unit);
    s->cpuNs += r.GetAdjustedCPUTime() * Scale(r.time_unit);
    for (const auto &c : r.counters) s->counter[c.first] += c.second.value;
    ++s->n;
  }
  // The mean aggregate if there is one, else the mean of the repetitions.
  bool Value(const std::string &name, const std::string &counter, double *out, bool cpu = false) const {
    auto m = means_.find(name);
    const Sample *s = m != means_.end() ? &m->second : nullptr;
    if (!s) {
      auto it = samples_.find(name);
      if (it == samples_.end()) return false;
      s = &it->second;
    }
    if (s->n == 0) return false;
    if (counter.empty()) {
      *out = (cpu ? s->cpuNs : s->ns) / s->n;
    } else {
      auto c = s->counter.find(counter);
      if (c == s->counter.end()) return false;
      *out = c->second / s->n;
    }
    return std::isfinite(*out);
  }
  void Print(const Figure &f) const {
    std::string label;
    double value = 0;
    bool ok = false;
    if (!f.counter.empty()) {
      label = f.a + " " + f.counter;
      ok = Value(f.a, f.counter, &value);
    } else if (f.budgetMs > 0) {
      char ms[32];
      snprintf(ms, sizeof ms, "%g ms", f.budgetMs);
      label = f.a + " / " + ms + " budget";
      ok = Value(f.a, "", &value);
      value /= f.budgetMs * 1e6;
    } else {
      label = f.a + " / " + f.b + (f.cpu ? " (CPU)" : "");
      double a = 0, b = 0;
      ok = Value(f.a, "", &a, f.cpu) && Value(f.b, "", &b, f.cpu) && b > 0;
      if (ok) value = a / b;
    }
    char goal[32] = "";
    if (f.goal > 0) snprintf(goal, sizeof goal, "<= %g", f.goal);
    if (!ok || !std::isfinite(value) || value <= 0) {
      printf("ratio %-52s %10s %8s  n/a (not measured)\n", label.c_str(), "n/a", goal);
      return;
    }
    const char *verdict = f.goal <= 0 ? "" : value <= f.goal ? "  meets goal" : "  MISSES goal";
    printf("ratio %-52s %10.3f %8s%s\n", label.c_str(), value, goal, verdict);
  }

  std::vector<Figure> ratios_;
  std::map<std::string, Sample> samples_, means_;
};

// main() of a benchmark program that prints its figures with a Reporter.
template <typename Setup>
int Main(int argc, char **argv, Setup setup) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  setup(reporter);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchratio
