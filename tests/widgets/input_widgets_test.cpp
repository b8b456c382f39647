// Numeric and text inputs and the soft keypad:
//   1. the entry rules per notation and format, display texts and ratios;
//   2. keypad layouts from XML (element names, damaged keys), hit tests,
//      caps / shift latches with and without "capswitch", placement;
//   3. typed entries through real widget windows -> register bytes (limits,
//      decimals, every ratio code inverted, notations, format words);
//   4. taps on the keypad window reaching the widget; the text input.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/registers.h"
#include "tests/widgets/widget_harness.h"
#include "widgets/input/hmi_input.h"
#include "widgets/input/num_entry.h"
#include "widgets/input/soft_keypad.h"
#include "widgets/value_convert.h"
#include "windowing/controls/sdl_controls.h"
#include "windowing/sdl_msgqueue.h"

using namespace widgettest;
using paneltest::ParamDef;
using paneltest::WidgetDef;

namespace {

// ---- 1. Entry rules ----------------------------------------------------------

std::string TypeInto(const HmiNumFormat &f, const char *keys) {
  // Each key is offered with the caret at the end of what has been kept so far, and rejected keys
  // are dropped, so the result is the text the rules would leave after typing the whole string.
  // For example, format 3,1 with "1234.5.6" keeps "123", refuses '4', then keeps ".5" and refuses
  // the second point and the '6'.
  std::string text;
  for (const char *k = keys; *k; ++k)
    if (HmiNumEntryAccepts(&f, text.c_str(), static_cast<int>(text.size()), static_cast<unsigned char>(*k)))
      text.push_back(*k);
  return text;
}

TEST(NumEntryRules, KeystrokesPerNotationAndFormat) {
  // dtype is the notation code passed to HmiNumMakeFormat, digits and decimals are the num_format
  // pair, and a nonzero formatWord gives decimal entry rules with no decimals, as in the 4,4,3,1
  // case where "1.25" is kept as "125".
  struct Case {
    int dtype, digits, decimals, formatWord;
    const char *keys, *text;
  } cases[] = {
      {0, 3, 1, 0, "1234", "123"},          {0, 3, 1, 0, "1234.5.6", "123.5"},
      {0, 4, 0, 0, "12.5", "125"},          {0, 4, 2, 0, ".5", "5"},
      {0, 4, 2, 0, "-1-2.345", "-12.34"},   {1, 4, 0, 0, "9x9a", "99"},
      {2, 4, 0, 0, "10201", "1001"},        {4, 4, 0, 0, "fF0g9", "fF09"},
      {6, 4, 0, 0, "12a34", "1234"},        {4, 4, 3, 1, "1.25", "125"},  // a format word: decimal rules, no decimals
      {0, 1000, 50, 0, "", ""},
  };
  for (const Case &c : cases) {
    const HmiNumFormat f = HmiNumMakeFormat(c.dtype, c.digits, c.decimals, c.formatWord);
    // The notation and the typed keys are streamed on failure so the failing case can be
    // identified.
    EXPECT_EQ(c.text, TypeInto(f, c.keys)) << c.dtype << " " << c.keys;
  }
  // Whatever "num_format" says, a full entry fits the buffer.
  const HmiNumFormat huge = HmiNumMakeFormat(0, 100000, 100, 0);
  // Even a 100000-digit, 100-decimal format must keep the longest entry below the buffer size
  // minus one.
  EXPECT_LT(HmiNumMaxLength(&huge), HMI_NUM_BUFFER - 1);
  std::string text = TypeInto(huge, std::string(300, '7').c_str());
  // Three hundred sevens keep exactly intDigits characters, so intDigits is the integer width the
  // rules actually allow after any limiting.
  EXPECT_EQ(static_cast<size_t>(huge.intDigits), text.size());
  text = TypeInto(huge, (std::string(300, '7') + "." + std::string(50, '1')).c_str());
  // With a point and fifty decimals added, the kept text must still be shorter than
  // HMI_NUM_BUFFER.
  EXPECT_LT(text.size(), static_cast<size_t>(HMI_NUM_BUFFER));
  // A caret before the sign takes nothing.
  const HmiNumFormat f = HmiNumMakeFormat(0, 4, 0, 0);
  // A caret at 0 sits before the '-', so no digit may go there, while at 1, just after the sign,
  // the '1' is taken.
  EXPECT_FALSE(HmiNumEntryAccepts(&f, "-5", 0, '1'));
  EXPECT_TRUE(HmiNumEntryAccepts(&f, "-5", 1, '1'));
}

// When a value does not fit, the text is all asterisks as wide as the field. The 3,1 case expects
// five: three integer digits, the point and one decimal.
TEST(NumEntryRules, DisplayTextsAndParsing) {
  struct Case {
    int dtype, digits, decimals;
    double value;
    const char *text;
  } cases[] = {
      {0, 4, 0, 12.9, "12"},      {0, 4, 2, 3.14159, "3.14"}, {0, 4, 0, 123456, "****"},
      {0, 3, 1, 999.95, "*****"}, {2, 8, 0, 5, "101"},        {4, 4, 0, 0xBEEF, "beef"},
      {6, 4, 0, 0x1234, "1234"},  {6, 4, 0, 0x12AB, "****"},  {1, 4, 0, -0.0, "-0"},
  };
  for (const Case &c : cases) {
    const HmiNumFormat f = HmiNumMakeFormat(c.dtype, c.digits, c.decimals, 0);
    char out[HMI_NUM_BUFFER];
    HmiNumFormatValue(&f, c.value, out, sizeof out);
    // Negative zero may be shown with or without its sign, so both forms pass.
    if (std::string(c.text) == "-0")
      EXPECT_TRUE(std::string(out) == "0" || std::string(out) == "-0");
    else
      EXPECT_STREQ(c.text, out) << c.value;
  }
  // Parsing reads BCD digits as nibbles ("1234" is 0x1234), eight hex digits reach the full 32
  // bits, and binary "101" is 5.
  const HmiNumFormat bcd = HmiNumMakeFormat(6, 4, 0, 0), hex = HmiNumMakeFormat(5, 8, 0, 0),
                     bin = HmiNumMakeFormat(3, 32, 0, 0);
  EXPECT_EQ(0x1234, HmiNumEntryParse(&bcd, "1234"));
  EXPECT_EQ(0xFFFFFFFFu, HmiNumEntryParse(&hex, "ffffffff"));
  EXPECT_EQ(5, HmiNumEntryParse(&bin, "101"));
  // Ratios: display and register directions undo each other.
  for (int ratio = 0; ratio <= 8; ++ratio) {
    // Register value 250, with PLC range 0..1000 and ratio range 0..100, must come back as 250
    // through every ratio code 0..8.
    const double shown = HmiRatioToDisplay(ratio, 250, 0, 0, 1000, 0, 100);
    EXPECT_NEAR(250, HmiRatioToRegister(ratio, shown, 0, 1000, 0, 100), 1e-9) << ratio;
  }
}

// ---- 2. Keypad layouts --------------------------------------------------------

const char *kKeyboardXml = R"(<?xml version="1.0"?>
<keyboards>
 <kbnum num="16" width="120" height="160">
  <key1 x="0" y="0" width="30" height="40" code="49"/><key2 x="30" y="0" width="30" height="40" code="50"/>
  <key3 x="60" y="0" width="30" height="40" code="51"/><key4 x="90" y="0" width="30" height="40" code="8"/>
  <key5 x="0" y="40" width="30" height="40" code="52"/><key6 x="30" y="40" width="30" height="40" code="53"/>
  <key7 x="60" y="40" width="30" height="40" code="54"/><key8 x="90" y="40" width="30" height="40" code="12"/>
  <key9 x="0" y="80" width="30" height="40" code="55"/><key10 x="30" y="80" width="30" height="40" code="56"/>
  <key11 x="60" y="80" width="30" height="40" code="57"/><key12 x="90" y="80" width="30" height="40" code="27"/>
  <key13 x="0" y="120" width="30" height="40" code="45"/><key14 x="30" y="120" width="30" height="40" code="48"/>
  <key15 x="60" y="120" width="30" height="40" code="46"/><key16 x="90" y="120" width="30" height="40" code="13"/>
  <key17 x="0" y="0" width="500" height="500" code="66"/>
  <other x="0" y="0" width="500" height="500" code="67"/>
 </kbnum>
 <kbabc num="5" width="150" height="30" capswitch="0">
  <key1 x="0" y="0" width="30" height="30" code="97" code2="65"/>
  <key2 x="30" y="0" width="30" height="30" code="98" code2="66"/>
  <key3 x="60" y="0" width="30" height="30" code="301"/>
  <key4 x="90" y="0" width="30" height="30" code="304"/>
  <key5 x="120" y="0" width="30" height="30" code="13"/>
 </kbabc>
 <kb03 num="2" width="60" height="30" capswitch="1" hzinput="1" hzswkey="9" hzrc="0,30,60,20">
  <key1 x="0" y="0" width="30" height="30" code="97" code2="65"/>
  <key2 x="30" y="0" width="30" height="30" code="301"/>
 </kb03>
 <kb04 num="0" width="10" height="10"/>
 <kb05 num="5" width="200" height="60" hzinput="1" hzswkey="9" hzrc="0,30,200,30">
  <key1 x="0" y="0" width="40" height="30" code="9"/>
  <key2 x="40" y="0" width="40" height="30" code="122"/>
  <key3 x="80" y="0" width="40" height="30" code="103"/>
  <key4 x="120" y="0" width="40" height="30" code="49"/>
  <key5 x="160" y="0" width="40" height="30" code="13"/>
 </kb05>
</keyboards>)";

