// Basic types of the window system: handles, message record and codes,
// window styles, rectangles and regions, class and creation records.
//
// Handles and message parameters are pointer-sized unsigned integers holding
// the address of an internal record. Results follow one rule everywhere:
// 0 or a count (or 1) for success, -1 for failure.
#pragma once

#include <SDL.h>
#include <stddef.h>
#include <stdint.h>

#include "runtime/platform/panel_api.h"

PANEL_BEGIN_DECLS

#ifndef FENESTRA_BASIC_TYPES
#define FENESTRA_BASIC_TYPES
typedef int BOOL;
typedef uint32_t DWORD;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#endif

typedef uintptr_t HSDLWND;
typedef uintptr_t HSDLDC;
typedef uintptr_t HSDLFONT;
typedef uintptr_t HSDLCURSOR;
typedef uintptr_t HSDLBITMAP;
typedef uintptr_t HSDLPEN;
typedef uintptr_t HSDLBRUSH;
typedef uintptr_t HSDLCARET;
typedef uintptr_t SDL_WPARAM;
typedef uintptr_t SDL_LPARAM;

/* A point (SDL 1.2 has none of its own). */
typedef struct SDL_Point {
  int x, y;
} SDL_Point;

/* Tag in the first word of every live window record. */
#define SDL_WINDOW_TAG 0x43573357u

/* ---- Message record ---------------------------------------------------- */
typedef struct SDL_MSG {
  int msgid;        /* message code */
  HSDLWND owner;    /* window whose procedure receives it */
  SDL_WPARAM wp;    /* first parameter, meaning per code */
  SDL_LPARAM lp;    /* second parameter, meaning per code */
} SDL_MSG;

/* Procedure results are pointer-sized: some messages answer with an address
 * (SDL_MSG_GETTEXT, list-box texts). On the 32-bit panel this is an int. */
