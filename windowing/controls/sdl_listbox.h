// The list box ("listbox") and combo box ("ebcombox") classes: records,
// styles, messages and notification codes.
//
// Results of list messages: -3 for no such item or a refused request, -2
// when memory ran out, otherwise as each message says.
#pragma once

#include "windowing/sdl_window.h"

PANEL_BEGIN_DECLS

typedef int (*SDLSTRCMP)(const char *, const char *, size_t);

typedef struct LISTBOXITEM {
  char *key;          /* the item text, own copy */
  Uint16 dwFlags;     /* SDL_LBIF_* */
  Uint16 level;       /* indentation level */
  uintptr_t dwImage;  /* bitmap: check-mark strip or icon */
  uintptr_t dwAddData; /* the caller's item data */
  struct LISTBOXITEM *next;
} LISTBOXITEM, *PLISTBOXITEM;

/* What SDL_LB_ADDSTRING / SDL_LB_INSERTSTRING take with the check or icon
 * styles, and what SDL_LB_GETITEMINFO / SDL_LB_SETITEMINFO copy. */
typedef struct LISTBOXITEMINFO {
  char *key;
  Uint16 dwFlags;
  Uint16 level;
  uintptr_t dwImage;
} LISTBOXITEMINFO;

typedef struct LISTBOXDATA {
  DWORD dwFlags;      /* SDL_LBF_* */
  SDLSTRCMP str_cmp;  /* strncmp until set */
  int itemLeft;       /* horizontal scroll offset */
  int itemWidth;      /* width of the item area */
  int itemMaxWidth;   /* widest item */
  int itemCount;
  int itemTop;        /* first visible item */
  int itemVisibles;   /* item area height / itemHeight */
  int itemHilighted;  /* current item, -1 for none */
  int itemHeight;     /* at least 1 */
  Sint16 x0, y0;      /* press position, window coordinates */
  PLISTBOXITEM head;
  int buffLen;        /* items in the block allocated at creation (16) */
  PLISTBOXITEM buffStart, buffEnd;
  PLISTBOXITEM freeList; /* block items not in use */
} LISTBOXDATA;

typedef struct EBCOMBOXDATA {
  int type;            /* SDL_CBS_SIMPLE or SDL_CBS_DROPDOWNLIST */
  DWORD wStateFlags;   /* SDL_CBF_DROPPED */
  HSDLWND hedit;
  HSDLWND hbuttom;
  HSDLWND hlist;
  int dropheight;
} EBCOMBOXDATA;

/* Item flags. */
#define SDL_LBIF_SELECTED 0x01
#define SDL_LBIF_CHECKMASK 0x30
#define SDL_LBIF_CHECKED 0x10
#define SDL_LBIF_THIRDSTATE 0x20

/* LISTBOXDATA flags. */
#define SDL_LBF_FOCUS 0x01
#define SDL_LBF_MODIFIED 0x02
#define SDL_LBF_PRESSED 0x100

/* List box styles. */
#define SDL_LBS_NOTIFY 0x0001
#define SDL_LBS_SORT 0x0002
#define SDL_LBS_MULTIPLESEL 0x0008
#define SDL_LBS_CHECKBOX 0x1000
#define SDL_LBS_USEICON 0x2000
#define SDL_LBS_AUTOCHECK 0x4000

#define SDL_LB_BARSIZE 24
#define SDL_LB_LEVELINDENT 22
#define SDL_LB_CHECKSIZE 11
#define SDL_LB_CHECKWIDTH 13
#define SDL_IDC_LB_HSCROLL 0xFF02
#define SDL_IDC_LB_VSCROLL 0xFF03

/* Results. */
#define SDL_LB_ERR (-3)
#define SDL_LB_ERRSPACE (-2)

