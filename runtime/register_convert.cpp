// Conversions between a raw register element (as read from or written to a
// register, at most 8 bytes) and integers, doubles and text, driven by the
// element's standard type. Pure functions: they never touch the image.
//
// Every float-to-integer conversion is defined for all inputs: NaN gives 0,
// values beyond the target range saturate at its limits.
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "runtime/numeric_bits.h"
#include "runtime/registers.h"

namespace {

using panel::Load;
using panel::SaturatingTrunc;
using panel::Store;
using panel::ToFloat;

// Used both for bits written from a real value and for the BOOL type.
constexpr double kBitThreshold = 0.0001;  // |value| at or above this sets a bit

// A value is set when v >= 0.0001 or v < -0.0001, so 0.0001 sets while -0.0001 and 0.00009 do not.
bool IsSetByReal(double v) { return v >= kBitThreshold || v < -kBitThreshold; }


// Bit 0 is the lowest bit of byte 0: bit 10 is bit 2 of byte 1. Bits outside bytes * 8 read as 0.
int BitOf(const void *buf, int bit, int bytes) {
  if (bit < 0 || bit >= 8 * bytes) return 0;
  return (static_cast<const unsigned char *>(buf)[bit / 8] >> (bit % 8)) & 1;
}

// Bits outside bytes * 8 leave the buffer unchanged.
void SetBitOf(void *buf, int bit, int bytes, bool on) {
  if (bit < 0 || bit >= 8 * bytes) return;
  auto *b = static_cast<unsigned char *>(buf);
  if (on)
    b[bit / 8] = static_cast<unsigned char>(b[bit / 8] | (1u << (bit % 8)));
  else
    b[bit / 8] = static_cast<unsigned char>(b[bit / 8] & ~(1u << (bit % 8)));
}

// ---- StandardSnprintf -----------------------------------------------------

// One conversion of a printf format, split so the value can be passed in the
// type the conversion expects whatever the register type is.
struct FormatSpec {
  std::string prefix;     // text before the conversion
  std::string flags;      // flags, width and precision (no '*')
  std::string length;     // length modifier as written
  char conversion = 0;    // 0 when the format has no conversion
  std::string suffix;     // text after the conversion
};

// Parses fmt into at most one conversion. False for formats that could not be
// formatted safely with one argument ('*', '%n', two conversions, unknown).
bool ParseFormat(const char *fmt, FormatSpec *spec) {
  // Text is gathered into prefix until the conversion, then into suffix. "T=%5.1f C" gives prefix
  // "T=", flags "5.1", conversion 'f' and suffix " C". A literal "%%" stays escaped, so the
  // rebuilt string can be used as a format again.
  std::string *out = &spec->prefix;
  bool seen = false;
  for (const char *p = fmt; *p; ++p) {
    if (*p != '%') {
      *out += *p;
      continue;
    }
    if (p[1] == '%') {
      *out += "%%";
      ++p;
      continue;
    }
    // A second conversion makes the format fail: only one value is ever passed.
    if (seen) return false;
    seen = true;
    ++p;
    while (*p && strchr("-+ #0'", *p)) spec->flags += *p++;
    while (*p && (isdigit(static_cast<unsigned char>(*p)) || *p == '.')) spec->flags += *p++;
    while (*p && strchr("hlLqjzt", *p)) spec->length += *p++;
    // '*', '%n', '%p' and a trailing '%' all fail here because the character after the flags is
    // not in the accepted set.
    if (!*p || !strchr("diouxXcfFeEgGaAs", *p)) return false;
    spec->conversion = *p;
    out = &spec->suffix;
  }
  return true;
}

int FormatInteger(char *dst, size_t n, const FormatSpec &spec, int64_t signedValue, uint64_t unsignedValue) {
  char c = spec.conversion;
  bool isSigned = (c == 'd' || c == 'i');
  // Any length modifier other than h or hh is rewritten to ll, and the value is passed as long
  // long: "%lx" becomes "%llx".
  bool wide = !spec.length.empty() && spec.length[0] != 'h';
  std::string fmt = spec.prefix + "%" + spec.flags + (wide ? "ll" : spec.length) + c + spec.suffix;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // %c gets an int, whatever length was written.
  if (c == 'c') return snprintf(dst, n, fmt.c_str(), static_cast<int>(signedValue));
  if (wide)
    return isSigned ? snprintf(dst, n, fmt.c_str(), static_cast<long long>(signedValue))
                    : snprintf(dst, n, fmt.c_str(), static_cast<unsigned long long>(unsignedValue));
  // With no length modifier or an h modifier the value goes as an int or unsigned, the promoted
  // type printf expects.
  return isSigned ? snprintf(dst, n, fmt.c_str(), static_cast<int>(signedValue))
                  : snprintf(dst, n, fmt.c_str(), static_cast<unsigned>(unsignedValue));
#pragma GCC diagnostic pop
}

// The length modifier is dropped, so "%Lf" becomes "%f" and a plain double always matches.
int FormatReal(char *dst, size_t n, const FormatSpec &spec, double value) {
  std::string fmt = spec.prefix + "%" + spec.flags + spec.conversion + spec.suffix;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  return snprintf(dst, n, fmt.c_str(), value);
#pragma GCC diagnostic pop
}

}  // namespace

