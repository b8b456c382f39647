// Direct access to the local image by area and index: no dispatch and no
// side effects (except the one change report of SetLocal3X16Register);
// writes to retentive offsets are saved like every other write. Used by
// services that own fixed system registers.
#include <cstring>

#include "runtime/local_image.h"

namespace {

constexpr int kAreaWords = LOCAL_AREA_ELEMENTS;

// False until the image block exists and after it is freed, so every accessor below returns its
// failure value instead of touching memory; the same bound serves bit and word areas.
bool InArea(int i) { return gLocalModbusData && i >= 0 && i < kAreaWords; }

// The local register type of the area starting at byteOffset.
int AreaType(int byteOffset) {
  // Maps an area's byte offset to the register type that NoteLocalWrite records; any offset other
  // than the 0X, 1X and 4X ones counts as 3X.
  switch (byteOffset) {
    case LOCAL_0X_BYTE_OFFSET: return LOCAL_0X_BIT;
    case LOCAL_1X_BYTE_OFFSET: return LOCAL_1X_BIT;
    case LOCAL_4X_BYTE_OFFSET: return LOCAL_4X_U16;
    default: return LOCAL_3X_U16;
  }
}

// An index outside the area reads as 0, the same as a clear bit.
int GetBit(int byteOffset, int i) {
  if (!InArea(i)) return 0;
  std::lock_guard<std::mutex> lock(panel::LocalImageMutex());
  return gLocalModbusData[byteOffset + i] ? 1 : 0;
}

// Any nonzero v is stored as 1; an index outside the area gives -1.
int SetBit(int byteOffset, int i, int v) {
  if (!InArea(i)) return -1;
  std::lock_guard<std::mutex> lock(panel::LocalImageMutex());
  gLocalModbusData[byteOffset + i] = v ? 1 : 0;
  panel::NoteLocalWrite(AreaType(byteOffset), i, 1);
  return 0;
}

// The word is copied through memcpy in the image's own byte order, so no aligned access is needed.
int GetWord(int byteOffset, int i) {
  if (!InArea(i)) return 0;
  uint16_t v;
  std::lock_guard<std::mutex> lock(panel::LocalImageMutex());
  memcpy(&v, gLocalModbusData + byteOffset + 2 * i, 2);
  return v;
}

// Returns the 2 bytes written, or 0 when i is outside the area; v keeps only its low 16 bits, so
// 70000 is stored as 4464.
int SetWord(int byteOffset, int i, int v) {
  if (!InArea(i)) return 0;
  uint16_t w = static_cast<uint16_t>(v);
  std::lock_guard<std::mutex> lock(panel::LocalImageMutex());
  memcpy(gLocalModbusData + byteOffset + 2 * i, &w, 2);
  panel::NoteLocalWrite(AreaType(byteOffset), i, 1);
  return 2;
}

// Byte count a buffer copy from word `start` may move.
int BufferBytes(int start, int len) {
  if (!InArea(start) || len <= 0) return 0;
  return std::min(len, (kAreaWords - 1 - start) * 2);
}

// A null buf or an empty range gives 0; otherwise the result is the byte count copied.
int CopyOut(int byteOffset, int start, void *buf, int len) {
  int n = buf ? BufferBytes(start, len) : 0;
  if (n <= 0) return 0;
  std::lock_guard<std::mutex> lock(panel::LocalImageMutex());
  memcpy(buf, gLocalModbusData + byteOffset + 2 * start, static_cast<size_t>(n));
  return n;
}

int CopyIn(int byteOffset, int start, const void *buf, int len) {
  int n = buf ? BufferBytes(start, len) : 0;
  if (n <= 0) return 0;
  std::lock_guard<std::mutex> lock(panel::LocalImageMutex());
  memcpy(gLocalModbusData + byteOffset + 2 * start, buf, static_cast<size_t>(n));
  // The change is reported in whole words, so 5 bytes mark 3 words.
  panel::NoteLocalWrite(AreaType(byteOffset), start, (n + 1) / 2);
  return n;
}

}  // namespace

PANEL_EXTERN_C PANEL_API int GetLocal0XRegister(int i) { return GetBit(LOCAL_0X_BYTE_OFFSET, i); }
PANEL_EXTERN_C PANEL_API int GetLocal1XRegister(int i) { return GetBit(LOCAL_1X_BYTE_OFFSET, i); }
PANEL_EXTERN_C PANEL_API int SetLocal0XRegister(int i, int v) { return SetBit(LOCAL_0X_BYTE_OFFSET, i, v); }
PANEL_EXTERN_C PANEL_API int SetLocal1XRegister(int i, int v) { return SetBit(LOCAL_1X_BYTE_OFFSET, i, v); }
PANEL_EXTERN_C PANEL_API int GetLocal4X16Register(int i) { return GetWord(LOCAL_4X_BYTE_OFFSET, i); }
PANEL_EXTERN_C PANEL_API int GetLocal3X16Register(int i) { return GetWord(LOCAL_3X_BYTE_OFFSET, i); }
PANEL_EXTERN_C PANEL_API int SetLocal4X16Register(int i, int v) { return SetWord(LOCAL_4X_BYTE_OFFSET, i, v); }

PANEL_EXTERN_C PANEL_API int SetLocal3X16Register(int i, int v) {
  int result = SetWord(LOCAL_3X_BYTE_OFFSET, i, v);
  // Reported only when SetWord wrote, since a failed write returns 0.
  if (result) notify_register_changed(HMI_DEVICE_LOCAL, LOCAL_3X_U16, i, 1);
  return result;
}

PANEL_EXTERN_C PANEL_API int GetLocal3XBufferRegister(int start, void *buf, int len) {
  return CopyOut(LOCAL_3X_BYTE_OFFSET, start, buf, len);
}
PANEL_EXTERN_C PANEL_API int SetLocal3XBufferRegister(int start, const void *buf, int len) {
  return CopyIn(LOCAL_3X_BYTE_OFFSET, start, buf, len);
}
PANEL_EXTERN_C PANEL_API int GetLocal4XBufferRegister(int start, void *buf, int len) {
  return CopyOut(LOCAL_4X_BYTE_OFFSET, start, buf, len);
}
PANEL_EXTERN_C PANEL_API int SetLocal4XBufferRegister(int start, const void *buf, int len) {
  return CopyIn(LOCAL_4X_BYTE_OFFSET, start, buf, len);
}
