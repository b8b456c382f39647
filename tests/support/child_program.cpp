// Prefixes the emulator to build-tree programs in cross builds. Owns nothing
// else: starting and reaping the child is the caller's.
#include "tests/support/child_program.h"

#include <stdlib.h>

namespace paneltest {

std::vector<std::string> ChildArgv(std::vector<std::string> argv) {
  const char *emulator = getenv("PANEL_TEST_EMULATOR");
  const char *build = getenv("PANEL_BUILD_DIR");
  if (argv.empty() || !emulator || !*emulator || !build || !*build) return argv;
  std::string prefix = std::string(build) + "/";
  if (argv[0].compare(0, prefix.size(), prefix) != 0) return argv;
  argv.insert(argv.begin(), emulator);
  return argv;
}

std::string SourceDir() {
  const char *dir = getenv("PANEL_SOURCE_DIR");
  return dir ? dir : ".";
}

}  // namespace paneltest
