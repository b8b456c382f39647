// "ebcombox": an "ebedit" with a list box, either always shown under the
// edit (simple) or as a floating drop-down list opened by an arrow button.
//
// Owns its EBCOMBOXDATA (additional data 2) and its children; the floating
// list is a separate top-level window hosted by the combo and destroyed
// with it. Without the arrow resource bitmap the button shows a drawn
// arrow, which the combo owns too. The drop-down goes under the combo when
// it fits there, above it when only that fits, else under it with the
// height that is left. It closes when the focus leaves the combo's parts.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <type_traits>

#include "windowing/controls/control_internal.h"
#include "windowing/controls/sdl_edit.h"
#include "windowing/controls/sdl_listbox.h"
#include "windowing/sdl_screen.h"

namespace {

constexpr int kShow = 1, kHide = 2;  // SDL_ShowWindow

// State bit beside SDL_CBF_DROPPED: the focus is on one of the combo's
// parts (edit, button or list), so focus moving between them is no news
// to the host.
constexpr DWORD kFocusInside = 0x40;

// Posted to the combo itself when one of its parts lost the focus. A part
// hears of its loss before the new window is active (a tap makes the
// tapped window active only after the old one was told), so where the
// focus went is looked at once this message comes round.
constexpr int kMsgFocusMoved = 0xF17F;

// The record, followed by what only the combo itself keeps.
struct ComboState {
  EBCOMBOXDATA data;       // first: additional data 2 points at it
  HSDLBITMAP drawnButton;  // stand-in for a missing arrow resource, or 0
};

static_assert(std::is_standard_layout<ComboState>::value && offsetof(ComboState, data) == 0,
              "the record and the combo's state share one address");

EBCOMBOXDATA *Rec(HSDLWND hwnd) { return static_cast<EBCOMBOXDATA *>(SDL_GetWindowAdditionalData2(hwnd)); }
ComboState *State(EBCOMBOXDATA *r) { return reinterpret_cast<ComboState *>(r); }
bool DropDown(const EBCOMBOXDATA *r) { return r->type == SDL_CBS_DROPDOWNLIST; }

void Notify(HSDLWND hwnd, int code) {
  if (SDL_GetWindowStyle(hwnd) & SDL_CBS_NOTIFY) SDL_NotifyParent(hwnd, SDL_GetDlgCtrlID(hwnd), code);
}

SDL_LRESULT ToList(EBCOMBOXDATA *r, int msg, SDL_WPARAM wp = 0, SDL_LPARAM lp = 0) {
  return r->hlist ? SDL_SendMessage(r->hlist, msg, wp, lp) : SDL_LB_ERR;
}

void SetEditText(EBCOMBOXDATA *r, const char *text) {
  if (r->hedit) SDL_SendMessage(r->hedit, SDL_MSG_SETTEXT, reinterpret_cast<SDL_WPARAM>(text ? text : ""), SDL_EDIT_BUFFERLEN);
}

// Screen rectangle of the drop-down list for a combo at `combo` (screen
// coordinates, inclusive) on a screen screenH high.
SDL_Rect DropRect(const SDL_RECT &combo, int screenH, int dropheight) {
  const int below = screenH - (combo.bottom + 1), above = combo.top;
  const int w = combo.right - combo.left + 1;
  int y = combo.bottom + 1, h = dropheight;
  if (below < dropheight) {
    if (above >= dropheight) y = combo.top - dropheight;
    else h = std::max(1, below);
  }
  return SDL_Rect{static_cast<Sint16>(combo.left), static_cast<Sint16>(y), static_cast<Uint16>(std::max(1, w)),
                  static_cast<Uint16>(h)};
}

bool IsOpen(const EBCOMBOXDATA *r) { return (r->wStateFlags & SDL_CBF_DROPPED) != 0; }

void Open(HSDLWND hwnd, EBCOMBOXDATA *r) {
  if (!DropDown(r) || !r->hlist || IsOpen(r)) return;
  SDL_RECT combo{};
  int sw = 0, sh = 0, bpp = 0;
  if (GetWindowScreenRect(hwnd, &combo) < 0 || SDL_GetScreenInfo(&sw, &sh, &bpp) < 0) return;
  const SDL_Rect at = DropRect(combo, sh, r->dropheight);
  SDL_MoveWindow(r->hlist, at.x, at.y, at.w, at.h);
  SDL_ShowWindow(r->hlist, kShow);
  r->wStateFlags |= SDL_CBF_DROPPED;
  SDL_SetFocus(r->hlist);
}

void Close(HSDLWND hwnd, EBCOMBOXDATA *r, int code) {
  if (!IsOpen(r)) return;
  SDL_ShowWindow(r->hlist, kHide);
  r->wStateFlags &= ~static_cast<DWORD>(SDL_CBF_DROPPED);
  Notify(hwnd, code);
}

// The list's current item becomes the edit text. Typing goes on in the
// edit rather than in the list that is now hidden.
void Choose(HSDLWND hwnd, EBCOMBOXDATA *r) {
  const int i = static_cast<int>(ToList(r, SDL_LB_GETCARETINDEX));
  const char *t = reinterpret_cast<const char *>(ToList(r, SDL_LB_GETTEXT, static_cast<SDL_WPARAM>(i)));
  if (t) SetEditText(r, t);
  Notify(hwnd, SDL_CBN_SELECTED);
  const bool listHadFocus = DropDown(r) && IsOpen(r) && SDL_GetFocus() == r->hlist;
  Close(hwnd, r, SDL_CBN_CLOSEUP);
  if (listHadFocus) SDL_SetFocus(r->hedit);
}

void Step(HSDLWND hwnd, EBCOMBOXDATA *r, int dir) {
  Open(hwnd, r);
  const int count = static_cast<int>(ToList(r, SDL_LB_GETCOUNT));
  if (count <= 0) return;
  int i = static_cast<int>(ToList(r, SDL_LB_GETCARETINDEX)) + dir;
  i = std::max(0, std::min(i, count - 1));
  ToList(r, SDL_LB_SETCURSEL, static_cast<SDL_WPARAM>(i));
}

bool IsPart(const EBCOMBOXDATA *r, HSDLWND w) { return w && (w == r->hedit || w == r->hbuttom || w == r->hlist); }

void PartGotFocus(HSDLWND hwnd, EBCOMBOXDATA *r) {
  if (r->wStateFlags & kFocusInside) return;
  r->wStateFlags |= kFocusInside;
  Notify(hwnd, SDL_CBN_SETFOCUS);
}

void PartLostFocus(HSDLWND hwnd) { SDL_PostMessage(hwnd, kMsgFocusMoved, 0, 0); }

// The focus has settled: if it went elsewhere than the combo's own parts
// the drop-down closes and the host hears that the combo lost the focus.
void CheckFocusLeft(HSDLWND hwnd, EBCOMBOXDATA *r) {
  if (IsPart(r, SDL_GetFocus())) return;
  Close(hwnd, r, SDL_CBN_CLOSEUP);
  if (!(r->wStateFlags & kFocusInside)) return;
  r->wStateFlags &= ~kFocusInside;
  Notify(hwnd, SDL_CBN_KILLFOCUS);
}

void OnChildNotify(HSDLWND hwnd, EBCOMBOXDATA *r, SDL_WPARAM wp) {
  const int id = static_cast<int>((wp >> 16) & 0xFFFF), code = static_cast<int>(wp & 0xFFFF);
  const bool gained = (id == SDL_IDC_CB_EDIT && code == SDL_EN_SETFOCUS) ||
                     (id == SDL_IDC_CB_LIST && code == SDL_LBN_SETFOCUS) ||
                     (id == SDL_IDC_CB_BUTTON && code == SDL_BN_SETFOCUS);
  const bool lost = (id == SDL_IDC_CB_EDIT && code == SDL_EN_KILLFOCUS) ||
                    (id == SDL_IDC_CB_LIST && code == SDL_LBN_KILLFOCUS) ||
                    (id == SDL_IDC_CB_BUTTON && code == SDL_BN_KILLFOCUS);
  if (gained) {
    PartGotFocus(hwnd, r);
  } else if (lost) {
    PartLostFocus(hwnd);
  } else if (id == SDL_IDC_CB_BUTTON && code == SDL_BN_PUSHED) {
    if (IsOpen(r)) Close(hwnd, r, SDL_CBN_CLOSEUP);
    else Open(hwnd, r);
  } else if (id == SDL_IDC_CB_LIST && (code == SDL_LBN_DBLCLK || code == SDL_LBN_ENTER)) {
    Choose(hwnd, r);
  } else if (id == SDL_IDC_CB_LIST && code == SDL_LBN_SELCHANGE && !DropDown(r)) {
    Choose(hwnd, r);
  } else if (id == SDL_IDC_CB_EDIT) {
    switch (code) {
      case SDL_EN_CHANGE: {
        Notify(hwnd, SDL_CBN_EDITCHANGE);
        const char *text = reinterpret_cast<const char *>(SDL_SendMessage(r->hedit, SDL_MSG_GETTEXT, 0, 0));
        if (!text || !*text) break;
        const SDL_LRESULT i = ToList(r, SDL_LB_FINDSTRING, static_cast<SDL_WPARAM>(-1), reinterpret_cast<SDL_LPARAM>(text));
        if (i >= 0) {
          Open(hwnd, r);
          SDL_SetFocus(r->hedit);  // typing goes on in the edit
          ToList(r, SDL_LB_SETCURSEL, static_cast<SDL_WPARAM>(i));
        }
        break;
      }
      case SDL_EN_UPKEY: Step(hwnd, r, -1); break;
      case SDL_EN_DOWNKEY: Step(hwnd, r, 1); break;
      case SDL_EN_ENTER: Notify(hwnd, SDL_CBN_SELECTED); break;
      default: break;
    }
  }
}

int OnCreate(HSDLWND hwnd) {
  auto *st = static_cast<ComboState *>(calloc(1, sizeof(ComboState)));
  if (!st) return -1;
  EBCOMBOXDATA *r = &st->data;
  SDL_SetWindowAdditionalData2(hwnd, r);
  const DWORD style = SDL_GetWindowStyle(hwnd);
  r->type = static_cast<int>(style & SDL_CBS_TYPEMASK);
  SDL_Rect rc{};
  SDL_GetClientRect(hwnd, &rc);
  const int fh = std::max(1, SDL_GetFontHeight(SDL_GetWindowFont(hwnd)));
  const int editH = fh + 3;
  const DWORD listStyle = SDL_WS_VSCROLL | SDL_LBS_NOTIFY | ((style & SDL_CBS_SORT) ? SDL_LBS_SORT : 0);
  const SDL_Color listBk = SDL_MapARGBPixelColor(0xEEEEEE);
  if (DropDown(r)) {
    r->dropheight = SDL_CB_DROPHEIGHT;
    const SDL_Rect er{0, 0, static_cast<Uint16>(std::max(1, rc.w - SDL_CB_BUTTONSIZE)), static_cast<Uint16>(editH)};
    r->hedit = SDL_CreateControl("ebedit", "", SDL_WS_VISIBLE, 0, hwnd, SDL_IDC_CB_EDIT, &er, nullptr);
    const SDL_Rect br{static_cast<Sint16>(std::max(0, rc.w - SDL_CB_BUTTONSIZE)),
                      static_cast<Sint16>((editH - SDL_CB_BUTTONSIZE) / 2), SDL_CB_BUTTONSIZE, SDL_CB_BUTTONSIZE};
    HSDLBITMAP arrow = SDL_LoadBitmapResource(SDL_RES_DOWNARROW);
    if (!arrow) arrow = st->drawnButton = fenestra::MakeArrowStrip(SDL_RES_DOWNARROW, SDL_CB_BUTTONSIZE);
    r->hbuttom = SDL_CreateControl("bmpbutton", "", SDL_WS_VISIBLE | SDL_BS_IMAGE, 0, hwnd, SDL_IDC_CB_BUTTON, &br,
                                   reinterpret_cast<void *>(arrow));
    const SDL_Rect lr{0, 0, static_cast<Uint16>(std::max(1, static_cast<int>(rc.w))),
                      static_cast<Uint16>(r->dropheight)};
    r->hlist = SDL_CreateCtrlWindow("listbox", "", listStyle | SDL_WS_TOPMOST | SDL_WS_THINFRAME, 0, hwnd,
                                    SDL_IDC_CB_LIST, &lr, nullptr);
  } else {
    const SDL_Rect er{0, 0, static_cast<Uint16>(std::max(1, static_cast<int>(rc.w))), static_cast<Uint16>(editH)};
    r->hedit = SDL_CreateControl("ebedit", "", SDL_WS_VISIBLE, 0, hwnd, SDL_IDC_CB_EDIT, &er, nullptr);
    const SDL_Rect lr{0, static_cast<Sint16>(editH), static_cast<Uint16>(std::max(1, static_cast<int>(rc.w))),
                      static_cast<Uint16>(std::max(1, rc.h - editH))};
    r->hlist = SDL_CreateControl("listbox", "", listStyle | SDL_WS_VISIBLE, 0, hwnd, SDL_IDC_CB_LIST, &lr, nullptr);
  }
  if (r->hlist) SDL_SetWindowBKColor(r->hlist, listBk);
  return r->hedit && r->hlist ? 0 : -1;
}

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT EBComboxControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  if (msgid == SDL_MSG_CREATE) return OnCreate(hwnd);
  EBCOMBOXDATA *r = Rec(hwnd);
  if (!r) return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
  switch (msgid) {
    case SDL_MSG_DESTROY:
      if (DropDown(r) && r->hlist) SDL_DestoryWindow(r->hlist);
      if (State(r)->drawnButton) {
        if (HSDLWND b = SDL_GetWindowByCtrlID(hwnd, SDL_IDC_CB_BUTTON)) SDL_SendMessage(b, SDL_BM_SETIMAGE, 0, 0);
        SDL_UnLoadBitmap(State(r)->drawnButton);
      }
      free(State(r));
      SDL_SetWindowAdditionalData2(hwnd, nullptr);
      break;
    case SDL_MSG_MOVE:
      Close(hwnd, r, SDL_CBN_CLOSEUP2);
      break;
    case SDL_MSG_KILLFOCUS:
      Close(hwnd, r, SDL_CBN_CLOSEUP);
      break;
    case kMsgFocusMoved:
      CheckFocusLeft(hwnd, r);
      return 0;
    case SDL_MSG_NOTIFY:
      OnChildNotify(hwnd, r, wp);
      return 0;
    case SDL_MSG_GETTEXT:
    case SDL_MSG_SETTEXT:
    case SDL_MSG_GETTEXTLENGTH:
      return r->hedit ? SDL_SendMessage(r->hedit, msgid, wp, lp) : 0;
    case SDL_CB_ADDSTRING: return ToList(r, SDL_LB_ADDSTRING, wp, lp);
    case SDL_CB_GETCOUNT: return ToList(r, SDL_LB_GETCOUNT);
    case SDL_CB_GETCURSEL: return ToList(r, SDL_LB_GETCURSEL);
    case SDL_CB_INSERTSTRING: return ToList(r, SDL_LB_INSERTSTRING, wp, lp);
    case SDL_CB_RESETCONTENT:
      SetEditText(r, "");
      return ToList(r, SDL_LB_RESETCONTENT);
    case SDL_CB_SETCURSEL: {
      const SDL_LRESULT i = ToList(r, SDL_LB_SETCURSEL, wp);
      if (i >= 0) SetEditText(r, reinterpret_cast<const char *>(ToList(r, SDL_LB_GETTEXT, wp)));
      return i;
    }
    case SDL_CB_GETITEMADDDATA: return ToList(r, SDL_LB_GETITEMADDDATA, wp);
    case SDL_CB_SETITEMADDDATA: return ToList(r, SDL_LB_SETITEMADDDATA, wp, lp);
    case SDL_CB_LOADFILE: return ToList(r, SDL_LB_LOADFILE, wp, lp);
    case SDL_CB_SAVEFILE: return ToList(r, SDL_LB_SAVEFILE, wp, lp);
    default:
      break;
  }
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
}
