// Lays a project folder out under a scratch root the way the panel holds it,
// and checks the project before anything starts.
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

// Checks resource.xml and every page it names, copies the project to
// <root>/var/setting/hmi/, patches relative plug-in names in the device
// table, installs the fonts, writes the widget address map. Returns the
// pages (number order); on failure an empty vector and *error naming the
// file and the problem.
std::vector<std::unique_ptr<SimPage>> LayOutProject(const LayoutOptions &opt, std::string *error);

}  // namespace panelsim
