// "ebstatic": a text or picture label, or a group box, that never takes
// input beyond an optional click notification.
//
// Owns its record (additional data 2) and, when set, its background bitmap.
// Never changes the bitmap it is given; a bitmap file is loaded for one
// paint and freed again.
#include <cstdlib>

#include "windowing/controls/control_internal.h"

namespace {

// The record is made on SDL_MSG_CREATE and cleared on SDL_MSG_DESTROY, so it is null before
// creation and after destruction. Every message handler below that uses it checks for null first.
EBSTATICCTRL *Rec(HSDLWND hwnd) { return static_cast<EBSTATICCTRL *>(SDL_GetWindowAdditionalData2(hwnd)); }

// Draws the picture stretched to rc. For SDL_SS_BITMAP, data1 is a bitmap handle. For
// SDL_SS_BITMAPFILE, it is a file path that is loaded and unloaded within this one call. A zero
// data1 or a failed load draws nothing.
void DrawPicture(HSDLDC hdc, const SDL_Rect &rc, DWORD style, uintptr_t data1) {
  const DWORD kind = style & SDL_SS_TYPEMASK;
  if (kind == SDL_SS_BITMAP && data1) {
    SDL_DrawBitmap(hdc, data1, rc.x, rc.y, rc.w, rc.h);
  } else if (kind == SDL_SS_BITMAPFILE && data1) {
    HSDLBITMAP b = SDL_LoadBitmapFile(reinterpret_cast<const char *>(data1));
    if (b) {
      SDL_DrawBitmap(hdc, b, rc.x, rc.y, rc.w, rc.h);
      SDL_UnLoadBitmap(b);
    }
  }
}

// Text that fits the width is aligned horizontally by the style (0 left, 1 centred, 2 right). Text
// wider than rc is drawn from the top-left corner of rc unaligned. A missing or empty caption
// draws nothing.
void DrawCaption(HSDLDC hdc, HSDLWND hwnd, const SDL_Rect &rc, DWORD style, DWORD color) {
  const char *text = SDL_GetWindowCaption(hwnd);
  if (!text || !*text) return;
  HSDLFONT font = SDL_GetWindowFont(hwnd);
  const int tw = SDL_GetStringWidth(font, text), th = SDL_GetFontHeight(font);
  SDL_Rect at = rc;
  if (tw <= rc.w) {
    const int alignx = (style & SDL_SS_CENTER) ? 1 : (style & SDL_SS_RIGHT) ? 2 : 0;
    if (style & SDL_SS_GROUPBOX) {
      // A group box caption starts half a font height in from the left edge, past the frame
      // corner.
      at.x = static_cast<Sint16>(at.x + th / 2);
      // The width is clamped at zero, so a box narrower than half a font height gets width 0
      // instead of wrapping the unsigned 16-bit value.
      at.w = static_cast<Uint16>(at.w > th / 2 ? at.w - th / 2 : 0);
      SDL_AlignRect(&at, tw, th, alignx, 0);
    } else {
      SDL_AlignRect(&at, tw, th, alignx, 1);
    }
  }
  fenestra::ControlText(hdc, hwnd, at.x, at.y, text, color);
}

// Paint order is picture or fill first, then the flat outline, then the group frame, then the
// caption on top. The method returns 0 even when SDL_BeginPaint fails.
int OnPaint(HSDLWND hwnd, EBSTATICCTRL *rec) {
  HSDLDC hdc = SDL_BeginPaint(hwnd);
  if (!hdc) return 0;
  SDL_Rect rc{};
  SDL_GetClientRect(hwnd, &rc);
  const DWORD style = SDL_GetWindowStyle(hwnd);
  const DWORD kind = style & SDL_SS_TYPEMASK;
  if (kind == SDL_SS_BITMAP || kind == SDL_SS_BITMAPFILE)
    DrawPicture(hdc, rc, style, rec->data1);
  else if ((style & 0x0060) == SDL_SS_GRAYFILL)
    fenestra::ControlFill(hdc, rc.x, rc.y, rc.x + rc.w - 1, rc.y + rc.h - 1, gSdlPixelColor[8]);
  if ((style & 0x0180) == SDL_SS_FLATFRAME)
    fenestra::ControlOutline(hdc, rc.x, rc.y, rc.x + rc.w - 1, rc.y + rc.h - 1, gSdlPixelColor[7]);
  if (style & SDL_SS_GROUPBOX) {
    const int half = SDL_GetFontHeight(SDL_GetWindowFont(hwnd)) / 2;
    // The group frame starts half a font height down, so the caption drawn after it sits across
    // its top edge.
    DrawFlatControlFrameEx(hdc, hwnd, rc.x, rc.y + half, rc.x + rc.w - 1, rc.y + rc.h - 1, 0, 0, 0);
  }
  // A disabled window draws its caption in palette entry 7 instead of the stored text colour.
  DrawCaption(hdc, hwnd, rc, style, (style & SDL_WS_DISABLED) ? gSdlPixelColor[7] : rec->textcolor);
  SDL_EndPaint(hdc, hwnd);
  return 0;
}

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT EBStaticControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  EBSTATICCTRL *rec = Rec(hwnd);
  switch (msgid) {
    case SDL_MSG_CREATE: {
      // calloc zeroes the record, so bkbmp starts at 0. A failed allocation makes creation return
      // -1.
      auto *r = static_cast<EBSTATICCTRL *>(calloc(1, sizeof(EBSTATICCTRL)));
      if (!r) return -1;
      r->textcolor = gSdlPixelColor[16];
      // Whatever the window carries as additional data at creation becomes the initial picture,
      // read as a handle or a path according to the style.
      r->data1 = reinterpret_cast<uintptr_t>(SDL_GetWindowAdditionalData(hwnd));
      SDL_SetWindowAdditionalData2(hwnd, r);
      return 0;
    }
    case SDL_MSG_DESTROY:
      if (rec) {
        // Only bkbmp is unloaded here; the image in data1 is left to whoever supplied it.
        if (rec->bkbmp) SDL_UnLoadBitmap(rec->bkbmp);
        free(rec);
        // Cleared so that any later message sees a null record and falls through to the default
        // procedure.
        SDL_SetWindowAdditionalData2(hwnd, nullptr);
      }
      break;
    case SDL_MSG_PAINT:
      if (rec) return OnPaint(hwnd, rec);
      break;
    case SDL_MSG_REPAINT:
      SDL_InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case SDL_MSG_MOUSE_LDOWN:
      // The parent is notified only when SDL_SS_NOTIFY is set. After the break, the message still
      // reaches SDL_DefaultControlProc.
      if (SDL_GetWindowStyle(hwnd) & SDL_SS_NOTIFY) SDL_NotifyParent(hwnd, SDL_GetDlgCtrlID(hwnd), SDL_STN_CLICKED);
      break;
    case SDL_MSG_MOUSE_LDBLCLK:
      if (SDL_GetWindowStyle(hwnd) & SDL_SS_NOTIFY) SDL_NotifyParent(hwnd, SDL_GetDlgCtrlID(hwnd), SDL_BN_DBLCLK);
      break;
    case SDL_STM_SETIMAGE:
      if (rec) {
        const uintptr_t old = rec->data1;
        // The previous image is handed back to the caller rather than freed, and the window is
        // invalidated with erase.
        rec->data1 = wp;
        SDL_InvalidateRect(hwnd, nullptr, TRUE);
        return static_cast<SDL_LRESULT>(old);
      }
      return 0;
    case SDL_STM_GETIMAGE:
      return rec ? static_cast<SDL_LRESULT>(rec->data1) : 0;
    case SDL_STM_GETTEXTCOLOR:
      return rec ? static_cast<int>(rec->textcolor) : 0;
    case SDL_STM_SETTEXTCOLOR:
      if (rec) {
        const DWORD old = rec->textcolor;
        rec->textcolor = static_cast<DWORD>(wp);
        // Unlike SDL_STM_SETIMAGE, this invalidates without the erase flag.
        SDL_InvalidateRect(hwnd, nullptr, FALSE);
        return static_cast<int>(old);
      }
      return 0;
    default:
      break;
  }
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
}
