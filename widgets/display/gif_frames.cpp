// Composition of a GIF's frame list into whole pictures (see gif_frames.h).
//
// The picture is composed in a plain ARGB pixel buffer, transparent where
// no frame has drawn, so the widget's own background shows through there.
// Disposal: 0 and 1 leave the frame in place, 2 clears its rectangle to
// transparent, 3 brings back what was under it.
#include "widgets/display/gif_frames.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "windowing/controls/sdl_gif.h"
#include "windowing/sdl_bitmap.h"

namespace display {
namespace {

using Pixels = std::vector<Uint32>;  // 0xAARRGGBB, row after row

struct Canvas {
  int w = 0, h = 0;
  Pixels px;
};

// The logical screen, or the frames' extent when the file gives none.
void CanvasSize(PGIFBITMAP gif, int *w, int *h) {
  *w = gif->screen.Width;
  *h = gif->screen.Height;
  if (*w > 0 && *h > 0) return;
  *w = *h = 0;
  for (PGIFBITMAPELEMENT e = gif->first; e; e = e->next) {
    SDL_Surface *s = SDL_GetBitmapSurface(e->Bitmap);
    if (!s) continue;
    *w = std::max(*w, e->left + s->w);
    *h = std::max(*h, e->top + s->h);
  }
}

// Draws frame e onto the canvas at its position, cut to the canvas.
// Decoded frames are 8-bit with their palette and, for a transparent
// index, a colour key; other surfaces are converted to ARGB first.
void DrawFrame(Canvas *c, PGIFBITMAPELEMENT e) {
  SDL_Surface *s = SDL_GetBitmapSurface(e->Bitmap);
  if (!s) return;
  SDL_Surface *argb = nullptr;
  if (s->format->BytesPerPixel != 1 || !s->format->palette) {
    SDL_PixelFormat f{};
    f.BitsPerPixel = 32;
    f.BytesPerPixel = 4;
    f.Amask = 0xFF000000u;
    f.Rmask = 0x00FF0000u;
    f.Gmask = 0x0000FF00u;
    f.Bmask = 0x000000FFu;
    f.Ashift = 24;
    f.Rshift = 16;
    f.Gshift = 8;
    f.alpha = 255;
    argb = SDL_ConvertSurface(s, &f, SDL_SWSURFACE);
    if (!argb) return;
  }
  SDL_Surface *src = argb ? argb : s;
  const bool keyed = !argb && (s->flags & SDL_SRCCOLORKEY);
  if (SDL_MUSTLOCK(src)) SDL_LockSurface(src);
  for (int y = 0; y < src->h; ++y) {
    const int cy = e->top + y;
    if (cy < 0 || cy >= c->h) continue;
    const Uint8 *row = static_cast<const Uint8 *>(src->pixels) + static_cast<size_t>(y) * src->pitch;
    for (int x = 0; x < src->w; ++x) {
      const int cx = e->left + x;
      if (cx < 0 || cx >= c->w) continue;
      Uint32 v;
      if (argb) {
        memcpy(&v, row + 4 * x, 4);
        if ((v >> 24) == 0) continue;
      } else {
        const Uint8 index = row[x];
        if (keyed && index == s->format->colorkey) continue;
        const SDL_Color &col = s->format->palette->colors[index < s->format->palette->ncolors ? index : 0];
        v = 0xFF000000u | (Uint32(col.r) << 16) | (Uint32(col.g) << 8) | col.b;
      }
      c->px[static_cast<size_t>(cy) * c->w + cx] = v;
    }
  }
  if (SDL_MUSTLOCK(src)) SDL_UnlockSurface(src);
  if (argb) SDL_FreeSurface(argb);
}

void ClearRect(Canvas *c, PGIFBITMAPELEMENT e) {
  SDL_Surface *s = SDL_GetBitmapSurface(e->Bitmap);
  if (!s) return;
  const int l = std::max(0, e->left), t = std::max(0, e->top);
  const int r = std::min(c->w, e->left + s->w), b = std::min(c->h, e->top + s->h);
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) c->px[static_cast<size_t>(y) * c->w + x] = 0;
}

// The canvas as a bitmap that blends by its alpha when drawn.
uintptr_t Snapshot(const Canvas &c) {
  SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, c.w, c.h, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu,
                                        0xFF000000u);
  if (!s) return 0;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  for (int y = 0; y < c.h; ++y)
    memcpy(static_cast<Uint8 *>(s->pixels) + static_cast<size_t>(y) * s->pitch, &c.px[static_cast<size_t>(y) * c.w],
           static_cast<size_t>(c.w) * 4);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  SDL_SetAlpha(s, SDL_SRCALPHA, SDL_ALPHA_OPAQUE);
  const uintptr_t bmp = SDL_CreateBitmapFromSurface(s);
  if (!bmp) SDL_FreeSurface(s);
  return bmp;
}

// Hundredths of a second, as the "playgif" control plays them.
int FrameDelay(PGIFBITMAPELEMENT e) {
  return e->ctrl.delayTime < SDL_GIF_MIN_DELAY ? SDL_GIF_DEFAULT_DELAY : e->ctrl.delayTime;
}

}  // namespace

bool GifFrames::Open(const std::string &path) {
  Close();
  PGIFBITMAP gif = LoadMutiFrameGifFromFile(path.c_str());
  if (!gif) return false;
  Canvas c;
  CanvasSize(gif, &c.w, &c.h);
  if (c.w > 0 && c.h > 0) {
    c.px.assign(static_cast<size_t>(c.w) * c.h, 0);
    for (PGIFBITMAPELEMENT e = gif->first; e; e = e->next) {
      Pixels under;
      if (e->ctrl.disposalMethod == 3) under = c.px;
      DrawFrame(&c, e);
      const uintptr_t bmp = Snapshot(c);
      if (!bmp) break;  // out of memory: the frames so far
      frames_.push_back(Frame{bmp, FrameDelay(e)});
      if (e->ctrl.disposalMethod == 2) ClearRect(&c, e);
      if (e->ctrl.disposalMethod == 3) c.px.swap(under);
    }
  }
  EbMutiFrameGifClose(gif);
  return !frames_.empty();
}

void GifFrames::Close() {
  for (const Frame &f : frames_) SDL_UnLoadBitmap(f.bitmap);
  frames_.clear();
}

}  // namespace display
