// libFuzzer target: the charset codecs and string helpers on arbitrary
// bytes. The first byte picks the entry point, the rest is the text.
// Checks beyond "no crash, no undefined behaviour": a safe cut never
// exceeds its limit, copies stay inside their buffers and are terminated,
// the decoders' output is as long as they say, a number is never NaN.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "windowing/text/charset.h"
#include "windowing/text/strutil.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Calls a chunked decoder on the text split in two, as a stream would.
void Streamed(char *(*decode)(char *, int *, const char *, int *), const std::string &text) {
  char rem[10] = {0};
  int remlen = 0;
  size_t half = text.size() / 2;
  for (int part = 0; part < 2; ++part) {
    std::string chunk = part == 0 ? text.substr(0, half) : text.substr(half);
    int len = static_cast<int>(chunk.size());
    char *out = decode(rem, &remlen, chunk.data(), &len);
    Check(remlen >= 0 && remlen <= static_cast<int>(sizeof rem));
    if (out) {
      Check(len >= 0 && strlen(out) <= static_cast<size_t>(len));
      free(out);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const uint8_t pick = data[0];
  const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  const std::string cstr(text.c_str());  // up to the first NUL
  const int len = static_cast<int>(text.size());
  switch (pick % 8) {
    case 0:
      Streamed(GB2312toUnicode8, text);
      Streamed(UTF16LEToUnicode8, text);
      Streamed(UTF16BEToUnicode8, text);
      Streamed(UTF8ToUnicode8, text);
      break;
    case 1: {
      int n = 0;
      if (char *out = GB2312fromUnicode8(cstr.c_str(), &n)) free(out);
      if (char *out = LocalToUnicode8(cstr.c_str(), &n)) free(out);
      if (char *out = GB2312ToLocalUnicode8(cstr.c_str(), &n)) {
        int back = 0;
        if (char *again = GB2312FromLocalUnicode8(out, &back)) free(again);
        free(out);
      }
      char dest[64];
      int got = LocaltoUnicode8Ex(dest, sizeof dest, cstr.c_str());
      Check(got >= 0 && got < static_cast<int>(sizeof dest));
      break;
    }
    case 2: {
      DomCharsetType detected = checkCharset(text.data(), len);
      HDECODER d = CreateCharsetDecoder(static_cast<DomCharsetType>(pick / 8 % 29), detected);
      if (d) {
        int n = len;
        if (char *out = toUnicode8(d, text.data(), &n)) free(out);
        GetFirstSymbolLen(d, text.data(), len);
        ReleaseCharsetDecoder(d);
      }
      break;
    }
    case 3: {
      UTF8StringSymbolNum(text.data(), len);
      myUTF8firstWordlen(text.data(), len);
      unsigned short u = 0;
      int used = FirstUTF8_UTF16(&u, text.data(), len);
      Check(used >= 0 && used <= len);
      for (int limit : {0, 1, 2, 3, len / 2, len}) {
        int cut = UTF8SafeCutLen(text.data(), len, limit);
        Check(cut >= 0 && cut <= limit && cut <= len);
      }
      char small[8];
      int copied = UTF8SafeCopy(small, sizeof small, text.data(), len);
      Check(copied >= 0 && copied < static_cast<int>(sizeof small) && small[copied] == '\0');
      break;
    }
    case 4: {
      char *end = nullptr;
      double v = strtod_inner(cstr.c_str(), &end);
      Check(v == v);  // never NaN
      Check(end >= cstr.c_str() && end <= cstr.c_str() + cstr.size());
      strParseLength(cstr.c_str());
      break;
    }
    case 5: {
      if (TYPEDLEN *list = toLengthList(cstr.c_str())) {
        int n = LengthsLen(list);
        if (int *px = ToFixedLengthList(list, n, 800)) free(px);
        for (int i = 0; i < n; ++i) TypedlenWidth(list[i], 800);
        free(list);
      }
      break;
    }
    case 6: {
      char *a = strdup_inner(cstr.c_str());
      if (a) {
        stripWhiteSpace(a);
        simplifyWhiteSpace(a);
        strlwr_inner(a);
        free(a);
      }
      char buf[16];
      mystrncpy_inner(buf, cstr.c_str(), sizeof buf - 1);
      mystrncasecmp_inner(cstr.c_str(), "AbC", 3);
      break;
    }
    default: {
      char out[10];
      unsigned ch = 0;
      memcpy(&ch, text.data(), text.size() < 4 ? text.size() : 4);
      _SDPARAMToUTF8(out, ch, pick / 8 % 3);
      if (len > 0) myCharUTF16_UTF8(out, sizeof out, static_cast<domchar>(ch));
      break;
    }
  }
  return 0;
}
