// Small byte-string helpers: duplication, ASCII case, white-space cleanup and
// a locale-free number parser for definition files.
//
// All are ASCII-only on purpose: definition files and layout texts are
// parsed the same way whatever locale the host process runs in. Nothing here
// touches UTF-8 structure; bytes of 0x80 and above are never white space.
#include <stdlib.h>
#include <string.h>

#include "windowing/text/strutil.h"

namespace {

inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

// 10^n for n >= 0 by repeated squaring.
double PowerOfTen(int n) {
  double result = 1.0, base = 10.0;
  while (n > 0) {
    if (n & 1) result *= base;
    base *= base;
    n >>= 1;
  }
  return result;
}

}  // namespace

PANEL_EXTERN_C PANEL_API char *strndup_inner(const char *str, int len) {
  if (!str || len < 0) return nullptr;
  const size_t n = strnlen(str, (size_t)len);
  char *s = static_cast<char *>(malloc(n + 1));
  if (!s) return nullptr;
  memcpy(s, str, n);
  s[n] = 0;
  return s;
}

PANEL_EXTERN_C PANEL_API char *strdup_inner(const char *str) {
  if (!str) return nullptr;
  return strndup_inner(str, (int)strlen(str));
}

PANEL_EXTERN_C PANEL_API char *strlwr_inner(char *str) {
  if (!str) return nullptr;
  for (char *p = str; *p; ++p) *p = AsciiLower(*p);
  return str;
}

PANEL_EXTERN_C PANEL_API char *mystrcat_inner(const char *s1, const char *s2) {
  const size_t n1 = s1 ? strlen(s1) : 0, n2 = s2 ? strlen(s2) : 0;
  char *s = static_cast<char *>(malloc(n1 + n2 + 1));
  if (!s) return nullptr;
  if (n1) memcpy(s, s1, n1);
  if (n2) memcpy(s + n1, s2, n2);
  s[n1 + n2] = 0;
  return s;
}

PANEL_EXTERN_C PANEL_API char *mystrncpy_inner(char *dest, const char *src, int len) {
  if (!dest) return nullptr;
  if (len < 0) len = 0;
  const size_t n = src ? strnlen(src, (size_t)len) : 0;
  if (n) memcpy(dest, src, n);
  dest[n] = 0;
  return dest;
}

PANEL_EXTERN_C PANEL_API int mystrncasecmp_inner(const char *s1, const char *s2, int n) {
  if (s1 == s2 || n <= 0) return 0;
  if (!s1) return -1;
  if (!s2) return 1;
  for (int i = 0; i < n; ++i) {
    const unsigned char a = (unsigned char)AsciiLower(s1[i]), b = (unsigned char)AsciiLower(s2[i]);
    if (a != b) return a < b ? -1 : 1;
    if (!a) break;
  }
  return 0;
}

PANEL_EXTERN_C PANEL_API char *toRoman(int) { return nullptr; }

PANEL_EXTERN_C PANEL_API char *stripWhiteSpace(char *str) {
  if (!str) return nullptr;
  size_t start = 0, end = strlen(str);
  while (start < end && IsSpace(str[start])) ++start;
  while (end > start && IsSpace(str[end - 1])) --end;
  memmove(str, str + start, end - start);
  str[end - start] = 0;
  return str;
}

PANEL_EXTERN_C PANEL_API char *simplifyWhiteSpace(char *str) {
  if (!stripWhiteSpace(str)) return nullptr;
  char *out = str;
  for (const char *p = str; *p; ++p) {
    if (IsSpace(*p) && p > str && IsSpace(p[-1])) continue;  // keep a run's first character
    *out++ = *p;
  }
  *out = 0;
  return str;
}

PANEL_EXTERN_C PANEL_API int isDigit(int ch) { return ch >= '0' && ch <= '9'; }

PANEL_EXTERN_C PANEL_API double strtod_inner(const char *s, char **endptr) {
  if (endptr) *endptr = const_cast<char *>(s);
  if (!s) return 0.0;
  const char *p = s;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Digits go into one integer-valued mantissa; the decimal point only
  // shifts the exponent, which keeps short decimals exact.
  double mantissa = 0.0;
  int scale = 0, digits = 0;
  for (; isDigit(*p); ++p, ++digits) mantissa = mantissa * 10.0 + (*p - '0');
  if (*p == '.') {
    for (++p; isDigit(*p); ++p, ++digits, --scale) mantissa = mantissa * 10.0 + (*p - '0');
  }
  if (digits == 0) return 0.0;  // no number at all: *endptr stays at s
  if (*p == 'e' || *p == 'E') {
    // An exponent counts only with digits; "12e" or "3em" end before the 'e'.
    const char *q = p + 1;
    bool expNegative = false;
    if (*q == '+' || *q == '-') expNegative = *q++ == '-';
    if (isDigit(*q)) {
      int exponent = 0;
      for (; isDigit(*q); ++q)
        if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
      scale += expNegative ? -exponent : exponent;
      p = q;
    }
  }
  double value = mantissa;
  // A zero stays zero whatever its exponent ("0e400" would be 0 x inf).
  if (mantissa == 0.0) scale = 0;
  if (scale > 0) value *= PowerOfTen(scale);
  if (scale < 0) value = scale < -300 ? value / PowerOfTen(300) / PowerOfTen(-scale - 300) : value / PowerOfTen(-scale);
  if (endptr) *endptr = const_cast<char *>(p);
  return negative ? -value : value;
}
