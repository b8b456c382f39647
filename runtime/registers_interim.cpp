// Interim local register image for this branch only, until the register
// store lands from main; deleted at that merge. Just enough for the
// lifecycle: the image block, direct access and change reports.
#include <cstdlib>
#include <cstring>

#include "runtime/registers.h"

// Null until InitLocalModbus succeeds; while it is null every accessor below returns its failure
// value, which is 0, or -1 for the bit setter.
PANEL_API unsigned char *gLocalModbusData = nullptr;
PANEL_API int gCurrHMIPage = 0;
PANEL_API int gOldHMIPage = 0;

namespace {
bool InRange(int i) { return i >= 0 && i < LOCAL_AREA_ELEMENTS; }
// Views an area of the image as 16-bit words, so word i of the area at byte offset base sits at
// byte base + 2 * i.
uint16_t *Words(int base) { return reinterpret_cast<uint16_t *>(gLocalModbusData + base); }
}  // namespace

PANEL_EXTERN_C PANEL_API int InitLocalModbus(void) {
  // A second call while an image exists fails instead of replacing it; calloc starts every
  // register at zero.
  if (gLocalModbusData) return -1;
  gLocalModbusData = static_cast<unsigned char *>(calloc(1, LOCAL_IMAGE_BYTES));
  return gLocalModbusData ? 0 : -1;
}
PANEL_EXTERN_C PANEL_API int DestoryLocalModbus(void) {
  // free(nullptr) does nothing, so a call with no image also returns 0, and InitLocalModbus can
  // allocate again afterwards.
  free(gLocalModbusData);
  gLocalModbusData = nullptr;
  return 0;
}
PANEL_EXTERN_C PANEL_API int GetLocal0XRegister(int i) {
  return gLocalModbusData && InRange(i) && gLocalModbusData[LOCAL_0X_BYTE_OFFSET + i] ? 1 : 0;
}
PANEL_EXTERN_C PANEL_API int SetLocal0XRegister(int i, int v) {
  if (!gLocalModbusData || !InRange(i)) return -1;
  gLocalModbusData[LOCAL_0X_BYTE_OFFSET + i] = v ? 1 : 0;
  return 0;
}
PANEL_EXTERN_C PANEL_API int GetLocal4X16Register(int i) {
  return gLocalModbusData && InRange(i) ? Words(LOCAL_4X_BYTE_OFFSET)[i] : 0;
}
PANEL_EXTERN_C PANEL_API int SetLocal4X16Register(int i, int v) {
  // Returns the bytes stored, 2 or 0. v keeps only its low 16 bits, so 70000 stores 4464.
  if (!gLocalModbusData || !InRange(i)) return 0;
  Words(LOCAL_4X_BYTE_OFFSET)[i] = static_cast<uint16_t>(v);
  return 2;
}
PANEL_EXTERN_C PANEL_API int GetLocal3XBufferRegister(int start, void *buf, int len) {
  if (!gLocalModbusData || !InRange(start) || len < 0) return 0;
  // The copy is clamped to (10255 - start) * 2 bytes: start 10250 with len 100 copies 10 bytes.
  int n = len < (10255 - start) * 2 ? len : (10255 - start) * 2;
  memcpy(buf, gLocalModbusData + LOCAL_3X_BYTE_OFFSET + start * 2, static_cast<size_t>(n));
  return n;
}
PANEL_EXTERN_C PANEL_API int SetLocal3XBufferRegister(int start, const void *buf, int len) {
  if (!gLocalModbusData || !InRange(start) || len < 0) return 0;
  int n = len < (10255 - start) * 2 ? len : (10255 - start) * 2;
  memcpy(gLocalModbusData + LOCAL_3X_BYTE_OFFSET + start * 2, buf, static_cast<size_t>(n));
  return n;
}
PANEL_EXTERN_C PANEL_API int notify_register_changed(int, int, int, int) { return 0; }
PANEL_EXTERN_C PANEL_API int SetCurrentHMIPage(int page) {
  int old = gCurrHMIPage;
  gOldHMIPage = old;
  gCurrHMIPage = page;
  // The page being left becomes gOldHMIPage and is also the return value.
  return old;
}
PANEL_EXTERN_C PANEL_API int GetCurrentHMIPage(void) { return gCurrHMIPage; }
PANEL_EXTERN_C PANEL_API int strtohmiaddr(const char *text, HmiAddress *out) {
  if (!text) return -1;
  char *end = nullptr;
  long v = (text[0] == 'x' || text[0] == 'X') ? static_cast<long>(strtoul(text + 1, &end, 16)) : strtol(text, &end, 10);
  if (out) *out = static_cast<HmiAddress>(v);
  // The packed address is written even when no bit follows. A bit needs a separator and at least
  // one more character: "123.5" gives 5, while "123." and "123" give -1.
  return (end && end[0] && end[1]) ? atoi(end + 1) : -1;
}
