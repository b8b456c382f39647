// Register value conversions shared by the numeric widgets: typed reads and
// writes of a double, the storage format word, BCD, rounding, ratio scaling
// and text kept in registers.
//
// Owns no state. Goes to the register store only through its public calls
// and never reads or writes more bytes than one element (or the caller's
// count) spans. Conversions into integers never rely on an out-of-range
// float-to-integer cast: values are range-checked, then truncated.
#include "widgets/value_convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "runtime/numeric_bits.h"

namespace {

using panel::Load;
using panel::SaturatingTrunc;
using panel::Store;
using panel::ToFloat;

// For example, 0.5 sets the bit and 0.00005 clears it.
constexpr double kBitThreshold = 0.0001;  // |value| at or above this sets a bit
// For example, 2.9995 plus the nudge is 3.0005, which truncates to 3 instead of 2.
constexpr double kSliderNudge = 0.001;    // the slider's guard against 2.9999

// Bytes of one element of a standard type; 0 for types without a number.
int TypeSize(int type) {
  // A size of 0 is also how callers refuse strings and unknown types before reading or writing
  // anything.
  switch (type) {
    case STD_INT8: case STD_UINT8: case STD_BOOL: return 1;
    case STD_INT16: case STD_UINT16: return 2;
    case STD_INT32: case STD_UINT32: case STD_FLOAT: return 4;
    case STD_DOUBLE: return 8;
    default: return 0;
  }
}


// b must hold at least TypeSize(type) bytes. A bool element reads as 1 for any non-zero byte, and
// an unknown type reads as 0.
double ReadTyped(int type, const unsigned char *b) {
  switch (type) {
    case STD_INT8: return Load<int8_t>(b);
    case STD_UINT8: return Load<uint8_t>(b);
    case STD_BOOL: return Load<uint8_t>(b) ? 1 : 0;
    case STD_INT16: return Load<int16_t>(b);
    case STD_UINT16: return Load<uint16_t>(b);
    case STD_INT32: return Load<int32_t>(b);
    case STD_UINT32: return Load<uint32_t>(b);
    case STD_FLOAT: return Load<float>(b);
    case STD_DOUBLE: return Load<double>(b);
    default: return 0;
  }
}

// Integer types saturate (the callers apply their range checks first); a
// bool element takes 1 for any non-zero integer part. False for NaN into an
// integer type and for types without a number.
bool WriteTyped(int type, double v, unsigned char *b) {
  // NaN is stored as is only into float and double elements. For every other type it is refused
  // before anything is written.
  if (std::isnan(v) && type != STD_FLOAT && type != STD_DOUBLE) return false;
  switch (type) {
    case STD_INT8: Store(b, SaturatingTrunc<int8_t>(v)); return true;
    case STD_UINT8: Store(b, SaturatingTrunc<uint8_t>(v)); return true;
    // A bool element takes the truncated value, so 0.7 stores 0 while -1.5 stores 1.
    case STD_BOOL: Store<uint8_t>(b, std::trunc(v) != 0 ? 1 : 0); return true;
    case STD_INT16: Store(b, SaturatingTrunc<int16_t>(v)); return true;
    case STD_UINT16: Store(b, SaturatingTrunc<uint16_t>(v)); return true;
    case STD_INT32: Store(b, SaturatingTrunc<int32_t>(v)); return true;
    case STD_UINT32: Store(b, SaturatingTrunc<uint32_t>(v)); return true;
    case STD_FLOAT: Store(b, ToFloat(v)); return true;
    case STD_DOUBLE: Store(b, v); return true;
    default: return false;
  }
}

// The range checks of the typed writes: 16- and 32-bit elements take only
// values inside their range; nothing is written otherwise.
bool InRange(int type, double v) {
  // 8-bit types and bool fall to the default case, where only NaN is refused. Those values
  // saturate in WriteTyped, so 300 into an unsigned 8-bit element stores 255. The bounds are
  // inclusive.
  switch (type) {
    case STD_INT16: return v >= -32768.0 && v <= 32767.0;
    case STD_UINT16: return v >= 0.0 && v <= 65535.0;
    case STD_INT32: return v >= -2147483648.0 && v <= 2147483647.0;
    case STD_UINT32: return v >= 0.0 && v <= 4294967295.0;
    default: return !std::isnan(v) || type == STD_FLOAT || type == STD_DOUBLE;
  }
}

// Byte reversal (whole value) then word swap; each is its own inverse and
// they commute, so the same call serves reading and writing.
void ApplyOrder(unsigned char *b, int type, int size, int format) {
  // The type comes from getType(size), so the reversal covers exactly size bytes. For example, 4
  // bytes 1 2 3 4 with both flags become 4 3 2 1 after reversal and then 3 4 1 2 after the word
  // swap. A single byte is left as it is.
  if (format & SFORMAT_REVERSE) {
    int n = TypeSize(type);
    if (n > 1) std::reverse(b, b + n);
  }
  if (format & SFORMAT_WORDSWAP)
    for (int i = 0; i + 1 < size; i += 2) std::swap(b[i], b[i + 1]);
}

int SizeFromFormat(int format, int elementSize) {
  // Reads bits 4-3 of the format: format 0x10 gives code 2, which means 4 bytes.
  switch ((format & SFORMAT_SIZE_MASK) >> SFORMAT_SIZE_SHIFT) {
    case 1: return 2;
    case 2: return 4;
    case 3: return 8;
    default: return elementSize;
  }
}

// Writes one element of TypeSize bytes from a zeroed buffer. Any result of 0 or less from the
// store is reported as -1.
int WriteElement(HmiAddress addr, int type, double v) {
  unsigned char b[8] = {0};
  if (!WriteTyped(type, v, b)) return -1;
  int n = SetRegisterValue(addr, 1, b, TypeSize(type));
  return n > 0 ? n : -1;
}

// A bit on the main address takes priority. The write address counts only when it is non-zero and
// has a bit number of 0 or more.
bool IsBitTarget(HmiAddress addr, const HmiNumValueDesc *w, int *bit) {
  if (!w) return false;
  if (addr == w->addr && w->bit >= 0) {
    *bit = w->bit;
    return true;
  }
  if (w->waddr && addr == w->waddr && w->wbit >= 0) {
    *bit = w->wbit;
    return true;
  }
  return false;
}

}  // namespace

