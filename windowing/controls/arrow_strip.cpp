// Drawn arrow buttons: the stand-in for a missing arrow resource bitmap.
//
// A strip has the layout "bmpbutton" image buttons draw from: three square
// cells side by side (normal, pressed, pointer-over). Each cell is a plain
// button face with a frame and a filled triangle; the pressed cell has a
// flat dark frame and its triangle one pixel further right and down, so a
// held button looks pushed in. The strip is made in the screen's pixel
// format, so drawing it needs no conversion.
#include "windowing/controls/control_internal.h"
#include "windowing/sdl_screen.h"

namespace {

struct StripColors {
  Uint32 face, light, shadow, arrow;
};

Uint32 Element(const SDL_PixelFormat *f, int index) {
  const DWORD c = gSdlWindowElementColor[index];
  return SDL_MapRGB(const_cast<SDL_PixelFormat *>(f), static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8),
                    static_cast<Uint8>(c));
}

void Fill(SDL_Surface *s, int x, int y, int w, int h, Uint32 pixel) {
  if (w <= 0 || h <= 0) return;
  SDL_Rect r{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
  SDL_FillRect(s, &r, pixel);
}

// The triangle inside the cell at x0: `base` pixels wide at its wide end,
// narrowing by one pixel on each side per line to a one-pixel tip, which
// lies on the side the arrow points to.
void Triangle(SDL_Surface *s, int x0, int size, int dir, int shift, Uint32 pixel) {
  int base = size / 2;
  if (base % 2 == 0) --base;  // odd: the tip is a single pixel
  if (base < 3) return;
  const int lines = (base + 1) / 2;
  const int across0 = (size - base) / 2, along0 = (size - lines) / 2;
  const bool vertical = dir == SDL_RES_UPARROW || dir == SDL_RES_DOWNARROW;
  const bool towardsEnd = dir == SDL_RES_DOWNARROW || dir == SDL_RES_RIGHTARROW;
  for (int k = 0; k < lines; ++k) {  // k = 0: the wide end
    const int along = along0 + (towardsEnd ? k : lines - 1 - k);
    const int from = across0 + k, len = base - 2 * k;
    if (vertical) Fill(s, x0 + from + shift, along + shift, len, 1, pixel);
    else Fill(s, x0 + along + shift, from + shift, 1, len, pixel);
  }
}

void Cell(SDL_Surface *s, int x0, int size, int dir, bool pressed, const StripColors &c) {
  Fill(s, x0, 0, size, size, c.face);
  if (pressed) {
    Fill(s, x0, 0, size, 1, c.shadow);
    Fill(s, x0, size - 1, size, 1, c.shadow);
    Fill(s, x0, 0, 1, size, c.shadow);
    Fill(s, x0 + size - 1, 0, 1, size, c.shadow);
  } else {
    Fill(s, x0, 0, size, 1, c.light);
    Fill(s, x0, 0, 1, size, c.light);
    Fill(s, x0, size - 1, size, 1, c.shadow);
    Fill(s, x0 + size - 1, 0, 1, size, c.shadow);
  }
  Triangle(s, x0, size, dir, pressed ? 1 : 0, c.arrow);
}

}  // namespace

namespace fenestra {

HSDLBITMAP MakeArrowStrip(int dir, int size) {
  if (size <= 0 || dir < SDL_RES_LEFTARROW || dir > SDL_RES_DOWNARROW) return 0;
  const SDL_Surface *screen = SDL_GetScreenSurface();
  const SDL_PixelFormat *f = screen ? screen->format : nullptr;
  SDL_Surface *s = f ? SDL_CreateRGBSurface(SDL_SWSURFACE, 3 * size, size, f->BitsPerPixel, f->Rmask, f->Gmask,
                                            f->Bmask, f->Amask)
                     : SDL_CreateRGBSurface(SDL_SWSURFACE, 3 * size, size, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  if (!s) return 0;
  // Face light grey, highlight white, shadow dark grey, arrow black: the
  // pens of the 3D frames.
  const StripColors c{Element(s->format, 24), Element(s->format, 22), Element(s->format, 23),
                      Element(s->format, 25)};
  Cell(s, 0, size, dir, false, c);
  Cell(s, size, size, dir, true, c);
  Cell(s, 2 * size, size, dir, false, c);
  return SDL_CreateBitmapFromSurface(s);  // takes the surface, also on failure
}

}  // namespace fenestra
