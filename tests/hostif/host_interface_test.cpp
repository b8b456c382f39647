// Host interface: record accessors and the test host's operations.
//
// 1. Accessors read the record fields and give neutral values for missing
//    records.
// 2. The host operations answer from the element tables and are recorded.
// 3. The Host* wrappers call through to the host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/hostif/test_host.h"

using paneltest::ParamDef;
using paneltest::TestHost;
using paneltest::WidgetDef;

namespace {

// Each field gets a distinct value so that every accessor below is matched to its own field; the
// three parameters cover value only, text only, and both value and text.
WidgetDef SampleWidget() {
  WidgetDef w;
  w.regAddr = 0x00030064;
  w.bitIndex = 3;
  w.safeAddr = 0xFF000002;
  w.safeValue = -7;
  w.frameNum = 4;
  w.stateNum = 5;
  w.customImage = "lamp.png";
  w.hasFont = true;
  w.font = 0x1234;
  w.textColor = 0x00FF8800;
  w.hasBackground = true;
  w.bkColor = 0x00102030;
  w.params = {{"draw", "9", nullptr}, {"method", nullptr, "sw:3"}, {"caption", "I12", "text"}};
  return w;
}

}  // namespace

TEST(HostRecord, accessors_read_every_named_field) {
  TestHost host;
  int ctxTag = 0;
  HostPage *page = host.AddPage(&ctxTag);
  HtmlElement *e = host.AddWidget(page, SampleWidget());
  EXPECT_EQ(HtmlElementPage(e), page);
  // The script context is reached through the element's page: it is the same &ctxTag that was
  // given to AddPage.
  EXPECT_EQ(HtmlElementScriptContext(e), &ctxTag);
  EXPECT_EQ(HtmlElementRegAddr(e), 0x00030064u);
  EXPECT_EQ(HtmlElementBitIndex(e), 3);
  EXPECT_EQ(HtmlElementSafeAddr(e), 0xFF000002u);
  EXPECT_EQ(HtmlElementSafeValue(e), -7);
  EXPECT_EQ(HtmlElementFrameNum(e), 4);
  EXPECT_EQ(HtmlElementStateNum(e), 5);
  EXPECT_EQ(HtmlElementFont(e), 0x1234u);
  // The second argument is the fallback. It is ignored here because the widget has a font record.
  EXPECT_EQ(HtmlElementTextColor(e, 0), 0x00FF8800u);
  EXPECT_TRUE(HtmlElementHasBackground(e));
  EXPECT_EQ(HtmlElementBkColor(e, 0), 0x00102030u);
}

// With neither hasFont nor hasBackground set, AddWidget leaves the style pointer null. The font
// accessor then gives 0 and the colour accessors hand back their fallback argument, e.g. 0xABCDEF.
TEST(HostRecord, accessors_give_neutral_values_without_records) {
  TestHost host;
  WidgetDef plain;  // no style at all
  HtmlElement *e = host.AddWidget(nullptr, plain);
  EXPECT_EQ(HtmlElementScriptContext(e), nullptr);
  EXPECT_EQ(HtmlElementFont(e), 0u);
  EXPECT_EQ(HtmlElementTextColor(e, 0xABCDEFu), 0xABCDEFu);
  EXPECT_FALSE(HtmlElementHasBackground(e));
  EXPECT_EQ(HtmlElementBkColor(e, 0xFFFFFFu), 0xFFFFFFu);
  // A null element is accepted: its bit index reads as -1, its address as 0 and its script context
  // as null.
  EXPECT_EQ(HtmlElementBitIndex(nullptr), -1);
  EXPECT_EQ(HtmlElementRegAddr(nullptr), 0u);
  EXPECT_EQ(HtmlElementScriptContext(nullptr), nullptr);
}

TEST(HostRecord, address_fields_are_pointer_sized) {
  EXPECT_EQ(sizeof(HtmlElement{}.page), sizeof(void *));
  EXPECT_EQ(sizeof(HtmlElement{}.style), sizeof(void *));
  EXPECT_EQ(sizeof(HostFontRecord{}.font), sizeof(void *));
  EXPECT_EQ(sizeof(HostPage{}.scriptContext), sizeof(void *));
}

