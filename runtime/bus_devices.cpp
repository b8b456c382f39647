// Bus-device table. Placeholder until plug-in loading lands: only device 0
// (the local image) exists.
#include "runtime/bus_devices.h"

bool LookupBusDevice(int /*dev*/, BusDeviceAccess * /*out*/) { return false; }
