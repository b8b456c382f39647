// Recipe database files: loading, saving and the USB import and export.
//
// A file is a 4-byte header (current record, layout tag; 16-bit
// little-endian each) and whole records. Files are replaced atomically
// (temporary file, fsync, rename) and only when their bytes change; a new
// selection rewrites just the 2-byte header word in place, which a crash
// cannot tear.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/services/project_path.h"
#include "runtime/services/recipe_internal.h"
#include "runtime/widget_notify.h"

namespace panel {
namespace recipe {

namespace {

std::string FileName(int db) {
  char name[32];
  snprintf(name, sizeof name, RECIPE_FILE_PATTERN, db + 1);
  return name;
}

bool ReadWhole(const std::string &path, std::vector<uint8_t> *out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

uint16_t Word(const std::vector<uint8_t> &b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// The USB stick's mount point under PANEL_ROOT, or "" when none is mounted.
std::string UsbFolder() {
  char mount[256] = {0};
  getUdiskPath(mount, sizeof mount);
  return mount[0] ? RootedPath(std::string(mount) + "/hmi") : std::string();
}

}  // namespace

void SetHeaderLocked(std::vector<uint8_t> *image, int current, uint16_t tag) {
  if (image->size() < RECIPE_HEADER_BYTES) image->resize(RECIPE_HEADER_BYTES, 0);
  (*image)[0] = static_cast<uint8_t>(current & 0xFF);
  (*image)[1] = static_cast<uint8_t>((current >> 8) & 0xFF);
  (*image)[2] = static_cast<uint8_t>(tag & 0xFF);
  (*image)[3] = static_cast<uint8_t>(tag >> 8);
}

std::string DataFilePath(int db) {
  std::string folder = ProjectFilePath(getRecipeDatPath());
  return folder.empty() ? std::string() : folder + "/" + FileName(db);
}

int WriteImageLocked(Database &d, const std::vector<uint8_t> &image) {
  std::string path = DataFilePath(d.index);
  if (path.empty()) {
    fprintf(stderr, "\nError: recipe database %d: the project names no recipe folder\n", d.index + 1);
    return -1;
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (PanelWriteFileAtomic(path.c_str(), image.data(), image.size()) != 0) {
    fprintf(stderr, "\nError: recipe database %d: cannot write %s; the previous file is kept\n", d.index + 1,
            path.c_str());
    return -1;
  }
  d.headerOnDisk = true;
  return 0;
}

int SaveSelectionLocked(Database &d) {
  if (d.headerOnDisk) {
    std::string path = DataFilePath(d.index);
    int fd = path.empty() ? -1 : open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      uint8_t word[2];
      memcpy(word, d.image.data(), 2);
      uint8_t onDisk[2] = {0, 0};
      bool same = pread(fd, onDisk, 2, 0) == 2 && memcmp(onDisk, word, 2) == 0;
      // pwrite of one aligned word at the start of the file: all or nothing.
      bool ok = same || (pwrite(fd, word, 2, 0) == 2 && fdatasync(fd) == 0);
      close(fd);
      if (ok) return 0;
    }
  }
  return WriteImageLocked(d, d.image);
}

int LoadFileLocked(Database &d) {
  std::vector<uint8_t> bytes;
  d.image.assign(RECIPE_HEADER_BYTES, 0);
  d.current = 0;
  d.layoutTag = 0;
  d.headerOnDisk = false;
  std::string path = DataFilePath(d.index);
  if (path.empty() || !ReadWhole(path, &bytes)) return 0;  // no file: an empty database
  if (bytes.size() < RECIPE_HEADER_BYTES) return 0;
  int current = Word(bytes, 0);
  d.layoutTag = Word(bytes, 2);
  const size_t fileSize = bytes.size();
  size_t records = (bytes.size() - RECIPE_HEADER_BYTES) / d.recordLength;
  if (records > RECIPE_RECORD_MAX) records = RECIPE_RECORD_MAX;
  bytes.resize(RECIPE_HEADER_BYTES + records * d.recordLength);  // a partial record is ignored
  d.image.swap(bytes);
  // The file holds these records only when nothing was cut off.
  d.headerOnDisk = d.image.size() == fileSize;
  if (!d.ValidRecord(current)) current = 0;
  d.current = current;
  SetHeaderLocked(&d.image, current, d.layoutTag);
  if (d.ValidRecord(current)) memcpy(d.buffer.data(), d.Record(current), d.recordLength);
  else std::fill(d.buffer.begin(), d.buffer.end(), 0);
  return 0;
}

}  // namespace recipe
}  // namespace panel

using namespace panel::recipe;

PANEL_EXTERN_C PANEL_API int InitRecipeDBRecordData(int db) {
  std::lock_guard<std::mutex> lock(g_recipeMutex);
  Database *d = UsableLocked(db);
  if (!d) return -1;
  LoadFileLocked(*d);
  if (gRecipeData->currentDb == db) PublishLocked();
  return 0;
}

PANEL_EXTERN_C PANEL_API int SaveRecipeDBRecordData(int db) {
  std::lock_guard<std::mutex> lock(g_recipeMutex);
  Database *d = UsableLocked(db);
  if (!d) return -1;
  return WriteImageLocked(*d, d->image);
}

PANEL_EXTERN_C PANEL_API int ExportRdbData(int db) {
  std::string folder = UsbFolder();
  if (folder.empty()) return -1;
  std::vector<uint8_t> bytes;
  {
    std::lock_guard<std::mutex> lock(g_recipeMutex);
    Database *d = UsableLocked(db);
    if (!d || d->RecordCount() == 0) return -2;
    if (!ReadWhole(DataFilePath(db), &bytes)) return -2;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::string target = folder + "/" + FileName(db);
  if (PanelWriteFileAtomic(target.c_str(), bytes.data(), bytes.size()) != 0) {
    fprintf(stderr, "\nError: recipe export: cannot write %s\n", target.c_str());
    return -2;
  }
  fprintf(stderr, ">>>>>>>>>>>>export rdb success,export path is %s\n", target.c_str());
  return 0;
}

PANEL_EXTERN_C PANEL_API int ImportRdbData(int db) {
  std::string folder = UsbFolder();
  if (folder.empty()) return -1;
  std::string source = folder + "/" + FileName(db);
  std::vector<uint8_t> bytes;
  if (!ReadWhole(source, &bytes)) return -1;
  {
    std::lock_guard<std::mutex> lock(g_recipeMutex);
    if (!gRecipeData || db < 0 || db >= gRecipeData->dbCount) return -2;
    Database *d = UsableLocked(db);
    if (!d) return -3;
    // The layout must match: same tag and whole records of this length.
    if (bytes.size() < RECIPE_HEADER_BYTES || Word(bytes, 2) != d->layoutTag ||
        (bytes.size() - RECIPE_HEADER_BYTES) % d->recordLength != 0 ||
        (bytes.size() - RECIPE_HEADER_BYTES) / d->recordLength > RECIPE_RECORD_MAX) {
      fprintf(stderr, "\nError: recipe import: %s does not match the layout of database %d\n", source.c_str(),
              db + 1);
      return -2;
    }
    // Keep the selection when the imported data still has that record.
    int count = static_cast<int>((bytes.size() - RECIPE_HEADER_BYTES) / d->recordLength);
    int current = d->current < count ? d->current : 0;
    SetHeaderLocked(&bytes, current, d->layoutTag);
    if (WriteImageLocked(*d, bytes) != 0) return -2;
    d->image.swap(bytes);
    d->current = current;
    if (d->ValidRecord(current)) memcpy(d->buffer.data(), d->Record(current), d->recordLength);
    else std::fill(d->buffer.begin(), d->buffer.end(), 0);
    if (gRecipeData->currentDb == db) {
      gRecipeData->changed = true;
      PublishLocked();
    }
  }
  SetWidgetAddrFlags2(db);
  fprintf(stderr, ">>>>>>>>>>>>import rdb success,import path is %s\n", source.c_str());
  return 0;
}
