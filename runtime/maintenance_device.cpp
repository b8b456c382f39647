// Maintenance commands that test the panel's devices and set its clock:
// SD card and USB storage counts, the buzzer, the touch calibration reset,
// and the real-time clock (co-processor frame, then the system clock).
//
// Never runs a shell: files are read and removed with system calls under
// PANEL_ROOT, the clock is set through the clock seam.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "runtime/coprocessor_line.h"
#include "runtime/maintenance.h"
#include "runtime/maintenance_internal.h"
#include "runtime/maintenance_replies.h"
#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"

namespace panel {
namespace {

constexpr int kMaxSdCards = 10;
constexpr char kPointerCalibration[] = "/var/setting/system/pointercal";
constexpr char kUsbStorageFolder[] = "/proc/scsi/usb-storage";
constexpr char kScsiDevices[] = "/proc/scsi/scsi";

// The co-processor counts years from 2000 in one byte.
constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2207;

bool Exists(const std::string &panelPath) {
  struct stat st;
  return stat(RootedPath(panelPath).c_str(), &st) == 0;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

struct ClockFields {
  int year, month, day, hour, minute, second;
};

// "year/month/day hour:minute:second", all six fields, each in range.
bool ParseClock(const char *arg, ClockFields *f) {
  int used = 0;
  if (sscanf(arg, "%d/%d/%d %d:%d:%d%n", &f->year, &f->month, &f->day, &f->hour, &f->minute, &f->second, &used) !=
      6)
    return false;
  for (const char *rest = arg + used; *rest; ++rest) {
    if (*rest != ' ' && *rest != '\r' && *rest != '\n') return false;
  }
  if (f->year < kFirstYear || f->year > kLastYear || f->month < 1 || f->month > 12) return false;
  if (f->day < 1 || f->day > DaysInMonth(f->year, f->month)) return false;
  return f->hour >= 0 && f->hour <= 23 && f->minute >= 0 && f->minute <= 59 && f->second >= 0 && f->second <= 59;
}

}  // namespace

void SdCardTest() {
  int count = 0;
  while (count < kMaxSdCards && Exists("/dev/mmcblk" + std::to_string(count))) ++count;
  WriteReplyf(kReplySdCount, count);
}

// Storage devices: the "Vendor" lines of the SCSI device list, counted only
// while the USB storage driver is present.
void UsbStorageTest() {
  int count = 0;
  if (Exists(kUsbStorageFolder)) {
    std::ifstream in(RootedPath(kScsiDevices));
    std::string line;
    while (std::getline(in, line)) {
      if (line.find("Vendor") != std::string::npos) ++count;
    }
  }
  WriteReplyf(kReplyUsbCount, count);
}

void BuzzerTest(bool on) {
  const unsigned char kOn[6] = {0x5A, 0xA5, 0x03, 0x03, 0xFF, 0x05};
  const unsigned char kOff[6] = {0x5A, 0xA5, 0x03, 0x03, 0x00, 0x06};
  int rc = CoprocessorSendFrame(COPROCESSOR_PORT, on ? kOn : kOff, sizeof kOn);
  if (rc == COPROCESSOR_NO_PORT)
    WriteReplyf("%s", kReplyBeepNoPort);
  else
    WriteReplyf("%s", on ? kReplyBeepOn : kReplyBeepOff);
}

// tslib calibrates again at the next start when its file is gone.
void TouchCalibrationReset() {
  unlink(RootedPath(kPointerCalibration).c_str());
  WriteReplyf("%s", kReplyTouchCalibrate);
}

void ClockSet(const char *arg) {
  if (onRTCSet(arg) == 0)
    WriteReplyf(kReplyTimeSet, arg);
  else
    WriteReplyf(kReplyTimeNotSet, arg);
}

void ClockGet() {
  const time_t now = static_cast<time_t>(PanelWallClockMs() / 1000);
  char text[64] = {0};
  ctime_r(&now, text);
  WriteReplyf(kReplyTimeNow, text);
}

}  // namespace panel

// The co-processor's clock frame, then the system clock to the same local
// time. Nothing is set when the text is not a valid time or the frame does
// not reach the co-processor.
PANEL_EXTERN_C PANEL_API int onRTCSet(const char *text) {
  using namespace panel;
  ClockFields f{};
  if (!text || !ParseClock(text, &f)) {
    fprintf(stderr, "\nError: rtc_set>>>not a time from %d to %d: %s\n", kFirstYear, kLastYear, text ? text : "");
    return -1;
  }
  unsigned char frame[11] = {0x5A,
                             0xA5,
                             0x08,
                             0x02,
                             static_cast<unsigned char>(f.year - kFirstYear),
                             static_cast<unsigned char>(f.month - 1),
                             static_cast<unsigned char>(f.day),
                             static_cast<unsigned char>(f.hour),
                             static_cast<unsigned char>(f.minute),
                             static_cast<unsigned char>(f.second),
                             0};
  unsigned sum = 0;
  for (int i = 2; i < 10; ++i) sum += frame[i];
  frame[10] = static_cast<unsigned char>(sum & 0xFF);
  if (CoprocessorSendFrame(COPROCESSOR_PORT, frame, sizeof frame) != COPROCESSOR_SENT) return -1;
  struct tm local {};
  local.tm_year = f.year - 1900;
  local.tm_mon = f.month - 1;
  local.tm_mday = f.day;
  local.tm_hour = f.hour;
  local.tm_min = f.minute;
  local.tm_sec = f.second;
  local.tm_isdst = -1;
  const time_t t = mktime(&local);
  if (t == static_cast<time_t>(-1)) return -1;
  return PanelSetWallClockMs(static_cast<int64_t>(t) * 1000) == 0 ? 0 : -1;
}