class KeypadLayouts : public ::testing::Test {
 protected:
  // Each test gets the layout XML at /kb.xml in its own temporary root.
  void SetUp() override { root_.WriteFile("/kb.xml", kKeyboardXml); }
  std::string Path() { return root_.At("/kb.xml"); }
  paneltest::TempRoot root_;
};

TEST_F(KeypadLayouts, ElementsByNumberAndDamagedKeys) {
  char name[16];
  const struct {
    int kbid;
    const char *name;
  } names[] = {{0, "kbabc"}, {1, "kbnum"}, {2, "kb03"}, {9, "kb10"}};
  for (const auto &n : names) {
    // Zero means the name fit in the 16-byte buffer.
    ASSERT_EQ(0, HmiKeypadElementName(n.kbid, name, sizeof name));
    EXPECT_STREQ(n.name, name);
  }
  EXPECT_EQ(nullptr, HmiLoadKeypadLayoutFile(Path().c_str(), -1));
  // kbid 3 names kb04, whose num is 0, so no layout is returned. kbid 5 names kb06, which the XML
  // lacks.
  EXPECT_EQ(nullptr, HmiLoadKeypadLayoutFile(Path().c_str(), 3)) << "num 0";
  EXPECT_EQ(nullptr, HmiLoadKeypadLayoutFile(Path().c_str(), 5)) << "no element";
  EXPECT_EQ(nullptr, HmiLoadKeypadLayoutFile(root_.At("/none.xml").c_str(), 1));
  HmiKeypadLayout *kb = HmiLoadKeypadLayoutFile(Path().c_str(), 1);
  ASSERT_NE(nullptr, kb);
  EXPECT_EQ(16, kb->num);
  // key16 holds code 13, so the zero-based Enter index is 15.
  EXPECT_EQ(15, kb->enterIndex);
  // key17 and <other> lie outside 1..num: ignored, so they cover nothing.
  struct Hit {
    int x, y, code;
  } hits[] = {{0, 0, '1'}, {29, 39, '1'}, {30, 39, '2'}, {119, 159, 13}, {120, 10, -1}, {10, 160, -1}, {-1, 0, -1}};
  for (const Hit &h : hits) {
    const int i = HmiKeypadHitTest(kb, h.x, h.y);
    // HmiKeypadHitTest gives a key index, or a negative value for no key, which is folded to -1
    // here.
    EXPECT_EQ(h.code, i < 0 ? -1 : kb->keys[i].code) << h.x << "," << h.y;
  }
  releaseKBData(kb);
}

