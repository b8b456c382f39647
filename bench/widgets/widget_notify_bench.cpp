// Widget change flags with a 10,000-entry map (50 pages of 200 widgets,
// 5,000 distinct addresses): the shipped map, scanned in file order, against
// an address- and page-indexed map built here with the same flag protocol.
//
// Work measured per iteration:
//  - Flag: 100 register changes (SetWidgetAddrFlags).
//  - FlagDrain: the same 100 changes, then the hook called until it reports
//    nothing (every message for the current page delivered).
//  - IdleTurn: one hook call while only other pages' widgets are flagged,
//    which is what every loop turn pays until those pages are shown.
// The ratios printed at the end are shipped / indexed. With the map scanned
// in file order they were about 50 (Flag), 16 (FlagDrain) and 200 (IdleTurn):
// each register write paid ~3 us and each loop turn ~5 us at 10,000 entries,
// so the shipped map now carries the same two indexes (ratios near 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "runtime/platform/seams.h"
#include "runtime/widget_notify.h"
#include "windowing/sdl_window.h"

namespace {

// Each page has 200 widgets, so the map has 10,000 entries; page p holds entries (p-1)*200 through
// p*200-1.
constexpr int kPages = 50;
constexpr int kPerPage = 200;
constexpr int kEntries = kPages * kPerPage;
// There are only 5,000 distinct addresses, so on average two entries share each address and one
// flag can mark several widgets.
constexpr int kDistinct = 5000;
constexpr int kChanges = 100;
// This is the control ID of the view child that PageProc hands to both hooks; the widget windows
// are created under it.
constexpr int kViewId = 1001;

// One map entry: page 1 to 50, control ID 100 to 299, and the address whose change flags it.
struct Row {
  int16_t page;
  uint32_t ctrlId;
  HmiAddress addr;
};

// The fixed seed gives the shipped map file and IndexedMap the same rows on every run. Entry i
// goes to page 1 + i/200 with control 100 + i%200; for example, i = 3405 gives page 18, control
// 105.
std::vector<Row> MakeRows() {
  std::mt19937 rng(7);
  std::vector<Row> rows;
  for (int i = 0; i < kEntries; ++i)
    rows.push_back({static_cast<int16_t>(1 + i / kPerPage), static_cast<uint32_t>(100 + i % kPerPage),
                    HmiMakeAddress(0, 3, static_cast<unsigned>(rng() % kDistinct))});
  return rows;
}

// Odd i takes the address of a random row on the given page; for page 17 that is row 3200 to 3399.
// Even i takes any address, which may match no entry or only other pages.
std::vector<HmiAddress> Changes(const std::vector<Row> &rows, int page) {
  // Half the changes hit the current page's widgets, half anywhere.
  std::mt19937 rng(11);
  std::vector<HmiAddress> out;
  for (int i = 0; i < kChanges; ++i)
    out.push_back(i % 2 ? rows[(page - 1) * kPerPage + rng() % kPerPage].addr
                        : HmiMakeAddress(0, 3, static_cast<unsigned>(rng() % kDistinct)));
  return out;
}

// Both hooks send MSG_HMI_GETVIEW and read back the view handle written through wp; without it
// they return -1 and deliver nothing.
SDL_LRESULT PageProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  if (msgid == MSG_HMI_GETVIEW) {
    *reinterpret_cast<HSDLWND *>(wp) = SDL_GetWindowByCtrlID(hwnd, kViewId);
    return 0;
  }
  return SDL_DefaultMainProc(hwnd, msgid, wp, lp);
}

