// Dispatch of one Modbus request frame.
//
// Owns: the length check of every standard request against the bytes
// received, the reply from the mapping under the image lock, the change
// report for written registers, the power/settings/maintenance writes and
// our raw reply frame. Never: reads past the frame it was given, holds the
// image lock while running a command, or lets a frame that fails its length
// check reach libmodbus.
//
// Frame (always complete when it gets here, checked by the connection code):
//   MBAP: transaction(2) protocol(2) length(2) unit(1) | PDU: code(1) ...
#include <modbus/modbus.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "runtime/maintenance.h"
#include "runtime/modbus_server.h"
#include "runtime/registers.h"
#include "runtime/system_commands.h"

// Runtime lifecycle, defined by its own module.
PANEL_EXTERN_C PANEL_API int HMIStop(void);

namespace {

inline unsigned Be16(const uint8_t *p) { return (static_cast<unsigned>(p[0]) << 8) | p[1]; }

// What a standard function code needs: the exact PDU length it must have
// (fixed part plus, for the writes with a byte count, that count), and
// which local area a successful request writes.
struct FunctionRule {
  uint8_t code;
  uint8_t fixedLength;    // PDU bytes without the counted data
  int8_t byteCountAt;     // PDU index of the byte count, -1 when none
  int8_t writesArea;      // local register type written, -1 when none
  int8_t countAt;         // PDU index of the 16-bit quantity, -1: one element
  uint16_t writeAddrAt;   // PDU index of the written start address
};

const FunctionRule kRules[] = {
    {MODBUS_FC_READ_COILS, 5, -1, -1, -1, 0},
    {MODBUS_FC_READ_DISCRETE_INPUTS, 5, -1, -1, -1, 0},
    {MODBUS_FC_READ_HOLDING_REGISTERS, 5, -1, -1, -1, 0},
    {MODBUS_FC_READ_INPUT_REGISTERS, 5, -1, -1, -1, 0},
    {MODBUS_FC_WRITE_SINGLE_COIL, 5, -1, LOCAL_0X_BIT, -1, 1},
    {MODBUS_FC_WRITE_SINGLE_REGISTER, 5, -1, LOCAL_4X_U16, -1, 1},
    {MODBUS_FC_READ_EXCEPTION_STATUS, 1, -1, -1, -1, 0},
    {MODBUS_FC_WRITE_MULTIPLE_COILS, 6, 5, LOCAL_0X_BIT, 3, 1},
    {MODBUS_FC_WRITE_MULTIPLE_REGISTERS, 6, 5, LOCAL_4X_U16, 3, 1},
    {MODBUS_FC_REPORT_SLAVE_ID, 1, -1, -1, -1, 0},
    {MODBUS_FC_MASK_WRITE_REGISTER, 7, -1, LOCAL_4X_U16, -1, 1},
    {MODBUS_FC_WRITE_AND_READ_REGISTERS, 10, 9, LOCAL_4X_U16, 7, 5},
};

const FunctionRule *FindRule(uint8_t code) {
  for (const FunctionRule &rule : kRules) {
    if (rule.code == code) return &rule;
  }
  return nullptr;  // unknown codes: libmodbus answers "illegal function"
}

bool LengthMatches(const FunctionRule &rule, const uint8_t *pdu, int pduLength) {
  if (pduLength < rule.fixedLength) return false;
  int expected = rule.fixedLength + (rule.byteCountAt >= 0 ? pdu[rule.byteCountAt] : 0);
  return pduLength == expected;
}

// Start and count of the elements a valid write request stores; false when
// the request lies outside the area (libmodbus then answered an exception).
bool WrittenRange(const FunctionRule &rule, const uint8_t *pdu, unsigned *start, unsigned *count) {
  *start = Be16(pdu + rule.writeAddrAt);
  *count = rule.countAt >= 0 ? Be16(pdu + rule.countAt) : 1;
  return *count >= 1 && *start + *count <= LOCAL_AREA_ELEMENTS;
}

}  // namespace

