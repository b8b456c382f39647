// The list views: one procedure for six classes that show alarms, recipe
// records, sampled history, operation records or the files of a folder as a
// scrollable grid, and the data providers behind them.
//
// Which data a list shows comes from its "source" parameter, not from its
// class name. Providers answer cells as text; the list view draws them.
#pragma once

#include <stddef.h>

#include "hostif/host_page_engine.h"
#include "runtime/platform/panel_api.h"
#include "windowing/sdl_types.h"

#define HMI_LISTVIEW_CLASS "listview"
#define HMI_LISTVIEW_SAMPLE_CLASS "listview_sample"
#define HMI_LISTVIEW_ALARM_CLASS "listview_alarm"
#define HMI_LISTVIEW_EVENT_CLASS "listview_event"
#define HMI_LISTVIEW_RECIPE_CLASS "listview_recipe"
#define HMI_LISTVIEW_OPSAVE_CLASS "listview_opsave"

/* Provider types ("source"). */
#define LISTSRC_ALARM 0
#define LISTSRC_EVENT 1
#define LISTSRC_RECIPE 2
#define LISTSRC_SAMPLE 3
#define LISTSRC_OPRECORD 4
#define LISTSRC_FILES 5

/* Child controls and the change-polling timer. */
#define LISTVIEW_VSCROLL_ID 0xFF03
#define LISTVIEW_HSCROLL_ID 0xFF02
#define LISTVIEW_TIMER_POLL 1001
#define LISTVIEW_POLL_MS 1000
#define LISTVIEW_BAR_SIZE 16

/* "flags" bits. */
#define LISTVIEW_HGRID 0x1u
#define LISTVIEW_VGRID 0x2u
#define LISTVIEW_HEADER 0x4u
#define LISTVIEW_DELETE_ALARM 0x10u
#define LISTVIEW_DOWN_CONFIRMS 0x100u
#define LISTVIEW_DATE_FORMAT(f) (((f) >> 24) & 0xFu)
#define LISTVIEW_TIME_FORMAT(f) (((f) >> 28) & 0xFu)

/* Keys as the function-key buttons send them. */
#define LISTKEY_RETURN 13
#define LISTKEY_DELETE 127
#define LISTKEY_UP 273
#define LISTKEY_DOWN 274
#define LISTKEY_RIGHT 275
#define LISTKEY_LEFT 276
#define LISTKEY_F5 286

/* Records at most held by an alarm window or read per sample group. */
#define LISTVIEW_WINDOW_RECORDS 1000
#define LISTVIEW_MAX_COLUMNS 64

PANEL_BEGIN_DECLS

typedef struct HMIListProvider HMIListProvider;

/* Providers. `listview` is the list view window (0 outside a window: key
 * actions and selection output then do nothing). Text results: the text
 * length, or -1 when there is no text. */
PANEL_API HMIListProvider *HMICreateProivder(HSDLWND listview, HtmlElement *element);
PANEL_API void HMIReleaseProvider(HMIListProvider *provider);
PANEL_API int getProviderHeaderItem(HMIListProvider *provider, int item, char *buffer, int size);
PANEL_API int getProviderRecordItem(HMIListProvider *provider, int row, int item, char *buffer, int size, int column);
/* Records; the file browser reads its folder again at every call. */
PANEL_API int getProviderRecordNum(HMIListProvider *provider);
PANEL_API int ModifyProviderRecord(HMIListProvider *provider, HSDLWND listview, int key);
/* The new record count, or -1 when nothing changed. */
PANEL_API int CheckAndRefreshProviderChanged(HMIListProvider *provider);
/* Loads the alarm window starting `skip` records into the matches: its
 * record count (0 when none are there), -1 for other providers. */
PANEL_API int SkipProvider(HMIListProvider *provider, HSDLWND listview, int skip);
PANEL_API int onSelectRecordChanged(HMIListProvider *provider, HSDLWND listview, int row);
/* The alarm mode a list's "filter" and "history" select (0 .. 12). */
PANEL_API int getAlarmSource(int filter, int history);

/* The list view. */
PANEL_API SDL_LRESULT HMIListViewControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
/* One register and clean-up pair per class (rows of the class table). */
PANEL_API int RegisterHmiListViewControl(void);
PANEL_API int HmiListViewControlCleanup(void);
PANEL_API int RegisterHmiListViewSampleControl(void);
PANEL_API int HmiListViewSampleControlCleanup(void);
PANEL_API int RegisterHmiListViewAlarmControl(void);
PANEL_API int HmiListViewAlarmControlCleanup(void);
PANEL_API int RegisterHmiListViewEventControl(void);
PANEL_API int HmiListViewEventControlCleanup(void);
PANEL_API int RegisterHmiListViewRecipeControl(void);
PANEL_API int HmiListViewRecipeControlCleanup(void);
PANEL_API int RegisterHmiListViewOpsaveControl(void);
PANEL_API int HmiListViewOpsaveControlCleanup(void);
/* The list view's provider (null for another window), for tools and tests. */
PANEL_API HMIListProvider *HMIListViewProvider(HSDLWND hwnd);

/* Where a list view stands, for tools and tests. */
typedef struct HMIListViewState {
  int firstRecord; /* matches before the loaded alarm window */
  int xoff, yoff;  /* scroll offsets in pixels */
  int records;     /* records loaded */
  int selRow;      /* selected row (counting the header row), -1 none */
  int selCol;      /* selected column, -1 none */
  int styleFonts;  /* fonts made for the cell styles so far */
} HMIListViewState;
/* 0, or -1 when hwnd is not a list view. */
PANEL_API int HMIGetListViewState(HSDLWND hwnd, HMIListViewState *state);

PANEL_END_DECLS
