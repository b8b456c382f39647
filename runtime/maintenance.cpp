// Maintenance commands. Placeholder until the command interpreter lands.
#include "runtime/maintenance.h"

PANEL_EXTERN_C PANEL_API int onHMIDebugCommand(const char * /*text*/, int /*length*/, int /*swapped*/) { return -1; }
