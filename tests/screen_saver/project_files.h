// A started runtime in a temporary root whose project index names the
// gesture and screen-saver files written by the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "tests/support/temp_root.h"

namespace paneltest {

class ProjectRuntime {
 public:
  // Writes the index naming both files (relative to the project folder),
  // the files themselves, and starts the runtime with the work thread
  // stopped.
  void Start(const std::string &gestureXml, const std::string &saverXml) {
    root_.WriteFile(PROJECT_INDEX_FILE,
                    "<?xml version=\"1.0\" encoding=\"utf-8\"?><project>"
                    "<gesturedef path=\"gesture.xml\"/><screensaver path=\"saver.xml\"/></project>");
    if (!gestureXml.empty()) root_.WriteFile(PROJECT_FOLDER "/gesture.xml", gestureXml);
    if (!saverXml.empty()) root_.WriteFile(PROJECT_FOLDER "/saver.xml", saverXml);
    ASSERT_EQ(0, PanelcoreInit());
    HMIStop();
    started_ = true;
  }
  void Stop() {
    if (started_) PanelcoreCleanUp();
    started_ = false;
  }
  ~ProjectRuntime() { Stop(); }
  const TempRoot &root() const { return root_; }

 private:
  TempRoot root_;
  bool started_ = false;
};

}  // namespace paneltest
