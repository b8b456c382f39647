// The Chinese input method: the "ebimectrl" prompt window and the
// "StatusBar" bar that host the table-driven engine, the "KeyBoard" soft
// keyboard, and the helpers that send composed text to the target window.
//
// Composed text reaches the target as SDL_MSG_CHAR messages carrying two-byte
// GB codes (first byte in the low byte); the edit controls turn them into
// UTF-8. Results: 0 for success, -1 for failure, unless stated.
#pragma once

#include "windowing/sdl_window.h"

PANEL_BEGIN_DECLS

#define SDL_IMECTRL_CLASS "ebimectrl"
#define SDL_SOFTKEYBOARD_CLASS "KeyBoard"
#define SDL_STATUSBAR_CLASS "StatusBar"

/* Messages of the input-method windows (SDL_MSG_IME_SETTARGET is 100). */
#define SDL_MSG_IME_SETMETHOD 101 /* wp: SDL_IME_WUBI, SDL_IME_PINYIN, SDL_IME_ENGLISH */
#define SDL_IME_WUBI 0
#define SDL_IME_PINYIN 1
#define SDL_IME_ENGLISH 2
/* "StatusBar": lp the prompt text; lp 1 shows, else hides the progress bar.
 * The progress bar messages (SDL_PBM_*) sent to the bar reach its bar. */
#define SDL_STATUSBAR_SETPROMPT 0xF222
#define SDL_STATUSBAR_SHOWPROGRESS 0xF224

/* Installed tables and pictures (under PANEL_ROOT). */
#define SDL_IME_WUBI_TABLE "/usr/share/VID_AR/ime/wubi.tab"
#define SDL_IME_PINYIN_TABLE "/usr/share/VID_AR/ime/pinyin.tab"
#define SDL_SOFTKBD_BACKGROUND "/usr/share/VID_AR/ime/keyboard2.png"
#define SDL_SOFTKBD_PRESSED "/usr/share/VID_AR/ime/keyboard1.png"

/* Soft keyboard geometry and special key symbols. */
#define SDL_SOFTKBD_KEYS 56
#define SDL_SOFTKBD_WIDTH 353
#define SDL_SOFTKBD_HEIGHT 140
#define SDL_SOFTKBD_KEY_HEIGHT 28
#define SDL_KEY_CAPSLOCK 301
#define SDL_KEY_LSHIFT 304
#define SDL_KEY_INSERT 277
#define SDL_KEY_MOD_SHIFT 0x0001
#define SDL_KEY_MOD_CAPS 0x2000

typedef struct SoftKeyDef {
  int x, y, w; /* key rectangle: w x SDL_SOFTKBD_KEY_HEIGHT at (x, y) */
  int code;    /* the SDL key symbol sent */
} SoftKeyDef;

typedef struct SoftKeyBoardData {
  unsigned char state[SDL_SOFTKBD_KEYS]; /* 1 = shown pressed */
} SoftKeyBoardData;

PANEL_API extern const SoftKeyDef gSoftKeyboardKeys[SDL_SOFTKBD_KEYS];
/* Index of the key at keyboard point (x, y), -1 outside every key. */
PANEL_API int SDL_SoftKeyboardHitTest(int x, int y);

/* Sends len bytes to the input-method target: one SDL_MSG_CHAR per byte,
 * or per two-byte pair (first byte low) when bDByte. */
PANEL_API int __mg_ime_writemsg(const char *buffer, int len, SDL_LPARAM lParam, int bDByte);
/* One character for the target: Backspace and Delete as the Backspace key,
 * Tab and Escape as their key (press and release), others as SDL_MSG_CHAR. */
PANEL_API int __mg_ime_outchar(unsigned char c, SDL_LPARAM lParam);
/* The window the input method writes to (set by SDL_MSG_IME_SETTARGET). */
PANEL_API HSDLWND SDL_GetIMETarget(void);

PANEL_API SDL_LRESULT EBImeControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API SDL_LRESULT StatusBarProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API SDL_LRESULT SoftKeyBoardProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_END_DECLS
