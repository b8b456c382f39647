// Multi-frame GIF pictures: the frame list records and functions the widget
// library drives directly, and the "playgif" control that animates a list.
//
// A frame list owns its frames and their bitmaps; EbMutiFrameGifClose frees
// them all. Every function accepts a null list and then returns null or
// does nothing.
#pragma once

#include "windowing/sdl_bitmap.h"
#include "windowing/sdl_window.h"

PANEL_BEGIN_DECLS

typedef struct GIFSCREEN {
  int Width;
  int Height;
  unsigned char ColorMap[256][3];
  int BitPixel;        /* entries of the global colour table (bpp of an empty screen) */
  int ColorResolution;
  int Background;      /* background index (an empty screen: its 0xRRGGBB colour) */
  int AspectRatio;
  int transparent;     /* the first graphic control's values, -1 until known */
  int delayTime;
  int inputFlag;
  int disposal;
  BOOL gColorTable;
  char version[4];     /* "87a" or "89a" */
} GIFSCREEN;

typedef struct ControlExtension {
  Uint16 disposalMethod; /* 0-3 from the file; 4 and 5 for caller frames */
  Uint16 drawMethod;     /* 0 stretched into the frame rectangle, 1 straight */
  BOOL userInputFlag;
  BOOL trsFlag;
  Uint16 delayTime; /* hundredths of a second */
  int trsColorIndex;
  union {
    int angle;
  } drawparam;
} ControlExtension;

typedef struct GIFBITMAPELEMENT {
  struct GIFBITMAPELEMENT *prev;
  struct GIFBITMAPELEMENT *next;
  HSDLBITMAP Bitmap;
  int top;
  int left;
  int width;
  int height;
  ControlExtension ctrl;
  Uint16 index;
  Uint16 flags;
} GIFBITMAPELEMENT, *PGIFBITMAPELEMENT;

typedef struct GIFBITMAP {
  int status;
  int delaytime; /* the first frame's delay, hundredths of a second */
  int count;
  GIFSCREEN screen;
  PGIFBITMAPELEMENT first;
  PGIFBITMAPELEMENT current;
} GIFBITMAP, *PGIFBITMAP;

typedef struct GifElementInfo {
  int index; /* insert after this frame; -1 appends */
  int flags;
  HSDLBITMAP Bitmap; /* taken over by the list */
  int top;
  int left;
  int width;
  int height;
  int disposalMethod;
  int drawMethod;
  int userInputFlag;
  int trsFlag;
  int delayTime;
  int trsColorIndex;
  int drawparam;
} GifElementInfo;

typedef struct IMAGEDESC {
  int Top;
  int Left;
  int Width;
  int Height;
  BOOL haveColorMap;
  int bitPixel;
  BOOL grayScale;
  unsigned char ColorMap[256][3];
  BOOL interlace;
  BOOL sortFlag;
} IMAGEDESC;

/* The "playgif" creation data (the window's additional data). */
#define SDL_PLAYGIF_FILE 1
#define SDL_PLAYGIF_MEMORY 2
typedef struct PLAYGIFDATA {
  int type; /* SDL_PLAYGIF_FILE, SDL_PLAYGIF_MEMORY, other: an empty list */
  int len;
  const char *data; /* file path or buffer */
} PLAYGIFDATA;

typedef struct PLAYGIFCTRLDATA {
  DWORD status;        /* SDL_GIFST_FOCUSED */
  PGIFBITMAP frames;
  int frs;             /* frames to play (frame-count style) */
  int ifrs;            /* frames played */
  HSDLBITMAP bkimage;  /* the window area saved before the first frame */
  SDL_Surface *tempsurf; /* the composed picture, logical screen size */
} PLAYGIFCTRLDATA;

#define SDL_GIFST_FOCUSED 0x01

/* Styles. */
#define SDL_GIFS_AUTOPLAY 0x02
#define SDL_GIFS_TAPSTEP 0x04
#define SDL_GIFS_FOCUSPLAY 0x08
#define SDL_GIFS_FRAMECOUNT 0x20
#define SDL_GIFS_KEEPBACKGROUND 0x40

/* Messages. */
#define SDL_GIFM_GETDELAYTIME 0xF0F1
#define SDL_GIFM_START 0xF0F2
#define SDL_GIFM_STOP 0xF0F3
#define SDL_GIFM_INSERTFRAME 0xF0F4
#define SDL_GIFM_PLAYFRAMES 0xF0F5
#define SDL_GIFM_GETFRAMEINDEX 0xF0F6
#define SDL_GIFM_LOAD 0xF0F7

/* Notifications. */
#define SDL_GIFN_SETFOCUS 1
#define SDL_GIFN_KILLFOCUS 2
#define SDL_GIFN_TAPPED 3

#define SDL_GIF_TIMER_ID 1001
/* Delays below this many hundredths play at SDL_GIF_DEFAULT_DELAY. */
#define SDL_GIF_MIN_DELAY 2
#define SDL_GIF_DEFAULT_DELAY 10

PANEL_API PGIFBITMAP LoadMutiFrameGifFromFile(const char *filename);
PANEL_API PGIFBITMAP LoadMutiFrameGifFromMem(const void *gdata, int len);
PANEL_API PGIFBITMAP CreateEmptyGifScreen(int width, int height, int bpp, DWORD bkcolor);
PANEL_API PGIFBITMAPELEMENT EbInsertGIFItem(PGIFBITMAP gifbmp, GifElementInfo *item);
PANEL_API PGIFBITMAPELEMENT EbGetFirstGIFItem(PGIFBITMAP gifbmp);
PANEL_API PGIFBITMAPELEMENT EbGetCurrentGIFItem(PGIFBITMAP gifbmp);
PANEL_API PGIFBITMAPELEMENT EbGetNextGIFItem(PGIFBITMAP gifbmp);
PANEL_API PGIFBITMAPELEMENT EbSetPrevGIFItem(PGIFBITMAP gifbmp);
PANEL_API PGIFBITMAPELEMENT EbGetPrevRestoreGIFItem(PGIFBITMAP gifbmp);
PANEL_API HSDLBITMAP EbGetCurrentGIFBmp(PGIFBITMAP gifbmp);
PANEL_API HSDLBITMAP EbGetNextGIFBmp(PGIFBITMAP gifbmp);
PANEL_API void EbMutiFrameGifRewind(PGIFBITMAP gifbmp);
PANEL_API void EbMutiFrameGifClose(PGIFBITMAP gifbmp);

PANEL_API SDL_LRESULT PlayGifControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_END_DECLS
