// Window records: the live-window registry behind handle validation,
// creation of main windows, controls and procedure windows, and the close /
// destroy sequence with deferred freeing.
//
// Owns every Inner_Window record from allocation to free. A record is freed
// only when no procedure of it or of a descendant is running and no modal
// loop uses it; otherwise it waits on the destroy list until the loop is
// idle. Freeing drops the window's queued messages and timers, so no stale
// handle is ever dereferenced.
//
// Life of a window:
//   created --show--> visible <--hide/show--> hidden
//      |                 |                       |
//      +---- close (0x08: hidden, unlinked, SDL_MSG_CLOSE sent) ----+
//                        |
//        destroy list (0x80) --idle, nothing running--> freed (SDL_MSG_DESTROY)
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "windowing/sdl_font.h"
#include "windowing/window_class.h"
#include "windowing/window_internal.h"

using fenestra::AsCtrl;
using fenestra::AsMain;
using fenestra::H;
using fenestra::Valid;
using fenestra::W;

// Head and tail of the deferred-destroy queue, chained through each queued window's nextsibling
// field; CheckDestoryList drains it and puts back the windows that are still busy.
PANEL_API Inner_Window *gDestoryWindowListHead = nullptr;
PANEL_API Inner_Window *gDestoryWindowListTail = nullptr;

namespace {

// A function-local static, so the mutex is constructed on first use; it guards every access to
// LiveSet.
std::mutex &LiveMutex() {
  static std::mutex m;
  return m;
}
// Allocated with new and never deleted, so the set is still usable by Valid checks made while
// other statics are destroyed at exit.
std::unordered_set<const Inner_Window *> &LiveSet() {
  static auto *s = new std::unordered_set<const Inner_Window *>();
  return *s;
}

// The default font: family 0 at the default size (opened now if the family
// is loaded, else on first use); released when the window is freed.
void InitFont(Inner_FONT *f) { SDL_CreateFont2(f, 0, gDefaultFontSize, 0, 0); }

// calloc zeroes the whole record (links, status, busy count, surface), and size is the full record
// of the kind being made. The handle is registered as valid here, so Valid(w) already holds for
// the creation messages.
Inner_Window *NewWindow(size_t size, uint8_t type) {
  auto *w = static_cast<Inner_Window *>(calloc(1, size));
  if (!w) return nullptr;
  w->wndtype = type;
  InitFont(&w->font);
  SDL_SetHandleValidate(H(w));
  return w;
}

// Null stays null; the copy belongs to the record and FreeRecord frees it.
char *CopyText(const char *s) { return s ? strdup(s) : nullptr; }

// Appends w as the parent's last child. Every caller in this file holds the desktop lock around
// it.
void LinkLastChild(Inner_Window *parent, Inner_Window *w) {
  fenestra::TreeChanged();
  w->parent = parent;
  w->nextsibling = nullptr;
  w->prevsibling = parent->lastchild;
  if (parent->lastchild)
    parent->lastchild->nextsibling = w;
  else
    parent->firstchild = w;
  parent->lastchild = w;
}

// Does nothing for a window without a parent, and clears the links, so a second call is also a
// no-op.
void Unlink(Inner_Window *w) {
  Inner_Window *p = w->parent;
  if (!p) return;
  fenestra::TreeChanged();
  if (w->prevsibling)
    w->prevsibling->nextsibling = w->nextsibling;
  else
    p->firstchild = w->nextsibling;
  if (w->nextsibling)
    w->nextsibling->prevsibling = w->prevsibling;
  else
    p->lastchild = w->prevsibling;
  w->parent = w->prevsibling = w->nextsibling = nullptr;
}

}  // namespace