// isFloat matters only for 4 bytes, where it wins over isSigned. Size 8 always gives double
// whatever the flags, so an 8-byte integer format is read as a double.
PANEL_EXTERN_C PANEL_API int getType(int size, int isSigned, int isFloat) {
  switch (size) {
    case 1: return isSigned ? STD_INT8 : STD_UINT8;
    case 2: return isSigned ? STD_INT16 : STD_UINT16;
    case 4: return isFloat ? STD_FLOAT : isSigned ? STD_INT32 : STD_UINT32;
    case 8: return STD_DOUBLE;
    default: return -1;
  }
}

// dtype 2, 4 and 6 give an unsigned 16-bit element, and 3, 5 and 7 an unsigned 32-bit one. dtype 0
// and 1 keep the register's integer width, 0 signed and 1 unsigned. Any other dtype gives INT8.
// Non-integer register types are returned unchanged.
PANEL_EXTERN_C PANEL_API int myGetRegType(HmiAddress addr, int dtype) {
  switch (dtype) {
    case 2: case 4: case 6: return STD_UINT16;
    case 3: case 5: case 7: return STD_UINT32;
    case 0: case 1: break;
    default: return STD_INT8;
  }
  int s = GetRegisterStandardType(addr);
  switch (s) {
    case STD_INT8: case STD_UINT8: return dtype ? STD_UINT8 : STD_INT8;
    case STD_INT16: case STD_UINT16: return dtype ? STD_UINT16 : STD_INT16;
    case STD_INT32: case STD_UINT32: return dtype ? STD_UINT32 : STD_INT32;
    default: return s;
  }
}

