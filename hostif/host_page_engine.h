// The host page engine as the libraries see it: the nine operations the host
// program provides, and the few fields of its page element record that the
// libraries read directly.
//
// The host program owns every record reached from here. The libraries never
// write into them and never free what the host hands back (except mycalloc
// buffers, which are released with free()).
//
// The operations are declared weak: the libraries load in a process that has
// no host (tests, the factory tool's checks) and then simply get "absent"
// answers from the Host* wrappers below instead of an unresolved symbol.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/platform/panel_api.h"

/* ---- Element record ------------------------------------------------------
 * Only the fields the libraries read are named; the rest belongs to the host.
 * The layout matches the host's record byte for byte on the 32-bit panel
 * (asserted below); on 64-bit builds every address field is pointer-sized and
 * the same field order is kept. */

/* Background record of a style. */
typedef struct HostBackground {
  uint8_t hostReserved0[0x08]; /* 0x00 host-owned */
  uint32_t color;              /* 0x08 background colour 0x00RRGGBB */
} HostBackground;

/* Font record of a style. */
typedef struct HostFontRecord {
  uint8_t hostReserved0[0x0C]; /* 0x00 host-owned */
  uintptr_t font;              /* 0x0C HSDLFONT of the element's text */
  uint32_t textColor;          /* 0x10 text colour 0x00RRGGBB */
} HostFontRecord;

/* Style of an element. */
typedef struct HostStyle {
  uint8_t hostReserved0[0x0C]; /* 0x00 host-owned */
  HostFontRecord *fontRecord;  /* 0x0C font and text colour, may be null */
  uint8_t hostReserved1[0x0C]; /* 0x10 host-owned */
  HostBackground *background;  /* 0x1C background, may be null */
} HostStyle;

/* A page of the host: the libraries only take its script context. */
typedef struct HostPage {
  uint8_t hostReserved0[0x5C]; /* 0x00 host-owned */
  void *scriptContext;         /* 0x5C handed back to the script operations */
} HostPage;

/* One page element (a widget or one of its parameter children). */
typedef struct HtmlElement {
  uint8_t hostReserved0[0x18]; /* 0x00 host-owned */
  HostPage *page;              /* 0x18 owning page */
  HostStyle *style;            /* 0x1C style, may be null */
  uint8_t hostReserved1[0x16]; /* 0x20 host-owned */
  int16_t safeValue;           /* 0x36 value the safe register must hold */
  uint8_t hostReserved2[0x02]; /* 0x38 host-owned */
  int16_t frameNum;            /* 0x3A image frames (0 = default) */
  uint8_t hostReserved3[0x02]; /* 0x3C host-owned */
  int16_t stateNum;            /* 0x3E states (0 = two-state) */
  uint8_t hostReserved4[0x04]; /* 0x40 host-owned */
  uint32_t regAddr;            /* 0x44 packed register address */
  uint32_t safeAddr;           /* 0x48 safe address; top byte 0xFF: user level in the low 16 bits */
  uint8_t hostReserved5[0x0A]; /* 0x4C host-owned */
  int16_t bitIndex;            /* 0x56 bit number (-1 = whole value) */
} HtmlElement;

#if UINTPTR_MAX == 0xFFFFFFFFu && defined(__cplusplus)
static_assert(offsetof(HostBackground, color) == 0x08, "background colour offset");
static_assert(offsetof(HostFontRecord, font) == 0x0C, "font handle offset");
static_assert(offsetof(HostFontRecord, textColor) == 0x10, "text colour offset");
static_assert(offsetof(HostStyle, fontRecord) == 0x0C, "style font record offset");
static_assert(offsetof(HostStyle, background) == 0x1C, "style background offset");
static_assert(offsetof(HostPage, scriptContext) == 0x5C, "page script context offset");
static_assert(offsetof(HtmlElement, page) == 0x18, "element page offset");
static_assert(offsetof(HtmlElement, style) == 0x1C, "element style offset");
static_assert(offsetof(HtmlElement, safeValue) == 0x36, "safeValue offset");
static_assert(offsetof(HtmlElement, frameNum) == 0x3A, "frameNum offset");
static_assert(offsetof(HtmlElement, stateNum) == 0x3E, "stateNum offset");
static_assert(offsetof(HtmlElement, regAddr) == 0x44, "regAddr offset");
static_assert(offsetof(HtmlElement, safeAddr) == 0x48, "safeAddr offset");
static_assert(offsetof(HtmlElement, bitIndex) == 0x56, "bitIndex offset");
#elif UINTPTR_MAX == 0xFFFFFFFFu
_Static_assert(offsetof(HtmlElement, regAddr) == 0x44, "regAddr offset");
_Static_assert(offsetof(HtmlElement, bitIndex) == 0x56, "bitIndex offset");
_Static_assert(offsetof(HostPage, scriptContext) == 0x5C, "page script context offset");
#endif

/* Attribute ids the libraries use with getElementAttributebyID. */
#define HOST_ATTR_VALUE 123       /* a parameter element's value */
#define HOST_ATTR_CUSTOM_IMAGE 110 /* a widget element's custom image file */

/* The host (or the test host) defines HOSTIF_IMPLEMENTATION before including
 * this header so its definitions are ordinary strong symbols. */
#ifdef HOSTIF_IMPLEMENTATION
#define HOSTIF_WEAK __attribute__((visibility("default")))
#else
#define HOSTIF_WEAK __attribute__((weak))
#endif