// The rectangle is in window coordinates with inclusive right and bottom. Order matters: the
// caption sets top absolutely and the thick frame sets left and right absolutely, so later flags
// only add. Example, 200x100 with caption, menubar and thick frame: top 22+20+3=45, left 3, right
// 196, bottom 99-3=96.
void fenestra::ComputeClientRect(Inner_MainWindow *mw) {
  const Inner_Window &b = mw->base;
  SDL_RECT rc{0, 0, b.w - 1, b.h - 1};
  const DWORD s = b.wndstyle;
  if (s & SDL_WS_CAPTION) rc.top = 22;
  if (s & SDL_WS_MENUBAR) rc.top += 20;
  if (s & SDL_WS_STATUSBAR) rc.bottom = b.h - 21;
  if (s & SDL_WS_TOOLBAR) rc.top += 16;
  if (s & SDL_WS_THICKFRAME) {
    rc.left = 3;
    rc.top += 3;
    rc.right = b.w - 4;
    rc.bottom -= 3;
  }
  if (s & SDL_WS_THINFRAME) {
    rc.left += 2;
    rc.top += 2;
    rc.right -= 2;
    rc.bottom -= 2;
  }
  mw->rcClient = rc;
}

namespace {

// True only when w and each valid host above it are visible; a host that is no longer valid ends
// the walk as if the chain stopped there.
bool VisibleUpHostChain(const Inner_Window *w) {
  for (const Inner_Window *p = w; p; p = Valid(p->host) ? p->host : nullptr)
    if (!fenestra::IsVisible(p)) return false;
  return true;
}

// Undoes what SDL_SetHandleValidate set (the tag and the live-set entry) before the memory is
// released.
void FreeRecord(Inner_Window *w) {
  SDL_ReleaseFontRecord(&w->font);
  if (w->surface) SDL_FreeSurface(w->surface);
  free(w->caption);
  SDL_EmptyClipRect(&w->InvRgn);
  if (w->wndtype == SDL_WNDTYPE_MAIN) SDL_EmptyClipRect(&AsMain(w)->dispRgn);
  w->tag = 0;
  fenestra::TreeChanged();
  fenestra::UnregisterLive(w);
  free(w);
}

// Steps 1-4 of creation, shared by every kind. On a failed SDL_MSG_CREATE
// the partly built window is removed and 0 returned.
HSDLWND FinishCreation(Inner_Window *w, const SDL_Rect &rect) {
  // Created before any message, so the procedure has its surface from SDL_MSG_INIT onward.
  if (w->wndstyle & SDL_WS_PRIVATESURFACE) w->surface = SDL_CreatePrivateSurface(H(w));
  SDL_SendMessage(H(w), SDL_MSG_INIT, 0, 0);
  SDL_SendMessage(H(w), SDL_MSG_SETDATA, 0, reinterpret_cast<SDL_LPARAM>(w->extradata));
  if (SDL_SendMessage(H(w), SDL_MSG_CREATE, reinterpret_cast<SDL_WPARAM>(w->caption),
                      reinterpret_cast<SDL_LPARAM>(w->extradata)) < 0) {
    // Children the procedure made before failing go with it.
    std::vector<Inner_Window *> kids;
    // The children are copied out first, because destroying one unlinks it from w's list and would
    // break a walk over nextsibling.
    for (Inner_Window *c = w->firstchild; c; c = c->nextsibling) kids.push_back(c);
    for (Inner_Window *c : kids)
      if (Valid(c)) SDL_DestoryWindow(H(c));
    SDL_LockDesktop();
    if (w->wndtype == SDL_WNDTYPE_MAIN)
      RemoveLayerMainWindow(static_cast<int>(AsMain(w)->layer), H(w));
    else
      Unlink(w);
    SDL_UnlockDesktop();
    // Queued messages and timers for w are dropped before the record is freed.
    fenestra::PurgeWindowFromQueue(w);
    FreeRecord(w);
    return 0;
  }
  if (w->wndtype == SDL_WNDTYPE_MAIN) {
    SDL_EmptyClipRect(&AsMain(w)->dispRgn);
    AsMain(w)->dispRgn.type = 1;
  }
  // Shown only when w and its hosts are visible. The procedure may destroy the window during
  // SDL_MSG_MOVE or SDL_MSG_SHOWWINDOW, so creation then returns 0.
  if (VisibleUpHostChain(w)) {
    SDL_Rect rc = rect;
    SDL_SendMessage(H(w), SDL_MSG_MOVE, 0, reinterpret_cast<SDL_LPARAM>(&rc));
    if (!Valid(w)) return 0;
    SDL_SendMessage(H(w), SDL_MSG_SHOWWINDOW, 0, 1);
    if (!Valid(w)) return 0;
    w->status |= SDL_WSTATUS_SHOWN;
    SDL_InvalidateRect(H(w), nullptr, TRUE);
  }
  return H(w);
}

// A null rect leaves the zero geometry from calloc.
void SetGeometry(Inner_Window *w, const SDL_Rect *rect) {
  if (!rect) return;
  fenestra::TreeChanged();
  w->x = rect->x;
  w->y = rect->y;
  w->w = rect->w;
  w->h = rect->h;
}

// Narrows to SDL_Rect's 16-bit fields.
SDL_Rect GeometryOf(const Inner_Window *w) {
  return SDL_Rect{static_cast<Sint16>(w->x), static_cast<Sint16>(w->y), static_cast<Uint16>(w->w),
                  static_cast<Uint16>(w->h)};
}

// An unknown class returns null before anything is allocated. The extended style keeps only its
// low 16 bits.
Inner_Window *NewControl(const char *classname, const char *caption, DWORD dwStyle, DWORD dwExStyle,
                         const SDL_Rect *rect, void *extra, int ctrlid) {
  const Inner_WndClass *cls = fenestra::FindWindowClass(classname);
  if (!cls) return nullptr;
  Inner_Window *w = NewWindow(sizeof(Inner_CtrlWindow), SDL_WNDTYPE_CONTROL);
  if (!w) return nullptr;
  w->proc = cls->proc;
  w->hcursor = cls->hCursor;
  w->bkcolor = cls->bkcolor;
  w->fgcolor = cls->fgcolor;
  w->wndstyle = dwStyle;
  w->extrastyle = static_cast<uint16_t>(dwExStyle);
  w->caption = CopyText(caption);
  w->extradata = extra;
  SetGeometry(w, rect);
  AsCtrl(w)->ctrlid = static_cast<DWORD>(ctrlid);
  return w;
}

// Capture is released together with the active window.
void DropInputReferences(Inner_Window *w) {
  SDLMSGQueueData *q = gmsgqueue;
  if (!q) return;
  if (q->hactivewindow == w) {
    q->hactivewindow = nullptr;
    q->bcaptured = FALSE;
  }
  if (q->hmousehover == w) q->hmousehover = nullptr;
}

// Children are closed depth first, before the window itself. next is saved before the recursion,
// and if it is no longer valid afterwards, the remaining siblings are not visited.
void SendCloseToTree(Inner_Window *w) {
  for (Inner_Window *c = w->firstchild; c;) {
    Inner_Window *next = c->nextsibling;
    if (Valid(c)) SendCloseToTree(c);
    c = Valid(next) ? next : nullptr;
  }
  DropInputReferences(w);
  SDL_SendMessage(H(w), SDL_MSG_CLOSE, 0, reinterpret_cast<SDL_LPARAM>(w->extradata));
  // Checked again after the procedure has run, because it can make the window active or hovered
  // again while closing.
  if (Valid(w)) DropInputReferences(w);
}

// Procedures run inside HideWindow and SendCloseToTree can destroy w, hence the Valid checks after
// each.
void CloseSteps(Inner_Window *w) {
  if (fenestra::IsTopmost(w)) RemoveZWindow(H(w));
  if (fenestra::IsVisible(w)) fenestra::HideWindow(w);
  if (!Valid(w)) return;
  if (w->wndtype == SDL_WNDTYPE_MAIN) {
    SDL_LockDesktop();
    RemoveLayerMainWindow(static_cast<int>(AsMain(w)->layer), H(w));
    SDL_EmptyClipRect(&AsMain(w)->dispRgn);
    SDL_UnlockDesktop();
  }
  DropInputReferences(w);
  // Set before SDL_MSG_CLOSE is sent, so a nested SDL_CloseWindow or SDL_DestoryWindow from a
  // procedure skips CloseSteps.
  w->status |= SDL_WSTATUS_CLOSED;
  SendCloseToTree(w);
  if (!Valid(w)) return;
  SDL_LockDesktop();
  Unlink(w);
  SDL_UnlockDesktop();
}

// busy is the nesting count that CallProc keeps, so a window is busy while any of its procedure
// calls, or any descendant's, is on the stack.
bool SubtreeBusy(const Inner_Window *w) {
  if (w->busy > 0) return true;
  for (const Inner_Window *c = w->firstchild; c; c = c->nextsibling)
    if (SubtreeBusy(c)) return true;
  return false;
}

// innerDestoryWindow: SDL_MSG_DESTROY to the window, then its children the
// same way (detached first), then the record.
void InnerDestroy(Inner_Window *w) {
  // Set before SDL_MSG_DESTROY, so a destroy call made from inside the procedure returns at once.
  w->status |= SDL_WSTATUS_DESTROYING;
  SDL_SendMessage(H(w), SDL_MSG_DESTROY, 0, reinterpret_cast<SDL_LPARAM>(w->extradata));
  SDL_LockDesktop();
  // The children are detached under the desktop lock before any is freed, so tree walks never
  // reach a child that is half destroyed.
  Inner_Window *c = w->firstchild;
  w->firstchild = w->lastchild = nullptr;
  fenestra::TreeChanged();
  SDL_UnlockDesktop();
  while (c) {
    Inner_Window *next = c->nextsibling;
    // Links are cleared so that destroying the child does not touch the siblings still waiting in
    // c and next.
    c->parent = c->prevsibling = c->nextsibling = nullptr;
    InnerDestroy(c);
    c = next;
  }
  SDL_LockDesktop();
  RemoveZWindow(H(w));
  if (w->wndtype == SDL_WNDTYPE_MAIN) RemoveLayerMainWindow(static_cast<int>(AsMain(w)->layer), H(w));
  SDL_UnlockDesktop();
  fenestra::PurgeWindowFromQueue(w);
  FreeRecord(w);
}

}  // namespace

