// Widget parameters read through the test host's element tree.
//
// 1. Single values: numbers, hexadecimal words, addresses with bits, texts,
//    absent parameters and their defaults.
// 2. Number arrays: "*n" repeats, maximum counts, empty remainders, hex,
//    addresses, bit numbers of "decimal.bit" items.
// 3. String arrays: "|" or "," lists, repeats, "*" without a digit, items
//    longer than the slot, text content, symbol references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/panelcore.h"
#include "runtime/services/symbols.h"
#include "tests/hostif/test_host.h"
#include "tests/support/temp_root.h"
#include "widgets/widget_params.h"

using namespace paneltest;

namespace {

// Each test adds widgets to one page of its own TestHost. PanelcoreInit is called only by the test
// that needs symbols.
class WidgetParams : public ::testing::Test {
 protected:
  // Wraps a parameter list in a WidgetDef, adds it to page_ and returns the new element.
  HtmlElement *Widget(std::vector<ParamDef> params) {
    WidgetDef w;
    w.params = std::move(params);
    return host_.AddWidget(page_, w);
  }
  TestHost host_;
  HostPage *page_ = host_.AddPage(nullptr);
};

// ---- 1. Single values ----------------------------------------------------------

TEST_F(WidgetParams, single_values_and_defaults) {
  // Each entry is a name and a value; "novalue" has a null value and only text content.
  HtmlElement *e = Widget({{"n", "42"},
                           {"neg", "-7x"},
                           {"big", "99999999999"},
                           {"hex", "FF8800"},
                           {"addr", "x3012C.5"},
                           {"daddr", "50593892"},
                           {"blink", "2"},
                           {"reverse", "1"},
                           {"enable", "3"},
                           {"novalue", nullptr, "text only"}});
  EXPECT_EQ(getWidgetIntParamValue(e, "n"), 42);
  // Parsing stops at the first non-digit, so "-7x" reads as -7.
  EXPECT_EQ(getWidgetIntParamValue(e, "neg"), -7);
  // Values past the 32-bit range saturate at INT32_MAX.
  EXPECT_EQ(getWidgetIntParamValue(e, "big"), INT32_MAX);
  EXPECT_EQ(getWidgetIntParamValue(e, "missing"), 0);
  // A parameter without a value reads like a missing one, as 0, even though it has text.
  EXPECT_EQ(getWidgetIntParamValue(e, "novalue"), 0);
  EXPECT_EQ(getPropValueToInt(e, "n"), 42);
  // Unlike getWidgetIntParamValue, this getter reports a missing parameter as -1.
  EXPECT_EQ(getPropValueToInt(e, "missing"), -1);
  EXPECT_EQ(getWidgetU32ParamValue(e, "hex"), 0xFF8800u);
  EXPECT_EQ(getWidgetU32ParamValue(e, "missing"), 0u);
  EXPECT_STREQ(getWidgetParamString(e, "hex"), "FF8800");
  EXPECT_EQ(getWidgetParamString(e, "missing"), nullptr);
  // a starts at 1 so that the missing case below shows the address being overwritten with 0.
  HmiAddress a = 1;
  // "x3012C.5" is hexadecimal with a bit: the address is 0x3012C and the bit, 5, is the return
  // value.
  EXPECT_EQ(getWidgetAddrParam(e, "addr", &a), 5);
  EXPECT_EQ(a, 0x0003012Cu);
  // A plain decimal address has no bit, so -1 comes back; 50593892 is read as the 32-bit value
  // 0x03040064.
  EXPECT_EQ(getWidgetAddrParam(e, "daddr", &a), -1);
  EXPECT_EQ(a, 0x03040064u);
  EXPECT_EQ(getWidgetAddrParam(e, "missing", &a), -1);
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(getblink(e), 2);
  EXPECT_EQ(getreserved(e), 1);
  EXPECT_EQ(getenable(e), 3);
  HtmlElement *bare = Widget({});
  EXPECT_EQ(getblink(bare), 0);
  EXPECT_EQ(getreserved(bare), 0);
  EXPECT_EQ(getenable(bare), 0);
  // A null element gives 0 rather than a failure.
  EXPECT_EQ(getWidgetIntParamValue(nullptr, "n"), 0);
}

// ---- 2. Number arrays ------------------------------------------------------------

TEST_F(WidgetParams, integer_arrays_table) {
  struct Case {
    // Items are separated by commas. "v*n" repeats v n times, and an empty item between commas
    // counts as 0.
    const char *text;
    // max caps the number of items written.
    int max;
    // For example, "1,2*3,4" gives 1,2,2,2,4, and with max 3 it stops at 1,2,2. A trailing comma
    // adds nothing, "1*0" contributes no item, and "9*100000" is cut at max.
    std::vector<int32_t> want;
  } cases[] = {
      {"1,2*3,4", 10, {1, 2, 2, 2, 4}},
      {"1,2*3,4", 3, {1, 2, 2}},
      {"1,2,", 10, {1, 2}},
      {"5", 10, {5}},
      {"-3*2,,7", 10, {-3, -3, 0, 7}},
      {"9*100000", 4, {9, 9, 9, 9}},
      {"1*0,2", 10, {1, 2}},
      {"", 10, {}},
      {"1,2", 0, {}},
  };
  for (const Case &c : cases) {
    HtmlElement *e = Widget({{"arr", c.text}});
    // Twelve slots are prefilled with -99; only the first n are compared after the resize.
    std::vector<int32_t> out(12, -99);
    int n = getWidgetArrayIntParam(e, "arr", out.data(), c.max);
    ASSERT_EQ(n, static_cast<int>(c.want.size())) << c.text << " max " << c.max;
    out.resize(static_cast<size_t>(n));
    EXPECT_EQ(out, c.want) << c.text;
  }
  int32_t one[1];
  // A missing parameter yields 0 items, not an error.
  EXPECT_EQ(getWidgetArrayIntParam(Widget({}), "arr", one, 1), 0);
}

TEST_F(WidgetParams, hex_address_and_bit_arrays) {
  HtmlElement *e = Widget({{"colors", "FF0000,00FF00*2,zz"},
                           {"addrs", " x3012C.5,X30064*2,30010"},
                           {"bits", "50593892.3,50593894*2"},
                           {"hexbits", "x3012C.5,12.,7.31"}});
  uint32_t u[8];
  // "zz" is not hexadecimal but still counts as an item, with value 0, giving 4 items.
  ASSERT_EQ(getWidgetArrayU32Param(e, "colors", u, 8), 4);
  EXPECT_EQ(u[0], 0xFF0000u);
  EXPECT_EQ(u[1], 0x00FF00u);
  EXPECT_EQ(u[2], 0x00FF00u);
  EXPECT_EQ(u[3], 0u);
  // A leading space, an upper-case "X" and an item without a prefix are all read as hexadecimal
  // addresses here, so "30010" becomes 0x30010; the ".5" bit is dropped.
  ASSERT_EQ(getWidgetArrayAddrParam(e, "addrs", u, 8), 4);
  EXPECT_EQ(u[0], 0x0003012Cu);
  EXPECT_EQ(u[1], 0x00030064u);
  EXPECT_EQ(u[2], 0x00030064u);
  EXPECT_EQ(u[3], 0x00030010u);
  uint8_t b[8];
  // Returns the bit numbers of "decimal.bit" items. An item without a bit gives 255, and so do its
  // repeats: 3, 255, 255.
  ASSERT_EQ(getWidgetArrayAddrDotParam(e, "bits", b, 8), 3);
  EXPECT_EQ(std::vector<int>(b, b + 3), (std::vector<int>{3, 255, 255}));
  ASSERT_EQ(getWidgetArrayAddrDotParam(e, "hexbits", b, 8), 3);
  // A hex item gives 255 even with ".5", the empty bit of "12." gives 255, and "7.31" gives 31.
  EXPECT_EQ(std::vector<int>(b, b + 3), (std::vector<int>{255, 255, 31}));
}

// ---- 3. String arrays -----------------------------------------------------------

std::vector<std::string> Slots(const char *buffer, int slot, int n) {
  // Reads the NUL-terminated string at the start of each fixed-size slot.
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.emplace_back(buffer + i * slot);
  return out;
}

TEST_F(WidgetParams, string_arrays_table) {
  using Getter = int (*)(HtmlElement *, const char *, char *, int, int);
  struct Case {
    Getter get;
    const char *text;
    int slot, max;
    // "|" separates items when present, otherwise ",". An item that does not fit its slot together
    // with its NUL is skipped, not cut. The text getter keeps a "*" that is not followed by a
    // number as part of the item, while the string getter cuts the item at "*".
    std::vector<std::string> want;
  } cases[] = {
      {getWidgetArrayStrParam, "A|B*2|C", 8, 10, {"A", "B", "B", "C"}},
      {getWidgetArrayStrParam, "A,B", 8, 10, {"A", "B"}},
      {getWidgetArrayStrParam, "a,b|c", 8, 10, {"a,b", "c"}},  // "|" wins
      {getWidgetArrayStrParam, "A|B*2|C", 8, 2, {"A", "B"}},
      {getWidgetArrayStrParam, "short|muchtoolong|ok", 8, 10, {"short", "ok"}},
      {getWidgetArrayStrParam, "1234567|12345678", 8, 10, {"1234567"}},  // 8 bytes + NUL do not fit
      {getWidgetArrayStrParam, "x|", 8, 10, {"x"}},
      {getWidgetArrayTextParam, "On*2|Off", 8, 10, {"On", "On", "Off"}},
      {getWidgetArrayTextParam, "a*b|c", 8, 10, {"a*b", "c"}},
      {getWidgetArrayStrParam, "a*b|c", 8, 10, {"a", "c"}},
  };
  for (const Case &c : cases) {
    HtmlElement *e = Widget({{"s", c.text}});
    // The '#' fill marks bytes the getter did not write.
    std::vector<char> buf(static_cast<size_t>(c.slot * 12), '#');
    int n = c.get(e, "s", buf.data(), c.slot, c.max);
    ASSERT_EQ(n, static_cast<int>(c.want.size())) << c.text;
    EXPECT_EQ(Slots(buf.data(), c.slot, n), c.want) << c.text;
    // The slot after the last item must still begin with '#', so skipped or capped items leave no
    // bytes behind.
    if (n < 12) {
      EXPECT_EQ(buf[static_cast<size_t>(n * c.slot)], '#') << c.text << ": wrote past the items";
    }
  }
  char buf[16];
  // Both string getters report a missing parameter as -1, unlike the number arrays, which return
  // 0.
  EXPECT_EQ(getWidgetArrayStrParam(Widget({}), "s", buf, 8, 2), -1);
  EXPECT_EQ(getWidgetArrayTextParam(Widget({}), "s", buf, 8, 2), -1);
}

TEST_F(WidgetParams, string_arrays_from_text_content_and_symbols) {
  TempRoot root;
  // The index and the symbol file are written before PanelcoreInit so the runtime finds them when
  // it starts.
  root.WriteFile(PROJECT_INDEX_FILE,
                 "<?xml version=\"1.0\"?><project><symbdef num=\"1\" path=\"/var/setting/hmi/s.xml\"/></project>");
  root.WriteFile("/var/setting/hmi/s.xml",
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?><symbdef><symbol num=\"5\"><sy3 value=\"Run|Stop\"/>"
                 "</symbol></symbdef>");
  ASSERT_EQ(PanelcoreInit(), 0);
  // "t" has no value; its list lives in the text content.
  HtmlElement *e = Widget({{"t", nullptr, "Low,High*2"}, {"sym", "I3"}, {"notsym", "Idle|Busy"}});
  char buf[64];
  // Text content is split at "," with repeats, so "Low,High*2" gives three items.
  ASSERT_EQ(getWidgetArrayStrText(e, "t", buf, 8, 8), 3);
  EXPECT_EQ(Slots(buf, 8, 3), (std::vector<std::string>{"Low", "High", "High"}));
  // "I3" is resolved through the symbol file loaded by PanelcoreInit and yields that symbol's "|"
  // list.
  ASSERT_EQ(getWidgetArrayStrParam(e, "sym", buf, 8, 8), 2);
  EXPECT_EQ(Slots(buf, 8, 2), (std::vector<std::string>{"Run", "Stop"}));
  // A value without the "I" form is split as written.
  ASSERT_EQ(getWidgetArrayStrParam(e, "notsym", buf, 8, 8), 2);
  EXPECT_EQ(Slots(buf, 8, 2), (std::vector<std::string>{"Idle", "Busy"}));
  EXPECT_EQ(getWidgetArrayStrText(e, "missing", buf, 8, 8), -1);
  PanelcoreCleanUp();
}

TEST_F(WidgetParams, operation_ids) {
  // Only "I" followed by digits gives an id; a bare number, "Ix" or no parameter at all give 0.
  EXPECT_EQ(getWidgetOperationId(Widget({{"opid", "I17"}})), 17);
  EXPECT_EQ(getWidgetOperationId(Widget({{"opid", "17"}})), 0);
  EXPECT_EQ(getWidgetOperationId(Widget({{"opid", "Ix"}})), 0);
  EXPECT_EQ(getWidgetOperationId(Widget({})), 0);
}

}  // namespace
