// The root prefix in front of every fixed path. Owns the prefix string; never
// touches the file system itself.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "runtime/platform/seams.h"

namespace {

// Every root ever set, never freed nor destroyed: a pointer PanelRoot gave
// out stays valid after PanelSetRoot and during exit, when a thread the host
// left running (the image saver) may still build a path. A deque keeps its
// elements in place as it grows; roots are set a handful of times.
std::mutex &g_rootMutex = *new std::mutex;
std::deque<std::string> &g_roots = *new std::deque<std::string>;
const char *g_root = nullptr;  // without trailing slash; "" means "/"; null until read

const char *Intern(const char *root) {
  std::string r = root ? root : "";
  while (!r.empty() && r.back() == '/') r.pop_back();
  for (const std::string &known : g_roots)
    if (known == r) return known.c_str();
  g_roots.push_back(std::move(r));
  return g_roots.back().c_str();
}

}  // namespace

PANEL_EXTERN_C PANEL_API const char *PanelRoot(void) {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  if (!g_root) g_root = Intern(getenv("PANEL_ROOT"));
  return g_root;
}

PANEL_EXTERN_C PANEL_API void PanelSetRoot(const char *root) {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  g_root = Intern(root);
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
