// Shared pieces of the notification, dialog and visibility tests: a headless
// window system with a page window whose page view holds widget windows by
// control id, a map file writer and a log of what the widget windows got.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/page_dialogs.h"
#include "runtime/widget_notify.h"
#include "tests/support/temp_root.h"
#include "windowing/sdl_window.h"

namespace notifytest {

struct MapRow {
  int page;
  uint32_t ctrlId;
  HmiAddress addr;
};

// The 12-byte little-endian records of adctrl.map.
inline std::string MapBytes(const std::vector<MapRow> &rows) {
  std::string out;
  for (const MapRow &r : rows) {
    const uint32_t v[3] = {static_cast<uint32_t>(static_cast<uint16_t>(r.page)), r.ctrlId, r.addr};
    out.push_back(static_cast<char>(v[0] & 0xFF));
    out.push_back(static_cast<char>(v[0] >> 8));
    out.push_back(0);
    out.push_back(0);
    for (int k = 1; k < 3; ++k)
      for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>((v[k] >> (8 * b)) & 0xFF));
  }
  return out;
}

// One message a widget window received.
struct Got {
  uint32_t ctrlId;
  int msg;
  SDL_WPARAM wp;
  SDL_LPARAM lp;
  bool operator==(const Got &o) const { return ctrlId == o.ctrlId && msg == o.msg && wp == o.wp && lp == o.lp; }
};
std::vector<Got> &Log();

extern const char *const kWidgetClass;  // records every message but paint/erase/init
extern const char *const kViewClass;    // "mmviewctrl": a page view

class NotifyTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void WriteMap(const std::vector<MapRow> &rows) { root_.WriteFile(WIDGET_ADDR_MAP_FILE, MapBytes(rows)); }
  // A page window (answers MSG_HMI_GETVIEW with its view) holding one widget
  // window per control id.
  HSDLWND MakePage(const std::vector<uint32_t> &ctrlIds, bool withView = true);
  HSDLWND Widget(uint32_t ctrlId) const;
  // Calls the hook until it reports nothing; returns what it produced.
  std::vector<Got> Drain(HSDLWND loopWindow, int limit = 100);

  paneltest::TempRoot root_;
  HSDLWND page_ = 0;
  HSDLWND view_ = 0;
};

}  // namespace notifytest
