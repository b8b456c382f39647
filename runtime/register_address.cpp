// Text form of packed register addresses ("50593892", "x3012C.5").
#include <cstdlib>

#include "runtime/registers.h"

PANEL_EXTERN_C PANEL_API int strtohmiaddr(const char *text, HmiAddress *out) {
  if (!text) return -1;
  char *end = nullptr;
  unsigned long long value;
  if (text[0] == 'x' || text[0] == 'X')
    value = strtoull(text + 1, &end, 16);
  else
    value = static_cast<unsigned long long>(strtoll(text, &end, 10));
  if (out) *out = static_cast<HmiAddress>(value);
  // A bit number follows one separator character; a lone separator is no bit.
  if (end && end[0] != '\0' && end[1] != '\0') return atoi(end + 1);
  return -1;
}
