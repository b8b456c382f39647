// Modbus TCP server on the loopback interface serving the local image, with
// the special register writes and the two private file-transfer codes.
//
// Results: 0 or a count for success, -1 for failure. For the dispatch
// functions -1 also means "end this connection".
#pragma once

#include <stdint.h>

#include "runtime/platform/panel_api.h"

typedef struct _modbus modbus_t; /* libmodbus context */

/* Private function codes. */
#define MODBUS_FC_FILE_ACTION 0x64 /* 'd': open, close, link, sync */
#define MODBUS_FC_FILE_WRITE 0x66  /* 'f': write bytes at an offset */

/* Holding registers with a meaning of their own when written over Modbus. */
#define MODBUS_REG_POWER_COMMAND 9999
#define MODBUS_REG_SETTINGS_FIRST 9000
#define MODBUS_REG_LANGUAGE 9002
#define MODBUS_REG_DEBUG_COMMAND 9800

/* Values of the power command register. */
#define MODBUS_POWER_OFF 0
#define MODBUS_POWER_REBOOT 1
#define MODBUS_POWER_RESET 2 /* stop, then wipe project and databases */
#define MODBUS_POWER_STOP 3

PANEL_BEGIN_DECLS
PANEL_API extern int m_runtype;          /* 1 while the server should run */
PANEL_API extern int m_tcpthread_status; /* 1 while the server thread runs */

/* Starts the server thread (m_runtype must already be 1). 0, or -1 when the
 * thread cannot be created or already runs. */
PANEL_API int create_modbus_tcp_thread(void);

/* The TCP port the server listens on now; 0 while it is not listening.
 * With PANEL_MODBUS_PORT=0 this is the free port the system picked. */
PANEL_API int modbus_tcp_bound_port(void);

/* Handles one complete request frame (MBAP header included, `length` bytes)
 * and sends its reply on the context's socket. */
PANEL_API int onModbusMessage(modbus_t *ctx, const uint8_t *request, int length, int headerLength);

/* Closes the file being received, if any (InitHMIReg). Result 0. */
PANEL_API int ResetModbusFileTransfer(void);
PANEL_END_DECLS

/* Clears the run flag and joins the server thread (no cancellation). */
int stop_modbus_tcp_thread(void);

/* Sends a normal reply frame for the request's transaction whose PDU is the
 * request's function code followed by the payload bytes. Result: the frame
 * length sent, or -1. */
PANEL_EXTERN_C int modbus_reply_raw_result(modbus_t *ctx, const uint8_t *req, int req_length,
                                           const uint8_t *payload, int payload_length);

/* Side effects of single- and multiple-register writes, run after the
 * standard reply has stored the values. */
int onReg4XSingleWrite(const uint8_t *request, int headerLength);
int onReg4XMultiWrite(const uint8_t *request, int length, int headerLength);

/* The private codes: each answers the request itself. */
int onModbusFileAction(modbus_t *ctx, const uint8_t *request, int length, int headerLength);
int onModbusFileWrite(modbus_t *ctx, const uint8_t *request, int length, int headerLength);
