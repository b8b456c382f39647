// Operation records: cost of the runtime's calls against the same work done
// with one prepared statement in this program (ratios printed at the end).
//  - SaveOperationInfo (cache entry, user lookup, insert) vs one prepared
//    insert with bound values
//  - one page of 20 records read field by field from 100,000 stored rows
//    (GetOperationRecordInfo, source 1) vs one prepared "limit 20 offset"
//    select whose rows are formatted the same way
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"
#include "runtime/services/operation_records.h"

namespace {

// Fill tops the table up to this count; rows already inserted by the insert benchmarks count
// toward it.
constexpr int kStoredRows = 100000;
constexpr int kPage = 20;
// This must match the ctrladdr value in the project index that Runtime writes, or enabling
// recording has no effect.
constexpr HmiAddress kCtrl = 0x00030064u;  // 4X 100

// Writes a minimal project index before PanelcoreInit, then stops the work thread. It enables
// recording by writing OPCMD_ENABLE to the control register and running one OperationCtrlLoop pass
// by hand, which must come after the write. Then it adds an admin user and puts that name in the
// local 3X buffer for SaveOperationInfo's user lookup.
struct Runtime {
  Runtime() {
    std::string dir = (std::filesystem::temp_directory_path() / "panelbench-XXXXXX").string();
    root = mkdtemp(dir.data());
    PanelSetRoot(root.c_str());
    std::filesystem::create_directories(root + "/var/setting/hmi");
    std::ofstream(root + PROJECT_INDEX_FILE)
        << "<?xml version=\"1.0\"?><project><oprec><maxrec value=\"100\"/><method value=\"1\"/>"
           "<ctrladdr value=\"x30064\"/></oprec></project>";
    PanelcoreInit();
    HMIStop();  // no work thread: the benchmark drives the control register
    SetRegisterIntValue(kCtrl, -1, OPCMD_ENABLE);
    OperationCtrlLoop();
    db = getOperatelSqliteDB();
    sqlite3_exec(db, "insert into usertable (groupid,uname,upwd) values (1,'admin','x');", nullptr, nullptr, nullptr);
    char name[24] = "admin";
    SetLocal3XBufferRegister(8202, name, sizeof name);
  }
  ~Runtime() {
    PanelcoreCleanUp();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  // Fills the table up to kStoredRows in one transaction.
  void Fill() {
    // The current count comes from the runtime's own query with source 1, so repeated calls insert
    // only the difference.
    int have = GetOperationRecordNumber(1);
    if (have >= kStoredRows) return;
    // One transaction around up to 100,000 inserts means a single commit instead of one per row.
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into operatable (optype,usrid,oppage,ctrlid,optime,opaddr,descid)"
                       " values (3,1,?1,?2,?3,196908,1)",
                       -1, &st, nullptr);
    // Row i gets page i%50, control i%1000 and a time that grows with i, so later rows sort as
    // newer. For example, i = 1234 gives page 34, control 234.
    for (int i = have; i < kStoredRows; ++i) {
      sqlite3_bind_int(st, 1, i % 50);
      sqlite3_bind_int(st, 2, i % 1000);
      sqlite3_bind_int64(st, 3, 1767225600 + i);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  }
  std::string root;
  sqlite3 *db = nullptr;
};

Runtime &TheRuntime() {
  static Runtime r;
  return r;
}

// Every timed call inserts a row, so the table grows while this runs. The control argument cycles
// through 0 to 4095.
void BM_SaveOperationInfo(benchmark::State &state) {
  TheRuntime();
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SaveOperationInfo(0x0003012Cu, 1, ++i & 0xFFF, 2, 3));
}

// The statement is prepared once outside the timed loop; each iteration only rebinds seven values,
// steps and resets. A NULL recid lets SQLite assign the row ID.
void BM_PreparedInsert(benchmark::State &state) {
  sqlite3 *db = TheRuntime().db;
  sqlite3_stmt *st = nullptr;
  sqlite3_prepare_v2(db,
                     "insert into operatable (recid,optype,usrid,oppage,ctrlid,optime,opaddr,descid)"
                     " values(NULL,?1,?2,?3,?4,?5,?6,?7)",
                     -1, &st, nullptr);
  int i = 0;
  for (auto _ : state) {
    sqlite3_bind_int(st, 1, 3);
    sqlite3_bind_int(st, 2, 1);
    sqlite3_bind_int(st, 3, 1);
    sqlite3_bind_int(st, 4, ++i & 0xFFF);
    sqlite3_bind_int64(st, 5, time(nullptr));
    sqlite3_bind_int64(st, 6, 0x0003012C);
    sqlite3_bind_int(st, 7, 2);
    benchmark::DoNotOptimize(sqlite3_step(st));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}

// Pages at a few offsets, as a list view scrolling through the log.
int PageStart(int turn) { return (turn % 8) * 1000; }

// One iteration makes a separate runtime call for each field from OPFIELD_DATE to OPFIELD_CONTROL
// of each of 20 rows, all into the same 64-byte buffer.
void BM_ReadPageOfRecords(benchmark::State &state) {
  TheRuntime().Fill();
  char buf[64];
  int turn = 0;
  for (auto _ : state) {
    int first = PageStart(turn++);
    for (int r = first; r < first + kPage; ++r)
      for (int f = OPFIELD_DATE; f <= OPFIELD_CONTROL; ++f) benchmark::DoNotOptimize(GetOperationRecordInfo(r, 1, f, buf, sizeof buf));
  }
}

void BM_PreparedPage(benchmark::State &state) {
  Runtime &rt = TheRuntime();
  rt.Fill();
  sqlite3_stmt *st = nullptr;
  // The query sorts newest first by time, then by record ID, and pages with a bound offset. This
  // is the ordering that GetOperationRecordInfo's row numbers are compared against.
  sqlite3_prepare_v2(rt.db,
                     "select usertable.uname,operatable.recid,operatable.optype,operatable.descid,operatable.oppage,"
                     "operatable.ctrlid,operatable.optime,operatable.opaddr from operatable left join usertable on "
                     "operatable.usrid = usertable.usrid order by operatable.optime desc, operatable.recid desc "
                     "limit 20 offset ?1",
                     -1, &st, nullptr);
  char buf[64];
  int turn = 0;
  for (auto _ : state) {
    sqlite3_bind_int(st, 1, PageStart(turn++));
    // Each row is formatted six ways into one buffer: date, time, user name cut to 24 characters,
    // address in hex, page and control ID. Only the work counts, not the text.
    while (sqlite3_step(st) == SQLITE_ROW) {
      // Column 6 is optime; it is split into local calendar fields with localtime_r.
      time_t t = static_cast<time_t>(sqlite3_column_int64(st, 6));
      struct tm tm {};
      localtime_r(&t, &tm);
      snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
      snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
      snprintf(buf, sizeof buf, "%.24s", reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
      snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(sqlite3_column_int64(st, 7)));
      snprintf(buf, sizeof buf, "page:%03d", sqlite3_column_int(st, 4));
      snprintf(buf, sizeof buf, "id:%04d", sqlite3_column_int(st, 5));
      benchmark::DoNotOptimize(buf);
    }
    // The reset lets the next iteration rebind the offset on the same prepared statement.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}

BENCHMARK(BM_PreparedInsert);
BENCHMARK(BM_SaveOperationInfo);
BENCHMARK(BM_PreparedPage);
BENCHMARK(BM_ReadPageOfRecords);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  // Prints runtime time over prepared time for each pair, and skips a pair when a filter left one
  // side out.
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto ratio = [this](const char *a, const char *b) {
      if (times_.count(a) && times_.count(b))
        printf("ratio %-24s / %-18s = %6.2f\n", a, b, times_[a] / times_[b]);
    };
    ratio("BM_SaveOperationInfo", "BM_PreparedInsert");
    ratio("BM_ReadPageOfRecords", "BM_PreparedPage");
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