PANEL_BEGIN_DECLS

/* ---- Operations provided by the host program ---------------------------- */

/* The child parameter element named name, or null (the caller uses its default). */
HOSTIF_WEAK HtmlElement *htmlGetElementsByName(HtmlElement *element, const char *name);
/* Host-owned text of attribute id, or null. */
HOSTIF_WEAK const char *getElementAttributebyID(HtmlElement *element, int id);
/* Host-owned text content, or null. */
HOSTIF_WEAK const char *GetDOMNodeTextChild(HtmlElement *element);
/* Paints what the page shows under element into the device context hdc. */
HOSTIF_WEAK void DrawNodeBkgByParent(uintptr_t hdc, HtmlElement *element);
/* Runs text in the script context; non-zero when it ran. flags is 0. */
HOSTIF_WEAK int EvaluateJavaAttrScript(void *scriptContext, const char *text, int flags);
/* Runs text and returns its numeric result; out1/out2 are the caller's. */
HOSTIF_WEAK int EvaluateJavaAttrResultScript(void *scriptContext, const char *text, int flags, void *out1,
                                                       void *out2);
/* Makes page current; returns it. */
HOSTIF_WEAK int switchToPage(int page);
/* Opens page as a dialog. */
HOSTIF_WEAK int showDlgByMainWindow(int page);
/* Zeroed buffer of n bytes, released with free(). */
HOSTIF_WEAK void *mycalloc(size_t n);

PANEL_END_DECLS

/* ---- Accessors -------------------------------------------------------------
 * Null-safe reads of the element record; each gives a neutral value when the
 * element or the record on the way is missing. */

static inline HostPage *HtmlElementPage(const HtmlElement *e) { return e ? e->page : NULL; }
static inline void *HtmlElementScriptContext(const HtmlElement *e) {
  return e && e->page ? e->page->scriptContext : NULL;
}
static inline const HostStyle *HtmlElementStyle(const HtmlElement *e) { return e ? e->style : NULL; }
static inline uintptr_t HtmlElementFont(const HtmlElement *e) {
  return e && e->style && e->style->fontRecord ? e->style->fontRecord->font : 0;
}
/* Text colour; fallback when the element has no font record. */
static inline uint32_t HtmlElementTextColor(const HtmlElement *e, uint32_t fallback) {
  return e && e->style && e->style->fontRecord ? e->style->fontRecord->textColor : fallback;
}
static inline int HtmlElementHasBackground(const HtmlElement *e) {
  return e && e->style && e->style->background ? 1 : 0;
}
/* Background colour; fallback when the element has no background record. */
static inline uint32_t HtmlElementBkColor(const HtmlElement *e, uint32_t fallback) {
  return HtmlElementHasBackground(e) ? e->style->background->color : fallback;
}
static inline int HtmlElementSafeValue(const HtmlElement *e) { return e ? e->safeValue : 0; }
static inline int HtmlElementFrameNum(const HtmlElement *e) { return e ? e->frameNum : 0; }
static inline int HtmlElementStateNum(const HtmlElement *e) { return e ? e->stateNum : 0; }
static inline uint32_t HtmlElementRegAddr(const HtmlElement *e) { return e ? e->regAddr : 0; }
static inline uint32_t HtmlElementSafeAddr(const HtmlElement *e) { return e ? e->safeAddr : 0; }
static inline int HtmlElementBitIndex(const HtmlElement *e) { return e ? e->bitIndex : -1; }

/* ---- Calling the host ------------------------------------------------------
 * Wrappers that answer "absent" when no host is loaded (the host itself has
 * no use for them). */
#ifndef HOSTIF_IMPLEMENTATION

static inline HtmlElement *HostGetElementByName(HtmlElement *e, const char *name) {
  return htmlGetElementsByName && e && name ? htmlGetElementsByName(e, name) : NULL;
}
static inline const char *HostGetAttribute(HtmlElement *e, int id) {
  return getElementAttributebyID && e ? getElementAttributebyID(e, id) : NULL;
}
static inline const char *HostGetText(HtmlElement *e) { return GetDOMNodeTextChild && e ? GetDOMNodeTextChild(e) : NULL; }
/* A parameter's value: the named child's attribute 123, or null. */
static inline const char *HostGetParamValue(HtmlElement *e, const char *name) {
  return HostGetAttribute(HostGetElementByName(e, name), HOST_ATTR_VALUE);
}
static inline int HostDrawBackground(uintptr_t hdc, HtmlElement *e) {
  if (!DrawNodeBkgByParent || !e) return -1;
  DrawNodeBkgByParent(hdc, e);
  return 0;
}
static inline int HostEvaluateScript(void *ctx, const char *text) {
  return EvaluateJavaAttrScript && text ? EvaluateJavaAttrScript(ctx, text, 0) : 0;
}
static inline int HostEvaluateResultScript(void *ctx, const char *text, void *out1, void *out2) {
  return EvaluateJavaAttrResultScript && text ? EvaluateJavaAttrResultScript(ctx, text, 0, out1, out2) : 0;
}
static inline int HostSwitchToPage(int page) { return switchToPage ? switchToPage(page) : -1; }
static inline int HostShowDialog(int page) { return showDlgByMainWindow ? showDlgByMainWindow(page) : -1; }
#endif /* HOSTIF_IMPLEMENTATION */