/* List box messages. */
#define SDL_LB_ADDSTRING 0xF180
#define SDL_LB_INSERTSTRING 0xF181
#define SDL_LB_DELETESTRING 0xF182
#define SDL_LB_RESETCONTENT 0xF184
#define SDL_LB_SETSEL 0xF185
#define SDL_LB_SETCURSEL 0xF186
#define SDL_LB_GETSEL 0xF187
#define SDL_LB_GETCURSEL 0xF188
#define SDL_LB_GETTEXT 0xF189
#define SDL_LB_GETTEXTLEN 0xF18A
#define SDL_LB_GETCOUNT 0xF18B
#define SDL_LB_GETTOPINDEX 0xF18E
#define SDL_LB_FINDSTRING 0xF18F
#define SDL_LB_GETSELCOUNT 0xF190
#define SDL_LB_GETSELITEMS 0xF191
#define SDL_LB_SETTOPINDEX 0xF197
#define SDL_LB_GETITEMRECT 0xF198
#define SDL_LB_GETITEMINFO 0xF199
#define SDL_LB_SETITEMINFO 0xF19A
#define SDL_LB_SETCURSEL2 0xF19E
#define SDL_LB_GETCARETINDEX 0xF19F
#define SDL_LB_SETITEMHEIGHT 0xF1A0
#define SDL_LB_GETITEMHEIGHT 0xF1A1
#define SDL_LB_FINDSTRINGEXACT 0xF1A2
#define SDL_LB_SETTEXT 0xF1AA
#define SDL_LB_GETCHECKMARK 0xF1AB
#define SDL_LB_SETCHECKMARK 0xF1AC
#define SDL_LB_GETITEMADDDATA 0xF1AD
#define SDL_LB_SETITEMADDDATA 0xF1AE
#define SDL_LB_SETSTRCMPFUNC 0xF1AF
#define SDL_LB_LOADFILE 0xF1B1
#define SDL_LB_SAVEFILE 0xF1B2

/* List box notifications. */
#define SDL_LBN_SELCHANGE 1
#define SDL_LBN_DBLCLK 2
#define SDL_LBN_CHECKMARKCLEARED 3
#define SDL_LBN_SETFOCUS 4
#define SDL_LBN_KILLFOCUS 5
#define SDL_LBN_CLICKCHECKMARK 6
#define SDL_LBN_CLICKED 7
#define SDL_LBN_ENTER 8
#define SDL_LBN_ERRSPACE 255

/* Combo box styles, state and children. */
#define SDL_CBS_TYPEMASK 0x0003
#define SDL_CBS_SIMPLE 0
#define SDL_CBS_DROPDOWNLIST 3
#define SDL_CBS_SORT 0x0010
#define SDL_CBS_NOTIFY 0x0200
#define SDL_CBF_DROPPED 0x20
#define SDL_IDC_CB_EDIT 1001
#define SDL_IDC_CB_BUTTON 1002
#define SDL_IDC_CB_LIST 1003
#define SDL_CB_DROPHEIGHT 100
#define SDL_CB_BUTTONSIZE 16

/* Combo box messages. */
#define SDL_CB_ADDSTRING 0xF143
#define SDL_CB_GETCOUNT 0xF146
#define SDL_CB_GETCURSEL 0xF147
#define SDL_CB_INSERTSTRING 0xF14A
#define SDL_CB_RESETCONTENT 0xF14B
#define SDL_CB_SETCURSEL 0xF14E
#define SDL_CB_GETITEMADDDATA 0xF150
#define SDL_CB_SETITEMADDDATA 0xF151
#define SDL_CB_LOADFILE 0xF165
#define SDL_CB_SAVEFILE 0xF166

/* Combo box notifications. */
#define SDL_CBN_SETFOCUS 3
#define SDL_CBN_KILLFOCUS 4
#define SDL_CBN_EDITCHANGE 5
#define SDL_CBN_CLOSEUP 8
#define SDL_CBN_SELECTED 9
#define SDL_CBN_CLOSEUP2 10

PANEL_API SDL_LRESULT ListboxControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API SDL_LRESULT EBComboxControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_END_DECLS