// The range is checked by byte: bit / 8 must be below buflen. Returns -1 for a missing buffer or
// an out-of-range bit, 0 on success.
PANEL_EXTERN_C PANEL_API int setBitBuffer(void *buf, int buflen, int bit, int value) {
  if (!buf || bit < 0 || bit / 8 >= buflen) return -1;
  SetBitOf(buf, bit, buflen, value != 0);
  return 0;
}

// A missing buffer or an out-of-range bit reads as 0.
PANEL_EXTERN_C PANEL_API int getBitBuffer(const void *buf, int buflen, int bit) {
  if (!buf || bit < 0 || bit / 8 >= buflen) return 0;
  return BitOf(buf, bit, buflen);
}

// Signed narrow types are sign-extended: an INT8 byte of 0xFF gives 0xFFFFFFFF. BOOL is read as a
// signed byte. Floats are truncated toward zero in 64 bits and the low 32 bits kept, so -1.5 gives
// 0xFFFFFFFF.
PANEL_EXTERN_C PANEL_API uint32_t PanelStdGetInt(int stdtype, const void *buf, int bit) {
  if (!buf) return 0;
  // With a bit number the first 8 bytes are treated as one bit field, whatever the type.
  if (bit >= 0) return static_cast<uint32_t>(BitOf(buf, bit, 8));
  switch (stdtype) {
    case STD_INT8:
    case STD_BOOL: return static_cast<uint32_t>(static_cast<int32_t>(Load<int8_t>(buf)));
    case STD_UINT8: return Load<uint8_t>(buf);
    case STD_INT16: return static_cast<uint32_t>(static_cast<int32_t>(Load<int16_t>(buf)));
    case STD_UINT16: return Load<uint16_t>(buf);
    case STD_INT32:
    case STD_UINT32: return Load<uint32_t>(buf);
    case STD_FLOAT: return static_cast<uint32_t>(SaturatingTrunc<int64_t>(Load<float>(buf)));
    case STD_DOUBLE: return static_cast<uint32_t>(SaturatingTrunc<int64_t>(Load<double>(buf)));
    default: return 0;
  }
}

PANEL_EXTERN_C PANEL_API int PanelStdSetInt(int stdtype, void *buf, int bit, uint32_t value) {
  if (!buf) return -1;
  // Always clears 8 bytes, so buf must hold at least 8 bytes even for a 1-byte type.
  memset(buf, 0, 8);
  if (bit >= 0) {
    SetBitOf(buf, bit, 8, value != 0);
    return 0;
  }
  switch (stdtype) {
    case STD_INT8:
    case STD_UINT8:
    // Narrower types keep the low bits of value: 300 stored as UINT8 becomes 44.
    case STD_BOOL: Store<uint8_t>(buf, static_cast<uint8_t>(value)); break;
    case STD_INT16:
    case STD_UINT16: Store<uint16_t>(buf, static_cast<uint16_t>(value)); break;
    case STD_INT32:
    case STD_UINT32: Store<uint32_t>(buf, value); break;
    case STD_FLOAT: Store<float>(buf, static_cast<float>(value)); break;
    case STD_DOUBLE: Store<double>(buf, static_cast<double>(value)); break;
    default: return -1;
  }
  return 0;
}