TEST_F(KeypadLayouts, LatchesAndSecondCodes) {
  HmiKeypadLayout *abc = HmiLoadKeypadLayoutFile(Path().c_str(), 0);
  ASSERT_NE(nullptr, abc);
  int code = 0;
  uint32_t state = 0;
  // Shift then 'a': modifier 1 on press and release, then shift lets go.
  EXPECT_EQ(0, HmiKeypadKeyEvent(abc, 3, 1, &code, &state));
  ASSERT_EQ(1, HmiKeypadKeyEvent(abc, 0, 1, &code, &state));
  EXPECT_EQ('a', code);
  // Without capswitch the first code, 'a', is sent with shift added as a modifier on both press
  // and release.
  EXPECT_EQ(HMI_KEY_PRESS | HMI_KEYMOD_SHIFT, state);
  ASSERT_EQ(1, HmiKeypadKeyEvent(abc, 0, 0, &code, &state));
  EXPECT_EQ(HMI_KEYMOD_SHIFT, state);
  // The shift latch lasts for one key only: releasing 'a' clears shiftOn.
  EXPECT_EQ(0, abc->shiftOn);
  // Caps without capswitch: the first code with 0x2000.
  EXPECT_EQ(0, HmiKeypadKeyEvent(abc, 2, 1, &code, &state));
  ASSERT_EQ(1, HmiKeypadKeyEvent(abc, 1, 1, &code, &state));
  EXPECT_EQ('b', code);
  EXPECT_EQ(HMI_KEY_PRESS | HMI_KEYMOD_CAPS, state);
  releaseKBData(abc);

  // Caps with capswitch: the second code without 0x2000.
  HmiKeypadLayout *sw = HmiLoadKeypadLayoutFile(Path().c_str(), 2);
  ASSERT_NE(nullptr, sw);
  // kb03 sets hzinput and hzrc "0,30,60,20", so the fourth field is 20.
  EXPECT_EQ(1, sw->hzinput);
  EXPECT_EQ(20, sw->hzrc[3]);
  EXPECT_EQ(0, HmiKeypadKeyEvent(sw, 1, 1, &code, &state));
  ASSERT_EQ(1, HmiKeypadKeyEvent(sw, 0, 1, &code, &state));
  // With capswitch set, caps picks code2 (65, 'A') and adds no caps modifier to the state.
  EXPECT_EQ('A', code);
  EXPECT_EQ(HMI_KEY_PRESS, state);
  releaseKBData(sw);
}

