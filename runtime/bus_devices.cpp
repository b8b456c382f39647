// Bus devices: the device table file, the plug-ins serving devices 1-254,
// the callback table handed to them, and the fifteen bus threads that poll
// the devices registered on each bus.
//
// Owns: the device records, the device function table, the callback table,
// the bus lists and bus threads. Never cancels a thread: a bus thread is
// told to stop through its running flag, woken and joined; a library is
// closed only after every thread that could run its code has been joined.
//
// Bus state (per bus):
//
//     idle --first registration--> running --first node removed--> idle
//                                     |   (remaining nodes: restarted)
//                                     +------ StopAllBuses ------> idle
//
// Invariants:
//  1. A node is linked into and unlinked from a bus list only under that
//     bus's mutex; the bus thread holds the same mutex while it polls, so
//     a poll never meets a half-linked or freed node.
//  2. A node unlinked on its own bus thread (from inside a poll) is freed
//     after that poll cycle, never during it.
//  3. The device table is changed only under the writer side of
//     g_tableLock; plug-in calls from other threads hold the reader side.
//  4. Bus numbers outside 0-14 and device numbers outside 1-254 are refused.
//  5. Loading and unloading the table have one owner at a time
//     (g_ownerMutex): a stop from the Modbus thread and the host's clean-up
//     never interleave. A stop first takes every device out of the table
//     (under the writer lock, so calls already inside a plug-in finish
//     first and later calls find no device), then destroys each taken
//     device exactly once, then closes the libraries after every bus
//     thread is joined. Stopping what is already stopped does nothing.
#include "runtime/bus_devices.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "runtime/local_image.h"
#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"
#include "runtime/services/service_hooks.h"
#include "runtime/work_thread.h"

PANEL_API int gDeviceNodeNumber = 0;  // declared extern "C" in panelcore.h

