// The standard controls: registration of the built-in control classes, the
// shared resource bitmaps, frame and alignment helpers, and the messages and
// notification codes of the static, bitmap button and check box classes.
//
// Results: 0 or a count (or 1) for success, -1 for failure.
#pragma once

#include "windowing/sdl_bitmap.h"
#include "windowing/sdl_window.h"

PANEL_BEGIN_DECLS

/* Resource bitmaps (under PANEL_ROOT). */
#define SDL_RESOURCE_BITMAP_COUNT 6
#define SDL_RES_LEFTARROW 0
#define SDL_RES_RIGHTARROW 1
#define SDL_RES_UPARROW 2
#define SDL_RES_DOWNARROW 3
#define SDL_RES_CARET 4
#define SDL_RES_CHECKBOX 5
#define SDL_CHECKBOX_CELL 14
PANEL_API extern HSDLBITMAP gHResourceBitmap[SDL_RESOURCE_BITMAP_COUNT];
PANEL_API extern const char *const gresourcebmp[SDL_RESOURCE_BITMAP_COUNT];
PANEL_API extern int ebinit_count;

PANEL_API int SDL_InitSystemResource(void);
PANEL_API void SDL_UninitSystemResource(void);
PANEL_API HSDLBITMAP SDL_LoadBitmapResource(int id);

PANEL_API int InitEbControl(void);
PANEL_API int EbControlCleanUp(void);

/* Helpers. */
PANEL_API int SDL_AlignRect(SDL_Rect *src, int w, int h, int alignx, int aligny);
PANEL_API char *_SDLT(char *str, int buflen, const char *text);
PANEL_API int Draw3DThickFrameEx(HSDLDC hdc, HSDLWND hwnd, int l, int t, int r, int b, DWORD flags, DWORD fillc);
PANEL_API int Draw3DThinFrameEx(HSDLDC hdc, HSDLWND hwnd, int l, int t, int r, int b, DWORD flags, DWORD fillc);
PANEL_API int Draw3DBorderEx(HSDLDC hdc, HSDLWND hwnd, int l, int t, int r, int b);
PANEL_API int DisabledTextOutEx(HSDLDC hdc, HSDLWND hwnd, int x, int y, const char *text);
PANEL_API int Draw3DControlFrameEx(HSDLDC hdc, HSDLWND hwnd, int x0, int y0, int x1, int y1, DWORD flags,
                                   DWORD fillc);
PANEL_API int DrawFlatControlFrameEx(HSDLDC hdc, HSDLWND hwnd, int x0, int y0, int x1, int y1, int corner,
                                     DWORD flags, DWORD fillc);

/* Messages. */
#define SDL_BM_GETCHECK 0xF0F0
#define SDL_BM_SETCHECK 0xF0F1
#define SDL_BM_GETSTATE 0xF0F2
#define SDL_BM_SETSTATE 0xF0F3
#define SDL_BM_CLICK 0xF0F5
#define SDL_BM_SETTEXTCOLOR 0xF0F7
#define SDL_BM_GETTEXTCOLOR 0xF0F8
#define SDL_BM_SETIMAGE 0xF0F9
#define SDL_STM_SETIMAGE 0xF172
#define SDL_STM_GETIMAGE 0xF173
#define SDL_STM_GETTEXTCOLOR 0xF174
#define SDL_STM_SETTEXTCOLOR 0xF175

/* Notification codes (low word of SDL_MSG_NOTIFY's wp; high word = id). */
#define SDL_BN_CLICKED 0
#define SDL_BN_DBLCLK 1
#define SDL_BN_PUSHED 2
#define SDL_BN_LEAVE 3
#define SDL_STN_CLICKED 4
#define SDL_BN_RADIODBLCLK 5
#define SDL_BN_SETFOCUS 6  /* bmpbutton focus; a radio button unchecked by its group */
#define SDL_BN_KILLFOCUS 7

/* Status bits. */
#define SDL_BST_CHECKED 0x01
#define SDL_BST_HOVER 0x02
#define SDL_BST_PUSHED 0x04
#define SDL_BST_FOCUS 0x08

/* ebstatic styles. */
#define SDL_SS_CENTER 0x0001
#define SDL_SS_RIGHT 0x0002
#define SDL_SS_TYPEMASK 0x001C
#define SDL_SS_BITMAP 0x0008
#define SDL_SS_BITMAPFILE 0x000C
#define SDL_SS_GRAYFILL 0x0020
#define SDL_SS_FLATFRAME 0x0100
#define SDL_SS_GROUPBOX 0x0200
#define SDL_SS_NOTIFY 0x4000

/* bmpbutton styles. */
#define SDL_BS_KINDMASK 0x000F
#define SDL_BS_IMAGE 2
#define SDL_BS_PUSH 4
#define SDL_BS_FLAT 8
#define SDL_BS_SOURCEMASK 0x00E0
#define SDL_BS_FILE 0x0040
#define SDL_BS_MEMORY 0x0060
#define SDL_BS_CENTER 0x0100
#define SDL_BS_RIGHT 0x0200
#define SDL_BS_ICONTOP 0x0400

/* ebcheckbox styles. */
#define SDL_BS_CHECKBOX 1
#define SDL_BS_RADIO 2

/* Per-window records. */
typedef struct EBSTATICCTRL {
  DWORD textcolor; /* pixel value */
  uintptr_t bkbmp; /* bitmap freed at destruction when set */
  uintptr_t data1; /* additional data at creation: a bitmap handle or a file path */
} EBSTATICCTRL;

typedef struct BMPBUTTONDATA2 {
  DWORD status;      /* SDL_BST_* */
  DWORD textcolor;   /* normal */
  DWORD fstextcolor; /* pointer over it */
  DWORD pstextcolor; /* pressed */
  uintptr_t data;    /* bitmap handle */
} BMPBUTTONDATA2;

typedef struct EBCHECKBOXDATA {
  DWORD status; /* SDL_BST_CHECKED, SDL_BST_HOVER */
} EBCHECKBOXDATA;

/* Class procedures and registration (the registration table lists them). */
PANEL_API SDL_LRESULT EBStaticControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API SDL_LRESULT BmpButtonControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API SDL_LRESULT EBCheckBoxControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_END_DECLS
