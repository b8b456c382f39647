// The widget framework through the harness: a small widget class built on
// the common frame, drawn on the headless screen and checked by pixels.
//
// 1. Entry points: the message hook installed, the shared class record.
// 2. Pure parts: caption records from parameters, scroll positions, the
//    disabled icon's rectangle.
// 3. Drawing: background and centred caption; the disabled overlay appearing
//    and going when its register changes (through the hook and the loop);
//    a horizontally scrolling caption moving by one step per paint.
// 4. Visibility by safe address, restored by a register change.
// 5. Operation logging on press and release through touches.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "runtime/panelcore.h"
#include "runtime/services/operation_records.h"
#include "runtime/widget_notify.h"
#include "tests/widgets/widget_harness.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/sdl_msgqueue.h"

using namespace widgettest;
using paneltest::ParamDef;
using paneltest::WidgetDef;

namespace {

// The class is registered in StartWith and unregistered in TearDown, so every test starts without
// it.
constexpr const char *kClass = "frametestwidget";
// Colours are 0xRRGGBB. Paint adds the 0xFF000000 alpha itself when drawing the background.
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
// The widget's dis_addr parameter x300C8 is expected to resolve here. The overlay test toggles
// this register and checks the icon.
const HmiAddress kDisable = HmiMakeAddress(0, LOCAL_4X_U16, 200);
const HmiAddress kSafe = HmiMakeAddress(0, LOCAL_4X_U16, 201);
const HmiAddress kValue = HmiMakeAddress(0, LOCAL_4X_U16, 202);

// A minimal widget on the common frame: background colour, caption, disabled
// overlay, operation logging. Advances a scrolling caption on every paint.
struct TestRecord {
  HmiCaption caption{};     // from "caption"
  HmiAddress dis = 0;       // from "dis_addr"
  // Bit index that getWidgetAddrParam returns for dis_addr, passed to DrawDisableIcon with the
  // address.
  int disBit = -1;
  HSDLWND icon = 0;         // overlay window (mode 1 only)
};

// Allocates the per-widget record on the heap; Destroy frees it. The caption and disable address
// are parsed once, at creation.
void *Create(HSDLWND, HtmlElement *element) {
  auto *r = new TestRecord;
  getWidgetCaptionData(element, &r->caption);
  r->disBit = getWidgetAddrParam(element, "dis_addr", &r->dis);
  return r;
}
// Releases the caption's resources before deleting the record that holds them.
void Destroy(HSDLWND, void *record) {
  auto *r = static_cast<TestRecord *>(record);
  HmiCaptionRelease(&r->caption);
  delete r;
}
// The order matters: the background first, then the caption, then the disable icon on top. The
// caption advances one step per paint only in scroll mode, so each repaint moves it.
void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<TestRecord *>(record);
  drawWidgetByColor(element, hdc, hwnd, 0, 0xFF000000u | HtmlElementBkColor(element, 0));
  drawWidgetCaption(element, hdc, &r->caption, hwnd,
                    CAPTION_SCROLL_MODE(r->caption.flags) ? CAPTION_STEP_ADVANCE : CAPTION_STEP_NONE);
  DrawDisableIcon(hwnd, hdc, r->dis, r->disBit, &r->icon, 0);
}
// Tells the framework which register changes repaint this widget: its own value register or its
// disable register.
int IsBound(void *record, HtmlElement *element, HmiAddress addr) {
  return addr == HtmlElementRegAddr(element) || addr == static_cast<TestRecord *>(record)->dis;
}
// Logs only left press and left release, and returns -2 for every message.
SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM, SDL_LPARAM, void *) {
  if (msgid == SDL_MSG_MOUSE_LDOWN || msgid == SDL_MSG_MOUSE_LEFTUP)
    saveCtrlOperationInfo(msgid, SDL_GetDlgCtrlID(hwnd), HmiWidgetElement(hwnd));
  return -2;
}
// Field order must match HmiWidgetOps, since this is aggregate initialisation.
const HmiWidgetOps kOps = {Create, Destroy, Paint, IsBound, Message};
// Window procedure registered for the class. It forwards every message with kOps to the shared
// dispatcher.
SDL_LRESULT TestWidgetProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}

