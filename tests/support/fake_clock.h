// Installs the fake clock for the lifetime of the object.
#pragma once

#include <cstdint>

#include "runtime/platform/seams.h"

namespace paneltest {

class FakeClock {
 public:
  explicit FakeClock(uint64_t monotonicMs = 1000000, int64_t wallMs = 1767225600000LL /* 2026-01-01 */) {
    PanelClockUseFake(1, monotonicMs, wallMs);
  }
  ~FakeClock() { PanelClockUseFake(0, 0, 0); }
  FakeClock(const FakeClock &) = delete;
  FakeClock &operator=(const FakeClock &) = delete;
  void Advance(uint64_t ms) { PanelClockAdvanceMs(ms); }
  uint64_t Now() const { return PanelMonotonicMs(); }
};

}  // namespace paneltest
