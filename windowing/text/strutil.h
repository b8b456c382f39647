// String helpers of the window system: the zeroing allocator, duplication and
// white-space cleanup, a locale-free strtod, and the typed length lists that
// table-like layouts use for column widths.
//
// Strings returned are heap strings owned by the caller (free()). Helpers
// that take null return null (or 0) instead of crashing.
#pragma once

#include <stdint.h>

#include "runtime/platform/panel_api.h"

PANEL_BEGIN_DECLS

// Zero-filled heap block; null for size <= 0 or an exhausted heap.
PANEL_API void *sdlui_calloc(int size);

PANEL_API char *strndup_inner(const char *str, int len);
PANEL_API char *strdup_inner(const char *str);
PANEL_API char *strlwr_inner(char *str);                      // ASCII, in place
PANEL_API char *mystrcat_inner(const char *s1, const char *s2);  // new string s1 + s2
// Copies at most len bytes of src (stopping at its NUL) and terminates dest
// there; dest must hold len + 1 bytes.
PANEL_API char *mystrncpy_inner(char *dest, const char *src, int len);
// ASCII case-insensitive comparison of at most n bytes, like strncasecmp.
PANEL_API int mystrncasecmp_inner(const char *s1, const char *s2, int n);
PANEL_API char *toRoman(int value);  // not provided: always null

PANEL_API char *stripWhiteSpace(char *str);     // in place
PANEL_API char *simplifyWhiteSpace(char *str);  // in place
PANEL_API int isDigit(int ch);
PANEL_API double strtod_inner(const char *s, char **endptr);

// ---- Typed lengths -------------------------------------------------------------

typedef int32_t TYPEDLEN;  // high 16 bits TPLType, low 16 bits signed value

typedef enum {
  LUndefined = -1,
  LVariable = 0,
  LRelative = 1,  // value = weight of the space left over
  LPercent = 2,   // value = percent of the total width
  LFixed = 3      // value = pixels
} TPLType;

#define TYPEDLEN_MAKE(type, value) ((TYPEDLEN)(((uint32_t)(type) << 16) | ((uint32_t)(value) & 0xFFFFu)))
#define TYPEDLEN_TYPE(l) ((TPLType)((l) >> 16))
#define TYPEDLEN_VALUE(l) ((int)(int16_t)((l) & 0xFFFF))

PANEL_API TYPEDLEN strParseLength(const char *str);
// Parses "100, 20%, *, 2*" into a heap array terminated by 0.
PANEL_API TYPEDLEN *toLengthList(const char *s);
PANEL_API int LengthsLen(const TYPEDLEN *l);
// Pixel widths (new heap array of num ints) of the first num lengths over
// cbwidth pixels: percent and fixed first, the rest shared by weight among the
// relative entries. Entries past the end of the list get 0.
PANEL_API int *ToFixedLengthList(const TYPEDLEN *l, int num, int cbwidth);
PANEL_API int TypedlenWidth(TYPEDLEN l, int cbwidth);
PANEL_API int TypedlenMinWidth(TYPEDLEN l, int maxWidth);

PANEL_END_DECLS
