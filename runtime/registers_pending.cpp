// Placeholder until the register store lands on main: only the pieces the
// Modbus server needs (the image, its mapping, the image lock, the change
// report and the image lifecycle that starts and stops the server). Deleted
// when the real store is merged.
#include <modbus/modbus.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "runtime/modbus_server.h"
#include "runtime/registers.h"

PANEL_API unsigned char *gLocalModbusData = nullptr;
PANEL_API struct _modbus_mapping_t *m_modbus_map = nullptr;

namespace {
std::recursive_mutex g_imageLock;
modbus_mapping_t g_map;
}  // namespace

PANEL_EXTERN_C PANEL_API void LocalImageLock(void) { g_imageLock.lock(); }
PANEL_EXTERN_C PANEL_API void LocalImageUnlock(void) { g_imageLock.unlock(); }
PANEL_EXTERN_C PANEL_API int SaveLocalModbus(void) { return 0; }
PANEL_EXTERN_C PANEL_API void SetWidgetAddrFlags(HmiAddress addr);
PANEL_EXTERN_C PANEL_API int notify_register_changed(int dev, int type, int offset, int /*count*/) {
  SetWidgetAddrFlags(HmiMakeAddress(dev, type, offset));
  return 0;
}

PANEL_EXTERN_C PANEL_API int InitLocalModbus(void) {
  if (gLocalModbusData) return -1;
  gLocalModbusData = static_cast<unsigned char *>(calloc(1, LOCAL_IMAGE_BYTES));
  if (!gLocalModbusData) return -1;
  memset(&g_map, 0, sizeof g_map);
  g_map.nb_bits = g_map.nb_input_bits = g_map.nb_input_registers = g_map.nb_registers = LOCAL_AREA_ELEMENTS;
  g_map.tab_bits = gLocalModbusData + LOCAL_0X_BYTE_OFFSET;
  g_map.tab_input_bits = gLocalModbusData + LOCAL_1X_BYTE_OFFSET;
  g_map.tab_registers = reinterpret_cast<uint16_t *>(gLocalModbusData + LOCAL_4X_BYTE_OFFSET);
  g_map.tab_input_registers = reinterpret_cast<uint16_t *>(gLocalModbusData + LOCAL_3X_BYTE_OFFSET);
  m_modbus_map = &g_map;
  m_runtype = 1;
  create_modbus_tcp_thread();
  return 0;
}

PANEL_EXTERN_C PANEL_API int DestoryLocalModbus(void) {
  stop_modbus_tcp_thread();
  m_modbus_map = nullptr;
  free(gLocalModbusData);
  gLocalModbusData = nullptr;
  return 0;
}
