// Font files of this machine (fonts-dejavu-core, fonts-wqy-microhei) used by
// the font tests directly, without installing them anywhere. Tests that draw
// through the window system install them under their temporary root instead
// (tests/support/font_root.h).
#pragma once

#include "tests/support/font_root.h"

namespace fonttest {
constexpr const char *kDejaVu = paneltest::kDejaVuSansFile;
constexpr const char *kWqy = paneltest::kWqyMicroHeiFile;
}  // namespace fonttest
