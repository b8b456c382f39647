// Maintenance commands that change the panel's settings: the static network
// address script, the dynamic address, a device's station number, the boot
// logo and a user's password.
//
// Never pastes command text into a shell line: every value is checked
// against its own syntax first, files are written with system calls under
// PANEL_ROOT (atomically where a half-written file would be harmful), and
// the one program run on data (dd for the boot logo) gets its arguments as
// an argument vector.
#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/bus_plugin.h"
#include "runtime/maintenance_internal.h"
#include "runtime/maintenance_replies.h"
#include "runtime/platform/seams.h"
#include "runtime/services/operation_records.h"
#include "runtime/system_commands.h"

namespace panel {
namespace {

constexpr char kAddressScript[] = "/etc/ipsetting.sh";  // run by the system's start-up
constexpr char kBootLogoPartition[] = "/dev/nanda";
constexpr char kBootLogoName[] = "bootlogo.bmp";
constexpr off_t kBootLogoMaxBytes = 16 * 1024 * 1024;
constexpr size_t kInterfaceNameMax = 15;  // IFNAMSIZ - 1
constexpr size_t kUserNameMax = 23;
constexpr size_t kOldPasswordMax = 11;
constexpr size_t kNewPasswordMax = 11;

std::vector<std::string> Split(const std::string &text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// Letters, digits and "_.:-", not starting with '-', at most 15 characters.
bool IsInterfaceName(const std::string &s) {
  if (s.empty() || s.size() > kInterfaceNameMax || s[0] == '-') return false;
  for (char c : s) {
    if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != ':' && c != '-') return false;
  }
  return true;
}

// A dotted-quad IPv4 address in its plain form.
bool IsIpv4(const std::string &s, uint32_t *value = nullptr) {
  in_addr a{};
  if (s.empty() || s.size() > 15 || inet_pton(AF_INET, s.c_str(), &a) != 1) return false;
  if (value) *value = ntohl(a.s_addr);
  return true;
}

// A netmask: ones, then zeros.
bool IsNetmask(const std::string &s) {
  uint32_t m = 0;
  if (!IsIpv4(s, &m)) return false;
  const uint32_t inverted = ~m;
  return (inverted & (inverted + 1)) == 0;
}

bool IsDigits(const char *p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (!isdigit(static_cast<unsigned char>(p[i]))) return false;
  }
  return true;
}

// True when the path has no "." or ".." component and is absolute.
bool IsPlainAbsolutePath(const std::string &p) {
  if (p.empty() || p[0] != '/') return false;
  for (const std::string &part : Split(p, '/')) {
    if (part == "." || part == "..") return false;
  }
  return true;
}

}  // namespace

// "interface;address;netmask" or "interface;address".
void StaticAddressSet(const char *arg) {
  const std::vector<std::string> parts = Split(arg, ';');
  const bool valid = (parts.size() == 2 || parts.size() == 3) && IsInterfaceName(parts[0]) && IsIpv4(parts[1]) &&
                     (parts.size() == 2 || IsNetmask(parts[2]));
  if (!valid) {
    fprintf(stderr, "\nError: ip_set>>>not interface;address[;netmask]: %s\n", arg);
    WriteReplyf("%s", kReplyIpFailed);
    return;
  }
  std::string script = "#!/bin/sh\n\nifconfig " + parts[0] + " " + parts[1];
  if (parts.size() == 3) script += " netmask " + parts[2];
  script += "\n";
  const std::string path = RootedPath(kAddressScript);
  if (PanelWriteFileAtomic(path.c_str(), script.data(), script.size()) != 0 || chmod(path.c_str(), 0755) != 0) {
    WriteReplyf("%s", kReplyIpFailed);
    return;
  }
  emc_run_cmd(EMC_SYNC, nullptr);
  WriteReplyf("%s", kReplyIpOk);
}

// Without the script the system's start-up asks DHCP for an address.
void DynamicAddressSet() {
  unlink(RootedPath(kAddressScript).c_str());
  emc_run_cmd(EMC_SYNC, nullptr);
  WriteReplyf("%s", kReplyIpOk);
}

// "DDD;SSS": device DDD - 1 (1-255) gets station number SSS (0-255). A
// device beyond the end of the table is left alone.
void StationNumberSet(const char *arg) {
  if (strlen(arg) != 7 || arg[3] != ';' || !IsDigits(arg, 3) || !IsDigits(arg + 4, 3)) return;
  const int device = atoi(std::string(arg, 3).c_str()) - 1;
  const int station = atoi(arg + 4);
  if (device < 1 || device > 255 || station > 255) return;
  const std::string path = RootedPath(DEVICE_TABLE_FILE);
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::vector<char> table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const size_t at = static_cast<size_t>(device) * DEVICE_RECORD_BYTES;
  if (at + DEVICE_RECORD_BYTES > table.size()) return;
  table[at + DEVICE_RECORD_STATION] = static_cast<char>(station);
  if (PanelWriteFileAtomic(path.c_str(), table.data(), table.size()) == 0) emc_run_cmd(EMC_SYNC, nullptr);
}

// An existing regular file (not a link) named "bootlogo.bmp", given as a
// panel path without "." or ".." components, is copied onto the boot-logo
// partition.
void BootLogoSet(const char *arg) {
  const std::string panelPath = arg;
  const size_t slash = panelPath.rfind('/');
  if (!IsPlainAbsolutePath(panelPath) || panelPath.compare(slash + 1, std::string::npos, kBootLogoName) != 0) {
    fprintf(stderr, "\nError: bootlogo_set>>>not a path to %s: %s\n", kBootLogoName, arg);
    return;
  }
  const std::string source = RootedPath(panelPath);
  struct stat st;
  // lstat: a link named bootlogo.bmp could point at any file of the panel.
  if (lstat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > kBootLogoMaxBytes) {
    fprintf(stderr, "\nError: bootlogo_set>>>no usable file %s\n", arg);
    return;
  }
  const std::string in = "if=" + source;
  const std::string out = "of=" + RootedPath(kBootLogoPartition);
  const char *argv[] = {"dd", in.c_str(), out.c_str(), nullptr};
  PanelRunArgv(argv, nullptr, 0);
  emc_run_cmd(EMC_SYNC, nullptr);
}

// "name;old;new": name 1-23 characters, old and new password 1-11.
void PasswordSet(const char *arg) {
  const std::string text = arg;
  const size_t first = text.find(';');
  const size_t second = first == std::string::npos ? first : text.find(';', first + 1);
  if (second == std::string::npos) return;
  const std::string name = text.substr(0, first);
  const std::string oldPassword = text.substr(first + 1, second - first - 1);
  const std::string newPassword = text.substr(second + 1);
  if (name.empty() || name.size() > kUserNameMax || oldPassword.empty() || oldPassword.size() > kOldPasswordMax ||
      newPassword.empty() || newPassword.size() > kNewPasswordMax)
    return;
  SetuserPwd(name.c_str(), oldPassword.c_str(), newPassword.c_str());
}

}  // namespace panel
