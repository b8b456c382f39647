// Pen styles shared by the dynamic drawing and the data group: 0 solid,
// 1 dashes, 2 dots, 3 dash-dot, 4 dash-dot-dot, 5 and above solid with a
// width of style - 3 (at most 19).
#pragma once

#include <stdint.h>

#include <algorithm>

namespace interactive {

struct PenStyle {
  uint32_t dashMask;  // 0 solid
  int width;
};

inline PenStyle PenFromStyle(int style) {
  switch (style) {
    case 1: return {0x0FFF0FFFu, 1};
    case 2: return {0x55555555u, 1};
    case 3: return {0xAFFFAFFFu, 1};
    case 4: return {0x22FF22FFu, 1};
    default: return {0u, style >= 5 ? std::min(style - 3, 19) : 1};
  }
}

}  // namespace interactive
