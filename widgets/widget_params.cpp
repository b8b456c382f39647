// Widget parameters read through the host's element tree, and the list
// syntax shared by every array parameter.
//
// Owns no state and never writes into host records. Item parsing is
// bounded by the caller's counts and slot sizes; numbers out of range
// saturate instead of overflowing.
#include "widgets/widget_params.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/services/symbols.h"

namespace {

// Chooses when a "*" inside an item starts a repeat count. With Always, "a*b" becomes text "a"
// with count strtol("b") = 0, raised to 1; with DigitOnly it stays "a*b", and only "a*2" splits.
enum class Repeat {
  Always,      // "*n" always splits off a count
  DigitOnly,   // only when a digit follows the "*"
};

// One list item: its text and how often it stands.
struct Item {
  std::string text;
  int times = 1;
};

// Splits text into items by sep and hands each to fn until fn returns false
// (caller full). Stops at the end or at an empty remainder after a separator.
template <typename Fn>
void ForEachItem(const char *text, char sep, Repeat repeat, Fn fn) {
  if (!text) return;
  const char *p = text;
  while (*p) {
    // An item ends at the next separator or at the terminating NUL. Two separators in a row yield
    // an empty item, but a separator at the very end yields none, because the loop stops on the
    // NUL that follows it.
    const char *end = strchr(p, sep);
    size_t len = end ? static_cast<size_t>(end - p) : strlen(p);
    Item item;
    item.text.assign(p, len);
    // Only the first "*" counts: in "a*2*3" the count is strtol("2*3") = 2 and the text is "a".
    size_t star = item.text.find('*');
    if (star != std::string::npos) {
      const char *count = item.text.c_str() + star + 1;
      bool digit = *count >= '0' && *count <= '9';
      if (repeat == Repeat::Always || digit) {
        long n = strtol(count, nullptr, 10);
        // Clamps the count into 1..INT_MAX: "5*3" gives 3, while "5*0" gives 1, and so does "5*-2"
        // under Always.
        item.times = n < 1 ? 1 : (n > INT_MAX ? INT_MAX : static_cast<int>(n));
        item.text.resize(star);
      }
    }
    if (!fn(item)) return;
    if (!end) return;
    p = end + 1;
  }
}

// Stores items converted by conv into out[0..maxCount).
template <typename T, typename Conv>
int FillArray(const char *text, T *out, int maxCount, Conv conv) {
  if (!text || !out || maxCount <= 0) return 0;
  int n = 0;
  ForEachItem(text, ',', Repeat::Always, [&](const Item &item) {
    T v = conv(item.text.c_str());
    // Repeats are cut at maxCount. "7*3,2" with maxCount 4 stores 7, 7, 7, 2 and returns 4; with
    // maxCount 2 it stores 7, 7 and never reaches "2".
    for (int k = 0; k < item.times && n < maxCount; ++k) out[n++] = v;
    return n < maxCount;
  });
  return n;
}

int32_t ParseInt(const char *s) {
  // strtol skips leading whitespace and gives 0 when no digits follow.
  long v = strtol(s, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

uint32_t ParseHex(const char *s) {
  while (*s == ' ' || *s == '\t') ++s;
  // A leading minus is refused because strtoul would accept it and return the negated value, so
  // "-5" gives 0.
  if (*s == '-') return 0;
  unsigned long v = strtoul(s, nullptr, 16);
  return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
}

uint32_t ParseAddr(const char *s) {
  while (*s == ' ' || *s == '\t') ++s;
  if (*s == 'x' || *s == 'X') ++s;
  return ParseHex(s);  // a ".bit" ends the hexadecimal digits
}

// The bit of "decimal.bit"; 255 when no "." follows the decimal digits.
uint8_t ParseDotBit(const char *s) {
  const char *p = s;
  while (*p == ' ' || *p == '\t') ++p;
  const char *digits = p;
  while (*p >= '0' && *p <= '9') ++p;
  // Requires at least one decimal digit, then ".", then a digit: "12.3" gives 3, while "12", ".3"
  // and "12." give 255.
  if (p == digits || *p != '.' || p[1] < '0' || p[1] > '9') return 255;
  long bit = strtol(p + 1, nullptr, 10);
  // Bits above 254 saturate to 255, so "12.300" reads the same as an item with no bit.
  return bit > 254 ? 255 : static_cast<uint8_t>(bit);
}

int SplitStrings(const char *text, char *buffer, int slotSize, int maxCount, Repeat repeat) {
  if (!text || !buffer || slotSize <= 0 || maxCount <= 0) return 0;
  text = GetSymbolTextOrSelf(text, text);
  // Any "|" anywhere makes "|" the only separator, so "a,b|c" yields "a,b" and "c".
  char sep = strchr(text, '|') ? '|' : ',';
  int n = 0;
  ForEachItem(text, sep, repeat, [&](const Item &item) {
    // An item may hold at most slotSize - 1 characters so its NUL still fits. With slotSize 4,
    // "abc" is stored and "abcd" is skipped without using a slot. Returning true keeps later items
    // coming.
    if (item.text.size() >= static_cast<size_t>(slotSize)) return true;  // does not fit: skipped
    for (int k = 0; k < item.times && n < maxCount; ++k) {
      char *slot = buffer + static_cast<size_t>(n) * static_cast<size_t>(slotSize);
      memcpy(slot, item.text.c_str(), item.text.size() + 1);
      ++n;
    }
    return n < maxCount;
  });
  return n;
}

const char *Value(HtmlElement *element, const char *name) { return HostGetParamValue(element, name); }

int AtoiOr(HtmlElement *element, const char *name, int absent) {
  const char *v = Value(element, name);
  return v ? ParseInt(v) : absent;
}

}  // namespace

// A missing parameter and a value of "0" both give 0; getPropValueToInt gives -1 for the missing
// case instead.
PANEL_EXTERN_C PANEL_API int getWidgetIntParamValue(HtmlElement *element, const char *name) {
  return AtoiOr(element, name, 0);
}

PANEL_EXTERN_C PANEL_API uint32_t getWidgetU32ParamValue(HtmlElement *element, const char *name) {
  const char *v = Value(element, name);
  return v ? ParseHex(v) : 0;
}

PANEL_EXTERN_C PANEL_API const char *getWidgetParamString(HtmlElement *element, const char *name) {
  return Value(element, name);
}

PANEL_EXTERN_C PANEL_API int getWidgetAddrParam(HtmlElement *element, const char *name, HmiAddress *addr) {
  const char *v = Value(element, name);
  HmiAddress a = 0;
  int bit = v ? strtohmiaddr(v, &a) : -1;
  // *addr is written only when addr is non-null, and it is 0 when the parameter is absent.
  if (addr) *addr = v ? a : 0;
  return bit;
}

PANEL_EXTERN_C PANEL_API int getPropValueToInt(HtmlElement *element, const char *name) {
  return AtoiOr(element, name, -1);
}

PANEL_EXTERN_C PANEL_API int getblink(HtmlElement *element) { return AtoiOr(element, "blink", 0); }
PANEL_EXTERN_C PANEL_API int getreserved(HtmlElement *element) { return AtoiOr(element, "reverse", 0); }
PANEL_EXTERN_C PANEL_API int getenable(HtmlElement *element) { return AtoiOr(element, "enable", 0); }

PANEL_EXTERN_C PANEL_API int getWidgetArrayIntParam(HtmlElement *element, const char *name, int32_t *out,
                                                    int maxCount) {
  return FillArray(Value(element, name), out, maxCount, ParseInt);
}

PANEL_EXTERN_C PANEL_API int getWidgetArrayU32Param(HtmlElement *element, const char *name, uint32_t *out,
                                                    int maxCount) {
  return FillArray(Value(element, name), out, maxCount, ParseHex);
}

PANEL_EXTERN_C PANEL_API int getWidgetArrayAddrParam(HtmlElement *element, const char *name, uint32_t *out,
                                                     int maxCount) {
  return FillArray(Value(element, name), out, maxCount, ParseAddr);
}

PANEL_EXTERN_C PANEL_API int getWidgetArrayAddrDotParam(HtmlElement *element, const char *name, uint8_t *out,
                                                        int maxCount) {
  return FillArray(Value(element, name), out, maxCount, ParseDotBit);
}

PANEL_EXTERN_C PANEL_API int getWidgetArrayString(const char *text, char *buffer, int slotSize, int maxCount) {
  return SplitStrings(text, buffer, slotSize, maxCount, Repeat::Always);
}

PANEL_EXTERN_C PANEL_API int getWidgetArrayStrParam(HtmlElement *element, const char *name, char *buffer,
                                                    int slotSize, int maxCount) {
  const char *v = Value(element, name);
  // Returning -1 for an absent parameter keeps it apart from a present value that yields no items,
  // which returns 0.
  return v ? SplitStrings(v, buffer, slotSize, maxCount, Repeat::Always) : -1;
}

PANEL_EXTERN_C PANEL_API int getWidgetArrayStrText(HtmlElement *element, const char *name, char *buffer,
                                                   int slotSize, int maxCount) {
  HtmlElement *child = HostGetElementByName(element, name);
  // Reads the text content of the named child element, not a parameter value; a missing child or
  // missing text gives -1.
  const char *t = child ? HostGetText(child) : nullptr;
  return t ? SplitStrings(t, buffer, slotSize, maxCount, Repeat::Always) : -1;
}

PANEL_EXTERN_C PANEL_API int getWidgetArrayTextParam(HtmlElement *element, const char *name, char *buffer,
                                                     int slotSize, int maxCount) {
  const char *v = Value(element, name);
  // DigitOnly keeps a "*" that belongs to display text: "a*b" stays whole, while "a*2" still fills
  // two slots with "a".
  return v ? SplitStrings(v, buffer, slotSize, maxCount, Repeat::DigitOnly) : -1;
}

PANEL_EXTERN_C PANEL_API int getWidgetOperationId(HtmlElement *element) {
  int id = GetSymbolRefID(Value(element, "opid"));
  return id > 0 ? id : 0;
}
