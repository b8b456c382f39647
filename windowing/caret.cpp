// The text caret (see sdl_caret.h).
//
// Owns the caret records and their surfaces. The caret draws on the surface
// its owner lies on (the drawing surface, or a private surface) without the
// desktop lock; a change of the drawing surface asks the loop for a frame
// transfer, so a blink reaches the screen even when no window repaints.
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "windowing/sdl_caret.h"
#include "windowing/sdl_screen.h"
#include "windowing/window_internal.h"

namespace {

CaretBitmap *C(HSDLCARET h) { return reinterpret_cast<CaretBitmap *>(h); }

// Where each caret's enlarge effect saved its background (device rectangle
// of enlargeold), so the next step or a hide puts it back.
std::map<const CaretBitmap *, SDL_Rect> &EnlargeAreas() {
  static std::map<const CaretBitmap *, SDL_Rect> areas;
  return areas;
}

SDL_Surface *Target(const CaretBitmap *c) {
  return fenestra::Valid(c->win) ? fenestra::NearestSurface(c->win) : nullptr;
}

SDL_Surface *NewLike(const SDL_Surface *like, int w, int h) {
  const SDL_PixelFormat *f = like->format;
  return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
}

// The caret's rectangle on its target surface, or false when it does not lie
// wholly inside it (then nothing may be copied to or from it).
bool DeviceRect(const CaretBitmap *c, SDL_Surface *s, int x, int y, int w, int h, SDL_Rect *out) {
  if (!s || w <= 0 || h <= 0) return false;
  int ox = 0, oy = 0;
  fenestra::ScreenOffset(c->win, &ox, &oy);
  const int dx = x + ox, dy = y + oy;
  if (dx < 0 || dy < 0 || dx + w > s->w || dy + h > s->h) return false;
  *out = SDL_Rect{static_cast<Sint16>(dx), static_cast<Sint16>(dy), static_cast<Uint16>(w), static_cast<Uint16>(h)};
  return true;
}

// Row copies between a surface area and a w x h surface of the same format.
void CopyOut(SDL_Surface *s, const SDL_Rect &r, SDL_Surface *to) {
  const int bpp = s->format->BytesPerPixel;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) < 0) return;
  for (int row = 0; row < r.h && row < to->h; ++row)
    memcpy(static_cast<Uint8 *>(to->pixels) + row * to->pitch,
           static_cast<Uint8 *>(s->pixels) + (r.y + row) * s->pitch + r.x * bpp,
           static_cast<size_t>(r.w < to->w ? r.w : to->w) * static_cast<size_t>(bpp));
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

void CopyIn(SDL_Surface *s, const SDL_Rect &r, SDL_Surface *from) {
  const int bpp = s->format->BytesPerPixel;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) < 0) return;
  for (int row = 0; row < r.h && row < from->h; ++row)
    memcpy(static_cast<Uint8 *>(s->pixels) + (r.y + row) * s->pitch + r.x * bpp,
           static_cast<Uint8 *>(from->pixels) + row * from->pitch,
           static_cast<size_t>(r.w < from->w ? r.w : from->w) * static_cast<size_t>(bpp));
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

// Tells the screen that the surface changed in r.
void Changed(SDL_Surface *s, const SDL_Rect &r) {
  if (s == SDL_GetVideoSurface()) SDL_UpdateRect(s, r.x, r.y, r.w, r.h);
  // Drawn outside any DC: the frame transfer copies only reported areas. A
  // private surface reaches the drawing surface when it is copied down.
  if (s == SDL_GetScreenSurface()) {
    SDL_Rect area = r;
    SDL_AddScreenUpdate(&area);
  }
  fenestra::MarkNeedsPaint();  // the loop transfers the drawing surface on its next turn
}

