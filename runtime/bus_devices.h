// Internal view of the bus-device table used by the register dispatch and
// the work thread. The device table itself (loading, plug-ins, bus threads)
// lives in bus_devices.cpp; callers ask for one device at a time.
#pragma once

#include <stdint.h>

#include "runtime/bus_plugin.h"

/* Plug-in entry points for register access. The device handle is the value
 * HMIInitDevice returned (pointer-sized). */
typedef HMIGetRegisterValuePluginFn HMIGetRegisterValueFn;
typedef HMISetRegisterValuePluginFn HMISetRegisterValueFn;

/* What the dispatch needs of device dev (1-254). */
struct BusDeviceAccess {
  uintptr_t deviceHandle;         /* 0: device unusable */
  HMIGetRegisterValueFn get;      /* may be null */
  HMISetRegisterValueFn set;      /* may be null */
  int typeCount;                  /* register types described by the record (at most DEVICE_MAX_TYPES) */
  const unsigned char *typeDescs; /* typeCount descriptors of 32 bytes */
};

#define BUS_TYPE_DESC_BYTES DEVICE_TYPE_DESC_BYTES
#define BUS_TYPE_DESC_STDTYPE DEVICE_TYPE_DESC_STDTYPE
#define BUS_TYPE_DESC_BITS DEVICE_TYPE_DESC_BITS

/* Fills out for device dev when it lies below the device count; false
 * otherwise. The pointers stay valid until the plug-ins are unloaded
 * (HMIStop, DestoryHMIReg): prefer BusDeviceGet/BusDeviceSet for calls. */
bool LookupBusDevice(int dev, BusDeviceAccess *out);

/* Calls the device's get / set function while holding the table's reader
 * lock, so the plug-in cannot be unloaded under the call. *found is set to
 * false (result 0) when the device does not exist, has no handle or lacks
 * the function; otherwise the plug-in's result is returned. */
int BusDeviceGet(int dev, int type, int offset, int count, void *buf, int buflen, bool *found);
int BusDeviceSet(int dev, int type, int offset, int count, const void *buf, int buflen, bool *found);

/* Stops every bus thread (flag + join) and frees every bus node. Stop
 * functions are called when callStop is set. Never called on a bus thread. */
void StopAllBuses(bool callStop);

/* Library loader used for plug-ins: dlopen/dlclose unless replaced (tests
 * count opens and closes). Null restores dlopen/dlclose. */
typedef void *(*PanelPluginOpenFn)(const char *path);
typedef int (*PanelPluginCloseFn)(void *handle);
PANEL_EXTERN_C PANEL_API void PanelSetPluginLoader(PanelPluginOpenFn open, PanelPluginCloseFn close);

/* True while the calling thread is one of the bus threads. */
bool OnBusThread(void);
