// The local register image: one 61,536-byte block holding the 0X, 1X, 4X and
// 3X areas, the libmodbus mapping that points into it, its persistence file
// and the side effects of writes to system registers.
//
// Invariants:
//  1. Every copy into or out of the block happens under the image mutex, so a
//     multi-word value is never seen half-written by another thread. The
//     Modbus server holds the same mutex around each reply.
//  2. No access touches a byte outside the area it addresses.
//  3. Side effects (saving, commands, change reports) run after the mutex is
//     released, so they may read registers again.
#include "runtime/local_image.h"

#include <modbus.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/maintenance.h"
#include "runtime/modbus_server.h"
#include "runtime/platform/seams.h"
#include "runtime/system_commands.h"

PANEL_API unsigned char *gLocalModbusData = nullptr;
PANEL_API modbus_mapping_t *m_modbus_map = nullptr;

int GetEmcVerion(void);

namespace panel {
namespace {

std::mutex g_imageMutex;
std::mutex g_saveMutex;  // one save at a time: they share the temporary file

constexpr int kAreaWords = LOCAL_AREA_ELEMENTS;
constexpr int kSystemSettingsFirst = 9000;
constexpr int kRebootSettingsLast = 9002;
constexpr int kRetentiveSettingsLast = 9799;
constexpr int kMaintenanceCoil = 8226;

bool IsWordType(int type) { return type >= LOCAL_3X_U16 && type <= LOCAL_4X_STRING; }
bool Is4XType(int type) { return (type & 1) != 0; }

unsigned char *WordArea(int type) {
  return gLocalModbusData + (Is4XType(type) ? LOCAL_4X_BYTE_OFFSET : LOCAL_3X_BYTE_OFFSET);
}
unsigned char *BitArea(int type) {
  return gLocalModbusData + (type == LOCAL_0X_BIT ? LOCAL_0X_BYTE_OFFSET : LOCAL_1X_BYTE_OFFSET);
}

// Bytes a word-type request covers, or -1 when it leaves the area. The end is
// rounded up to whole words so an odd-length string never runs past the area.
// 64-bit arithmetic: count x element size overflows a 32-bit long on the panel.
int64_t WordRequestBytes(int type, int offset, int count) {
  if (offset < 0 || offset >= kAreaWords || count < 0) return -1;
  int64_t bytes = static_cast<int64_t>(LocalElementSize(type)) * count;
  if (offset + (bytes + 1) / 2 > kAreaWords) return -1;
  return bytes;
}

void ClearVolatileRanges() {
  auto clearBits = [](int type, int first, int last) {
    memset(BitArea(type) + first, 0, static_cast<size_t>(last - first + 1));
  };
  auto clearWords = [](int type, int first, int last) {
    memset(WordArea(type) + 2 * first, 0, static_cast<size_t>(2 * (last - first + 1)));
  };
  clearBits(LOCAL_0X_BIT, 0, 7999);
  clearBits(LOCAL_1X_BIT, 0, 7999);
  clearWords(LOCAL_3X_U16, 0, 7999);
  clearWords(LOCAL_4X_U16, 0, 7999);
  clearWords(LOCAL_4X_U16, 8224, 8287);
  clearBits(LOCAL_0X_BIT, 8224, 8225);
}

// Reads the persistence file into the block. A missing file leaves the image
// zeroed; a short or unreadable one is reported and also leaves it zeroed.
void LoadPersistenceFile() {
  std::string path = RootedPath(LOCAL_MODBUS_FILE);
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return;
  size_t got = fread(gLocalModbusData, 1, LOCAL_IMAGE_BYTES, f);
  fclose(f);
  if (got != LOCAL_IMAGE_BYTES) {
    fprintf(stderr, "\nError: %s holds %zu of %d bytes; starting with a zeroed register image\n", path.c_str(),
            got, LOCAL_IMAGE_BYTES);
    memset(gLocalModbusData, 0, LOCAL_IMAGE_BYTES);
  }
}

modbus_mapping_t *NewMapping(unsigned char *image) {
  auto *map = static_cast<modbus_mapping_t *>(calloc(1, sizeof(modbus_mapping_t)));
  if (!map) return nullptr;
  map->nb_bits = kAreaWords;
  map->nb_input_bits = kAreaWords;
  map->nb_registers = kAreaWords;
  map->nb_input_registers = kAreaWords;
  map->tab_bits = image + LOCAL_0X_BYTE_OFFSET;
  map->tab_input_bits = image + LOCAL_1X_BYTE_OFFSET;
  map->tab_registers = reinterpret_cast<uint16_t *>(image + LOCAL_4X_BYTE_OFFSET);
  map->tab_input_registers = reinterpret_cast<uint16_t *>(image + LOCAL_3X_BYTE_OFFSET);
  return map;
}

}  // namespace

std::mutex &LocalImageMutex() { return g_imageMutex; }

int LocalElementSize(int type) {
  switch (type) {
    case LOCAL_1X_BIT:
    case LOCAL_0X_BIT:
    case LOCAL_3X_STRING:
    case LOCAL_4X_STRING: return 1;
    case LOCAL_3X_I32:
    case LOCAL_4X_I32:
    case LOCAL_3X_FLOAT:
    case LOCAL_4X_FLOAT: return 4;
    case LOCAL_3X_DOUBLE:
    case LOCAL_4X_DOUBLE: return 8;
    default: return 2;
  }
}

int LocalStandardType(int type) {
  switch (type) {
    case LOCAL_1X_BIT:
    case LOCAL_0X_BIT: return STD_BOOL;
    case LOCAL_3X_I32:
    case LOCAL_4X_I32: return STD_INT32;
    case LOCAL_3X_FLOAT:
    case LOCAL_4X_FLOAT: return STD_FLOAT;
    case LOCAL_3X_DOUBLE:
    case LOCAL_4X_DOUBLE: return STD_DOUBLE;
    case LOCAL_3X_STRING:
    case LOCAL_4X_STRING: return STD_STRING;
    default: return STD_UINT16;
  }
}

int LocalRead(int type, int offset, int count, void *buf, int buflen) {
  if (!gLocalModbusData || !buf || buflen <= 0 || count <= 0) return 0;
  if (IsWordType(type)) {
    int64_t bytes = WordRequestBytes(type, offset, count);
    if (bytes < 0) return 0;
    size_t n = static_cast<size_t>(std::min<int64_t>(buflen, bytes));
    std::lock_guard<std::mutex> lock(g_imageMutex);
    memcpy(buf, WordArea(type) + 2 * offset, n);
    return static_cast<int>(n);
  }
  if (type == LOCAL_0X_BIT || type == LOCAL_1X_BIT) {
    if (offset < 0) return 0;
    auto *out = static_cast<unsigned char *>(buf);
    const unsigned char *area = BitArea(type);
    std::lock_guard<std::mutex> lock(g_imageMutex);
    int i = 0;
    for (; i < count && offset + i < kAreaWords && i < buflen; ++i) out[i] = area[offset + i] ? 1 : 0;
    return i;
  }
  return 0;
}

int LocalWrite(int type, int offset, int count, const void *buf, int buflen) {
  if (!gLocalModbusData || !buf || buflen <= 0 || count <= 0) return 0;
  if (IsWordType(type)) {
    int64_t bytes = WordRequestBytes(type, offset, count);
    if (bytes < 0) return 0;
    size_t n = static_cast<size_t>(std::min<int64_t>(buflen, bytes));
    {
      std::lock_guard<std::mutex> lock(g_imageMutex);
      memcpy(WordArea(type) + 2 * offset, buf, n);
    }
    NoteLocalWrite(type, offset, static_cast<int>((n + 1) / 2));
    if (Is4XType(type) && offset >= kSystemSettingsFirst && offset <= kRetentiveSettingsLast) {
      SaveLocalModbus();
      if (offset <= kRebootSettingsLast) {
        emc_run_cmd(EMC_SYNC, nullptr);
        emc_run_cmd(EMC_REBOOT, nullptr);
      }
    }
    notify_register_changed(HMI_DEVICE_LOCAL, type, offset, count);
    return static_cast<int>(n);
  }
  if (type == LOCAL_0X_BIT || type == LOCAL_1X_BIT) {
    if (offset < 0) return 0;
    const auto *in = static_cast<const unsigned char *>(buf);
    unsigned char *area = BitArea(type);
    bool maintenanceEdge = false;
    int i = 0;
    {
      std::lock_guard<std::mutex> lock(g_imageMutex);
      for (; i < count && i < buflen; ++i) {
        int index = offset + i;
        if (index >= kAreaWords) break;
        unsigned char value = in[i] ? 1 : 0;
        if (type == LOCAL_0X_BIT && index == kMaintenanceCoil && value && !area[index]) maintenanceEdge = true;
        area[index] = value;
      }
    }
    NoteLocalWrite(type, offset, i);
    notify_register_changed(HMI_DEVICE_LOCAL, type, offset, count);
    // The command runs here, once; the coil is cleared by whoever runs it.
    if (maintenanceEdge) RunMaintenanceCoilRequest();
    return i;
  }
  return 0;
}

}  // namespace panel