namespace fenestra {

bool IsLive(const Inner_Window *w) {
  std::lock_guard<std::mutex> lock(LiveMutex());
  return LiveSet().count(w) != 0;
}

void RegisterLive(Inner_Window *w) {
  std::lock_guard<std::mutex> lock(LiveMutex());
  LiveSet().insert(w);
}

void UnregisterLive(Inner_Window *w) {
  std::lock_guard<std::mutex> lock(LiveMutex());
  LiveSet().erase(w);
}

// Counts nested calls per window around the procedure; SubtreeBusy reads the count to defer
// freeing.
SDL_LRESULT CallProc(Inner_Window *w, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  ++w->busy;
  const SDL_LRESULT r = w->proc(H(w), msgid, wp, lp);
  --w->busy;
  return r;
}

// Starts at child's host, so a window is not its own ancestor. The guard of 4096 steps bounds the
// walk if host links form a cycle, and an invalid host ends it with false.
bool IsHostAncestor(const Inner_Window *ancestor, const Inner_Window *child) {
  if (!ancestor || !Valid(child)) return false;
  int guard = 0;
  for (const Inner_Window *p = child->host; p && guard < 4096; p = p->host, ++guard) {
    if (!Valid(p)) return false;
    if (p == ancestor) return true;
  }
  return false;
}

// Follows parent links only; child itself is not counted.
bool IsParentAncestor(const Inner_Window *ancestor, const Inner_Window *child) {
  if (!ancestor || !Valid(child)) return false;
  for (const Inner_Window *p = child->parent; p; p = p->parent)
    if (p == ancestor) return true;
  return false;
}

}  // namespace fenestra