class Framework : public WidgetHarness {
 protected:
  // The disable image is an 8 by 8 red image, so the drawn icon shows as red pixels. A first
  // registration returns 1; the entry-point test expects 0 on a second.
  void StartWith(std::vector<MapEntry> map, const std::string &extraIndex = "") {
    HarnessProject p;
    p.map = std::move(map);
    p.images = {{WIDGET_DISABLE_IMAGE, 8, 8, kRed}};
    p.extraIndex = extraIndex;
    Start(p);
    ASSERT_EQ(RegisterHmiWidgetClass(kClass, TestWidgetProc, WIDGET_BK_NORMAL), 1);
  }
  // Unregisters after the harness teardown destroys the windows that use the class.
  void TearDown() override {
    WidgetHarness::TearDown();
    SDL_UnRegisterWindow(kClass);
  }
  // A 200 x 60 widget at (40, 50) with a blue background and a white caption.
  HSDLWND Widget(const char *captionValue, const char *captionText, std::vector<ParamDef> more = {},
                 uint32_t safeAddr = 0, int safeValue = 0) {
    // Every widget reads kValue and has dis_addr. Extra parameters are appended, such as opid.
    WidgetDef w;
    w.regAddr = kValue;
    w.hasFont = true;
    w.font = Font(16);
    w.textColor = kWhite;
    w.hasBackground = true;
    w.bkColor = kBlue;
    w.safeAddr = safeAddr;
    w.safeValue = safeValue;
    w.params = {{"caption", captionValue, captionText}, {"dis_addr", "x300C8"}};
    for (const ParamDef &p : more) w.params.push_back(p);
    element_ = host().AddWidget(page(), w);
    // Control id 7 is the one the map entries ({1, 7, ...}) and the logged ctrlid refer to.
    // RunUntilIdle lets the first paint finish before pixels are checked.
    HSDLWND hw = CreateWidget(kClass, element_, 7, 40, 50, 200, 60);
    RunUntilIdle();
    return hw;
  }
  const SDL_Rect kWidgetArea{40, 50, 200, 60};
  const SDL_Rect kIconArea{40 + 158, 50 + 18, 40, 40};  // two thirds of 60, 2 from the corner
  HtmlElement *element_ = nullptr;
};

// ---- 1. Entry points ---------------------------------------------------------------

TEST_F(Framework, init_installs_the_message_hook_and_classes_share_one_record) {
  // Registering again returns 0. A null procedure or background 17 gives -1.
  StartWith({});
  EXPECT_EQ(gh_MessageHook, HmiMessageHook);
  EXPECT_EQ(RegisterHmiWidgetClass(kClass, TestWidgetProc, WIDGET_BK_NORMAL), 0);  // already there
  EXPECT_EQ(RegisterHmiWidgetClass("x", nullptr, 8), -1);
  EXPECT_EQ(RegisterHmiWidgetClass("x", TestWidgetProc, 17), -1);
  EXPECT_EQ(PanelWidgetsCleanUp(), 0);
}

// ---- 2. Pure parts ----------------------------------------------------------------

TEST(FrameworkParts, caption_records_from_parameters) {
  // The first four hex digits become flags, the next two speed and the last two step. "4000050A"
  // gives flags 0x4000, speed 5 and step 10, and a zero step field becomes 1.
  paneltest::TestHost host;
  HostPage *page = host.AddPage(nullptr);
  struct Case {
    const char *value;
    uint16_t flags, step, speed;
  } cases[] = {{"00000000", 0, 1, 0}, {"4000050A", 0x4000, 10, 5}, {"8C00FF00", 0x8C00, 1, 255}};
  for (const Case &c : cases) {
    WidgetDef w;
    w.params = {{"caption", c.value, "Pump 1"}};
    HtmlElement *e = host.AddWidget(page, w);
    HmiCaption cap;
    EXPECT_STREQ(getWidgetCaptionData(e, &cap), "Pump 1") << c.value;
    EXPECT_EQ(cap.flags, c.flags) << c.value;
    EXPECT_EQ(cap.step, c.step) << c.value;
    EXPECT_EQ(cap.speed, c.speed) << c.value;
    EXPECT_EQ(cap.position, 0);
    EXPECT_EQ(cap.textSurface, nullptr);
  }
  // A widget with no caption parameter returns null and resets step to 0 and text to null,
  // overwriting the preset 9.
  HmiCaption cap;
  cap.step = 9;
  EXPECT_EQ(getWidgetCaptionData(host.AddWidget(page, WidgetDef{}), &cap), nullptr);
  EXPECT_EQ(cap.step, 0);
  EXPECT_EQ(cap.text, nullptr);
}

