// The register API: dispatch of every read and write by device (local image,
// bus-device plug-in, recipe pseudo-device), type queries, bit access and the
// typed value functions built on the buffer conversions.
//
// This file never touches the image bytes itself (local_image.cpp does) and
// never interprets a bus device's types beyond its descriptors.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/bus_devices.h"
#include "runtime/local_image.h"
#include "runtime/services/recipes.h"
#include "runtime/widget_notify.h"

// Page numbers kept by SetCurrentHMIPage: the current page starts at 1, the previous one at 0.
PANEL_API int gCurrHMIPage = 1;
PANEL_API int gOldHMIPage = 0;

namespace {

// The explicit-part (Ext) calls hand bus devices the type plus 128, so type 3 reaches the plug-in
// as 131; packed-address calls pass the type unchanged.
constexpr int kPluginExtTypeBase = 128;  // Ext path: plug-ins see type + 128
// Buffers handed to the buffer conversions are at least this long, because PanelStdSetInt and
// PanelStdSetReal clear 8 bytes before encoding.
constexpr int kConvertBytes = 8;         // numeric conversions use 8 bytes

// Device numbers 1 to 254 go to bus-device plug-ins; the local and recipe devices are checked
// before this in every dispatch.
bool IsBusDevice(int dev) { return dev >= 1 && dev <= 254; }

// Byte size from the descriptor's bit width, rounded up: 12 bits give 2 bytes, 1 bit gives 1.
// Gives 0 for a non-bus device or an unknown type.
int BusElementSize(int dev, int type) {
  unsigned char desc[BUS_TYPE_DESC_BYTES];
  if (!IsBusDevice(dev) || !BusDeviceTypeDesc(dev, type, desc)) return 0;
  return (desc[BUS_TYPE_DESC_BITS] + 7) / 8;
}

// Standard type code from the descriptor, or 0 when the device or type is unknown.
int BusStandardType(int dev, int type) {
  unsigned char desc[BUS_TYPE_DESC_BYTES];
  if (!IsBusDevice(dev) || !BusDeviceTypeDesc(dev, type, desc)) return 0;
  return desc[BUS_TYPE_DESC_STDTYPE];
}

// Elements that fit in buflen when the caller gave no count.
int FittingCount(HmiAddress addr, int buflen) {
  // An unknown size (below 1) counts as 1 byte. Example: element size 4 with buflen 10 gives 2
  // elements, and the 2 leftover bytes are not used.
  int size = GetRegisterElementSize(addr);
  return buflen / (size < 1 ? 1 : size);
}

// One element read into a zeroed buffer of at least 8 bytes; on the stack
// for every ordinary element, on the heap only for wide device types.
class ElementBuffer {
 public:
  // Buffer length is the larger of the element size and 8: a 2-byte element gets 8 bytes in
  // small_, with bytes 2 to 7 left zero; a 100-byte element gets 100 bytes on the heap. The read
  // asks for exactly one element's size, or 8 bytes when the size is unknown.
  explicit ElementBuffer(HmiAddress addr) {
    int size = GetRegisterElementSize(addr);
    size_t bytes = static_cast<size_t>(size > kConvertBytes ? size : kConvertBytes);
    if (bytes > sizeof small_) {
      big_.assign(bytes, 0);
      data_ = big_.data();
    }
    size_ = bytes;
    result_ = GetRegisterValue(addr, 1, data_, size < 1 ? kConvertBytes : size);
  }
  unsigned char *data() { return data_; }
  int size() const { return static_cast<int>(size_); }
  int result() const { return result_; }

 private:
  // Zeroed so that bytes past the element stay zero for conversions that load up to 8 bytes.
  unsigned char small_[64] = {0};
  std::vector<unsigned char> big_;
  // data_ points into this object's own storage, so an ElementBuffer must stay where it was built
  // rather than be copied or moved.
  unsigned char *data_ = small_;
  size_t size_ = 0;
  int result_ = 0;
};

// Writes the first element-size bytes (at most 8) of an encoded buffer.
int WriteOneElement(HmiAddress addr, const unsigned char *encoded) {
  // Writes min(size, 8) bytes: a 4-byte element writes 4, a 16-byte element only its first 8, and
  // an unknown size writes 1.
  int size = GetRegisterElementSize(addr);
  if (size < 1) size = 1;
  return SetRegisterValue(addr, 1, encoded, size > kConvertBytes ? kConvertBytes : size);
}

}  // namespace

