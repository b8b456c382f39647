// The numeric input's text rules and ratio scaling.
#include "widgets/input/num_entry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "widgets/value_convert.h"

namespace {

// Holds the numeric input's text rules, all driven by an HmiNumFormat built by HmiNumMakeFormat.
// HmiNumEntryAccepts filters each typed character, HmiNumEntryParse turns the finished text into a
// value, and HmiNumFormatValue writes a value back as text. Binary, hex and BCD without a format
// word count only raw digits. Other notations follow the decimal rules: a leading sign, a single
// point and a limited number of decimals. The two ratio functions convert between register and
// shown values on either side of this.
bool IsBinary(int dt) { return dt == HMI_DT_BIN16 || dt == HMI_DT_BIN32; }
bool IsHex(int dt) { return dt == HMI_DT_HEX16 || dt == HMI_DT_HEX32; }
bool IsBcd(int dt) { return dt == HMI_DT_BCD16 || dt == HMI_DT_BCD32; }

// A double as an unsigned 32-bit pattern: NaN 0, saturating.
uint32_t ToU32(double v) {
  // Negatives down to -2147483648 keep their two's-complement pattern (-1 gives 0xFFFFFFFF); lower
  // values and NaN give 0. Fractions truncate, so 3.7 gives 3.
  if (!(v > 0)) return v < 0 && v >= -2147483648.0 ? static_cast<uint32_t>(static_cast<int32_t>(v)) : 0u;
  return v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

// Writes min(count, n - 1) stars and a NUL; a negative count gives an empty string.
void Stars(char *out, size_t n, int count) {
  if (n == 0) return;
  const size_t k = std::min(static_cast<size_t>(std::max(count, 0)), n - 1);
  memset(out, '*', k);
  out[k] = 0;
}

// Digits are collected least significant first and copied back reversed: 10 in base 2 gives
// "0101", then "1010". The do-while makes 0 give "0". When out is short, the most significant
// digits are kept.
void InBase(uint32_t v, int base, char *out, size_t n) {
  char tmp[40];
  int i = 0;
  do {
    tmp[i++] = "0123456789abcdef"[v % static_cast<uint32_t>(base)];
    v /= static_cast<uint32_t>(base);
  } while (v);
  size_t k = 0;
  while (i > 0 && k + 1 < n) out[k++] = tmp[--i];
  if (n) out[k] = 0;
}

}  // namespace

// The decimal rules apply to signed and unsigned, and also to any notation given a format word,
// which then has 0 decimals.
PANEL_EXTERN_C PANEL_API HmiNumFormat HmiNumMakeFormat(int dtype, int intDigits, int decimals, int hasFormatWord) {
  HmiNumFormat f{};
  f.dtype = dtype;
  f.intDigits = std::clamp(intDigits, 1, HMI_NUM_MAX_INT_DIGITS);
  const bool decimal = dtype == HMI_DT_SIGNED || dtype == HMI_DT_UNSIGNED;
  f.decimals = decimal ? std::clamp(decimals, 0, HMI_NUM_MAX_DECIMALS) : 0;
  f.decimalRule = decimal || hasFormatWord ? 1 : 0;
  return f;
}

PANEL_EXTERN_C PANEL_API int HmiNumMaxLength(const HmiNumFormat *f) {
  if (!f) return 0;
  // With intDigits 5 and decimals 2 the limit is 8: the digits, the point and the decimals. A sign
  // uses one of these places.
  return f->decimalRule ? f->intDigits + f->decimals + 1 : f->intDigits;
}

PANEL_EXTERN_C PANEL_API int HmiNumEntryAccepts(const HmiNumFormat *f, const char *text, int caret, unsigned char c) {
  if (!f || !text) return 0;
  const int len = static_cast<int>(strnlen(text, HMI_NUM_BUFFER));
  // The caret must lie within the text, and a text already filling the buffer accepts nothing.
  if (caret < 0 || caret > len || len >= HMI_NUM_BUFFER - 1) return 0;
  if (!f->decimalRule) {
    // Without the decimal rules only the digit count and the notation's character class matter;
    // BCD accepts decimal digits.
    if (len >= f->intDigits) return 0;
    if (IsBinary(f->dtype)) return c == '0' || c == '1';
    if (IsHex(f->dtype)) return isxdigit(c) ? 1 : 0;
    if (IsBcd(f->dtype)) return isdigit(c) ? 1 : 0;
    return 0;
  }
  if (len >= HmiNumMaxLength(f)) return 0;
  const char *point = strchr(text, '.');
  const int p = point ? static_cast<int>(point - text) : -1;
  if (c == '-') return caret == 0 && text[0] != '-';
  if (caret == 0 && text[0] == '-') return 0;  // nothing goes before the sign
  if (c == '.') return f->decimals > 0 && caret > 0 && p < 0;
  if (!isdigit(c)) return 0;
  // After the point, a digit is accepted while fewer decimals than allowed are typed. Example:
  // decimals 2, "-12.5" with the caret at 5: p is 3 and 1 decimal is present, so "7" is accepted.
  if (p >= 0 && caret > p) return len - p - 1 < f->decimals;
  int intDigits = 0;
  // Before the point only digits count, so the sign does not use an integer place.
  for (int i = 0; i < (p >= 0 ? p : len); ++i) intDigits += isdigit(static_cast<unsigned char>(text[i])) ? 1 : 0;
  return intDigits < f->intDigits;
}

PANEL_EXTERN_C PANEL_API double HmiNumEntryParse(const HmiNumFormat *f, const char *text) {
  if (!f || !text || !*text) return 0.0;
  if (f->decimalRule) return atof(text);
  if (IsBinary(f->dtype)) return static_cast<double>(strtoull(text, nullptr, 2));
  if (IsHex(f->dtype)) return static_cast<double>(strtoull(text, nullptr, 16));
  if (IsBcd(f->dtype)) {
    const unsigned long long v = strtoull(text, nullptr, 10);
    // BCD text above 99999999 parses as 0; other BCD text goes through bcd2decimal.
    return v > 99999999ull ? 0.0 : static_cast<double>(bcd2decimal(static_cast<uint32_t>(v)));
  }
  return atof(text);
}

// Returns -1 on a null format or buffer or a zero size, otherwise 0, with stars in out when the
// text does not fit.
PANEL_EXTERN_C PANEL_API int HmiNumFormatValue(const HmiNumFormat *f, double value, char *out, size_t n) {
  if (!f || !out || n == 0) return -1;
  out[0] = 0;
  // Shown texts longer than the integer digits (with decimals: digits,
  // point and decimals) are replaced by stars.
  const int limit = f->decimals == 0 ? f->intDigits : f->intDigits + f->decimals + 1;
  if (!f->decimalRule && IsBinary(f->dtype)) {
    InBase(ToU32(value), 2, out, n);
  } else if (!f->decimalRule && IsHex(f->dtype)) {
    InBase(ToU32(value), 16, out, n);
  } else if (!f->decimalRule && IsBcd(f->dtype)) {
    uint32_t d = 0;
    if (decimal2bcd(ToU32(value), &d) < 0) {
      // A value with no BCD form shows intDigits stars.
      Stars(out, n, f->intDigits);
      return 0;
    }
    snprintf(out, n, "%u", d);
  } else if (std::isnan(value) || std::isinf(value)) {
    Stars(out, n, limit);
    return 0;
  } else {
    char tmp[400];  // any finite double in %f fits
    // With no decimals the value is truncated before printing, so 2.9 shows "2" rather than a
    // rounded "3".
    const int w = f->decimals == 0 ? snprintf(tmp, sizeof tmp, "%.0f", std::trunc(value))
                                   : snprintf(tmp, sizeof tmp, "%.*f", f->decimals, value);
    if (w < 0 || static_cast<size_t>(w) >= sizeof tmp) {
      Stars(out, n, limit);
      return 0;
    }
    snprintf(out, n, "%s", tmp);
  }
  if (static_cast<int>(strlen(out)) > limit) Stars(out, n, limit);
  return 0;
}

// Codes 1 to 6 go through convertReadValue, and codes other than 1 to 7 return the value
// unchanged. The linear code rounds first, then maps: pmin 0, pmax 4000, rmin 0 and rmax 100 turn
// 1000 into 25. With pmin equal to pmax the rounded value is returned unmapped.
PANEL_EXTERN_C PANEL_API double HmiRatioToDisplay(int ratio, double value, int decimals, double pmin, double pmax,
                                                  double rmin, double rmax) {
  if (ratio >= 1 && ratio <= 6) return convertReadValue(ratio, value);
  if (ratio != HMI_RATIO_LINEAR) return value;
  const double v = decimalConvert(value, decimals);
  if (pmax == pmin) return v;
  return rmin + (v - pmin) * (rmax - rmin) / (pmax - pmin);
}

PANEL_EXTERN_C PANEL_API double HmiRatioToRegister(int ratio, double shown, double pmin, double pmax, double rmin,
                                                   double rmax) {
  // Indexed by the code; entry 0 is never read, so code 4, for example, multiplies by 10.
  static const double kInverse[7] = {1, 0.1, 0.01, 0.001, 10, 100, 1000};
  if (ratio >= 1 && ratio <= 6) return shown * kInverse[ratio];
  if (ratio != HMI_RATIO_LINEAR || pmax == pmin || rmax == rmin) return shown;
  // The linear case solves the display mapping for the register value: with the ranges above, 25
  // gives 1000. It does not round.
  return pmin + (shown - rmin) * (pmax - pmin) / (rmax - rmin);
}
