// Lays a checked project folder out under a scratch root the way the panel
// holds it, with the widget address map of its pages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "simulator/page_model.h"

namespace panelsim {

struct LayoutOptions {
  std::string projectDir;  // the project folder given on the command line
  std::string root;        // PANEL_ROOT to fill
  std::string libDir;      // where the built plug-ins are (for relative device library names)
  std::string resourceDir; // the window system's built resources (empty: <libDir>/../share/VID_AR)
};

// Copies a checked project (LoadProject) to <root>/var/setting/hmi/, patches
// relative plug-in names in the device table, installs the fonts and the
// window system's resources, writes the widget address map of the pages.
// False with *error naming the file and the problem.
bool LayOutProject(const LayoutOptions &opt, const std::vector<std::unique_ptr<SimPage>> &pages, std::string *error);

// The widget address map of the pages: per widget its regAddr, its safeAddr
// and every address its class follows (HmiWidgetFollowedParams).
std::string BuildWidgetAddrMap(const std::vector<std::unique_ptr<SimPage>> &pages);

}  // namespace panelsim