PANEL_EXTERN_C PANEL_API BOOL SDL_CheckHandleValidate(HSDLWND handle) { return Valid(W(handle)) ? TRUE : FALSE; }

// A null handle is ignored.
PANEL_EXTERN_C PANEL_API void SDL_SetHandleValidate(HSDLWND handle) {
  if (!handle) return;
  W(handle)->tag = SDL_WINDOW_TAG;
  fenestra::RegisterLive(W(handle));
}

/* ---- Creation ------------------------------------------------------------ */

PANEL_EXTERN_C PANEL_API HSDLWND SDL_CreateMainWindowEx(const MAINWINCREATE *c) {
  // Only the upper bound of the layer is checked here.
  if (!c || c->layer >= SDL_LAYER_COUNT) return 0;
  Inner_Window *w = NewWindow(sizeof(Inner_MainWindow), SDL_WNDTYPE_MAIN);
  if (!w) return 0;
  w->wndstyle = c->dwStyle;
  w->extrastyle = c->dwExStyle;
  w->caption = CopyText(c->spCaption);
  w->proc = c->proc;
  w->extradata = c->extradata;
  w->bkcolor = c->bkcolor;
  w->fgcolor = c->fgcolor;
  w->hcursor = c->hcursor;
  if (c->hfont) SDL_CopyFontRecord(&w->font, reinterpret_cast<const Inner_FONT *>(c->hfont));
  // An invalid hosting handle gives a main window without a host.
  w->host = Valid(W(c->hHosting)) ? W(c->hHosting) : nullptr;
  fenestra::TreeChanged();
  w->x = c->x;
  w->y = c->y;
  w->w = c->w;
  w->h = c->h;
  Inner_MainWindow *mw = AsMain(w);
  mw->layer = c->layer;
  mw->dispRgn.type = 1;
  fenestra::ComputeClientRect(mw);
  SDL_LockDesktop();
  // Inserted into its layer before the creation messages; a failed SDL_MSG_CREATE removes it again
  // in FinishCreation.
  InertLayerMainWindow(c->layer, H(w));
  SDL_UnlockDesktop();
  return FinishCreation(w, GeometryOf(w));
}