// The indexed map: entry indexes sorted by address, and per page.
class IndexedMap {
 public:
  // byAddr_ pairs each address with its entry index and is sorted, so equal addresses sit
  // together. byPage_ lists each page's entry indexes in ascending order.
  explicit IndexedMap(const std::vector<Row> &rows) : rows_(rows), flags_(rows.size(), 0) {
    for (size_t i = 0; i < rows.size(); ++i) {
      byAddr_.push_back({rows[i].addr, static_cast<int>(i)});
      byPage_[rows[i].page].push_back(static_cast<int>(i));
    }
    std::sort(byAddr_.begin(), byAddr_.end());
  }
  // lower_bound with index -1 lands on the first pair for a, since real indexes are never
  // negative. An address with no entry costs one binary search and leaves changed_ alone.
  void Flag(HmiAddress a) {
    auto it = std::lower_bound(byAddr_.begin(), byAddr_.end(), std::make_pair(a, -1));
    bool any = false;
    for (; it != byAddr_.end() && it->first == a; ++it) {
      // pending_ counts only 0-to-1 flag changes, so flagging the same address twice before
      // delivery counts each entry once.
      if (__atomic_exchange_n(&flags_[it->second], 1, __ATOMIC_SEQ_CST) == 0)
        __atomic_add_fetch(&pending_[rows_[it->second].page], 1, __ATOMIC_SEQ_CST);
      any = true;
    }
    if (any) __atomic_store_n(&changed_, 1, __ATOMIC_SEQ_CST);
  }
  // Each call delivers at most one message: 1 with msg filled, or -1. Callers loop until -1, and
  // changed_ is raised again after every delivery so the next call continues the scan.
  int Hook(HSDLWND window, SDL_MSG *msg, int page) {
    if (!__atomic_load_n(&changed_, __ATOMIC_SEQ_CST)) return -1;
    HSDLWND view = 0;
    SDL_SendMessage(window, MSG_HMI_GETVIEW, reinterpret_cast<SDL_WPARAM>(&view), 0);
    // If no view is found, the hook returns while changed_ is still set, so the next call tries
    // again.
    if (!view) return -1;
    __atomic_store_n(&changed_, 0, __ATOMIC_SEQ_CST);
    // When the page count is zero, the hook skips the walk over that page's 200 entries.
    if (__atomic_load_n(&pending_[page], __ATOMIC_SEQ_CST) > 0) {
      for (int i : byPage_[page]) {
        // Clearing the flag before the window lookup means an entry whose control is not found is
        // consumed without a message.
        if (!__atomic_exchange_n(&flags_[i], 0, __ATOMIC_SEQ_CST)) continue;
        __atomic_sub_fetch(&pending_[page], 1, __ATOMIC_SEQ_CST);
        HSDLWND target = SDL_GetWindowByCtrlID(view, static_cast<int>(rows_[i].ctrlId));
        if (!target) continue;
        *msg = SDL_MSG{MSG_HMI_REGCHANGED, target, rows_[i].addr, static_cast<SDL_LPARAM>(page)};
        __atomic_store_n(&changed_, 1, __ATOMIC_SEQ_CST);
        return 1;
      }
    }
    // If other pages still hold flags, changed_ is raised again. Every later call on this page
    // then pays the GETVIEW round trip and this walk over 50 counters, which is what IdleTurn
    // measures.
    for (auto &p : pending_)
      if (p.second > 0) {
        __atomic_store_n(&changed_, 1, __ATOMIC_SEQ_CST);
        break;
      }
    return -1;
  }
  // Plain non-atomic writes; this is only called with timing paused, on the benchmark thread.
  void Clear() {
    std::fill(flags_.begin(), flags_.end(), 0);
    for (auto &p : pending_) p.second = 0;
    changed_ = 0;
  }

 private:
  std::vector<Row> rows_;
  // Each value is 1 while an entry is flagged but not yet delivered; the hook resets it to 0.
  std::vector<uint16_t> flags_;
  std::vector<std::pair<HmiAddress, int>> byAddr_;
  std::map<int, std::vector<int>> byPage_;
  // All 50 pages start at zero, so later operator[] lookups in Flag and Hook find existing
  // counters and never insert.
  std::map<int, int> pending_ = [] {
    std::map<int, int> m;
    for (int p = 1; p <= kPages; ++p) m[p] = 0;
    return m;
  }();
  // Set when anything is flagged; Hook returns at once while it is zero.
  int changed_ = 0;
};

