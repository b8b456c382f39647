// "bmpbutton": a push button with an optional icon, or a three-state image
// button (normal, pressed and pointer-over side by side in one bitmap).
//
// Owns its record (additional data 2) and the image when the image came
// from a file or from memory (a handle given by the creator stays the
// creator's). Notifies its host: 2 pressed, 0 clicked (released while
// pressed), 3 pointer left, 6 focus gained, 7 focus lost.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "windowing/controls/control_internal.h"

namespace {

// Runs the "bmpbutton" class: each window keeps a zeroed record, made on SDL_MSG_CREATE, with
// status bits, three caption colours and a bitmap handle. Mouse and key messages set or clear the
// pushed and pointer-over bits, notify the host and invalidate the window; painting then reads
// those bits to pick the bitmap cell, or the frame style and caption colour. Until the record
// exists, every message but creation goes straight to the default control procedure.
BMPBUTTONDATA2 *Rec(HSDLWND hwnd) { return static_cast<BMPBUTTONDATA2 *>(SDL_GetWindowAdditionalData2(hwnd)); }
DWORD Kind(HSDLWND hwnd) { return SDL_GetWindowStyle(hwnd) & SDL_BS_KINDMASK; }
DWORD Source(HSDLWND hwnd) { return SDL_GetWindowStyle(hwnd) & SDL_BS_SOURCEMASK; }
bool OwnsImage(HSDLWND hwnd) { return Source(hwnd) == SDL_BS_FILE || Source(hwnd) == SDL_BS_MEMORY; }

void Notify(HSDLWND hwnd, int code) { SDL_NotifyParent(hwnd, SDL_GetDlgCtrlID(hwnd), code); }
void Repaint(HSDLWND hwnd) { SDL_InvalidateRect(hwnd, nullptr, TRUE); }

DWORD TextColor(const BMPBUTTONDATA2 *rec) {
  if (rec->status & SDL_BST_PUSHED) return rec->pstextcolor;
  if (rec->status & SDL_BST_HOVER) return rec->fstextcolor;
  return rec->textcolor;
}

void DrawImageButton(HSDLDC hdc, const SDL_Rect &rc, const BMPBUTTONDATA2 *rec) {
  // The bitmap holds three equal cells, so a 90-pixel-wide bitmap gives 30-pixel cells; the width
  // rounds down, and a bitmap narrower than three pixels draws nothing.
  const int w = SDL_GetBitmapWidth(rec->data) / 3, h = SDL_GetBitmapHeight(rec->data);
  if (w <= 0 || h <= 0) return;
  // Pressed wins over pointer-over: with both bits set the source starts at 1 × w (x = 30 in the
  // example above); pointer-over alone starts at 60.
  const int state = (rec->status & SDL_BST_PUSHED) ? 1 : (rec->status & SDL_BST_HOVER) ? 2 : 0;
  SDL_Rect src{static_cast<Sint16>(state * w), 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
  SDL_Rect dst = rc;
  SDL_DrawBitmapPart(hdc, rec->data, &src, &dst);
}

// Icon and caption laid out by the placement bits.
void DrawContent(HSDLDC hdc, HSDLWND hwnd, const SDL_Rect &rc, const BMPBUTTONDATA2 *rec) {
  const DWORD style = SDL_GetWindowStyle(hwnd);
  const char *text = SDL_GetWindowCaption(hwnd);
  HSDLFONT font = SDL_GetWindowFont(hwnd);
  const int tw = text && *text ? SDL_GetStringWidth(font, text) : 0;
  const int th = text && *text ? SDL_GetFontHeight(font) : 0;
  const int iw = SDL_GetBitmapWidth(rec->data), ih = SDL_GetBitmapHeight(rec->data);
  const bool above = (style & SDL_BS_ICONTOP) != 0;
  // The 4-pixel gap appears only when there are both an icon and a caption; without a caption its
  // width and height count as zero.
  const int gap = iw && tw ? 4 : 0;
  // Side by side, a 16 × 16 icon and a 40 × 12 caption make 16 + 4 + 40 = 60 by 16; stacked, they
  // make 40 by 16 + 4 + 12 = 32.
  const int cw = above ? std::max(iw, tw) : iw + gap + tw;
  const int ch = above ? ih + gap + th : std::max(ih, th);
  const int align = (style & SDL_BS_CENTER) ? 1 : (style & SDL_BS_RIGHT) ? 2 : 0;
  // Inset 4 pixels left and right and 2 top and bottom; a button 8 or fewer pixels wide (or 4
  // high) gets a zero size rather than a wrapped Uint16.
  SDL_Rect box{static_cast<Sint16>(rc.x + 4), static_cast<Sint16>(rc.y + 2),
               static_cast<Uint16>(rc.w > 8 ? rc.w - 8 : 0), static_cast<Uint16>(rc.h > 4 ? rc.h - 4 : 0)};
  // Shrinks the box to the content size, centred vertically; a box already no larger than the
  // content keeps its place and size.
  SDL_AlignRect(&box, cw, ch, align, 1);
  const int shift = (rec->status & SDL_BST_PUSHED) ? 1 : 0;  // pressed content moves with the frame
  if (iw) {
    const int ix = above ? box.x + (cw - iw) / 2 : box.x;
    const int iy = above ? box.y : box.y + (ch - ih) / 2;
    SDL_DrawBitmap(hdc, rec->data, ix + shift, iy + shift, 0, 0);
  }
  if (tw) {
    const int tx = above ? box.x + (cw - tw) / 2 : box.x + iw + gap;
    const int ty = above ? box.y + ih + gap : box.y + (ch - th) / 2;
    fenestra::ControlText(hdc, hwnd, tx + shift, ty + shift, text, TextColor(rec));
  }
}

int OnPaint(HSDLWND hwnd, BMPBUTTONDATA2 *rec) {
  HSDLDC hdc = SDL_BeginPaint(hwnd);
  if (!hdc) return 0;
  SDL_Rect rc{};
  SDL_GetClientRect(hwnd, &rc);
  const DWORD kind = Kind(hwnd);
  if (kind == SDL_BS_IMAGE) {
    DrawImageButton(hdc, rc, rec);
  } else {
    // Only the push kind gets a frame: a zero low nibble gives the sunken frame while pressed, and
    // bit 0x10 fills its inside with element colour 14.
    if (kind == SDL_BS_PUSH)
      Draw3DThickFrameEx(hdc, hwnd, rc.x, rc.y, rc.x + rc.w - 1, rc.y + rc.h - 1,
                         (rec->status & SDL_BST_PUSHED) ? 0x10 : 0x11, gSdlPixelWindowElementColor[14]);
    DrawContent(hdc, hwnd, rc, rec);
  }
  SDL_EndPaint(hdc, hwnd);
  return 0;
}

void Press(HSDLWND hwnd, BMPBUTTONDATA2 *rec) {
  rec->status |= SDL_BST_PUSHED;
  Notify(hwnd, SDL_BN_PUSHED);
  Repaint(hwnd);
}

void Release(HSDLWND hwnd, BMPBUTTONDATA2 *rec) {
  // A release without a prior press sends no click, for example after the pointer left the button.
  if (!(rec->status & SDL_BST_PUSHED)) return;
  rec->status &= ~SDL_BST_PUSHED;
  Notify(hwnd, SDL_BN_CLICKED);
  Repaint(hwnd);
}

bool IsActivationKey(SDL_WPARAM key) { return key == SDLK_SPACE || key == SDLK_RETURN; }

// For file and memory sources the old image is freed before loading the new one from the path, or
// from the buffer of wp bytes, in lp; for other sources lp is stored as the handle and the
// previous one is left to its creator. The stored handle is returned.
HSDLBITMAP ReplaceImage(HSDLWND hwnd, BMPBUTTONDATA2 *rec, SDL_WPARAM wp, SDL_LPARAM lp) {
  const DWORD source = Source(hwnd);
  if (source == SDL_BS_FILE || source == SDL_BS_MEMORY) {
    if (rec->data) SDL_UnLoadBitmap(rec->data);
    rec->data = source == SDL_BS_FILE ? SDL_LoadBitmapFile(reinterpret_cast<const char *>(lp))
                                      : SDL_LoadBitmapFromMem(reinterpret_cast<const void *>(lp), static_cast<int>(wp),
                                                              nullptr);
  } else {
    rec->data = lp;
  }
  Repaint(hwnd);
  return rec->data;
}

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT BmpButtonControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  BMPBUTTONDATA2 *rec = Rec(hwnd);
  if (!rec && msgid != SDL_MSG_CREATE) return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
  switch (msgid) {
    case SDL_MSG_CREATE: {
      auto *r = static_cast<BMPBUTTONDATA2 *>(calloc(1, sizeof(BMPBUTTONDATA2)));
      if (!r) return -1;
      r->textcolor = gSdlPixelColor[16];
      r->fstextcolor = gSdlPixelColor[8];
      r->pstextcolor = gSdlPixelColor[16];
      void *extra = SDL_GetWindowAdditionalData(hwnd);
      // For the memory source nothing is loaded here, so the button has no image until
      // SDL_BM_SETIMAGE; for sources other than file, the additional data itself is taken as the
      // bitmap handle.
      if (Source(hwnd) == SDL_BS_FILE)
        r->data = extra ? SDL_LoadBitmapFile(static_cast<const char *>(extra)) : 0;
      else if (Source(hwnd) != SDL_BS_MEMORY)
        r->data = reinterpret_cast<uintptr_t>(extra);
      SDL_SetWindowAdditionalData2(hwnd, r);
      return 0;
    }
    case SDL_MSG_DESTROY:
      // Only images this control loaded are freed; clearing the record sends any later message to
      // the default procedure.
      if (OwnsImage(hwnd) && rec->data) SDL_UnLoadBitmap(rec->data);
      free(rec);
      SDL_SetWindowAdditionalData2(hwnd, nullptr);
      break;
    case SDL_MSG_PAINT:
      return OnPaint(hwnd, rec);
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
      // Leaving clears the pushed bit too, so letting go outside the button gives no click.
      rec->status &= ~(SDL_BST_HOVER | SDL_BST_PUSHED);
      Repaint(hwnd);
      Notify(hwnd, SDL_BN_LEAVE);
      break;
    case SDL_MSG_MOUSE_LDOWN:
      Press(hwnd, rec);
      break;
    case SDL_MSG_MOUSE_LEFTUP:
      Release(hwnd, rec);
      break;
    case SDL_MSG_KEY_DOWN:
      if (IsActivationKey(wp)) Press(hwnd, rec);
      break;
    case SDL_MSG_KEY_UP:
      if (IsActivationKey(wp)) Release(hwnd, rec);
      break;
    case SDL_MSG_SETFOCUS:
      rec->status |= SDL_BST_FOCUS;
      Notify(hwnd, SDL_BN_SETFOCUS);
      break;
    case SDL_MSG_KILLFOCUS:
      // Losing focus clears every status bit, pushed and pointer-over included, so a key or button
      // still held gives no click on release.
      rec->status = 0;
      Notify(hwnd, SDL_BN_KILLFOCUS);
      Repaint(hwnd);
      break;
    case SDL_BM_GETSTATE:
      return static_cast<int>(rec->status);
    case SDL_BM_SETSTATE: {
      // Nonzero wp sets the pushed bit and zero clears it; no notification is sent, and the window
      // repaints only when the bit changed.
      const DWORD now = wp ? (rec->status | SDL_BST_PUSHED) : (rec->status & ~SDL_BST_PUSHED);
      if (now != rec->status) {
        rec->status = now;
        Repaint(hwnd);
      }
      return 0;
    }
    case SDL_BM_SETTEXTCOLOR: {
      // lp 2 picks the pointer-over colour, 3 the pressed colour and any other value the normal
      // one; the previous value is returned.
      DWORD *slot = lp == 2 ? &rec->fstextcolor : lp == 3 ? &rec->pstextcolor : &rec->textcolor;
      const DWORD old = *slot;
      *slot = static_cast<DWORD>(wp);
      Repaint(hwnd);
      return static_cast<int>(old);
    }
    case SDL_BM_GETTEXTCOLOR:
      // Only the normal caption colour is reported, whatever the state.
      return static_cast<int>(rec->textcolor);
    case SDL_BM_SETIMAGE:
      return static_cast<SDL_LRESULT>(ReplaceImage(hwnd, rec, wp, lp));
    default:
      break;
  }
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
}
