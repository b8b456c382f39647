// Character-level UTF-8 helpers for measuring, caret movement and cutting
// text to fixed-size buffers.
//
// These only look at bytes already in memory; none allocates. Fixed-size
// cuts (draw buffers, edit buffers) must go through UTF8SafeCutLen so that
// no character is ever split.
#include <string.h>

#include "windowing/text/charset.h"
#include "windowing/text/text_internal.h"

using namespace textcodec;

PANEL_EXTERN_C PANEL_API int myUTF8fistsymbollen(char firstchar) {
  const uint8_t b = (uint8_t)firstchar;
  if (b < 0xC0) return 1;  // ASCII, and stray continuation bytes step by one
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  return 4;
}

PANEL_EXTERN_C PANEL_API int UTF8StringSymbolNum(const char *str, int len) {
  if (!str) return 0;
  const size_t n = InputLength(str, len);
  int count = 0;
  for (size_t i = 0; i < n; i += (size_t)myUTF8fistsymbollen(str[i])) ++count;
  return count;
}

PANEL_EXTERN_C PANEL_API int myUTF8firstWordlen(const char *str, int len) {
  if (!str || len == 0) return 0;
  const size_t n = InputLength(str, len);
  if (n == 0) return 0;
  const uint8_t *p = reinterpret_cast<const uint8_t *>(str);
  if (p[0] >= 0x80) {
    const size_t k = (size_t)myUTF8fistsymbollen(str[0]);
    return (int)(k < n ? k : n);
  }
  size_t i = 0;
  while (i < n) {
    const uint8_t c = p[i];
    const bool word = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      (c >= 0x21 && c <= 0x27);
    if (!word) break;
    ++i;
  }
  return i ? (int)i : 1;
}

PANEL_EXTERN_C PANEL_API int myCharUTF16_UTF8(char *str, int buflen, domchar u) {
  if (!str) return -1;
  // A lone surrogate unit is no character: it is written as U+FFFD.
  const uint32_t cp = (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u;
  const int need = cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
  if (buflen < need + 1) return -1;
  uint8_t *end = PutUtf8(reinterpret_cast<uint8_t *>(str), cp);
  *end = 0;
  return need;
}

PANEL_EXTERN_C PANEL_API int FirstUTF8_UTF16(unsigned short *unicode, const char *utf8, int len) {
  if (!utf8 || len <= 0) return 0;
  uint32_t cp = kReplacement;
  const int k = Utf8Scan(reinterpret_cast<const uint8_t *>(utf8), (size_t)len, &cp);
  if (k == 0) return 0;  // the character is cut off
  // One 16-bit unit cannot hold a character beyond the BMP: it is shown as
  // U+FFFD rather than as an unrelated BMP character.
  if (k < 0 || cp > 0xFFFF) cp = kReplacement;
  if (unicode) *unicode = (unsigned short)cp;
  return k < 0 ? -k : k;
}

PANEL_EXTERN_C PANEL_API int UTF8SafeCutLen(const char *str, int len, int limit) {
  if (!str || limit <= 0) return 0;
  const size_t n = InputLength(str, len);
  if (n <= (size_t)limit) return (int)n;
  const uint8_t *p = reinterpret_cast<const uint8_t *>(str);
  const size_t cut = (size_t)limit;
  if (!IsContinuation(p[cut])) return limit;  // the cut falls between characters
  // Walk back to the lead byte of the character the cut would split.
  size_t start = cut;
  while (start > 0 && cut - start < 3 && IsContinuation(p[start])) --start;
  if (!IsContinuation(p[start]) && start + (size_t)myUTF8fistsymbollen((char)p[start]) > cut)
    return (int)start;
  return limit;  // stray continuation bytes: no character to keep whole
}

PANEL_EXTERN_C PANEL_API int UTF8SafeCopy(char *dst, int dstSize, const char *src, int len) {
  if (!dst || dstSize <= 0) return 0;
  dst[0] = 0;
  if (!src) return 0;
  const size_t limit = (size_t)dstSize - 1;
  // The cut only needs the bytes up to the limit and the character there.
  const size_t window = limit + 4;
  const size_t scan = len < 0 || (size_t)len > window ? window : (size_t)len;
  const size_t n = strnlen(src, scan);
  const int k = UTF8SafeCutLen(src, (int)n, (int)limit);
  memcpy(dst, src, (size_t)k);
  dst[k] = 0;
  return k;
}