// The drawn bar used without a caret image: for the XOR kind two columns of
// all-ones bits (inverting what is under them) and nothing elsewhere; for the
// opaque kind two black columns on white.
void DrawBar(SDL_Surface *caret, int type) {
  SDL_FillRect(caret, nullptr, type == 0 ? 0 : SDL_MapRGB(caret->format, 255, 255, 255));
  SDL_Rect bar{0, 0, static_cast<Uint16>(caret->w < 2 ? caret->w : 2), static_cast<Uint16>(caret->h)};
  if (type == 0) {
    if (SDL_MUSTLOCK(caret)) SDL_LockSurface(caret);
    const int bpp = caret->format->BytesPerPixel;
    for (int row = 0; row < caret->h; ++row)
      memset(static_cast<Uint8 *>(caret->pixels) + row * caret->pitch, 0xFF, static_cast<size_t>(bar.w * bpp));
    if (SDL_MUSTLOCK(caret)) SDL_UnlockSurface(caret);
  } else {
    SDL_FillRect(caret, &bar, SDL_MapRGB(caret->format, 0, 0, 0));
  }
}

// The caret image in the target's format at w x h: the file stretched, or
// the drawn bar.
SDL_Surface *MakeCaretImage(const SDL_Surface *like, const char *file, int w, int h, int type) {
  SDL_Surface *caret = NewLike(like, w, h);
  if (!caret) return nullptr;
  SDL_Surface *img = file && *file ? IMG_Load(file) : nullptr;
  SDL_Surface *conv = img ? SDL_ConvertSurface(img, caret->format, SDL_SWSURFACE) : nullptr;
  if (img) SDL_FreeSurface(img);
  if (conv) {
    SDL_SetAlpha(conv, 0, 255);
    SDL_FillRect(caret, nullptr, SDL_MapRGB(caret->format, 0, 0, 0));
    if (conv->w == w && conv->h == h)
      SDL_BlitSurface(conv, nullptr, caret, nullptr);
    else
      SDL_SoftStretch(conv, nullptr, caret, nullptr);
    SDL_FreeSurface(conv);
  } else {
    DrawBar(caret, type);
  }
  return caret;
}

void FreeSurfaces(CaretBitmap *c) {
  for (SDL_Surface **s : {&c->caret, &c->normal, &c->enlargeold, &c->xord}) {
    if (*s) SDL_FreeSurface(*s);
    *s = nullptr;
  }
}

// Rebuilds the caret, background and XOR surfaces after a size change.
bool Resize(CaretBitmap *c, SDL_Surface *like, int w, int h) {
  SDL_Surface *caret = NewLike(like, w, h);
  SDL_Surface *normal = NewLike(like, w, h);
  SDL_Surface *xord = c->type == 0 ? NewLike(like, w, h) : nullptr;
  if (!caret || !normal || (c->type == 0 && !xord)) {
    for (SDL_Surface *s : {caret, normal, xord})
      if (s) SDL_FreeSurface(s);
    return false;
  }
  if (c->caret) SDL_SoftStretch(c->caret, nullptr, caret, nullptr);
  for (SDL_Surface **s : {&c->caret, &c->normal, &c->xord})
    if (*s) SDL_FreeSurface(*s);
  c->caret = caret;
  c->normal = normal;
  c->xord = xord;
  c->w = w;
  c->h = h;
  c->nbytes = h * caret->pitch;
  return true;
}

// Puts the image (XOR or opaque) on the surface at the caret's place.
void DrawImage(CaretBitmap *c, SDL_Surface *s, const SDL_Rect &r) {
  if (c->type == 0) {
    CopyIn(s, r, c->xord);
  } else {
    SDL_Rect d = r;
    SDL_BlitSurface(c->caret, nullptr, s, &d);
  }
}

// Saves the background at the current place; false when it is off the surface.
bool Capture(CaretBitmap *c, SDL_Surface *s, SDL_Rect *r) {
  if (!DeviceRect(c, s, c->x, c->y, c->w, c->h, r)) return false;
  CopyOut(s, *r, c->normal);
  if (c->type == 0) {
    const auto *bg = static_cast<const Uint8 *>(c->normal->pixels);
    const auto *im = static_cast<const Uint8 *>(c->caret->pixels);
    auto *out = static_cast<Uint8 *>(c->xord->pixels);
    for (int i = 0; i < c->nbytes; ++i) out[i] = static_cast<Uint8>(bg[i] ^ im[i]);
  }
  return true;
}

