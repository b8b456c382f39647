// The widget test harness: a headless screen (dummy video driver), the real
// runtime (register store, operation records, widget address map), the test
// host's element tree, widget windows created as the host creates them,
// message injection through the real loop and pixel read-back.
//
// Later widget tests derive from WidgetHarness, build elements with
// host().AddWidget, create windows with CreateWidget, drive registers and
// touches, call RunUntilIdle and check pixels.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostif/host_page_engine.h"
#include "runtime/registers.h"
#include "tests/hostif/test_host.h"
#include "tests/support/temp_root.h"
#include "windowing/sdl_window.h"

namespace widgettest {

// One binding of the widget address map: a register change of addr reaches
// the widget window with control id ctrlId on page.
struct MapEntry {
  int page;
  int ctrlId;
  HmiAddress addr;
};

// A built-in widget image written as a BMP file: a solid colour.
struct ImageDef {
  int id;
  int w, h;
  uint32_t rgb;
};

struct HarnessProject {
  std::vector<MapEntry> map;
  std::vector<ImageDef> images;
  std::string extraIndex;  // more elements of resource.xml
};

class WidgetHarness : public ::testing::Test {
 protected:
  // Starts everything; call first in each test (or from SetUp).
  void Start(const HarnessProject &project = {});
  void TearDown() override;

  paneltest::TestHost &host() { return host_; }
  HostPage *page() { return page_; }
  HSDLWND mainWindow() const { return main_; }
  // A logical font of the test font (DejaVu Sans) at this point size.
  HSDLFONT Font(int points);

  // Creates the widget window of class for element at (x, y, w, h) of the
  // main window's client area, with control id ctrlId.
  HSDLWND CreateWidget(const char *className, HtmlElement *element, int ctrlId, int x, int y, int w, int h);

  // Input through SDL events, in screen coordinates.
  void Press(int x, int y);
  void Release(int x, int y);
  // Runs the loop until nothing is left to do; returns messages dispatched.
  int RunUntilIdle();

  // Pixels of the drawing surface as 0xRRGGBB.
  uint32_t Pixel(int x, int y) const;
  // Bounding box of pixels in area that differ from `background`; w = 0 when none.
  SDL_Rect Differing(const SDL_Rect &area, uint32_t background) const;
  int CountColor(const SDL_Rect &area, uint32_t rgb) const;

  paneltest::TempRoot root_;
  paneltest::TestHost host_;
  HostPage *page_ = nullptr;
  HSDLWND main_ = 0;
  std::vector<HSDLFONT> fonts_;
  int fontFamily_ = -1;
  bool started_ = false;
};

}  // namespace widgettest