PANEL_EXTERN_C PANEL_API int myGetRegisterValue(HmiAddress addr, double *value, const HmiNumValueDesc *widget) {
  if (!value) return -1;
  *value = 0;
  if (addr == 0) return 0;
  // Reading uses only the main address's bit; the write address is not consulted here.
  if (widget && addr == widget->addr && widget->bit >= 0) {
    *value = GetRegisterBitValue(addr, widget->bit);
    return 0;
  }
  int type = myGetRegType(addr, widget ? widget->dtype : 0);
  if (TypeSize(type) == 0) return -1;  // strings and unknown types are not numbers
  unsigned char b[8] = {0};
  // One element is read into 8 bytes, which is enough for the largest numeric type.
  if (GetRegisterValue(addr, 1, b, sizeof b) <= 0) return -1;
  double v = ReadTyped(type, b);
  // Only float and double are rounded to the widget's decimals, so 1.23456 with 2 decimals reads
  // as 1.23.
  if (type == STD_FLOAT || type == STD_DOUBLE) v = decimalConvert(v, widget ? widget->decimals : 0);
  *value = v;
  return 0;
}

PANEL_EXTERN_C PANEL_API int mySetRegisterValue(HmiAddress addr, const HmiNumValueDesc *widget, double value) {
  if (addr == 0) return -1;
  int bit = -1;
  if (IsBitTarget(addr, widget, &bit)) {
    if (std::isnan(value)) return -1;
    return SetRegisterBitValue(addr, bit, std::trunc(value) != 0 ? 1 : 0);
  }
  int type = myGetRegType(addr, widget ? widget->dtype : 0);
  // The range check comes before any rounding, so 70000 for an unsigned 16-bit element returns -1
  // and writes nothing.
  if (TypeSize(type) == 0 || !InRange(type, value)) return -1;
  if (type == STD_FLOAT || type == STD_DOUBLE) value = decimalConvert(value, widget ? widget->decimals : 0);
  return WriteElement(addr, type, value);
}

PANEL_EXTERN_C PANEL_API int SetRegisterValueByType(HmiAddress addr, int decimals, double value) {
  if (addr == 0 || std::isnan(value)) return -1;
  // The register's own type decides the write; the widget's dtype plays no part here.
  int type = GetRegisterStandardType(addr);
  switch (type) {
    case STD_INT8:
    case STD_BOOL:
      return WriteElement(addr, type, value);
    case STD_UINT8:
    case STD_INT16:
    case STD_UINT16:
    case STD_INT32:
    case STD_UINT32: {
      // The nudge goes away from zero so -2.9999 becomes -3 like 2.9999 becomes 3.
      double t = std::trunc(value + std::copysign(kSliderNudge, value));
      // Integers truncate after the nudge, so 2.5 becomes 2 and -2.9995 becomes -3. The unsigned
      // 8-bit type skips the check and saturates instead: 300 stores 255.
      if (type != STD_UINT8 && !InRange(type, t)) return -1;
      return WriteElement(addr, type, t);
    }
    case STD_FLOAT:
    case STD_DOUBLE:
      return WriteElement(addr, type, sliderDecimalConvert(value, decimals));
    default:
      return -1;
  }
}

// An unsupported size gives type -1 and returns 0 before anything is copied. The bytes are
// reordered in a local copy, so raw is never modified.
PANEL_EXTERN_C PANEL_API double SFormatBytesToValue(const void *raw, int size, int format) {
  int type = getType(size, format & SFORMAT_SIGNED, format & SFORMAT_FLOAT);
  if (!raw || type < 0) return 0;
  unsigned char b[8] = {0};
  memcpy(b, raw, static_cast<size_t>(size));
  ApplyOrder(b, type, size, format);
  return ReadTyped(type, b);
}

PANEL_EXTERN_C PANEL_API int SFormatValueToBytes(double value, int size, int format, void *raw) {
  int type = getType(size, format & SFORMAT_SIGNED, format & SFORMAT_FLOAT);
  if (!raw || type < 0) return -1;
  unsigned char b[8] = {0};
  // This path has no range check: integer types saturate and NaN is refused. The result is the
  // byte count written to raw.
  if (!WriteTyped(type, value, b)) return -1;
  ApplyOrder(b, type, size, format);
  memcpy(raw, b, static_cast<size_t>(size));
  return size;
}