PANEL_EXTERN_C int modbus_reply_raw_result(modbus_t *ctx, const uint8_t *req, int req_length,
                                           const uint8_t *payload, int payload_length) {
  const int header = 7;  // MBAP: transaction, protocol, length, unit
  if (!ctx || !req || req_length < header + 1 || payload_length < 0 ||
      header + 1 + payload_length > MODBUS_TCP_MAX_ADU_LENGTH || (payload_length && !payload)) {
    errno = EINVAL;
    return -1;
  }
  uint8_t rsp[MODBUS_TCP_MAX_ADU_LENGTH];
  const int pduLength = 1 + payload_length;
  rsp[0] = req[0];  // same transaction
  rsp[1] = req[1];
  rsp[2] = 0;  // protocol: Modbus
  rsp[3] = 0;
  rsp[4] = static_cast<uint8_t>((pduLength + 1) >> 8);  // unit + PDU
  rsp[5] = static_cast<uint8_t>((pduLength + 1) & 0xFF);
  rsp[6] = req[6];       // unit
  rsp[7] = req[header];  // function code
  if (payload_length) memcpy(rsp + header + 1, payload, static_cast<size_t>(payload_length));
  const int total = header + pduLength;
  int sent = 0;
  while (sent < total) {
    ssize_t n = send(modbus_get_socket(ctx), rsp + sent, static_cast<size_t>(total - sent), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;  // a peer that does not read is dropped
    sent += static_cast<int>(n);
  }
  return total;
}

int onReg4XSingleWrite(const uint8_t *request, int headerLength) {
  const uint8_t *pdu = request + headerLength;
  const unsigned address = Be16(pdu + 1);
  const unsigned value = Be16(pdu + 3);
  switch (address) {
    case MODBUS_REG_POWER_COMMAND:
      switch (value) {
        case MODBUS_POWER_REBOOT:
          emc_run_cmd(EMC_SYNC, nullptr);
          emc_run_cmd(EMC_REBOOT, nullptr);
          break;
        case MODBUS_POWER_OFF:
          emc_run_cmd(EMC_SYNC, nullptr);
          emc_run_cmd(EMC_POWEROFF, nullptr);
          break;
        case MODBUS_POWER_RESET:
          HMIStop();
          emc_run_cmd(EMC_WIPE_PROJECT, nullptr);
          emc_run_cmd(EMC_WIPE_DATABASES, nullptr);
          break;
        case MODBUS_POWER_STOP:
          HMIStop();
          break;
        default:
          break;
      }
      return 0;
    case MODBUS_REG_SETTINGS_FIRST:
    case MODBUS_REG_LANGUAGE:
      // The panel restarts with the new settings: end the connection.
      SaveLocalModbus();
      emc_run_cmd(EMC_SYNC, nullptr);
      emc_run_cmd(EMC_REBOOT, nullptr);
      return -1;
    default:
      // An ordinary register: the value is stored, the client stays.
      return 0;
  }
}

int onReg4XMultiWrite(const uint8_t *request, int length, int headerLength) {
  const uint8_t *pdu = request + headerLength;
  if (Be16(pdu + 1) != MODBUS_REG_DEBUG_COMMAND) return 1;
  const int byteCount = pdu[5];
  if (headerLength + 6 + byteCount > length) return 1;  // checked before; never read past
  // The interpreter refuses texts of the wrong size with -1; the client did
  // nothing wrong on the wire, so its connection stays either way.
  onHMIDebugCommand(reinterpret_cast<const char *>(pdu + 6), byteCount, 1);
  return 1;
}

PANEL_EXTERN_C PANEL_API int onModbusMessage(modbus_t *ctx, const uint8_t *request, int length, int headerLength) {
  if (!ctx || !request || headerLength < 1 || length < headerLength + 1 || !m_modbus_map) return -1;
  const uint8_t *pdu = request + headerLength;
  const int pduLength = length - headerLength;
  const uint8_t code = pdu[0];

  if (code == MODBUS_FC_FILE_ACTION) return onModbusFileAction(ctx, request, length, headerLength);
  if (code == MODBUS_FC_FILE_WRITE) return onModbusFileWrite(ctx, request, length, headerLength);

  const FunctionRule *rule = FindRule(code);
  if (rule && !LengthMatches(*rule, pdu, pduLength)) {
    // libmodbus trusts the counts inside the PDU; a frame whose counts do
    // not match its length never reaches it.
    return modbus_reply_exception(ctx, request, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE) < 0 ? -1 : 0;
  }

  LocalImageLock();  // no multi-word value is read or written half
  int rc = modbus_reply(ctx, request, length, m_modbus_map);
  LocalImageUnlock();
  if (rc < 0) return -1;

  unsigned start = 0, count = 0;
  if (rule && rule->writesArea >= 0 && WrittenRange(*rule, pdu, &start, &count)) {
    notify_register_changed(HMI_DEVICE_LOCAL, rule->writesArea, static_cast<int>(start), static_cast<int>(count));
    if (code == MODBUS_FC_WRITE_SINGLE_REGISTER) return onReg4XSingleWrite(request, headerLength);
    if (code == MODBUS_FC_WRITE_MULTIPLE_REGISTERS && count <= MODBUS_MAX_WRITE_REGISTERS &&
        pdu[5] == count * 2) {
      onReg4XMultiWrite(request, length, headerLength);
    }
  }
  return rc;
}