PANEL_EXTERN_C PANEL_API HSDLWND SDL_CreateMainWindow(const char *title, SDLWNDPROC proc, DWORD wndstyle, int layer,
                                                      const SDL_Rect *rect, void *extra) {
  // A negative layer is rejected here, before it is narrowed to 16 bits.
  if (layer < 0 || layer >= SDL_LAYER_COUNT) return 0;
  MAINWINCREATE c{};
  c.dwStyle = wndstyle;
  c.layer = static_cast<uint16_t>(layer);
  c.spCaption = title;
  c.proc = proc;
  c.extradata = extra;
  if (rect) {
    c.x = rect->x;
    c.y = rect->y;
    c.w = rect->w;
    c.h = rect->h;
  }
  return SDL_CreateMainWindowEx(&c);
}

PANEL_EXTERN_C PANEL_API HSDLWND SDL_CreateDialog(const char *title, SDLWNDPROC proc, DWORD wndstyle, int layer,
                                                  const SDL_Rect *rect, void *extra) {
  // Creates exactly a main window with the same arguments.
  return SDL_CreateMainWindow(title, proc, wndstyle, layer, rect, extra);
}

PANEL_EXTERN_C PANEL_API HSDLWND SDL_CreateControl(const char *classname, const char *caption, DWORD dwStyle,
                                                   DWORD dwExStyle, HSDLWND parent, int ctrlid, const SDL_Rect *rect,
                                                   void *extra) {
  // A null parent is allowed; a non-null parent must be valid.
  if (parent && !Valid(W(parent))) return 0;
  Inner_Window *w = NewControl(classname, caption, dwStyle, dwExStyle, rect, extra, ctrlid);
  if (!w) return 0;
  w->host = W(parent);
  // Topmost controls keep the parent as host but are not placed in its child list.
  if (!fenestra::IsTopmost(w) && parent) {
    SDL_LockDesktop();
    LinkLastChild(W(parent), w);
    SDL_UnlockDesktop();
  }
  return FinishCreation(w, GeometryOf(w));
}

PANEL_EXTERN_C PANEL_API HSDLWND SDL_CreateCtrlWindow(const char *classname, const char *caption, DWORD dwStyle,
                                                      DWORD dwExStyle, HSDLWND host, int ctrlid, const SDL_Rect *rect,
                                                      void *extra) {
  // Never linked as a child; an invalid host handle leaves host null.
  Inner_Window *w = NewControl(classname, caption, dwStyle, dwExStyle, rect, extra, ctrlid);
  if (!w) return 0;
  w->host = Valid(W(host)) ? W(host) : nullptr;
  return FinishCreation(w, GeometryOf(w));
}