// ---- Raw access by packed address -----------------------------------------

PANEL_EXTERN_C PANEL_API int GetRegisterValue(HmiAddress addr, int count, void *buf, int buflen) {
  // Zero count means as many elements as fit in buflen; a negative count, a missing buffer or a
  // non-positive length reads nothing.
  if (!buf || buflen <= 0 || count < 0) return 0;
  if (count == 0) count = FittingCount(addr, buflen);
  int dev = static_cast<int>(HmiAddressDevice(addr));
  int type = static_cast<int>(HmiAddressType(addr));
  int offset = static_cast<int>(HmiAddressOffset(addr));
  if (dev == HMI_DEVICE_LOCAL) return panel::LocalRead(type, offset, count, buf, buflen);
  // For the recipe device the count and the type and offset fields are not used: the database and
  // item come from the address itself.
  if (dev == HMI_DEVICE_RECIPE)
    return GetRecipeDBItemData(static_cast<int>(HmiRecipeDb(addr)), static_cast<int>(HmiRecipeItem(addr)), buf,
                               buflen);
  // Any other device number reads nothing and returns 0.
  if (!IsBusDevice(dev)) return 0;
  return BusDeviceGet(dev, type, offset, count, buf, buflen, nullptr);  // plug-in held loaded during the call
}

// Same dispatch as GetRegisterValue, writing instead of reading; unknown devices and bad arguments
// give 0.
PANEL_EXTERN_C PANEL_API int SetRegisterValue(HmiAddress addr, int count, const void *buf, int buflen) {
  if (!buf || buflen <= 0 || count < 0) return 0;
  if (count == 0) count = FittingCount(addr, buflen);
  int dev = static_cast<int>(HmiAddressDevice(addr));
  int type = static_cast<int>(HmiAddressType(addr));
  int offset = static_cast<int>(HmiAddressOffset(addr));
  if (dev == HMI_DEVICE_LOCAL) return panel::LocalWrite(type, offset, count, buf, buflen);
  if (dev == HMI_DEVICE_RECIPE)
    return SetRecipeDBItemData(static_cast<int>(HmiRecipeDb(addr)), static_cast<int>(HmiRecipeItem(addr)), buf,
                               buflen);
  if (!IsBusDevice(dev)) return 0;
  return BusDeviceSet(dev, type, offset, count, buf, buflen, nullptr);
}

// Reads off + count elements from addr; the temporary buffer is sized for them.
// A request whose byte size does not fit an int (the buffer lengths of this
// API) is refused before anything is sized from it; in 64-bit arithmetic, as
// size_t wraps on the 32-bit panel.
static std::vector<unsigned char> ReadLeading(HmiAddress addr, int off, int count, int *elemSize, int *result) {
  int size = GetRegisterElementSize(addr);
  *elemSize = size < 1 ? 1 : size;
  *result = 0;
  // Multiplied in 64 bits: off 10, count 5 and size 2 give 30 bytes. Past INT_MAX the result stays
  // 0 and an empty vector comes back, which callers treat as a failed read.
  int64_t total64 = (static_cast<int64_t>(off) + count) * *elemSize;
  if (total64 > INT_MAX) return {};
  size_t total = static_cast<size_t>(total64);
  std::vector<unsigned char> tmp(total, 0);
  *result = GetRegisterValue(addr, off + count, tmp.data(), static_cast<int>(total));
  return tmp;
}

// Reads elements [off, off+count) counted from addr. Example: off 3, count 2, size 2 reads 5
// elements (10 bytes) and copies bytes 6 to 9. Returns the bytes copied, cut to buflen.
PANEL_EXTERN_C PANEL_API int GetRegisterValueOff(HmiAddress addr, int off, int count, void *buf, int buflen) {
  if (!buf || buflen <= 0 || off < 0 || off > 0xFFFF) return 0;
  if (count < 1) count = FittingCount(addr, buflen);
  if (count < 1) return 0;
  int size, read;
  std::vector<unsigned char> tmp = ReadLeading(addr, off, count, &size, &read);
  // A read of zero or fewer bytes is taken as failure and nothing is copied.
  if (read <= 0) return 0;
  int bytes = count * size;
  if (bytes > buflen) bytes = buflen;  // never past the caller's buffer
  memcpy(buf, tmp.data() + static_cast<size_t>(off) * size, static_cast<size_t>(bytes));
  return bytes;
}

