// Starting a program of this build as a child process of a test.
#pragma once

#include <string>
#include <vector>

namespace paneltest {

// The argument vector that starts argv[0] with its arguments. In a cross
// build whose tests run under an emulator (PANEL_TEST_EMULATOR, set by the
// build for every test), a program from the build tree (under PANEL_BUILD_DIR)
// is started through that emulator; host programs start as they are.
std::vector<std::string> ChildArgv(std::vector<std::string> argv);

// The source tree (PANEL_SOURCE_DIR, set by the build for every test; "."
// without it).
std::string SourceDir();

}  // namespace paneltest
