// Drawing helpers of the gauges, charts and graphs (see gauge_paint.h).
//
// OffscreenDC owns its surface and a device-context record that targets it
// with one clip rectangle covering the whole surface; drawing calls of the
// window system work on it as on any DC. Select calls are not available on
// it (the pen width is set in the record directly, as SetPen does).
#include "widgets/gauges/gauge_paint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "windowing/sdl_screen.h"

namespace gauge {

namespace {
constexpr double kPi = 3.14159265358979323846;
// An HSDLDC handle is the address of an Inner_DC record; OffscreenDC::hdc makes the opposite cast.
Inner_DC *AsDC(HSDLDC hdc) { return reinterpret_cast<Inner_DC *>(hdc); }
}  // namespace

// Bits above the low 24 are dropped and alpha is forced to 0xFF, so 0x12345678 becomes 0xFF345678.
SDL_Color Opaque(uint32_t rgb) { return SDL_MapARGBPixelColor(0xFF000000u | (rgb & 0xFFFFFFu)); }

void Backdrop(HSDLDC hdc, HtmlElement *element) { HostDrawBackground(hdc, element); }

void SetBrush(HSDLDC hdc, uint32_t rgb) { SDL_SetBrushColor(hdc, Opaque(rgb)); }

void SetPen(HSDLDC hdc, uint32_t rgb, int width) {
  SDL_SetPenColor(hdc, Opaque(rgb));
  // The width is written straight into the record and raised to at least 1; a zero handle gets
  // only the colour call.
  if (Inner_DC *dc = AsDC(hdc)) dc->curpen.width = static_cast<int16_t>(std::max(1, width));
}

void Line(HSDLDC hdc, int x0, int y0, int x1, int y1) {
  // The current position is left at (x1, y1).
  SDL_MoveTo(hdc, x0, y0);
  SDL_LineTo(hdc, x1, y1);
}

void FillBox(HSDLDC hdc, int x, int y, int w, int h, uint32_t rgb) {
  if (w <= 0 || h <= 0) return;
  SetBrush(hdc, rgb);
  // The corners are inclusive, so w 10 from x 5 ends at column 14; the DC's brush stays set to rgb
  // afterwards.
  SDL_FillBox(hdc, x, y, x + w - 1, y + h - 1);
}

void FillSectorDeg(HSDLDC hdc, int cx, int cy, int rInner, int rOuter, double cwStart, double cwSweep) {
  // A NaN or non-positive sweep fails this test and draws nothing.
  if (rOuter <= 0 || !(cwSweep > 0)) return;
  // Dial degrees (from 12 o'clock) to the window system's radians (from +x, towards +y).
  const float as = static_cast<float>((cwStart - 90.0) * kPi / 180.0);
  const float ac = static_cast<float>(std::min(cwSweep, 360.0) * kPi / 180.0);
  // Sweeps above 360 are capped to a single turn, and a negative inner radius becomes 0.
  SDL_FillSector(hdc, cx, cy, std::max(0, rInner), rOuter, as, ac);
}

// With hdc 0 the text is rendered into a bitmap only to read its width, so each call still costs a
// bitmap.
int TextWidth(HSDLFONT font, const char *text) { return DrawTextAt(0, font, text, 0, 0, 0, Align::Start, Align::Start); }

int DrawTextAt(HSDLDC hdc, HSDLFONT font, const char *text, uint32_t rgb, int x, int y, Align h, Align v) {
  if (!font || !text || !*text) return 0;
  HSDLBITMAP bmp = SDL_CreateTextBitmap(font, text, Opaque(rgb));
  if (!bmp) return 0;
  const int w = SDL_GetBitmapWidth(bmp), ht = SDL_GetBitmapHeight(bmp);
  if (hdc) {
    // The anchor is the left edge, middle or right edge of the box; a 40-pixel-wide text centred
    // at x 100 starts at 80.
    const int left = h == Align::Start ? x : h == Align::Centre ? x - w / 2 : x - w;
    const int top = v == Align::Start ? y : v == Align::Centre ? y - ht / 2 : y - ht;
    SDL_DrawBitmap(hdc, bmp, left, top, 0, 0);
  }
  // The text bitmap is freed after each call.
  SDL_UnLoadBitmap(bmp);
  return w;
}

/* ---- Off-screen DC ------------------------------------------------------------- */

OffscreenDC::OffscreenDC(int w, int h, bool screenFormat) {
  // Any non-positive size leaves dc_ null, so ok() is false.
  if (w <= 0 || h <= 0) return;
  SDL_Surface *screen = SDL_GetScreenSurface();
  if (screenFormat && screen) {
    const SDL_PixelFormat *f = screen->format;
    // The screen's depth and RGB masks are copied with alpha mask 0; the other branch gives 32-bit
    // pixels with red in bits 16 .. 23.
    surface_ = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, 0);
  } else {
    surface_ = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  }
  if (!surface_) return;
  // calloc zeroes every record field not set below; the record and clip are released with free in
  // the destructor, so they must come from the malloc family.
  dc_ = static_cast<Inner_DC *>(calloc(1, sizeof(Inner_DC)));
  SDL_RECT *clip = static_cast<SDL_RECT *>(malloc(sizeof(SDL_RECT)));
  // On this failure surface_ stays allocated for the destructor to free, while ok() reports false.
  if (!dc_ || !clip) {
    free(dc_);
    free(clip);
    dc_ = nullptr;
    return;
  }
  *clip = SDL_RECT{0, 0, w - 1, h - 1};
  dc_->surface = surface_;
  dc_->clips = clip;
  dc_->clipnum = 1;
  dc_->right = w - 1;
  dc_->bottom = h - 1;
  dc_->bkmode = SDL_BKMODE_TRANSPARENT;
  // A fresh context draws in black with a 1-pixel pen until the caller changes it.
  SetPen(hdc(), 0x000000, 1);
  SetBrush(hdc(), 0x000000);
}