// Read-modify-write: the leading elements are read, the slice [off, off+count) is overlaid with
// buf, and all off + count elements are written back, so the elements before off are rewritten
// with the values just read.
PANEL_EXTERN_C PANEL_API int SetRegisterValueOff(HmiAddress addr, int off, int count, const void *buf, int buflen) {
  if (!buf || buflen <= 0 || off < 0 || off > 0xFFFF) return 0;
  if (count < 1) count = FittingCount(addr, buflen);
  if (count < 1) return 0;
  int size, read;
  std::vector<unsigned char> tmp = ReadLeading(addr, off, count, &size, &read);
  if (read <= 0) return 0;
  int bytes = count * size;
  if (bytes > buflen) bytes = buflen;  // never past the caller's buffer
  memcpy(tmp.data() + static_cast<size_t>(off) * size, buf, static_cast<size_t>(bytes));
  // The write covers the whole temporary buffer, starting at addr's own offset.
  return SetRegisterValue(addr, off + count, tmp.data(), static_cast<int>(tmp.size()));
}

// ---- Raw access by explicit parts -----------------------------------------

PANEL_EXTERN_C PANEL_API int GetRegisterValueExt(int dev, int type, int offset, int count, void *buf, int buflen) {
  // Unlike the packed form, a zero count is passed on as it is instead of being filled in from
  // buflen.
  if (!buf || buflen <= 0) return 0;
  if (dev == HMI_DEVICE_LOCAL) return panel::LocalRead(type, offset, count, buf, buflen);
  // For the recipe device the offset argument carries a packed recipe address with the database
  // and item.
  if (dev == HMI_DEVICE_RECIPE) {
    HmiAddress a = static_cast<HmiAddress>(offset);
    return GetRecipeDBItemData(static_cast<int>(HmiRecipeDb(a)), static_cast<int>(HmiRecipeItem(a)), buf, buflen);
  }
  if (!IsBusDevice(dev)) return 0;
  // The type is shifted by kPluginExtTypeBase; the count is passed through unchecked.
  return BusDeviceGet(dev, type + kPluginExtTypeBase, offset, count, buf, buflen, nullptr);
}

PANEL_EXTERN_C PANEL_API int SetRegisterValueExt(int dev, int type, int offset, int count, const void *buf,
                                                 int buflen) {
  // Failure here is -1, where the packed SetRegisterValue returns 0.
  if (!buf || buflen <= 0) return -1;
  if (dev == HMI_DEVICE_LOCAL) return panel::LocalWrite(type, offset, count, buf, buflen);
  if (dev == HMI_DEVICE_RECIPE) {
    HmiAddress a = static_cast<HmiAddress>(offset);
    return SetRecipeDBItemData(static_cast<int>(HmiRecipeDb(a)), static_cast<int>(HmiRecipeItem(a)), buf, buflen);
  }
  // found reports whether a plug-in answered; a non-bus device or an unanswered set both give -1,
  // while a plug-in's own result is passed through unchanged.
  bool found = false;
  int result = IsBusDevice(dev) ? BusDeviceSet(dev, type + kPluginExtTypeBase, offset, count, buf, buflen, &found) : 0;
  return found ? result : -1;
}

// ---- Type queries ---------------------------------------------------------

PANEL_EXTERN_C PANEL_API int GetLocalRegisterElementSize(int type) { return panel::LocalElementSize(type); }

// Local types come from the image; every other device goes through the bus descriptor, which gives
// 0 outside 1 to 254.
PANEL_EXTERN_C PANEL_API int GetRegisterElementSizeExt(int dev, int type) {
  if (dev == HMI_DEVICE_LOCAL) return panel::LocalElementSize(type);
  return BusElementSize(dev, type);
}

