// Streaming decoders: a decoder object remembers the charset of a byte
// stream, whether its byte-order mark has been dealt with, and the incomplete
// character left at the end of the previous chunk, so a text read in pieces
// of any size decodes exactly as if read at once.
//
// The conversions themselves live in gb_codec.cpp and utf_codec.cpp; this
// file only picks them and handles the byte-order mark. Decoders never
// encode: fromUnicode8 always answers null.
#include <algorithm>

#include "windowing/text/charset.h"
#include "windowing/text/text_internal.h"

using namespace textcodec;

namespace {

int GbFirstLen(const char *str, int len) {
  if (!str || len <= 0) return -1;
  const uint8_t *p = reinterpret_cast<const uint8_t *>(str);
  if (p[0] < 0x80) return 1;
  if (len < 2) return -1;
  if (p[1] >= 0x30 && p[1] <= 0x39) return len < 4 ? -1 : 4;  // four-byte code
  return 2;
}

int Utf8FirstLen(const char *str, int len) {
  if (!str || len <= 0) return -1;
  return myUTF8fistsymbollen(str[0]);
}

template <bool kBigEndian>
int Utf16FirstLen(const char *str, int len) {
  if (!str || len < 2) return -1;
  const uint8_t *p = reinterpret_cast<const uint8_t *>(str);
  const uint8_t high = kBigEndian ? p[0] : p[1];
  if (high >= 0xD8 && high <= 0xDB && len >= 4) {
    const uint8_t next = kBigEndian ? p[2] : p[3];
    if (next >= 0xDC && next <= 0xDF) return 4;
  }
  return 2;
}

const uint8_t kUtf8Bom[] = {0xEF, 0xBB, 0xBF};
const uint8_t kUtf16LeBom[] = {0xFF, 0xFE};
const uint8_t kUtf16BeBom[] = {0xFE, 0xFF};

int BomLength(const char *str, int len, const uint8_t *bom, int bomLen) {
  return (str && len >= bomLen && memcmp(str, bom, (size_t)bomLen) == 0) ? bomLen : 0;
}

int GbBom(const char *, int, int16_t *) { return 0; }
int Utf8Bom(const char *str, int len, int16_t *) { return BomLength(str, len, kUtf8Bom, 3); }
int Utf16LeBom(const char *str, int len, int16_t *big) {
  const int n = BomLength(str, len, kUtf16LeBom, 2);
  if (n && big) *big = 0;
  return n;
}
int Utf16BeBom(const char *str, int len, int16_t *big) {
  const int n = BomLength(str, len, kUtf16BeBom, 2);
  if (n && big) *big = 1;
  return n;
}

// The byte-order mark a charset may start with (empty for the GB family).
void BomOf(DomCharsetType cs, const uint8_t **bom, size_t *len) {
  switch (cs) {
    case CHARSET_UTF8: *bom = kUtf8Bom; *len = sizeof kUtf8Bom; break;
    case CHARSET_UTF16LE: *bom = kUtf16LeBom; *len = sizeof kUtf16LeBom; break;
    case CHARSET_UTF16BE: *bom = kUtf16BeBom; *len = sizeof kUtf16BeBom; break;
    default: *bom = nullptr; *len = 0; break;
  }
}

char *EmptyResult(int *len) {
  char *s = static_cast<char *>(calloc(1, 1));
  if (s) *len = 0;
  return s;
}

}  // namespace

PANEL_EXTERN_C PANEL_API HDECODER CreateCharsetDecoder(DomCharsetType charset, DomCharsetType sys) {
  HDECODER d = static_cast<HDECODER>(calloc(1, sizeof(CharsetInner)));
  if (!d) return nullptr;
  d->charset = charset;
  d->syscharset = sys;
  switch (charset) {
    case CHARSET_UTF8:
      d->toUnicode8 = UTF8ToUnicode8;
      d->GetFirstSymbollen = Utf8FirstLen;
      d->ContentMatch = Utf8Bom;
      break;
    case CHARSET_UTF16LE:
      d->toUnicode8 = UTF16LEToUnicode8;
      d->GetFirstSymbollen = Utf16FirstLen<false>;
      d->ContentMatch = Utf16LeBom;
      break;
    case CHARSET_UTF16BE:
      d->toUnicode8 = UTF16BEToUnicode8;
      d->GetFirstSymbollen = Utf16FirstLen<true>;
      d->ContentMatch = Utf16BeBom;
      d->bBigEndian = 1;
      break;
    default:  // every other charset is read as the GB family
      d->toUnicode8 = GB2312toUnicode8;
      d->GetFirstSymbollen = GbFirstLen;
      d->ContentMatch = GbBom;
      break;
  }
  return d;
}

PANEL_EXTERN_C PANEL_API void ReleaseCharsetDecoder(HDECODER handle) { free(handle); }

PANEL_EXTERN_C PANEL_API char *toUnicode8(HDECODER d, const char *str, int *len) {
  if (!d || !str || !len) return nullptr;
  size_t n = InputLength(str, *len);
  if (n == 0) return nullptr;
  if (!d->bCheckBOM) {
    const uint8_t *bom;
    size_t bomLen;
    BomOf(d->charset, &bom, &bomLen);
    // The mark itself may arrive split over chunks: join what is pending with
    // the start of this chunk, and keep waiting while that is still a proper
    // beginning of the mark.
    const size_t pending = (size_t)std::max(d->remlen, 0);
    uint8_t head[sizeof d->rem + 4];
    const size_t take = std::min(n, bomLen);
    memcpy(head, d->rem, pending);
    memcpy(head + pending, str, take);
    const size_t headLen = std::min(pending + take, bomLen);
    if (bomLen && headLen < bomLen && memcmp(head, bom, headLen) == 0) {
      memcpy(d->rem + pending, str, n);  // n < bomLen: fits
      d->remlen = (int)(pending + n);
      return EmptyResult(len);
    }
    d->bCheckBOM = 1;
    const size_t skip = (size_t)d->ContentMatch(reinterpret_cast<const char *>(head), (int)headLen, &d->bBigEndian);
    if (skip) {
      const size_t fromRem = std::min(skip, pending);
      memmove(d->rem, d->rem + fromRem, pending - fromRem);
      d->remlen = (int)(pending - fromRem);
      str += skip - fromRem;
      n -= skip - fromRem;
      if (n == 0) return EmptyResult(len);
    }
  }
  *len = (int)n;
  char *out = d->toUnicode8(d->rem, &d->remlen, str, len);
  return out ? out : EmptyResult(len);
}

PANEL_EXTERN_C PANEL_API char *fromUnicode8(HDECODER, const char *, int *) { return nullptr; }

PANEL_EXTERN_C PANEL_API int GetFirstSymbolLen(HDECODER d, const char *str, int len) {
  if (!d || !d->GetFirstSymbollen) return -1;
  return d->GetFirstSymbollen(str, len);
}
