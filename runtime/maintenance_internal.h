// What the maintenance command files share: the register areas they use,
// the reply writer and each command family's entry point.
#pragma once

#include <stddef.h>

namespace panel {

constexpr int kReplyArea3X = 8000;          // reply text, NUL-terminated
constexpr int kReplyAreaBytes = 200;        // 3X 8,000-8,099: never written past
constexpr int kSerialSendArea4X = 8000;     // bytes the serial test sends
constexpr int kSerialSendMax = 99;
constexpr int kSerialReceiveArea3X = 8100;  // what the serial test received
constexpr int kSerialReceiveBytes = 100;    // and a NUL after them
constexpr int kCommandText4X = 9800;        // command text block
constexpr int kCommandTextBytes = 200;
constexpr int kCommandCoil0X = 8226;        // 1 = run the text at 4X 9,800

// Replaces the whole reply area: the bytes (cut at a character boundary to
// leave room for the NUL), a NUL, zeros to the end of the area.
void WriteReply(const char *bytes, size_t len);
// printf into the reply area, cut the same way.
void WriteReplyf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Command families; each gets the argument text (NUL-terminated).
void SdCardTest();
void UsbStorageTest();
void BuzzerTest(bool on);
void TouchCalibrationReset();
void ClockSet(const char *arg);
void ClockGet();
void SerialPortTest(const char *text);
void StaticAddressSet(const char *arg);
void DynamicAddressSet();
void StationNumberSet(const char *arg);
void BootLogoSet(const char *arg);
void PasswordSet(const char *arg);

// Closes the serial test's port and ends its receive thread.
void CloseSerialTest();

}  // namespace panel
