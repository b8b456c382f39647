// Cost of the alarm pass the work thread runs every 50 ms.
//
//  - AlarmLoopCheck over 1,000 and 10,000 quiet definitions, against reading
//    the same source registers alone, and against the 5 ms goal for 10,000
//    (a tenth of the cycle).
//  - 500 alarms rising in one pass (list entries, notify and counter
//    registers, 500 history rows in one commit), against a quiet pass over
//    the same 500 definitions and against the 50 ms cycle.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "bench/alarms/bench_project.h"
#include "bench/bench_ratio.h"
#include "runtime/registers.h"
#include "runtime/services/alarms.h"

namespace {

using panelbench::BenchRoot;

HmiAddress Word(int offset) { return HmiMakeAddress(0, LOCAL_4X_U16, static_cast<unsigned>(offset)); }

std::string Hex(HmiAddress a) {
  char buf[16];
  snprintf(buf, sizeof buf, "%X", a);
  return buf;
}

// n quiet numeric alarms of all four kinds over 4X 0..3999.
std::string QuietAlarms(int n) {
  std::string s = "<root><alarm num=\"" + std::to_string(n) + "\">";
  for (int i = 1; i <= n; ++i) {
    int kind = i % 4;
    // equal 30000 / less 0 / greater 60000 / not equal 0: none holds while
    // the registers stay 0.
    const char *cmp = kind == 0 ? "30000" : kind == 1 ? "0" : kind == 2 ? "60000" : "0";
    s += "<alarm" + std::to_string(i) + " trigger=\"" + std::to_string(kind) + "\" raddr=\"x" +
         Hex(Word(i % 4000)) + "\" cmpvalue=\"" + cmp + "\" history=\"1\"/>";
  }
  return s + "</alarm></root>";
}

// n state-on alarms on one coil, each with notify and counter registers.
std::string BurstAlarms(int n) {
  std::string s = "<root><alarm num=\"" + std::to_string(n) + "\">";
  for (int i = 1; i <= n; ++i)
    s += "<alarm" + std::to_string(i) + " trigger=\"2\" raddr=\"x" + Hex(HmiMakeAddress(0, LOCAL_0X_BIT, 1)) +
         "\" naddr=\"x" + Hex(Word(4000 + i)) + "\" notion=\"1\" notireset=\"1\" caddr=\"" + Hex(Word(5000 + i)) +
         "\" history=\"1\"/>";
  return s + "</alarm></root>";
}

BenchRoot &Root() {
  static BenchRoot root;
  return root;
}

int g_loaded = -1;  // what the running project holds: n, or -n for the burst set

void Load(int n, bool burst) {
  int key = burst ? -n : n;
  if (g_loaded == key) return;
  BenchRoot &r = Root();
  r.Write(PROJECT_INDEX_FILE, "<project><alarmdef path=\"/var/setting/hmi/alarmdef.xml\"/></project>");
  r.Write("/var/setting/hmi/alarmdef.xml", burst ? BurstAlarms(n) : QuietAlarms(n));
  r.Start();
  g_loaded = key;
}

void BM_ReadSourcesOnly(benchmark::State &state) {
  int n = static_cast<int>(state.range(0));
  Load(n, false);
  unsigned char buf[8];
  for (auto _ : state) {
    for (int i = 1; i <= n; ++i) {
      GetRegisterValue(Word(i % 4000), 1, buf, sizeof buf);
      benchmark::DoNotOptimize(buf);
    }
  }
}

void BM_AlarmLoopCheck(benchmark::State &state) {
  int n = static_cast<int>(state.range(0));
  Load(n, false);
  for (auto _ : state) benchmark::DoNotOptimize(AlarmLoopCheck());
}

void BM_QuietPass500(benchmark::State &state) {
  Load(500, true);
  SetLocal0XRegister(1, 0);
  AlarmLoopCheck();
  for (auto _ : state) benchmark::DoNotOptimize(AlarmLoopCheck());
}

void BM_Burst500Rising(benchmark::State &state) {
  Load(500, true);
  for (auto _ : state) {
    state.PauseTiming();
    SetLocal0XRegister(1, 0);
    AlarmLoopCheck();  // all clear (reset rows), so the next rise adds entries
    PanelClockAdvanceMs(1000);
    SetLocal0XRegister(1, 1);
    state.ResumeTiming();
    if (AlarmLoopCheck() != 500) state.SkipWithError("not every alarm rose");
  }
}

BENCHMARK(BM_ReadSourcesOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlarmLoopCheck)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuietPass500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Burst500Rising)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  PanelClockUseFake(1, 1000000, 1767225600000LL);
  const int rc = benchratio::Main(argc, argv, [](benchratio::Reporter &r) {
    r.Ratio("BM_AlarmLoopCheck/1000", "BM_ReadSourcesOnly/1000");
    r.Ratio("BM_AlarmLoopCheck/10000", "BM_ReadSourcesOnly/10000");
    r.Budget("BM_AlarmLoopCheck/10000", 5.0);
    r.Ratio("BM_Burst500Rising", "BM_QuietPass500");
    r.Budget("BM_Burst500Rising", 50.0);
  });
  Root().Stop();
  return rc;
}
