// "playgif": animates a frame list with window timer 1001, honouring the
// GIF disposal methods, optionally only while focused, for a fixed number of
// frames, or one frame per tap.
//
// Owns its frame list, the saved background and the composed picture
// (`tempsurf`, client size, in the drawing surface's format). Every frame
// is composed onto that picture and only the touched rectangle goes to the
// screen, so a repaint shows exactly what the animation showed. "Restore to
// previous" (disposal 3) brings back the pixels that were under the frame
// before it was drawn, whatever frames made them.
#include <cstdlib>
#include <cstring>

#include "windowing/controls/control_internal.h"
#include "windowing/controls/control_pixel.h"
#include "windowing/controls/sdl_gif.h"

namespace {

struct PlayState {
  PLAYGIFCTRLDATA pub;     // first: the documented record
  SDL_Surface *underSaved; // pixels under the shown frame when it restores them
  SDL_Rect underRect;
  bool composed;           // tempsurf shows the current frame
  bool armed;              // timer 1001 pending
};

PlayState *Rec(HSDLWND hwnd) { return static_cast<PlayState *>(SDL_GetWindowAdditionalData2(hwnd)); }
bool Has(HSDLWND hwnd, DWORD style) { return (SDL_GetWindowStyle(hwnd) & style) != 0; }

int DelayMs(PGIFBITMAPELEMENT e) {
  const int d = e ? e->ctrl.delayTime : 0;
  return (d < SDL_GIF_MIN_DELAY ? SDL_GIF_DEFAULT_DELAY : d) * 10;
}

SDL_Rect FrameRect(PGIFBITMAPELEMENT e) {
  SDL_Surface *s = SDL_GetBitmapSurface(e->Bitmap);
  const int w = e->width > 0 ? e->width : (s ? s->w : 0), h = e->height > 0 ? e->height : (s ? s->h : 0);
  return SDL_Rect{static_cast<Sint16>(e->left), static_cast<Sint16>(e->top), static_cast<Uint16>(w),
                  static_cast<Uint16>(h)};
}

// r cut to the surface; false when nothing is left.
bool CutTo(const SDL_Surface *s, SDL_Rect *r) {
  const int l = r->x < 0 ? 0 : r->x, t = r->y < 0 ? 0 : r->y;
  const int rr = r->x + r->w > s->w ? s->w : r->x + r->w, b = r->y + r->h > s->h ? s->h : r->y + r->h;
  if (rr <= l || b <= t) return false;
  *r = SDL_Rect{static_cast<Sint16>(l), static_cast<Sint16>(t), static_cast<Uint16>(rr - l), static_cast<Uint16>(b - t)};
  return true;
}

SDL_Rect Union(const SDL_Rect &a, const SDL_Rect &b) {
  if (a.w == 0 || a.h == 0) return b;
  if (b.w == 0 || b.h == 0) return a;
  const int l = a.x < b.x ? a.x : b.x, t = a.y < b.y ? a.y : b.y;
  const int r = a.x + a.w > b.x + b.w ? a.x + a.w : b.x + b.w, bt = a.y + a.h > b.y + b.h ? a.y + a.h : b.y + b.h;
  return SDL_Rect{static_cast<Sint16>(l), static_cast<Sint16>(t), static_cast<Uint16>(r - l), static_cast<Uint16>(bt - t)};
}

SDL_Surface *SameFormat(const SDL_Surface *like, int w, int h) {
  const SDL_PixelFormat *f = like->format;
  return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
}

// The picture's base under r: the saved background, else the window colour.
void FillBase(HSDLWND hwnd, PlayState *st, SDL_Rect r) {
  SDL_Surface *canvas = st->pub.tempsurf;
  if (!CutTo(canvas, &r)) return;
  SDL_Surface *bk = st->pub.bkimage ? SDL_GetBitmapSurface(st->pub.bkimage) : nullptr;
  if (bk) {
    SDL_Rect src = r, dst = r;
    SDL_BlitSurface(bk, &src, canvas, &dst);
    return;
  }
  const SDL_Color c = SDL_GetWindowBKColor(hwnd);
  SDL_FillRect(canvas, &r, SDL_MapRGB(canvas->format, c.r, c.g, c.b));
}

void DrawFrame(SDL_Surface *canvas, PGIFBITMAPELEMENT e) {
  SDL_Surface *src = SDL_GetBitmapSurface(e->Bitmap);
  if (!src) return;
  SDL_Rect dst = FrameRect(e);
  if (e->ctrl.drawMethod == 1 || (dst.w == src->w && dst.h == src->h)) {
    SDL_BlitSurface(src, nullptr, canvas, &dst);
    return;
  }
  if (dst.w == 0 || dst.h == 0) return;
  // Stretched: converted to the picture's format first (SDL_SoftStretch
  // needs equal formats), keeping the colour key.
  SDL_Surface *conv = SDL_ConvertSurface(src, canvas->format, SDL_SWSURFACE | (src->flags & SDL_SRCCOLORKEY));
  SDL_Surface *tmp = conv ? SameFormat(canvas, dst.w, dst.h) : nullptr;
  if (tmp && SDL_SoftStretch(conv, nullptr, tmp, nullptr) == 0) {
    if (conv->flags & SDL_SRCCOLORKEY) SDL_SetColorKey(tmp, SDL_SRCCOLORKEY, conv->format->colorkey);
    SDL_BlitSurface(tmp, nullptr, canvas, &dst);
  }
  if (tmp) SDL_FreeSurface(tmp);
  if (conv) SDL_FreeSurface(conv);
}

void DropSaved(PlayState *st) {
  if (st->underSaved) SDL_FreeSurface(st->underSaved);
  st->underSaved = nullptr;
}

// Draws e onto the picture, first keeping what it covers when its disposal
// will bring that back.
void Show(PlayState *st, PGIFBITMAPELEMENT e) {
  SDL_Surface *canvas = st->pub.tempsurf;
  DropSaved(st);
  SDL_Rect r = FrameRect(e);
  if (e->ctrl.disposalMethod == 3 && CutTo(canvas, &r)) {
    st->underSaved = SameFormat(canvas, r.w, r.h);
    if (st->underSaved) {
      SDL_Rect src = r;
      SDL_BlitSurface(canvas, &src, st->underSaved, nullptr);
      st->underRect = r;
    }
  }
  DrawFrame(canvas, e);
}

// Applies e's disposal method; returns the rectangle it touched.
SDL_Rect Dispose(HSDLWND hwnd, PlayState *st, PGIFBITMAPELEMENT e) {
  SDL_Surface *canvas = st->pub.tempsurf;
  const SDL_Rect r = FrameRect(e);
  switch (e->ctrl.disposalMethod) {
    case 2:
      FillBase(hwnd, st, r);
      return r;
    case 3:
      if (st->underSaved) {
        SDL_Rect dst = st->underRect;
        SDL_BlitSurface(st->underSaved, nullptr, canvas, &dst);
        DropSaved(st);
      }
      return r;
    case 4: {
      const SDL_Rect all{0, 0, static_cast<Uint16>(canvas->w), static_cast<Uint16>(canvas->h)};
      FillBase(hwnd, st, all);
      return all;
    }
    case 5:
      FillBase(hwnd, st, r);
      if (st->pub.frames->first) {
        Show(st, st->pub.frames->first);
        return Union(r, FrameRect(st->pub.frames->first));
      }
      return r;
    default:
      return SDL_Rect{0, 0, 0, 0};
  }
}

void FreePicture(PlayState *st) {
  DropSaved(st);
  if (st->pub.tempsurf) SDL_FreeSurface(st->pub.tempsurf);
  st->pub.tempsurf = nullptr;
  st->composed = false;
}

// Builds the picture of the current frame from the first one (the frames
// before it drawn and disposed in order). False without a list or memory.
bool Compose(HSDLWND hwnd, PlayState *st, HSDLDC hdc) {
  PGIFBITMAP g = st->pub.frames;
  if (!g || !g->first) return false;
  if (st->composed && st->pub.tempsurf) return true;
  SDL_Rect rc{};
  SDL_GetClientRect(hwnd, &rc);
  const Inner_DC *dc = reinterpret_cast<const Inner_DC *>(hdc);
  if (!dc || !dc->surface || rc.w == 0 || rc.h == 0) return false;
  FreePicture(st);
  st->pub.tempsurf = SameFormat(dc->surface, rc.w, rc.h);
  if (!st->pub.tempsurf) return false;
  if (Has(hwnd, SDL_GIFS_KEEPBACKGROUND) && !st->pub.bkimage && g->current == g->first)
    st->pub.bkimage = SDL_CopyWindowRegion(hwnd, nullptr);
  FillBase(hwnd, st, rc);
  if (!g->current) g->current = g->first;
  for (PGIFBITMAPELEMENT e = g->first;; e = e->next) {
    Show(st, e);
    if (e == g->current || !e->next) break;
    Dispose(hwnd, st, e);
  }
  st->composed = true;
  return true;
}

void BlitPicture(HSDLDC hdc, PlayState *st, SDL_Rect r) {
  Inner_Bitmap pic{st->pub.tempsurf};
  SDL_Rect src = r, dst = r;
  SDL_DrawBitmapPart(hdc, reinterpret_cast<HSDLBITMAP>(&pic), &src, &dst);
}

void Stop(HSDLWND hwnd, PlayState *st) {
  SDL_RemoveWinTimer(hwnd, SDL_GIF_TIMER_ID);
  st->armed = false;
}

void Start(HSDLWND hwnd, PlayState *st) {
  PGIFBITMAP g = st->pub.frames;
  if (!g || !g->first) return;
  if (Has(hwnd, SDL_GIFS_FRAMECOUNT) && st->pub.ifrs >= st->pub.frs) return;
  SDL_SetWinTimer(hwnd, SDL_GIF_TIMER_ID, DelayMs(g->current ? g->current : g->first));
  st->armed = true;
}

// Disposes the current frame, shows the next (the first after the last)
// and puts the touched area on the screen.
void Advance(HSDLWND hwnd, PlayState *st) {
  PGIFBITMAP g = st->pub.frames;
  if (!g || !g->first) return;
  HSDLDC hdc = SDL_GetDC(hwnd);
  if (!hdc) return;
  if (Compose(hwnd, st, hdc)) {
    SDL_Rect dirty = Dispose(hwnd, st, g->current);
    PGIFBITMAPELEMENT next = g->current->next;
    if (!next) {  // a new round starts from the base picture
      next = g->first;
      DropSaved(st);
      dirty = SDL_Rect{0, 0, static_cast<Uint16>(st->pub.tempsurf->w), static_cast<Uint16>(st->pub.tempsurf->h)};
      FillBase(hwnd, st, dirty);
    }
    g->current = next;
    Show(st, next);
    dirty = Union(dirty, FrameRect(next));
    if (CutTo(st->pub.tempsurf, &dirty)) {
      BlitPicture(hdc, st, dirty);
      SDL_UpdateDC(hdc, dirty.x, dirty.y, dirty.w, dirty.h);
    }
  }
  SDL_ReleaseDC(hdc);
}

void OnTimer(HSDLWND hwnd, PlayState *st) {
  st->armed = false;
  Advance(hwnd, st);
  if (Has(hwnd, SDL_GIFS_FRAMECOUNT)) ++st->pub.ifrs;
  Start(hwnd, st);
}

int OnPaint(HSDLWND hwnd, PlayState *st) {
  HSDLDC hdc = SDL_BeginPaint(hwnd);
  if (!hdc) return 0;
  if (Compose(hwnd, st, hdc)) {
    const SDL_Rect all{0, 0, static_cast<Uint16>(st->pub.tempsurf->w), static_cast<Uint16>(st->pub.tempsurf->h)};
    BlitPicture(hdc, st, all);
  }
  SDL_EndPaint(hdc, hwnd);
  const bool wants = Has(hwnd, SDL_GIFS_AUTOPLAY) || Has(hwnd, SDL_GIFS_FOCUSPLAY);
  const bool allowed = !Has(hwnd, SDL_GIFS_FOCUSPLAY) || (st->pub.status & SDL_GIFST_FOCUSED);
  if (wants && allowed && !st->armed) Start(hwnd, st);
  return 0;
}

PGIFBITMAP LoadFrom(HSDLWND hwnd, const PLAYGIFDATA *d) {
  if (d && d->type == SDL_PLAYGIF_FILE) return LoadMutiFrameGifFromFile(d->data);
  if (d && d->type == SDL_PLAYGIF_MEMORY) return LoadMutiFrameGifFromMem(d->data, d->len);
  SDL_Rect rc{};
  SDL_GetClientRect(hwnd, &rc);
  const SDL_Color c = SDL_GetWindowBKColor(hwnd);
  return CreateEmptyGifScreen(rc.w, rc.h, 32, (static_cast<DWORD>(c.r) << 16) | (c.g << 8) | c.b);
}

void Unload(HSDLWND hwnd, PlayState *st) {
  Stop(hwnd, st);
  FreePicture(st);
  if (st->pub.bkimage) SDL_UnLoadBitmap(st->pub.bkimage);
  st->pub.bkimage = 0;
  EbMutiFrameGifClose(st->pub.frames);
  st->pub.frames = nullptr;
}

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT PlayGifControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  PlayState *st = Rec(hwnd);
  if (msgid == SDL_MSG_CREATE) {
    auto *s = static_cast<PlayState *>(calloc(1, sizeof(PlayState)));
    if (!s) return -1;
    s->pub.frames = LoadFrom(hwnd, static_cast<const PLAYGIFDATA *>(SDL_GetWindowAdditionalData(hwnd)));
    SDL_SetWindowAdditionalData2(hwnd, s);
    return 0;
  }
  if (!st) return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
  const int id = SDL_GetDlgCtrlID(hwnd);
  switch (msgid) {
    case SDL_MSG_DESTROY:
      Unload(hwnd, st);
      free(st);
      SDL_SetWindowAdditionalData2(hwnd, nullptr);
      break;
    case SDL_MSG_PAINT:
      return OnPaint(hwnd, st);
    case SDL_MSG_ERASEBKGND:
      return 0;  // the picture covers the client area
    case SDL_MSG_REPAINT:
      SDL_InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case SDL_MSG_WANTKEY:
      return 0;
    case SDL_MSG_TIMER:
      if (static_cast<int>(wp) == SDL_GIF_TIMER_ID) OnTimer(hwnd, st);
      return 0;
    case SDL_MSG_MOVE:
      EbMutiFrameGifRewind(st->pub.frames);
      FreePicture(st);
      SDL_InvalidateRect(hwnd, nullptr, FALSE);
      break;
    case SDL_MSG_MOUSE_LCLICK:
      if (Has(hwnd, SDL_GIFS_TAPSTEP)) {
        Advance(hwnd, st);
        SDL_NotifyParent(hwnd, id, SDL_GIFN_TAPPED);
      }
      return 0;
    case SDL_MSG_SETFOCUS:
      if (Has(hwnd, SDL_GIFS_FOCUSPLAY)) {
        st->pub.status |= SDL_GIFST_FOCUSED;
        Stop(hwnd, st);
        SDL_InvalidateRect(hwnd, nullptr, FALSE);
        SDL_NotifyParent(hwnd, id, SDL_GIFN_SETFOCUS);
      }
      break;
    case SDL_MSG_KILLFOCUS:
      if (Has(hwnd, SDL_GIFS_FOCUSPLAY)) {
        st->pub.status &= ~SDL_GIFST_FOCUSED;
        Stop(hwnd, st);
        SDL_NotifyParent(hwnd, id, SDL_GIFN_KILLFOCUS);
      }
      break;
    case SDL_GIFM_GETDELAYTIME:
      return st->pub.frames ? st->pub.frames->delaytime : 0;
    case SDL_GIFM_START:
      Start(hwnd, st);
      return 0;
    case SDL_GIFM_STOP:
      Stop(hwnd, st);
      return 0;
    case SDL_GIFM_INSERTFRAME:
      st->composed = false;
      return reinterpret_cast<SDL_LRESULT>(EbInsertGIFItem(st->pub.frames, reinterpret_cast<GifElementInfo *>(lp)));
    case SDL_GIFM_PLAYFRAMES:
      if (Has(hwnd, SDL_GIFS_FRAMECOUNT)) {
        st->pub.frs = static_cast<int>(lp);
        st->pub.ifrs = 0;
        Start(hwnd, st);
      }
      return 0;
    case SDL_GIFM_GETFRAMEINDEX:
      return st->pub.frames && st->pub.frames->current ? st->pub.frames->current->index : -1;
    case SDL_GIFM_LOAD:
      Unload(hwnd, st);
      st->pub.frames = LoadFrom(hwnd, reinterpret_cast<const PLAYGIFDATA *>(lp));
      SDL_InvalidateRect(hwnd, nullptr, FALSE);
      return st->pub.frames ? 0 : -1;
    default:
      break;
  }
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
}
