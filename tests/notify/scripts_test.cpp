// Widget scripts through the host operations.
//   1. Texts with page commands and plain scripts -> host calls and results,
//      for each of the four runners.
//   2. Parameters pasted into a call: every operator text arrives as one
//      literal. Oracle: a real script engine (duktape) evaluates the built call
//      with a function that returns its argument, which must equal the text.
//   3. A call text that would pass 254 bytes is refused, not cut.
#include <duktape.h>
#include <gtest/gtest.h>

#include <string>

#include "runtime/page_dialogs.h"
#include "runtime/registers.h"
#include "tests/hostif/test_host.h"

namespace {

using paneltest::TestHost;
using paneltest::WidgetDef;

struct ScriptCaseDef {
  const char *text;       // the widget's "method" text (null: no parameter)
  int ran;                // host's answer to EvaluateJavaAttrScript
  int plainResult;        // runWidgetJavascriptFunction
  int resultResult;       // runWidgetResultJavascript (script result 42)
  int gestureResult;      // runGestureJavascriptFunction
  const char *hostOps;    // host operations seen by runWidgetJavascriptFunction
  int closeRequestPage;   // 3X 9,800 + page set to 143 (0: none)
};

const ScriptCaseDef kCases[] = {
    {"sw:12", 1, 12, 0, 12, "switchToPage", 0},
    {"closedlg:7", 1, 0, 0, 0, "", 7},
    {"setValue(3)", 1, 0, 42, 0, "EvaluateJavaAttrScript", 0},
    {"broken(", 0, -1, 42, 0, "EvaluateJavaAttrScript", 0},
    {nullptr, 1, -1, -1, -1, "", 0},
};

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(0, InitLocalModbus()); }
  void TearDown() override { DestoryLocalModbus(); }
  HtmlElement *Widget(const char *method) {
    WidgetDef d;
    if (method) d.params.push_back({"method", nullptr, method});
    d.params.push_back({"draw", "7", nullptr});
    return host_.AddWidget(host_.AddPage(&ctx_), d);
  }
  TestHost host_;
  int ctx_ = 0;
};

TEST_F(ScriptTest, CommandsAndScriptsReachTheHost) {
  for (const ScriptCaseDef &c : kCases) {
    HtmlElement *w = Widget(c.text);
    host_.SetScriptAnswers(c.ran, 42);
    for (int p : {7}) SetLocal3X16Register(DIALOG_STATE_BASE + p, 0);
    host_.ClearCalls();
    EXPECT_EQ(c.plainResult, runWidgetJavascriptFunction(w, "method")) << (c.text ? c.text : "null");
    std::string ops;
    for (const std::string &op : host_.ops())
      if (op != "htmlGetElementsByName" && op != "GetDOMNodeTextChild") ops += (ops.empty() ? "" : ",") + op;
    EXPECT_EQ(c.hostOps, ops) << (c.text ? c.text : "null");
    if (c.closeRequestPage) {
      EXPECT_EQ(DIALOG_STATE_CLOSE, GetLocal3X16Register(DIALOG_STATE_BASE + c.closeRequestPage));
    }
    EXPECT_EQ(c.resultResult, runWidgetResultJavascript(w, "method", nullptr, nullptr)) << (c.text ? c.text : "null");
    EXPECT_EQ(c.gestureResult, runGestureJavascriptFunction(c.text)) << (c.text ? c.text : "null");
    EXPECT_EQ(7, getWidgetDrawMode(w));
  }
  EXPECT_EQ(12, g_DialogPageIDStack[0]) << "a page switch leaves its page in the bottom slot";
}

// Evaluates text with f(x) returning x as a string; "<error>" when it fails.
std::string Oracle(const std::string &call) {
  duk_context *ctx = duk_create_heap_default();
  std::string out;
  duk_eval_string_noresult(ctx, "function f(x) { return String(x); }");
  if (duk_peval_lstring(ctx, call.data(), call.size()) != 0) {
    out = "<error>";
  } else {
    out = duk_safe_to_string(ctx, -1);
  }
  duk_destroy_heap(ctx);
  return out;
}

TEST_F(ScriptTest, AParameterIsAlwaysOneLiteral) {
  std::string seen;
  host_.scriptHandler = [&seen](void *, const char *text) {
    seen = text;
    return 1;
  };
  HtmlElement *w = Widget("f(old, args)");
  const char *params[] = {"12.500000", "-3", "1e5", "abc", "a\"); evil(\"", "it's", "back\\slash",
                          "line\nbreak", "\xE4\xB8\xAD\xE6\x96\x87", "ls\xE2\x80\xA8sep", "0x10", "1;2", "", "-",
                          "+.5"};
  for (const char *p : params) {
    seen.clear();
    ASSERT_EQ(0, runWidgetStrParamJavascript(w, "method", p)) << p;
    EXPECT_EQ(0u, seen.find("f(")) << seen;
    std::string want = p;
    // Decimal numbers pass as numbers; the engine prints them its own way.
    if (std::string(p) == "12.500000") want = "12.5";
    if (std::string(p) == "1e5") want = "100000";
    if (std::string(p) == "+.5") want = "0.5";
    EXPECT_EQ(want, Oracle(seen)) << "built: " << seen;
  }
}

TEST_F(ScriptTest, RefusesWhatCannotBeBuiltWhole) {
  HtmlElement *w = Widget("f(");
  EXPECT_EQ(-1, runWidgetStrParamJavascript(w, "method", std::string(250, 'x').c_str()));
  EXPECT_EQ(0, runWidgetStrParamJavascript(w, "method", std::string(200, 'x').c_str()));
  EXPECT_EQ(-1, runWidgetStrParamJavascript(Widget("noparen"), "method", "1"));
  EXPECT_EQ(-1, runWidgetStrParamJavascript(Widget(nullptr), "method", "1"));
}

}  // namespace
