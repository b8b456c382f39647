// Test plug-in whose destroy function takes a while (the delay is set by
// the test) and which counts what reaches each device: destroy calls and
// register calls that arrive once its destroy has begun. The records live
// in static storage, so a late call is counted instead of touching freed
// memory, and the counters survive as long as the test holds the library.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "runtime/bus_plugin.h"

namespace {

constexpr int kDevices = 255;

struct Device {
  std::atomic<int> live{0};        // 1 from init to the start of destroy
  std::atomic<int> destroys{0};    // destroy calls
  std::atomic<int> lateCalls{0};   // register calls after destroy began
  std::atomic<int> calls{0};       // register calls while live
};

Device g_devices[kDevices];
std::atomic<int> g_destroyDelayMs{0};

Device *Dev(uintptr_t h) {
  auto *d = reinterpret_cast<Device *>(h);
  return d >= g_devices && d < g_devices + kDevices ? d : nullptr;
}

int Access(uintptr_t h, void *buf, int buflen) {
  Device *d = Dev(h);
  if (!d) return 0;
  if (!d->live.load()) {
    ++d->lateCalls;
    return 0;
  }
  ++d->calls;
  if (buf && buflen >= 2) memset(buf, 0x5A, 2);
  return buflen >= 2 ? 2 : 0;
}

}  // namespace

#define SLOW_EXPORT extern "C" __attribute__((visibility("default")))

SLOW_EXPORT uintptr_t HMIInitDevice(int deviceIndex, const unsigned char *, RuntimeCallbacks *) {
  if (deviceIndex < 1 || deviceIndex >= kDevices) return 0;
  Device &d = g_devices[deviceIndex];
  d.live = 1;
  return reinterpret_cast<uintptr_t>(&d);
}

SLOW_EXPORT int HMIGetRegisterValue(uintptr_t h, int, int, int, void *buf, int buflen) {
  return Access(h, buf, buflen);
}

SLOW_EXPORT int HMISetRegisterValue(uintptr_t h, int, int, int, const void *, int buflen) {
  return Access(h, nullptr, buflen);
}

SLOW_EXPORT int HMIDestoryDevice(uintptr_t h) {
  Device *d = Dev(h);
  if (!d) return -1;
  d->live = 0;
  ++d->destroys;
  std::this_thread::sleep_for(std::chrono::milliseconds(g_destroyDelayMs.load()));
  return 0;
}

/* Test controls. */
SLOW_EXPORT void SlowDestroySetDelayMs(int ms) { g_destroyDelayMs = ms; }
SLOW_EXPORT void SlowDestroyReset(void) {
  for (Device &d : g_devices) {
    d.live = 0;
    d.destroys = 0;
    d.lateCalls = 0;
    d.calls = 0;
  }
}
/* out: destroy calls, late calls, live calls of device dev. */
SLOW_EXPORT int SlowDestroyCounts(int dev, int out[3]) {
  if (dev < 1 || dev >= kDevices || !out) return -1;
  out[0] = g_devices[dev].destroys;
  out[1] = g_devices[dev].lateCalls;
  out[2] = g_devices[dev].calls;
  return 0;
}