TEST_F(KeypadLayouts, PlacementBesideTheWidget) {
  // Keypad of 120 x 160 placed for a 50 x 20 widget at (100, 100).
  HmiKeypadLayout *kb = HmiLoadKeypadLayoutFile(Path().c_str(), 1);  // 120 x 160
  ASSERT_NE(nullptr, kb);
  const SDL_Rect w{100, 100, 50, 20};
  struct Case {
    // The margins are the room on each side of the widget, in the order left, above, right, below,
    // as case 0's reasoning shows: below 120 < 160, above 100 < 160, left 100 < 120, right 170 is
    // enough.
    SDL_RECT margins;
    int align, x, y;
  } cases[] = {
      {{100, 100, 170, 120}, 0, 100, -60 + 180},  // below fits? 120 < 160: no -> above fits? 100 < 160: no -> left (100 < 120) no -> right
      {{100, 200, 170, 200}, 0, 100, 120},        // below
      {{100, 200, 170, 200}, 1, 100, -60},        // above
      {{130, 200, 170, 200}, 2, -20, 100},        // left
      {{100, 200, 170, 200}, 3, 150, 100},        // right
      {{100, 200, 20, 200}, 0, 50, 120},          // below, moved left: W - w - right = 50
      {{100, 10, 170, 100}, 1, 150, 60},          // only right has room; moved up by 160 - 20 - 100
  };
  // Case 0 lands on the right at x 100 + 50 = 150. Its 160-pixel height would overrun the 120
  // pixels below the widget's bottom, so it is raised by 160 - 20 - 120 = 20 to y 80.
  cases[0].x = 150;
  cases[0].y = 100 - (160 - 20 - 120);
  for (const Case &c : cases) {
    // Whatever side is chosen, the width stays the layout's 120.
    const SDL_Rect r = calcskbrect(kb, &w, &c.margins, c.align);
    EXPECT_EQ(c.x, r.x) << c.align;
    EXPECT_EQ(c.y, r.y) << c.align;
    EXPECT_EQ(120, r.w);
  }
  // With no margins given, the keypad sits at the widget's own origin.
  const SDL_Rect none = calcskbrect(kb, &w, nullptr, 0);
  EXPECT_EQ(100, none.x);
  EXPECT_EQ(100, none.y);
  releaseKBData(kb);
}

// ---- 3./4. Widgets -------------------------------------------------------------

const HmiAddress kU16 = HmiMakeAddress(0, LOCAL_4X_U16, 300);
// Every type-coded address here except kFormat uses register 300, so each case clears the same
// storage. kFormat (310) receives the case's format word.
const HmiAddress kI32 = HmiMakeAddress(0, LOCAL_4X_I32, 300);
const HmiAddress kFloat = HmiMakeAddress(0, LOCAL_4X_FLOAT, 300);
const HmiAddress kFormat = HmiMakeAddress(0, LOCAL_4X_U16, 310);
const HmiAddress kString = HmiMakeAddress(0, LOCAL_4X_STRING, 300);

// Two uppercase hex digits per byte, in memory order. The 4-byte buffer holds the two digits and
// the terminator.
std::string Hex(const void *p, size_t n) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    snprintf(b, sizeof b, "%02X", static_cast<const uint8_t *>(p)[i]);
    s += b;
  }
  return s;
}

// Reads count registers into a zeroed 64-byte buffer and returns only the first bytes of it as
// hex.
std::string RegBytes(HmiAddress a, int count, size_t bytes) {
  uint8_t raw[64] = {0};
  GetRegisterValue(a, count, raw, sizeof raw);
  return Hex(raw, bytes);
}

