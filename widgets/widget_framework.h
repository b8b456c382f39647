// What every widget class shares: registration, the common message frame,
// scrolling captions, aligned text, colour fills, the disabled overlay, the
// element's font and the logging of operator actions.
//
// Results: 0 (or a count) for success, -1 for failure, unless stated.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "hostif/host_page_engine.h"
#include "runtime/platform/panel_api.h"
#include "runtime/registers.h"
#include "windowing/sdl_dc.h"
#include "windowing/sdl_window.h"

/* Background colour of a class: entry of the system colour table. */
#define WIDGET_BK_NORMAL 8
#define WIDGET_BK_GRAPH 15
#define WIDGET_BK_CHART 14
#define WIDGET_FG_COLOR 16
#define WIDGET_CURSOR 2

/* Built-in image of the disabled overlay and its child static control. */
#define WIDGET_DISABLE_IMAGE 41
#define WIDGET_DISABLE_ICON_MAX 45
#define WIDGET_DISABLE_ICON_ID 1212
#define WIDGET_DISABLE_ICON_STYLE 0x4005008u
#define SDL_STM_SETIMAGE 0xF172

/* Operation types logged by widgets on press and release. */
#define WIDGET_OP_PRESS 3
#define WIDGET_OP_RELEASE 4

/* Caption flags. */
#define CAPTION_SCROLL_MODE(f) (((f) >> 14) & 3u) /* 0 fixed, 1 horizontal, 2 vertical */
#define CAPTION_HALIGN(f) (((f) >> 12) & 3u)      /* 0 centre, 2 right, other left */
#define CAPTION_VALIGN(f) (((f) >> 10) & 3u)      /* 0 centre, 2 bottom, other top */

/* Caption step actions of drawWidgetCaption. */
#define CAPTION_STEP_NONE 0
#define CAPTION_STEP_ADVANCE 1
#define CAPTION_STEP_BACK 2
#define CAPTION_STEP_RESET 3

PANEL_BEGIN_DECLS

/* A widget's scrolling caption. The texts are not owned (host or symbol
 * table); textSurface is owned and released by HmiCaptionRelease. */
typedef struct HmiCaption {
  uint16_t flags;             /* scroll mode and alignments (CAPTION_*) */
  uint16_t position;          /* current scroll step */
  uint16_t step;              /* pixels per scroll step, never 0 */
  uint16_t speed;             /* scroll steps per second, 0 = none */
  SDL_Surface *textSurface;     /* cached rendering, null until first drawn */
  const char *bitmapText;     /* the text textSurface was made from */
  const char *text;           /* the caption text */
} HmiCaption;

/* ---- Registration ---------------------------------------------------- */
PANEL_API int InitPanelWidgets(void);
PANEL_API int PanelWidgetsCleanUp(void);
/* Registers a widget class with the common class record (cursor 2, the
 * given background entry, foreground 16). 1 registered, 0 already there. */
PANEL_API int RegisterHmiWidgetClass(const char *name, SDLWNDPROC proc, int bkIndex);

/* A parameter whose value is a register address the widgets of a class
 * follow (redraw on its change), besides the element's regAddr and safeAddr.
 * `values` consecutive elements of the address's type are followed from each
 * address (a low and a high limit: 2). The value may be a list of address
 * texts ("|" or "," between them, one per channel): every address is
 * followed. With `countParam` set, the element's integer parameter of that
 * name gives the count instead, at most `values`. The name
 * HMI_FOLLOWED_REGADDR stands for the element's regAddr (a class that reads
 * more than one element from it). Each class keeps its own list, ended by a
 * null name, beside its bound-address test, so whoever builds the widget
 * address map follows what the class follows. */
#define HMI_FOLLOWED_REGADDR "@regaddr"
typedef struct HmiFollowedParam {
  const char *name;
  int values;
  const char *countParam;
} HmiFollowedParam;
/* The address of the element `k` elements after `first` (local word
 * registers step by their element's words, other devices by one). */
PANEL_API HmiAddress HmiFollowedElement(HmiAddress first, int k);
/* The list of class `name`; null when this library has no such class. */
PANEL_API const HmiFollowedParam *HmiWidgetFollowedParams(const char *name);

/* ---- Common message frame -------------------------------------------- */
/* A widget family plugs into the frame with these calls; any may be null. */
typedef struct HmiWidgetOps {
  void *(*create)(HSDLWND hwnd, HtmlElement *element);   /* the private record, null on failure */
  void (*destroy)(HSDLWND hwnd, void *record);           /* frees the record and what it owns */
  void (*paint)(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record);
  int (*isBound)(void *record, HtmlElement *element, HmiAddress addr); /* null: the element's regAddr */
  /* Family messages; -2 hands the message to the default procedure. */
  SDL_LRESULT (*message)(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp, void *record);
} HmiWidgetOps;

PANEL_API SDL_LRESULT HmiWidgetDispatch(const HmiWidgetOps *ops, HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API HtmlElement *HmiWidgetElement(HSDLWND hwnd);

/* ---- Operation logging ------------------------------------------------ */
PANEL_API int saveCtrlOperationInfo(int msg, int ctrlId, HtmlElement *widget);

/* ---- Captions and drawing --------------------------------------------- */
/* Fills caption from the "caption" parameter; its text, or null (record zeroed). */
PANEL_API const char *getWidgetCaptionData(HtmlElement *element, HmiCaption *caption);
PANEL_API void HmiCaptionRelease(HmiCaption *caption);
/* Scroll positions and the pixel offset of the current one (0 when the step
 * is larger than the extent). */
PANEL_API int HmiCaptionPositions(int extent, int step);
PANEL_API int HmiCaptionOffset(int extent, int textExtent, int position, int positions);
PANEL_API int drawWidgetCaption(HtmlElement *element, HSDLDC hdc, HmiCaption *caption, HSDLWND hwnd, int stepAction);
PANEL_API int drawAlignText(HSDLWND hwnd, HtmlElement *element, HSDLDC hdc, const char *text, int hAlign, int vAlign);
// drawAlignText with the text kept `inset` pixels off the left and right
// edges (a start or end alignment sits that far in). Library-internal.
int drawAlignTextInset(HSDLWND hwnd, HtmlElement *element, HSDLDC hdc, const char *text, int hAlign, int vAlign,
                       int inset);
PANEL_API int drawWidgetByColor(HtmlElement *element, HSDLDC hdc, HSDLWND hwnd, int group, uint32_t colour);
/* The overlay rectangle for a client of w x h. */
PANEL_API SDL_Rect HmiDisableIconRect(int w, int h);
PANEL_API int DrawDisableIcon(HSDLWND hwnd, HSDLDC hdc, HmiAddress disAddr, int disBit, HSDLWND *iconWindow, int mode);
PANEL_API HSDLFONT MyGetFont(HSDLWND hwnd);

PANEL_END_DECLS
