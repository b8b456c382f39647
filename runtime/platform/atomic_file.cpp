// Atomic file replacement: temporary file, fsync, rename, folder fsync.
// Used for every file whose loss would lose a stored value.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "runtime/platform/seams.h"

namespace {

// Loops because write may take fewer bytes than asked; an interrupted call is retried, and a zero
// or negative result otherwise fails the whole write.
bool WriteAll(int fd, const void *data, size_t len) {
  const char *p = static_cast<const char *>(data);
  while (len > 0) {
    ssize_t n = write(fd, p, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

void SyncFolderOf(const std::string &path) {
  // Keeps the trailing slash: "a/b.dat" gives "a/". With no slash, npos + 1 wraps to 0, so dir is
  // empty and becomes ".".
  std::string dir = path.substr(0, path.find_last_of('/') + 1);
  if (dir.empty()) dir = ".";
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    // Syncing the folder makes the rename itself durable; a failure here is ignored.
    fsync(fd);
    close(fd);
  }
}

}  // namespace

PANEL_EXTERN_C PANEL_API int PanelWriteFileAtomic(const char *path, const void *data, size_t len) {
  if (!path || (!data && len)) return -1;
  std::string tmp = std::string(path) + ".tmp";
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  bool ok = WriteAll(fd, data, len) && fsync(fd) == 0;
  // The file is closed even after a failed write, and a failed close also fails the call.
  ok = (close(fd) == 0) && ok;
  // On any failure the temporary is unlinked and path keeps its old contents; rename swaps the new
  // file in as one step.
  if (!ok || rename(tmp.c_str(), path) != 0) {
    unlink(tmp.c_str());
    return -1;
  }
  SyncFolderOf(path);
  return 0;
}