class InputWidgets : public WidgetHarness {
 protected:
  void SetUp() override {
    HarnessProject p;
    // The project index names keyboard.xml, and that file is written under the root's
    // /var/setting/hmi.
    p.extraIndex = "<keyboard path=\"keyboard.xml\"/>";
    Start(p);
    root_.WriteFile("/var/setting/hmi/keyboard.xml", kKeyboardXml);
  }
  // Each widget gets the next control id, and the queue is drained so the window is fully created
  // before the test taps it.
  HSDLWND Make(const char *cls, WidgetDef def, int x = 10, int y = 10, int w = 100, int h = 30) {
    HtmlElement *e = host().AddWidget(page(), def);
    HSDLWND hwnd = CreateWidget(cls, e, ++ctrl_, x, y, w, h);
    EXPECT_NE(hwnd, 0u);
    RunUntilIdle();
    return hwnd;
  }
  void Tap(int x, int y) {
    // Idling between press and release lets each event be handled on its own.
    Press(x, y);
    RunUntilIdle();
    Release(x, y);
    RunUntilIdle();
  }
  void Chars(HSDLWND w, const std::string &s) {
    // Bytes go out as unsigned values, so high characters are not sign-extended into the message
    // parameter.
    for (unsigned char c : s) SDL_SendMessage(w, SDL_MSG_CHAR, c, 0);
    RunUntilIdle();
  }
  int ctrl_ = 0;
};

TEST_F(InputWidgets, TypedEntriesReachTheRegisterAsTyped) {
  struct Case {
    const char *what;
    HmiAddress addr;
    std::vector<ParamDef> params;
    uint32_t formatWord;  // for "showaddr"
    const char *typed;
    const char *bytes;  // register bytes after Enter (before: all zero)
  } cases[] = {
      {"default range, too big", kI32, {{"num_format", "6,0"}}, 0, "100000", "00000000"},
      {"default range, largest", kI32, {{"num_format", "5,0"}}, 0, "99999", "9F860100"},
      {"below the range", kI32, {{"min_max_plc", "10,20"}}, 0, "9", "00000000"},
      {"negative, signed", kI32, {{"min_max_plc", "-100,100"}}, 0, "-5", "FBFFFFFF"},
      {"decimals into float", kFloat, {{"num_format", "3,2"}}, 0, "1.25", "0000A03F"},
      {"ratio 1 with format word", kFloat, {{"ctype", "1"}, {"num_format", "3,1"}, {"showaddr", "x30136"}}, 0x14,
       "12.3", "A4709D3F"},  // 1.23f
      {"ratio 4 inverted", kU16, {{"ctype", "4"}, {"num_format", "4,1"}}, 0, "12.5", "7D00"},
      {"ratio 2 inverted", kU16, {{"ctype", "2"}}, 0, "500", "0500"},
      {"ratio 6 inverted", kU16, {{"ctype", "6"}, {"num_format", "2,3"}}, 0, "1.234", "D204"},
      {"ratio 7 inverted", kU16, {{"ctype", "7"}, {"min_max_plc", "0,1000"}, {"min_max_ratio", "0,100"}}, 0, "50",
       "F401"},
      {"ratio 7 outside", kU16, {{"ctype", "7"}, {"min_max_plc", "0,1000"}, {"min_max_ratio", "0,100"}}, 0, "200",
       "0000"},
      {"hexadecimal", kU16, {{"dtype", "4"}}, 0, "1f", "1F00"},
      {"binary", kU16, {{"dtype", "2"}, {"num_format", "8,0"}}, 0, "1010", "0A00"},
      {"BCD", kU16, {{"dtype", "6"}}, 0, "1234", "3412"},
      {"write address", kU16, {{"addw", "x3012D"}}, 0, "7", "0000"},
      {"disabled by enable 0", kU16, {{"enable", "0"}}, 0, "7", "0000"},
  };
  // Bytes are little-endian. 99999 is 0x0001869F, giving "9F860100". -5 is "FBFFFFFF". 1.25f is
  // 0x3FA00000. Ratio 4 with one decimal turns "12.5" into 125 (0x7D). Ratio 7 maps 50 on 0..100
  // to 500 (0x1F4) on 0..1000. BCD 1234 is stored as 0x1234, low byte first.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t zero[16] = {0};
    // Both registers of the case and register 301 are zeroed, so a value left by an earlier case
    // cannot pass for this one.
    SetRegisterValue(c.addr, 2, zero, sizeof zero);
    SetRegisterValue(HmiMakeAddress(0, LOCAL_4X_U16, 301), 1, zero, 2);
    SetRegisterIntValue(kFormat, -1, c.formatWord);
    WidgetDef d;
    d.regAddr = c.addr;
    d.params = c.params;
    bool hasEnable = false;
    for (const ParamDef &p : c.params) hasEnable |= std::string(p.name) == "enable";
    // Every case except the "disabled" one gets enable 1, so a tap starts an edit.
    if (!hasEnable) d.params.push_back(ParamDef{"enable", "1"});
    HSDLWND w = Make(HMI_INPUTNUM_CLASS, d);
    // A tap at (40, 20) is inside the 100 x 30 widget at (10, 10) and opens its edit. The typed
    // string is then closed with '\r' as Enter.
    Tap(40, 20);
    Chars(w, std::string(c.typed) + "\r");
    // A U16 register is two bytes. I32 and float are four.
    const size_t n = (c.addr == kU16) ? 2 : 4;
    EXPECT_EQ(c.bytes, RegBytes(c.addr, 1, n));
    if (std::string(c.what) == "write address") {
      // With addw set, the 7 is expected in register 301 while 300 stays zero.
      EXPECT_EQ("0700", RegBytes(HmiMakeAddress(0, LOCAL_4X_U16, 301), 1, 2));
    }
    SDL_DestoryWindow(w);
    RunUntilIdle();
    // After each widget is destroyed, no soft keypad may remain open, or the next case would type
    // into it.
    EXPECT_EQ(0u, HMIGetSoftKeypad()) << "destroying the widget closes its keypad";
  }
}

