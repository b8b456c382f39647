// Simulated bus device plug-in: holding registers and coils kept in memory,
// some of which move on every poll (a ramp, a sine, a toggling coil) so a
// page can show a live process without hardware.
//
// Owns one record per device; never touches a serial port or the network.
// Each device registers on the bus named in its record and unregisters
// itself when destroyed.
#include "plugins/simdevice/sim_device.h"

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// One record per HMIInitDevice call. Its address is the opaque handle h that the runtime passes
// back, and Dev casts it back.
struct SimDevice {
  int index = 0;                          // device number in the table
  int bus = 0;                            // bus it registered on
  int mode = 0;                           // registration mode
  // Set only when bus registration returned 0. HMIDestoryDevice unregisters only when this is
  // true.
  bool onBus = false;                     // registered
  uint32_t status = 0;                    // answer to type 127
  RuntimeCallbacks *callbacks = nullptr;  // runtime's table
  std::mutex mutex;                       // guards the values and stats
  uint16_t holding[SIM_HOLDING_COUNT] = {};
  uint8_t coils[SIM_COIL_COUNT] = {};
  SimDeviceStatsRecord stats = {};
};

// Lock order is this table lock first, then a device mutex (SimDeviceStats). No path takes the two
// the other way round.
std::mutex g_devicesMutex;
// Initialising an index twice replaces the entry. The older device stays alive until destroyed but
// is no longer found by index.
std::map<int, SimDevice *> g_devices;  // by device index

SimDevice *Dev(uintptr_t h) { return reinterpret_cast<SimDevice *>(h); }

// Little-endian whatever the host: bytes A0 86 01 00 give 100000.
uint32_t ReadU32(const unsigned char *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

int Start(uintptr_t h) {
  std::lock_guard<std::mutex> lock(Dev(h)->mutex);
  ++Dev(h)->stats.starts;
  return 0;
}

int Stop(uintptr_t h) {
  std::lock_guard<std::mutex> lock(Dev(h)->mutex);
  ++Dev(h)->stats.stops;
  return 0;
}

// One step of the simulated process.
int Poll(uintptr_t h, int page) {
  SimDevice *d = Dev(h);
  {
    std::lock_guard<std::mutex> lock(d->mutex);
    // At poll 25, holding[0] is 25 and holding[1] is 500+500·sin(π/2) = 1000. Coil 0 is (25/10)%2
    // = 0. The sine stays within 0..1000 with a period of 100 polls, and holding[0] wraps every
    // 1000 polls.
    uint32_t n = ++d->stats.polls;
    d->stats.lastPage = page;
    d->holding[0] = static_cast<uint16_t>(n % 1000);
    d->holding[1] = static_cast<uint16_t>(std::lround(500.0 + 500.0 * std::sin(2.0 * M_PI * (n % 100) / 100.0)));
    d->holding[2] = static_cast<uint16_t>(n & 0xFFFF);
    d->coils[0] = static_cast<uint8_t>((n / 10) % 2);
  }
  // The notifications run after the lock is released. A callback that reads the values back
  // through HMIGetRegisterValue can then take the same non-recursive mutex.
  if (d->callbacks && d->callbacks->notify_register_changed) {
    d->callbacks->notify_register_changed(d->index, SIM_TYPE_HOLDING, 0, 3);
    d->callbacks->notify_register_changed(d->index, SIM_TYPE_HOLDING, 1, 1);
    d->callbacks->notify_register_changed(d->index, SIM_TYPE_COILS, 0, 1);
  }
  return 0;
}

// The order follows BusDeviceOps: start, stop, poll.
const BusDeviceOps kOps = {Start, Stop, Poll};

// Copies count elements between the device's area and buf; bytes moved.
int Transfer(SimDevice *d, int type, int offset, int count, void *buf, int buflen, bool write) {
  // The extension flag is stripped, so flagged and plain type numbers reach the same area.
  type &= ~DEVICE_EXT_TYPE_FLAG;
  if (offset < 0 || count < 0 || buflen < 0 || !buf) return 0;
  std::lock_guard<std::mutex> lock(d->mutex);
  if (type == DEVICE_STATUS_TYPE) {
    // The status can only be read, as 4 bytes in the host's byte order.
    if (write || buflen < 4) return 0;
    memcpy(buf, &d->status, 4);
    return 4;
  }
  unsigned char *area;
  int elements, size;
  if (type == SIM_TYPE_HOLDING) {
    area = reinterpret_cast<unsigned char *>(d->holding);
    elements = SIM_HOLDING_COUNT;
    size = 2;
  } else if (type == SIM_TYPE_COILS) {
    area = d->coils;
    elements = SIM_COIL_COUNT;
    size = 1;
  } else {
    return 0;
  }
  if (offset >= elements) return 0;
  if (count > elements - offset) count = elements - offset;
  int bytes = count * size;
  // The byte count is cut to whole elements. For holding registers with room for them, count 3
  // with buflen 5 copies 4 bytes, which is two registers.
  if (bytes > buflen) bytes = buflen - buflen % size;
  if (write) memcpy(area + offset * size, buf, static_cast<size_t>(bytes));
  else memcpy(buf, area + offset * size, static_cast<size_t>(bytes));
  return bytes;
}

}  // namespace