// Recipe items have their own sizes in the recipe database; every other device is sized by device
// and type.
PANEL_EXTERN_C PANEL_API int GetRegisterElementSize(HmiAddress addr) {
  int dev = static_cast<int>(HmiAddressDevice(addr));
  if (dev == HMI_DEVICE_RECIPE)
    return GetRecipeDBItemSize(static_cast<int>(HmiRecipeDb(addr)), static_cast<int>(HmiRecipeItem(addr)));
  return GetRegisterElementSizeExt(dev, static_cast<int>(HmiAddressType(addr)));
}

// Same split as GetRegisterElementSizeExt: local image types, or the bus descriptor's standard
// type code.
PANEL_EXTERN_C PANEL_API int GetRegisterStandardTypeExt(int dev, int type) {
  if (dev == HMI_DEVICE_LOCAL) return panel::LocalStandardType(type);
  return BusStandardType(dev, type);
}

// Recipe items take their data type from the recipe database, not from a type field.
PANEL_EXTERN_C PANEL_API int GetRegisterStandardType(HmiAddress addr) {
  int dev = static_cast<int>(HmiAddressDevice(addr));
  if (dev == HMI_DEVICE_RECIPE)
    return GetRecipeDBItemDataType(static_cast<int>(HmiRecipeDb(addr)), static_cast<int>(HmiRecipeItem(addr)));
  return GetRegisterStandardTypeExt(dev, static_cast<int>(HmiAddressType(addr)));
}

// ---- Bits -----------------------------------------------------------------

PANEL_EXTERN_C PANEL_API int GetRegisterBitValue(HmiAddress addr, int bit) {
  // Valid bits follow the element size: a 2-byte element has bits 0 to 15. An unknown size (0)
  // refuses every bit and returns 0.
  int size = GetRegisterElementSize(addr);
  if (bit < 0 || bit >= 8 * size) return 0;
  ElementBuffer buf(addr);
  // A BOOL element answers 1 for any nonzero first byte, whatever bit was asked for.
  if (GetRegisterStandardType(addr) == STD_BOOL) return buf.data()[0] ? 1 : 0;
  // The bit is taken from the whole buffer of at least 8 bytes, which the range check above keeps
  // within the element.
  return getBitBuffer(buf.data(), buf.size(), bit);
}

PANEL_EXTERN_C PANEL_API int SetRegisterBitValue(HmiAddress addr, int bit, int value) {
  // A BOOL element is written as a single byte 0 or 1, and the bit number is ignored, even when it
  // is out of range.
  if (GetRegisterStandardType(addr) == STD_BOOL) {
    unsigned char byte = value ? 1 : 0;
    return SetRegisterValue(addr, 1, &byte, 1);
  }
  int size = GetRegisterElementSize(addr);
  if (bit < 0 || bit >= 8 * size) return -1;
  // Read-modify-write: the current element is read, one bit changed, and exactly size bytes
  // written back, so the other bits keep their values.
  ElementBuffer buf(addr);
  setBitBuffer(buf.data(), size, bit, value);
  return SetRegisterValue(addr, 1, buf.data(), size);
}

PANEL_EXTERN_C PANEL_API int GetRegisterBitValueExt(int dev, int type, int offset, int bit) {
  // A fixed 16-byte buffer, so bits 0 to 127 are accepted whatever the element size.
  constexpr int kExtBitBytes = 16;  // the explicit form reads bits below 128
  if (bit < 0 || bit >= 8 * kExtBitBytes) return 0;
  unsigned char buf[kExtBitBytes] = {0};
  int size = GetRegisterElementSizeExt(dev, type);
  // An unknown size or one above 16 reads 16 bytes.
  int len = (size < 1 || size > kExtBitBytes) ? kExtBitBytes : size;
  if (GetRegisterValueExt(dev, type, offset, 1, buf, len) <= 0) return 0;
  if (GetRegisterStandardTypeExt(dev, type) == STD_BOOL) return buf[0] ? 1 : 0;
  // Bits past a shorter element fall in zeroed bytes: with size 2, bit 20 reads byte 2 and gives
  // 0.
  return getBitBuffer(buf, kExtBitBytes, bit);
}

