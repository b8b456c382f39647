// The root prefix in front of every fixed path. Owns the prefix string; never
// touches the file system itself.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "runtime/platform/seams.h"

namespace {

std::mutex g_rootMutex;
std::string g_root;      // without trailing slash; "" means "/"
bool g_rootRead = false; // environment consulted yet

std::string Normalise(const char *root) {
  std::string r = root ? root : "";
  while (!r.empty() && r.back() == '/') r.pop_back();
  return r;
}

const std::string &RootLocked() {
  if (!g_rootRead) {
    g_root = Normalise(getenv("PANEL_ROOT"));
    g_rootRead = true;
  }
  return g_root;
}

}  // namespace

PANEL_EXTERN_C PANEL_API const char *PanelRoot(void) {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  // The string only changes in PanelSetRoot, which tests call before the
  // runtime starts; callers copy the result at once.
  return RootLocked().c_str();
}

PANEL_EXTERN_C PANEL_API void PanelSetRoot(const char *root) {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  g_root = Normalise(root);
  g_rootRead = true;
}

PANEL_EXTERN_C PANEL_API int PanelRootedPath(const char *absPath, char *out, size_t n) {
  if (!out || n == 0) return -1;
  int len = snprintf(out, n, "%s%s", PanelRoot(), absPath ? absPath : "");
  if (len < 0 || static_cast<size_t>(len) >= n) {
    out[0] = '\0';
    return -1;
  }
  return len;
}
