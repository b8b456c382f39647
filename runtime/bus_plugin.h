// The bus-device plug-in interface, both directions: what a plug-in exports
// (six functions looked up by name) and what the runtime hands it (the
// callback table with which it reports changes and claims bus time).
//
// Plug-ins include this header; it needs nothing else from the runtime.
// Results follow the runtime's convention: 0 (or a byte count) for success,
// -1 for failure.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/platform/panel_api.h"

/* ---- Device table file ----------------------------------------------------
 * "/var/setting/hmi/devices_node.dat": fixed records of DEVICE_RECORD_BYTES.
 * Record 0 stands for the local register image; record i for device i. */
#define DEVICE_TABLE_FILE "/var/setting/hmi/devices_node.dat"
#define DEVICE_RECORD_BYTES 4736
#define DEVICE_RECORD_STATION 2     /* 8-bit station number (bus address) */
#define DEVICE_RECORD_TYPECOUNT 31  /* number of register types, unsigned 8-bit */
#define DEVICE_RECORD_TYPES 64      /* descriptors of 32 bytes from here */
#define DEVICE_TYPE_DESC_BYTES 32
#define DEVICE_TYPE_DESC_STDTYPE 6  /* byte 6: standard type code */
#define DEVICE_TYPE_DESC_BITS 7     /* byte 7: element width in bits */
#define DEVICE_RECORD_LIBPATH 4164  /* plug-in library path, NUL-terminated */
#define DEVICE_RECORD_LIBPATH_BYTES (DEVICE_RECORD_BYTES - DEVICE_RECORD_LIBPATH)
/* Descriptors that fit between the header and the library path. */
#define DEVICE_MAX_TYPES ((DEVICE_RECORD_LIBPATH - DEVICE_RECORD_TYPES) / DEVICE_TYPE_DESC_BYTES)

/* Register type the runtime reads every 2 s for the device status (32-bit). */
#define DEVICE_STATUS_TYPE 127
/* Added to the type on the explicit-parts access path. */
#define DEVICE_EXT_TYPE_FLAG 128

/* Buses and registration modes. */
#define HMI_BUS_COUNT 15
#define BUS_MODE_SHARED 2 /* modes below claim the bus for one device */

/* What a plug-in supplies for one device on a bus; kept by pointer, so it
 * must live as long as the registration. Any slot may be null. */
typedef struct BusDeviceOps {
  int (*start)(uintptr_t deviceHandle);              /* bus thread starting */
  int (*stop)(uintptr_t deviceHandle);               /* bus thread stopped */
  int (*poll)(uintptr_t deviceHandle, int currentPage); /* one poll cycle */
} BusDeviceOps;

/* The runtime's callback table handed to HMIInitDevice. */
#define RUNTIME_CALLBACK_SLOTS 259
typedef struct RuntimeCallbacks {
  /* slot 0: a device register changed (dev, type, offset, count) */
  int (*notify_register_changed)(int dev, int type, int offset, int count);
  /* slot 1: claim or share a bus; 0, or -1 when refused */
  int (*RegisterBusDevice)(int bus, int mode, uintptr_t deviceHandle, const BusDeviceOps *ops, int periodUs);
  /* slot 2: give a registration back; 0 */
  int (*UnRegisterBusDevice)(int bus, int mode, uintptr_t deviceHandle);
  uintptr_t reserved[RUNTIME_CALLBACK_SLOTS - 3]; /* zero */
} RuntimeCallbacks;

/* Plug-in exports, looked up with dlsym by these names. */
typedef uintptr_t (*HMIInitDeviceFn)(int deviceIndex, const unsigned char *record, RuntimeCallbacks *callbacks);
typedef int (*HMIGetRegisterValuePluginFn)(uintptr_t deviceHandle, int type, int offset, int count, void *buf,
                                           int buflen);
typedef int (*HMISetRegisterValuePluginFn)(uintptr_t deviceHandle, int type, int offset, int count,
                                           const void *buf, int buflen);
typedef int (*HMIAddBlkRegisterFn)(uintptr_t deviceHandle, int type, int offset, int count);
typedef int (*HMIRemoveBlkRegisterFn)(uintptr_t deviceHandle, int type, int offset, int count);
typedef int (*HMIDestoryDeviceFn)(uintptr_t deviceHandle);

#ifdef __cplusplus
static_assert(sizeof(RuntimeCallbacks) == RUNTIME_CALLBACK_SLOTS * sizeof(void *), "callback table slots");
#endif
