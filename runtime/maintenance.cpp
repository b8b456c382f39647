// The maintenance command interpreter: one entry for the three ways a
// command arrives (a Modbus write of 4X 9,800, the rising edge of coil
// 0X 8,226 through the register functions, the work thread's poll of that
// coil), the command table, and the reply area 3X 8,000.
//
// Invariants:
//  1. Commands run one at a time (g_commandMutex), whatever thread brings
//     them: they share the serial test's state, the reply area and files.
//  2. A coil request runs once: the coil is tested and cleared under the
//     image lock, and only the caller that cleared it runs the text.
//  3. A reply never leaves the 200-byte reply area and always ends in NUL.
#include "runtime/maintenance.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "runtime/maintenance_internal.h"
#include "runtime/registers.h"
#include "runtime/services/service_hooks.h"

namespace panel {
namespace {

std::mutex g_commandMutex;  // invariant 1

constexpr int kMinTextBytes = 4;
constexpr int kMaxTextBytes = 256;
constexpr size_t kCommandBufferBytes = 256;  // with its NUL: 255 characters matched

enum class Match { Exact, Prefix, WholeText };

struct Command {
  const char *word;
  Match match;
  void (*run)(const char *arg);
};

void ClearReceiveBuffer(const char *) { SetLocal3X16Register(kSerialReceiveArea3X, 0); }

// In the order they are matched; the first that matches runs.
const Command kCommands[] = {
    {"clearbuff", Match::Exact, ClearReceiveBuffer},
    {"sd_test", Match::Exact, [](const char *) { SdCardTest(); }},
    {"rtc_set", Match::Prefix, ClockSet},
    {"rtc_get", Match::Prefix, [](const char *) { ClockGet(); }},
    {"usb_test", Match::Exact, [](const char *) { UsbStorageTest(); }},
    {"beep_on", Match::Exact, [](const char *) { BuzzerTest(true); }},
    {"beep_off", Match::Exact, [](const char *) { BuzzerTest(false); }},
    {"touch_calc", Match::Exact, [](const char *) { TouchCalibrationReset(); }},
    {"com", Match::WholeText, SerialPortTest},
    {"ip_set", Match::Prefix, StaticAddressSet},
    {"dhcpc", Match::Prefix, [](const char *) { DynamicAddressSet(); }},
    {"devsta_set", Match::Prefix, StationNumberSet},
    {"bootlogo_set", Match::Prefix, BootLogoSet},
    {"passwd_set", Match::Prefix, PasswordSet},
};

const Command *FindCommand(const char *text) {
  for (const Command &c : kCommands) {
    const size_t n = strlen(c.word);
    if (c.match == Match::Exact ? strcmp(text, c.word) == 0 : strncmp(text, c.word, n) == 0) return &c;
  }
  return nullptr;
}

// The argument starts after the command word and one separator character.
const char *ArgumentOf(const Command &c, const char *text) {
  if (c.match == Match::WholeText) return text;
  const char *arg = text + strlen(c.word);
  return *arg ? arg + 1 : arg;
}

// The text as the commands read it: swapped back from register order when
// asked, cut to 255 characters, NUL-terminated.
void DecodeText(const char *text, int length, bool swapped, char (&out)[kCommandBufferBytes]) {
  char whole[kMaxTextBytes];
  const size_t n = static_cast<size_t>(length);
  memcpy(whole, text, n);
  if (swapped) {
    for (size_t i = 0; i + 1 < n; i += 2) std::swap(whole[i], whole[i + 1]);  // an odd last byte stays
  }
  const size_t keep = std::min(n, kCommandBufferBytes - 1);
  memcpy(out, whole, keep);
  out[keep] = '\0';
}

// Length of the longest prefix of bytes[0, len) that ends on a character
// boundary of GBK text (a lead byte 0x81-0xFE takes the next byte with it).
size_t CharacterCut(const char *bytes, size_t len) {
  size_t at = 0;
  while (at < len) {
    const unsigned char c = static_cast<unsigned char>(bytes[at]);
    const size_t width = c >= 0x81 && c <= 0xFE ? 2 : 1;
    if (at + width > len) break;
    at += width;
  }
  return at;
}

}  // namespace

void WriteReply(const char *bytes, size_t len) {
  char area[kReplyAreaBytes] = {0};
  const size_t n = CharacterCut(bytes, std::min(len, sizeof area - 1));
  memcpy(area, bytes, n);
  SetRegisterValueExt(HMI_DEVICE_LOCAL, LOCAL_3X_STRING, kReplyArea3X, kReplyAreaBytes, area, kReplyAreaBytes);
}

void WriteReplyf(const char *format, ...) {
  char text[512];
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  if (n < 0) return;
  WriteReply(text, std::min(static_cast<size_t>(n), sizeof text - 1));
}

}  // namespace panel

using namespace panel;

PANEL_EXTERN_C PANEL_API int onHMIDebugCommand(const char *text, int length, int swapped) {
  if (!text || length < kMinTextBytes || length > kMaxTextBytes) return -1;
  char command[kCommandBufferBytes];
  DecodeText(text, length, swapped != 0, command);
  std::lock_guard<std::mutex> lock(g_commandMutex);
  if (const Command *c = FindCommand(command)) c->run(ArgumentOf(*c, command));
  return 1;
}

PANEL_EXTERN_C PANEL_API int GetHMIProperty(void) { return 1; }
PANEL_EXTERN_C PANEL_API int SetHMIProperty(void) { return 1; }

int RunMaintenanceCoilRequest(void) {
  if (!gLocalModbusData) return 0;
  char text[kCommandTextBytes];
  {
    // Invariant 2: test and clear in one step.
    LocalImageLock();
    unsigned char &coil = gLocalModbusData[LOCAL_0X_BYTE_OFFSET + kCommandCoil0X];
    const bool requested = coil != 0;
    if (requested) {
      coil = 0;
      memcpy(text, gLocalModbusData + LOCAL_4X_BYTE_OFFSET + 2 * kCommandText4X, sizeof text);
    }
    LocalImageUnlock();
    if (!requested) return 0;
  }
  text[sizeof text - 1] = '\0';
  notify_register_changed(HMI_DEVICE_LOCAL, LOCAL_0X_BIT, kCommandCoil0X, 1);
  // A page writes the text as a string (bytes in order), a Modbus client or
  // a script as 16-bit registers (bytes of each word exchanged): only one of
  // the two readings names a command, and that one runs.
  char plain[kCommandBufferBytes];
  DecodeText(text, sizeof text, false, plain);
  const bool inOrder = FindCommand(plain) != nullptr;
  onHMIDebugCommand(text, sizeof text, inOrder ? 0 : 1);
  return 1;
}

PANEL_EXTERN_C PANEL_API int HmiDebugCmdLoop(void) { return RunMaintenanceCoilRequest(); }

void CloseMaintenanceCommands(void) {
  std::lock_guard<std::mutex> lock(g_commandMutex);
  CloseSerialTest();
}
