// The list tests' project: alarm definitions, symbols, one sample group, a
// recipe database and operation records, the fake clock and helpers to make
// list views and read their cells through the provider.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <ctime>
#include <string>
#include <vector>

#include "runtime/registers.h"
#include "runtime/services/symbols.h"
#include "tests/support/fake_clock.h"
#include "tests/widgets/widget_harness.h"
#include "widgets/lists/lists.h"
#include "windowing/sdl_msgqueue.h"

namespace liststest {

using paneltest::ParamDef;
using paneltest::WidgetDef;

// Texts of parameters built at run time; the host copies them when a widget
// is added, this keeps them alive until then.
inline const char *Keep(const std::string &s) {
  // The deque keeps every text for the rest of the process. A push_back on a std::deque leaves
  // references to earlier elements valid, so each pointer handed out stays usable however many
  // texts follow.
  static std::deque<std::string> texts;
  texts.push_back(s);
  return texts.back().c_str();
}

// Builds an address on device 0 from a register type and an offset. Every local register in these
// tests is made this way.
inline HmiAddress Local(int type, int offset) {
  return HmiMakeAddress(0, static_cast<unsigned>(type), static_cast<unsigned>(offset));
}
// Formats the address as "x" followed by upper-case hex, the text form that widget parameters and
// the project index take, and keeps it alive through Keep. The 32-byte buffer holds any unsigned
// value.
inline const char *AddrText(HmiAddress a) {
  char b[32];
  snprintf(b, sizeof b, "x%X", a);
  return Keep(b);
}
// A colour as the 5-6-5 screen shows it, read back as 0xRRGGBB.
inline uint32_t On16(uint32_t rgb) {
  // Keeps the top 5, 6 and 5 bits of red, green and blue, then widens each back to 8 bits by
  // repeating its high bits in the low ones. Example: 0x00FC00 gives green 63, widened to (63 <<
  // 2) | (63 >> 4) = 255, so 0x00FF00; 0x0000F8 gives 0x0000FF.
  const uint32_t r = (rgb >> 19) & 31, g = (rgb >> 10) & 63, b = (rgb >> 3) & 31;
  return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}
// Seconds since the epoch of a UTC date (the tests run with TZ=UTC).
inline uint32_t Utc(int y, int mo, int d, int h, int mi, int s) {
  // Zero-initialised, so fields that are not set below, such as tm_isdst, are 0. timegm reads the
  // fields as UTC.
  struct tm tm{};
  // tm counts years from 1900 and months from 0, so Utc(2024, 3, 5, ...) stores 124 and 2.
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  return static_cast<uint32_t>(timegm(&tm));
}

// These are paths under the harness root where SetUp writes the project files, and the index built
// in SetUp names each of them.
constexpr const char *kAlarmFile = "/var/setting/hmi/alarmdef.xml";
constexpr const char *kSymbolFile = "/var/setting/hmi/symb.xml";
constexpr const char *kSampleFile = "/var/setting/hmi/sampdef.xml";
constexpr const char *kRecipeFile = "/var/setting/hmi/recipe.xml";
constexpr const char *kRecipeFolder = "/var/setting/hmi/recipe";

class Lists : public widgettest::WidgetHarness {
 protected:
  void SetUp() override {
    // Three alarm definitions. Alarm n shows symbol 4 + n as its text ("Oil low", "Fan stop",
    // "Door open") and watches local 0X bit 500 + n, so setting bit 502 raises alarm 2.
    std::string alarms = "<?xml version=\"1.0\"?><root><alarm num=\"3\">";
    for (int id = 1; id <= 3; ++id)
      alarms += "<alarm" + std::to_string(id) + " type=\"1\" trigger=\"2\" atext=\"" + std::to_string(4 + id) +
                "\" raddr=\"" + std::string(AddrText(Local(LOCAL_0X_BIT, 500 + id))) + "\"/>";
    root_.WriteFile(kAlarmFile, alarms + "</alarm></root>");
    // Symbol 6 also serves as sample group 2's description. Symbols 15 to 22 are the alarm list
    // headers, 23 to 30 the operation record headers Op0 to Op7, and 31 to 34 the sample list
    // headers.
    std::string symbols = "<?xml version=\"1.0\" encoding=\"utf-8\"?><symbdef><symbol num=\"40\">"
                          "<s_5 value=\"Oil low\"/><s_6 value=\"Fan stop\"/><s_7 value=\"Door open\"/>";
    const char *alarmHeads[] = {"No.", "Date", "Time", "Ack", "Reset", "Text", "Count", "Dur"};
    for (int i = 0; i < 8; ++i) symbols += "<s_" + std::to_string(15 + i) + " value=\"" + alarmHeads[i] + "\"/>";
    for (int i = 0; i < 8; ++i) symbols += "<s_" + std::to_string(23 + i) + " value=\"Op" + std::to_string(i) + "\"/>";
    symbols += "<s_31 value=\"Nr\"/><s_32 value=\"Day\"/><s_33 value=\"Clock\"/><s_34 value=\"K\"/>";
    root_.WriteFile(kSymbolFile, symbols + "</symbol></symbdef>");
    // Group 1 samples two channels from local 4X register 400, and group 2 samples one channel
    // from 410, described by symbol 6. The sample tests set registers 400, 401 and 410.
    root_.WriteFile(kSampleFile,
                    std::string("<?xml version=\"1.0\"?><root><sampledef num=\"2\">") +
                    "<samp1 raddr=\"" + std::string(AddrText(Local(LOCAL_4X_U16, 400))) +
                        "\" channels=\"2\" samptype=\"1000\" maxrec=\"100\" history=\"0\"/>"
                    "<samp2 raddr=\"" + std::string(AddrText(Local(LOCAL_4X_U16, 410))) +
                        "\" channels=\"1\" samptype=\"1000\" maxrec=\"100\" history=\"0\" desc=\"6\"/>"
                    "</sampledef></root>");
    // One recipe database, "Bread", with a 2-byte item "flour" and a 4-byte item "water". The
    // recipe test writes an int16_t and a float into them.
    root_.WriteFile(kRecipeFile,
                    "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><recipedb num=\"1\">"
                    "<recipe1 name=\"Bread\" num=\"2\">"
                    "<item1 name=\"flour\" datatype=\"2\" size=\"2\"/>"
                    "<item2 name=\"water\" datatype=\"6\" size=\"4\"/>"
                    "</recipe1></recipedb></root>");
    root_.WriteFile("/dev/ttyS1", "");  // the beeper's port
    // All files are written before Start, which is given the index that names them.
    widgettest::HarnessProject p;
    p.extraIndex = std::string("<alarmdef path=\"") + kAlarmFile + "\"/>" + "<symbdef num=\"1\" path=\"" +
                   kSymbolFile + "\"/>" + "<sampdef path=\"" + kSampleFile + "\"/>" + "<recipedef path=\"" +
                   kRecipeFile + "\"/><recipedat path=\"" + kRecipeFolder + "\"/>" +
                   "<oprec><maxrec value=\"100\"/><method value=\"1\"/><ctrladdr value=\"x30064\"/></oprec>";
    Start(p);
  }
  void TearDown() override {
    // The harness tears down its widgets first; the symbol table is closed only after that.
    WidgetHarness::TearDown();
    CloseSymbolTable();
  }