PANEL_EXTERN_C PANEL_API HSDLWND SDL_CreateProcWindow(const char *title, SDLWNDPROC proc, DWORD dwStyle,
                                                      DWORD dwExStyle, HSDLWND host, const SDL_Rect *rect,
                                                      void *extra) {
  // Uses the control record size and always gets the topmost style, so it never enters a child
  // list.
  Inner_Window *w = NewWindow(sizeof(Inner_CtrlWindow), SDL_WNDTYPE_PROC);
  if (!w) return 0;
  w->proc = proc;
  w->wndstyle = dwStyle | SDL_WS_TOPMOST;
  w->extrastyle = static_cast<uint16_t>(dwExStyle);
  w->caption = CopyText(title);
  w->extradata = extra;
  w->host = Valid(W(host)) ? W(host) : nullptr;
  w->hcursor = SDL_GetSystemCursor(2);
  SetGeometry(w, rect);
  return FinishCreation(w, GeometryOf(w));
}

/* ---- Destruction --------------------------------------------------------- */

PANEL_EXTERN_C PANEL_API void AddDestoryWindow(HSDLWND win) {
  // The sibling links are reused as queue links, so the window must already be unlinked from its
  // parent, which CloseSteps does. Duplicates are not checked; callers test DESTROYING first.
  Inner_Window *w = W(win);
  if (!w) return;
  w->prevsibling = w->nextsibling = nullptr;
  w->status |= SDL_WSTATUS_DESTROYING;
  if (gDestoryWindowListTail)
    gDestoryWindowListTail->nextsibling = w;
  else
    gDestoryWindowListHead = w;
  gDestoryWindowListTail = w;
}

// Frees the queued windows whose procedures have all returned; the others
// stay queued for a later idle turn.
PANEL_EXTERN_C PANEL_API void CheckDestoryList(void) {
  // The queue is detached before the walk, so windows queued by procedures running inside
  // InnerDestroy start a new list instead of joining this walk.
  Inner_Window *w = gDestoryWindowListHead;
  gDestoryWindowListHead = gDestoryWindowListTail = nullptr;
  Inner_Window *keepHead = nullptr, *keepTail = nullptr;
  while (w) {
    Inner_Window *next = w->nextsibling;
    w->nextsibling = nullptr;
    // Busy windows are kept in their original order.
    if (SubtreeBusy(w)) {
      if (keepTail)
        keepTail->nextsibling = w;
      else
        keepHead = w;
      keepTail = w;
    } else {
      InnerDestroy(w);
    }
    w = next;
  }
  if (keepHead) {
    // Windows queued while freeing go after the ones still in use.
    keepTail->nextsibling = gDestoryWindowListHead;
    if (!gDestoryWindowListHead) gDestoryWindowListTail = keepTail;
    gDestoryWindowListHead = keepHead;
  }
}

// Closing always defers the free to the destroy queue, even when nothing is running.
PANEL_EXTERN_C PANEL_API int SDL_CloseWindow(HSDLWND hwnd) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return -1;
  if (!(w->status & SDL_WSTATUS_CLOSED)) CloseSteps(w);
  if (Valid(w) && !(w->status & SDL_WSTATUS_DESTROYING)) AddDestoryWindow(hwnd);
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_DestoryWindow(HSDLWND hwnd) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return -1;
  if (w->status & SDL_WSTATUS_DESTROYING) return 0;
  if (!(w->status & SDL_WSTATUS_CLOSED)) CloseSteps(w);
  // CloseSteps runs procedures that may have freed w or queued it for destruction already.
  if (!Valid(w) || (w->status & SDL_WSTATUS_DESTROYING)) return 0;
  // A procedure of the window (or of a descendant) is still running, or a
  // modal loop uses it: free it once the loop is idle instead.
  if (SubtreeBusy(w)) {
    AddDestoryWindow(hwnd);
    return 0;
  }
  InnerDestroy(w);
  return 0;
}
