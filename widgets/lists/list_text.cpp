// Cell texts the providers share: symbols, dates and times in the list's
// formats, and the time bounds read from registers.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "runtime/services/symbols.h"
#include "widgets/lists/list_internal.h"

namespace lists {

// Turns snprintf's result into the length actually written. For example, n = 12 with size 8 gives
// 7, because only 7 characters plus the terminator fit; n = 5 gives 5.
int TextResult(int n, size_t size) {
  if (n < 0 || size == 0) return -1;
  return static_cast<size_t>(n) >= size ? static_cast<int>(size - 1) : n;
}

int SymbolText(int id, char *buf, size_t size) {
  const char *s = GetSymbolByID(id);
  if (!s || !buf || size == 0) return -1;
  return TextResult(snprintf(buf, size, "%s", s), size);
}

namespace {
bool Local(uint32_t seconds, struct tm *tm) {
  const time_t t = static_cast<time_t>(seconds);
  // Converts using the local time zone; a failed conversion makes both formatters return -1.
  return localtime_r(&t, tm) != nullptr;
}
}  // namespace

int FormatDate(uint32_t seconds, int format, char *buf, size_t size) {
  struct tm tm{};
  if (!buf || size == 0 || !Local(seconds, &tm)) return -1;
  const int year = tm.tm_year + 1900, yy = year % 100, mon = tm.tm_mon + 1, day = tm.tm_mday;
  int n;
  // Format 3 puts the full four-digit year first. The other formats use the year's last two
  // digits, with the day first (1, 2) or the month first (default).
  switch (format) {
    case 1: n = snprintf(buf, size, "%02d/%02d/%02d", day, mon, yy); break;
    case 2: n = snprintf(buf, size, "%02d.%02d.%02d", day, mon, yy); break;
    case 3: n = snprintf(buf, size, "%02d/%02d/%02d", year, mon, day); break;
    default: n = snprintf(buf, size, "%02d/%02d/%02d", mon, day, yy); break;
  }
  return TextResult(n, size);
}

int FormatTime(uint32_t seconds, int format, char *buf, size_t size) {
  struct tm tm{};
  if (!buf || size == 0 || !Local(seconds, &tm)) return -1;
  int n;
  switch (format) {
    case 1: n = snprintf(buf, size, "%02d:%02d", tm.tm_hour, tm.tm_min); break;
    // Format 2 shows day of month, hour and minute, not seconds.
    case 2: n = snprintf(buf, size, "%02d:%02d:%02d", tm.tm_mday, tm.tm_hour, tm.tm_min); break;
    case 3: n = snprintf(buf, size, "%02d", tm.tm_hour); break;
    default: n = snprintf(buf, size, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec); break;
  }
  return TextResult(n, size);
}

uint32_t ReadSeconds(HmiAddress addr) {
  if (!addr) return 0;
  uint32_t v = 0;
  // Two 16-bit elements or one 32-bit element: four bytes either way.
  const int size = GetRegisterElementSize(addr);
  // Element size 2 gives a count of 2 and size 1 gives 4. Size 4, or a size of 0 or less, reads
  // one element. A read error, like a missing address, returns 0.
  const int count = size > 0 && size < 4 ? 4 / size : 1;
  if (GetRegisterValue(addr, count, &v, sizeof v) < 0) return 0;
  return v;
}

}  // namespace lists
