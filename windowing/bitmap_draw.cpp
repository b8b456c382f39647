// Drawing bitmaps into a DC: whole or in part, scaled to any rectangle,
// through the DC's clip rectangles, and the three-part border stretch; plus
// the coverage masks of character drawing.
//
// A scaled draw maps every destination pixel to one source pixel (nearest,
// source = part origin + offset x part size / destination size), computed
// only over the visible part and copied into a scratch surface of the
// bitmap's own format, which is then blitted like an unscaled draw. So the
// colour key and alpha apply to scaled drawing as to plain drawing, a clip
// edge never shifts the picture, and the bitmap itself is never converted
// or otherwise changed by being drawn.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "windowing/dc_internal.h"
#include "windowing/sdl_bitmap.h"

using fenestra::DC;
using fenestra::ForEachClip;

namespace {

SDL_Surface *Surf(HSDLBITMAP h) { return h ? reinterpret_cast<Inner_Bitmap *>(h)->surface : nullptr; }

inline Uint8 *PixelAt(SDL_Surface *s, int x, int y) {
  return static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
}

SDL_Surface *Scratch(SDL_Surface *s, int w, int h) {
  SDL_PixelFormat *f = s->format;
  SDL_Surface *d = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
  if (!d) return nullptr;
  if (f->palette && d->format->palette) SDL_SetColors(d, f->palette->colors, 0, f->palette->ncolors);
  if (s->flags & SDL_SRCCOLORKEY) SDL_SetColorKey(d, SDL_SRCCOLORKEY, f->colorkey);
  SDL_SetAlpha(d, s->flags & SDL_SRCALPHA, f->alpha);
  return d;
}

// Blits src's rectangle `from` (source coordinates) to target position
// (x, y), cut to one clip rectangle.
void BlitClipped(SDL_Surface *src, SDL_Rect from, SDL_Surface *dst, int x, int y, const SDL_RECT &clip) {
  SDL_Rect saved;
  SDL_GetClipRect(dst, &saved);
  SDL_Rect c{static_cast<Sint16>(clip.left), static_cast<Sint16>(clip.top),
             static_cast<Uint16>(clip.right - clip.left + 1), static_cast<Uint16>(clip.bottom - clip.top + 1)};
  SDL_SetClipRect(dst, &c);
  SDL_Rect to{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
  SDL_UpperBlit(src, &from, dst, &to);
  SDL_SetClipRect(dst, &saved);
}

// Draws part (source coordinates, already inside the bitmap) of s into the
// target rectangle dst (target coordinates). Returns 1 drawn, 0 not.
int DrawScaled(Inner_DC *dc, SDL_Surface *s, const SDL_Rect &part, const SDL_RECT &dst) {
  const int dw = dst.right - dst.left + 1, dh = dst.bottom - dst.top + 1;
  // The visible part of dst: the bounding box of its pieces in the clips.
  SDL_RECT vis{0, 0, -1, -1};
  bool any = false;
  ForEachClip(dc, [&](const SDL_RECT &clip) {
    SDL_RECT piece;
    if (!SDL_IntersectRECT(&piece, &clip, &dst)) return;
    vis = any ? SDL_RECT{std::min(vis.left, piece.left), std::min(vis.top, piece.top),
                         std::max(vis.right, piece.right), std::max(vis.bottom, piece.bottom)}
              : piece;
    any = true;
  });
  if (!any) return 0;

  if (dw == part.w && dh == part.h) {  // same size: a plain blit per clip
    ForEachClip(dc, [&](const SDL_RECT &clip) { BlitClipped(s, part, dc->surface, dst.left, dst.top, clip); });
    return 1;
  }

  const int vw = vis.right - vis.left + 1, vh = vis.bottom - vis.top + 1;
  SDL_Surface *tmp = Scratch(s, vw, vh);
  if (!tmp) return 0;
  const int bpp = s->format->BytesPerPixel;
  SDL_LockSurface(s);
  for (int y = 0; y < vh; ++y) {
    const int sy = part.y + static_cast<int>(static_cast<long long>(vis.top - dst.top + y) * part.h / dh);
    for (int x = 0; x < vw; ++x) {
      const int sx = part.x + static_cast<int>(static_cast<long long>(vis.left - dst.left + x) * part.w / dw);
      memcpy(PixelAt(tmp, x, y), PixelAt(s, sx, sy), static_cast<size_t>(bpp));
    }
  }
  SDL_UnlockSurface(s);
  const SDL_Rect all{0, 0, static_cast<Uint16>(vw), static_cast<Uint16>(vh)};
  ForEachClip(dc, [&](const SDL_RECT &clip) { BlitClipped(tmp, all, dc->surface, vis.left, vis.top, clip); });
  SDL_FreeSurface(tmp);
  return 1;
}

// part in bitmap coordinates into (x, y, w, h) in window coordinates.
int DrawPart(HSDLDC hdc, SDL_Surface *s, const SDL_Rect &part, int x, int y, int w, int h) {
  Inner_DC *dc = DC(hdc);
  if (!dc || !dc->surface) return 0;
  if (part.w <= 0 || part.h <= 0 || w <= 0 || h <= 0) return -1;
  const SDL_RECT dst{dc->orgx + x, dc->orgy + y, dc->orgx + x + w - 1, dc->orgy + y + h - 1};
  return DrawScaled(dc, s, part, dst);
}

}  // namespace

PANEL_EXTERN_C PANEL_API int SDL_DrawBitmap(HSDLDC hdc, HSDLBITMAP hbitmap, int x, int y, int w, int h) {
  SDL_Surface *s = Surf(hbitmap);
  if (!s || s->w <= 0 || s->h <= 0) return -1;
  const SDL_Rect all{0, 0, static_cast<Uint16>(s->w), static_cast<Uint16>(s->h)};
  return DrawPart(hdc, s, all, x, y, w ? w : s->w, h ? h : s->h);
}

PANEL_EXTERN_C PANEL_API int SDL_DrawBitmapPart(HSDLDC hdc, HSDLBITMAP hbitmap, SDL_Rect *src, SDL_Rect *dest) {
  SDL_Surface *s = Surf(hbitmap);
  if (!s || s->w <= 0 || s->h <= 0) return -1;
  int px = 0, py = 0, pw = s->w, ph = s->h;
  if (src) {
    if (src->x < 0 || src->y < 0 || src->x >= s->w || src->y >= s->h) return -1;
    px = src->x;
    py = src->y;
    pw = src->w ? std::min<int>(src->w, s->w - px) : s->w - px;
    ph = src->h ? std::min<int>(src->h, s->h - py) : s->h - py;
  }
  const SDL_Rect part{static_cast<Sint16>(px), static_cast<Sint16>(py), static_cast<Uint16>(pw),
                      static_cast<Uint16>(ph)};
  if (dest) {
    if (dest->w == 0 || dest->h == 0) return -1;
    return DrawPart(hdc, s, part, dest->x, dest->y, dest->w, dest->h);
  }
  return DrawPart(hdc, s, part, px, py, pw, ph);
}

PANEL_EXTERN_C PANEL_API int SDL_DrawBorderBitmap(HSDLDC hdc, HSDLBITMAP hbitmap, SDL_Rect *dest, int bl, int bt,
                                                  int br, int bb, BOOL bhori) {
  SDL_Surface *s = Surf(hbitmap);
  if (!s || !dest) return -1;
  auto part = [](int x, int y, int w, int h) {
    return SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
  };
  if (bhori) {
    if (bl < 0 || br < 0 || bl + br >= s->w) return 0;
    const int mid = dest->w - bl - br;
    if (bl) DrawPart(hdc, s, part(0, 0, bl, s->h), dest->x, dest->y, bl, dest->h);
    if (mid > 0) DrawPart(hdc, s, part(bl, 0, s->w - bl - br, s->h), dest->x + bl, dest->y, mid, dest->h);
    if (br) DrawPart(hdc, s, part(s->w - br, 0, br, s->h), dest->x + dest->w - br, dest->y, br, dest->h);
  } else {
    if (bt < 0 || bb < 0 || bt + bb >= s->h) return 0;
    const int mid = dest->h - bt - bb;
    if (bt) DrawPart(hdc, s, part(0, 0, s->w, bt), dest->x, dest->y, dest->w, bt);
    if (mid > 0) DrawPart(hdc, s, part(0, bt, s->w, s->h - bt - bb), dest->x, dest->y + bt, dest->w, mid);
    if (bb) DrawPart(hdc, s, part(0, s->h - bb, s->w, bb), dest->x, dest->y + dest->h - bb, dest->w, bb);
  }
  return 1;
}

/* ---- Coverage masks ------------------------------------------------------ */

PANEL_EXTERN_C PANEL_API SDLCharBitmap *CreateCharBitmap(int x, int y, int w, int h) {
  if (w < 0 || h < 0) return nullptr;
  auto *cb = static_cast<SDLCharBitmap *>(calloc(1, sizeof(SDLCharBitmap) + static_cast<size_t>(w) * h));
  if (!cb) return nullptr;
  cb->rect = SDL_RECT{x, y, x + w - 1, y + h - 1};
  cb->w = w;
  cb->h = h;
  cb->bits = reinterpret_cast<unsigned char *>(cb + 1);
  return cb;
}

PANEL_EXTERN_C PANEL_API SDLCharBitmap *PrepareCharbitmap(HSDLDC hdc, int x, int y, int w, int h) {
  SDLCharBitmap *cb = CreateCharBitmap(x, y, w, h);
  Inner_DC *dc = DC(hdc);
  if (!cb || !dc) return cb;
  for (int i = 0; i < dc->clipnum; ++i) {
    SDL_RECT r;
    if (!SDL_IntersectRECT(&r, &dc->clips[i], &cb->rect)) continue;
    for (int yy = r.top; yy <= r.bottom; ++yy)
      memset(cb->bits + (yy - y) * w + (r.left - x), 128, static_cast<size_t>(r.right - r.left + 1));
  }
  return cb;
}

// Thin strokes: an inner pixel with bit 1 whose two opposite neighbours
// (type 0 left/right, 1 the diagonal pair, 2 above/below) both lack bit 0
// gets bit 0, decided on the mask as it was before the call.
PANEL_EXTERN_C PANEL_API int MatrixCharBitmap(SDLCharBitmap *cb, int type) {
  if (!cb || cb->w < 3 || cb->h < 3) return 0;
  static const int kOffsets[3][4] = {{-1, 0, 1, 0}, {-1, -1, 1, 1}, {0, -1, 0, 1}};
  if (type < 0 || type > 2) return -1;
  const int *o = kOffsets[type];
  const int w = cb->w;
  unsigned char *before = static_cast<unsigned char *>(malloc(static_cast<size_t>(w) * cb->h));
  if (!before) return -1;
  memcpy(before, cb->bits, static_cast<size_t>(w) * cb->h);
  int changed = 0;
  for (int y = 1; y < cb->h - 1; ++y) {
    for (int x = 1; x < w - 1; ++x) {
      if (!(before[y * w + x] & 2)) continue;
      // Filled in only between two neighbours that both carry bit 0.
      if (!(before[(y + o[1]) * w + x + o[0]] & 1) || !(before[(y + o[3]) * w + x + o[2]] & 1)) continue;
      cb->bits[y * w + x] |= 1;
      ++changed;
    }
  }
  free(before);
  return changed;
}
