// Selector, QR code, dynamic drawing and data group through the widget
// harness on a 16-bit screen.
//
// 1. QR code: the rendered code decoded back with zbarimg, for a text, the
//    empty register (the fixed address), a text too long for any version
//    ("content too long!") and a string at the very end of the register
//    area; the Aztec code's bullseye.
// 2. Dynamic drawing: shapes in their colours, accumulation, the clear
//    register, pen styles.
// 3. Data group: the polyline through computed points, the grid, a poll
//    that sees a change, wild point counts clamped.
// 4. Selector: mode 0 item by value or index (pixels equal a text widget's),
//    choosing from the list in modes 2 and 1, no items.
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "runtime/registers.h"
#include "runtime/widget_notify.h"
#include "tests/widgets/widget_harness.h"
#include "widgets/display/display.h"
#include "widgets/interactive/interactive.h"
#include "windowing/controls/sdl_controls.h"
#include "windowing/sdl_font.h"
#include "windowing/sdl_msgqueue.h"
#include "tests/support/run_tool.h"

using namespace widgettest;
using paneltest::ParamDef;
using paneltest::WidgetDef;

namespace {

uint32_t On16(uint32_t rgb) {
  const uint32_t r = (rgb >> 19) & 31, g = (rgb >> 10) & 63, b = (rgb >> 3) & 31;
  return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

std::string Hex(HmiAddress a) {
  char b[16];
  snprintf(b, sizeof b, "x%X", a);
  return b;
}

const HmiAddress kText = HmiMakeAddress(0, LOCAL_4X_STRING, 100);
const HmiAddress kTextAtEnd = HmiMakeAddress(0, LOCAL_4X_STRING, LOCAL_AREA_ELEMENTS - 8);
const HmiAddress kBlock = HmiMakeAddress(0, LOCAL_4X_I32, 600);
const HmiAddress kClear = HmiMakeAddress(0, LOCAL_4X_U16, 650);
const HmiAddress kWindow = HmiMakeAddress(0, LOCAL_4X_U16, 690);
const HmiAddress kCtr = HmiMakeAddress(0, LOCAL_4X_U16, 700);
const HmiAddress kSelect = HmiMakeAddress(0, LOCAL_4X_U16, 800);
const HmiAddress kNotify = HmiMakeAddress(0, LOCAL_4X_U16, 801);

class Interactive : public WidgetHarness {
 protected:
  void SetUp() override {
    Start();
  }
  void TearDown() override {
    WidgetHarness::TearDown();
  }
  HSDLWND Make(const char *cls, const WidgetDef &def, int x, int y, int w, int h) {
    HtmlElement *e = host().AddWidget(page(), def);
    HSDLWND hwnd = CreateWidget(cls, e, ++ctrl_, x, y, w, h);
    EXPECT_NE(hwnd, 0u);
    RunUntilIdle();
    return hwnd;
  }
  void Timer(HSDLWND w, int id) {
    SDL_SendMessage(w, SDL_MSG_TIMER, static_cast<SDL_WPARAM>(id), 0);
    RunUntilIdle();
  }
  void SetText(HmiAddress addr, const std::string &text, int bytes) {
    std::string buf(static_cast<size_t>(bytes), '\0');
    memcpy(&buf[0], text.data(), std::min(text.size(), buf.size()));
    ASSERT_GT(SetRegisterValue(addr, bytes, buf.data(), bytes), 0);
  }
  // The screen area saved as a BMP and read by zbarimg; its text or "".
  std::string Decode(const SDL_Rect &area) {
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, area.w, area.h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    for (int y = 0; y < area.h; ++y)
      for (int x = 0; x < area.w; ++x) {
        const uint32_t p = Pixel(area.x + x, area.y + y);
        Uint8 *d = static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * 3;
        const Uint32 v = SDL_MapRGB(s->format, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        memcpy(d, &v, 3);
      }
    const std::string file = root_.At("/tmp_code.bmp");
    SDL_SaveBMP(s, file.c_str());
    SDL_FreeSurface(s);
    std::string out = paneltest::RunTool({"/usr/bin/zbarimg", "--raw", "-q", file}, nullptr, false);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  int ctrl_ = 0;
};

// ---- 1. QR code ----

WidgetDef Qr(HmiAddress addr, const char *pattern) {
  WidgetDef d;
  d.regAddr = addr;
  d.params = {ParamDef{"pattern", pattern}, ParamDef{"colour", "FF000000"}};
  return d;
}

TEST_F(Interactive, QrCodesDecodeBackToTheirText) {
  const std::string longText(1500, 'x');
  const struct {
    HmiAddress addr;
    std::string text;
    int bytes;
    const char *expected;
  } cases[] = {
      {kText, "HELLO-PANEL 42", 64, "HELLO-PANEL 42"},
      {kText, "", 64, QRCODE_DEFAULT_TEXT},
      {kText, longText, 1500, QRCODE_TOO_LONG_TEXT},       // beyond version 20
      {kTextAtEnd, "EDGE-TEXT", 16, "EDGE-TEXT"},          // read up to the area's end, not refused
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.expected);
    SetText(c.addr, c.text, c.bytes);
    HSDLWND w = Make(HMI_QRCODE_CLASS, Qr(c.addr, "1"), 10, 10, 220, 220);
    EXPECT_EQ(Pixel(11, 11), 0xFFFFFFu) << "white around the code";
    EXPECT_EQ(Decode(SDL_Rect{10, 10, 220, 220}), c.expected);
    SDL_DestoryWindow(w);
    RunUntilIdle();
  }
}

TEST_F(Interactive, AztecCodeHasItsBullseyeAndFollowsTheRegister) {
  SetText(kText, "AZTEC", 16);
  HSDLWND w = Make(HMI_QRCODE_CLASS, Qr(kText, "0"), 10, 10, 200, 200);
  // The code fills the square (side 196 at (12, 12)) with its modules 2
  // modules in from the surface's corner; the bullseye's centre is dark.
  SDL_Surface *code = MakeQrencodeSurface("AZTEC", 0, 0, 0xFF000000u);
  ASSERT_NE(code, nullptr);
  const double module = 196.0 / code->w;
  const int centre = 12 + static_cast<int>((2 + (code->w - 5) / 2 + 0.5) * module);
  SDL_FreeSurface(code);
  EXPECT_EQ(Pixel(centre, centre), 0u);
  const int dark = CountColor(SDL_Rect{12, 12, 196, 196}, 0);
  EXPECT_GT(dark, 196 * 196 / 4);
  EXPECT_LT(dark, 196 * 196 * 3 / 4);
  SDL_Surface *before = MakeQrencodeSurface("AZTEC", 0, 0, 0xFF000000u);
  SDL_Surface *after = MakeQrencodeSurface("AZTEC AND MORE TEXT THAN BEFORE, 0123456789", 0, 0, 0xFF000000u);
  ASSERT_TRUE(before && after);
  EXPECT_GT(after->w, before->w) << "a longer text takes a larger symbol";
  SDL_FreeSurface(before);
  SDL_FreeSurface(after);
  SetText(kText, "AZTEC AND MORE TEXT THAN BEFORE, 0123456789", 64);
  SDL_SendMessage(w, MSG_HMI_REGCHANGED, kText, 0);
  RunUntilIdle();
  EXPECT_NE(CountColor(SDL_Rect{12, 12, 196, 196}, 0), dark);
}

// ---- 2. Dynamic drawing ----

void Command(std::initializer_list<int32_t> v) {
  int32_t block[10] = {0};
  int i = 0;
  for (int32_t x : v) block[i++] = x;
  ASSERT_GT(SetRegisterValue(kBlock, 10, block, sizeof block), 0);
}

TEST_F(Interactive, DynamicDrawingAccumulatesShapesAndHonoursTheClearRegister) {
  Command({2, 0, 1, 0xFF0000, 0x00FF00, 10, 10, 50, 40, 0});  // filled rectangle, red outline
  WidgetDef d;
  d.regAddr = kBlock;
  const std::string clear = Hex(kClear).substr(1);  // plain hexadecimal
  d.params = {ParamDef{"clear_base", clear.c_str()}};
  HSDLWND w = Make(HMI_DYNAMICDRAW_CLASS, d, 20, 20, 200, 150);
  EXPECT_EQ(Pixel(20 + 30, 20 + 25), On16(0x00FF00));
  EXPECT_EQ(Pixel(20 + 10, 20 + 25), On16(0xFF0000));
  EXPECT_EQ(Pixel(20 + 60, 20 + 25), 0u);

  Command({3, 0, 1, 0x0000FF, 0x0000FF, 120, 60, 20, 0, 0});  // filled circle
  Timer(w, DYNAMICDRAW_TIMER);
  EXPECT_EQ(Pixel(20 + 120, 20 + 60), On16(0x0000FF));
  EXPECT_EQ(Pixel(20 + 30, 20 + 25), On16(0x00FF00)) << "earlier shapes stay";

  // Clear request: nothing drawn this time, the register back at 0.
  Command({1, 0, 0, 0xFFFF00, 0, 0, 100, 199, 100, 0});
  SetRegisterIntValue(kClear, -1, 1);
  Timer(w, DYNAMICDRAW_TIMER);
  EXPECT_EQ(GetRegisterIntValue(kClear, -1), 0u);
  EXPECT_EQ(CountColor(SDL_Rect{20, 120, 200, 1}, On16(0xFFFF00)), 0);
  Timer(w, DYNAMICDRAW_TIMER);
  EXPECT_EQ(CountColor(SDL_Rect{20, 120, 200, 1}, On16(0xFFFF00)), 200);
}

TEST_F(Interactive, DynamicDrawingPenStyles) {
  WidgetDef d;
  d.regAddr = kBlock;
  Command({1, 1, 0, 0xFFFFFF, 0, 0, 10, 199, 10, 0});  // dashes
  HSDLWND w = Make(HMI_DYNAMICDRAW_CLASS, d, 0, 0, 200, 100);
  const int dashed = CountColor(SDL_Rect{0, 10, 200, 1}, 0xFFFFFF);
  EXPECT_GT(dashed, 100);
  EXPECT_LT(dashed, 200);
  Command({1, 7, 0, 0xFFFFFF, 0, 0, 50, 199, 50, 0});  // solid, width 4
  Timer(w, DYNAMICDRAW_TIMER);
  const SDL_Rect ink = Differing(SDL_Rect{100, 40, 1, 20}, 0);
  EXPECT_GE(ink.h, 4) << "style 7: a pen 4 pixels wide";
  EXPECT_LE(ink.h, 5);
  Command({4, 0, 0, 0xFF00FF, 0, 150, 80, 0, 0, 0});  // one pixel
  Timer(w, DYNAMICDRAW_TIMER);
  EXPECT_EQ(CountColor(SDL_Rect{140, 70, 20, 20}, On16(0xFF00FF)), 1);
}

TEST_F(Interactive, DynamicDrawingEllipsesAndSectors) {
  const struct {
    std::initializer_list<int32_t> block;
    int inX, inY, outX, outY;  // a point inside the shape and one outside, in the widget
  } cases[] = {
      {{5, 0, 1, 0x00FF00, 0x00FF00, 100, 75, 60, 20, 0}, 100 + 55, 75, 100, 75 + 25},   // ellipse, radii 60 x 20
      {{6, 0, 1, 0x00FF00, 0x00FF00, 20, 35, 80, 115, 0}, 50, 75 + 35, 22, 37},          // ellipse in a box
      {{8, 0, 0, 0x00FF00, 0x00FF00, 100, 75, 40, 0, 90}, 100 + 20, 75 + 20, 100 - 20, 75 - 20},  // sector
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(*c.block.begin());
    Command(c.block);
    WidgetDef d;
    d.regAddr = kBlock;
    HSDLWND w = Make(HMI_DYNAMICDRAW_CLASS, d, 0, 0, 200, 150);
    EXPECT_EQ(Pixel(c.inX, c.inY), On16(0x00FF00));
    EXPECT_EQ(Pixel(c.outX, c.outY), 0u);
    SDL_DestoryWindow(w);
    SDL_InvalidateRect(mainWindow(), nullptr, 1);
    RunUntilIdle();
  }
}

// ---- 3. Data group ----

void Points(int n, std::initializer_list<uint16_t> values) {
  std::vector<uint16_t> v = {0, static_cast<uint16_t>(n)};
  v.insert(v.end(), values);
  ASSERT_GT(SetRegisterValue(kCtr, static_cast<int>(v.size()), v.data(), static_cast<int>(v.size() * 2)), 0);
}

void Window(uint16_t first, uint16_t last) {
  const uint16_t w[2] = {first, last};
  ASSERT_GT(SetRegisterValue(kWindow, 2, w, 4), 0);
}

WidgetDef Group() {
  WidgetDef d;
  d.regAddr = kWindow;
  d.params = {ParamDef{"channelnum", "1"}, ParamDef{"min", "0"},         ParamDef{"max", "100"},
              ParamDef{"ctraddr", "x302BC"}, ParamDef{"channel_color", "FF0000"}, ParamDef{"penstyle", "0"},
              ParamDef{"grid", "1,2,4"},     ParamDef{"grid_color", "FF808080"}};
  return d;
}

TEST_F(Interactive, DataGroupDrawsTheWindowOfPoints) {
  ASSERT_EQ(Hex(kCtr), "x302BC");
  Points(5, {0, 25, 50, 75, 100});
  Window(1, 5);  // four steps of 50 pixels
  HSDLWND w = Make(HMI_DATAGROUP_CLASS, Group(), 10, 10, 200, 100);
  // (0, 99) -> (50, 74) -> (100, 49) -> (150, 24): y = 99 - v.
  for (auto [x, y] : {std::pair{50, 74}, std::pair{100, 49}, std::pair{150, 24}})
    EXPECT_EQ(Pixel(10 + x, 10 + y), On16(0xFF0000)) << x << "," << y;
  // Half way along the first step the line passes y = 86.5: the anti-aliased
  // line shares the red between the two rows, nothing but red.
  const Uint32 upper = Pixel(10 + 25, 10 + 86), lower = Pixel(10 + 25, 10 + 87);
  EXPECT_EQ((upper | lower) & 0x00FFFFu, 0u);
  EXPECT_GE(std::max(upper, lower) >> 16, 0x80u);
  EXPECT_GT(std::min(upper, lower) >> 16, 0u);
  EXPECT_EQ(Pixel(10 + 175, 10 + 12), 0u) << "no point after the last one drawn";
  EXPECT_EQ(Pixel(10 + 180, 10 + 50), On16(0x808080)) << "horizontal grid line";
  EXPECT_EQ(Pixel(10 + 50, 10 + 20), On16(0x808080)) << "vertical grid line";

  // The poll sees a new value and repaints.
  Points(5, {0, 25, 90, 75, 100});
  SDL_InvalidateRect(mainWindow(), nullptr, 1);  // the page repaints the area under the curves
  Timer(w, DATAGROUP_TIMER);
  EXPECT_EQ(Pixel(10 + 100, 10 + 9), On16(0xFF0000));
}

TEST_F(Interactive, DataGroupClampsWildCountsAndWindows) {
  const HmiAddress nearEnd = HmiMakeAddress(0, LOCAL_4X_U16, LOCAL_AREA_ELEMENTS - 6);
  const uint16_t block[6] = {0, 65535, 10, 20, 30, 40};
  ASSERT_GT(SetRegisterValue(nearEnd, 6, block, sizeof block), 0);
  Window(0, 65535);  // first 0 counts as 1
  WidgetDef d = Group();
  const std::string ctr = Hex(nearEnd);
  d.params[3] = ParamDef{"ctraddr", ctr.c_str()};
  Make(HMI_DATAGROUP_CLASS, d, 10, 10, 200, 100);
  // The four values that exist are drawn; the step is the widget's width
  // over the (clamped) window, so the curve starts at the left edge.
  EXPECT_EQ(Pixel(10, 10 + 89), On16(0xFF0000));
}

// ---- 4. Selector ----

WidgetDef Menu(const char *mode, std::vector<ParamDef> more = {}) {
  WidgetDef d;
  d.regAddr = kSelect;
  d.textColor = 0xFFFFFF;
  d.params = {ParamDef{"mode", mode}, ParamDef{"projdata", "One|Two|Three"}};
  d.params.insert(d.params.end(), more.begin(), more.end());
  return d;
}

TEST_F(Interactive, SelectorShowsTheItemOfTheRegister) {
  const struct {
    bool values;
    uint16_t reg;
    const char *shown;
  } cases[] = {{true, 20, "Two"}, {true, 25, "One"}, {true, 30, "Three"}, {false, 2, "Three"}, {false, 9, "One"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.reg));
    SetRegisterIntValue(kSelect, -1, c.reg);
    WidgetDef d = Menu("0", {ParamDef{"bkcolor", "203040"}});
    if (c.values) d.params.push_back(ParamDef{"value", "10,20,30"});
    d.hasFont = true;
    d.font = Font(14);
    HSDLWND sel = Make(HMI_PROJECTMENU_CLASS, d, 0, 0, 120, 30);
    WidgetDef t;
    t.hasFont = true;
    t.font = d.font;
    t.params = {ParamDef{"text", c.shown}, ParamDef{"fgcolor", "FFFFFF"}, ParamDef{"bkcolor", "203040"}};
    HSDLWND text = Make(HMI_TEXT_CLASS, t, 0, 100, 120, 30);
    int differ = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 120; ++x) differ += Pixel(x, y) != Pixel(x, 100 + y);
    EXPECT_EQ(differ, 0);
    EXPECT_GT(Differing(SDL_Rect{0, 0, 120, 30}, On16(0x203040)).w, 10);
    SDL_DestoryWindow(sel);
    SDL_DestoryWindow(text);
    RunUntilIdle();
  }
}

TEST_F(Interactive, SelectorItemsFromAStringRegisterFollowItsText) {
  const HmiAddress names = HmiMakeAddress(0, LOCAL_4X_STRING, 900);
  SetText(names, "Alpha|Beta", 32);
  SetRegisterIntValue(kSelect, -1, 1);
  const std::string projaddr = Hex(names);
  WidgetDef d;
  d.regAddr = kSelect;
  d.hasFont = true;
  d.font = Font(14);
  d.textColor = 0xFFFFFF;
  d.params = {ParamDef{"mode", "0"}, ParamDef{"resource", "1"}, ParamDef{"projaddr", projaddr.c_str()},
              ParamDef{"maxchars", "32"}, ParamDef{"bkcolor", "203040"}};
  HSDLWND sel = Make(HMI_PROJECTMENU_CLASS, d, 0, 0, 120, 30);
  const auto shows = [&](const char *text) {
    WidgetDef t;
    t.hasFont = true;
    t.font = d.font;
    t.params = {ParamDef{"text", text}, ParamDef{"fgcolor", "FFFFFF"}, ParamDef{"bkcolor", "203040"}};
    HSDLWND w = Make(HMI_TEXT_CLASS, t, 0, 100, 120, 30);
    int differ = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 120; ++x) differ += Pixel(x, y) != Pixel(x, 100 + y);
    SDL_DestoryWindow(w);
    RunUntilIdle();
    return differ == 0;
  };
  EXPECT_TRUE(shows("Beta"));
  SetText(names, "Gamma|Delta", 32);
  SDL_SendMessage(sel, MSG_HMI_REGCHANGED, names, 0);
  RunUntilIdle();
  EXPECT_TRUE(shows("Delta"));
}

