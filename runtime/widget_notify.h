// Widget change notification: the widget address map ("adctrl.map"), the
// change flags every register write sets in it, and the message hook that
// turns flags into MSG_HMI_REGCHANGED messages for the current page.
//
// Results: 0 or a count for success, -1 for failure.
#pragma once

#include <stdint.h>

#include "runtime/registers.h"
#include "windowing/sdl_types.h"

#define WIDGET_ADDR_MAP_FILE "/var/setting/hmi/adctrl.map"
#define WIDGET_ADDR_ENTRY_BYTES 12

#define MSG_HMI_REGCHANGED 0x8100 /* wp = changed address, lp = current page */
#define MSG_HMI_GETVIEW 0x8102    /* wp = HSDLWND* receiving the page view */

/* Type byte marking a safe "address" that is really a user level. */
#define HMI_SAFE_LEVEL_TYPE 0xFFu

PANEL_BEGIN_DECLS

/* One map record as held in memory (the file is the same fields, 12 bytes
 * little-endian). `changed` is only ever touched with atomic operations. */
typedef struct WidgetAddrEntry {
  int16_t page;     /* page number */
  uint16_t changed; /* 1 = value changed since the widget was last told */
  uint32_t ctrlId;  /* control identifier of the widget window on that page */
  HmiAddress addr;  /* packed address the widget is bound to */
} WidgetAddrEntry;

PANEL_API extern WidgetAddrEntry *g_widgetlist; /* null without a map */
PANEL_API extern int g_widgetnum;               /* entries in g_widgetlist */
PANEL_API extern int g_widgetChanged;           /* some flag may be set (atomic) */

/* Called on the writer's thread when a register change flags a widget while
 * no change was pending: a host whose GUI thread sleeps until work is due
 * wakes it here (it must only do what other threads may, e.g. post a
 * message). Null: none. */
typedef void (*WidgetChangeWaker)(void);
PANEL_API void SetWidgetChangeWaker(WidgetChangeWaker waker);

PANEL_API int LoadWidgetAddrMap(void);
PANEL_API int FreeWidgetAddrMap(void);
PANEL_API void SetWidgetAddrFlags(HmiAddress addr);
PANEL_API void SetWidgetAddrFlags2(int db);
/* Flags every entry whose packed address lies in [first, last] (internal:
 * used by the change report of multi-element writes). */
void SetWidgetAddrFlagsRange(HmiAddress first, HmiAddress last);
PANEL_API void SetWidgetAddrFlagsSafe(void);
PANEL_API int HmiMessageHook(HSDLWND window, SDL_MSG *msg);
PANEL_API int SendAddrFunctionKey(HSDLWND window, HmiAddress addr, int key, uint32_t flags);

PANEL_END_DECLS