TEST(FrameworkParts, scroll_positions_and_offsets) {
  // 200 / 20 = 10 positions. Text narrower than one step, or a zero step, gives 0 positions.
  EXPECT_EQ(HmiCaptionPositions(200, 20), 10);
  EXPECT_EQ(HmiCaptionPositions(10, 20), 0);
  EXPECT_EQ(HmiCaptionPositions(200, 0), 0);
  // The expected offsets fit index × span ÷ count: 3 × 200 ÷ 10 = 60, and 3 × 400 ÷ 10 = 120. A
  // zero count gives 0.
  EXPECT_EQ(HmiCaptionOffset(200, 50, 3, 10), 60);
  EXPECT_EQ(HmiCaptionOffset(200, 400, 3, 10), 120);  // the longer text sets the span
  EXPECT_EQ(HmiCaptionOffset(10, 50, 3, 0), 0);
}

TEST(FrameworkParts, disabled_icon_rectangle) {
  struct Case {
    int w, h, x, y, size;
  } cases[] = {{30, 90, 8, 68, 20}, {200, 200, 153, 153, 45}, {200, 60, 158, 18, 40}, {2, 2, -1, -1, 1}};
  for (const Case &c : cases) {
    SDL_Rect r = HmiDisableIconRect(c.w, c.h);
    EXPECT_EQ(r.x, c.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.w, c.size);
    EXPECT_EQ(r.h, c.size);
  }
}

// ---- 3. Drawing ---------------------------------------------------------------------

TEST_F(Framework, background_and_centred_caption_by_pixels) {
  StartWith({});
  Widget("00000000", "HMI");
  EXPECT_EQ(Pixel(40, 50), kBlue);
  // (239, 109) is the last pixel of the 200 by 60 area at (40, 50).
  EXPECT_EQ(Pixel(239, 109), kBlue);
  EXPECT_EQ(Pixel(39, 50), 0x000000u);  // outside: the page
  SDL_Rect text = Differing(kWidgetArea, kBlue);
  ASSERT_GT(text.w, 10) << "no caption drawn";
  EXPECT_NEAR(text.x + text.w / 2.0, 140, 3);
  EXPECT_NEAR(text.y + text.h / 2.0, 80, 4);
  EXPECT_GT(CountColor(text, kWhite), 10);
  // The disable register is zero, so the icon's area still shows only background.
  EXPECT_EQ(CountColor(kIconArea, kBlue), 40 * 40);
}

TEST_F(Framework, disabled_overlay_follows_its_register_through_the_loop) {
  StartWith({{1, 7, kDisable}});
  Widget("00000000", "HMI");
  EXPECT_EQ(CountColor(kIconArea, kRed), 0);
  SetRegisterIntValue(kDisable, -1, 1);
  RunUntilIdle();
  EXPECT_EQ(CountColor(kIconArea, kRed), 40 * 40);
  // A 42 by 42 box around the icon still counts exactly 1600 red pixels.
  EXPECT_EQ(CountColor(SDL_Rect{40 + 157, 50 + 17, 42, 42}, kRed), 40 * 40) << "red outside the icon's rectangle";
  SetRegisterIntValue(kDisable, -1, 0);
  RunUntilIdle();
  // Clearing the register repaints the background over the icon.
  EXPECT_EQ(CountColor(kIconArea, kBlue), 40 * 40);
}

TEST_F(Framework, a_horizontal_caption_moves_one_step_per_paint) {
  StartWith({{1, 7, kValue}});
  // Mode 1 (horizontal), step 20 pixels: 10 positions over 200 pixels.
  Widget("40000114", "ab");
  SDL_Rect first = Differing(kWidgetArea, kBlue);
  ASSERT_GT(first.w, 0);
  EXPECT_LT(first.x, 40 + 10) << "position 0 starts at the left edge";
  SetRegisterIntValue(kValue, -1, 1);  // any bound change repaints
  RunUntilIdle();
  SDL_Rect second = Differing(kWidgetArea, kBlue);
  EXPECT_EQ(second.x - first.x, 20);
  EXPECT_EQ(second.w, first.w);
}

