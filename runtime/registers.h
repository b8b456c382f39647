// Register store: packed addresses, the local register image and the one
// family of functions through which every reader and writer of a value goes.
//
// Result convention: byte-count results count the bytes placed in or taken
// from the caller's buffer (0 or less: nothing transferred); other results are
// 0 (or a count) for success and -1 for failure. Nothing here throws.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/platform/panel_api.h"

/* Packed register address: device (31-24), type (23-16), offset (15-0). */
typedef uint32_t HmiAddress;

#define HMI_DEVICE_LOCAL 0
#define HMI_DEVICE_RECIPE 255

static inline HmiAddress HmiMakeAddress(unsigned dev, unsigned type, unsigned offset) {
  return ((HmiAddress)(dev & 0xFFu) << 24) | ((HmiAddress)(type & 0xFFu) << 16) | (offset & 0xFFFFu);
}
static inline unsigned HmiAddressDevice(HmiAddress a) { return (a >> 24) & 0xFFu; }
static inline unsigned HmiAddressType(HmiAddress a) { return (a >> 16) & 0xFFu; }
static inline unsigned HmiAddressOffset(HmiAddress a) { return a & 0xFFFFu; }
/* Device 255: bits 15-10 recipe database, bits 9-0 item. */
static inline unsigned HmiRecipeDb(HmiAddress a) { return (a >> 10) & 0x3Fu; }
static inline unsigned HmiRecipeItem(HmiAddress a) { return a & 0x3FFu; }

/* Standard data type codes. */
enum StandardType {
  STD_INT8 = 0,
  STD_UINT8 = 1,
  STD_INT16 = 2,
  STD_UINT16 = 3,
  STD_INT32 = 4,
  STD_UINT32 = 5,
  STD_FLOAT = 6,
  STD_STRING = 7,
  STD_DOUBLE = 8,
  STD_BOOL = 11
};

/* Local register types (device 0). */
enum LocalRegisterType {
  LOCAL_1X_BIT = 0,
  LOCAL_0X_BIT = 1,
  LOCAL_3X_U16 = 2,
  LOCAL_4X_U16 = 3,
  LOCAL_3X_I32 = 4,
  LOCAL_4X_I32 = 5,
  LOCAL_3X_FLOAT = 6,
  LOCAL_4X_FLOAT = 7,
  LOCAL_3X_DOUBLE = 8,
  LOCAL_4X_DOUBLE = 9,
  LOCAL_3X_STRING = 10,
  LOCAL_4X_STRING = 11
};

/* Local image layout. */
#define LOCAL_AREA_ELEMENTS 10256
#define LOCAL_IMAGE_BYTES 61536
#define LOCAL_0X_BYTE_OFFSET 0
#define LOCAL_1X_BYTE_OFFSET 10256
#define LOCAL_4X_BYTE_OFFSET 20512
#define LOCAL_3X_BYTE_OFFSET 41024
#define LOCAL_MODBUS_FILE "/var/setting/system/local_modbus.dat"

PANEL_BEGIN_DECLS

/* The local image (61,536 bytes) and the libmodbus mapping pointing into it.
 * m_modbus_map is a modbus_mapping_t*; it is never released with
 * modbus_mapping_free. */
PANEL_API extern unsigned char *gLocalModbusData;
PANEL_API extern struct _modbus_mapping_t *m_modbus_map;
PANEL_API extern int gCurrHMIPage;
PANEL_API extern int gOldHMIPage;

/* Multi-word values are copied under the image lock so no reader ever sees a
 * value half-written; the Modbus server takes it around each reply. */
PANEL_API void LocalImageLock(void);
PANEL_API void LocalImageUnlock(void);

/* Lifecycle. */
PANEL_API int InitLocalModbus(void);
PANEL_API int DestoryLocalModbus(void);
PANEL_API int SaveLocalModbus(void);
/* Saves of the image file since the process started (tests and status). */
PANEL_API unsigned PanelLocalImageSaveCount(void);

/* Addresses. */
PANEL_API int strtohmiaddr(const char *text, HmiAddress *out);

/* Raw access by packed address. */
PANEL_API int GetRegisterValue(HmiAddress addr, int count, void *buf, int buflen);
PANEL_API int SetRegisterValue(HmiAddress addr, int count, const void *buf, int buflen);
PANEL_API int GetRegisterValueOff(HmiAddress addr, int off, int count, void *buf, int buflen);
PANEL_API int SetRegisterValueOff(HmiAddress addr, int off, int count, const void *buf, int buflen);

