// Fixed ports and other settings that tests and the simulator override
// through the environment.
#include <cstdlib>

#include "runtime/platform/seams.h"

PANEL_EXTERN_C PANEL_API int PanelModbusPort(void) {
  const char *text = getenv("PANEL_MODBUS_PORT");
  if (!text || !*text) return 1502;
  char *end = nullptr;
  long port = strtol(text, &end, 10);
  if (*end != '\0' || port < 0 || port > 65535) return 1502;
  return static_cast<int>(port);
}
