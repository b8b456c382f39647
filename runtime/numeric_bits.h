// Raw element access and defined numeric narrowing, shared by the register
// store and the widget conversions. Header-only so both libraries use it.
//
// Every float-to-integer conversion here is defined for all inputs: NaN
// gives 0, values beyond the target range saturate at its limits.
#pragma once

#include <cmath>
#include <cstring>
#include <limits>

namespace panel {

// Unaligned little-endian element access through memcpy.
template <typename T>
T Load(const void *p) {
  T v;
  memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void Store(void *p, T v) {
  memcpy(p, &v, sizeof v);
}

// Truncation toward zero into the integer's range; NaN gives 0.
template <typename Int>
Int SaturatingTrunc(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
  // hi + 1 is a power of two and exact as a double.
  constexpr double hiPlusOne = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
  if (v <= lo) return std::numeric_limits<Int>::min();
  if (v >= hiPlusOne) return std::numeric_limits<Int>::max();
  return static_cast<Int>(v);
}

// A double as a float; beyond the float range it becomes an infinity.
inline float ToFloat(double v) {
  if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

}  // namespace panel
