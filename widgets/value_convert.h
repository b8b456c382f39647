// Conversions between register elements and the numbers widgets show and
// set: typed reads and writes of a double, the storage format word, BCD,
// decimal rounding, ratio scaling and text kept in registers.
//
// Every conversion is defined for every input: a double outside an integer
// element's range is refused where a range check applies and saturates
// elsewhere, NaN is never turned into an integer, negative values round the
// same way as positive ones. Address 0 reads 0 and writes nothing.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/platform/panel_api.h"
#include "runtime/registers.h"

/* Storage format word. */
#define SFORMAT_REVERSE 0x01   /* reverse the byte order of the whole value */
#define SFORMAT_SIGNED 0x02
#define SFORMAT_FLOAT 0x04
#define SFORMAT_SIZE_SHIFT 3   /* bits 4-3: 0 element size, 1 = 2, 2 = 4, 3 = 8 bytes */
#define SFORMAT_SIZE_MASK 0x18
#define SFORMAT_WORDSWAP 0x20  /* swap the two bytes of every 16-bit word */

/* What the numeric conversions need of a numeric widget's record. */
typedef struct HmiNumValueDesc {
  HmiAddress addr;   /* main address */
  int bit;           /* its bit number, negative: the whole element */
  HmiAddress waddr;  /* write address (0: none) */
  int wbit;          /* its bit number */
  int dtype;         /* type selector */
  int decimals;      /* decimals shown */
} HmiNumValueDesc;

PANEL_BEGIN_DECLS

/* Element type of a value of `size` bytes: 0/1, 2/3, 4/5 or 6, 8; -1 otherwise. */
PANEL_API int getType(int size, int isSigned, int isFloat);
PANEL_API int myGetRegType(HmiAddress addr, int dtype);
/* 0 with *value set; -1 (and *value 0) when nothing could be read. */
PANEL_API int myGetRegisterValue(HmiAddress addr, double *value, const HmiNumValueDesc *widget);
/* The write's result; -1 when nothing was written (range, type, address 0). */
PANEL_API int mySetRegisterValue(HmiAddress addr, const HmiNumValueDesc *widget, double value);

PANEL_API double getRegisterValueBySFormat(HmiAddress addr, int bit, int format);
PANEL_API int setRegisterValueBySFormat(HmiAddress addr, int bit, int format, double value);
PANEL_API int SetRegisterValueByType(HmiAddress addr, int decimals, double value);
/* The same conversions on a raw value of at most 8 bytes (no register). */
PANEL_API double SFormatBytesToValue(const void *raw, int size, int format);
PANEL_API int SFormatValueToBytes(double value, int size, int format, void *raw);

/* Text in registers. getStringFromReg: `bytes` is the size of `buffer`; it
 * receives at most bytes - 1 bytes of the registers and always a NUL; the
 * result is the text's length (-1: nothing read). setStringToReg writes
 * `bytes` bytes, the text padded with NULs; the result is the write's. */
PANEL_API int getStringFromReg(HmiAddress addr, char *buffer, int bytes);
PANEL_API int setStringToReg(HmiAddress addr, const char *text, int bytes);

PANEL_API uint32_t bcd2decimal(uint32_t n);
PANEL_API int decimal2bcd(uint32_t bcd, uint32_t *out);
PANEL_API double decimalConvert(double value, int decimals);
/* The slider's rounding: integral values and decimals <= 0 truncate. */
PANEL_API double sliderDecimalConvert(double value, int decimals);
/* count elements of the standard type into floats; count, or -1 for a type
 * without a number. */
PANEL_API int chardatachangetype(const void *raw, float *floats, int standardType, int count);
PANEL_API int fdatatoidata(float f);
PANEL_API double convertReadValue(int ratio, double value);

PANEL_END_DECLS