// Takes the image off the surface (restoring the background).
void TakeOff(CaretBitmap *c, SDL_Surface *s) {
  SDL_Rect r;
  if (c->fBlink && DeviceRect(c, s, c->x, c->y, c->w, c->h, &r)) {
    CopyIn(s, r, c->normal);
    Changed(s, r);
  }
  c->fBlink = FALSE;
}

void PutOn(CaretBitmap *c, SDL_Surface *s) {
  SDL_Rect r;
  if (!Capture(c, s, &r)) return;
  DrawImage(c, s, r);
  c->fBlink = TRUE;
  Changed(s, r);
}

HSDLCARET Create(HSDLWND wnd, const char *file, int w, int h, int type) {
  Inner_Window *win = fenestra::W(wnd);
  if (!fenestra::Valid(win) || w <= 0 || h <= 0) return 0;
  SDL_Surface *like = fenestra::NearestSurface(win);
  if (!like) return 0;
  auto *c = static_cast<CaretBitmap *>(calloc(1, sizeof(CaretBitmap)));
  if (!c) return 0;
  c->type = type;
  c->win = win;
  c->w = w;
  c->h = h;
  c->caret = MakeCaretImage(like, file, w, h, type);
  c->normal = NewLike(like, w, h);
  c->xord = type == 0 ? NewLike(like, w, h) : nullptr;
  if (!c->caret || !c->normal || (type == 0 && !c->xord)) {
    FreeSurfaces(c);
    free(c);
    return 0;
  }
  c->nbytes = h * c->caret->pitch;
  return reinterpret_cast<HSDLCARET>(c);
}

// Moves (and resizes when w, h differ) the caret.
int Place(CaretBitmap *c, int x, int y, int w, int h) {
  x -= c->hotx;
  y -= c->hoty;
  if (x == c->x && y == c->y && w == c->w && h == c->h) return 1;
  SDL_Surface *s = Target(c);
  SDL_Rect probe;
  if (!DeviceRect(c, s, x, y, w, h, &probe)) return 0;
  const bool on = c->fBlink;
  if (on) TakeOff(c, s);
  if ((w != c->w || h != c->h) && !Resize(c, s, w, h)) return 0;
  c->x = x;
  c->y = y;
  if (on) {
    PutOn(c, s);
  } else {
    SDL_Rect r;
    Capture(c, s, &r);
  }
  return 1;
}

// Puts back the background saved by the enlarge effect and forgets it.
void RestoreEnlarge(CaretBitmap *c, SDL_Surface *s) {
  auto it = EnlargeAreas().find(c);
  if (it != EnlargeAreas().end()) {
    if (c->enlargeold && s && it->second.x + c->enlargeold->w <= s->w && it->second.y + c->enlargeold->h <= s->h) {
      CopyIn(s, it->second, c->enlargeold);
      Changed(s, it->second);
    }
    EnlargeAreas().erase(it);
  }
  if (c->enlargeold) SDL_FreeSurface(c->enlargeold);
  c->enlargeold = nullptr;
}

}  // namespace

PANEL_EXTERN_C PANEL_API HSDLCARET SDL_CreateCaret(HSDLWND wnd, const char *caretfile, int w, int h) {
  return Create(wnd, caretfile, w, h, 0);
}

PANEL_EXTERN_C PANEL_API HSDLCARET SDL_CreateCaretEx(HSDLWND wnd, const char *caretfile, int w, int h, int type) {
  return Create(wnd, caretfile, w, h, type);
}

PANEL_EXTERN_C PANEL_API void SDL_DestoryCaret(HSDLCARET hcaret) {
  CaretBitmap *c = C(hcaret);
  if (!c) return;
  EnlargeAreas().erase(c);
  FreeSurfaces(c);
  free(c);
}

