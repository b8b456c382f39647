// Internal view of the bus-device table used by the register dispatch.
// The device table itself (loading, plug-ins, bus threads) lives in
// bus_devices.cpp; the register store only asks for one device at a time.
#pragma once

#include <stdint.h>

/* Plug-in entry points for register access. The device handle is the value
 * HMIInitDevice returned (pointer-sized). */
typedef int (*HMIGetRegisterValueFn)(uintptr_t deviceHandle, int type, int offset, int count, void *buf,
                                     int buflen);
typedef int (*HMISetRegisterValueFn)(uintptr_t deviceHandle, int type, int offset, int count,
                                     const void *buf, int buflen);

/* What the dispatch needs of device dev (1-254). */
struct BusDeviceAccess {
  uintptr_t deviceHandle;        /* 0: device unusable */
  HMIGetRegisterValueFn get;     /* may be null */
  HMISetRegisterValueFn set;     /* may be null */
  int typeCount;                 /* register types described by the record */
  const unsigned char *typeDescs; /* typeCount descriptors of 32 bytes */
};

#define BUS_TYPE_DESC_BYTES 32
#define BUS_TYPE_DESC_STDTYPE 6
#define BUS_TYPE_DESC_BITS 7

/* Fills out for device dev when it lies below the device count; false
 * otherwise. */
bool LookupBusDevice(int dev, BusDeviceAccess *out);