#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

SIM_EXPORT uintptr_t HMIInitDevice(int deviceIndex, const unsigned char *record, RuntimeCallbacks *callbacks) {
  if (!record) return 0;
  auto *d = new SimDevice;
  d->index = deviceIndex;
  d->callbacks = callbacks;
  d->bus = record[SIM_RECORD_BUS];
  d->mode = record[SIM_RECORD_MODE];
  d->status = ReadU32(record + SIM_RECORD_STATUS);
  uint32_t periodUs = ReadU32(record + SIM_RECORD_PERIOD_US);
  // A zero period in the record becomes 100000 µs before the bus registration.
  if (periodUs == 0) periodUs = 100000;
  {
    std::lock_guard<std::mutex> lock(g_devicesMutex);
    // The device is listed before bus registration. stats.registered stays 1 when no bus is used,
    // and otherwise holds the registration's return code.
    g_devices[deviceIndex] = d;
  }
  d->stats.registered = 1;
  if (!(record[SIM_RECORD_FLAGS] & SIM_FLAG_NO_BUS) && callbacks && callbacks->RegisterBusDevice) {
    int rc = callbacks->RegisterBusDevice(d->bus, d->mode, reinterpret_cast<uintptr_t>(d), &kOps,
                                          static_cast<int>(periodUs));
    // Only a return code of 0 counts as on the bus. A failed code remains visible in
    // stats.registered.
    d->onBus = rc == 0;
    std::lock_guard<std::mutex> lock(d->mutex);
    d->stats.registered = rc;
  }
  return reinterpret_cast<uintptr_t>(d);
}

SIM_EXPORT int HMIGetRegisterValue(uintptr_t h, int type, int offset, int count, void *buf, int buflen) {
  return h ? Transfer(Dev(h), type, offset, count, buf, buflen, false) : 0;
}

SIM_EXPORT int HMISetRegisterValue(uintptr_t h, int type, int offset, int count, const void *buf, int buflen) {
  return h ? Transfer(Dev(h), type, offset, count, const_cast<void *>(buf), buflen, true) : 0;
}

// Block registration is accepted and ignored; every register is always readable.
SIM_EXPORT int HMIAddBlkRegister(uintptr_t, int, int, int) { return 0; }
SIM_EXPORT int HMIRemoveBlkRegister(uintptr_t, int, int, int) { return 0; }

SIM_EXPORT int HMIDestoryDevice(uintptr_t h) {
  SimDevice *d = Dev(h);
  if (!d) return -1;
  if (d->onBus && d->callbacks && d->callbacks->UnRegisterBusDevice)
    d->callbacks->UnRegisterBusDevice(d->bus, d->mode, h);
  {
    std::lock_guard<std::mutex> lock(g_devicesMutex);
    auto it = g_devices.find(d->index);
    // The entry is erased only if it still points at this device. Destroying an older device whose
    // index was reused leaves the newer one listed.
    if (it != g_devices.end() && it->second == d) g_devices.erase(it);
  }
  delete d;
  return 0;
}

SIM_EXPORT int SimDeviceStats(int deviceIndex, SimDeviceStatsRecord *out) {
  std::lock_guard<std::mutex> lock(g_devicesMutex);
  auto it = g_devices.find(deviceIndex);
  if (it == g_devices.end() || !out) return -1;
  // The table lock stays held while the device lock is taken. HMIDestoryDevice needs that table
  // lock to unlist the device before deleting it, so the device cannot be freed between the find
  // and the copy.
  std::lock_guard<std::mutex> devLock(it->second->mutex);
  *out = it->second->stats;
  return 0;
}

// This counts table entries, not bus registrations. A device replaced under the same index is not
// counted.
SIM_EXPORT int SimDeviceLiveCount(void) {
  std::lock_guard<std::mutex> lock(g_devicesMutex);
  return static_cast<int>(g_devices.size());
}