PANEL_EXTERN_C PANEL_API int SetRegisterBitValueExt(int dev, int type, int offset, int bit, int value) {
  if (GetRegisterStandardTypeExt(dev, type) == STD_BOOL) {
    unsigned char byte = value ? 1 : 0;
    return SetRegisterValueExt(dev, type, offset, 1, &byte, 1);
  }
  int size = GetRegisterElementSizeExt(dev, type);
  // An unknown size (0) refuses every bit with -1.
  if (bit < 0 || bit >= 8 * size) return -1;
  std::vector<unsigned char> buf(static_cast<size_t>(size), 0);
  // The read result is not checked; after a failed read the zero-filled buffer is changed and
  // written.
  GetRegisterValueExt(dev, type, offset, 1, buf.data(), size);
  setBitBuffer(buf.data(), size, bit, value);
  return SetRegisterValueExt(dev, type, offset, 1, buf.data(), size);
}

// ---- Typed values ---------------------------------------------------------

PANEL_EXTERN_C PANEL_API uint32_t GetRegisterIntValue(HmiAddress addr, int bit) {
  // Address 0 gives 0xFFFFFFFF rather than a register value.
  if (addr == 0) return static_cast<uint32_t>(-1);
  if (bit >= 0) return static_cast<uint32_t>(GetRegisterBitValue(addr, bit));
  ElementBuffer buf(addr);
  // One element converted by its standard type; a type without a conversion gives 0.
  return GetBufferIntValue(addr, buf.data(), -1);
}

PANEL_EXTERN_C PANEL_API int SetRegisterIntValue(HmiAddress addr, int bit, uint32_t value) {
  if (addr == 0) return -1;
  // Any nonzero value sets the bit and zero clears it.
  if (bit >= 0) return SetRegisterBitValue(addr, bit, value != 0);
  unsigned char buf[kConvertBytes];
  // The encoder clears 8 bytes and stores the value in the element's native width; types it cannot
  // encode give -1 and nothing is written.
  if (SetBufferIntValue(addr, buf, -1, value) != 0) return -1;
  return WriteOneElement(addr, buf);
}

PANEL_EXTERN_C PANEL_API double GetRegisterRealValue(HmiAddress addr, int bit) {
  if (addr == 0) return 0.0;
  if (bit >= 0) return GetRegisterBitValue(addr, bit) ? 1.0 : 0.0;
  ElementBuffer buf(addr);
  return GetBufferRealValue(addr, buf.data(), -1);
}

PANEL_EXTERN_C PANEL_API int SetRegisterRealValue(HmiAddress addr, int bit, double value) {
  if (addr == 0) return -1;
  // A value counts as set when it is at least 0.0001 or below -0.0001: 0.00005 clears the bit, 0.5
  // sets it.
  if (bit >= 0) return SetRegisterBitValue(addr, bit, (value >= 0.0001 || value < -0.0001) ? 1 : 0);
  unsigned char buf[kConvertBytes];
  if (SetBufferRealValue(addr, buf, -1, value) != 0) return -1;
  return WriteOneElement(addr, buf);
}

PANEL_EXTERN_C PANEL_API int SetRegisterStringValue(HmiAddress addr, int bit, const char *text) {
  if (addr == 0 || !text) return -1;
  // The text is read with atoi: "3" sets the bit, while "0" and text that is not a number clear
  // it.
  if (bit >= 0) return SetRegisterBitValue(addr, bit, atoi(text));
  unsigned char buf[kConvertBytes] = {0};
  // Copies the native bytes of v to the start of the zeroed buffer and returns its size.
  auto store = [&buf](auto v) {
    memcpy(buf, &v, sizeof v);
    return static_cast<int>(sizeof v);
  };
  int bytes;
  // Text is parsed and cast to the element's width, so out-of-range text keeps only the low bits:
  // "70000" for a UINT16 stores 4464, and "-2" for an INT16 stores 0xFFFE.
  switch (GetRegisterStandardType(addr)) {
    case STD_INT8:
    case STD_UINT8:
    case STD_BOOL: bytes = store(static_cast<uint8_t>(atoi(text))); break;
    case STD_INT16: bytes = store(static_cast<int16_t>(atoi(text))); break;
    case STD_UINT16: bytes = store(static_cast<uint16_t>(strtoul(text, nullptr, 10))); break;
    case STD_INT32: bytes = store(static_cast<int32_t>(atoi(text))); break;
    case STD_UINT32: bytes = store(static_cast<uint32_t>(strtoul(text, nullptr, 10))); break;
    case STD_FLOAT: bytes = store(static_cast<float>(atof(text))); break;
    case STD_DOUBLE: bytes = store(strtod(text, nullptr)); break;
    // Text is written as ceil(len / size) elements but only len bytes, without the terminator: 5
    // characters with 2-byte elements give a count of 3 and a buflen of 5. Empty text writes
    // nothing and returns 0.
    case STD_STRING: {
      int len = static_cast<int>(strlen(text));
      if (len == 0) return 0;
      int size = GetRegisterElementSize(addr);
      if (size < 1) size = 1;
      return SetRegisterValue(addr, (len + size - 1) / size, text, len);
    }
    default: return -1;  // codes 9 and 10 have no conversion
  }
  (void)bytes;
  // Writes min(element size, 8) bytes of the encoded value.
  return WriteOneElement(addr, buf);
}

