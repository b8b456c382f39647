// Charset codecs of the window system: GB2312/GBK/GB18030, UTF-8 and UTF-16
// to and from UTF-8, charset detection, streaming decoders and the UTF-8
// helpers used by text measuring and the edit controls.
//
// Conventions of this header:
// - Strings are byte strings. Every converter returns a new heap string
//   (release with free()) that is NUL-terminated; its byte length is stored
//   through the int* len argument. A negative input length means "up to the
//   NUL". Converters return null for null or empty input and when the heap is
//   exhausted.
// - Undecodable bytes are skipped or become U+FFFD; characters that have no
//   two-byte GB code are dropped. No call ever stops early on bad input.
// - Decoders never split a character across outputs: an incomplete tail is
//   kept in the caller's `rem` (at least 4 bytes; a decoder's own is 10) and
//   completed by the next chunk, so chunked output equals one-shot output.
#pragma once

#include <stdint.h>

#include "runtime/platform/panel_api.h"

PANEL_BEGIN_DECLS

typedef enum {
  CHARSET_DEFAULT = 0,
  CHARSET_ISO8859_1 = 1,
  CHARSET_ISO8859_2 = 2,
  CHARSET_ISO8859_3 = 3,
  CHARSET_ISO8859_4 = 4,
  CHARSET_ISO8859_5 = 5,
  CHARSET_ISO8859_6 = 6,
  CHARSET_ISO8859_7 = 7,
  CHARSET_ISO8859_8 = 8,
  CHARSET_ISO8859_9 = 9,
  CHARSET_ISO8859_13 = 10,
  CHARSET_ISO8859_15 = 11,
  CHARSET_USASCII = 12,
  CHARSET_GB2312 = 13,
  CHARSET_BIG5 = 14,
  CHARSET_BIG5_HKSSC = 15,
  CHARSET_GBK = 16,
  CHARSET_GB18030 = 17,
  CHARSET_SHIFTJIS = 18,
  CHARSET_JIS0201 = 19,
  CHARSET_JIS0212 = 20,
  CHARSET_UTF16LE = 21,
  CHARSET_UTF8 = 22,
  CHARSET_EUCJP = 23,
  CHARSET_EUCKR = 24,
  CHARSET_KOI8_R = 25,
  CHARSET_KOI8_U = 26,
  CHARSET_CP1250 = 27,
  CHARSET_UTF16BE = 28
} DomCharsetType;

typedef uint16_t domchar;  // one UTF-16 code unit

// Decoder operations. The 16-bit flags are BOOLs (0 or 1).
typedef char *(*FROMUNICODEFUNC)(char *str, int *len);
typedef char *(*TOUNICODEFUNC)(char *rem, int *remlen, const char *str, int *len);
typedef int (*GETFIRSTSYMBOLLENFUNC)(const char *str, int len);
typedef int (*CONTENTMATCHFUNC)(const char *str, int len, int16_t *bBigEndian);

typedef struct CharsetInner {
  char rem[10];                            // incomplete tail of the previous chunk
  int remlen;                              // bytes used in rem
  int16_t bCheckBOM;                       // BOOL: the byte-order mark has been looked for
  int16_t bBigEndian;                      // BOOL: set by ContentMatch for UTF-16
  DomCharsetType charset;                  // what the input is in
  DomCharsetType syscharset;               // the caller's system charset (recorded only)
  FROMUNICODEFUNC fromUnicode8;            // never set: decoders only decode
  TOUNICODEFUNC toUnicode8;                // converts one chunk to UTF-8
  GETFIRSTSYMBOLLENFUNC GetFirstSymbollen; // byte length of the first character
  CONTENTMATCHFUNC ContentMatch;           // length of a byte-order mark at the start
} CharsetInner;

typedef CharsetInner *HDECODER;

// ---- GB family <-> UTF-8 ------------------------------------------------------

// Decodes *len bytes of GB2312/GBK/GB18030 text, after the *remlen bytes
// pending in rem, into a new UTF-8 string; *len becomes its length. Four-byte
// GB18030 codes are decoded; malformed four-byte codes give U+FFFD. rem may be
// null (an incomplete tail is then dropped).
PANEL_API char *GB2312toUnicode8(char *rem, int *remlen, const char *chars, int *len);
// Encodes UTF-8 to two-byte GB codes; characters without one are dropped and
// the rest of the text is still encoded. Null when the output is empty.
PANEL_API char *GB2312fromUnicode8(const char *src, int *len);
// Decodes the NUL-terminated GB text into dest, writing at most buflen bytes
// including the NUL; a character that does not fit ends the output. Returns
// the output length.
PANEL_API int LocaltoUnicode8Ex(char *dest, int buflen, const char *chars);
// Null when the text is UTF-8 already (checkCharset), else its decoding.
PANEL_API char *LocalToUnicode8(const char *str, int *len);
PANEL_API char *LocalFromUnicode8(const char *str, int *len);
// Reversible packing of each two-byte code into three bytes (not Unicode).
PANEL_API char *GB2312ToLocalUnicode8(const char *chars, int *len);
PANEL_API char *GB2312FromLocalUnicode8(const char *src, int *len);
// A character message parameter (up to four bytes, first byte lowest) as
// UTF-8 in str (at least 10 bytes). Casetype 1 upper-cases a single byte,
// casetype 2 lower-cases it. Returns the length, 0 for control characters.
PANEL_API int _SDPARAMToUTF8(char *str, unsigned ch, int casetype);

// ---- Detection and streaming decoders ------------------------------------------

PANEL_API DomCharsetType checkCharset(const char *str, int len);
PANEL_API HDECODER CreateCharsetDecoder(DomCharsetType charset, DomCharsetType sys);
PANEL_API void ReleaseCharsetDecoder(HDECODER handle);
PANEL_API char *toUnicode8(HDECODER handle, const char *str, int *len);
PANEL_API char *fromUnicode8(HDECODER handle, const char *str, int *len);
PANEL_API int GetFirstSymbolLen(HDECODER handle, const char *str, int len);
PANEL_API char *UTF8ToUnicode8(char *rem, int *remlen, const char *str, int *len);
PANEL_API char *UTF16LEToUnicode8(char *rem, int *remlen, const char *str, int *len);
PANEL_API char *UTF16BEToUnicode8(char *rem, int *remlen, const char *str, int *len);

// ---- UTF-8 helpers ---------------------------------------------------------------

PANEL_API int myUTF8fistsymbollen(char firstchar);
PANEL_API int UTF8StringSymbolNum(const char *str, int len);
PANEL_API int myUTF8firstWordlen(const char *str, int len);
PANEL_API int myCharUTF16_UTF8(char *str, int buflen, domchar u);
// Decodes the first character into *unicode; characters outside the BMP and
// malformed bytes give U+FFFD. Returns the bytes consumed, 0 when len is too
// short for the character.
PANEL_API int FirstUTF8_UTF16(unsigned short *unicode, const char *utf8, int len);
// The longest prefix of str (len bytes) that is at most limit bytes and does
// not end inside a UTF-8 character. Use it for every fixed-size cut of text.
PANEL_API int UTF8SafeCutLen(const char *str, int len, int limit);
// Copies the longest whole-character prefix of src (len bytes; a negative
// len or a NUL ends it earlier) that leaves room for the terminating NUL in
// dst (dstSize bytes), and terminates it. Returns the bytes copied. Reads at
// most dstSize + 3 bytes of src, so src may be a long or unterminated text.
PANEL_API int UTF8SafeCopy(char *dst, int dstSize, const char *src, int len);

PANEL_END_DECLS
