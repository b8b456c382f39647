// Modbus TCP server. Placeholder until the server lands: the thread is not
// started; the run flag exists so the image lifecycle can set it.
#include "runtime/modbus_server.h"

PANEL_API int m_runtype = 0;  // declared extern "C" in the header

PANEL_EXTERN_C PANEL_API int create_modbus_tcp_thread(void) { return 0; }
int stop_modbus_tcp_thread(void) {
  m_runtype = 0;
  return 0;
}
