// The packed form of GB text: each two-byte code (lead L, trail T) stored as
// the three bytes 0xE0 | L >> 4, 0xC0 | (L << 2 & 0x3C) | T >> 6, 0xC0 | T, so
// that code that walks UTF-8 lead bytes can step over GB characters. The
// packed form is not Unicode and never goes to the screen.
//
// This file owns only the packing and its inverse; bytes below 0x80 pass
// unchanged, anything that cannot be unpacked is skipped.
#include "windowing/text/charset.h"
#include "windowing/text/text_internal.h"

using namespace textcodec;

PANEL_EXTERN_C PANEL_API char *GB2312ToLocalUnicode8(const char *chars, int *len) {
  if (!chars || !len) return nullptr;
  const size_t n = InputLength(chars, *len);
  if (n == 0) return nullptr;
  const uint8_t *p = reinterpret_cast<const uint8_t *>(chars);
  const size_t cap = n / 2 * 3 + 1;
  uint8_t *buf = static_cast<uint8_t *>(malloc(cap + 1));
  if (!buf) return nullptr;
  uint8_t *o = buf;
  for (size_t i = 0; i < n;) {
    const uint8_t lead = p[i];
    if (lead < 0x80) {
      *o++ = lead;
      ++i;
    } else if (i + 1 < n) {  // any high byte takes the next one as its trail
      const uint8_t trail = p[i + 1];
      *o++ = (uint8_t)(0xE0 | (lead >> 4));
      *o++ = (uint8_t)(0xC0 | ((lead << 2) & 0x3C) | (trail >> 6));
      *o++ = (uint8_t)(0xC0 | trail);
      i += 2;
    } else {
      break;  // a lone lead byte at the end has no code to pack
    }
  }
  return FinishOutput(buf, cap, (size_t)(o - buf), len);
}

PANEL_EXTERN_C PANEL_API char *GB2312FromLocalUnicode8(const char *src, int *len) {
  if (!src || !len) return nullptr;
  const size_t n = InputLength(src, *len);
  if (n == 0) return nullptr;
  const uint8_t *p = reinterpret_cast<const uint8_t *>(src);
  uint8_t *buf = static_cast<uint8_t *>(malloc(n + 1));
  if (!buf) return nullptr;
  uint8_t *o = buf;
  for (size_t i = 0; i < n;) {
    const uint8_t b = p[i];
    if (b < 0x80) {
      *o++ = b;
      ++i;
    } else if (b >= 0xE0 && i + 2 < n && p[i + 1] >= 0xC0 && p[i + 2] >= 0xC0) {
      *o++ = (uint8_t)(((b & 0x0F) << 4) | ((p[i + 1] >> 2) & 0x0F));
      *o++ = (uint8_t)(((p[i + 1] & 0x03) << 6) | (p[i + 2] & 0x3F));
      i += 3;
    } else {
      ++i;  // not part of a packed code
    }
  }
  return FinishOutput(buf, n, (size_t)(o - buf), len);
}