// For a bit read the element size is clamped to 1 to 8 bytes, so bits beyond 63 read as 0.
PANEL_EXTERN_C PANEL_API double PanelStdGetReal(int stdtype, const void *buf, int bytes, int bit) {
  if (!buf) return 0.0;
  if (bit >= 0) return BitOf(buf, bit, bytes < 1 ? 1 : (bytes > 8 ? 8 : bytes));
  switch (stdtype) {
    case STD_INT8: return Load<int8_t>(buf);
    case STD_UINT8: return Load<uint8_t>(buf);
    case STD_INT16: return Load<int16_t>(buf);
    case STD_UINT16: return Load<uint16_t>(buf);
    case STD_INT32: return Load<int32_t>(buf);
    case STD_UINT32: return Load<uint32_t>(buf);
    case STD_FLOAT: return Load<float>(buf);
    case STD_DOUBLE: return Load<double>(buf);
    // Any nonzero byte reads as 1.0.
    case STD_BOOL: return Load<uint8_t>(buf) ? 1.0 : 0.0;
    default: return 0.0;
  }
}

PANEL_EXTERN_C PANEL_API int PanelStdSetReal(int stdtype, void *buf, int bytes, int bit, double value) {
  if (!buf) return -1;
  // Clears 8 bytes before encoding, like PanelStdSetInt.
  memset(buf, 0, 8);
  if (bit >= 0) {
    SetBitOf(buf, bit, bytes < 1 ? 1 : (bytes > 8 ? 8 : bytes), IsSetByReal(value));
    return 0;
  }
  switch (stdtype) {
    // Signed types truncate toward zero with saturation at the 32-bit limits before the cast to
    // the element width.
    case STD_INT8: Store<int8_t>(buf, static_cast<int8_t>(SaturatingTrunc<int32_t>(value))); break;
    case STD_INT16: Store<int16_t>(buf, static_cast<int16_t>(SaturatingTrunc<int32_t>(value))); break;
    case STD_INT32: Store<int32_t>(buf, SaturatingTrunc<int32_t>(value)); break;
    case STD_UINT8: Store<uint8_t>(buf, static_cast<uint8_t>(SaturatingTrunc<uint32_t>(value))); break;
    case STD_UINT16: Store<uint16_t>(buf, static_cast<uint16_t>(SaturatingTrunc<uint32_t>(value))); break;
    case STD_UINT32: Store<uint32_t>(buf, SaturatingTrunc<uint32_t>(value)); break;
    case STD_FLOAT: Store<float>(buf, ToFloat(value)); break;
    case STD_DOUBLE: Store<double>(buf, value); break;
    // A true BOOL is stored as 0xFF, a false one as 0.
    case STD_BOOL: Store<uint8_t>(buf, IsSetByReal(value) ? 0xFF : 0); break;
    default: return -1;
  }
  return 0;
}

// Converts by type alone, with no bit or size argument; BOOL is read as a signed byte, the same as
// INT8, and codes without a case give 0.0.
PANEL_EXTERN_C PANEL_API double PanelStdToDouble(int stdtype, const void *buf) {
  if (!buf) return 0.0;
  switch (stdtype) {
    case STD_INT8:
    case STD_BOOL: return Load<int8_t>(buf);
    case STD_UINT8: return Load<uint8_t>(buf);
    case STD_INT16: return Load<int16_t>(buf);
    case STD_UINT16: return Load<uint16_t>(buf);
    case STD_INT32: return Load<int32_t>(buf);
    case STD_UINT32: return Load<uint32_t>(buf);
    case STD_FLOAT: return Load<float>(buf);
    case STD_DOUBLE: return Load<double>(buf);
    default: return 0.0;
  }
}