typedef intptr_t SDL_LRESULT;
typedef SDL_LRESULT (*SDLWNDPROC)(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
typedef SDLWNDPROC SDL_MSGQUEUE_DESTORYFUNC;
typedef int (*SDL_MESSAGE_HOOK_FUNC)(HSDLWND hwnd, SDL_MSG *msg);
typedef struct SDLMSGQueueData *HSDLMSGQUEUE;

/* Message codes. pos = (x << 16) | y in screen pixels. */
enum {
  SDL_MSG_QUIT = 0,
  SDL_MSG_CREATE = 1,
  SDL_MSG_PAINT = 2,
  SDL_MSG_INIT = 4,
  SDL_MSG_ACTIVATE = 5,
  SDL_MSG_SHOWWINDOW = 6,
  SDL_MSG_MOVE = 7,
  SDL_MSG_MOUSE_LDOWN = 8,
  SDL_MSG_MOUSE_RDOWN = 9,
  SDL_MSG_MOUSE_LDBLCLK = 10,
  SDL_MSG_MOUSE_LCLICK = 11,
  SDL_MSG_MOUSE_LEFTUP = 12,
  SDL_MSG_MOUSE_RUP = 13,
  SDL_MSG_MOUSE_MOVE = 14,
  SDL_MSG_MOUSE_WHEELDOWN = 16,
  SDL_MSG_MOUSE_WHEELUP = 17,
  SDL_MSG_MOUSE_ENTER = 19,
  SDL_MSG_MOUSE_LEAVE = 20,
  SDL_MSG_KEY_DOWN = 30,
  SDL_MSG_KEY_UP = 31,
  SDL_MSG_NOTIFY = 32,
  SDL_MSG_TIMER = 35,
  SDL_MSG_ERASEBKGND = 37,
  SDL_MSG_SETDATA = 39,
  SDL_MSG_CLOSE = 40,
  SDL_MSG_SETFOCUS = 51,
  SDL_MSG_KILLFOCUS = 52,
  SDL_MSG_SURFACE_UPDATED = 54,
  SDL_MSG_DESTROY = 60,
  SDL_MSG_REPAINT = 61,
  SDL_MSG_ENABLE = 62,
  SDL_MSG_CHAR = 63,
  SDL_MSG_GETTEXTLENGTH = 64,
  SDL_MSG_GETTEXT = 65,
  SDL_MSG_WANTKEY = 66,
  SDL_MSG_SETTEXT = 67,
  SDL_MSG_IMESTRING = 69,
  SDL_MSG_MOUSE_SLIDE = 80,
  SDL_MSG_IME_SETTARGET = 100,
  SDL_MSG_WINDOWEVENT_BASE = 1000
};

/* Window styles (wndstyle). The low 16 bits belong to the control classes. */
#define SDL_WS_PRIVATESURFACE 0x00010000u
#define SDL_WS_AUTOFOCUS 0x00020000u
#define SDL_WS_DISABLED 0x00040000u
#define SDL_WS_TOPMOST 0x00100000u
#define SDL_WS_TOPMOST2 0x00200000u
#define SDL_WS_THINFRAME 0x00400000u
#define SDL_WS_THICKFRAME 0x00800000u
#define SDL_WS_TOOLBAR 0x01000000u
#define SDL_WS_GROUP 0x02000000u
#define SDL_WS_VISIBLE 0x04000000u
#define SDL_WS_HSCROLL 0x08000000u
#define SDL_WS_VSCROLL 0x10000000u
#define SDL_WS_CAPTION 0x20000000u
#define SDL_WS_MENUBAR 0x40000000u
#define SDL_WS_STATUSBAR 0x80000000u
#define SDL_WS_TOPMOST_ANY (SDL_WS_TOPMOST | SDL_WS_TOPMOST2)

/* Extended styles (extrastyle). */
#define SDL_WS_EX_TRANSPARENT 0x0010u

/* Window kinds (wndtype). */
#define SDL_WNDTYPE_CONTROL 0
#define SDL_WNDTYPE_MAIN 1
#define SDL_WNDTYPE_PROC 2

/* Window status bits. */
#define SDL_WSTATUS_SHOWN 0x01u
#define SDL_WSTATUS_FOCUS 0x02u
#define SDL_WSTATUS_HOVER 0x04u
#define SDL_WSTATUS_CLOSED 0x08u
#define SDL_WSTATUS_FROZEN 0x10u
#define SDL_WSTATUS_ENDMASK 0x60u
#define SDL_WSTATUS_DESTROYING 0x80u

/* Control ids of the built-in scroll bar children. */
#define SDL_IDC_HSCROLL 0xFF02
#define SDL_IDC_VSCROLL 0xFF03

/* ---- Rectangles and regions -------------------------------------------- */
typedef struct SDL_RECT {
  int left, top, right, bottom; /* inclusive on every side */
} SDL_RECT;

typedef struct CLIPRGN {
  SDL_RECT bound;  /* reset to (0,0,-1,-1) when emptied, otherwise not maintained */
  int rnum;        /* rectangles in use */
  int tnum;        /* capacity of rects */
  SDL_RECT *rects; /* heap array; the rectangles never overlap */
} CLIPRGN;

typedef struct INVRGN {
  int type;    /* 0: rects describe the region; 1: special (see users) */
  CLIPRGN rgn; /* the rectangles */
} INVRGN, *PINVRGN;

/* ---- Fonts (the record windows and DCs embed) ---------------------------- */
typedef struct Inner_FONT {
  int8_t ascent;           /* from the opened face */
  int8_t descent;          /* from the opened face (negative) */
  int8_t charspace;        /* extra space between characters */
  int8_t underline_offset; /* from the opened face */
  uint8_t style;           /* SDL_ttf style bits */
  uint8_t fontfamily;      /* family index 0-2 */
  uint8_t fontslot;        /* 255 = not opened yet */
  uint8_t asciislot;       /* slot of the paired ASCII face */
  uint16_t size;           /* point size */
  uint16_t height;         /* ascent - descent */
} Inner_FONT;

/* ---- Classes and creation records -------------------------------------- */
typedef struct SDLWNDCLASS {
  const char *spClassName; /* registry key, case-sensitive */
  DWORD opMask;            /* class option mask */
  DWORD dwStyle;           /* class style (not merged into windows) */
  DWORD dwExStyle;         /* class extended style (not merged) */
  HSDLCURSOR hCursor;      /* cursor shown over windows of the class */
  SDL_Color bkcolor;       /* background colour */
  SDL_Color fgcolor;       /* foreground colour */
  SDLWNDPROC proc;         /* class procedure */
  DWORD dwAddData;         /* free class data */
} SDLWNDCLASS;

typedef struct MAINWINCREATE {
  unsigned dwStyle;       /* window style */
  uint16_t dwExStyle;     /* extended style */
  uint16_t layer;         /* layer 0-3 */
  const char *spCaption;  /* caption (copied) */
  SDLWNDPROC proc;        /* window procedure */
  void *extradata;        /* additional data */
  SDL_Color bkcolor;      /* background colour */
  SDL_Color fgcolor;      /* foreground colour */
  HSDLCURSOR hcursor;     /* cursor */
  HSDLFONT hfont;         /* font copied into the window (0 = default) */
  HSDLWND hHosting;       /* host window */
  int x, y, w, h;         /* screen geometry */
} MAINWINCREATE;

PANEL_END_DECLS