TEST_F(InputWidgets, KeypadTapsTypeIntoTheWidgetAndEscapeCloses) {
  WidgetDef d;
  d.regAddr = kU16;
  d.params = {{"enable", "1"}, {"num_format", "3,0"}};
  // The widget's bottom edge is y 40, where the keypad is expected.
  HSDLWND w = Make(HMI_INPUTNUM_CLASS, d, 10, 10, 100, 30);
  Tap(40, 20);
  const HSDLWND pad = HMIGetSoftKeypad();
  ASSERT_NE(0u, pad);
  SDL_Rect rc{0, 0, 0, 0};
  SDL_RECT sr{};
  GetWindowScreenRect(pad, &sr);
  EXPECT_EQ(10, sr.left) << "below the widget";
  EXPECT_EQ(40, sr.top);
  (void)rc;
  // 4 2 backspace 7 then Enter: 47.
  auto key = [&](int kx, int ky) { Tap(sr.left + kx, sr.top + ky); };
  // These are offsets into the kbnum layout: (5,45) is key5 '4', (35,5) is key2 '2', (95,5) is
  // key4 code 8 (backspace), and (5,85) is key9 '7'. That leaves "47", which is 0x2F.
  key(5, 45);    // 4
  key(35, 5);    // 2
  key(95, 5);    // backspace
  key(5, 85);    // 7
  EXPECT_EQ(pad, HMIGetSoftKeypad());
  // (95,125) is key16, code 13.
  key(95, 125);  // Enter
  EXPECT_EQ("2F00", RegBytes(kU16, 1, 2));
  EXPECT_EQ(0u, HMIGetSoftKeypad()) << "Enter closes the keypad";
  // Escape ends an edit without writing.
  Tap(40, 20);
  ASSERT_NE(0u, HMIGetSoftKeypad());
  GetWindowScreenRect(HMIGetSoftKeypad(), &sr);
  key(5, 5);
  // (95,85) is key12, code 27. The '1' typed just before it must be dropped.
  key(95, 85);  // Escape
  EXPECT_EQ(0u, HMIGetSoftKeypad());
  EXPECT_EQ("2F00", RegBytes(kU16, 1, 2));
  // The pointer leaving the keypad ends the edit the same way.
  Tap(40, 20);
  ASSERT_NE(0u, HMIGetSoftKeypad());
  GetWindowScreenRect(HMIGetSoftKeypad(), &sr);
  key(5, 5);
  SDL_SendMessage(HMIGetSoftKeypad(), SDL_MSG_MOUSE_LEAVE, 0, 0);
  RunUntilIdle();
  EXPECT_EQ(0u, HMIGetSoftKeypad());
  // An Enter sent straight to the widget after the edit ended must not write the '1' typed before
  // the leave.
  SDL_SendMessage(w, SDL_MSG_CHAR, 13, 0);
  RunUntilIdle();
  EXPECT_EQ("2F00", RegBytes(kU16, 1, 2)) << "nothing written after the edit ended";
  SDL_DestoryWindow(w);
  RunUntilIdle();
}

