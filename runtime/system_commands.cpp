// Fixed system commands and the writable file areas.
//
// Owns: the power and sync commands (through the command runner, recorded in
// tests and printed by the simulator), removals and links made with system
// calls, and the rules that keep every file written for an outside tool inside
// "/media/sdcard/", "/usr/local/" and "/var/setting/" below PANEL_ROOT.
// Never: pastes outside text into a shell line, follows a symbolic link out of
// the areas, or accepts a ".." component.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "runtime/platform/seams.h"
#include "runtime/system_commands.h"

namespace fs = std::filesystem;

namespace {

// The writable areas as panel paths (with their trailing slash) and the
// largest file each takes from a tool: settings and projects on the small
// internal flash, programs and fonts on the larger one, the SD card up to
// what a FAT file system can hold in one file.
struct Area {
  const char *path;
  uint64_t fileCap;
};
constexpr uint64_t kMiB = 1024 * 1024;
const Area kAreaTable[] = {
    {"/media/sdcard/", 2048 * kMiB - 1},
    {"/usr/local/", 256 * kMiB},
    {"/var/setting/", 64 * kMiB},
};
const char *const kAreas[] = {kAreaTable[0].path, kAreaTable[1].path, kAreaTable[2].path};
const char kSdArea[] = "/media/sdcard/";
const char kProjectFolder[] = "/var/setting/hmi/";  // relative link names land here
std::atomic<uint64_t> g_reserve{1 * kMiB};

// The area panelPath starts with, or nullptr.
const char *AreaOf(const std::string &panelPath) {
  for (const char *area : kAreas) {
    if (panelPath.compare(0, strlen(area), area) == 0) return area;
  }
  return nullptr;
}

bool HasDotDotComponent(const std::string &path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

// realpath(3) as a std::string; "" when the path does not resolve.
std::string RealPath(const std::string &path) {
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) return std::string();
  return buf;
}

bool IsInside(const std::string &path, const std::string &base) {
  if (base.empty() || path.compare(0, base.size(), base) != 0) return false;
  return path.size() == base.size() || path[base.size()] == '/' || base == "/";
}

// The SD card area only exists while the card is mounted there; otherwise
// files would land in the bare mount point on the internal flash.
bool SdCardMounted() {
  FILE *f = fopen(panel::RootedPath("/proc/mounts").c_str(), "r");
  if (!f) return false;
  char line[1024];
  bool mounted = false;
  while (!mounted && fgets(line, sizeof line, f)) {
    char device[256], mountPoint[256];
    if (sscanf(line, "%255s %255s", device, mountPoint) == 2 && strcmp(mountPoint, "/media/sdcard") == 0) {
      mounted = true;
    }
  }
  fclose(f);
  return mounted;
}

// Removes the contents of a folder (the folder itself stays). remove_all
// removes symbolic links themselves, never what they point to.
int RemoveContents(const std::string &absFolder) {
  std::error_code ec;
  fs::path folder = panel::RootedPath(absFolder);
  int failures = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code rmErr;
    fs::remove_all(it->path(), rmErr);
    if (rmErr) ++failures;
  }
  return failures ? -1 : 0;
}

// The last component of path and the folder before it ("." when none).
void SplitLast(const std::string &path, std::string *folder, std::string *name) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *name = path;
  } else {
    *folder = slash == 0 ? "/" : path.substr(0, slash);
    *name = path.substr(slash + 1);
  }
}

}  // namespace

