// Typed length lists: the column and row sizes of table-like layouts given
// as text ("100, 20%, *, 2*") and their resolution to pixels.
//
// A list is a heap array of TYPEDLEN ended by 0. Parsing never fails as a
// whole: an item that is not a length reads as 0, which also ends the list.
#include <stdlib.h>
#include <string.h>

#include "windowing/text/strutil.h"

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int16_t Clamp16(double v) {
  if (v != v) return 0;  // NaN has no 16-bit value
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return (int16_t)v;
}

// Pixels of a percent or fixed entry, 0 for the others.
int PercentOrFixed(TYPEDLEN l, int width) {
  switch (TYPEDLEN_TYPE(l)) {
    case LPercent: return width * TYPEDLEN_VALUE(l) / 100;
    case LFixed: return TYPEDLEN_VALUE(l);
    default: return 0;
  }
}

}  // namespace

PANEL_EXTERN_C PANEL_API TYPEDLEN strParseLength(const char *str) {
  if (!str) return 0;
  char *end;
  const double v = strtod_inner(str, &end);
  if (end == str) {
    const char *p = str;
    while (IsSpace(*p)) ++p;
    if (*p == '*' && (p[1] == 0 || IsSpace(p[1])))
      return TYPEDLEN_MAKE(LRelative, 1);
    return 0;
  }
  if (*end == '%') return TYPEDLEN_MAKE(LPercent, Clamp16(v));
  if (*end == '*') return TYPEDLEN_MAKE(LRelative, Clamp16(v));
  return TYPEDLEN_MAKE(LFixed, Clamp16(v));
}

PANEL_EXTERN_C PANEL_API TYPEDLEN *toLengthList(const char *s) {
  if (!s) return nullptr;
  char *text = strdup_inner(s);
  if (!text) return nullptr;
  for (char *p = text; *p; ++p)
    if (*p == ',') *p = ' ';
  simplifyWhiteSpace(text);  // items are now split by single white-space characters
  size_t items = *text ? 1 : 0;
  for (const char *p = text; *p; ++p)
    if (IsSpace(*p)) ++items;
  TYPEDLEN *list = static_cast<TYPEDLEN *>(calloc(items + 1, sizeof(TYPEDLEN)));
  if (!list) {
    free(text);
    return nullptr;
  }
  char *item = text;
  for (size_t i = 0; i < items; ++i) {
    char *end = item;
    while (*end && !IsSpace(*end)) ++end;
    const bool last = *end == 0;
    *end = 0;
    list[i] = strParseLength(item);
    if (last) break;
    item = end + 1;
  }
  free(text);
  return list;
}

PANEL_EXTERN_C PANEL_API int LengthsLen(const TYPEDLEN *l) {
  if (!l) return -1;
  int n = 0;
  while (l[n]) ++n;
  return n;
}

PANEL_EXTERN_C PANEL_API int *ToFixedLengthList(const TYPEDLEN *l, int num, int cbwidth) {
  if (!l || num <= 0) return nullptr;
  int *widths = static_cast<int *>(calloc((size_t)num, sizeof(int)));
  if (!widths) return nullptr;
  const int avail = LengthsLen(l) < num ? LengthsLen(l) : num;
  int used = 0, weights = 0;
  for (int i = 0; i < avail; ++i) {
    widths[i] = PercentOrFixed(l[i], cbwidth);
    used += widths[i];
    if (TYPEDLEN_TYPE(l[i]) == LRelative && TYPEDLEN_VALUE(l[i]) > 0) weights += TYPEDLEN_VALUE(l[i]);
  }
  // Relative entries share what is left; when nothing is left they get 0
  // rather than a negative width.
  const long long remaining = cbwidth - used > 0 ? cbwidth - used : 0;
  for (int i = 0; weights > 0 && i < avail; ++i)
    if (TYPEDLEN_TYPE(l[i]) == LRelative && TYPEDLEN_VALUE(l[i]) > 0)
      widths[i] = (int)(remaining * TYPEDLEN_VALUE(l[i]) / weights);
  return widths;
}

PANEL_EXTERN_C PANEL_API int TypedlenWidth(TYPEDLEN l, int cbwidth) {
  switch (TYPEDLEN_TYPE(l)) {
    case LPercent:
    case LFixed: return PercentOrFixed(l, cbwidth);
    case LVariable: return cbwidth;
    case LRelative: return -1;
    default: return 0;
  }
}

PANEL_EXTERN_C PANEL_API int TypedlenMinWidth(TYPEDLEN l, int maxWidth) { return PercentOrFixed(l, maxWidth); }
