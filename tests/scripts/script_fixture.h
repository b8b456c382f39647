// A started runtime (register store, work thread stopped) and the runtime's
// script engine created by the test, with helpers to run a snippet and read
// its result back through a register or a global variable.
#pragma once

#include <duktape.h>
#include <gtest/gtest.h>

#include <string>

#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "runtime/services/script_engine.h"
#include "runtime/work_thread.h"
#include "tests/support/temp_root.h"

namespace paneltest {

class ScriptTest : public ::testing::Test {
 protected:
  // Sections of the project index (none by default) and files they name.
  virtual std::string ProjectSections() { return ""; }

  static int IdleStep() { return 0; }
  void SetUp() override {
    static const HmiWorkStep kIdle[] = {{"idle", IdleStep}};
    PanelSetWorkCycleSteps(kIdle, 1);  // the test runs the services itself
    root_.WriteFile(PROJECT_INDEX_FILE, "<?xml version=\"1.0\"?><project>" + ProjectSections() + "</project>");
    ASSERT_EQ(PanelcoreInit(), 0);
    HMIStop();
    ASSERT_EQ(HMIScriptInit(), 0);
    HMIScriptClearTimers();
  }
  void TearDown() override {
    HMIScriptClearTimers();
    HMIScriptUninit();
    HMIScriptSetTimeLimit(SCRIPT_TIME_LIMIT_MS);
    PanelcoreCleanUp();
    PanelSetWorkCycleSteps(nullptr, 0);
  }
  int Run(const std::string &code) { return HMIEvaluateJavaAttrScript(code.c_str()); }
  // The text of `expr` evaluated in the engine, via a 4X string register.
  std::string Eval(const std::string &expr) {
    std::string code = "Hmiregs.SetReg(0, 11, 5000, String(" + expr + "));";
    memset(text_, 0, sizeof text_);
    SetRegisterValue(HmiMakeAddress(0, LOCAL_4X_STRING, 5000), 200, text_, 200);
    if (Run(code) != 0) return "<error>";
    GetRegisterValue(HmiMakeAddress(0, LOCAL_4X_STRING, 5000), 199, text_, 199);
    return text_;
  }

  TempRoot root_;
  char text_[200] = {0};
};

}  // namespace paneltest
