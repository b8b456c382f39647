// Guessing the charset of a byte string: a byte-order mark names it;
// otherwise text that is well-formed UTF-8 is taken for UTF-8 and anything
// else for the local (GB) charset.
//
// Only looks at bytes; never converts or allocates.
#include "windowing/text/charset.h"
#include "windowing/text/text_internal.h"

using namespace textcodec;

namespace {
// After this many well-formed multi-byte characters the text is taken for
// UTF-8 without looking further.
constexpr int kEnoughSequences = 5;
}  // namespace

PANEL_EXTERN_C PANEL_API DomCharsetType checkCharset(const char *str, int len) {
  if (!str) return CHARSET_DEFAULT;
  const size_t n = InputLength(str, len);
  if (n == 0) return CHARSET_DEFAULT;
  const uint8_t *p = reinterpret_cast<const uint8_t *>(str);
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return CHARSET_UTF8;
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return CHARSET_UTF16LE;
  if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return CHARSET_UTF16BE;
  // Even one three-byte character is enough to decide: a GB text is never
  // well-formed UTF-8 by chance for long, and short texts must not be
  // refused for being short.
  int sequences = 0;
  for (size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    uint32_t cp;
    const int k = Utf8Scan(p + i, n - i, &cp);
    if (k <= 0) return CHARSET_DEFAULT;  // ill-formed or cut off
    if (++sequences >= kEnoughSequences) break;
    i += (size_t)k;
  }
  return CHARSET_UTF8;
}