/* Raw access by explicit parts. */
PANEL_API int GetRegisterValueExt(int dev, int type, int offset, int count, void *buf, int buflen);
PANEL_API int SetRegisterValueExt(int dev, int type, int offset, int count, const void *buf, int buflen);

/* Type queries. */
PANEL_API int GetLocalRegisterElementSize(int type);
PANEL_API int GetRegisterElementSize(HmiAddress addr);
PANEL_API int GetRegisterElementSizeExt(int dev, int type);
PANEL_API int GetRegisterStandardType(HmiAddress addr);
PANEL_API int GetRegisterStandardTypeExt(int dev, int type);

/* Bits. */
PANEL_API int GetRegisterBitValue(HmiAddress addr, int bit);
PANEL_API int SetRegisterBitValue(HmiAddress addr, int bit, int value);
PANEL_API int GetRegisterBitValueExt(int dev, int type, int offset, int bit);
PANEL_API int SetRegisterBitValueExt(int dev, int type, int offset, int bit, int value);

/* Typed values. */
PANEL_API uint32_t GetRegisterIntValue(HmiAddress addr, int bit);
PANEL_API int SetRegisterIntValue(HmiAddress addr, int bit, uint32_t value);
PANEL_API double GetRegisterRealValue(HmiAddress addr, int bit);
PANEL_API int SetRegisterRealValue(HmiAddress addr, int bit, double value);
PANEL_API int SetRegisterStringValue(HmiAddress addr, int bit, const char *text);
PANEL_API double GetRegValueByType(HmiAddress addr);

/* Buffer conversions (buf holds at least 8 bytes). */
PANEL_API uint32_t GetBufferIntValue(HmiAddress addr, const void *buf, int bit);
PANEL_API int SetBufferIntValue(HmiAddress addr, void *buf, int bit, uint32_t value);
PANEL_API double GetBufferRealValue(HmiAddress addr, const void *buf, int bit);
PANEL_API int SetBufferRealValue(HmiAddress addr, void *buf, int bit, double value);
/* The same conversions by standard type code (bytes: the element size, for
 * the bit rule). Used wherever a value's type is known without an address. */
PANEL_API uint32_t PanelStdGetInt(int stdtype, const void *buf, int bit);
PANEL_API int PanelStdSetInt(int stdtype, void *buf, int bit, uint32_t value);
PANEL_API double PanelStdGetReal(int stdtype, const void *buf, int bytes, int bit);
PANEL_API int PanelStdSetReal(int stdtype, void *buf, int bytes, int bit, double value);
/* The element as a double, bools read as a signed byte (as GetRegValueByType). */
PANEL_API double PanelStdToDouble(int stdtype, const void *buf);
PANEL_API int StandardSnprintf(char *dst, size_t n, const char *fmt, int stdtype, const void *data);

/* Direct local access: no dispatch, no persistence, no side effects. */
PANEL_API int GetLocal0XRegister(int i);
PANEL_API int GetLocal1XRegister(int i);
PANEL_API int SetLocal0XRegister(int i, int v);
PANEL_API int SetLocal1XRegister(int i, int v);
PANEL_API int GetLocal4X16Register(int i);
PANEL_API int GetLocal3X16Register(int i);
PANEL_API int SetLocal4X16Register(int i, int v);
PANEL_API int SetLocal3X16Register(int i, int v);
PANEL_API int GetLocal3XBufferRegister(int start, void *buf, int len);
PANEL_API int SetLocal3XBufferRegister(int start, const void *buf, int len);
PANEL_API int GetLocal4XBufferRegister(int start, void *buf, int len);
PANEL_API int SetLocal4XBufferRegister(int start, const void *buf, int len);

/* Change reporting and pages. */
PANEL_API int notify_register_changed(int dev, int type, int offset, int count);
PANEL_API int SetCurrentHMIPage(int page);
PANEL_API int GetCurrentHMIPage(void);
PANEL_API int GetOldHMIPage(void);
PANEL_API int setBitBuffer(void *buf, int buflen, int bit, int value);
PANEL_API int getBitBuffer(const void *buf, int buflen, int bit);

PANEL_END_DECLS
