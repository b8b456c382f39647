// The numeric input's text rules, apart from any window: which typed
// character the edit buffer accepts for a notation, how the typed text
// parses, how a value is shown, and the ratio scaling both ways.
//
// The edit buffer is HMI_NUM_BUFFER bytes whatever "num_format" says: the
// integer digits are capped so that a full decimal entry, its sign and point
// and the terminating NUL always fit, and every text is made with bounded
// writes.
#pragma once

#include <stddef.h>

#include "runtime/platform/panel_api.h"

#define HMI_NUM_BUFFER 100
#define HMI_NUM_MAX_DECIMALS 11
/* Integer digits + decimals + point + sign + NUL stay within the buffer. */
#define HMI_NUM_MAX_INT_DIGITS (HMI_NUM_BUFFER - HMI_NUM_MAX_DECIMALS - 3)

/* Notations ("dtype"). */
#define HMI_DT_SIGNED 0
#define HMI_DT_UNSIGNED 1
#define HMI_DT_BIN16 2
#define HMI_DT_BIN32 3
#define HMI_DT_HEX16 4
#define HMI_DT_HEX32 5
#define HMI_DT_BCD16 6
#define HMI_DT_BCD32 7

/* Ratio codes ("ctype"). */
#define HMI_RATIO_LINEAR 7
#define HMI_RATIO_SCRIPT 8

PANEL_BEGIN_DECLS

typedef struct HmiNumFormat {
  int dtype;       /* notation */
  int intDigits;   /* at least 1, at most HMI_NUM_MAX_INT_DIGITS */
  int decimals;    /* 0 unless decimal notation, at most 11 */
  int decimalRule; /* 1: the decimal rules apply (decimal notation or a format word) */
} HmiNumFormat;

/* The format from the parameters, with the defaults and limits applied. */
PANEL_API HmiNumFormat HmiNumMakeFormat(int dtype, int intDigits, int decimals, int hasFormatWord);
/* Longest text the buffer may hold for the format. */
PANEL_API int HmiNumMaxLength(const HmiNumFormat *f);
/* 1 when c may be inserted into text at byte caret. */
PANEL_API int HmiNumEntryAccepts(const HmiNumFormat *f, const char *text, int caret, unsigned char c);
/* The typed text as a value (base 2, 16, BCD nibbles or decimal). */
PANEL_API double HmiNumEntryParse(const HmiNumFormat *f, const char *text);
/* The value as shown, into out (n bytes); "*" repeated when it does not fit. */
PANEL_API int HmiNumFormatValue(const HmiNumFormat *f, double value, char *out, size_t n);

/* Display value of a register value: codes 1-6 scale, 7 maps accepted range
 * [pmin, pmax] onto [rmin, rmax] (after rounding to decimals). */
PANEL_API double HmiRatioToDisplay(int ratio, double value, int decimals, double pmin, double pmax, double rmin,
                                   double rmax);
/* The inverse: the register value of a typed display value. */
PANEL_API double HmiRatioToRegister(int ratio, double shown, double pmin, double pmax, double rmin, double rmax);

PANEL_END_DECLS
