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

#define BUS_TYPE_DESC_BYTES DEVICE_TYPE_DESC_BYTES
#define BUS_TYPE_DESC_STDTYPE DEVICE_TYPE_DESC_STDTYPE
#define BUS_TYPE_DESC_BITS DEVICE_TYPE_DESC_BITS

/* Copies the descriptor of register type `type` of device dev (1-254) into
 * desc; false when the device does not exist (or was removed by a stop) or
 * the type lies outside its described types. Copied under the table lock,
 * so a concurrent clean-up never frees the bytes under the caller. */
bool BusDeviceTypeDesc(int dev, int type, unsigned char desc[BUS_TYPE_DESC_BYTES]);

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