  // Each widget gets the next control id from ctrl_, starting at 1. Running until idle lets
  // creation and the first paint finish before the test reads state or pixels.
  HSDLWND Make(const WidgetDef &def, const char *cls = HMI_LISTVIEW_CLASS, int w = 320, int h = 240) {
    HtmlElement *e = host().AddWidget(page(), def);
    HSDLWND hwnd = CreateWidget(cls, e, ++ctrl_, 0, 0, w, h);
    EXPECT_NE(hwnd, 0u);
    RunUntilIdle();
    return hwnd;
  }
  static WidgetDef List(int source, int columns, std::vector<ParamDef> more) {
    WidgetDef d;
    // Row height 20 and a 1-pixel pen are the defaults, and the caller's parameters are appended
    // after them in order.
    d.params = {ParamDef{"source", Keep(std::to_string(source))}, ParamDef{"itemnum", Keep(std::to_string(columns))},
                ParamDef{"lineh", "20"}, ParamDef{"wpen", "1"}};
    for (auto &p : more) d.params.push_back(p);
    return d;
  }
  static std::string Cell(HSDLWND hwnd, int row, int item, int column = 0) {
    char buf[256];
    const int n = getProviderRecordItem(HMIListViewProvider(hwnd), row, item, buf, sizeof buf, column);
    return n < 0 ? std::string("<none>") : std::string(buf);
  }
  static std::string Header(HSDLWND hwnd, int item) {
    char buf[256];
    const int n = getProviderHeaderItem(HMIListViewProvider(hwnd), item, buf, sizeof buf);
    return n < 0 ? std::string("<none>") : std::string(buf);
  }
  static HMIListViewState State(HSDLWND hwnd) {
    HMIListViewState s{};
    EXPECT_EQ(HMIGetListViewState(hwnd, &s), 0);
    return s;
  }
  void Touch(int x, int y) {
    // Both events are queued before the loop runs, so the press and the release reach the widget
    // at the same point.
    Press(x, y);
    Release(x, y);
    RunUntilIdle();
  }
  // Press, move the finger, release: the loop sends the release where the
  // pointer last moved.
  void Drag(int x, int y0, int y1) {
    Press(x, y0);
    RunUntilIdle();
    // The motion's yrel carries the whole move in one event. Both coordinates are cast to SDL's
    // 16-bit fields.
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.type = SDL_MOUSEMOTION;
    ev.motion.x = static_cast<Uint16>(x);
    ev.motion.y = static_cast<Uint16>(y1);
    ev.motion.yrel = static_cast<Sint16>(y1 - y0);
    SDL_PushEvent(&ev);
    RunUntilIdle();
    Release(x, y1);
    RunUntilIdle();
  }
  void Key(HSDLWND hwnd, int key) {
    // Only a key-down is sent, straight to the window, with no key-up.
    SDL_SendMessage(hwnd, SDL_MSG_KEY_DOWN, static_cast<SDL_WPARAM>(key), 0);
    RunUntilIdle();
  }
  void Poll(HSDLWND hwnd) {
    // Sends the poll timer message directly, so a test can trigger the change poll without waiting
    // for a timer.
    SDL_SendMessage(hwnd, SDL_MSG_TIMER, LISTVIEW_TIMER_POLL, 0);
    RunUntilIdle();
  }
  static void WriteText(HmiAddress addr, const std::string &text) {
    // The text is cut to 39 bytes plus a NUL and is always written as the full 40 bytes, so a
    // shorter text clears the rest of the previous one. The count is 40 divided by the register
    // element size, for example 20 registers of 2 bytes.
    char buf[40] = {0};
    snprintf(buf, sizeof buf, "%s", text.c_str());
    SetRegisterValue(addr, 40 / GetRegisterElementSize(addr), buf, sizeof buf);
  }
  static std::string ReadText(HmiAddress addr) {
    // The buffer is one byte larger than the amount read, so a 40-byte text with no NUL still ends
    // in one.
    char buf[41] = {0};
    GetRegisterValue(addr, 40 / GetRegisterElementSize(addr), buf, 40);
    return buf;
  }

  // The fake clock that the sampling and operation record tests advance.
  paneltest::FakeClock clock_;
  int ctrl_ = 0;
};

}  // namespace liststest