// The cases mirror SampleWidget's params. A null expectation means the attribute or text must be
// absent, not an empty string.
TEST(HostOperations, parameters_are_found_by_name_and_read_by_attribute_123) {
  TestHost host;
  HtmlElement *e = host.AddWidget(host.AddPage(nullptr), SampleWidget());
  struct Case {
    const char *name;
    const char *value;  // expected attribute 123, null = absent
    const char *text;   // expected text content, null = absent
  } cases[] = {{"draw", "9", nullptr}, {"method", nullptr, "sw:3"}, {"caption", "I12", "text"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HtmlElement *p = HostGetElementByName(e, c.name);
    ASSERT_NE(p, nullptr);
    const char *v = HostGetAttribute(p, HOST_ATTR_VALUE);
    const char *t = HostGetText(p);
    if (c.value) EXPECT_STREQ(v, c.value); else EXPECT_EQ(v, nullptr);
    if (c.text) EXPECT_STREQ(t, c.text); else EXPECT_EQ(t, nullptr);
  }
  EXPECT_EQ(HostGetElementByName(e, "missing"), nullptr);
  // HostGetParamValue combines the name lookup with the value attribute, so a missing child gives
  // null.
  EXPECT_EQ(HostGetParamValue(e, "missing"), nullptr);
  EXPECT_STREQ(HostGetParamValue(e, "draw"), "9");
  // The custom image is an attribute of the widget itself, not of one of its parameter children.
  EXPECT_STREQ(HostGetAttribute(e, HOST_ATTR_CUSTOM_IMAGE), "lamp.png");
}

TEST(HostOperations, calls_are_recorded_in_order) {
  TestHost host;
  int ctx = 0;
  HtmlElement *e = host.AddWidget(host.AddPage(&ctx), SampleWidget());
  // 1 becomes the EvaluateJavaAttrScript answer and 42 the EvaluateJavaAttrResultScript answer,
  // because no scriptHandler is set.
  host.SetScriptAnswers(1, 42);
  EXPECT_EQ(HostSwitchToPage(7), 7);
  EXPECT_EQ(host.currentPage(), 7);
  EXPECT_EQ(HostShowDialog(9), 9);
  EXPECT_EQ(HostEvaluateScript(HtmlElementScriptContext(e), "f()"), 1);
  EXPECT_EQ(HostEvaluateResultScript(HtmlElementScriptContext(e), "g()", nullptr, nullptr), 42);
  EXPECT_EQ(HostDrawBackground(0x55, e), 0);
  void *buf = mycalloc(16);
  ASSERT_NE(buf, nullptr);
  // The literal holds 17 bytes including its terminator; only the first 16 are compared, so the
  // whole allocation must be zeroed.
  EXPECT_EQ(memcmp(buf, "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), 0);
  free(buf);
  std::vector<std::string> expected = {"switchToPage", "showDlgByMainWindow", "EvaluateJavaAttrScript",
                                       "EvaluateJavaAttrResultScript", "DrawNodeBkgByParent", "mycalloc"};
  EXPECT_EQ(host.ops(), expected);
  auto calls = host.calls();
  // Indexes follow the expected order: 0 is switchToPage, 2 is the first script, 4 is the
  // background draw, whose number holds the hdc value 0x55.
  EXPECT_EQ(calls[0].number, 7);
  EXPECT_EQ(calls[2].text, "f()");
  EXPECT_EQ(calls[4].element, e);
  EXPECT_EQ(calls[4].number, 0x55);
}

TEST(HostOperations, script_handler_decides_the_answers) {
  TestHost host;
  // A set handler takes precedence over SetScriptAnswers for both script operations.
  host.scriptHandler = [](void *, const char *text) { return strcmp(text, "ok") == 0 ? 1 : 0; };
  EXPECT_EQ(HostEvaluateScript(nullptr, "ok"), 1);
  EXPECT_EQ(HostEvaluateScript(nullptr, "bad"), 0);
  EXPECT_EQ(HostEvaluateScript(nullptr, nullptr), 0);  // nothing to run: not passed on
  // Two, not three: the call with null text must not reach EvaluateJavaAttrScript, so it is never
  // recorded.
  EXPECT_EQ(host.Count("EvaluateJavaAttrScript"), 2u);
}
