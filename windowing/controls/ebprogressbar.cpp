// "ebprogressbar": a value between a minimum and a maximum shown as blocks
// (or as a continuous bar when blocks would be too thin) inside a sunken
// frame, filled from the left, or from the bottom with SDL_PBS_VERTICAL.
//
// Owns its PROGRESSDATA (additional data 2). The fill always counts from the
// range minimum. A zero step or an empty range draws a fill proportional
// to the position instead of dividing by zero.
#include <cstdlib>
#include <utility>

#include "windowing/controls/control_internal.h"
#include "windowing/controls/control_pixel.h"
#include "windowing/controls/sdl_scrollbar.h"

namespace {

constexpr int kInset = 3;

PROGRESSDATA *Rec(HSDLWND hwnd) { return static_cast<PROGRESSDATA *>(SDL_GetWindowAdditionalData2(hwnd)); }
bool Vertical(HSDLWND hwnd) { return (SDL_GetWindowStyle(hwnd) & SDL_PBS_VERTICAL) != 0; }

int Length(HSDLWND hwnd) {
  SDL_Rect rc{};
  SDL_GetClientRect(hwnd, &rc);
  return Vertical(hwnd) ? rc.h : rc.w;
}

void Layout(HSDLWND hwnd, PROGRESSDATA *rec) {
  const long long range = static_cast<long long>(rec->nMax) - rec->nMin;
  const int inner = Length(hwnd) - 2 * kInset;
  rec->stepw = 0;
  rec->pad = 0;
  if (range <= 2 || inner <= 0) return;
  rec->pad = 2;
  rec->stepw = static_cast<int>(static_cast<long long>(rec->nStepInc) * inner / (range - 2));
  if (rec->stepw <= 3) {
    rec->pad = 0;
    rec->stepw = static_cast<int>(static_cast<long long>(rec->nStepInc) * inner / range);
  }
}

// Pixels of the inner length that the fill covers at a position: whole
// blocks in block mode, proportional when continuous.
int FillEnd(HSDLWND hwnd, const PROGRESSDATA *rec, int pos) {
  const int inner = Length(hwnd) - 2 * kInset;
  const long long range = static_cast<long long>(rec->nMax) - rec->nMin;
  const long long done = static_cast<long long>(pos) - rec->nMin;
  if (inner <= 0 || range <= 0 || done <= 0) return 0;
  long long end;
  if (rec->pad > 0 && rec->nStepInc > 0 && rec->stepw > rec->pad)
    end = done / rec->nStepInc * rec->stepw;
  else
    end = done * inner / range;
  return static_cast<int>(end < inner ? end : inner);
}

// The fill area for [from, to) along the bar, in window coordinates.
void AlongToRect(HSDLWND hwnd, int from, int to, SDL_Rect *r) {
  SDL_Rect rc{};
  SDL_GetClientRect(hwnd, &rc);
  if (Vertical(hwnd)) {
    const int bottom = rc.h - kInset;  // exclusive
    *r = SDL_Rect{kInset, static_cast<Sint16>(bottom - to), static_cast<Uint16>(rc.w > 2 * kInset ? rc.w - 2 * kInset : 0),
                  static_cast<Uint16>(to - from)};
  } else {
    *r = SDL_Rect{static_cast<Sint16>(kInset + from), kInset, static_cast<Uint16>(to - from),
                  static_cast<Uint16>(rc.h > 2 * kInset ? rc.h - 2 * kInset : 0)};
  }
}

void FillAlong(HSDLDC hdc, HSDLWND hwnd, int from, int to, Uint32 pixel) {
  if (to <= from) return;
  SDL_Rect r;
  AlongToRect(hwnd, from, to, &r);
  if (r.w == 0 || r.h == 0) return;
  fenestra::ControlFill(hdc, r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, pixel);
}

int OnPaint(HSDLWND hwnd, PROGRESSDATA *rec) {
  HSDLDC hdc = SDL_BeginPaint(hwnd);
  if (!hdc) return 0;
  const int inner = Length(hwnd) - 2 * kInset;
  const Uint32 bg = fenestra::PixelOf(hdc, SDL_GetWindowBKColor(hwnd));
  const Uint32 fg = fenestra::PixelOf(hdc, SDL_GetWindowFGColor(hwnd));
  const int end = FillEnd(hwnd, rec, rec->nPos);
  FillAlong(hdc, hwnd, 0, inner, bg);
  if (rec->pad > 0 && rec->stepw > rec->pad) {
    for (int at = 0; at + rec->pad < end; at += rec->stepw) {
      const int stop = at + rec->stepw - rec->pad;
      FillAlong(hdc, hwnd, at, stop < end ? stop : end, fg);
    }
  } else {
    FillAlong(hdc, hwnd, 0, end, fg);
  }
  SDL_EndPaint(hdc, hwnd);
  return 0;
}

// The paint DC comes as lp.
int OnErase(HSDLWND hwnd, HSDLDC hdc) {
  if (!hdc) return 0;
  SDL_Rect rc{};
  SDL_GetClientRect(hwnd, &rc);
  Draw3DThickFrameEx(hdc, hwnd, 0, 0, rc.w - 1, rc.h - 1, 0x10, fenestra::PixelOf(hdc, SDL_GetWindowBKColor(hwnd)));
  return 0;
}

int Clamp(HSDLWND hwnd, const PROGRESSDATA *rec, long long pos) {
  const bool notify = (SDL_GetWindowStyle(hwnd) & SDL_PBS_NOTIFY) != 0;
  if (pos > rec->nMax) {
    if (notify) SDL_NotifyParent(hwnd, SDL_GetDlgCtrlID(hwnd), SDL_PBN_REACHMAX);
    return rec->nMax;
  }
  if (pos < rec->nMin) {
    if (notify) SDL_NotifyParent(hwnd, SDL_GetDlgCtrlID(hwnd), SDL_PBN_REACHMIN);
    return rec->nMin;
  }
  return static_cast<int>(pos);
}

// Moves the position and repaints only the strip between the old and the
// new fill end (one block either side for partial blocks).
void MoveBy(HSDLWND hwnd, PROGRESSDATA *rec, long long delta) {
  const int old = rec->nPos;
  rec->nPos = Clamp(hwnd, rec, old + delta);
  int a = FillEnd(hwnd, rec, old), b = FillEnd(hwnd, rec, rec->nPos);
  if (a == b) return;
  if (a > b) std::swap(a, b);
  const int inner = Length(hwnd) - 2 * kInset;
  a = a - rec->stepw > 0 ? a - rec->stepw : 0;
  b = b + rec->stepw < inner ? b + rec->stepw : inner;
  SDL_Rect r;
  AlongToRect(hwnd, a, b, &r);
  SDL_InvalidateRect(hwnd, &r, FALSE);
}

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT EBProgressBarControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp,
                                                              SDL_LPARAM lp) {
  PROGRESSDATA *rec = Rec(hwnd);
  if (msgid == SDL_MSG_CREATE) {
    auto *r = static_cast<PROGRESSDATA *>(calloc(1, sizeof(PROGRESSDATA)));
    if (!r) return -1;
    r->nMax = 100;
    r->nStepInc = 5;
    SDL_SetWindowAdditionalData2(hwnd, r);
    Layout(hwnd, r);
    return 0;
  }
  if (!rec) return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
  const int iwp = static_cast<int>(static_cast<intptr_t>(wp));
  switch (msgid) {
    case SDL_MSG_DESTROY:
      free(rec);
      SDL_SetWindowAdditionalData2(hwnd, nullptr);
      break;
    case SDL_MSG_PAINT:
      return OnPaint(hwnd, rec);
    case SDL_MSG_ERASEBKGND:
      return OnErase(hwnd, static_cast<HSDLDC>(lp));
    case SDL_MSG_MOVE:
      Layout(hwnd, rec);
      SDL_InvalidateRect(hwnd, nullptr, TRUE);
      break;
    case SDL_MSG_REPAINT:
      SDL_InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case SDL_PBM_SETRANGE: {
      const int ilp = static_cast<int>(static_cast<intptr_t>(lp));
      rec->nMin = iwp < ilp ? iwp : ilp;
      rec->nMax = iwp < ilp ? ilp : iwp;
      Layout(hwnd, rec);
      rec->nPos = Clamp(hwnd, rec, rec->nPos);
      SDL_InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case SDL_PBM_SETSTEP:
      rec->nStepInc = iwp;
      Layout(hwnd, rec);
      SDL_InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case SDL_PBM_SETPOS:
      if (iwp != rec->nPos) {
        rec->nPos = Clamp(hwnd, rec, iwp);
        SDL_InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case SDL_PBM_DELTAPOS:
      if (iwp != 0) MoveBy(hwnd, rec, iwp);
      return 0;
    case SDL_PBM_STEPIT:
      MoveBy(hwnd, rec, rec->nStepInc);
      return 0;
    case SDL_PBM_GETPOS:
      return rec->nPos;
    case SDL_PBM_GETRANGE:
      if (wp) *reinterpret_cast<int *>(wp) = rec->nMin;
      if (lp) *reinterpret_cast<int *>(lp) = rec->nMax;
      return 0;
    default:
      break;
  }
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
}
