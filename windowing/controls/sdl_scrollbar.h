// The scroll bar ("ebscrollbar") and progress bar ("ebprogressbar") classes:
// their records, messages and styles.
//
// A scroll bar notifies its host with code 1 and lp = its ScrollBarInfo
// whenever the user moved it; the host reads `pos`. SDL_SBM_SETPOS moves it
// without a notification.
#pragma once

#include "windowing/sdl_window.h"

PANEL_BEGIN_DECLS

typedef struct ScrollBarInfo {
  int contsize;       /* content length in pixels */
  int pos;            /* content offset = steps x lineheight */
  int lineheight;     /* pixels per step */
  int contpagesize;   /* visible content length */
  int pagesize;       /* the bar's own length in pixels */
  int cursorsize;     /* thumb length */
  int steps;          /* current step */
  float stepheight;   /* track pixels per step */
  int totalsteps;     /* steps of the whole content (at least 1 once laid out) */
  SDL_Rect blockrect; /* the thumb as last drawn, window coordinates */
  int flags;          /* SDL_SBF_DRAGGING */
} ScrollBarInfo;

typedef struct PROGRESSDATA {
  int nMin;     /* 0 */
  int nMax;     /* 100 */
  int nPos;     /* 0 */
  int nStepInc; /* 5 */
  int stepw;    /* pixels per block (blocks) or per step (continuous) */
  int pad;      /* gap between blocks: 2, or 0 when continuous */
} PROGRESSDATA;

#define SDL_SBF_DRAGGING 0x1

/* Scroll bar. */
#define SDL_SBS_VERT 0x0008
#define SDL_SBN_CHANGED 1
#define SDL_IDC_ARROW_FIRST 1001 /* up / left */
#define SDL_IDC_ARROW_SECOND 1002 /* down / right */
#define SDL_SBM_SETPOS 0xF201
#define SDL_SBM_SETRANGE 0xF202
#define SDL_SBM_SETLINESTEP 0xF203
#define SDL_SBM_ADDCONTENT 0xF206
#define SDL_SBM_GETINFO 0xF207

/* Progress bar. */
#define SDL_PBS_NOTIFY 0x0001
#define SDL_PBS_VERTICAL 0x0002
#define SDL_PBN_REACHMAX 1
#define SDL_PBN_REACHMIN 2
#define SDL_PBM_SETRANGE 0xF0A0
#define SDL_PBM_SETSTEP 0xF0A1
#define SDL_PBM_SETPOS 0xF0A2
#define SDL_PBM_DELTAPOS 0xF0A3
#define SDL_PBM_STEPIT 0xF0A4
#define SDL_PBM_GETPOS 0xF0A5
#define SDL_PBM_GETRANGE 0xF0A6

PANEL_API SDL_LRESULT EBScrollBarControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API SDL_LRESULT EBProgressBarControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_END_DECLS
