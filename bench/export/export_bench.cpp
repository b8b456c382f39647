// Export costs, as ratios to baselines in the same run.
//
//  - 10,000 alarm history rows to CSV (Hmicsv) and to XLSX (Hmixlsx),
//    against `sqlite3 -csv` printing the same columns of the same rows to a
//    file (a separate process, its start included). Goals: CSV within 3x,
//    XLSX within 15x of the tool.
//  - A 260-page alarm PDF (10,139 rows, 39 a page) drawn on the caller's
//    thread while the 50 ms work cycle runs the alarm pass: the longest gap
//    between two cycle starts, against the longest gap of the same cycle
//    left alone for as long. Goal: no gap above 100 ms (one missed cycle).
#include <benchmark/benchmark.h>
#include <duktape.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <string>

#include "bench/alarms/bench_project.h"
#include "runtime/export/export_api.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"
#include "runtime/services/alarms.h"
#include "runtime/sqlite_util.h"
#include "runtime/work_thread.h"

namespace {

using panelbench::BenchRoot;

constexpr int kPdfRows = 10139;  // + header = 260 pages of 39 rows
// Setup gives row k the time kT0 - 10 * (k + 1), so the rows lie 10 s apart, with row 0 the
// newest.
constexpr uint32_t kT0 = 1767225600;

// Written by Observe on the thread that runs the work cycle and read on the benchmark thread,
// hence atomics.
std::atomic<uint64_t> g_lastStart{0}, g_maxGap{0};

// Each cycle start swaps in as the last start; the first start after ResetGaps finds 0 and records
// no gap. The compare-exchange loop raises g_maxGap only when the new gap is larger, since a
// failed exchange reloads seen. With starts at 1000, 1050 and 1180 ms the gaps are 50 and 130, and
// 130 stays.
void Observe(void *, uint64_t start, unsigned) {
  uint64_t last = g_lastStart.exchange(start);
  if (last && start > last) {
    uint64_t gap = start - last, seen = g_maxGap.load();
    while (gap > seen && !g_maxGap.compare_exchange_weak(seen, gap)) {
    }
  }
}
void ResetGaps() {
  g_lastStart = 0;
  g_maxGap = 0;
}

// The only step of the work cycle, the alarm pass the PDF benchmark runs against.
const HmiWorkStep kSteps[] = {{"AlarmLoopCheck", AlarmLoopCheck}};

BenchRoot &Root() {
  static BenchRoot root;
  return root;
}

// Besides holding the script heap, a non-null g_ctx marks Setup as done.
duk_context *g_ctx = nullptr;

// Each benchmark calls Setup; only the first call writes the project, registers the cycle step and
// observer before r.Start(), inserts the rows and registers the script classes.
void Setup() {
  if (g_ctx) return;
  BenchRoot &r = Root();
  std::string alarms, symbols;
  for (int id = 1; id <= 8; ++id) {
    char a[16];
    snprintf(a, sizeof a, "x%X", HmiMakeAddress(0, LOCAL_0X_BIT, static_cast<unsigned>(id)));
    // Alarm n points at text symbol 39 + n, so alarm 1 uses s_40, "Alarm text 1, with a comma".
    alarms += "<alarm" + std::to_string(id) + " trigger=\"2\" type=\"1\" raddr=\"" + a + "\" atext=\"" +
              std::to_string(39 + id) + "\"/>";
    symbols += "<s_" + std::to_string(39 + id) + " value=\"Alarm text " + std::to_string(id) + ", with a comma\"/>";
  }
  for (int i = 15; i <= 22; ++i) symbols += "<s_" + std::to_string(i) + " value=\"H" + std::to_string(i) + "\"/>";
  r.Write(PROJECT_INDEX_FILE,
          "<project><symbdef num=\"1\" path=\"/var/setting/hmi/symb.xml\"/>"
          "<alarmdef path=\"/var/setting/hmi/alarmdef.xml\"/></project>");
  r.Write("/var/setting/hmi/symb.xml", "<symbdef><symbol num=\"60\">" + symbols + "</symbol></symbdef>");
  r.Write("/var/setting/hmi/alarmdef.xml", "<root><alarm num=\"8\">" + alarms + "</alarm></root>");
  // The mount table lists a device on /media/usb, and the .keep files make the export directories
  // exist under the root.
  r.Write(MOUNT_TABLE_FILE, "/dev/sda1 /media/usb vfat rw 0 0\n");
  r.Write("/media/usb/.keep", "");
  r.Write("/mnt/SDCARD/.keep", "");
  r.Write("/dev/mmcblk0", "");
  PanelSetWorkCycleSteps(kSteps, 1);
  PanelSetWorkObserver(Observe, nullptr);
  r.Start();
  sqlite3 *db = getOperatelSqliteDB();
  // All kPdfRows inserts run in one transaction, committed once after the loop.
  panel::SqliteTransaction tx(db);
  panel::SqliteStmt st(db, "insert into alarmdata values(?,?,?,?,?,?,?,?);");
  for (int k = 0; k < kPdfRows; ++k) {
    st.Reset();
    int64_t t = kT0 - 10 * (k + 1);
    // The alarm id cycles through 1 to 8 (1 + k % 8), matching the eight alarms written above; the
    // time goes into columns 1 and 7.
    st.Bind(1, t).Bind(2, 1 + k % 8).Bind(3, 0).Bind(4, 0).Bind(5, 0).Bind(6, 0).Bind(7, t).Bind(8, 0);
    st.Exec();
  }
  tx.Commit();
  g_ctx = duk_create_heap_default();
  js_InitCSVFileClass(g_ctx, nullptr);
  js_InitXlsxFileClass(g_ctx, nullptr);
  js_InitHarupdfClass(g_ctx, nullptr);
}

// On a script error or a result other than want, the run is marked failed with the string on the
// stack (the error text or the wrong result); the value is popped in both cases, so the stack
// stays balanced over iterations.
void Eval(benchmark::State &state, const std::string &code, const char *want) {
  if (duk_peval_string(g_ctx, code.c_str()) != 0 || std::string(duk_safe_to_string(g_ctx, -1)) != want)
    state.SkipWithError(duk_safe_to_string(g_ctx, -1));
  duk_pop(g_ctx);
}

void BM_Sqlite3ToolCsv10000(benchmark::State &state) {
  Setup();
  const char *sql =
      "select alarmid, date(ourrtime, 'unixepoch'), time(ourrtime, 'unixepoch'), time(conftime, "
      "'unixepoch'), time(resettime, 'unixepoch'), 'Alarm text', 0, 0 from alarmdata order by ourrtime "
      "desc limit 10000;";
  // The tool writes its own file (".output"); no shell, no redirection.
  const std::string output = ".output " + Root().At("/media/usb/tool.csv");
  const std::string db = Root().At(OPERATION_DB_FILE);
  // -cmd runs the .output command before the query, so the rows go straight to the file; each
  // iteration starts a new process, and its start is timed with it.
  const char *argv[] = {"/usr/bin/sqlite3", "-csv", "-cmd", output.c_str(), db.c_str(), sql, nullptr};
  for (auto _ : state)
    if (PanelRunArgv(argv, nullptr, 0) != 0) state.SkipWithError("sqlite3 failed");
}

void BM_HmicsvAlarms10000(benchmark::State &state) {
  Setup();
  for (auto _ : state)
    Eval(state,
         "Hmicsv.Create('a.csv'); Hmicsv.Setup(8, '', 10000, 0, 0); "
         "[Hmicsv.AlarmExport(1, 8, 11, 0, 0), Hmicsv.Close()].join(' ')",
         "1 1");
}

void BM_HmixlsxAlarms10000(benchmark::State &state) {
  Setup();
  for (auto _ : state)
    Eval(state,
         "Hmixlsx.Create('a.xlsx'); Hmixlsx.Setup(8, '', 10000, 0, 0); "
         "[Hmixlsx.AlarmExport(1, 8, 11, 0, 0), Hmixlsx.Close()].join(' ')",
         "1 1");
}

// Written by BM_AlarmPdf260Pages and read by BM_IdleCycleSameSpan, so the idle span depends on the
// PDF benchmark running first; without it the idle benchmark sleeps 0.5 s.
double g_pdfSeconds = 0;

void BM_AlarmPdf260Pages(benchmark::State &state) {
  Setup();
  uint64_t worst = 0;
  for (auto _ : state) {
    ResetGaps();
    // Wall time in ms around the whole script, divided by 1000 to get seconds below.
    uint64_t t0 = PanelMonotonicMs();
    Eval(state,
         "pdf.HPDF_Open(595, 842); pdf.HPDF_AlarmTable(1, 8, 0, 11, 8, '40,80,60,60,60,160,40,40'); "
         "var r = pdf.HPDF_Save('/mnt/SDCARD/a.pdf'); pdf.HPDF_Close(); String(r)",
         "1");
    g_pdfSeconds = static_cast<double>(PanelMonotonicMs() - t0) / 1000.0;
    // worst keeps the largest gap over both iterations, since ResetGaps clears g_maxGap each time.
    worst = std::max(worst, g_maxGap.load());
  }
  state.counters["max_gap_ms"] = static_cast<double>(worst);
}

// The same cycle alone for as long as the PDF took.
void BM_IdleCycleSameSpan(benchmark::State &state) {
  Setup();
  uint64_t worst = 0;
  for (auto _ : state) {
    ResetGaps();
    // A PDF that took 3.2 s gives a 3200 ms sleep, while the work cycle keeps running and
    // reporting to Observe.
    PanelSleepMs(static_cast<unsigned>(std::max(0.5, g_pdfSeconds) * 1000));
    worst = std::max(worst, g_maxGap.load());
  }
  state.counters["max_gap_ms"] = static_cast<double>(worst);
}

BENCHMARK(BM_Sqlite3ToolCsv10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HmicsvAlarms10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HmixlsxAlarms10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlarmPdf260Pages)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleCycleSameSpan)->Iterations(2)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Each run is stored in nanoseconds of adjusted real time under its full name, and its
  // max_gap_ms counter is kept when the run has one.
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs) {
      ns_[r.benchmark_name()] = r.GetAdjustedRealTime() * Scale(r.time_unit);
      auto gap = r.counters.find("max_gap_ms");
      if (gap != r.counters.end()) gap_[r.benchmark_name()] = gap->second;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto ratio = [this](const char *a, const char *b, double goal) {
      // Names are resolved through Key, since the stored names may carry suffixes added by the
      // library.
      printf("ratio %-24s / %-24s = %7.2f   (goal <= %.0f)\n", a, b, ns_[Key(a)] / ns_[Key(b)], goal);
    };
    ratio("BM_HmicsvAlarms10000", "BM_Sqlite3ToolCsv10000", 3);
    ratio("BM_HmixlsxAlarms10000", "BM_Sqlite3ToolCsv10000", 15);
    // Missing gaps read as 0, and an idle gap of 0 prints a ratio of 0 instead of dividing by
    // zero.
    double pdf = gap_[Key("BM_AlarmPdf260Pages")], idle = gap_[Key("BM_IdleCycleSameSpan")];
    printf("work-cycle gap: PDF %.0f ms, idle %.0f ms, ratio %.2f   (goal: PDF gap <= 100 ms)\n", pdf, idle,
           idle > 0 ? pdf / idle : 0.0);
  }

 private:
  // Returns the first stored name, in map order, that begins with prefix, or prefix itself when
  // none does; "BM_AlarmPdf260Pages" finds "BM_AlarmPdf260Pages/iterations:2", since Iterations(2)
  // adds that suffix to the name.
  std::string Key(const std::string &prefix) const {
    for (auto &kv : ns_)
      if (kv.first.compare(0, prefix.size(), prefix) == 0) return kv.first;
    return prefix;
  }
  // Factor from the run's time unit to nanoseconds: a 12.5 ms run is stored as 12,500,000.
  static double Scale(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1.0;
    }
  }
  std::map<std::string, double> ns_, gap_;
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (g_ctx) duk_destroy_heap(g_ctx);
  if (const char *keep = getenv("PANEL_BENCH_KEEP_PDF")) {
    // For a look at the report: copied out before the root goes.
    std::error_code ec;
    std::filesystem::copy_file(Root().At("/mnt/SDCARD/a.pdf"), keep,
                               std::filesystem::copy_options::overwrite_existing, ec);
    // A failed copy is only reported; the exit code stays 0.
    if (ec) fprintf(stderr, "cannot keep the report: %s\n", ec.message().c_str());
  }
  PanelSetWorkObserver(nullptr, nullptr);
  Root().Stop();
  return 0;
}
