// Internal records of the window system: window, main window, control, the
// desktop queue, and the helpers the window-system sources share. Not part
// of the public API.
#pragma once

#include <SDL.h>

#include <atomic>

#include "windowing/sdl_window.h"

struct Inner_Window {
  DWORD tag;                  // SDL_WINDOW_TAG while the record is a live window
  uint8_t wndtype;            // SDL_WNDTYPE_CONTROL / _MAIN / _PROC
  uint8_t status;             // SDL_WSTATUS_* bits; bits 5-6 dialog end code
  uint16_t extrastyle;        // extended style (SDL_WS_EX_*)
  DWORD wndstyle;             // SDL_WS_* style bits
  Inner_Window *parent;       // containing window; null for main and topmost windows
  Inner_Window *host;         // receiver of notifications and forwarded input
  Inner_Window *firstchild;   // bottom child
  Inner_Window *lastchild;    // top child
  Inner_Window *prevsibling;  // sibling below
  Inner_Window *nextsibling;  // sibling above; also chains layer and destroy lists
  SDLWNDPROC proc;            // window procedure
  void *extradata;            // additional data given at creation
  int x, y, w, h;             // geometry relative to the parent (screen for parentless)
  int zorder;                 // sort key among siblings
  char *caption;              // own copy, may be null
  SDL_Surface *surface;       // private surface (SDL_WS_PRIVATESURFACE) or null
  SDL_Color bkcolor;          // background colour
  SDL_Color fgcolor;          // foreground colour
  HSDLCURSOR hcursor;         // cursor, 0 = none
  Inner_FONT font;            // the window's font; its HSDLFONT is this field's address
  INVRGN InvRgn;              // invalid region in window coordinates
  int busy;                   // procedure calls and modal loops running on this window
};

struct Inner_MainWindow {
  Inner_Window base;  // common part; must stay first
  DWORD layer;        // 0-3
  SDL_RECT rcClient;  // client rectangle in window coordinates
  INVRGN dispRgn;     // screen parts not covered by higher windows
};

struct Inner_CtrlWindow {
  Inner_Window base;  // common part; must stay first
  DWORD ctrlid;       // control id
  void *extradata2;   // additional data 2
};

struct SDL_MSG_Node {
  SDL_MSG msg;         // the message
  SDL_MSG_Node *next;  // next in its list
};

struct SDLWinTimer {
  Inner_Window *w;     // owning window (never dereferenced before validation)
  uint64_t expires;    // absolute monotonic ms
  int timerid;         // caller's id
  SDLWinTimer *prev;   // list links, creation order
  SDLWinTimer *next;
};

struct SDLMSGQueueData {
  std::atomic<unsigned> dwState;    // bit 0 closed, bit 1 desktop needs painting
  SDL_mutex *hmutex;                // message lists, timers, hit tests
  SDL_mutex *hdeskmutex;            // window tree
  SDL_sem *hempty;                  // posted when a waiter found the notify list empty
  SDL_sem *hsem;                    // one post per message appended to either list
  SDL_MSGQUEUE_DESTORYFUNC df;      // called for undelivered notify messages
  SDL_MSG_Node *msghead, *msgtail;  // notify list
  SDL_MSG_Node *posthead, *posttail;  // posted list
  Inner_MainWindow desktop;         // desktop pseudo-window (no tag)
  Inner_Window *hactivewindow;      // focus window; capture window while bcaptured
  Inner_Window *hmousehover;        // window last entered by the pointer
  BOOL bcaptured;                   // pointer captured by hactivewindow
  uint64_t currTicks;               // tick of the last timer scan
  uint64_t lastmousedown, lastmouseup;  // ms of the last press / release
  int lastdownx, lastdowny;         // screen position of the last press
  int mousex, mousey;               // last known pointer position
  SDLWinTimer *timers, *lasttimers; // timer list head and tail
};

enum : unsigned { kQueueClosed = 1u, kQueueNeedsPaint = 2u };

