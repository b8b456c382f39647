// UTF-8 and UTF-16 input converted to well-formed UTF-8, chunk by chunk.
//
// UTF-8 input is copied character by character; ill-formed bytes become
// U+FFFD (one per maximal ill-formed part), so what leaves here is always
// safe to measure and render. UTF-16 surrogate pairs are combined into one
// character; a lone surrogate becomes U+FFFD. An incomplete character at the
// end of a chunk waits in rem for the next one. Nothing here allocates
// beyond the returned string or keeps state between calls.
#include "windowing/text/charset.h"
#include "windowing/text/text_internal.h"

namespace textcodec {
namespace {

inline size_t Utf8Step(const uint8_t *p, size_t n, uint8_t **out) {
  uint32_t cp;
  const int k = Utf8Scan(p, n, &cp);
  if (k > 0) {
    memcpy(*out, p, (size_t)k);
    *out += k;
    return (size_t)k;
  }
  if (k == 0) return 0;
  *out = PutUtf8(*out, kReplacement);
  return (size_t)-k;
}

template <bool kBigEndian>
inline uint32_t Unit(const uint8_t *p) {
  return kBigEndian ? (uint32_t)(p[0] << 8 | p[1]) : (uint32_t)(p[1] << 8 | p[0]);
}

template <bool kBigEndian>
inline size_t Utf16Step(const uint8_t *p, size_t n, uint8_t **out) {
  if (n < 2) return 0;
  const uint32_t u = Unit<kBigEndian>(p);
  if (u >= 0xD800 && u <= 0xDBFF) {
    if (n < 4) return 0;
    const uint32_t u2 = Unit<kBigEndian>(p + 2);
    if (u2 >= 0xDC00 && u2 <= 0xDFFF) {
      *out = PutUtf8(*out, 0x10000 + ((u - 0xD800) << 10) + (u2 - 0xDC00));
      return 4;
    }
    *out = PutUtf8(*out, kReplacement);
    return 2;
  }
  *out = PutUtf8(*out, (u >= 0xDC00 && u <= 0xDFFF) ? kReplacement : u);
  return 2;
}

template <bool kBigEndian>
char *Utf16ToUnicode8(char *rem, int *remlen, const char *str, int *len) {
  if (!str || !len || *len <= 0) return nullptr;  // UTF-16 has no NUL-terminated form
  // A unit gives at most three bytes, a pair four.
  return DecodeChunk(rem, remlen, reinterpret_cast<const uint8_t *>(str), (size_t)*len, 1.5,
                     Utf16Step<kBigEndian>, len);
}

}  // namespace
}  // namespace textcodec

using namespace textcodec;

PANEL_EXTERN_C PANEL_API char *UTF8ToUnicode8(char *rem, int *remlen, const char *str, int *len) {
  if (!str || !len) return nullptr;
  const size_t n = InputLength(str, *len);
  if (n == 0) return nullptr;
  // Each ill-formed byte may become a three-byte U+FFFD.
  return DecodeChunk(rem, remlen, reinterpret_cast<const uint8_t *>(str), n, 3.0,
                     [](const uint8_t *p, size_t n, uint8_t **o) { return Utf8Step(p, n, o); }, len);
}

PANEL_EXTERN_C PANEL_API char *UTF16LEToUnicode8(char *rem, int *remlen, const char *str, int *len) {
  return Utf16ToUnicode8<false>(rem, remlen, str, len);
}

PANEL_EXTERN_C PANEL_API char *UTF16BEToUnicode8(char *rem, int *remlen, const char *str, int *len) {
  return Utf16ToUnicode8<true>(rem, remlen, str, len);
}
