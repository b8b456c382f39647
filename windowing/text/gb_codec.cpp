// The GB codec: GB2312 / GBK / GB18030 text to UTF-8 and UTF-8 to two-byte GB
// codes, the one-shot helpers built on them and the conversion of character
// message parameters.
//
// It owns the character-level mapping (user-defined areas by formula, the
// rest through the generated tables of gb_tables.cpp). It never reports
// errors: undecodable bytes are skipped or become U+FFFD, unencodable
// characters are dropped, and the rest of the text is always converted.
#include <memory>

#include "windowing/text/charset.h"
#include "windowing/text/gb_tables.h"
#include "windowing/text/text_internal.h"

namespace textcodec {
namespace {

constexpr uint32_t kUserArea1 = 0xE000;  // AAA1-AFFE
constexpr uint32_t kUserArea2 = 0xE234;  // F8A1-FEFE
constexpr uint32_t kUserArea3 = 0xE4C6;  // A140-A7A0
constexpr uint32_t kUserAreaEnd = 0xE766;

// Code point of a two-byte code; lead 0x81-0xFE, trail 0x40-0xFE without 0x7F.
inline uint32_t TwoByteToUnicode(uint32_t lead, uint32_t trail) {
  const uint32_t high = trail >= 0x80 ? 1 : 0;  // trail positions skip 0x7F
  if (trail >= 0xA1) {
    if (lead >= 0xAA && lead <= 0xAF) return kUserArea1 + (lead - 0xAA) * 94 + (trail - 0xA1);
    if (lead >= 0xF8) return kUserArea2 + (lead - 0xF8) * 94 + (trail - 0xA1);
  } else if (lead >= 0xA1 && lead <= 0xA7) {
    return kUserArea3 + (lead - 0xA1) * 96 + (trail - 0x40) - high;
  }
  int k = (int)(lead * 190 + trail - high) - 24574;
  if (lead >= 0xA1 && lead <= 0xA7) {
    k += 15360 - (int)lead * 96;
  } else if (lead > 0xA7) {
    k -= 672;
    if (lead >= 0xAA && lead <= 0xAF)
      k += 15980 - (int)lead * 94;
    else if (lead >= 0xB0 && lead <= 0xF7)
      k -= 564;
    else if (lead >= 0xF8)
      k += 22748 - (int)lead * 94;
  }
  const uint32_t cp = kGbTwoByteToUnicode[k];
  return cp ? cp : ' ';
}

// Code point of a four-byte GB18030 code given its linear index.
inline uint32_t FourByteToUnicode(uint32_t linear) {
  if (linear < kGbFourByteBmpEnd) {
    int lo = 0, hi = kGbFourByteRunCount - 1;  // last run starting at or before linear
    while (lo < hi) {
      const int mid = (lo + hi + 1) / 2;
      if (kGbFourByteRuns[mid].linear <= linear)
        lo = mid;
      else
        hi = mid - 1;
    }
    return kGbFourByteRuns[lo].ucs + (linear - kGbFourByteRuns[lo].linear);
  }
  if (linear >= kGbFourByteSupplementary && linear - kGbFourByteSupplementary < 0x100000)
    return 0x10000 + (linear - kGbFourByteSupplementary);
  return kReplacement;
}

// Decodes one GB character (see DecodeChunk for the contract).
inline size_t GbCharStep(const uint8_t *p, size_t n, uint8_t **out) {
  const uint8_t b0 = p[0];
  if (b0 < 0x80) {
    *(*out)++ = b0 ? b0 : ' ';  // a NUL inside counted text would end the string
    return 1;
  }
  if (b0 == 0x80 || b0 == 0xFF) return 1;  // never a lead byte: skipped
  if (n < 2) return 0;
  const uint8_t b1 = p[1];
  if (b1 >= 0x30 && b1 <= 0x39) {
    // Four-byte code. A broken one gives U+FFFD for its first two bytes, so
    // its digit never shows up as text; decoding resumes at the third byte.
    if (n < 3) return 0;
    const uint8_t b2 = p[2];
    if (b2 < 0x81 || b2 > 0xFE) {
      *out = PutUtf8(*out, kReplacement);
      return 2;
    }
    if (n < 4) return 0;
    const uint8_t b3 = p[3];
    if (b3 < 0x30 || b3 > 0x39) {
      *out = PutUtf8(*out, kReplacement);
      return 2;
    }
    const uint32_t linear = (((b0 - 0x81u) * 10 + (b1 - 0x30u)) * 126 + (b2 - 0x81u)) * 10 + (b3 - 0x30u);
    *out = PutUtf8(*out, FourByteToUnicode(linear));
    return 4;
  }
  if (b1 < 0x40 || b1 == 0x7F || b1 == 0xFF) return 1;  // bad trail: skip the lead only
  *out = PutUtf8(*out, TwoByteToUnicode(b0, b1));
  return 2;
}

// UTF-8 of every plain two-byte code, indexed by (lead - 0x80) << 8 | trail;
// len 0 where the pair is not a two-byte code. Built once from the tables
// above on first use, it turns the bulk of decoding into one load and one
// store per character.
struct Utf8OfCode {
  uint8_t bytes[3];  // the UTF-8 bytes, unused ones zero
  uint8_t len;       // 0: not a two-byte code
};

const Utf8OfCode *TwoByteUtf8Table() {
  static const std::unique_ptr<Utf8OfCode[]> table = [] {
    std::unique_ptr<Utf8OfCode[]> t(new Utf8OfCode[128 * 256]());
    for (uint32_t lead = 0x81; lead <= 0xFE; ++lead) {
      for (uint32_t trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        Utf8OfCode &c = t[(lead - 0x80) << 8 | trail];
        c.len = (uint8_t)(PutUtf8(c.bytes, TwoByteToUnicode(lead, trail)) - c.bytes);
      }
    }
    return t;
  }();
  return table.get();
}

// Decodes a run of ASCII and two-byte codes in one tight loop (the bulk of
// any text); anything else goes to GbCharStep one character at a time.
// Writes up to one byte past the characters it decodes (the output buffer
// always has that slack).
inline size_t GbRunStep(const uint8_t *p, size_t n, uint8_t **out, const Utf8OfCode *table) {
  uint8_t *o = *out;
  size_t i = 0;
  while (i < n) {
    const uint8_t b0 = p[i];
    if (b0 < 0x80) {
      if (b0 == 0) break;
      const size_t words = CopyAsciiWords(p + i, n - i, o);
      if (words) {
        i += words;
        o += words;
      } else {
        *o++ = b0;
        ++i;
      }
      continue;
    }
    if (i + 1 >= n) break;
    const Utf8OfCode &c = table[(size_t)(b0 - 0x80) << 8 | p[i + 1]];
    if (!c.len) break;
    memcpy(o, &c, 4);
    o += c.len;
    i += 2;
  }
  if (i) {
    *out = o;
    return i;
  }
  return GbCharStep(p, n, out);
}

// Two-byte code (lead in the high byte) of a code point, 0 when it has none.
inline uint32_t UnicodeToTwoByte(uint32_t cp) {
  if (cp > 0xFFFF) return 0;
  const indexTbl_t &blk = kUnicodeToGbIndex[cp >> 8];
  if (blk.algOffset && cp < kUserAreaEnd) {
    const uint32_t pua = blk.algOffset - 1 + (cp & 0xFF);
    if (pua < kUserArea2 - kUserArea1) return ((0xAA + pua / 94) << 8) | (0xA1 + pua % 94);
    if (pua < kUserArea3 - kUserArea1) {
      const uint32_t q = pua - (kUserArea2 - kUserArea1);
      return ((0xF8 + q / 94) << 8) | (0xA1 + q % 94);
    }
    const uint32_t q = pua - (kUserArea3 - kUserArea1);
    const uint32_t t = q % 96;
    return ((0xA1 + q / 96) << 8) | (0x40 + t + (t >= 0x3F ? 1 : 0));  // trail skips 0x7F
  }
  const uint32_t low = cp & 0xFF;
  if (low < blk.tblBegin || low > blk.tblEnd) return 0;
  const uint32_t code = kUnicodeToGbTwoByte[blk.tblOffset + (low - blk.tblBegin)];
  return code > 0x8000 ? code : 0;
}

// Encodes one UTF-8 character; returns the bytes consumed (never 0).
inline size_t GbEncodeStep(const uint8_t *p, size_t n, uint8_t **out) {
  uint32_t cp;
  int k;
  if (n >= 3 && p[0] >= 0xE1 && p[0] != 0xED && p[0] <= 0xEF && IsContinuation(p[1]) && IsContinuation(p[2])) {
    // The usual case, a three-byte character that needs no range checks.
    cp = (uint32_t)(p[0] & 0x0F) << 12 | (uint32_t)(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    k = 3;
  } else {
    k = Utf8Scan(p, n, &cp);
  }
  if (k < 0) return (size_t)-k;  // ill-formed bytes are skipped
  if (k == 0) return n;          // truncated character at the end: dropped
  if (cp < 0x80) {
    *(*out)++ = (uint8_t)cp;
  } else if (const uint32_t code = UnicodeToTwoByte(cp)) {
    (*out)[0] = (uint8_t)(code >> 8);
    (*out)[1] = (uint8_t)code;
    *out += 2;
  }
  return (size_t)k;
}

}  // namespace
}  // namespace textcodec

using namespace textcodec;

PANEL_EXTERN_C PANEL_API char *GB2312toUnicode8(char *rem, int *remlen, const char *chars, int *len) {
  if (!chars || !len) return nullptr;
  const size_t n = InputLength(chars, *len);
  if (n == 0) return nullptr;
  // Worst case: a two-byte code (or a broken four-byte start) gives 3 bytes.
  const Utf8OfCode *table = TwoByteUtf8Table();
  return DecodeChunk(rem, remlen, reinterpret_cast<const uint8_t *>(chars), n, 1.5,
                     [table](const uint8_t *p, size_t n, uint8_t **o) { return GbRunStep(p, n, o, table); }, len);
}

PANEL_EXTERN_C PANEL_API char *GB2312fromUnicode8(const char *src, int *len) {
  if (!src || !len) return nullptr;
  const size_t n = InputLength(src, *len);
  if (n == 0) return nullptr;
  uint8_t *buf = static_cast<uint8_t *>(malloc(n + 1));  // never longer than the input
  if (!buf) return nullptr;
  const uint8_t *p = reinterpret_cast<const uint8_t *>(src);
  uint8_t *o = buf;
  size_t pos = 0;
  while (pos < n) {
    // Runs of ASCII are the common case in panel texts.
    const size_t run = CopyAsciiWords(p + pos, n - pos, o);
    pos += run;
    o += run;
    while (pos < n && p[pos] < 0x80) *o++ = p[pos++];
    if (pos < n) pos += GbEncodeStep(p + pos, n - pos, &o);
  }
  if (o == buf) {
    free(buf);
    *len = 0;
    return nullptr;
  }
  return FinishOutput(buf, n, (size_t)(o - buf), len);
}

PANEL_EXTERN_C PANEL_API int LocaltoUnicode8Ex(char *dest, int buflen, const char *chars) {
  if (!dest || buflen <= 0) return 0;
  dest[0] = 0;
  if (!chars) return 0;
  const uint8_t *p = reinterpret_cast<const uint8_t *>(chars);
  const size_t n = strlen(chars);
  size_t pos = 0, used = 0;
  while (pos < n) {
    uint8_t one[8];
    uint8_t *o = one;
    const size_t k = GbCharStep(p + pos, n - pos, &o);
    if (k == 0) break;  // incomplete character at the end of the text
    const size_t w = (size_t)(o - one);
    if (used + w + 1 > (size_t)buflen) break;  // whole characters only
    memcpy(dest + used, one, w);
    used += w;
    pos += k;
  }
  dest[used] = 0;
  return (int)used;
}

PANEL_EXTERN_C PANEL_API char *LocalToUnicode8(const char *str, int *len) {
  if (!str || !len) return nullptr;
  if (checkCharset(str, *len) == CHARSET_UTF8) return nullptr;
  return GB2312toUnicode8(nullptr, nullptr, str, len);
}

PANEL_EXTERN_C PANEL_API char *LocalFromUnicode8(const char *str, int *len) { return GB2312fromUnicode8(str, len); }

PANEL_EXTERN_C PANEL_API int _SDPARAMToUTF8(char *str, unsigned ch, int casetype) {
  if (!str) return 0;
  str[0] = 0;
  uint8_t bytes[5] = {(uint8_t)ch, (uint8_t)(ch >> 8), (uint8_t)(ch >> 16), (uint8_t)(ch >> 24), 0};
  if (bytes[1] == 0) {
    const uint8_t c = bytes[0];
    if (c == 0 || (c >= 7 && c <= 13) || c == 27 || c == 127) return 0;
    if (casetype == 1 && c >= 'a' && c <= 'z') bytes[0] = (uint8_t)(c - 'a' + 'A');
    if (casetype == 2 && c >= 'A' && c <= 'Z') bytes[0] = (uint8_t)(c - 'A' + 'a');
  }
  return LocaltoUnicode8Ex(str, 10, reinterpret_cast<const char *>(bytes));
}