namespace {

constexpr int kMaxDevices = 255;  // devices 0-254; 255 is the recipe pseudo-device

/* One entry of the device function table. */
struct DeviceFuncs {
  void *library = nullptr;          // dlopen handle, own or borrowed
  unsigned flags = 0;               // bit 0: library borrowed, never closed here
  uintptr_t deviceHandle = 0;       // HMIInitDevice result; 0 = unusable
  HMIInitDeviceFn init = nullptr;
  HMIGetRegisterValuePluginFn get = nullptr;
  HMISetRegisterValuePluginFn set = nullptr;
  HMIAddBlkRegisterFn addBlk = nullptr;     // kept, never called
  HMIRemoveBlkRegisterFn removeBlk = nullptr; // kept, never called
  HMIDestoryDeviceFn destroy = nullptr;
};
constexpr unsigned kBorrowed = 0x1;

std::shared_mutex g_tableLock;                 // invariant 3
std::mutex g_ownerMutex;                       // invariant 5
thread_local bool t_owning = false;            // this thread is loading or unloading the table
std::vector<unsigned char> g_records;          // gDeviceNodeInfos: all records, back to back
std::vector<DeviceFuncs> g_funcs;              // gDeviceNodeFuncs: one per record
RuntimeCallbacks *g_callbacks = nullptr;       // gRegistCallback
bool g_loaded = false;                         // device records loaded

PanelPluginOpenFn g_open = nullptr;
PanelPluginCloseFn g_close = nullptr;

void *OpenLibrary(const char *path) {
  if (g_open) return g_open(path);
  void *h = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
  if (!h) fprintf(stderr, "\nWarning: cannot load device plug-in %s: %s\n", path, dlerror());
  return h;
}
void CloseLibrary(void *h) {
  if (!h) return;
  if (g_close) g_close(h);
  else dlclose(h);
}
void *Symbol(void *lib, const char *name) { return dlsym(lib, name); }

const unsigned char *Record(int dev) { return g_records.data() + static_cast<size_t>(dev) * DEVICE_RECORD_BYTES; }

// The plug-in path of a record, or "" when the field holds no terminated text.
std::string RecordLibraryPath(int dev) {
  const char *field = reinterpret_cast<const char *>(Record(dev) + DEVICE_RECORD_LIBPATH);
  const void *nul = memchr(field, '\0', DEVICE_RECORD_LIBPATH_BYTES);
  if (!nul) {
    fprintf(stderr, "\nError: %s: device %d: plug-in path is not terminated; device skipped\n",
            DEVICE_TABLE_FILE, dev);
    return std::string();
  }
  return std::string(field);
}

int RecordTypeCount(int dev) {
  int n = Record(dev)[DEVICE_RECORD_TYPECOUNT];
  return n > DEVICE_MAX_TYPES ? DEVICE_MAX_TYPES : n;
}

/* ---- Buses ---------------------------------------------------------------- */

struct BusDeviceNode {
  uintptr_t deviceHandle = 0;       // plug-in's device handle
  int bus = 0;                      // 0-14
  int mode = 0;                     // < 2 exclusive, >= 2 shared
  const BusDeviceOps *ops = nullptr; // plug-in's operations (not owned)
  int periodUs = 0;                 // poll period in microseconds
  BusDeviceNode *next = nullptr;    // next node on the bus
};

struct Bus {
  std::recursive_mutex mutex;               // held while polling and while linking (invariant 1)
  BusDeviceNode *head = nullptr;            // hmiBusList
  std::vector<BusDeviceNode *> graveyard;   // unlinked on the bus thread; freed after the cycle (invariant 2)
  pthread_t thread{};                       // valid while threadStarted
  bool threadStarted = false;
  std::atomic<bool> running{false};         // cleared to stop the thread
  bool skipStart = false;                   // restart after a first-node removal: no start call
  int periodUs = 0;                         // period of the node that started the thread
  std::mutex wakeMutex;                     // sleeping between cycles
  std::condition_variable wake;
};

Bus g_buses[HMI_BUS_COUNT];
thread_local int t_busOfThread = -1;  // bus number on a bus thread

bool ValidBus(int bus) { return bus >= 0 && bus < HMI_BUS_COUNT; }

void *BusThread(void *arg) {
  Bus &b = g_buses[reinterpret_cast<intptr_t>(arg)];
  t_busOfThread = static_cast<int>(reinterpret_cast<intptr_t>(arg));
  {
    std::lock_guard<std::recursive_mutex> lock(b.mutex);
    if (!b.skipStart && b.head && b.head->ops && b.head->ops->start) b.head->ops->start(b.head->deviceHandle);
  }
  while (b.running.load(std::memory_order_acquire)) {
    uint64_t start = PanelMonotonicMs();
    {
      std::lock_guard<std::recursive_mutex> lock(b.mutex);
      int page = GetCurrentHMIPage();
      for (BusDeviceNode *n = b.head; n; n = n->next)
        if (n->ops && n->ops->poll) n->ops->poll(n->deviceHandle, page);
      for (BusDeviceNode *dead : b.graveyard) delete dead;
      b.graveyard.clear();
    }
    uint64_t periodMs = static_cast<uint64_t>(b.periodUs > 0 ? b.periodUs : 0) / 1000;
    uint64_t elapsed = PanelMonotonicMs() - start;
    std::unique_lock<std::mutex> lock(b.wakeMutex);
    if (elapsed < periodMs && b.running.load(std::memory_order_acquire))
      b.wake.wait_for(lock, std::chrono::milliseconds(periodMs - elapsed),
                      [&] { return !b.running.load(std::memory_order_acquire); });
  }
  return nullptr;
}

// Starts the bus thread (the bus's list must be non-empty).
int StartBus(int bus, bool skipStart) {
  Bus &b = g_buses[bus];
  b.periodUs = b.head ? b.head->periodUs : 0;
  b.skipStart = skipStart;
  b.running.store(true, std::memory_order_release);
  char name[16];
  snprintf(name, sizeof name, "hmibus%d", bus);
  static const int kBusPriority = sched_get_priority_max(SCHED_FIFO) - 1;
  if (PanelStartThread(&b.thread, name, kBusPriority, BusThread, reinterpret_cast<void *>(static_cast<intptr_t>(bus))) != 0) {
    b.running.store(false);
    return -1;
  }
  b.threadStarted = true;
  return 0;
}

// Clears the running flag, wakes and joins the bus thread.
void JoinBus(Bus &b) {
  {
    std::lock_guard<std::mutex> lock(b.wakeMutex);
    b.running.store(false, std::memory_order_release);
  }
  b.wake.notify_all();
  if (b.threadStarted) {
    pthread_join(b.thread, nullptr);
    b.threadStarted = false;
  }
}

}  // namespace

/* ---- Registration callbacks ---------------------------------------------- */

