// Small inline pieces shared by the codec files: strict UTF-8 scanning,
// UTF-8 writing, output buffers and the chunk driver that carries incomplete
// characters from one call to the next. Internal to the window system.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace textcodec {

constexpr uint32_t kReplacement = 0xFFFD;

inline bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Looks at the character starting at p (n > 0 bytes available), following
// the well-formedness table of Unicode (no overlongs, surrogates or code
// points past U+10FFFF).
//   > 0  a well-formed character of that many bytes; *cp holds it
//   = 0  a well-formed but incomplete start: more input is needed
//   < 0  ill-formed: -result bytes (the maximal ill-formed part) to skip
inline int Utf8Scan(const uint8_t *p, size_t n, uint32_t *cp) {
  const uint8_t b0 = p[0];
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  int need;
  uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  uint32_t c;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    c = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    c = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  for (int i = 1; i < need; ++i) {
    if ((size_t)i >= n) return 0;
    const uint8_t b = p[i];
    if (i == 1 ? (b < lo || b > hi) : !IsContinuation(b)) return -i;
    c = (c << 6) | (b & 0x3F);
  }
  *cp = c;
  return need;
}

// Writes cp (at most U+10FFFF, no surrogates) as UTF-8; returns the new end.
inline uint8_t *PutUtf8(uint8_t *o, uint32_t cp) {
  if (cp < 0x80) {
    *o++ = (uint8_t)cp;
  } else if (cp < 0x800) {
    *o++ = (uint8_t)(0xC0 | (cp >> 6));
    *o++ = (uint8_t)(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *o++ = (uint8_t)(0xE0 | (cp >> 12));
    *o++ = (uint8_t)(0x80 | ((cp >> 6) & 0x3F));
    *o++ = (uint8_t)(0x80 | (cp & 0x3F));
  } else {
    *o++ = (uint8_t)(0xF0 | (cp >> 18));
    *o++ = (uint8_t)(0x80 | ((cp >> 12) & 0x3F));
    *o++ = (uint8_t)(0x80 | ((cp >> 6) & 0x3F));
    *o++ = (uint8_t)(0x80 | (cp & 0x3F));
  }
  return o;
}

// Copies whole eight-byte words of ASCII without NUL bytes from p to out;
// returns the bytes copied (a multiple of eight, possibly 0).
inline size_t CopyAsciiWords(const uint8_t *p, size_t n, uint8_t *out) {
  constexpr uint64_t kHigh = 0x8080808080808080ull, kLow = 0x0101010101010101ull;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    memcpy(&w, p + i, 8);
    if ((w & kHigh) || ((w - kLow) & ~w & kHigh)) break;  // a high bit or a zero byte
    memcpy(out + i, &w, 8);
  }
  return i;
}

// Byte length of a length argument: negative means "up to the NUL".
inline size_t InputLength(const char *s, int len) { return len < 0 ? strlen(s) : (size_t)len; }

// Terminates an output buffer, gives back more than 4 KiB of unused space and
// stores the length. Returns the buffer.
inline char *FinishOutput(uint8_t *buf, size_t cap, size_t used, int *len) {
  buf[used] = 0;
  if (cap - used > 4096) {
    void *smaller = realloc(buf, used + 1);
    if (smaller) buf = static_cast<uint8_t *>(smaller);
  }
  if (len) *len = (int)used;
  return reinterpret_cast<char *>(buf);
}

// Runs a character decoder over one chunk, after the bytes pending in rem.
//
// step(p, n, out) (a lambda, so that it is inlined) looks at the character starting at p (n > 0 bytes left),
// appends its UTF-8 (or nothing, or U+FFFD) at *out and returns the bytes it
// consumed (one character or more), or 0 when the character is incomplete. A step never needs more
// than kMaxChar bytes. An incomplete tail goes to rem (dropped without rem).
//
// perByte bounds the output per input byte (the buffer holds
// perByte * (pending + input) + 8 bytes).
constexpr size_t kMaxChar = 4;

template <typename Step>
char *DecodeChunk(char *rem, int *remlen, const uint8_t *in, size_t n, double perByte, Step step,
                  int *outLen) {
  size_t pending = (rem && remlen && *remlen > 0) ? (size_t)*remlen : 0;
  if (pending > kMaxChar - 1) pending = kMaxChar - 1;  // never more than a partial character
  const size_t cap = (size_t)((double)(pending + n) * perByte) + 8;
  uint8_t *buf = static_cast<uint8_t *>(malloc(cap + 1));
  if (!buf) return nullptr;
  uint8_t *o = buf;
  size_t pos = 0;  // next input byte not yet decoded
  if (pending) {
    // Decode the characters that start in rem from a joined copy.
    uint8_t tmp[16];
    memcpy(tmp, rem, pending);
    const size_t take = n < sizeof tmp - pending ? n : sizeof tmp - pending;
    memcpy(tmp + pending, in, take);
    const size_t tn = pending + take;
    size_t t = 0;
    while (t < pending) {
      const size_t k = step(tmp + t, tn - t, &o);
      if (k == 0) {  // still incomplete: only possible when all input was taken
        const size_t keep = tn - t;
        memmove(rem, tmp + t, keep);
        *remlen = (int)keep;
        return FinishOutput(buf, cap, (size_t)(o - buf), outLen);
      }
      t += k;
    }
    pos = t - pending;
  }
  while (pos < n) {
    const size_t k = step(in + pos, n - pos, &o);
    if (k == 0) break;
    pos += k;
  }
  const size_t keep = n - pos;
  if (rem && remlen) {
    memcpy(rem, in + pos, keep);
    *remlen = (int)keep;
  }
  return FinishOutput(buf, cap, (size_t)(o - buf), outLen);
}

}  // namespace textcodec
