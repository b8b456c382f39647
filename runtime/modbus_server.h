// Modbus TCP server thread serving the local image (internal interface).
#pragma once

#include "runtime/platform/panel_api.h"

PANEL_BEGIN_DECLS
PANEL_API extern int m_runtype;       /* 1 while the server should run */
PANEL_API int create_modbus_tcp_thread(void);
PANEL_END_DECLS

/* Clears the run flag and joins the server thread (no cancellation). */
int stop_modbus_tcp_thread(void);