using namespace panel;

PANEL_EXTERN_C PANEL_API void LocalImageLock(void) { g_imageMutex.lock(); }
PANEL_EXTERN_C PANEL_API void LocalImageUnlock(void) { g_imageMutex.unlock(); }

PANEL_EXTERN_C PANEL_API int InitLocalModbus(void) {
  if (gLocalModbusData) return -1;
  auto *image = static_cast<unsigned char *>(calloc(1, LOCAL_IMAGE_BYTES));
  if (!image) return -1;
  modbus_mapping_t *map = NewMapping(image);
  if (!map) {
    free(image);
    return -1;
  }
  gLocalModbusData = image;
  m_modbus_map = map;
  LoadPersistenceFile();
  ClearVolatileRanges();
  GetEmcVerion();
  StartRetentiveSaver();
  m_runtype = 1;
  create_modbus_tcp_thread();
  return 0;
}

PANEL_EXTERN_C PANEL_API int DestoryLocalModbus(void) {
  stop_modbus_tcp_thread();
  StopRetentiveSaver();  // saves changes still pending
  free(m_modbus_map);  // ours: the tables point into the image, so never modbus_mapping_free
  m_modbus_map = nullptr;
  free(gLocalModbusData);
  gLocalModbusData = nullptr;
  return 0;
}

PANEL_EXTERN_C PANEL_API int SaveLocalModbus(void) {
  if (!gLocalModbusData) return 0;
  std::vector<unsigned char> snapshot(LOCAL_IMAGE_BYTES);
  NoteLocalImageSaving();  // before the copy: a later change marks the image again
  {
    std::lock_guard<std::mutex> lock(g_imageMutex);
    memcpy(snapshot.data(), gLocalModbusData, LOCAL_IMAGE_BYTES);
  }
  std::string path = RootedPath(LOCAL_MODBUS_FILE);
  std::lock_guard<std::mutex> saveLock(g_saveMutex);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (PanelWriteFileAtomic(path.c_str(), snapshot.data(), snapshot.size()) != 0) {
    fprintf(stderr, "\nWarning: cannot save register image to %s: %s\n", path.c_str(), strerror(errno));
    NoteLocalWrite(LOCAL_4X_U16, 8000, 1);  // still pending: try again at the next turn
    return 0;
  }
  NoteLocalImageSaved();
  return 0;
}
