// Page dialogs, widget visibility by safe address or user level, and the
// widget script helpers. All of it runs on the GUI thread.
//
// Results: 0 or a count for success, -1 for failure.
#pragma once

#include "hostif/host_page_engine.h"
#include "runtime/registers.h"
#include "windowing/sdl_types.h"

#define DIALOG_STACK_DEPTH 4
#define DIALOG_STATE_BASE 9800      /* 3X 9,800 + page: dialog state of that page */
#define DIALOG_STATE_SHOWN 168      /* the page is shown as a dialog now */
#define DIALOG_STATE_CLOSE 143      /* close request */
#define DIALOG_STATE_END_A 254      /* other end values written by their owners */
#define DIALOG_STATE_END_B 51
#define DIALOG_VIEW_CTRL_ID 1001    /* the page view inside a dialog */
#define DIALOG_VIEW_CLASS "mmviewctrl"
#define SYSREG_USER_LEVEL 8200      /* 3X: level of the logged-in user (lower = more privileged) */
#define WIDGET_SCRIPT_CALL_MAX 255  /* bytes of a call text built around a parameter */

PANEL_BEGIN_DECLS

/* Dialog stack (GUI thread only). */
PANEL_API extern HSDLWND g_DialogHwndStack[DIALOG_STACK_DEPTH];
PANEL_API extern int g_DialogPageIDStack[DIALOG_STACK_DEPTH];
PANEL_API extern int g_dialogIndex;
PANEL_API extern HSDLWND g_hmiNotifyWindow;

/* Pushes (window, page); -1 when the stack is full (nothing changes). */
PANEL_API int pushNotifyWindow(HSDLWND window, int page);
/* Pops the top level: makes its page current again and returns its window;
 * 0 on an empty stack. */
PANEL_API HSDLWND popNotifyWindow(void);

PANEL_API int displayDialog(int page);
PANEL_API int htmldialogcheck(HSDLWND dialog);
PANEL_API SDL_LRESULT HtmlDialogProc(HSDLWND window, int message, SDL_WPARAM p1, SDL_LPARAM p2);

/* Visibility by safe address or user level. */
PANEL_API int getWidgetSafeGroup(HtmlElement *widget, HSDLWND window);
PANEL_API int showBySafeAddr(HSDLWND window, HmiAddress changedAddr);

/* Widget scripts. */
PANEL_API int getWidgetDrawMode(HtmlElement *node);
PANEL_API const char *getWidgetJavacriptFunction(HtmlElement *node, const char *name);
PANEL_API int runWidgetJavascriptFunction(HtmlElement *node, const char *name);
PANEL_API int runWidgetStrParamJavascript(HtmlElement *node, const char *name, const char *param);
PANEL_API int runWidgetResultJavascript(HtmlElement *node, const char *name, void *out1, void *out2);
PANEL_API int runGestureJavascriptFunction(const char *text);

PANEL_END_DECLS
