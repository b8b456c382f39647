// Widget parameters: values read by name from the parameter children of a
// widget's page element, and the text syntax of arrays ("," or "|" lists,
// "*n" repeats) and symbol references.
//
// Getters never report errors: an absent parameter gives the default each
// getter states. Array getters return the number of items stored.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "hostif/host_page_engine.h"
#include "runtime/platform/panel_api.h"
#include "runtime/registers.h"

PANEL_BEGIN_DECLS

/* Single values. */
PANEL_API int getWidgetIntParamValue(HtmlElement *element, const char *name);       /* atoi, 0 absent */
PANEL_API uint32_t getWidgetU32ParamValue(HtmlElement *element, const char *name);  /* hex, 0 absent */
PANEL_API const char *getWidgetParamString(HtmlElement *element, const char *name); /* host text or null */
/* Parses the value as a register address into *addr; the bit number the text
 * carries (negative when none); absent: *addr = 0 and -1. */
PANEL_API int getWidgetAddrParam(HtmlElement *element, const char *name, HmiAddress *addr);
PANEL_API int getPropValueToInt(HtmlElement *element, const char *name); /* atoi, -1 absent */
PANEL_API int getblink(HtmlElement *element);    /* "blink", 0 absent */
PANEL_API int getreserved(HtmlElement *element); /* "reverse", 0 absent */
PANEL_API int getenable(HtmlElement *element);   /* "enable", 0 absent */

/* Arrays (0 when absent). */
PANEL_API int getWidgetArrayIntParam(HtmlElement *element, const char *name, int32_t *out, int maxCount);
PANEL_API int getWidgetArrayU32Param(HtmlElement *element, const char *name, uint32_t *out, int maxCount);
PANEL_API int getWidgetArrayAddrParam(HtmlElement *element, const char *name, uint32_t *out, int maxCount);
/* Only the bit of "decimal.bit" items; 255 for items without it. */
PANEL_API int getWidgetArrayAddrDotParam(HtmlElement *element, const char *name, uint8_t *out, int maxCount);

/* String arrays into maxCount slots of slotSize bytes (-1 when absent). An
 * item that does not fit its slot with its NUL is skipped. */
PANEL_API int getWidgetArrayStrParam(HtmlElement *element, const char *name, char *buffer, int slotSize, int maxCount);
PANEL_API int getWidgetArrayStrText(HtmlElement *element, const char *name, char *buffer, int slotSize, int maxCount);
PANEL_API int getWidgetArrayTextParam(HtmlElement *element, const char *name, char *buffer, int slotSize, int maxCount);
/* The splitter the string getters share (text may be a symbol reference). */
PANEL_API int getWidgetArrayString(const char *text, char *buffer, int slotSize, int maxCount);

/* Operation id of "opid" ("I" + number), 0 when absent or not of that form. */
PANEL_API int getWidgetOperationId(HtmlElement *element);

PANEL_END_DECLS