// Each of these wrappers looks up the standard type from the address (and the size for the real
// forms) on every call, so they cost a type query on the device.
PANEL_EXTERN_C PANEL_API uint32_t GetBufferIntValue(HmiAddress addr, const void *buf, int bit) {
  return PanelStdGetInt(GetRegisterStandardType(addr), buf, bit);
}

PANEL_EXTERN_C PANEL_API int SetBufferIntValue(HmiAddress addr, void *buf, int bit, uint32_t value) {
  return PanelStdSetInt(GetRegisterStandardType(addr), buf, bit, value);
}

PANEL_EXTERN_C PANEL_API double GetBufferRealValue(HmiAddress addr, const void *buf, int bit) {
  return PanelStdGetReal(GetRegisterStandardType(addr), buf, GetRegisterElementSize(addr), bit);
}

PANEL_EXTERN_C PANEL_API int SetBufferRealValue(HmiAddress addr, void *buf, int bit, double value) {
  return PanelStdSetReal(GetRegisterStandardType(addr), buf, GetRegisterElementSize(addr), bit, value);
}

PANEL_EXTERN_C PANEL_API int StandardSnprintf(char *dst, size_t n, const char *fmt, int stdtype, const void *data) {
  // Codes 9 and 10, negative codes and codes above STD_BOOL give -1 before anything is read.
  if (!dst || !data || stdtype == 9 || stdtype == 10 || stdtype < 0 || stdtype > STD_BOOL) return -1;
  // A string element is copied as a C string; fmt is ignored and may be NULL.
  if (stdtype == STD_STRING) return snprintf(dst, n, "%s", static_cast<const char *>(data));
  FormatSpec spec;
  if (!fmt || !ParseFormat(fmt, &spec)) return -1;
  // Only literal text and "%%" escapes are left, so the prefix can be printed as the whole format
  // without an argument.
  if (spec.conversion == 0) {
    // Only "%%" escapes are left in the text: safe to use as the format.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    return snprintf(dst, n, spec.prefix.c_str());
#pragma GCC diagnostic pop
  }

  // The value after the usual promotions: a 32-bit integer or a double.
  bool real = (stdtype == STD_FLOAT || stdtype == STD_DOUBLE);
  int32_t word = 0;
  double realValue = 0.0;
  switch (stdtype) {
    case STD_INT8: word = Load<int8_t>(data); break;
    case STD_UINT8: word = Load<uint8_t>(data); break;
    case STD_INT16: word = Load<int16_t>(data); break;
    case STD_UINT16: word = Load<uint16_t>(data); break;
    case STD_INT32:
    // UINT32 is loaded as the same 32 bits in a signed int; the unsigned value is recovered later.
    case STD_UINT32: word = Load<int32_t>(data); break;
    case STD_BOOL: word = Load<uint8_t>(data) ? 1 : 0; break;
    case STD_FLOAT: realValue = Load<float>(data); break;
    case STD_DOUBLE: realValue = Load<double>(data); break;
  }
  // The format is checked for 's' only after the value is loaded; a numeric element never feeds
  // it.
  if (spec.conversion == 's') return -1;  // a number never feeds a string conversion
  bool realConversion = strchr("fFeEgGaA", spec.conversion) != nullptr;
  if (realConversion) {
    // Integer elements are widened to double, with UINT32 read back as unsigned: 0xFFFFFFFF prints
    // as 4294967295.
    double v = real ? realValue : (stdtype == STD_UINT32 ? static_cast<double>(static_cast<uint32_t>(word)) : word);
    return FormatReal(dst, n, spec, v);
  }
  if (real) {
    // A real value in an integer conversion is truncated toward zero with saturation: 3.9 with
    // "%d" prints 3.
    int64_t t = SaturatingTrunc<int64_t>(realValue);
    return FormatInteger(dst, n, spec, t, static_cast<uint64_t>(t));
  }
  // Both the signed value and its 32-bit unsigned pattern are passed: an INT16 of -1 prints -1
  // with "%d" and 4294967295 with "%u".
  return FormatInteger(dst, n, spec, word, static_cast<uint32_t>(word));
}
