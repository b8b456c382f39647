// Costs of the list view, each against a baseline run in the same process on
// the same window (ratios and goals printed at the end):
//  - a full paint of 20 rows x 4 columns of an alarm list over 2,500 history
//    records (BM_ListPaint20Rows) vs the same 80 texts, formatted once
//    beforehand, drawn straight into the paint DC with one font on the same
//    background (BM_Cells20Direct). Goal: at most 1.5 times: the grid, the
//    provider's cells and the style fonts add little to the text drawing.
//  - drag-scrolling through 1,000 alarm records and back, 10 rows a drag,
//    each drag followed by a paint, with the window of 1,000 records reloaded
//    as it is crossed (BM_DragScroll1000) vs the same 200 paints without
//    moving (BM_Paint200Still). Goal: at most 1.3 times.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"
#include "tests/hostif/test_host.h"
#include "widgets/lists/lists.h"
#include "widgets/widget_framework.h"
#include "windowing/sdl_dc.h"
#include "windowing/sdl_font.h"
#include "windowing/sdl_msgqueue.h"
#include "windowing/sdl_screen.h"
#include "windowing/sdl_window.h"

namespace {

constexpr const char *kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The list's row area is kRows * kLineH = 400 px tall.
constexpr int kRecords = 2500, kRows = 20, kColumns = 4, kLineH = 20;
// These widths and item numbers repeat the "iwidth" and "items" parameters below; BM_Cells20Direct
// draws with them, so they must change together.
const int kWidths[kColumns] = {60, 120, 120, 250};
const int kItems[kColumns] = {0, 1, 2, 5};

// Built once through ThePanel and shared by all four benchmarks; the destructor undoes the setup,
// ending with removal of the temporary root.
struct Panel {
  Panel() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("PANEL_SCREEN", "800x480x16", 1);
    // A fixed time zone makes the formatted times, and so the drawn texts, the same on any host.
    setenv("TZ", "UTC", 1);
    std::string dir = (std::filesystem::temp_directory_path() / "panelbench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and returns the created directory, which becomes the
    // panel's root.
    root = mkdtemp(dir.data());
    PanelSetRoot(root.c_str());
    std::filesystem::create_directories(root + "/var/setting/hmi");
    std::ofstream(root + PROJECT_INDEX_FILE)
        << "<?xml version=\"1.0\"?><project><alarmdef path=\"/var/setting/hmi/alarmdef.xml\"/>"
           "<symbdef num=\"1\" path=\"/var/setting/hmi/symb.xml\"/></project>";
    std::ofstream(root + "/var/setting/hmi/alarmdef.xml")
        << "<?xml version=\"1.0\"?><root><alarm num=\"3\"><alarm1 type=\"1\" atext=\"1\" trigger=\"2\"/>"
           "<alarm2 type=\"1\" atext=\"2\" trigger=\"2\"/><alarm3 type=\"1\" atext=\"3\" trigger=\"2\"/></alarm></root>";
    std::ofstream(root + "/var/setting/hmi/symb.xml")
        << "<?xml version=\"1.0\"?><symbdef><symbol num=\"3\"><s_1 value=\"Oil pressure low\"/>"
           "<s_2 value=\"Fan stopped\"/><s_3 value=\"Door open\"/></symbol></symbdef>";
    std::ofstream(root + "/dev/ttyS1");
    PanelClockUseFake(1, 1000000, 1767225600000LL);
    SDL_InitDC();
    PanelcoreInit();
    HMIStop();
    InitPanelWidgets();
    if (SDL_InitFont() == 0) {
      int family = SDL_LoadFontFamily(SDL_FTTF, 1, "bench", kFontFile);
      // If the font cannot be loaded, font stays 0 and the widget is built with hasFont false.
      if (family >= 0) font = SDL_CreateFont(family, 12, 0, 0);
    }
    SeedHistory();
    page = host.AddPage(nullptr);
    SDL_Rect rc{0, 0, 800, 480};
    main = SDL_CreateMainWindow("bench", SDL_DefaultMainProc, SDL_WS_VISIBLE, 0, &rc, nullptr);
    paneltest::WidgetDef d;
    d.hasFont = font != 0;
    d.font = font;
    d.textColor = 0xE8EEF4;
    d.hasBackground = true;
    d.bkColor = 0x10161C;
    // The parameters mirror the constants: itemnum 4 is kColumns, items and iwidth are kItems and
    // kWidths, lineh is kLineH.
    d.params = {{"source", "0"},       {"itemnum", "4"},        {"items", "0,1,2,5"},
                {"iwidth", "60,120,120,250"}, {"istyle", "0C00*4"}, {"lineh", "20"},
                {"wpen", "1"},         {"flags", "3"},          {"border", "FF3A4656"},
                {"select", "FF40607A"}, {"history", "2"},       {"typestart", "0"},
                {"typeend", "10"}};
    HtmlElement *e = host.AddWidget(page, d);
    // Height 20 * 20 + LISTVIEW_BAR_SIZE: twenty rows plus the bar.
    SDL_Rect lr{0, 0, 600, kRows * kLineH + LISTVIEW_BAR_SIZE};
    list = SDL_CreateControl(HMI_LISTVIEW_ALARM_CLASS, "", SDL_WS_VISIBLE, 0, main, 1, &lr, e);
  }
  ~Panel() {
    SDL_DestoryWindow(main);
    CheckDestoryList();
    if (font) SDL_DeleteFont(font);
    PanelWidgetsCleanUp();
    PanelcoreCleanUp();
    SDL_UnInitDC();
    PanelClockUseFake(0, 0, 0);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  // One transaction of kRecords rows 7 s apart: record i names alarm 1 + i % 3, sets column 3 to i
  // % 2, and column 5 to t + 3 for odd i and 0 otherwise; record 3, for example, names alarm 1
  // with column 3 set to 1 and column 5 to t + 3.
  static void SeedHistory() {
    sqlite3 *db = getOperatelSqliteDB();
    sqlite3_exec(db, "begin;", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "insert into alarmdata values(?,?,?,?,?,?,?,1);", -1, &st, nullptr);
    for (int i = 0; i < kRecords; ++i) {
      const int64_t t = 1767225600 + i * 7;
      sqlite3_bind_int64(st, 1, t);
      sqlite3_bind_int(st, 2, 1 + i % 3);
      sqlite3_bind_int(st, 3, i % 2);
      sqlite3_bind_int(st, 4, 0);
      sqlite3_bind_int64(st, 5, i % 2 ? t + 3 : 0);
      sqlite3_bind_int64(st, 6, 0);
      sqlite3_bind_int64(st, 7, t);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr);
  }
  std::string root;
  paneltest::TestHost host;
  HostPage *page = nullptr;
  HSDLWND main = 0, list = 0;
  HSDLFONT font = 0;
};

Panel &ThePanel() {
  static Panel p;
  return p;
}

// The whole window is invalidated and the paint message is sent synchronously, so the complete
// paint falls inside the timed call.
void Repaint(HSDLWND w) {
  SDL_InvalidateRect(w, nullptr, 1);
  SDL_SendMessage(w, SDL_MSG_PAINT, 0, 0);
}

// Converts to screen coordinates and packs x into the high 16 bits and y into the low 16: a screen
// point (300, 210) becomes 300 << 16 | 210.
SDL_WPARAM Pos(HSDLWND w, int x, int y) {
  SDL_WindowToScreen(w, &x, &y);
  return (static_cast<SDL_WPARAM>(x & 0xFFFF) << 16) | static_cast<SDL_WPARAM>(y & 0xFFFF);
}

// One drag of dy pixels (content follows the finger: positive scrolls down).
void DragBy(HSDLWND w, int dy) {
  // For dy = 200 the press is at y 210 and the release at 10; for dy = -200 the press is at 10 and
  // the release at 210, so both stay inside the 400 px row area.
  const int y0 = dy > 0 ? 210 : 10;
  SDL_SendMessage(w, SDL_MSG_MOUSE_LDOWN, Pos(w, 300, y0), 0);
  SDL_SendMessage(w, SDL_MSG_MOUSE_LEFTUP, Pos(w, 300, y0 - dy), 0);
}

void BM_Cells20Direct(benchmark::State &state) {
  Panel &p = ThePanel();
  // The 80 cell texts are formatted once, before timing, through the same provider the list paints
  // from; a cell the provider does not fill stays empty and is not drawn.
  HMIListProvider *prov = HMIListViewProvider(p.list);
  std::vector<std::string> texts;
  char buf[256];
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      texts.push_back(getProviderRecordItem(prov, r, kItems[c], buf, sizeof buf, c) > 0 ? buf : "");
  // A second font of the family of p.font, at the same size 12, deleted after the loop.
  HSDLFONT f = SDL_CreateFont(reinterpret_cast<Inner_FONT *>(p.font)->fontfamily, 12, 0, 0);
  for (auto _ : state) {
    SDL_InvalidateRect(p.list, nullptr, 1);
    HSDLDC hdc = SDL_BeginPaint(p.list);
    SDL_SetBrushColor(hdc, SDL_MapARGBPixelColor(0xFF10161C));
    SDL_FillBox(hdc, 0, 0, 583, kRows * kLineH - 1);
    HSDLFONT old = SDL_SelectFont(hdc, f);
    SDL_SetFGColor(hdc, SDL_MapARGBPixelColor(0xFFE8EEF4));
    SDL_SetBKMode(hdc, SDL_BKMODE_TRANSPARENT);
    size_t k = 0;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0, x = 0; c < kColumns; x += kWidths[c], ++c, ++k) {
        SDL_Rect box{static_cast<Sint16>(x + 4), static_cast<Sint16>(r * kLineH + 2), static_cast<Uint16>(kWidths[c] - 8),
                     static_cast<Uint16>(kLineH - 2)};
        if (!texts[k].empty()) SDL_DrawText(hdc, &box, texts[k].c_str(), -1);
      }
    SDL_SelectFont(hdc, old);
    SDL_EndPaint(hdc, p.list);
  }
  SDL_DeleteFont(f);
}

void BM_ListPaint20Rows(benchmark::State &state) {
  Panel &p = ThePanel();
  for (auto _ : state) Repaint(p.list);
}

void BM_Paint200Still(benchmark::State &state) {
  Panel &p = ThePanel();
  // 200 paints, as many as one BM_DragScroll1000 iteration makes (100 drags down and 100 up, each
  // with a paint), so the ratio compares equal paint counts.
  for (auto _ : state)
    for (int k = 0; k < 200; ++k) Repaint(p.list);
}

void BM_DragScroll1000(benchmark::State &state) {
  Panel &p = ThePanel();
  HMIListViewState s{};
  for (auto _ : state) {
    for (int k = 0; k < 100; ++k) {
      // 10 * kLineH = 200 px, ten rows a drag; 100 drags cover 1,000 records.
      DragBy(p.list, 10 * kLineH);
      Repaint(p.list);
    }
    for (int k = 0; k < 100; ++k) {
      DragBy(p.list, -10 * kLineH);
      Repaint(p.list);
    }
  }
  HMIGetListViewState(p.list, &s);
  // Reports the list's first record after the last iteration.
  state.counters["first_record_after"] = s.firstRecord;
}

BENCHMARK(BM_Cells20Direct);
BENCHMARK(BM_ListPaint20Rows);
BENCHMARK(BM_Paint200Still)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragScroll1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  // Each ratio divides the first benchmark's time by the second's, with its goal as the upper
  // limit.
  return benchratio::Main(argc, argv, [](benchratio::Reporter &r) {
    r.Ratio("BM_ListPaint20Rows", "BM_Cells20Direct", 1.5);
    r.Ratio("BM_DragScroll1000", "BM_Paint200Still", 1.3);
  });
}
