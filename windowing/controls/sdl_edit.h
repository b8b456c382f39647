// The edit controls: "ebedit" (single line, fixed buffer, password,
// overwrite, limits) and "textedit" (multi-line, word wrap, scroll bars).
// Their records, styles, messages and notification codes.
//
// Both edit UTF-8 text character by character: no cut, deletion or caret
// move ever splits a character. Characters arrive as SDL_MSG_CHAR: one byte,
// a two-byte GB code (first byte lowest) or a whole UTF-8 sequence of three
// or four bytes.
#pragma once

#include "windowing/sdl_window.h"

PANEL_BEGIN_DECLS

#define SDL_EDIT_BUFFERLEN 1024
#define SDL_EDIT_CARETFILE "/usr/share/VID_AR/caret.bmp"
#define SDL_EDIT_CARETWIDTH 6
#define SDL_EDIT_BLINKTIMER 1001
#define SDL_EDIT_BLINKMS 500

typedef struct EBEDITDATA2 {
  DWORD status;          /* SDL_EST_FOCUS, SDL_EST_OVERWRITE */
  SDL_Color textcolor;   /* initially system colour 16 */
  SDL_Color bordercolor; /* initially system colour 8 */
  int bufferLen;         /* SDL_EDIT_BUFFERLEN */
  int dataEnd;           /* bytes of text */
  int editPos;           /* caret byte offset */
  int caretOff;          /* caret offset from startPos */
  int startPos;          /* first displayed byte */
  int selStart, selEnd;  /* selection; empty when selStart >= selEnd */
  int passwdChar;        /* '*' */
  int leftMargin, topMargin, rightMargin, bottomMargin;
  int hardLimit;         /* -1 = none */
  uintptr_t data;        /* additional data at creation: border bitmap or file */
  HSDLCARET hcaret;
  char buffer[SDL_EDIT_BUFFERLEN + 1]; /* the text and its terminator */
} EBEDITDATA2;

typedef struct EBMLEDITDATA {
  DWORD status;        /* SDL_EST_FOCUS, SDL_EST_OVERWRITE, SDL_EST_DRAGGING */
  int lineHeight;      /* font height + 5 */
  HSDLCARET hcaret;
  int leftMargin, topMargin, rightMargin, bottomMargin;
  int firstlinespace;  /* first-line indent of each paragraph */
  int docx, docy;      /* scroll offsets */
  int docw, doch;      /* document size */
  int selStartPos, selEndPos;
  int caretindex;      /* caret byte offset */
  int caretx, carety;  /* caret in window coordinates */
  void *extradata;     /* the line layout (internal) */
  int textlen;
  int buflen;          /* capacity of text, terminator included */
  char *text;
  HSDLWND hvscroll, hhscroll;
} EBMLEDITDATA;

/* Status bits. */
#define SDL_EST_FOCUS 0x01
#define SDL_EST_OVERWRITE 0x08
#define SDL_EST_DRAGGING 0x20

/* Styles. */
#define SDL_ES_CENTER 0x0001
#define SDL_ES_RIGHT 0x0002
#define SDL_ES_BOTTOM 0x0008
#define SDL_ES_FRAMEMASK 0x0030
#define SDL_ES_3DFRAME 0x0010
#define SDL_ES_UNDERLINE 0x0020
#define SDL_ES_UPPERCASE 0x0040
#define SDL_ES_LOWERCASE 0x0080
#define SDL_ES_PASSWORD 0x0100
#define SDL_ES_WORDWRAP 0x0200
#define SDL_ES_READONLY 0x0800
#define SDL_ES_BORDERMASK 0x3000
#define SDL_ES_BORDERBMP 0x2000
#define SDL_ES_BORDERFILE 0x3000
#define SDL_ES_BMPALPHA 0x4000
#define SDL_ES_TRANSPARENT 0x8000

/* Messages. */
#define SDL_EM_LIMITTEXT 0xF0B0
#define SDL_EM_RESERVED 0xF0B1
#define SDL_EM_SETPASSWORDCHAR 0xF0B2
#define SDL_EM_GETPASSWORDCHAR 0xF0B3
#define SDL_EM_SETTEXTCOLOR 0xF0B5
#define SDL_EM_GETTEXTCOLOR 0xF0B6
#define SDL_EM_SETBORDERCOLOR 0xF0B7

/* Notification codes. */
#define SDL_EN_CLICKED 1
#define SDL_EN_DBLCLK 2
#define SDL_EN_MOUSELEAVE 13
#define SDL_EN_ESCAPE 27
#define SDL_EN_SETFOCUS 256
#define SDL_EN_KILLFOCUS 512
#define SDL_EN_CHANGE 768
#define SDL_EN_MAXTEXT 1281
#define SDL_EN_UPKEY 1539
#define SDL_EN_DOWNKEY 1540
#define SDL_EN_ENTER 1792

PANEL_API SDL_LRESULT EBEditControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API SDL_LRESULT TextEditControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_END_DECLS