PANEL_EXTERN_C PANEL_API double getRegisterValueBySFormat(HmiAddress addr, int bit, int format) {
  if (addr == 0) return 0;
  // A bit number of 0 or more reads that bit alone and ignores the format.
  if (bit >= 0) return GetRegisterBitValue(addr, bit);
  int esize = GetRegisterElementSize(addr);
  if (esize <= 0) return 0;
  int size = SizeFromFormat(format, esize);
  if (size <= 0 || size > 8) return 0;
  // Whole elements are read. A 4-byte value on 2-byte elements reads 2 elements; a value smaller
  // than one element reads 1 element into size bytes. Sizes above 8 have already been refused
  // above, so b cannot be overrun.
  int count = std::max(1, size / esize);
  unsigned char b[8] = {0};
  if (GetRegisterValue(addr, count, b, size) <= 0) return 0;
  return SFormatBytesToValue(b, size, format);
}

// Size code 0 means the element's own size here as well as when reading, so
// a value read and written back lands in the same bytes.
PANEL_EXTERN_C PANEL_API int setRegisterValueBySFormat(HmiAddress addr, int bit, int format, double value) {
  if (addr == 0) return -1;
  // For example, 0.5 sets the bit and 0 clears it.
  if (bit >= 0) return SetRegisterBitValue(addr, bit, value >= kBitThreshold || value < -kBitThreshold ? 1 : 0);
  int esize = GetRegisterElementSize(addr);
  if (esize <= 0) return -1;
  int size = SizeFromFormat(format, esize);
  if (size <= 0 || size > 8) return -1;
  unsigned char b[8] = {0};
  if (SFormatValueToBytes(value, size, format, b) < 0) return -1;
  // Uses the same element count as reading, so a value read and written back lands in the same
  // bytes.
  int n = SetRegisterValue(addr, std::max(1, size / esize), b, size);
  return n > 0 ? n : -1;
}