PANEL_EXTERN_C PANEL_API int RegisterBusDevice(int bus, int mode, uintptr_t deviceHandle, const BusDeviceOps *ops,
                                               int periodUs) {
  if (!ValidBus(bus)) {
    fprintf(stderr, "\nError: RegisterBusDevice: bus %d outside 0-%d\n", bus, HMI_BUS_COUNT - 1);
    return -1;
  }
  Bus &b = g_buses[bus];
  BusDeviceNode *added = nullptr;
  bool startThread = false;
  {
    std::lock_guard<std::recursive_mutex> lock(b.mutex);
    if (mode < BUS_MODE_SHARED) {
      if (b.head) {
        // The bus belongs to another device: the registration is refused.
        fprintf(stderr, "\nWarning: RegisterBusDevice: bus %d already claimed; registration ignored\n", bus);
        return -1;
      }
    } else {
      BusDeviceNode *last = nullptr;
      for (BusDeviceNode *n = b.head; n; n = n->next) {
        if (n->mode != mode) {
          fprintf(stderr, "\nWarning: RegisterBusDevice: bus %d runs mode %d, not %d\n", bus, n->mode, mode);
          return -1;
        }
        if (n->deviceHandle == deviceHandle) {
          n->ops = ops;  // update in place
          n->periodUs = periodUs;
          return 0;
        }
        last = n;
      }
      added = new BusDeviceNode{deviceHandle, bus, mode, ops, periodUs, nullptr};
      if (last) {
        last->next = added;
        if (b.running.load() && ops && ops->start) ops->start(deviceHandle);
        return 0;
      }
    }
    if (!added) added = new BusDeviceNode{deviceHandle, bus, mode, ops, periodUs, nullptr};
    b.head = added;
    startThread = !b.threadStarted;
  }
  if (startThread && StartBus(bus, false) != 0) {
    std::lock_guard<std::recursive_mutex> lock(b.mutex);
    if (b.head == added) b.head = nullptr;
    delete added;
    return -1;
  }
  return 0;
}

PANEL_EXTERN_C PANEL_API int UnRegisterBusDevice(int bus, int mode, uintptr_t deviceHandle) {
  if (!ValidBus(bus)) {
    fprintf(stderr, "\nError: UnRegisterBusDevice: bus %d outside 0-%d\n", bus, HMI_BUS_COUNT - 1);
    return -1;
  }
  Bus &b = g_buses[bus];
  BusDeviceNode *first = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(b.mutex);
    BusDeviceNode *prev = nullptr;
    BusDeviceNode *n = b.head;
    while (n && !(n->mode == mode && n->deviceHandle == deviceHandle)) {
      prev = n;
      n = n->next;
    }
    if (!n) return 0;
    if (prev) {
      prev->next = n->next;  // later node: unlinked and freed without a stop call
      if (t_busOfThread == bus) b.graveyard.push_back(n);
      else delete n;
      return 0;
    }
    if (t_busOfThread == bus) {
      fprintf(stderr, "\nError: UnRegisterBusDevice: bus %d cannot stop itself from its own thread\n", bus);
      return -1;
    }
    first = n;
  }
  // The first node stops the bus: join first, then unlink and free.
  JoinBus(b);
  bool restart = false;
  {
    std::lock_guard<std::recursive_mutex> lock(b.mutex);
    b.head = first->next;
    for (BusDeviceNode *dead : b.graveyard) delete dead;
    b.graveyard.clear();
    restart = b.head != nullptr;
  }
  if (first->ops && first->ops->stop) first->ops->stop(first->deviceHandle);
  delete first;
  // Devices still sharing the bus keep being polled (already started).
  if (restart) StartBus(bus, true);
  return 0;
}

void StopAllBuses(bool callStop) {
  for (int i = 0; i < HMI_BUS_COUNT; ++i) {
    Bus &b = g_buses[i];
    JoinBus(b);
    std::lock_guard<std::recursive_mutex> lock(b.mutex);
    BusDeviceNode *n = b.head;
    b.head = nullptr;
    if (callStop && n && n->ops && n->ops->stop) n->ops->stop(n->deviceHandle);
    while (n) {
      BusDeviceNode *next = n->next;
      delete n;
      n = next;
    }
    for (BusDeviceNode *dead : b.graveyard) delete dead;
    b.graveyard.clear();
  }
}

bool OnBusThread(void) { return t_busOfThread >= 0; }

/* ---- Device table ----------------------------------------------------------- */

PANEL_EXTERN_C PANEL_API void PanelSetPluginLoader(PanelPluginOpenFn open, PanelPluginCloseFn close) {
  g_open = open;
  g_close = close;
}

PANEL_EXTERN_C PANEL_API void *findSharePlugin(const char *path) {
  if (!path) return nullptr;
  std::shared_lock<std::shared_mutex> lock(g_tableLock);
  for (int i = 1; i < static_cast<int>(g_funcs.size()); ++i)
    if (g_funcs[i].library && RecordLibraryPath(i) == path) return g_funcs[i].library;
  return nullptr;
}