// Reads one element and converts it by standard type alone; an unknown type gives 0.0.
PANEL_EXTERN_C PANEL_API double GetRegValueByType(HmiAddress addr) {
  ElementBuffer buf(addr);
  return PanelStdToDouble(GetRegisterStandardType(addr), buf.data());
}

// ---- Change reporting and pages -------------------------------------------

// A write of several elements changes every widget bound inside it, and for
// the local image also widgets bound through another type of the same area
// (a float at 4X 104 changes when 4X 100-109 are written as words).
PANEL_EXTERN_C PANEL_API int notify_register_changed(int dev, int type, int offset, int count) {
  // A count below 1 still reports the one element at offset.
  if (count < 1) count = 1;
  const unsigned dv = static_cast<unsigned>(dev), ty = static_cast<unsigned>(type);
  // Local types from LOCAL_3X_U16 to LOCAL_4X_STRING share a word area, so a write through one
  // type can change widgets bound through another type.
  const bool localWords = dev == HMI_DEVICE_LOCAL && type >= LOCAL_3X_U16 && type <= LOCAL_4X_STRING;
  if (!localWords) {
    // Flags offset to offset + count - 1 of the same device and type, capped at 0xFFFF.
    long last = std::min<long>(0xFFFF, static_cast<long>(offset) + count - 1);
    SetWidgetAddrFlagsRange(HmiMakeAddress(dv, ty, static_cast<unsigned>(offset)),
                            HmiMakeAddress(dv, ty, static_cast<unsigned>(last)));
    return 0;
  }
  // Words written: [first, last] of the 3X (even types) or 4X (odd types) area.
  const long bytes = static_cast<long>(count) * panel::LocalElementSize(type);
  const long first = offset;
  // Words touched are ceil(bytes / 2), at least 1: 5 U16 elements at 100 are 10 bytes, 5 words,
  // last word 104.
  const long last = std::min<long>(0xFFFF, first + std::max<long>(1, (bytes + 1) / 2) - 1);
  // Walks every type with the same parity as the written one, starting at the area's U16 type, in
  // steps of 2.
  for (int t = (type & 1) ? LOCAL_4X_U16 : LOCAL_3X_U16; t <= LOCAL_4X_STRING; t += 2) {
    const long words = std::max(1, panel::LocalElementSize(t) / 2);
    // Moves the start back by one element's width less one word, so an element that begins before
    // the write but overlaps it is flagged too: a 2-word float at 99 overlaps a write at 100, and
    // from = 100 - 2 + 1 = 99.
    const long from = std::max<long>(0, first - words + 1);
    // The flagged ranges are built with device number 0 for these local types.
    SetWidgetAddrFlagsRange(HmiMakeAddress(0, static_cast<unsigned>(t), static_cast<unsigned>(from)),
                            HmiMakeAddress(0, static_cast<unsigned>(t), static_cast<unsigned>(last)));
  }
  return 0;
}

// Records the page being left as the old page and returns it: going from page 1 to page 5 leaves
// old 1, current 5, and returns 1.
PANEL_EXTERN_C PANEL_API int SetCurrentHMIPage(int page) {
  int previous = gCurrHMIPage;
  gOldHMIPage = previous;
  gCurrHMIPage = page;
  return previous;
}

PANEL_EXTERN_C PANEL_API int GetCurrentHMIPage(void) { return gCurrHMIPage; }
PANEL_EXTERN_C PANEL_API int GetOldHMIPage(void) { return gOldHMIPage; }
