// "ebcheckbox": a check box or a radio button, drawn from the check-mark
// strip (resource bitmap 5: 14 x 14 cells, check box cells 0-3, radio cells
// 4-7: unchecked, unchecked under the pointer, checked, checked under the
// pointer) with its caption to the right.
//
// Owns its record (additional data 2). A tap notifies 0 when it changed the
// state; a radio button checked by a tap unchecks the others of its group
// first, each of them notifying 6. Without the strip a plain box or ring is
// drawn instead.
#include <SDL.h>

#include <cstdlib>

#include "windowing/controls/control_internal.h"

namespace {

EBCHECKBOXDATA *Rec(HSDLWND hwnd) { return static_cast<EBCHECKBOXDATA *>(SDL_GetWindowAdditionalData2(hwnd)); }
bool IsRadio(HSDLWND hwnd) { return (SDL_GetWindowStyle(hwnd) & 0xF) == SDL_BS_RADIO; }
void Notify(HSDLWND hwnd, int code) { SDL_NotifyParent(hwnd, SDL_GetDlgCtrlID(hwnd), code); }
void Repaint(HSDLWND hwnd) { SDL_InvalidateRect(hwnd, nullptr, TRUE); }

// Unchecks one member of the group; > 0 when it was checked.
int UncheckMember(HSDLWND wnd, int ctrlid) {
  if (SDL_SendMessage(wnd, SDL_BM_GETCHECK, 0, 0) != 1) return 0;
  SDL_SendMessage(wnd, SDL_BM_SETSTATE, 0, 0);
  SDL_NotifyParent(wnd, ctrlid, SDL_BN_SETFOCUS);
  return 1;
}

// Returns whether the state changed.
bool SetCheck(HSDLWND hwnd, EBCHECKBOXDATA *rec, bool check) {
  const bool was = (rec->status & SDL_BST_CHECKED) != 0;
  if (was == check) return false;
  if (check && IsRadio(hwnd)) SDL_ExcludeOtherSameControls(hwnd, 0xF, UncheckMember);
  rec->status = check ? (rec->status | SDL_BST_CHECKED) : (rec->status & ~SDL_BST_CHECKED);
  Repaint(hwnd);
  return true;
}

void Tap(HSDLWND hwnd, EBCHECKBOXDATA *rec) {
  const bool check = IsRadio(hwnd) ? true : !(rec->status & SDL_BST_CHECKED);
  if (SetCheck(hwnd, rec, check)) Notify(hwnd, SDL_BN_CLICKED);
}

void DrawSubstitute(HSDLDC hdc, int x, int y, bool radio, bool checked) {
  const DWORD black = fenestra::ElementPixel(hdc, 25);
  if (radio) {
    Inner_DC *dc = reinterpret_cast<Inner_DC *>(hdc);
    const Uint32 pen = dc->curpen.color, brush = dc->curbrush.color;
    dc->curpen.color = black;
    dc->curbrush.color = black;
    SDL_DrawCircle(hdc, x + 6, y + 6, 6);
    if (checked) SDL_FillCircle(hdc, x + 6, y + 6, 0, 3);
    dc->curpen.color = pen;
    dc->curbrush.color = brush;
  } else {
    fenestra::ControlOutline(hdc, x, y, x + 13, y + 13, black);
    if (checked) fenestra::ControlFill(hdc, x + 3, y + 3, x + 10, y + 10, black);
  }
}

int OnPaint(HSDLWND hwnd, EBCHECKBOXDATA *rec) {
  HSDLDC hdc = SDL_BeginPaint(hwnd);
  if (!hdc) return 0;
  SDL_Rect rc{};
  SDL_GetClientRect(hwnd, &rc);
  const char *text = SDL_GetWindowCaption(hwnd);
  HSDLFONT font = SDL_GetWindowFont(hwnd);
  const bool hasText = text && *text;
  const bool room = hasText && rc.w >= SDL_CHECKBOX_CELL + 4;
  const int x = room ? rc.x + 2 : rc.x + (rc.w - SDL_CHECKBOX_CELL) / 2;
  const int y = rc.y + (rc.h - SDL_CHECKBOX_CELL) / 2;
  const bool radio = IsRadio(hwnd), checked = (rec->status & SDL_BST_CHECKED) != 0;
  const int cell = (radio ? 4 : 0) + (checked ? 2 : 0) + ((rec->status & SDL_BST_HOVER) ? 1 : 0);
  HSDLBITMAP strip = SDL_LoadBitmapResource(SDL_RES_CHECKBOX);
  if (strip && SDL_GetBitmapWidth(strip) >= (cell + 1) * SDL_CHECKBOX_CELL) {
    SDL_Rect src{static_cast<Sint16>(cell * SDL_CHECKBOX_CELL), 0, SDL_CHECKBOX_CELL, SDL_CHECKBOX_CELL};
    SDL_Rect dst{static_cast<Sint16>(x), static_cast<Sint16>(y), SDL_CHECKBOX_CELL, SDL_CHECKBOX_CELL};
    SDL_DrawBitmapPart(hdc, strip, &src, &dst);
  } else {
    DrawSubstitute(hdc, x, y, radio, checked);
  }
  if (hasText) {
    const int ty = rc.y + (rc.h - SDL_GetFontPointSize(font)) / 2;
    const DWORD color = (SDL_GetWindowStyle(hwnd) & SDL_WS_DISABLED) ? gSdlPixelColor[7] : gSdlPixelColor[16];
    fenestra::ControlText(hdc, hwnd, x + SDL_CHECKBOX_CELL + 4, ty, text, color);
  }
  SDL_EndPaint(hdc, hwnd);
  return 0;
}

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT EBCheckBoxControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  EBCHECKBOXDATA *rec = Rec(hwnd);
  if (!rec && msgid != SDL_MSG_CREATE) return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
  switch (msgid) {
    case SDL_MSG_CREATE: {
      auto *r = static_cast<EBCHECKBOXDATA *>(calloc(1, sizeof(EBCHECKBOXDATA)));
      if (!r) return -1;
      SDL_SetWindowAdditionalData2(hwnd, r);
      return 0;
    }
    case SDL_MSG_DESTROY:
      free(rec);
      SDL_SetWindowAdditionalData2(hwnd, nullptr);
      break;
    case SDL_MSG_PAINT:
      return OnPaint(hwnd, rec);
    case SDL_MSG_ERASEBKGND:
      return 0;  // transparent: the parent's background stays
    case SDL_MSG_REPAINT:
      Repaint(hwnd);
      return 0;
    case SDL_MSG_WANTKEY:
      return 1;
    case SDL_MSG_MOUSE_ENTER:
      rec->status |= SDL_BST_HOVER;
      Repaint(hwnd);
      break;
    case SDL_MSG_MOUSE_LEAVE:
      rec->status &= ~SDL_BST_HOVER;
      Repaint(hwnd);
      break;
    case SDL_MSG_MOUSE_LEFTUP:
      Tap(hwnd, rec);
      break;
    case SDL_MSG_MOUSE_LDBLCLK:
      if (IsRadio(hwnd)) Notify(hwnd, SDL_BN_RADIODBLCLK);
      break;
    case SDL_MSG_CHAR:
      if (wp == '+' || wp == '=') SetCheck(hwnd, rec, true);
      else if (wp == '-') SetCheck(hwnd, rec, false);
      return 0;
    case SDL_BM_GETCHECK:
      return static_cast<int>(rec->status & SDL_BST_CHECKED);
    case SDL_BM_SETCHECK:
      SetCheck(hwnd, rec, (wp & 1) != 0);
      return 0;
    case SDL_BM_GETSTATE:
      return static_cast<int>(rec->status);
    case SDL_BM_SETSTATE: {  // the state alone, without the group
      const DWORD now = wp ? (rec->status | SDL_BST_CHECKED) : (rec->status & ~SDL_BST_CHECKED);
      if (now != rec->status) {
        rec->status = now;
        Repaint(hwnd);
      }
      return 0;
    }
    case SDL_BM_CLICK:
      Tap(hwnd, rec);
      return 0;
    default:
      break;
  }
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
}
