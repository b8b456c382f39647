// Simulated bus device: what its device-table record carries and what it
// serves. Used by the demo project and by tests that need a live device.
//
// Register types (the device's type index, as in the packed address):
//   0  holding registers, 16-bit unsigned, SIM_HOLDING_COUNT of them
//      0: ramp 0..999, +1 per poll     1: sine 0..1000, 100 polls a turn
//      2: poll count (low 16 bits)     3 and up: free for writes
//   1  coils, one byte each, SIM_COIL_COUNT of them
//      0: toggles every 10 polls       1 and up: free for writes
//   127 device status (32-bit): the value configured in the record
#pragma once

#include <stdint.h>

#include "runtime/bus_plugin.h"

#define SIM_HOLDING_COUNT 256
#define SIM_COIL_COUNT 256
#define SIM_TYPE_HOLDING 0
#define SIM_TYPE_COILS 1

/* Plug-in bytes of the device record (between the type count and the
 * type descriptors; the runtime does not read them). */
#define SIM_RECORD_BUS 32        /* bus number 0-14 */
#define SIM_RECORD_MODE 33       /* registration mode */
#define SIM_RECORD_FLAGS 34      /* bit 0: do not register on a bus */
#define SIM_RECORD_PERIOD_US 36  /* poll period, uint32 little-endian */
#define SIM_RECORD_STATUS 40     /* status reported for type 127, uint32 */
#define SIM_FLAG_NO_BUS 0x01

/* Counters a test can read through the exported SimDeviceStats. */
typedef struct SimDeviceStatsRecord {
  uint32_t starts;     /* start calls */
  uint32_t stops;      /* stop calls */
  uint32_t polls;      /* poll calls */
  int32_t lastPage;    /* page passed to the last poll */
  int32_t registered;  /* result of the bus registration (or 1 when none was made) */
} SimDeviceStatsRecord;

/* Exported by the plug-in, beside the six device functions:
 *   int SimDeviceStats(int deviceIndex, SimDeviceStatsRecord *out)  -> 0 or -1
 *   int SimDeviceLiveCount(void)  -> devices initialised and not destroyed */
