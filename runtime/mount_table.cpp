// Removable storage: which of the USB stick and the SD card is mounted and
// where, read from the kernel's mount table under PANEL_ROOT.
//
// Owns nothing but a parser; never runs a shell tool (no df), never writes
// the mount table.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"

namespace {

struct MountEntry {
  std::string line;    // the whole line as read
  std::string device;  // first field, escapes decoded
  std::string folder;  // second field (mount point), escapes decoded
};

// The table writes space, tab, newline and backslash in names as \ooo.
std::string Unescape(const std::string &field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && isdigit(static_cast<unsigned char>(field[i + 1])) &&
        isdigit(static_cast<unsigned char>(field[i + 2])) && isdigit(static_cast<unsigned char>(field[i + 3]))) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// Calls fn(entry) for each line until fn returns true. False when the table
// cannot be opened.
template <typename Fn>
bool ForEachMount(Fn fn) {
  std::ifstream in(panel::RootedPath(MOUNT_TABLE_FILE));
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    MountEntry e;
    e.line = line;
    size_t a = line.find(' ');
    if (a != std::string::npos) {
      e.device = Unescape(line.substr(0, a));
      size_t b = line.find(' ', a + 1);
      e.folder = Unescape(line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1));
    }
    if (fn(e)) break;
  }
  return true;
}

bool ContainsNoCase(const std::string &text, const char *needle) {
  std::string t = text, n = needle;
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
  return t.find(n) != std::string::npos;
}

// Copies the mount point of the first line containing needle into buf.
int MountPointOf(const char *needle, char *buf, int len) {
  if (!buf || len <= 0) return -1;
  buf[0] = '\0';
  ForEachMount([&](const MountEntry &e) {
    if (!ContainsNoCase(e.line, needle) || e.folder.empty()) return false;
    snprintf(buf, static_cast<size_t>(len), "%s", e.folder.c_str());
    return true;
  });
  return 0;
}

void ReportCoil(int coil, int value) {
  SetLocal0XRegister(coil, value);
  notify_register_changed(0, LOCAL_0X_BIT, coil, 1);
}

}  // namespace

PANEL_EXTERN_C PANEL_API int getUdiskPath(char *buf, int len) { return MountPointOf("/dev/sda", buf, len); }

PANEL_EXTERN_C PANEL_API int getsdcardPath(char *buf, int len) { return MountPointOf("/sdcard", buf, len); }

// Sets 0X 8,225 (SD card at /media/sdcard) and 0X 8,224 (USB stick) from the
// mount table and reports both every time. Result: mask 1 SD, 2 USB; -1
// when the table cannot be read.
PANEL_EXTERN_C PANEL_API int check_sdcard_mounted(void) {
  int mask = 0;
  bool readable = ForEachMount([&](const MountEntry &e) {
    if (e.device == "/dev/mmcblk0p1" && e.folder.rfind("/media/sdcard", 0) == 0) mask |= 1;
    if (e.line.find("/media/usb") != std::string::npos) mask |= 2;
    return false;
  });
  if (!readable) return -1;
  ReportCoil(SYSREG_SD_MOUNTED, (mask & 1) ? 1 : 0);
  ReportCoil(SYSREG_USB_MOUNTED, (mask & 2) ? 1 : 0);
  return mask;
}