namespace fenestra {

inline Inner_Window *W(HSDLWND h) { return reinterpret_cast<Inner_Window *>(h); }
// An SDL_Color from its four channels (the fourth lives in `unused`).
inline SDL_Color MakeColor(Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  SDL_Color c;
  c.r = r;
  c.g = g;
  c.b = b;
  c.unused = a;
  return c;
}
inline HSDLWND H(const Inner_Window *w) { return reinterpret_cast<HSDLWND>(w); }
inline Inner_MainWindow *AsMain(Inner_Window *w) { return reinterpret_cast<Inner_MainWindow *>(w); }
inline Inner_CtrlWindow *AsCtrl(Inner_Window *w) { return reinterpret_cast<Inner_CtrlWindow *>(w); }

// Validity without touching the record unless it is known to be live: the
// live-window registry is consulted first, so a freed handle is never read.
bool IsLive(const Inner_Window *w);
void RegisterLive(Inner_Window *w);
void UnregisterLive(Inner_Window *w);
inline bool Valid(const Inner_Window *w) { return w && IsLive(w) && w->tag == SDL_WINDOW_TAG; }

inline bool IsTopmost(const Inner_Window *w) { return (w->wndstyle & SDL_WS_TOPMOST_ANY) != 0; }
inline bool IsVisible(const Inner_Window *w) { return (w->wndstyle & SDL_WS_VISIBLE) != 0; }
inline bool IsFrozen(const Inner_Window *w) { return (w->status & SDL_WSTATUS_FROZEN) != 0; }

// Calls the window's procedure, keeping the record alive while it runs.
SDL_LRESULT CallProc(Inner_Window *w, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
// TRUE when ancestor occurs strictly above child along host links.
bool IsHostAncestor(const Inner_Window *ancestor, const Inner_Window *child);
// Same along parent links.
bool IsParentAncestor(const Inner_Window *ancestor, const Inner_Window *child);

// Screen offset of a window's origin (parent sums, stopping before a
// private-surface window and after a topmost one) and the surface it lies on.
void ScreenOffset(const Inner_Window *w, int *ox, int *oy);
SDL_Surface *NearestSurface(const Inner_Window *w);
// The main window a window lies in (up the parent chain), or null.
Inner_MainWindow *EnclosingMainWindow(Inner_Window *w);
// Whole-area rectangle of a window in its parent's coordinates.
inline SDL_RECT AreaInParent(const Inner_Window *w) { return SDL_RECT{w->x, w->y, w->x + w->w - 1, w->y + w->h - 1}; }
inline SDL_RECT FromSdlRect(const SDL_Rect &r) {
  return SDL_RECT{r.x, r.y, r.x + static_cast<int>(r.w) - 1, r.y + static_cast<int>(r.h) - 1};
}

// Client rectangle of a main window from its size and frame styles.
void ComputeClientRect(Inner_MainWindow *mw);
// Hiding: the shared part of SDL_ShowWindow(hwnd, 2) and closing.
void HideWindow(Inner_Window *w);

// Inner invalidation of one window, rect in window coordinates.
int InnerInvalidateRect(Inner_Window *w, const SDL_RECT &rect);
void MarkNeedsPaint();
// The window tree changed shape (a window linked, unlinked, moved, resized,
// restacked, freed): caches of sibling areas and the paint pass's search
// position are rebuilt. Called under the desktop lock.
void TreeChanged();
uint64_t TreeGeneration();
// Some invalid region grew (see AddInvalidRect).
void InvalidRegionGrew();
// w's invalid region is about to become non-empty (it was empty).
void NoteInvalidWindow(Inner_Window *w);
// The drawing surface changed in area (its coordinates): the next frame
// transfer of the paint pass copies it.
void MarkScreenChanged(const SDL_RECT &area);
// The paint pass's frame transfer: only what changed since the last one
// (everything after SDL_SwapDCEx showed another picture).
void TransferChangedScreen();
// Depth-first search for the first window with something to paint.
Inner_Window *FindInvalidWindow(Inner_Window *w);
// Deepest enabled, visible window under (x, y) given in w's parent coordinates.
Inner_Window *CheckPtInChildren(Inner_Window *w, int x, int y);

// Drops every trace of a window that is about to be freed from the queue:
// posted and notify messages, timers and the input-state references.
void PurgeWindowFromQueue(Inner_Window *w);
// Timers of one window (timerid -1 = all), caller holds hmutex or not.
void RemoveTimersLocked(SDLMSGQueueData *q, Inner_Window *w, int timerid);
// Timer scan of the loop and its idle test; caller holds hmutex.
bool TakeExpiredTimer(SDLMSGQueueData *q, uint64_t now, SDL_MSG *msg);
bool HasDueTimerLocked(SDLMSGQueueData *q, uint64_t now);

// Empties a region's array (keeps the type).
void ClearRegion(INVRGN *rgn);
// Adds a rectangle to an invalid region, merging into the bounding box once
// the region has grown too fragmented, so no area is ever dropped.
void AddInvalidRect(INVRGN *rgn, const SDL_RECT &rc);

}  // namespace fenestra