namespace {

// Loads device dev's plug-in and initialises the device. Runs without the
// table lock: HMIInitDevice may register bus devices whose threads already
// call back into the runtime.
DeviceFuncs LoadDevice(int dev) {
  DeviceFuncs f;
  std::string path = RecordLibraryPath(dev);
  if (path.empty()) return f;
  f.library = OpenLibrary(path.c_str());
  if (!f.library) {
    f.library = findSharePlugin(path.c_str());
    if (!f.library) return f;
    f.flags |= kBorrowed;
  }
  f.init = reinterpret_cast<HMIInitDeviceFn>(Symbol(f.library, "HMIInitDevice"));
  f.get = reinterpret_cast<HMIGetRegisterValuePluginFn>(Symbol(f.library, "HMIGetRegisterValue"));
  f.set = reinterpret_cast<HMISetRegisterValuePluginFn>(Symbol(f.library, "HMISetRegisterValue"));
  f.addBlk = reinterpret_cast<HMIAddBlkRegisterFn>(Symbol(f.library, "HMIAddBlkRegister"));
  f.removeBlk = reinterpret_cast<HMIRemoveBlkRegisterFn>(Symbol(f.library, "HMIRemoveBlkRegister"));
  f.destroy = reinterpret_cast<HMIDestoryDeviceFn>(Symbol(f.library, "HMIDestoryDevice"));
  if (f.init) f.deviceHandle = f.init(dev, Record(dev), g_callbacks);
  if (!f.deviceHandle) fprintf(stderr, "\nWarning: device %d (%s) did not initialise\n", dev, path.c_str());
  return f;
}

bool ReadDeviceTable(std::vector<unsigned char> *out) {
  std::ifstream in(panel::RootedPath(DEVICE_TABLE_FILE), std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  size_t n = out->size() / DEVICE_RECORD_BYTES;
  if (n > static_cast<size_t>(kMaxDevices)) {
    fprintf(stderr, "\nWarning: %s holds %zu devices; only devices 0-%d are used\n", DEVICE_TABLE_FILE, n,
            kMaxDevices - 1);
    n = kMaxDevices;
  }
  out->resize(n * DEVICE_RECORD_BYTES);  // a partial record at the end is ignored
  return n > 0;
}

}  // namespace

namespace {

// Holds g_ownerMutex for one load or unload. A plug-in that asks for a stop
// from inside its own init or destroy function (same thread) is refused
// instead of deadlocking. A thread that a stop joins (the work thread, a bus
// thread) must not wait for the owner: with mayWait false it only tries, and
// a stop already under way is left to finish.
class TableOwner {
 public:
  explicit TableOwner(bool mayWait = true) : owns_(!t_owning) {
    if (!owns_) return;
    if (mayWait) g_ownerMutex.lock();
    else owns_ = g_ownerMutex.try_lock();
    if (owns_) t_owning = true;
  }
  ~TableOwner() {
    if (!owns_) return;
    t_owning = false;
    g_ownerMutex.unlock();
  }
  bool owns() const { return owns_; }
  TableOwner(const TableOwner &) = delete;
  TableOwner &operator=(const TableOwner &) = delete;

