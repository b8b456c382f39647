// Fixed system commands. Power and sync commands go through the command
// runner (recorded in tests, printed by the simulator); removals use system
// calls on paths below PANEL_ROOT, so no outside text ever reaches a shell.
#include <filesystem>
#include <string>
#include <system_error>

#include "runtime/platform/seams.h"
#include "runtime/system_commands.h"

namespace fs = std::filesystem;

namespace {

// Removes the contents of a folder (the folder itself stays).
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

}  // namespace

PANEL_EXTERN_C PANEL_API int emc_run_cmd(int kind, const char *arg) {
  char discard[256];
  switch (kind) {
    case EMC_REBOOT: return PanelRunCommand("reboot", discard, sizeof discard);
    case EMC_POWEROFF: return PanelRunCommand("shutdown -h now", discard, sizeof discard);
    case EMC_SYNC: return PanelRunCommand("sync", discard, sizeof discard);
    case EMC_RAW: return arg ? PanelRunCommand(arg, discard, sizeof discard) : -1;
    case EMC_WIPE_PROJECT: return RemoveContents("/var/setting/hmi");
    case EMC_REMOVE_PATH: {
      if (!arg || !*arg) return -1;
      std::error_code ec;
      fs::remove_all(panel::RootedPath(arg), ec);
      return ec ? -1 : 0;
    }
    case EMC_WIPE_DATABASES: return RemoveContents("/extp/sqlite_db");
    default: return -1;
  }
}
