// Sample data files: the save folder of a group, file names, appending a
// full ring as one block, continuing the newest file after a restart,
// reading records back and rewriting or removing files.
//
// Owns every file-system call of sampling. Never runs a shell: folders are
// made with mkdir, files removed with unlink, rewritten through a temporary
// file and a rename, and made durable with fsync.
//
// A file is a plain run of blocks (ring size x record length bytes each).
// Invariants:
//  1. An append starts only at a whole block of its file; a failed or short
//     append is cut back to where it started.
//  2. A torn append (power loss, kill) leaves a partial block at the end;
//     readers ignore it and the next append first cuts it off, so earlier
//     records never move.
//  3. A deletion may leave a file with a whole number of records that is not
//     a whole number of blocks. The next block goes to a new file; only
//     when that name is the shortened file's own (the block starts in the
//     second the file was named after) is the file extended, by rewriting
//     it whole (temporary file and rename), never by an append, so a torn
//     write can never be mistaken for its records.
//  4. No block is dropped: a block whose new file name is already taken
//     extends that file; a block no file could take is counted in
//     3X 8,310 and reported.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/services/sample_internal.h"

namespace panel {
namespace sampling {

namespace {

std::string FileName(int group, uint32_t start) {
  char name[40];
  snprintf(name, sizeof name, SAMPLE_FILE_PATTERN, group, start);
  return name;
}

std::string FilePath(const SampleGroup &g, const std::string &name) { return RootedFolder(g) + "/" + name; }

// mkdir -p with mode 0755.
bool MakeFolders(const std::string &path) {
  std::string part;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    part = path.substr(0, pos);
    if (part.empty()) continue;
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void SyncFolder(const std::string &folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

uint64_t FileBytes(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Writes all bytes at offset; false on any failure.
bool WriteAllAt(int fd, const uint8_t *data, size_t len, off_t offset) {
  while (len > 0) {
    ssize_t n = pwrite(fd, data, len, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    len -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

// Continues the newest file of the folder when it has room (after a restart,
// or when the folder was found late).
void HMIinitSampleSavename(SampleGroup &g) {
  std::vector<SampleFile> all = ListFiles(g, 0xFFFFFFFFu);
  g.currentFile.clear();
  g.blocksInFile = 0;
  g.lastSavedFile.clear();
  g.lastSavedBytes = 0;
  if (!all.empty()) {
    g.lastSavedFile = all.back().name;
    g.lastSavedBytes = FileBytes(FilePath(g, all.back().name));
  }
  std::vector<SampleFile> files = ListFiles(g, NowSeconds());
  if (files.empty()) return;
  uint64_t bytes = FileBytes(FilePath(g, files.back().name));
  size_t block = g.BlockBytes();
  bool wholeRecords = bytes % static_cast<uint64_t>(g.recordLength) == 0;
  if (wholeRecords && bytes % block != 0) return;  // shortened by a deletion: the next block starts a file
  uint64_t blocks = bytes / block;                 // a torn tail is cut at the next append
  if (blocks >= static_cast<uint64_t>(g.maxFrame)) return;
  g.currentFile = files.back().name;
  g.blocksInFile = static_cast<int>(blocks);
}

}  // namespace

// The folder is written once, before folderKnown is set, and never changed:
// readers on other threads may use it once they see the flag.
std::string RootedFolder(const SampleGroup &g) {
  return g.folderKnown.load(std::memory_order_acquire) ? RootedPath(g.folder) : std::string();
}

bool PrepareFolder(SampleGroup &g) {
  if (g.folderKnown.load(std::memory_order_acquire)) return true;
  std::string folder;
  char mount[256] = {0};
  switch (g.storage) {
    case 1:
      getsdcardPath(mount, sizeof mount);
      if (mount[0]) folder = std::string(mount) + "/hmi";
      break;
    case 2:
      getUdiskPath(mount, sizeof mount);
      if (mount[0]) folder = std::string(mount) + "/hmi";
      break;
    case 3: folder = g.savePath; break;
    default: return false;
  }
  if (folder.empty()) return false;
  if (!MakeFolders(RootedPath(folder))) {
    fprintf(stderr, "\nWarning: sample group %d: cannot create folder %s\n", g.index + 1, folder.c_str());
    return false;
  }
  g.folder = folder;
  g.folderKnown.store(true, std::memory_order_release);
  HMIinitSampleSavename(g);
  return true;
}

namespace {

// Reads the folder into a new list for g.files (caller holds filesMutex).
void ListFolderLocked(SampleGroup &g) {
  std::string folder = RootedFolder(g);
  if (folder.empty()) return;
  DIR *dir = opendir(folder.c_str());
  if (!dir) return;
  auto files = std::make_shared<std::vector<SampleFile>>();
  char prefix[16];
  snprintf(prefix, sizeof prefix, "samp%03d", g.index);
  while (dirent *e = readdir(dir)) {
    const char *name = e->d_name;
    // Exactly "samp%03d%08x.dat": a left-over temporary file never counts.
    if (strncmp(name, prefix, 7) != 0 || strlen(name) != 19 || strcmp(name + 15, ".dat") != 0) continue;
    uint32_t start = static_cast<uint32_t>(strtoul(name + 7, nullptr, 16));
    files->push_back(SampleFile{name, start, FileBytes(folder + "/" + name)});
  }
  closedir(dir);
  std::sort(files->begin(), files->end(), [](const SampleFile &a, const SampleFile &b) { return a.name < b.name; });
  g.files = std::move(files);
}

// Records a file's new length (0 removes it) in the group's file list.
void NoteFileBytes(SampleGroup &g, const std::string &name, uint64_t bytes) {
  std::lock_guard<std::mutex> lock(g.filesMutex);
  if (!g.files) return;  // listed afresh at the next read
  auto files = std::make_shared<std::vector<SampleFile>>(*g.files);
  auto it = std::lower_bound(files->begin(), files->end(), name,
                             [](const SampleFile &f, const std::string &n) { return f.name < n; });
  bool found = it != files->end() && it->name == name;
  if (bytes == 0) {
    if (found) files->erase(it);
  } else if (found) {
    it->bytes = bytes;
  } else {
    files->insert(it, SampleFile{name, static_cast<uint32_t>(strtoul(name.c_str() + 7, nullptr, 16)), bytes});
  }
  g.files = std::move(files);
}

}  // namespace

std::shared_ptr<const std::vector<SampleFile>> FileList(SampleGroup &g) {
  std::lock_guard<std::mutex> lock(g.filesMutex);
  if (!g.files) ListFolderLocked(g);
  if (!g.files) return std::make_shared<const std::vector<SampleFile>>();
  return g.files;
}

std::vector<SampleFile> ListFiles(SampleGroup &g, uint32_t notAfter) {
  std::vector<SampleFile> out;
  for (const SampleFile &f : *FileList(g))
    if (f.startTime <= notAfter) out.push_back(f);
  return out;
}

void ForgetFileList(SampleGroup &g) {
  std::lock_guard<std::mutex> lock(g.filesMutex);
  g.files.reset();
}

uint64_t ValidRecords(const SampleGroup &g, uint64_t fileBytes) {
  uint64_t rec = static_cast<uint64_t>(g.recordLength);
  if (fileBytes % rec == 0) return fileBytes / rec;
  return fileBytes / g.BlockBytes() * static_cast<uint64_t>(g.ringSize);
}

namespace {

// Appends block to a file shortened by a deletion by writing the file anew
// (invariant 3). start is its current length, a whole number of records.
bool ExtendShortened(const std::string &path, int fd, off_t start, const uint8_t *block, size_t len) {
  std::vector<uint8_t> bytes(static_cast<size_t>(start) + len);
  size_t got = 0;
  while (got < static_cast<size_t>(start)) {
    ssize_t r = pread(fd, bytes.data() + got, static_cast<size_t>(start) - got, static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  memcpy(bytes.data() + start, block, len);
  return PanelWriteFileAtomic(path.c_str(), bytes.data(), bytes.size()) == 0;
}

// Counts a block that no file took, in the status register and the log.
void CountLostBlock(const std::string &path) {
  SetLocal3X16Register(SYSREG_SAMPLE_LOST_BLOCKS, GetLocal3X16Register(SYSREG_SAMPLE_LOST_BLOCKS) + 1);
  notify_register_changed(0, LOCAL_3X_U16, SYSREG_SAMPLE_LOST_BLOCKS, 1);
  fprintf(stderr, "\nError: sample file %s: block not stored (counted in 3X %d)\n", path.c_str(),
          SYSREG_SAMPLE_LOST_BLOCKS);
}

}  // namespace

bool saveSampleToFile(SampleGroup &g, const uint8_t *block) {
  if (!PrepareFolder(g)) return false;  // no medium: the ring is simply reused
  size_t len = g.BlockBytes();
  if (g.currentFile.empty() || g.blocksInFile >= g.maxFrame) {
    g.currentFile = FileName(g.index, RecordTime(block));
    // A file of this name already exists when the clock has not moved on
    // since it was started (or went back): it is extended, never replaced.
    g.blocksInFile = static_cast<int>(
        std::min<uint64_t>(ValidRecords(g, FileBytes(FilePath(g, g.currentFile))) / static_cast<uint64_t>(g.ringSize),
                           static_cast<uint64_t>(g.maxFrame)));
  }
  std::string path = FilePath(g, g.currentFile);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    fprintf(stderr, "\nWarning: sample file %s: %s\n", path.c_str(), strerror(errno));
    CountLostBlock(path);
    return false;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  off_t start = ok ? st.st_size : 0;
  bool fresh = start == 0;
  bool shortened = ok && static_cast<uint64_t>(start) % len != 0 &&
                   static_cast<uint64_t>(start) % static_cast<uint64_t>(g.recordLength) == 0;
  if (shortened) {
    ok = ExtendShortened(path, fd, start, block, len);  // shortened by a deletion
  } else if (ok) {
    if (static_cast<uint64_t>(start) % len != 0) {
      start = static_cast<off_t>(static_cast<uint64_t>(start) / len * len);  // cut a torn block
      ok = ftruncate(fd, start) == 0;
    }
    if (ok && !(WriteAllAt(fd, block, len, start) && fsync(fd) == 0)) {
      ok = false;
      if (ftruncate(fd, start) != 0) {
        // Left torn: readers skip the partial block and the next append cuts it.
      }
    }
  }
  close(fd);
  if (!ok) {
    CountLostBlock(path);
    g.currentFile.clear();  // the next save starts (or extends) a file afresh
    return false;
  }
  if (fresh) SyncFolder(RootedFolder(g));
  NoteFileBytes(g, g.currentFile, static_cast<uint64_t>(start) + len);
  ++g.blocksInFile;
  if (shortened) g.blocksInFile = g.maxFrame;  // closed again: the next block starts a file
  g.lastSavedFile = std::max(g.lastSavedFile, g.currentFile);
  if (g.lastSavedFile == g.currentFile) g.lastSavedBytes = static_cast<uint64_t>(start) + len;
  return true;
}

bool RewriteFile(SampleGroup &g, const std::string &name, const std::vector<uint8_t> &records) {
  std::string path = FilePath(g, name);
  if (records.empty()) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      perror("remove");
      return false;
    }
    SyncFolder(RootedFolder(g));
    NoteFileBytes(g, name, 0);
    return true;
  }
  if (PanelWriteFileAtomic(path.c_str(), records.data(), records.size()) != 0) return false;
  NoteFileBytes(g, name, records.size());
  return true;
}

bool ReadWholeFile(const SampleGroup &g, const std::string &name, uint64_t limitBytes, std::vector<uint8_t> *out) {
  out->clear();
  FILE *f = fopen(FilePath(g, name).c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> bytes;
  uint8_t buf[1 << 16];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  fclose(f);
  uint64_t size = std::min<uint64_t>(bytes.size(), limitBytes);
  uint64_t keep = ValidRecords(g, size) * static_cast<uint64_t>(g.recordLength);
  bytes.resize(static_cast<size_t>(keep));
  *out = std::move(bytes);
  return true;
}

void RemoveAllFiles(SampleGroup &g) {
  for (const SampleFile &f : ListFiles(g, 0xFFFFFFFFu)) {
    if (unlink(FilePath(g, f.name).c_str()) != 0 && errno != ENOENT) perror("remove");
  }
  ForgetFileList(g);
  if (g.folderKnown.load(std::memory_order_acquire)) SyncFolder(RootedFolder(g));
}

std::string SampleFilePath(const SampleGroup &g, const std::string &name) { return FilePath(g, name); }

BackwardReader::BackwardReader(const SampleGroup &g, const std::string &path, uint64_t limitBytes)
    : recLen_(static_cast<size_t>(g.recordLength)) {
  fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  if (limitBytes == UINT64_MAX) {  // length not known: ask the file
    struct stat st;
    if (fstat(fd_, &st) != 0) return;
    limitBytes = static_cast<uint64_t>(st.st_size);
  }
  count_ = ValidRecords(g, limitBytes);
}

BackwardReader::~BackwardReader() {
  if (fd_ >= 0) close(fd_);
}

const uint8_t *BackwardReader::Record(uint64_t i) {
  if (fd_ < 0 || i >= count_) return nullptr;
  if (i < chunkFirst_ || i >= chunkFirst_ + chunkCount_) {
    // Load a run that ends at record i (reading goes newest to oldest): the
    // records still wanted at first, twice the last run after that, never
    // more than 64 KiB.
    constexpr size_t kChunkBytes = 64 * 1024;
    uint64_t most = std::max<uint64_t>(1, kChunkBytes / recLen_);
    uint64_t per = exact_ ? std::max<uint64_t>(wanted_, 1)
                          : std::min(most, std::max<uint64_t>({wanted_, 2 * chunkCount_, 16}));
    uint64_t first = i + 1 >= per ? i + 1 - per : 0;
    uint64_t n = i + 1 - first;
    const size_t bytes = static_cast<size_t>(n * recLen_);
    if (bytes > chunkRoom_) {
      chunk_.reset(new uint8_t[bytes]);
      chunkRoom_ = bytes;
    }
    size_t got = 0;
    off_t offset = static_cast<off_t>(first * recLen_);
    while (got < bytes) {
      ssize_t r = pread(fd_, chunk_.get() + got, bytes - got, offset + static_cast<off_t>(got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    if (got < bytes) {
      chunkCount_ = 0;
      return nullptr;
    }
    chunkFirst_ = first;
    chunkCount_ = n;
  }
  return chunk_.get() + (i - chunkFirst_) * recLen_;
}

const uint8_t *BackwardReader::Run(uint64_t i, uint64_t lowest, uint64_t *first) {
  if (!Record(i)) return nullptr;
  *first = std::max(chunkFirst_, lowest);
  return chunk_.get() + (*first - chunkFirst_) * recLen_;
}

namespace {

struct ChunkCacheEntry {
  uint64_t bytes = 0;  // file length the chunks were built from
  std::shared_ptr<const FileTimes> times;
};
std::mutex g_chunkMutex;
std::map<std::string, ChunkCacheEntry> g_chunkCache;  // by rooted path
constexpr size_t kChunkCacheFiles = 4096;

// Adds the ranges of records [first, count) to chunks (first is a chunk start).
bool ScanChunks(int fd, size_t recLen, uint64_t first, uint64_t count, std::vector<TimeChunk> *chunks) {
  std::vector<uint8_t> buf(static_cast<size_t>(kTimeChunkRecords) * recLen);
  for (uint64_t start = first; start < count; start += kTimeChunkRecords) {
    uint64_t n = std::min<uint64_t>(kTimeChunkRecords, count - start);
    size_t want = static_cast<size_t>(n) * recLen, got = 0;
    while (got < want) {
      ssize_t r = pread(fd, buf.data() + got, want - got, static_cast<off_t>(start * recLen + got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      got += static_cast<size_t>(r);
    }
    TimeChunk c{0xFFFFFFFFu, 0, true};
    for (uint64_t i = 0; i < n; ++i) {
      uint32_t t = RecordTime(buf.data() + i * recLen);
      if (t < c.maxTime) c.ordered = false;
      c.minTime = std::min(c.minTime, t);
      c.maxTime = std::max(c.maxTime, t);
    }
    chunks->push_back(c);
  }
  return true;
}

}  // namespace

// Files change only by whole blocks appended at their end, by being rewritten
// whole (a deletion or an extension after one) or removed; a deletion
// forgets every range. So a known length names the chunks, and a longer
// length after whole blocks only adds chunks: a read touches the file only
// for the records appended since.
std::shared_ptr<const FileTimes> FileTimeChunks(const SampleGroup &g, const std::string &path, uint64_t limitBytes) {
  const size_t recLen = static_cast<size_t>(g.recordLength);
  const uint64_t block = g.BlockBytes();
  std::lock_guard<std::mutex> lock(g_chunkMutex);
  auto it = g_chunkCache.find(path);
  if (it != g_chunkCache.end() && limitBytes != UINT64_MAX && it->second.bytes == limitBytes) return it->second.times;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return nullptr;
  }
  uint64_t bytes = std::min<uint64_t>(static_cast<uint64_t>(st.st_size), limitBytes);
  uint64_t count = ValidRecords(g, bytes);
  auto times = std::make_shared<FileTimes>();
  std::vector<TimeChunk> &chunks = times->chunks;
  uint64_t from = 0;
  if (it != g_chunkCache.end() && it->second.times && bytes >= it->second.bytes && it->second.bytes % block == 0 &&
      bytes % block == 0) {
    uint64_t known = it->second.bytes / recLen / kTimeChunkRecords;  // whole chunks still right
    const std::vector<TimeChunk> &old = it->second.times->chunks;
    chunks.assign(old.begin(), old.begin() + static_cast<long>(std::min<uint64_t>(known, old.size())));
    from = chunks.size() * kTimeChunkRecords;
  }
  bool ok = ScanChunks(fd, recLen, from, count, &chunks);
  close(fd);
  if (!ok) {
    g_chunkCache.erase(path);
    return nullptr;
  }
  for (size_t c = 0; c < chunks.size() && times->ordered; ++c)
    times->ordered = chunks[c].ordered && (c == 0 || chunks[c - 1].maxTime <= chunks[c].minTime);
  if (g_chunkCache.size() > kChunkCacheFiles) g_chunkCache.clear();
  ChunkCacheEntry &e = g_chunkCache[path];
  e.bytes = bytes;
  e.times = times;
  return times;
}

void ForgetTimeChunks() {
  std::lock_guard<std::mutex> lock(g_chunkMutex);
  g_chunkCache.clear();
}

}  // namespace sampling
}  // namespace panel
