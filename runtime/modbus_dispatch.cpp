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

#include "runtime/local_image.h"
#include "runtime/maintenance.h"
#include "runtime/modbus_server.h"
#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "runtime/system_commands.h"

namespace {

inline unsigned Be16(const uint8_t *p) { return (static_cast<unsigned>(p[0]) << 8) | p[1]; }

// One standard function code: the exact PDU length it must have (fixed part
// plus, for the writes with a byte count, that count), where its start
// address and quantity sit, the largest quantity, the bytes each element
// takes in the byte count (0: no byte count), and the local area a request
// writes. A write-and-read names a second (read) range.
struct FunctionRule {
  uint8_t code;
  uint8_t fixedLength;   // PDU bytes before the counted data
  int8_t countAt;        // PDU index of the 16-bit quantity, -1: one element
  uint16_t maxCount;     // largest quantity a request may carry
  int8_t byteCountAt;    // PDU index of the byte count, -1 when none
  int8_t bytesPerElement;  // 2 for registers; 0 for bits (count rounded up)
  int8_t writesArea;     // local register type written, -1 when none
  int8_t readAddrAt;     // write-and-read: PDU index of the read range, else -1
};

const FunctionRule kRules[] = {
    {MODBUS_FC_READ_COILS, 5, 3, MODBUS_MAX_READ_BITS, -1, 0, -1, -1},
    {MODBUS_FC_READ_DISCRETE_INPUTS, 5, 3, MODBUS_MAX_READ_BITS, -1, 0, -1, -1},
    {MODBUS_FC_READ_HOLDING_REGISTERS, 5, 3, MODBUS_MAX_READ_REGISTERS, -1, 0, -1, -1},
    {MODBUS_FC_READ_INPUT_REGISTERS, 5, 3, MODBUS_MAX_READ_REGISTERS, -1, 0, -1, -1},
    {MODBUS_FC_WRITE_SINGLE_COIL, 5, -1, 1, -1, 0, LOCAL_0X_BIT, -1},
    {MODBUS_FC_WRITE_SINGLE_REGISTER, 5, -1, 1, -1, 0, LOCAL_4X_U16, -1},
    {MODBUS_FC_WRITE_MULTIPLE_COILS, 6, 3, MODBUS_MAX_WRITE_BITS, 5, 0, LOCAL_0X_BIT, -1},
    {MODBUS_FC_WRITE_MULTIPLE_REGISTERS, 6, 3, MODBUS_MAX_WRITE_REGISTERS, 5, 2, LOCAL_4X_U16, -1},
    {MODBUS_FC_REPORT_SLAVE_ID, 1, -1, 0, -1, 0, -1, -1},
    {MODBUS_FC_MASK_WRITE_REGISTER, 7, -1, 1, -1, 0, LOCAL_4X_U16, -1},
    // Write-and-read: read range at 1/3, write range at 5/7, byte count at 9.
    {MODBUS_FC_WRITE_AND_READ_REGISTERS, 10, 7, MODBUS_MAX_WR_WRITE_REGISTERS, 9, 2, LOCAL_4X_U16, 1},
};

const FunctionRule *FindRule(uint8_t code) {
  for (const FunctionRule &rule : kRules) {
    if (rule.code == code) return &rule;
  }
  return nullptr;
}

// Elements [start, start + count) lie inside an area of the image.
bool RangeInside(unsigned start, unsigned count) { return start + count <= LOCAL_AREA_ELEMENTS; }

// Checks a standard request completely, so that libmodbus only ever sees
// requests it answers normally: its own exception path for a bad quantity
// or an unknown code sleeps for the response timeout and then flushes the
// socket, which would stall every client and discard the requests this
// client has already queued behind the bad one.
// Result: 0 when valid, else the exception code to answer.
int CheckRequest(const FunctionRule *rule, const uint8_t *pdu, int pduLength) {
  if (!rule) return MODBUS_EXCEPTION_ILLEGAL_FUNCTION;
  if (pduLength < rule->fixedLength) return MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE;
  const int counted = rule->byteCountAt >= 0 ? pdu[rule->byteCountAt] : 0;
  if (pduLength != rule->fixedLength + counted) return MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE;
  if (rule->fixedLength == 1) return 0;  // no address (report slave id)

  const unsigned start = Be16(pdu + (rule->readAddrAt >= 0 ? 5 : 1));
  const unsigned count = rule->countAt >= 0 ? Be16(pdu + rule->countAt) : 1;
  if (count < 1 || count > rule->maxCount) return MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE;
  if (rule->byteCountAt >= 0) {
    const unsigned expected = rule->bytesPerElement ? count * rule->bytesPerElement : (count + 7) / 8;
    if (static_cast<unsigned>(counted) != expected) return MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE;
  }
  if (rule->code == MODBUS_FC_WRITE_SINGLE_COIL) {
    const unsigned value = Be16(pdu + 3);
    if (value != 0xFF00 && value != 0x0000) return MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE;
  }
  if (rule->readAddrAt >= 0) {
    const unsigned readStart = Be16(pdu + rule->readAddrAt);
    const unsigned readCount = Be16(pdu + rule->readAddrAt + 2);
    if (readCount < 1 || readCount > MODBUS_MAX_WR_READ_REGISTERS) return MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE;
    if (!RangeInside(readStart, readCount)) return MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS;
  }
  if (!RangeInside(start, count)) return MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS;
  return 0;
}

// Answers a request with an exception frame of our own. libmodbus adds
// 0x80 to the function code modulo 256, which turns a code from 0x80 up
// into a normal-looking reply (0x83 -> 0x03); the exception function byte
// is the request's code with its top bit set, whatever the code.
int ReplyException(modbus_t *ctx, const uint8_t *request, int headerLength, uint8_t exception) {
  const uint8_t frame[] = {request[0], request[1], 0, 0, 0, 3, request[6],
                           static_cast<uint8_t>(request[headerLength] | 0x80), exception};
  const int total = static_cast<int>(sizeof frame);
  int sent = 0;
  while (sent < total) {
    ssize_t n = send(modbus_get_socket(ctx), frame + sent, static_cast<size_t>(total - sent), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    sent += static_cast<int>(n);
  }
  return 0;
}

constexpr unsigned kSettingsFirst = MODBUS_REG_SETTINGS_FIRST;
constexpr unsigned kSettingsLast = 9799;

// A write of the retentive settings (4X 9,000-9,799) is a commit: the values
// are stored and the image saved before the reply leaves, so a client that
// has its acknowledgement knows the values are on flash. The standard reply
// then stores the same values again.
void CommitSettingsBeforeReply(const FunctionRule *rule, const uint8_t *pdu) {
  if (rule->writesArea != LOCAL_4X_U16 || rule->readAddrAt >= 0) return;
  const unsigned start = Be16(pdu + 1);
  const unsigned count = rule->countAt >= 0 ? Be16(pdu + rule->countAt) : 1;
  if (start > kSettingsLast || start + count <= kSettingsFirst) return;
  if (rule->code == MODBUS_FC_WRITE_SINGLE_REGISTER) {
    SetLocal4X16Register(static_cast<int>(start), static_cast<int>(Be16(pdu + 3)));
  } else if (rule->code == MODBUS_FC_WRITE_MULTIPLE_REGISTERS) {
    for (unsigned i = 0; i < count; ++i)
      SetLocal4X16Register(static_cast<int>(start + i), static_cast<int>(Be16(pdu + 6 + 2 * i)));
  } else {
    return;  // mask writes are applied by the standard reply and saved soon after
  }
  SaveLocalModbus();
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
      // The panel restarts with the new settings (saved before the reply):
      // end the connection.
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
  if (int exception = CheckRequest(rule, pdu, pduLength)) {
    return ReplyException(ctx, request, headerLength, static_cast<uint8_t>(exception));
  }

  CommitSettingsBeforeReply(rule, pdu);
  LocalImageLock();  // no multi-word value is read or written half
  int rc = modbus_reply(ctx, request, length, m_modbus_map);
  LocalImageUnlock();
  if (rc < 0) return -1;
  if (rule->writesArea < 0) return rc;

  const unsigned start = Be16(pdu + (rule->readAddrAt >= 0 ? 5 : 1));
  const unsigned count = rule->countAt >= 0 ? Be16(pdu + rule->countAt) : 1;
  panel::NoteLocalWrite(rule->writesArea, static_cast<int>(start), static_cast<int>(count));
  notify_register_changed(HMI_DEVICE_LOCAL, rule->writesArea, static_cast<int>(start), static_cast<int>(count));
  if (code == MODBUS_FC_WRITE_SINGLE_REGISTER) return onReg4XSingleWrite(request, headerLength);
  if (code == MODBUS_FC_WRITE_MULTIPLE_REGISTERS) onReg4XMultiWrite(request, length, headerLength);
  return rc;
}