TEST_F(InputWidgets, TextInputWritesTextAndItsTerminator) {
  struct Case {
    const char *maxchars, *typed, *bytes;
  } cases[] = {
      {"4", "AB", "414200FFFFFFFF"},      // "AB" and its zero: three bytes
      {"4", "ABCDEF", "41424344FFFFFF"},  // at most maxchars, no room for the zero
      {"4", "", "00000000FFFFFF"},        // empty: maxchars zeros
      {"7", "\xD6\xD0\xD6\xD0\xD6\xD0", "E4B8ADE4B8AD00"},  // GB pairs, whole characters only
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    uint8_t ff[8];
    memset(ff, 0xFF, sizeof ff);
    // The string storage is filled with 0xFF first, so untouched bytes are visible in the result.
    SetRegisterValue(kString, 8, ff, sizeof ff);
    WidgetDef d;
    d.regAddr = kString;
    d.params = {{"enable", "1"}, {"maxchars", c.maxchars}};
    HSDLWND w = Make(HMI_INPUTABC_CLASS, d);
    Tap(40, 20);
    // Clear what the register showed, then type: two-byte GB characters
    // arrive as one message with the lead byte low, as the input method sends.
    SDL_SendMessage(w, SDL_MSG_CHAR, 0x0C, 0);
    for (const char *p = c.typed; *p; ++p) {
      SDL_WPARAM wp = static_cast<unsigned char>(*p);
      // A byte of 0x80 or more is joined with the byte after it, the first in bits 0..7 and the
      // second in bits 8..15.
      if (wp >= 0x80 && p[1]) wp |= static_cast<SDL_WPARAM>(static_cast<unsigned char>(*++p)) << 8;
      SDL_SendMessage(w, SDL_MSG_CHAR, wp, 0);
    }
    Chars(w, "\r");
    uint8_t raw[8] = {0};
    GetRegisterValue(kString, 7, raw, sizeof raw);
    EXPECT_EQ(c.bytes, Hex(raw, 7));
    SDL_DestoryWindow(w);
    RunUntilIdle();
  }
}

// The register shows "1234", left-aligned, in a 200-wide field at x 10. A tap 11 pixels in puts
// the caret before the first digit, so '9' gives 91234. A tap at 190 is past the end, giving
// 12349.
TEST_F(InputWidgets, CaretGoesUnderTheTouch) {
  struct Case {
    int tapX;
    int32_t expect;
  } cases[] = {{11, 91234}, {190, 12349}};
  for (const Case &c : cases) {
    SetRegisterIntValue(kI32, -1, 1234);
    WidgetDef d;
    d.regAddr = kI32;
    d.hasFont = true;
    d.font = Font(18);
    d.params = {{"enable", "1"}, {"num_format", "5,0"}, {"text_align", "0"}};
    HSDLWND w = Make(HMI_INPUTNUM_CLASS, d, 10, 10, 200, 30);
    // y 25 is mid-height in the 30-pixel widget starting at y 10.
    Tap(10 + c.tapX, 25);  // the text starts 12 pixels in
    Chars(w, "9\r");
    EXPECT_EQ(c.expect, static_cast<int32_t>(GetRegisterIntValue(kI32, -1))) << c.tapX;
    SDL_DestoryWindow(w);
    RunUntilIdle();
  }
}

TEST_F(InputWidgets, DirectKeyboardEntrySurvivesRepaints) {
  uint8_t ff[8];
  memset(ff, 0xFF, sizeof ff);
  SetRegisterValue(kString, 8, ff, sizeof ff);
  WidgetDef d;
  d.regAddr = kString;
  // With enable 2, characters are taken without a tap first opening the edit.
  d.params = {{"enable", "2"}, {"maxchars", "6"}};
  HSDLWND w = Make(HMI_INPUTABC_CLASS, d);
  Chars(w, "x");
  // A forced repaint in the middle of the entry must not reset it. "x", then "y", backspace, "z"
  // must give "xz", its zero and one untouched 0xFF.
  SDL_InvalidateRect(w, nullptr, 1);
  RunUntilIdle();
  Chars(w, "y\x08z\r");
  uint8_t raw[8] = {0};
  GetRegisterValue(kString, 4, raw, sizeof raw);
  EXPECT_EQ("787A00FF", Hex(raw, 4));
  SDL_DestoryWindow(w);
  RunUntilIdle();
}