// Reads whole elements into a temporary buffer sized to whole elements, then copies at most bytes
// - 1 of them. For example, bytes 10 with 2-byte elements gives want 9, count 5 and a 10-byte
// temporary buffer. Because the result comes from strlen, an embedded NUL shortens it. bytes 1
// returns an empty string and 0.
PANEL_EXTERN_C PANEL_API int getStringFromReg(HmiAddress addr, char *buffer, int bytes) {
  if (!buffer || bytes <= 0) return -1;
  buffer[0] = '\0';
  if (addr == 0) return 0;
  int esize = GetRegisterElementSize(addr);
  if (esize <= 0) return -1;
  int want = bytes - 1;
  if (want == 0) return 0;
  int count = (want + esize - 1) / esize;
  std::vector<char> tmp(static_cast<size_t>(count) * static_cast<size_t>(esize), '\0');
  int got = GetRegisterValue(addr, count, tmp.data(), static_cast<int>(tmp.size()));
  if (got <= 0) return -1;
  size_t n = std::min(static_cast<size_t>(got), static_cast<size_t>(want));
  memcpy(buffer, tmp.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(strlen(buffer));
}

// bytes is rounded up to whole elements: 5 bytes on 2-byte elements writes 3 elements, 6 bytes.
// strnlen stops the copy at bytes even when text has no NUL, and the rest of the buffer stays
// zero.
PANEL_EXTERN_C PANEL_API int setStringToReg(HmiAddress addr, const char *text, int bytes) {
  if (addr == 0 || !text || bytes <= 0) return -1;
  int esize = GetRegisterElementSize(addr);
  if (esize <= 0) return -1;
  int count = (bytes + esize - 1) / esize;
  std::vector<char> tmp(static_cast<size_t>(count) * static_cast<size_t>(esize), '\0');
  memcpy(tmp.data(), text, strnlen(text, static_cast<size_t>(bytes)));
  int n = SetRegisterValue(addr, count, tmp.data(), static_cast<int>(tmp.size()));
  return n > 0 ? n : -1;
}

PANEL_EXTERN_C PANEL_API uint32_t bcd2decimal(uint32_t n) {
  uint32_t out = 0;
  // Packs each decimal digit of n into a nibble, lowest digit in the lowest nibble, so 1234
  // becomes 0x1234. Digits beyond the eighth are dropped.
  for (int shift = 0; n && shift < 32; shift += 4, n /= 10) out |= (n % 10) << shift;
  return out;
}

// Reads all 8 nibbles as decimal digits, so 0x1234 becomes 1234. Any nibble above 9 returns -1 and
// leaves *out untouched. out may be null.
PANEL_EXTERN_C PANEL_API int decimal2bcd(uint32_t bcd, uint32_t *out) {
  uint32_t value = 0;
  uint32_t scale = 1;
  for (int i = 0; i < 8; ++i, scale *= 10) {
    uint32_t nibble = (bcd >> (4 * i)) & 0xFu;
    if (nibble > 9) return -1;
    value += nibble * scale;
  }
  if (out) *out = value;
  return 0;
}

// Rounds half away from zero at the given decimals: 2.5 with 0 gives 3 and -2.5 gives -3. Negative
// decimals round to tens and beyond, so 1234 with -2 gives 1200. Decimals beyond ±15, non-finite
// input, and scaling that overflows all return the value unchanged.
PANEL_EXTERN_C PANEL_API double decimalConvert(double value, int decimals) {
  if (!std::isfinite(value) || decimals > 15 || decimals < -15) return value;
  double scale = std::pow(10.0, decimals);
  double scaled = value * scale;
  if (!std::isfinite(scaled)) return value;
  return std::round(scaled) / scale;
}

PANEL_EXTERN_C PANEL_API double sliderDecimalConvert(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  // Integral values come back as they are, and decimals of 0 or less truncate, so 2.7 gives 2. For
  // example, 1.25 with 1 decimal gives floor(12.5 + 0.5) = 13, which is 1.3.
  if (decimals <= 0 || value == std::trunc(value)) return std::trunc(value);
  if (decimals > 15) return value;
  double scale = std::pow(10.0, decimals);
  double scaled = std::fabs(value) * scale;
  if (!std::isfinite(scaled)) return value;
  // Half away from zero, so -1.25 rounds like 1.25.
  return std::copysign(std::floor(scaled + 0.5), value) / scale;
}

// Elements are laid out one after another with a stride of TypeSize. The type is checked before
// the pointers, so a null raw pointer with a numeric type returns 0, not -1.
PANEL_EXTERN_C PANEL_API int chardatachangetype(const void *raw, float *floats, int standardType, int count) {
  int size = TypeSize(standardType);
  if (size == 0) return -1;
  if (!raw || !floats || count <= 0) return 0;
  const auto *b = static_cast<const unsigned char *>(raw);
  for (int i = 0; i < count; ++i) {
    const unsigned char *p = b + static_cast<size_t>(i) * static_cast<size_t>(size);
    floats[i] = standardType == STD_FLOAT ? Load<float>(p) : ToFloat(ReadTyped(standardType, p));
  }
  return count;
}

PANEL_EXTERN_C PANEL_API int fdatatoidata(float f) {
  if (std::isnan(f)) return 0;
  double a = std::fabs(static_cast<double>(f));
  double whole = std::trunc(a);
  // For example, 2.5 gives 3, 2.49 gives 2 and -2.5 gives -3. NaN gives 0, and magnitudes beyond
  // int32 saturate.
  if ((a - whole) * 10.0 >= 5.0) whole += 1.0;  // first decimal 5 or more
  return SaturatingTrunc<int32_t>(std::copysign(whole, static_cast<double>(f)));
}

PANEL_EXTERN_C PANEL_API double convertReadValue(int ratio, double value) {
  // Ratios 1 to 3 multiply by 10, 100 or 1000, and ratios 4 to 6 divide by the same factors. For
  // example, ratio 5 turns 1234 into about 12.34. Any other ratio leaves the value unchanged.
  switch (ratio) {
    case 1: return value * 10.0;
    case 2: return value * 100.0;
    case 3: return value * 1000.0;
    case 4: return value * 0.1;
    case 5: return value * 0.01;
    case 6: return value * 0.001;
    default: return value;
  }
}