PANEL_EXTERN_C PANEL_API int SDL_SetCaretHotXY(HSDLCARET hcaret, int hx, int hy) {
  CaretBitmap *c = C(hcaret);
  if (!c || c->fShow) return -1;
  c->hotx = static_cast<int16_t>(hx);
  c->hoty = static_cast<int16_t>(hy);
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_GetCaretBitmaps(HSDLCARET hcaret) {
  CaretBitmap *c = C(hcaret);
  if (!c) return -1;
  SDL_Rect r;
  return Capture(c, Target(c), &r) ? 0 : -1;
}

PANEL_EXTERN_C PANEL_API int SDL_ShowCaret(HSDLCARET hcaret) {
  CaretBitmap *c = C(hcaret);
  if (!c || c->fShow) return 0;
  c->fShow = TRUE;
  if (!c->fBlink) PutOn(c, Target(c));
  return 1;
}

PANEL_EXTERN_C PANEL_API int SDL_HideCaret(HSDLCARET hcaret) {
  CaretBitmap *c = C(hcaret);
  if (!c || !c->fShow) return 0;
  c->fShow = FALSE;
  SDL_Surface *s = Target(c);
  RestoreEnlarge(c, s);
  TakeOff(c, s);
  return 1;
}

PANEL_EXTERN_C PANEL_API int SDL_BlinkCaret(HSDLCARET hcaret) {
  CaretBitmap *c = C(hcaret);
  if (!c || c->type != 0 || !c->fShow) return 0;
  SDL_Surface *s = Target(c);
  if (c->fBlink) {
    TakeOff(c, s);
  } else {
    // The image goes back over the background saved when it was taken off:
    // nothing may have painted there while the caret was shown.
    SDL_Rect r;
    if (!DeviceRect(c, s, c->x, c->y, c->w, c->h, &r)) return 0;
    DrawImage(c, s, r);
    c->fBlink = TRUE;
    Changed(s, r);
  }
  return 1;
}

PANEL_EXTERN_C PANEL_API int SDL_SetCaretPosition(HSDLCARET hcaret, int x, int y) {
  CaretBitmap *c = C(hcaret);
  return c ? Place(c, x, y, c->w, c->h) : 0;
}

PANEL_EXTERN_C PANEL_API int SDL_SetCaretPositionEx(HSDLCARET hcaret, int x, int y, int w, int h) {
  CaretBitmap *c = C(hcaret);
  if (!c || w <= 0 || h <= 0) return 0;
  return Place(c, x, y, w, h);
}

PANEL_EXTERN_C PANEL_API int SDL_GetCaretEnlargeOldBitmaps(HSDLCARET hcaret, int x, int y, int w, int h) {
  CaretBitmap *c = C(hcaret);
  if (!c) return -1;
  SDL_Surface *s = Target(c);
  SDL_Rect r;
  if (!DeviceRect(c, s, x, y, w, h, &r)) return -1;
  if (c->enlargeold && (c->enlargeold->w != w || c->enlargeold->h != h)) {
    SDL_FreeSurface(c->enlargeold);
    c->enlargeold = nullptr;
  }
  if (!c->enlargeold) c->enlargeold = NewLike(s, w, h);
  if (!c->enlargeold) return -1;
  CopyOut(s, r, c->enlargeold);
  EnlargeAreas()[c] = r;
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_SetCaretEnlarge(HSDLCARET hcaret, int x, int y, int w, int h, int step) {
  CaretBitmap *c = C(hcaret);
  if (!c) return -1;
  SDL_Surface *s = Target(c);
  if (!s) return -1;
  RestoreEnlarge(c, s);  // what the previous step covered
  if (step < 0) step = 0;
  const int ex = x - step, ey = y - step, ew = w + 2 * step, eh = h + 2 * step;
  if (SDL_GetCaretEnlargeOldBitmaps(hcaret, ex, ey, ew, eh) != 0) return -1;
  SDL_Rect d = EnlargeAreas()[c];
  const SDL_Rect area = d;
  SDL_SoftStretch(c->caret, nullptr, s, &d);
  Changed(s, area);
  return 0;
}