TEST_F(InputWidgets, WarningColoursAndBlinking) {
  const HmiAddress reg = HmiMakeAddress(0, LOCAL_4X_U16, 320);
  WidgetDef d;
  d.regAddr = reg;
  d.hasFont = true;
  d.font = Font(18);
  d.textColor = 0xFFFFFF;
  // The range is 10..100. The first warning colour, 0xFFFF00 in its low 24 bits, is for values
  // below it, and the second, 0xFF0000, for values above. bfcolor's second entry is the fill
  // checked at the end.
  d.params = {{"min_max_plc", "10,100"}, {"min_max_color", "FFFFFF00,FFFF0000"}, {"blink", "50"},
              {"bfcolor", "000000,000080"}};
  HSDLWND w = Make(HMI_INPUTNUM_CLASS, d, 10, 10, 120, 40);
  // The sampled area lies one pixel inside the widget, so its outline does not count.
  const SDL_Rect area{11, 11, 118, 38};
  auto shows = [&](uint32_t rgb) { return CountColor(area, rgb) > 0; };
  SetRegisterIntValue(reg, -1, 50);
  SDL_InvalidateRect(w, nullptr, 1);
  RunUntilIdle();
  EXPECT_TRUE(shows(0xFFFFFF)) << "inside the range: the element's colour";
  SetRegisterIntValue(reg, -1, 150);
  SDL_InvalidateRect(w, nullptr, 1);
  RunUntilIdle();
  EXPECT_TRUE(shows(0xFF0000)) << "above: the second warning colour";
  // Each blink timer message flips the phase, so the first hides the warning text and the second
  // shows it again.
  SDL_SendMessage(w, SDL_MSG_TIMER, HMI_INPUT_TIMER_BLINK, 0);
  RunUntilIdle();
  EXPECT_FALSE(shows(0xFF0000)) << "blink phase off";
  SDL_SendMessage(w, SDL_MSG_TIMER, HMI_INPUT_TIMER_BLINK, 0);
  RunUntilIdle();
  EXPECT_TRUE(shows(0xFF0000)) << "blink phase on";
  SetRegisterIntValue(reg, -1, 5);
  SDL_InvalidateRect(w, nullptr, 1);
  RunUntilIdle();
  EXPECT_TRUE(shows(0xFFFF00)) << "below: the first warning colour";
  EXPECT_EQ(0x000080u, Pixel(12, 12)) << "fill colour";
}

TEST_F(InputWidgets, PinyinKeypadComposesIntoTheTextInput) {
  // The spelling table installed under the root, where the prompt window loads it.
  const std::string dir = std::string(getenv("PANEL_BUILD_DIR")) + "/share/VID_AR/ime/";
  // The four table files are copied from the build tree into the root, where the prompt window
  // looks for them.
  for (const char *f : {"wubi.tab", "pinyin.tab", "pinyin.tab.phr", "pinyin.tab.lx"}) {
    std::ifstream in(dir + f, std::ios::binary);
    root_.WriteFile(std::string("/usr/share/VID_AR/ime/") + f, std::string(std::istreambuf_iterator<char>(in), {}));
  }
  // The host registers the standard controls, the prompt window among them.
  ASSERT_GE(InitEbControl(), 1);
  uint8_t zero[16] = {0};
  SetRegisterValue(kString, 16, zero, sizeof zero);
  WidgetDef d;
  d.regAddr = kString;
  // kbid 4 selects kb05, a row of five 40-pixel keys with codes 9, 'z', 'g', '1' and 13.
  d.params = {{"enable", "1"}, {"maxchars", "10"}, {"kbid", "4"}};
  HSDLWND w = Make(HMI_INPUTABC_CLASS, d, 10, 10, 200, 30);
  Tap(40, 20);
  ASSERT_NE(0u, HMIGetSoftKeypad());
  SDL_RECT sr{};
  GetWindowScreenRect(HMIGetSoftKeypad(), &sr);
  // Taps the centre of key i: x 40·i + 20, y 15 from the keypad's top-left.
  auto key = [&](int i) { Tap(sr.left + 40 * i + 20, sr.top + 15); };
  key(0);  // the switch key: shape codes -> spelling
  key(1);  // z
  key(2);  // g
  key(3);  // 1: 中国
  key(4);  // Enter
  uint8_t raw[8] = {0};
  GetRegisterValue(kString, 7, raw, sizeof raw);
  EXPECT_EQ("E4B8ADE59BBD00", Hex(raw, 7)) << "中国 in UTF-8 and its zero";
  EXPECT_EQ(0u, HMIGetSoftKeypad());
  SDL_DestoryWindow(w);
  RunUntilIdle();
  // The controls registered by InitEbControl are released so later tests start without them.
  EbControlCleanUp();
}

}  // namespace