OffscreenDC::~OffscreenDC() {
  if (dc_) {
    free(dc_->clips);
    free(dc_);
  }
  if (surface_) SDL_FreeSurface(surface_);
}

/* ---- Cached picture ------------------------------------------------------------ */

bool CachedPicture::Make(int w, int h, const std::function<void(HSDLDC)> &draw) {
  // Dropping first leaves ready() false if any later step fails.
  Drop();
  // Both surfaces use the fixed 32-bit layout that the pixel loop reads as Uint32 with red in bits
  // 16 .. 23.
  OffscreenDC black(w, h, false), white(w, h, false);
  if (!black.ok() || !white.ok()) return false;
  SDL_FillRect(black.surface(), nullptr, SDL_MapRGB(black.surface()->format, 0, 0, 0));
  SDL_FillRect(white.surface(), nullptr, SDL_MapRGB(white.surface()->format, 255, 255, 255));
  // The function must draw the same thing on both calls; each call gets a fresh context with a
  // black pen and brush.
  draw(black.hdc());
  draw(white.hdc());
  SDL_Surface *out = SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000);
  if (!out) return false;
  SDL_SetAlpha(out, SDL_SRCALPHA, SDL_ALPHA_OPAQUE);
  SDL_LockSurface(black.surface());
  SDL_LockSurface(white.surface());
  SDL_LockSurface(out);
  for (int y = 0; y < h; ++y) {
    const Uint32 *b = reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(black.surface()->pixels) + y * black.surface()->pitch);
    const Uint32 *wt = reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(white.surface()->pixels) + y * white.surface()->pitch);
    Uint32 *o = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(out->pixels) + y * out->pitch);
    for (int x = 0; x < w; ++x) {
      // Over black a pixel is alpha x colour; over white it gains
      // (1 - alpha) x 255. The difference gives alpha, black gives the colour.
      int alphaSum = 0;
      int c0[3];
      for (int k = 0; k < 3; ++k) {
        const int shift = 16 - 8 * k;
        c0[k] = static_cast<int>((b[x] >> shift) & 0xFF);
        const int c1 = static_cast<int>((wt[x] >> shift) & 0xFF);
        // Each channel gives 255 minus (white result - black result). Red at half coverage reads
        // (128, 0, 0) over black and (255, 128, 128) over white, so the channels give 128, 127 and
        // 127.
        alphaSum += 255 - std::clamp(c1 - c0[k], 0, 255);
      }
      // The three estimates are averaged with rounding: (382 + 1) / 3 = 127 for the example, 255
      // for a fully drawn pixel and 0 for an untouched one.
      const int a = (alphaSum + 1) / 3;
      // Untouched pixels become fully transparent, which also avoids dividing by zero below.
      if (a == 0) {
        o[x] = 0;
        continue;
      }
      Uint32 px = static_cast<Uint32>(a) << 24;
      // The black result is premultiplied by alpha, so it is divided back out: 128 * 255 / 127 =
      // 257, capped at 255.
      for (int k = 0; k < 3; ++k) px |= static_cast<Uint32>(std::min(255, c0[k] * 255 / a)) << (16 - 8 * k);
      o[x] = px;
    }
  }
  SDL_UnlockSurface(out);
  SDL_UnlockSurface(white.surface());
  SDL_UnlockSurface(black.surface());
  bitmap_ = SDL_CreateBitmapFromSurface(out);
  // out is freed here only when no bitmap could be made from it.
  if (!bitmap_) SDL_FreeSurface(out);
  return bitmap_ != 0;
}

void CachedPicture::Draw(HSDLDC hdc, int x, int y) const {
  // Nothing is drawn before Make has succeeded.
  if (bitmap_) SDL_DrawBitmap(hdc, bitmap_, x, y, 0, 0);
}

void CachedPicture::Drop() {
  if (bitmap_) SDL_UnLoadBitmap(bitmap_);
  bitmap_ = 0;
}

SDL_Surface *CachedPicture::surface() const { return bitmap_ ? SDL_GetBitmapSurface(bitmap_) : nullptr; }

}  // namespace gauge