 private:
  bool owns_;
};

}  // namespace

PANEL_EXTERN_C PANEL_API int InitHMIReg(void) {
  TableOwner owner;
  if (!owner.owns()) return -1;
  int count = 0;
  {
    std::unique_lock<std::shared_mutex> lock(g_tableLock);
    if (g_loaded) return -1;
    // The page is set before any plug-in can start a bus thread, so the
    // first polls already see page 1 (and never race with this write).
    SetCurrentHMIPage(1);
    std::vector<unsigned char> records;
    if (ReadDeviceTable(&records)) g_records = std::move(records);
    g_loaded = true;
    count = static_cast<int>(g_records.size() / DEVICE_RECORD_BYTES);
    gDeviceNodeNumber = count;
    if (count > 1) {
      g_funcs.assign(static_cast<size_t>(count), DeviceFuncs{});
      g_callbacks = new RuntimeCallbacks{};
      g_callbacks->notify_register_changed = notify_register_changed;
      g_callbacks->RegisterBusDevice = RegisterBusDevice;
      g_callbacks->UnRegisterBusDevice = UnRegisterBusDevice;
    }
  }
  // The records stay put until DestoryHMIReg; each device is published as
  // soon as it is initialised.
  for (int dev = 1; dev < count; ++dev) {
    DeviceFuncs f = LoadDevice(dev);
    std::unique_lock<std::shared_mutex> lock(g_tableLock);
    g_funcs[static_cast<size_t>(dev)] = f;
  }
  ResetModbusFileTransfer();
  return 0;
}

// Shared by HMIStop and DestoryHMIReg, called by the owner of the table.
// Every bus thread is stopped and joined first, so no poll can reach a
// device being destroyed. The devices are then taken out of the table, so
// register calls fail cleanly from here on; each taken device is destroyed
// once (its own unregistration finds the bus already empty), and only then
// are the libraries closed.
static void UnloadPlugins(bool callStop) {
  StopAllBuses(callStop);
  std::vector<DeviceFuncs> taken;
  {
    // The writer side waits for plug-in calls already in progress.
    std::unique_lock<std::shared_mutex> lock(g_tableLock);
    taken.swap(g_funcs);
    g_funcs.assign(taken.size(), DeviceFuncs{});
  }
  // Without the table lock: a plug-in's own threads may still read other
  // devices through the register store until its destroy has stopped them.
  for (size_t dev = 1; dev < taken.size(); ++dev)
    if (taken[dev].deviceHandle && taken[dev].destroy) taken[dev].destroy(taken[dev].deviceHandle);
  StopAllBuses(false);  // anything a destroy function registered meanwhile
  for (DeviceFuncs &f : taken)
    if (f.library && !(f.flags & kBorrowed)) CloseLibrary(f.library);
}

PANEL_EXTERN_C PANEL_API int HMIStop(void) {
  TableOwner owner(!OnHmiWorkThread() && !OnBusThread());
  if (!owner.owns()) return t_owning ? -1 : 1;  // re-entered: refused; joined thread: a stop is under way
  StopHmiWorkThread();
  UnloadPlugins(false);  // lists emptied without stop calls
  std::unique_lock<std::shared_mutex> lock(g_tableLock);
  if (gDeviceNodeNumber > 1) gDeviceNodeNumber = 1;  // only the local image remains
  lock.unlock();
  panel::FlushRetentiveImage();  // the process may be ended right after a stop command
  return 1;
}

PANEL_EXTERN_C PANEL_API int DestoryHMIReg(void) {
  TableOwner owner;
  if (!owner.owns()) return -1;
  StopHmiWorkThread();
  UnloadPlugins(true);
  std::unique_lock<std::shared_mutex> lock(g_tableLock);
  g_funcs.clear();
  g_funcs.shrink_to_fit();
  g_records.clear();
  g_records.shrink_to_fit();
  gDeviceNodeNumber = 0;
  g_loaded = false;
  delete g_callbacks;
  g_callbacks = nullptr;
  return 0;
}

/* ---- Register dispatch ------------------------------------------------------ */

bool BusDeviceTypeDesc(int dev, int type, unsigned char desc[BUS_TYPE_DESC_BYTES]) {
  std::shared_lock<std::shared_mutex> lock(g_tableLock);
  if (!desc || dev < 1 || dev >= gDeviceNodeNumber || dev >= static_cast<int>(g_funcs.size())) return false;
  if (type < 0 || type >= RecordTypeCount(dev)) return false;
  memcpy(desc, Record(dev) + DEVICE_RECORD_TYPES + type * BUS_TYPE_DESC_BYTES, BUS_TYPE_DESC_BYTES);
  return true;
}

int BusDeviceGet(int dev, int type, int offset, int count, void *buf, int buflen, bool *found) {
  std::shared_lock<std::shared_mutex> lock(g_tableLock);
  if (found) *found = false;
  if (dev < 1 || dev >= gDeviceNodeNumber || dev >= static_cast<int>(g_funcs.size())) return 0;
  const DeviceFuncs &f = g_funcs[dev];
  if (!f.deviceHandle || !f.get) return 0;
  if (found) *found = true;
  return f.get(f.deviceHandle, type, offset, count, buf, buflen);
}

int BusDeviceSet(int dev, int type, int offset, int count, const void *buf, int buflen, bool *found) {
  std::shared_lock<std::shared_mutex> lock(g_tableLock);
  if (found) *found = false;
  if (dev < 1 || dev >= gDeviceNodeNumber || dev >= static_cast<int>(g_funcs.size())) return 0;
  const DeviceFuncs &f = g_funcs[dev];
  if (!f.deviceHandle || !f.set) return 0;
  if (found) *found = true;
  return f.set(f.deviceHandle, type, offset, count, buf, buflen);
}