namespace panel {

uint64_t WritableAreaFileCap(const std::string &panelPath) {
  for (const Area &a : kAreaTable)
    if (panelPath.compare(0, strlen(a.path), a.path) == 0) return a.fileCap;
  return 0;
}

uint64_t FileAreaReserve() { return g_reserve.load(); }

bool IsWritableAreaPath(const std::string &panelPath) {
  const char *area = AreaOf(panelPath);
  return area && panelPath.size() > strlen(area) && !HasDotDotComponent(panelPath) &&
         panelPath.find('\0') == std::string::npos;
}

bool RealPathInsideAreas(const std::string &realPath) {
  for (const char *area : kAreas) {
    std::string areaFolder = RootedPath(area);
    areaFolder.pop_back();  // trailing slash
    std::string base = RealPath(areaFolder);
    if (IsInside(realPath, base)) return true;
  }
  return false;
}

bool PrepareWritableFile(const std::string &panelPath, std::string *hostPath) {
  if (check_and_create_dir(panelPath.c_str()) != 1) return false;
  std::string rooted = RootedPath(panelPath);
  std::string folder, name;
  SplitLast(rooted, &folder, &name);
  if (name.empty() || name == ".") return false;
  std::string realFolder = RealPath(folder);
  if (!RealPathInsideAreas(realFolder)) return false;
  std::string candidate = realFolder + "/" + name;
  struct stat st;
  if (lstat(candidate.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // An existing link is followed only when it ends inside the areas.
    std::string target = RealPath(candidate);
    if (target.empty() || !RealPathInsideAreas(target)) return false;
    candidate = target;
  }
  *hostPath = candidate;
  return true;
}

}  // namespace panel

PANEL_EXTERN_C PANEL_API void PanelSetFileAreaReserve(unsigned long long bytes) { g_reserve = bytes; }

PANEL_EXTERN_C PANEL_API int emc_run_cmd(int kind, const char *arg) {
  char discard[256];
  switch (kind) {
    case EMC_REBOOT: return PanelRunCommand("reboot", discard, sizeof discard);
    case EMC_POWEROFF: return PanelRunCommand("shutdown -h now", discard, sizeof discard);
    case EMC_SYNC: return PanelRunCommand("sync", discard, sizeof discard);
    case EMC_RAW: return arg ? PanelRunCommand(arg, discard, sizeof discard) : -1;
    case EMC_WIPE_PROJECT: return RemoveContents("/var/setting/hmi");
    case EMC_REMOVE_PATH: {
      if (!arg || !panel::IsWritableAreaPath(arg)) return -1;
      std::string rooted = panel::RootedPath(arg);
      std::string folder, name;
      SplitLast(rooted, &folder, &name);
      if (name.empty() || !panel::RealPathInsideAreas(RealPath(folder))) return -1;
      std::error_code ec;
      fs::remove_all(RealPath(folder) + "/" + name, ec);
      return ec ? -1 : 0;
    }
    case EMC_WIPE_DATABASES: return RemoveContents("/extp/sqlite_db");
    default: return -1;
  }
}

PANEL_EXTERN_C PANEL_API int emc_run_cmd2(int kind, const char *target, const char *linkName) {
  if (kind != EMC_LINK || !target || !linkName || !*target || !*linkName) return -1;
  std::string link = linkName;
  std::string stored = target;
  if (HasDotDotComponent(link) || HasDotDotComponent(stored)) return -1;

  // Where the link goes: an absolute name is a panel path, a relative one
  // lies in the project folder (never the process's working folder, which
  // nobody outside chose).
  if (link[0] != '/') link = std::string(kProjectFolder) + link;
  if (!panel::IsWritableAreaPath(link)) return -1;
  std::string hostLink = panel::RootedPath(link);
  std::string folder, name;
  SplitLast(hostLink, &folder, &name);
  if (name.empty() || name == ".") return -1;
  std::string realFolder = RealPath(folder);
  if (!panel::RealPathInsideAreas(realFolder)) return -1;

  // What it points at: an absolute target must itself name the areas and is
  // stored below PANEL_ROOT; a relative one stays relative to the link.
  if (stored[0] == '/') {
    if (!panel::IsWritableAreaPath(stored)) return -1;
    stored = panel::RootedPath(stored);
  }
  if (symlink(stored.c_str(), (realFolder + "/" + name).c_str()) != 0) {
    fprintf(stderr, "\nError: link %s -> %s: %s\n", linkName, target, strerror(errno));
    return -1;
  }
  return 0;
}

PANEL_EXTERN_C PANEL_API int check_and_create_dir(const char *path) {
  if (!path) return 0;
  std::string panelPath = path;
  const char *area = AreaOf(panelPath);
  if (!area) return 0;
  if (!panel::IsWritableAreaPath(panelPath)) return -1;
  if (strcmp(area, kSdArea) == 0 && !SdCardMounted()) return -1;

  // Each '/' after the area marks one folder level; every level must end up
  // as a real folder inside the areas before the next one is made in it.
  for (size_t slash = panelPath.find('/', strlen(area)); slash != std::string::npos;
       slash = panelPath.find('/', slash + 1)) {
    std::string level = panel::RootedPath(panelPath.substr(0, slash));
    struct stat st;
    if (lstat(level.c_str(), &st) != 0) {
      if (errno != ENOENT || mkdir(level.c_str(), 0755) != 0) return -1;
    }
    std::string real = RealPath(level);
    if (real.empty() || !panel::RealPathInsideAreas(real)) return -1;
    if (stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
  }
  // The area folder itself must resolve too (a file directly in it).
  std::string areaFolder = panel::RootedPath(area);
  areaFolder.pop_back();
  std::string areaReal = RealPath(areaFolder);
  return areaReal.empty() ? -1 : 1;
}