TEST_F(Interactive, SelectorListWritesTheChosenValue) {
  SetRegisterIntValue(kSelect, -1, 0);
  const std::string notify = Hex(kNotify);
  WidgetDef d = Menu("2", {ParamDef{"value", "10,20,30"}, ParamDef{"notifyaddr", notify.c_str()},
                           ParamDef{"notify", "7"}});
  d.hasFont = true;
  d.font = Font(12);
  Make(HMI_PROJECTMENU_CLASS, d, 20, 20, 150, 120);
  // Edit field on top (line height 1.2 x font height + 4), the list below it.
  const int line = static_cast<int>(1.2 * SDL_GetFontHeight(d.font));
  const int listTop = 20 + line + 4;
  EXPECT_EQ(Pixel(160, listTop + 3 * line + 5), On16(0xEEEEEE)) << "the list's background";
  Press(60, listTop + 2 * line + line / 2);  // "Three"
  RunUntilIdle();
  Release(60, listTop + 2 * line + line / 2);
  RunUntilIdle();
  EXPECT_EQ(GetRegisterIntValue(kSelect, -1), 30u);
  EXPECT_EQ(GetRegisterIntValue(kNotify, -1), 7u);
}

TEST_F(Interactive, DropDownOpensOnTheButtonAndClosesAfterAChoice) {
  SetRegisterIntValue(kSelect, -1, 0);
  WidgetDef d = Menu("1");
  d.hasFont = true;
  d.font = Font(12);
  Make(HMI_PROJECTMENU_CLASS, d, 20, 20, 150, 30);
  const int line = static_cast<int>(1.2 * SDL_GetFontHeight(d.font));
  EXPECT_NE(Pixel(60, 50 + line / 2), On16(0xEEEEEE)) << "no list before the button";
  Press(160, 35);
  RunUntilIdle();
  Release(160, 35);
  RunUntilIdle();
  EXPECT_EQ(Pixel(160, 50 + 2 * line + line / 2), On16(0xEEEEEE)) << "the list below the widget";
  Press(60, 50 + line + line / 2);  // "Two", index 1
  RunUntilIdle();
  Release(60, 50 + line + line / 2);
  RunUntilIdle();
  EXPECT_EQ(GetRegisterIntValue(kSelect, -1), 1u);
  // Closed again: a second press there reaches the page, not the list.
  SetRegisterIntValue(kSelect, -1, 0);
  Press(60, 50 + 2 * line + line / 2);
  RunUntilIdle();
  Release(60, 50 + 2 * line + line / 2);
  RunUntilIdle();
  EXPECT_EQ(GetRegisterIntValue(kSelect, -1), 0u);
}

TEST_F(Interactive, SelectorWithoutItemsShowsAndWritesNothing) {
  SetRegisterIntValue(kSelect, -1, 5);
  WidgetDef d;
  d.regAddr = kSelect;
  d.params = {ParamDef{"mode", "0"}};
  Make(HMI_PROJECTMENU_CLASS, d, 10, 10, 100, 30);
  EXPECT_EQ(Differing(SDL_Rect{10, 10, 100, 30}, 0).w, 0);
  EXPECT_EQ(GetRegisterIntValue(kSelect, -1), 5u);
}

}  // namespace
