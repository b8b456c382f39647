// The soft keypad of the input widgets: keyboard layouts read from the
// project's keyboard XML file, the keypad window placed beside its owner
// widget, touches turned into virtual key presses and releases.
//
// One keypad exists at a time (library-wide, GUI thread only): opening one
// closes the previous. Results: 0 for success, -1 for failure.
#pragma once

#include <stdint.h>

#include "runtime/platform/panel_api.h"
#include "windowing/sdl_bitmap.h"
#include "windowing/sdl_window.h"

#define HMI_KEYPAD_STYLE 0x4100000u
#define HMI_KEY_CAPS 301
#define HMI_KEY_SHIFT 304
#define HMI_KEY_ENTER 13
#define HMI_KEY_ESCAPE 27
#define HMI_KEY_CLEAR 12
#define HMI_KEY_RIGHT 275
#define HMI_KEY_LEFT 276
#define HMI_KEYMOD_SHIFT 0x0001u
#define HMI_KEYMOD_CAPS 0x2000u
#define HMI_KEY_PRESS 0x80000000u
/* Most keys a layout may declare. */
#define HMI_KEYPAD_MAX_KEYS 256

PANEL_BEGIN_DECLS

typedef struct HmiKeypadKey {
  int code;     /* key symbol sent */
  int pressed;  /* shown pressed */
  int code2;    /* second code (caps with "capswitch") */
  SDL_Rect rc;  /* x .. x + w - 1 by y .. y + h - 1, keypad coordinates */
} HmiKeypadKey;

typedef struct HmiKeypadLayout {
  int num;             /* keys */
  int width, height;   /* keypad size */
  int capswitch;       /* caps selects the second codes */
  int hzinput;         /* the layout drives the pinyin input method */
  int hzswkey;         /* code switching the input method (never sent) */
  int hzrc[4];         /* pinyin candidate area x, y, w, h */
  HSDLBITMAP bkimg;    /* picture of the whole keypad, 0 none */
  uint32_t colorkey;   /* its transparent colour */
  int capsIndex, shiftIndex, enterIndex; /* -1 when absent */
  int capsOn, shiftOn; /* latches */
  int hzMode;          /* input mode 0, 1, 2 driven by hzswkey */
  HmiKeypadKey *keys;  /* num keys */
} HmiKeypadLayout;

/* Layout loading: null when the file, the element or its keys are missing. */
PANEL_API HmiKeypadLayout *loadkeyboardResource(int kbid);
/* The same from a file path (absolute, already rooted). */
PANEL_API HmiKeypadLayout *HmiLoadKeypadLayoutFile(const char *path, int kbid);
PANEL_API void releaseKBData(HmiKeypadLayout *kb);
/* Name of the layout element of keyboard kbid ("kbabc", "kbnum", "kb%02d"); 0 when none. */
PANEL_API int HmiKeypadElementName(int kbid, char *out, int n);

/* Index of the key at keypad point (x, y); -1 outside every key. */
PANEL_API int HmiKeypadHitTest(const HmiKeypadLayout *kb, int x, int y);
/* What a press (press = 1) or release of key `index` sends: fills *code and
 * *state (modifiers, HMI_KEY_PRESS on a press) and returns 1; returns 0 when
 * nothing is sent (latch keys, the input-method switch key). Updates the
 * latches and pressed marks as the keypad does. */
PANEL_API int HmiKeypadKeyEvent(HmiKeypadLayout *kb, int index, int press, int *code, uint32_t *state);

/* Keypad rectangle for a widget at screen rectangle (x, y, w, h) with free
 * margins left, top, right, bottom (margins null: the widget's position). */
PANEL_API SDL_Rect calcskbrect(const HmiKeypadLayout *kb, const SDL_Rect *widget, const SDL_RECT *margins, int align);

PANEL_API int HMIDisplaySoftKeypad(HSDLWND owner, int kbid, int align);
PANEL_API int HMICloseSoftKeypad(void);
/* The open keypad window, 0 when none. */
PANEL_API HSDLWND HMIGetSoftKeypad(void);
/* The widget the open keypad types into, 0 when none. */
PANEL_API HSDLWND HMIGetSoftKeypadOwner(void);
PANEL_API SDL_LRESULT EBKeyBoardProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_END_DECLS
