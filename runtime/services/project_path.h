// Where a file named by the project index lies: an absolute name is taken
// under PANEL_ROOT, a relative one inside the project folder.
#pragma once

#include <string>

#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"

namespace panel {

inline std::string ProjectFilePath(const char *name) {
  if (!name || !*name) return std::string();
  return RootedPath(name[0] == '/' ? std::string(name) : std::string(PROJECT_FOLDER "/") + name);
}

}  // namespace panel