TEST_F(Framework, a_vertical_caption_moves_up_and_re_enters_at_the_bottom) {
  StartWith({{1, 7, kValue}});
  // Mode 2 (vertical), centred across, step 10 pixels: 6 positions over 60.
  Widget("8000010A", "ab");
  SDL_Rect first = Differing(kWidgetArea, kBlue);
  ASSERT_GT(first.h, 0);
  ASSERT_LT(first.h, 50) << "test text too tall for the check";
  // The count of caption pixels is kept so the wrapped second paint can be checked for lost rows.
  const int pixels = 200 * 60 - CountColor(kWidgetArea, kBlue);
  EXPECT_LT(first.y, 50 + 10) << "position 0 starts at the top";
  EXPECT_NEAR(first.x + first.w / 2.0, 140, 3);
  SetRegisterIntValue(kValue, -1, 1);
  RunUntilIdle();
  SDL_Rect second = Differing(kWidgetArea, kBlue);
  // The rows that left the top are drawn again at the bottom: nothing lost.
  EXPECT_EQ(200 * 60 - CountColor(kWidgetArea, kBlue), pixels);
  EXPECT_GT(second.h, first.h);
  EXPECT_GE(second.y + second.h, 50 + 50);
}

// ---- 4. Visibility ------------------------------------------------------------------

TEST_F(Framework, a_widget_hidden_by_its_safe_register_shows_when_it_holds_the_value) {
  // Mapping kSafe to control 7 lets its change reach the widget. The widget stays hidden until the
  // register holds 5.
  StartWith({{1, 7, kSafe}});
  SetRegisterIntValue(kSafe, -1, 0);
  HSDLWND hw = Widget("00000000", "HMI", {}, kSafe, 5);
  EXPECT_EQ(CountColor(kWidgetArea, kBlue), 0) << "drawn although the safe register differs";
  SetRegisterIntValue(kSafe, -1, 5);
  RunUntilIdle();
  EXPECT_TRUE(SDL_GetWndVisible(hw));
  EXPECT_EQ(Pixel(40, 50), kBlue);
}

// ---- 5. Operation logging ------------------------------------------------------------

TEST_F(Framework, press_and_release_are_logged_with_the_operation_id) {
  // ctrladdr x30064 names the local word at 100. Writing OPCMD_ENABLE there and running
  // OperationCtrlLoop once turns recording on before the widget exists.
  StartWith({}, "<oprec><maxrec value=\"10\"/><method value=\"1\"/><ctrladdr value=\"x30064\"/></oprec>");
  SetRegisterIntValue(HmiMakeAddress(0, LOCAL_4X_U16, 100), -1, OPCMD_ENABLE);
  OperationCtrlLoop();
  // opid "I12" gives descid 12 in the log.
  Widget("00000000", "HMI", {{"opid", "I12"}});
  Press(100, 80);
  RunUntilIdle();
  Release(100, 80);
  RunUntilIdle();
  ASSERT_EQ(GetOperationRecordNumber(0), 2);
  sqlite3_stmt *st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(getOperatelSqliteDB(),
                               "select optype,descid,ctrlid,oppage,opaddr from operatable order by recid", -1, &st,
                               nullptr),
            SQLITE_OK);
  std::vector<std::string> rows;
  while (sqlite3_step(st) == SQLITE_ROW) {
    char line[64];
    snprintf(line, sizeof line, "%d %d %d %d %x", sqlite3_column_int(st, 0), sqlite3_column_int(st, 1),
             sqlite3_column_int(st, 2), sqlite3_column_int(st, 3), static_cast<unsigned>(sqlite3_column_int64(st, 4)));
    rows.push_back(line);
  }
  sqlite3_finalize(st);
  // Press then release, ordered by recid. Both rows carry control 7, page 1 and the widget's
  // register.
  EXPECT_EQ(rows, (std::vector<std::string>{"3 12 7 1 300ca", "4 12 7 1 300ca"}));
}

TEST_F(Framework, a_widget_without_an_operation_id_logs_nothing) {
  StartWith({}, "<oprec><maxrec value=\"10\"/><method value=\"1\"/><ctrladdr value=\"x30064\"/></oprec>");
  SetRegisterIntValue(HmiMakeAddress(0, LOCAL_4X_U16, 100), -1, OPCMD_ENABLE);
  OperationCtrlLoop();
  // Without the "I" prefix the operation id is not taken, so neither touch is logged.
  Widget("00000000", "HMI", {{"opid", "12"}});
  Press(100, 80);
  Release(100, 80);
  RunUntilIdle();
  EXPECT_EQ(GetOperationRecordNumber(0), 0);
  // Called directly, the logger also refuses for this widget, and refuses a paint message.
  EXPECT_EQ(saveCtrlOperationInfo(SDL_MSG_MOUSE_LDOWN, 7, element_), -1);
  EXPECT_EQ(saveCtrlOperationInfo(SDL_MSG_PAINT, 7, element_), -1);
}

}  // namespace
