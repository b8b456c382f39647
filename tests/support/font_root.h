// The window system's fonts under a test's temporary PANEL_ROOT, placed
// with the file names scripts/install-fonts.sh gives them, so that text
// drawn in tests uses the same faces and paths as on the panel.
#pragma once

#include <string>

#include "tests/support/temp_root.h"

namespace paneltest {

// The Debian font files of this machine the install step copies from.
constexpr const char *kDejaVuSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char *kWqyMicroHeiFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Where the window system opens them (below PANEL_ROOT).
constexpr const char *kAsciiFontPath = "/usr/share/VID_AR/fonts/REFSAN.TTF";
constexpr const char *kCjkFontPath = "/usr/share/VID_AR/fonts/wqy-microhei.ttc";

// Links both fonts into root under their panel names (links, not copies:
// the root is thrown away after the test). False, with the reason in
// *error (may be null), when a font of this machine is missing.
bool InstallFonts(const TempRoot &root, std::string *error = nullptr);

}  // namespace paneltest
