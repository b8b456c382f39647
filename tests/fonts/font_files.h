// Font files of this machine (fonts-dejavu-core, fonts-wqy-microhei) used by
// the font tests directly, without installing them anywhere.
#pragma once

namespace fonttest {
constexpr const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char *kWqy = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
}  // namespace fonttest
