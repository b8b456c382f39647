// Picture comparison: both pictures are brought to one 32-bit RGB format
// and compared pixel by pixel.
//
// Owns the converted copies for the length of one call.
#include "simulator/image_compare.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "simulator/png_writer.h"

namespace panelsim {

namespace {

// Deleter so a Surface frees its picture when it leaves scope, on every return path of the
// compare.
struct SurfaceFree {
  void operator()(SDL_Surface *s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Copies s into 32-bit 0x00RRGGBB with no alpha mask, or gives null when SDL cannot convert it.
// Both pictures go through it so their pixels compare as plain words.
Surface ToRgb32(SDL_Surface *s) {
  SDL_PixelFormat f{};
  f.BitsPerPixel = 32;
  f.BytesPerPixel = 4;
  f.Rmask = 0x00FF0000;
  f.Gmask = 0x0000FF00;
  f.Bmask = 0x000000FF;
  f.Rshift = 16;
  f.Gshift = 8;
  f.Bshift = 0;
  return Surface(SDL_ConvertSurface(s, &f, SDL_SWSURFACE));
}

// Reference to the pixel at x,y. Rows step by pitch because a row may be padded past w*4 bytes.
// Only valid on the 32-bit copies.
uint32_t &At(SDL_Surface *s, int x, int y) {
  return *reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(s->pixels) + y * s->pitch + x * 4);
}

// Largest of the three channel differences: shifts 0, 8 and 16 cover blue, green and red. For
// example, 0x102030 against 0x0F2035 gives max(1,0,5) = 5.
int ChannelDiff(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return worst;
}

}  // namespace

// In "out/a.b/shot" the last dot comes before the last slash, so ".diff.png" is appended rather
// than cut in at the dot.
std::string DiffFileFor(const std::string &shotFile) {
  const size_t dot = shotFile.rfind('.');
  const size_t slash = shotFile.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return shotFile + ".diff.png";
  return shotFile.substr(0, dot) + ".diff.png";
}

CompareResult CompareWithReference(SDL_Surface *shot, const std::string &reference, const Tolerance &tolerance,
                                   const std::string &diffFile, std::string *error) {
  CompareResult r;
  Surface ref(IMG_Load(reference.c_str()));
  if (!ref) {
    *error = reference + ": cannot read the reference picture (" + IMG_GetError() + ")";
    return r;
  }
  r.loaded = true;
  Surface a = ToRgb32(shot), b = ToRgb32(ref.get());
  if (!a || !b) {
    *error = "no memory to compare pictures";
    r.loaded = false;
    return r;
  }
  // A size mismatch returns with differing still 0, but sameSize false keeps Match false.
  r.sameSize = a->w == b->w && a->h == b->h;
  if (!r.sameSize) {
    *error = reference + ": reference is " + std::to_string(b->w) + "x" + std::to_string(b->h) + ", screen is " +
             std::to_string(a->w) + "x" + std::to_string(a->h);
    return r;
  }
  // The diff starts as a copy of the shot and is repainted in place, pixel by pixel.
  Surface diff = ToRgb32(a.get());
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x) {
      const int d = ChannelDiff(At(a.get(), x, y), At(b.get(), x, y));
      r.worst = std::max(r.worst, d);
      uint32_t &out = At(diff.get(), x, y);
      if (d > tolerance.channel) {
        ++r.differing;
        out = 0xFF0000;
      } else {
        // The sum of the channels over 6 is half their mean: white gives 765/6 = 127.
        const uint32_t p = out, grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 6;  // half-bright grey
        out = (grey << 16) | (grey << 8) | grey;
      }
    }
  // The diff is written only on a mismatch, and a failed write is ignored.
  if (!r.Match(tolerance) && !diffFile.empty()) {
    std::string ignored;
    WriteSurfacePng(diff.get(), diffFile, &ignored);
  }
  return r;
}

}  // namespace panelsim
