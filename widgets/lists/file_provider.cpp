// File browser (source 5): the entries of the folder named by a string
// register, sorted by name, optionally only those with one extension; the
// selected entry's name and path go to string registers; the change poll
// reads the folder again; Delete removes the
// entry (a folder with everything below it) and Down renames it to the name
// in the selection register.
//
// Safety: "." and ".." are never listed nor acted on; symbolic links are
// never followed (a link is listed, deleted and renamed as itself); every
// deletion and renaming happens relative to the browsed folder's own
// descriptor and takes plain names only, so nothing outside the folder is
// touched; the folder's text lies under the root prefix and may not climb out
// of it with "..".
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/platform/seams.h"
#include "widgets/lists/list_internal.h"
#include "widgets/widget_params.h"
#include "windowing/text/charset.h"

namespace lists {

namespace {

constexpr int kFolderBytes = 256;  // "brwaddr": 20 elements, at most 256 bytes
constexpr int kFolderElements = 20;
constexpr int kSelectionBytes = 40;  // names and paths written: 39 characters and the end

// Text of a string register: `elements` 16-bit registers' worth (byte-wide
// string elements read as many bytes), at most maxBytes, up to its NUL.
std::string ReadText(HmiAddress addr, int elements, int maxBytes) {
  if (!addr) return std::string();
  const int size = std::max(GetRegisterElementSize(addr), 1);
  const int bytes = std::min(elements * std::max(size, 2), maxBytes);
  std::vector<char> buf(static_cast<size_t>(bytes) + 1, 0);
  if (GetRegisterValue(addr, bytes / size, buf.data(), bytes) < 0) return std::string();
  return std::string(buf.data(), strnlen(buf.data(), static_cast<size_t>(bytes)));
}

// Writes at most 39 bytes of whole characters and a terminator (40 bytes).
int WriteText(HmiAddress addr, const std::string &text) {
  if (!addr) return -1;
  char buf[kSelectionBytes] = {0};
  const int n = UTF8SafeCutLen(text.c_str(), static_cast<int>(text.size()), kSelectionBytes - 1);
  memcpy(buf, text.data(), static_cast<size_t>(std::max(n, 0)));
  const int size = std::max(GetRegisterElementSize(addr), 1);
  return SetRegisterValue(addr, kSelectionBytes / size, buf, kSelectionBytes);
}

bool DotEntry(const char *name) { return strcmp(name, ".") == 0 || strcmp(name, "..") == 0; }

// A name that stays inside the folder: not empty, no separator, not a dot entry.
bool PlainName(const std::string &name) {
  return !name.empty() && name.find('/') == std::string::npos && !DotEntry(name.c_str());
}

// A folder text the browser may open: absolute, no ".." component.
bool SafeFolder(const std::string &folder) {
  if (folder.empty() || folder[0] != '/') return false;
  size_t start = 0;
  while (start <= folder.size()) {
    size_t end = folder.find('/', start);
    if (end == std::string::npos) end = folder.size();
    if (folder.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// Removes entry `name` of the folder dirFd; a folder with everything below
// it. Links are removed as links.
int RemoveEntry(int dirFd, const char *name) {
  struct stat st{};
  if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  if (!S_ISDIR(st.st_mode)) return unlinkat(dirFd, name, 0);
  const int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  DIR *d = fdopendir(fd);
  if (!d) {
    close(fd);
    return -1;
  }
  int result = 0;
  std::vector<std::string> names;
  while (struct dirent *e = readdir(d))
    if (!DotEntry(e->d_name)) names.emplace_back(e->d_name);
  for (const std::string &n : names)
    if (RemoveEntry(dirfd(d), n.c_str()) != 0) result = -1;
  closedir(d);
  if (unlinkat(dirFd, name, AT_REMOVEDIR) != 0) result = -1;
  return result;
}

class FileProvider : public Provider {
 public:
  explicit FileProvider(HtmlElement *element) : Provider(LISTSRC_FILES) {
    getWidgetAddrParam(element, "brwaddr", &folderAddr_);
    getWidgetAddrParam(element, "seladdr", &nameAddr_);
    getWidgetAddrParam(element, "selpath", &pathAddr_);
    getWidgetAddrParam(element, "filter", &filterAddr_);
    Scan();
  }

  int Header(int /*item*/, char *buf, size_t size) override {
    return buf ? TextResult(snprintf(buf, size, "filename"), size) : -1;
  }
  int Cell(int row, int /*item*/, char *buf, size_t size, int /*column*/) override {
    if (row < 0 || static_cast<size_t>(row) >= entries_.size() || !buf) return -1;
    return TextResult(snprintf(buf, size, "%s", entries_[static_cast<size_t>(row)].c_str()), size);
  }
  int Count() override {
    Scan();
    return static_cast<int>(entries_.size());
  }
  // The listing follows the folder: a new count or other names report a
  // change, so a list made before its folder register was written, or a
  // folder changed by someone else, shows what is there now.
  int CheckChanged() override {
    const std::vector<std::string> before = entries_;
    const std::string folderBefore = folder_;
    Scan();
    return entries_ != before || folder_ != folderBefore ? static_cast<int>(entries_.size()) : -1;
  }

  int Modify(ListView *lv, int key) override {
    if (!lv || (key != LISTKEY_DELETE && key != LISTKEY_DOWN)) return 0;
    const int rec = lv->SelectedRecord();
    Scan();
    if (rec < 0 || static_cast<size_t>(rec) >= entries_.size()) return -1;
    const std::string name = entries_[static_cast<size_t>(rec)];
    const int dirFd = OpenFolder();
    if (dirFd < 0) return -1;
    int result = -1;
    if (PlainName(name)) {
      if (key == LISTKEY_DELETE) {
        result = RemoveEntry(dirFd, name.c_str());
      } else {
        const std::string to = ReadText(nameAddr_, kSelectionBytes / 2, kSelectionBytes);
        if (PlainName(to) && to != name) result = RenameNoReplace(dirFd, name, to);
      }
    }
    close(dirFd);
    Scan();
    return result;
  }

  int Select(ListView * /*lv*/, int row) override {
    if (row < 0 || static_cast<size_t>(row) >= entries_.size()) return -1;
    const std::string &name = entries_[static_cast<size_t>(row)];
    WriteText(nameAddr_, name);
    WriteText(pathAddr_, (folder_ == "/" ? std::string() : folder_) + "/" + name);
    return 0;
  }

 private:
  static int RenameNoReplace(int dirFd, const std::string &from, const std::string &to) {
    if (renameat2(dirFd, from.c_str(), dirFd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the flag: refuse to replace an existing entry.
    struct stat st{};
    if (fstatat(dirFd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return -1;
    return renameat(dirFd, from.c_str(), dirFd, to.c_str());
  }
  int OpenFolder() const {
    if (!SafeFolder(folder_)) return -1;
    const std::string rooted = panel::RootedPath(folder_);
    return open(rooted.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  bool Wanted(const char *name) const {
    if (DotEntry(name)) return false;
    if (filter_.empty()) return true;
    const char *dot = strrchr(name, '.');
    return dot && filter_ == dot;
  }
  void Scan() {
    entries_.clear();
    folder_ = ReadText(folderAddr_, kFolderElements, kFolderBytes);
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
    filter_ = filterAddr_ ? ReadText(filterAddr_, kSelectionBytes / 2, kSelectionBytes) : std::string();
    const int fd = OpenFolder();
    if (fd < 0) return;
    struct dirent **list = nullptr;
    const int n = scandirat(fd, ".", &list, nullptr, alphasort);
    close(fd);
    for (int i = 0; i < n; ++i) {
      if (Wanted(list[i]->d_name)) entries_.emplace_back(list[i]->d_name);
      free(list[i]);
    }
    free(list);
  }

  HmiAddress folderAddr_ = 0, nameAddr_ = 0, pathAddr_ = 0, filterAddr_ = 0;
  std::string folder_, filter_;
  std::vector<std::string> entries_;
};

}  // namespace

std::unique_ptr<Provider> MakeFileProvider(HtmlElement *element) { return std::make_unique<FileProvider>(element); }

}  // namespace lists