struct World {
  // Writes the map file as 12-byte records: 2 page bytes, 2 zero bytes, then the control ID and
  // the address, each 4 bytes in native order. LoadWidgetAddrMap then reads them from the temp
  // root. A page window is built with the view child and 200 widgets with IDs 100 to 299, so every
  // current-page entry finds a target.
  World() {
    std::string dir = (std::filesystem::temp_directory_path() / "panelbench-XXXXXX").string();
    root = mkdtemp(dir.data());
    PanelSetRoot(root.c_str());
    rows = MakeRows();
    std::string bytes;
    for (const Row &r : rows) {
      const uint32_t v[3] = {static_cast<uint16_t>(r.page), r.ctrlId, r.addr};
      bytes.append(reinterpret_cast<const char *>(&v[0]), 2);
      bytes.append(2, '\0');
      bytes.append(reinterpret_cast<const char *>(&v[1]), 4);
      bytes.append(reinterpret_cast<const char *>(&v[2]), 4);
    }
    std::filesystem::create_directories(root + "/var/setting/hmi");
    FILE *f = fopen((root + WIDGET_ADDR_MAP_FILE).c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    LoadWidgetAddrMap();
    // The dummy driver is set before SDL_InitDC, so no display is needed.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_InitDC();
    SDL_Rect rc{0, 0, 800, 480};
    page = SDL_CreateMainWindow("page", PageProc, SDL_WS_VISIBLE, 0, &rc, nullptr);
    HSDLWND view = SDL_CreateControl("ebstatic_none", "", SDL_WS_VISIBLE, 0, page, kViewId, &rc, nullptr);
    if (!view) {
      SDLWNDCLASS cls{};
      cls.spClassName = "benchview";
      cls.proc = SDL_DefaultControlProc;
      SDL_RegisterWindowClass(&cls);
      view = SDL_CreateControl("benchview", "", SDL_WS_VISIBLE, 0, page, kViewId, &rc, nullptr);
    }
    for (int i = 0; i < kPerPage; ++i) {
      // The widgets sit 40 to a row on a 20-pixel pitch, 18 pixels square, giving 5 rows for the
      // 200 widgets.
      SDL_Rect w{static_cast<Sint16>(i % 40 * 20), static_cast<Sint16>(i / 40 * 20), 18, 18};
      SDL_CreateControl("benchview", "", SDL_WS_VISIBLE, 0, view, 100 + i, &w, nullptr);
    }
    // The shipped hook takes the current page from here; the indexed hook gets kCurrent passed in.
    SetCurrentHMIPage(kCurrent);
    changes = Changes(rows, kCurrent);
    indexed = std::make_unique<IndexedMap>(rows);
  }
  static constexpr int kCurrent = 17;
  std::string root;
  std::vector<Row> rows;
  std::vector<HmiAddress> changes;
  HSDLWND page = 0;
  std::unique_ptr<IndexedMap> indexed;
};

World &TheWorld() {
  // The world is built by the first benchmark that asks for it and shared by all six, so the map
  // file and windows are made once.
  static World w;
  return w;
}

// Flags are cleared only by the hook; a fresh load starts from none.
void ClearShipped() { LoadWidgetAddrMap(); }

// Only the 100 flag calls are timed; the reload runs with timing paused so each iteration starts
// with no flags.
void BM_Shipped_Flag(benchmark::State &state) {
  World &w = TheWorld();
  for (auto _ : state) {
    for (HmiAddress a : w.changes) SetWidgetAddrFlags(a);
    state.PauseTiming();
    ClearShipped();
    state.ResumeTiming();
  }
}

void BM_Indexed_Flag(benchmark::State &state) {
  World &w = TheWorld();
  for (auto _ : state) {
    for (HmiAddress a : w.changes) w.indexed->Flag(a);
    state.PauseTiming();
    w.indexed->Clear();
    state.ResumeTiming();
  }
}

// The messages counter is averaged per iteration. Equal counts for shipped and indexed show the
// two follow the same delivery protocol.
void BM_Shipped_FlagDrain(benchmark::State &state) {
  World &w = TheWorld();
  int messages = 0;
  for (auto _ : state) {
    for (HmiAddress a : w.changes) SetWidgetAddrFlags(a);
    SDL_MSG msg{};
    while (HmiMessageHook(w.page, &msg) == 1) ++messages;
    state.PauseTiming();
    ClearShipped();
    state.ResumeTiming();
  }
  state.counters["messages"] = benchmark::Counter(messages, benchmark::Counter::kAvgIterations);
}

void BM_Indexed_FlagDrain(benchmark::State &state) {
  World &w = TheWorld();
  int messages = 0;
  for (auto _ : state) {
    for (HmiAddress a : w.changes) w.indexed->Flag(a);
    SDL_MSG msg{};
    while (w.indexed->Hook(w.page, &msg, World::kCurrent) == 1) ++messages;
    state.PauseTiming();
    w.indexed->Clear();
    state.ResumeTiming();
  }
  state.counters["messages"] = benchmark::Counter(messages, benchmark::Counter::kAvgIterations);
}

// Setup outside the timed loop flags the changes and drains page 17, so only other pages' flags
// remain. Each timed call then returns -1 without delivering, and the final reload leaves no flags
// for later benchmarks.
void BM_Shipped_IdleTurn(benchmark::State &state) {
  World &w = TheWorld();
  ClearShipped();
  for (HmiAddress a : w.changes) SetWidgetAddrFlags(a);
  SDL_MSG msg{};
  while (HmiMessageHook(w.page, &msg) == 1) {
  }
  for (auto _ : state) benchmark::DoNotOptimize(HmiMessageHook(w.page, &msg));
  ClearShipped();
}

void BM_Indexed_IdleTurn(benchmark::State &state) {
  World &w = TheWorld();
  w.indexed->Clear();
  for (HmiAddress a : w.changes) w.indexed->Flag(a);
  SDL_MSG msg{};
  while (w.indexed->Hook(w.page, &msg, World::kCurrent) == 1) {
  }
  for (auto _ : state) benchmark::DoNotOptimize(w.indexed->Hook(w.page, &msg, World::kCurrent));
  w.indexed->Clear();
}

BENCHMARK(BM_Shipped_Flag);
BENCHMARK(BM_Indexed_Flag);
BENCHMARK(BM_Shipped_FlagDrain);
BENCHMARK(BM_Indexed_FlagDrain);
BENCHMARK(BM_Shipped_IdleTurn);
BENCHMARK(BM_Indexed_IdleTurn);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    // Times are adjusted real time keyed by run name. Finalize divides shipped by indexed; for
    // example, 3 us against 1 us prints 3.0.
    for (const Run &r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char *what : {"Flag", "FlagDrain", "IdleTurn"}) {
      const std::string a = std::string("BM_Shipped_") + what, b = std::string("BM_Indexed_") + what;
      printf("ratio shipped/indexed %-10s = %7.1f\n", what, times_[a] / times_[b]);
    }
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
