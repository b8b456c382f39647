// "ebscrollbar": a horizontal or vertical (SDL_SBS_VERT) scroll bar with an
// arrow button at each end and a thumb between them.
//
// Owns its ScrollBarInfo (additional data 2) and its two arrow children,
// and the arrow images drawn for them when the arrow resource bitmaps are
// missing (redrawn when the bar's thickness changes).
// The thumb arithmetic only runs on a laid-out bar: positive content,
// visible size and step, and a track longer than zero; otherwise the bar
// shows a full thumb and ignores presses, arrows and positions, so no
// division ever sees a zero.
#include <cstddef>
#include <cstdlib>
#include <type_traits>

#include "windowing/controls/control_internal.h"
#include "windowing/controls/control_pixel.h"
#include "windowing/controls/sdl_scrollbar.h"

namespace {

// The record hosts see, followed by what only the bar itself keeps.
struct BarState {
  ScrollBarInfo info;         // first: additional data 2 points at it
  HSDLBITMAP drawnArrows[2];  // stand-ins for missing resources, or 0
  int drawnSize;              // the thickness they were drawn for
};

static_assert(std::is_standard_layout<BarState>::value && offsetof(BarState, info) == 0,
              "the record and the bar's state share one address");

ScrollBarInfo *Rec(HSDLWND hwnd) { return static_cast<ScrollBarInfo *>(SDL_GetWindowAdditionalData2(hwnd)); }
BarState *State(ScrollBarInfo *rec) { return reinterpret_cast<BarState *>(rec); }
bool Vertical(HSDLWND hwnd) { return (SDL_GetWindowStyle(hwnd) & SDL_SBS_VERT) != 0; }
constexpr int kArrowIds[2] = {SDL_IDC_ARROW_FIRST, SDL_IDC_ARROW_SECOND};
int ArrowResource(HSDLWND hwnd, int which) {
  if (Vertical(hwnd)) return which == 0 ? SDL_RES_UPARROW : SDL_RES_DOWNARROW;
  return which == 0 ? SDL_RES_LEFTARROW : SDL_RES_RIGHTARROW;
}

struct Geometry {
  int t;      // thickness: arrow size
  int len;    // bar length
  int track;  // length between the arrows
};

Geometry Measure(HSDLWND hwnd, const ScrollBarInfo *rec) {
  SDL_Rect rc{};
  SDL_GetClientRect(hwnd, &rc);
  Geometry g;
  g.t = Vertical(hwnd) ? rc.w : rc.h;
  g.len = rec->pagesize;
  g.track = g.len - 2 * g.t;
  return g;
}

bool Scrollable(HSDLWND hwnd, const ScrollBarInfo *rec) {
  return rec->lineheight > 0 && rec->contpagesize > 0 && rec->contsize > rec->contpagesize &&
         rec->totalsteps > 1 && Measure(hwnd, rec).track > 0;
}

// Thumb size and step count from range, step and size; back to step 0.
void Recompute(HSDLWND hwnd, ScrollBarInfo *rec) {
  const Geometry g = Measure(hwnd, rec);
  const int track = g.track > 0 ? g.track : 0;
  rec->steps = 0;
  rec->pos = 0;
  if (rec->contsize <= 0 || rec->lineheight <= 0 || rec->contpagesize <= 0) {
    rec->totalsteps = 1;
    rec->cursorsize = track;
    rec->stepheight = static_cast<float>(track);
    return;
  }
  if (rec->contpagesize < rec->contsize) {
    rec->totalsteps = (rec->contsize + rec->lineheight - rec->contpagesize - 1) / rec->lineheight + 1;
    rec->cursorsize = track / rec->totalsteps;
    if (rec->cursorsize < 6) rec->cursorsize = 5;
  } else {
    rec->cursorsize = track;
    rec->totalsteps = 1;
  }
  rec->stepheight = static_cast<float>(track) / static_cast<float>(rec->totalsteps);
}

void Repaint(HSDLWND hwnd) { SDL_InvalidateRect(hwnd, nullptr, TRUE); }

void SetStep(HSDLWND hwnd, ScrollBarInfo *rec, int steps, bool notify) {
  if (steps > rec->totalsteps - 1) steps = rec->totalsteps - 1;
  if (steps < 0) steps = 0;
  rec->steps = steps;
  rec->pos = steps * rec->lineheight;
  Repaint(hwnd);
  if (notify) SDL_NotifyParent(hwnd, SDL_GetDlgCtrlID(hwnd), SDL_SBN_CHANGED);
}

// Thumb rectangle in window coordinates.
SDL_Rect ThumbRect(HSDLWND hwnd, const ScrollBarInfo *rec) {
  const Geometry g = Measure(hwnd, rec);
  const int track = g.track > 0 ? g.track : 0;
  const int total = rec->totalsteps > 0 ? rec->totalsteps : 1;
  const int start = g.t + static_cast<int>(static_cast<long long>(track) * rec->steps / total);
  int size = rec->cursorsize < 20 ? 20 : rec->cursorsize;
  if (start + size > g.len - g.t) size = g.len - g.t - start;  // cut at the far arrow
  if (size < 0) size = 0;
  const int across = g.t > 2 ? g.t - 2 : 0;
  if (Vertical(hwnd))
    return SDL_Rect{1, static_cast<Sint16>(start), static_cast<Uint16>(across), static_cast<Uint16>(size)};
  return SDL_Rect{static_cast<Sint16>(start), 1, static_cast<Uint16>(size), static_cast<Uint16>(across)};
}

int OnPaint(HSDLWND hwnd, ScrollBarInfo *rec) {
  HSDLDC hdc = SDL_BeginPaint(hwnd);
  if (!hdc) return 0;
  SDL_Rect rc{};
  SDL_GetClientRect(hwnd, &rc);
  fenestra::ControlFill(hdc, 0, 0, rc.w - 1, rc.h - 1, fenestra::ElementPixel(hdc, 9));
  fenestra::ControlOutline(hdc, 0, 0, rc.w - 1, rc.h - 1, fenestra::SystemPixel(hdc, 8));
  const SDL_Rect th = ThumbRect(hwnd, rec);
  rec->blockrect = th;
  if (th.w > 0 && th.h > 0) {
    // The thumb, then its one-pixel shadow along the far side and the end.
    const Uint32 c = fenestra::ElementPixel(hdc, 10);
    fenestra::ControlFill(hdc, th.x, th.y, th.x + th.w - 2, th.y + th.h - 2, c);
    fenestra::ControlFill(hdc, th.x + th.w - 1, th.y, th.x + th.w - 1, th.y + th.h - 1, c);
    fenestra::ControlFill(hdc, th.x, th.y + th.h - 1, th.x + th.w - 1, th.y + th.h - 1, c);
  }
  SDL_EndPaint(hdc, hwnd);
  return 0;
}

// Position along the bar of a pointer message's screen position.
int AlongBar(HSDLWND hwnd, SDL_WPARAM wp) {
  int x = static_cast<int>((wp >> 16) & 0xFFFF), y = static_cast<int>(wp & 0xFFFF);
  SDL_ScreenToWindow(hwnd, &x, &y);
  return Vertical(hwnd) ? y : x;
}

void JumpTo(HSDLWND hwnd, ScrollBarInfo *rec, int p) {
  const Geometry g = Measure(hwnd, rec);
  if (g.track <= 0) return;
  int steps = static_cast<int>(static_cast<long long>(rec->totalsteps) * (p - g.t) / g.track);
  if (steps < 0) steps = 0;
  SetStep(hwnd, rec, steps, true);
}

void OnPress(HSDLWND hwnd, ScrollBarInfo *rec, SDL_WPARAM wp) {
  if (!Scrollable(hwnd, rec)) return;
  const int p = AlongBar(hwnd, wp);
  const SDL_Rect th = ThumbRect(hwnd, rec);
  const int start = Vertical(hwnd) ? th.y : th.x, size = Vertical(hwnd) ? th.h : th.w;
  if (p >= start && p < start + size) {
    rec->flags |= SDL_SBF_DRAGGING;
    SDL_SetCapture(hwnd);
    return;
  }
  JumpTo(hwnd, rec, p);
}

void EndDrag(HSDLWND hwnd, ScrollBarInfo *rec) {
  if (!(rec->flags & SDL_SBF_DRAGGING)) return;
  rec->flags &= ~SDL_SBF_DRAGGING;
  SDL_ReleaseCapture(hwnd);
}

// Places the two arrows at the ends (after creation and every resize).
void PlaceArrows(HSDLWND hwnd, const ScrollBarInfo *rec) {
  const Geometry g = Measure(hwnd, rec);
  HSDLWND first = SDL_GetWindowByCtrlID(hwnd, SDL_IDC_ARROW_FIRST);
  HSDLWND second = SDL_GetWindowByCtrlID(hwnd, SDL_IDC_ARROW_SECOND);
  const int far = g.len - g.t > 0 ? g.len - g.t : 0;
  if (first) SDL_MoveWindow(first, 0, 0, g.t, g.t);
  if (second) SDL_MoveWindow(second, Vertical(hwnd) ? 0 : far, Vertical(hwnd) ? far : 0, g.t, g.t);
}

// Arrows without a resource bitmap get drawn ones as thick as the bar;
// after a change of thickness they are drawn anew.
void RedrawMissingArrows(HSDLWND hwnd, BarState *st) {
  const int t = Measure(hwnd, &st->info).t;
  if (t == st->drawnSize) return;
  for (int i = 0; i < 2; ++i) {
    if (!st->drawnArrows[i]) continue;
    const HSDLBITMAP fresh = fenestra::MakeArrowStrip(ArrowResource(hwnd, i), t);
    if (!fresh) continue;  // keep the old one rather than none
    if (HSDLWND arrow = SDL_GetWindowByCtrlID(hwnd, kArrowIds[i])) SDL_SendMessage(arrow, SDL_BM_SETIMAGE, 0, fresh);
    SDL_UnLoadBitmap(st->drawnArrows[i]);
    st->drawnArrows[i] = fresh;
  }
  st->drawnSize = t;
}

void FreeDrawnArrows(HSDLWND hwnd, BarState *st) {
  for (int i = 0; i < 2; ++i) {
    if (!st->drawnArrows[i]) continue;
    if (HSDLWND arrow = SDL_GetWindowByCtrlID(hwnd, kArrowIds[i])) SDL_SendMessage(arrow, SDL_BM_SETIMAGE, 0, 0);
    SDL_UnLoadBitmap(st->drawnArrows[i]);
    st->drawnArrows[i] = 0;
  }
}

int OnCreate(HSDLWND hwnd) {
  auto *st = static_cast<BarState *>(calloc(1, sizeof(BarState)));
  if (!st) return -1;
  ScrollBarInfo *rec = &st->info;
  SDL_SetWindowAdditionalData2(hwnd, rec);
  SDL_Rect rc{};
  SDL_GetClientRect(hwnd, &rc);
  const bool vert = Vertical(hwnd);
  rec->pagesize = vert ? rc.h : rc.w;
  rec->totalsteps = 1;
  const int t = vert ? rc.w : rc.h;
  const SDL_Rect arrow{0, 0, static_cast<Uint16>(t > 0 ? t : 1), static_cast<Uint16>(t > 0 ? t : 1)};
  st->drawnSize = t;
  for (int i = 0; i < 2; ++i) {
    HSDLBITMAP image = SDL_LoadBitmapResource(ArrowResource(hwnd, i));
    if (!image) image = st->drawnArrows[i] = fenestra::MakeArrowStrip(ArrowResource(hwnd, i), t);
    SDL_CreateControl("bmpbutton", "", SDL_WS_VISIBLE | SDL_BS_IMAGE, 0, hwnd, kArrowIds[i], &arrow,
                      reinterpret_cast<void *>(image));
  }
  PlaceArrows(hwnd, rec);
  Recompute(hwnd, rec);
  return 0;
}

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT EBScrollBarControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  ScrollBarInfo *rec = Rec(hwnd);
  if (msgid == SDL_MSG_CREATE) return OnCreate(hwnd);
  if (!rec) return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
  switch (msgid) {
    case SDL_MSG_DESTROY:
      EndDrag(hwnd, rec);
      FreeDrawnArrows(hwnd, State(rec));
      free(State(rec));
      SDL_SetWindowAdditionalData2(hwnd, nullptr);
      break;
    case SDL_MSG_PAINT:
      return OnPaint(hwnd, rec);
    case SDL_MSG_REPAINT:
      Repaint(hwnd);
      return 0;
    case SDL_MSG_MOVE: {
      SDL_Rect rc{};
      SDL_GetClientRect(hwnd, &rc);
      const int len = Vertical(hwnd) ? rc.h : rc.w;
      rec->pagesize = len > 0 ? len : 1;
      PlaceArrows(hwnd, rec);
      RedrawMissingArrows(hwnd, State(rec));
      Recompute(hwnd, rec);
      Repaint(hwnd);
      break;
    }
    case SDL_MSG_MOUSE_LDOWN:
      OnPress(hwnd, rec, wp);
      return 0;
    case SDL_MSG_MOUSE_MOVE:
      if ((rec->flags & SDL_SBF_DRAGGING) && Scrollable(hwnd, rec)) JumpTo(hwnd, rec, AlongBar(hwnd, wp));
      return 0;
    case SDL_MSG_MOUSE_LEFTUP:
    case SDL_MSG_MOUSE_LEAVE:
      EndDrag(hwnd, rec);
      break;
    case SDL_MSG_NOTIFY: {  // arrow clicks
      const int id = static_cast<int>((wp >> 16) & 0xFFFF), code = static_cast<int>(wp & 0xFFFF);
      if (code != SDL_BN_CLICKED || !Scrollable(hwnd, rec)) return 0;
      if (id == SDL_IDC_ARROW_FIRST) SetStep(hwnd, rec, rec->steps - 1, true);
      else if (id == SDL_IDC_ARROW_SECOND) SetStep(hwnd, rec, rec->steps + 1, true);
      return 0;
    }
    case SDL_SBM_SETPOS: {
      if (rec->lineheight <= 0 || rec->contsize <= rec->contpagesize) return 0;
      const long long want = static_cast<long long>(static_cast<intptr_t>(lp)) / rec->lineheight;
      SetStep(hwnd, rec, want > rec->totalsteps ? rec->totalsteps : static_cast<int>(want), false);
      return 0;
    }
    case SDL_SBM_SETRANGE:
      rec->contpagesize = static_cast<int>(wp);
      rec->contsize = static_cast<int>(lp);
      Recompute(hwnd, rec);
      Repaint(hwnd);
      return 0;
    case SDL_SBM_SETLINESTEP:
      rec->lineheight = static_cast<int>(lp);
      Recompute(hwnd, rec);
      Repaint(hwnd);
      return 0;
    case SDL_SBM_ADDCONTENT:
      rec->contsize += static_cast<int>(lp);
      Recompute(hwnd, rec);
      Repaint(hwnd);
      return 0;
    case SDL_SBM_GETINFO: {
      int *out = reinterpret_cast<int *>(wp);
      if (out) {
        out[1] = rec->pos;
        out[6] = rec->steps;
      }
      return 0;
    }
    default:
      break;
  }
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
}
