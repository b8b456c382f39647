// The clock seam: monotonic milliseconds and wall-clock time, real or fake.
// With the fake clock installed time moves only through PanelClockAdvanceMs.
#include <sys/time.h>
#include <time.h>

#include <cinttypes>
#include <cstdio>

#include <atomic>

#include "runtime/platform/seams.h"

namespace {

// The fake values are read only while this flag is set.
std::atomic<bool> g_fake{false};
std::atomic<uint64_t> g_fakeMonotonicMs{0};
std::atomic<int64_t> g_fakeWallMs{0};

}  // namespace

PANEL_EXTERN_C PANEL_API uint64_t PanelMonotonicMs(void) {
  if (g_fake.load(std::memory_order_acquire)) return g_fakeMonotonicMs.load();
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // For example, tv_sec 5 and tv_nsec 250,000,000 give 5,250.
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}

PANEL_EXTERN_C PANEL_API int64_t PanelWallClockMs(void) {
  if (g_fake.load(std::memory_order_acquire)) return g_fakeWallMs.load();
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

PANEL_EXTERN_C PANEL_API void PanelClockUseFake(int enable, uint64_t monotonicMs, int64_t wallMs) {
  g_fakeMonotonicMs.store(monotonicMs);
  g_fakeWallMs.store(wallMs);
  // Both values are stored before the release store of the flag, so a reader whose acquire load
  // sees the flag also sees them.
  g_fake.store(enable != 0, std::memory_order_release);
}

// Moves both fake clocks by the same amount; readings are unaffected while the real clock is in
// use.
PANEL_EXTERN_C PANEL_API void PanelClockAdvanceMs(uint64_t ms) {
  g_fakeMonotonicMs.fetch_add(ms);
  g_fakeWallMs.fetch_add(static_cast<int64_t>(ms));
}

PANEL_EXTERN_C PANEL_API int PanelClockIsFake(void) { return g_fake.load() ? 1 : 0; }

PANEL_EXTERN_C PANEL_API int PanelSetWallClockMs(int64_t ms) {
  if (g_fake.load(std::memory_order_acquire)) {
    g_fakeWallMs.store(ms);
    return 0;
  }
  PanelCommandHook hook = nullptr;
  void *ctx = nullptr;
  PanelGetCommandHook(&hook, &ctx);
  // The hook receives "settimeofday" with whole seconds only; the milliseconds are dropped.
  if (hook) {
    char text[64];
    snprintf(text, sizeof text, "settimeofday %" PRId64, ms / 1000);
    return hook(ctx, text, nullptr, 0) == 0 ? 0 : -1;
  }
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms / 1000);
  // For example, ms 1,234,567 gives tv_sec 1,234 and tv_usec 567,000.
  tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
  return settimeofday(&tv, nullptr) == 0 ? 0 : -1;
}

PANEL_EXTERN_C PANEL_API void PanelSleepMs(unsigned ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // When interrupted, nanosleep stores the time still left in ts, so each retry sleeps only the
  // remainder.
  while (nanosleep(&ts, &ts) != 0) {
  }
}
