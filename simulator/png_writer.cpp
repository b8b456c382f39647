// PNG output of the screen: signature, IHDR, one zlib-compressed IDAT of
// unfiltered RGB rows, IEND.
//
// Owns nothing; reads the surface, writes one file atomically.
#include "simulator/png_writer.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "runtime/platform/seams.h"

namespace panelsim {

namespace {

// Appends v as four big-endian bytes, the order PNG uses for lengths, sizes and CRCs.
void Put32(std::vector<unsigned char> *out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out->push_back(static_cast<unsigned char>(v >> s));
}

// The length counts the data only, and the CRC covers type and data but not the length, which is
// why start is taken after the length is written.
void Chunk(std::vector<unsigned char> *out, const char *type, const std::vector<unsigned char> &data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out->data() + start, static_cast<uInt>(out->size() - start));
  Put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

// Each row is a 0 filter byte followed by 3 bytes per pixel, so an 800x480 screen gives 480 * (1 +
// 2400) = 1,152,480 raw bytes before compression.
int WriteSurfacePng(SDL_Surface *s, const std::string &path, std::string *error) {
  if (!s || s->w <= 0 || s->h <= 0) {
    *error = "no screen to write";
    return -1;
  }
  const int w = s->w, h = s->h, bpp = s->format->BytesPerPixel;
  std::vector<unsigned char> raw;
  raw.reserve(static_cast<size_t>(h) * (1 + 3 * static_cast<size_t>(w)));
  // The surface is locked while its pixels are read when SDL requires it, and unlocked before the
  // compression step's early return can happen.
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // filter: none
    const Uint8 *row = static_cast<const Uint8 *>(s->pixels) + y * s->pitch;
    for (int x = 0; x < w; ++x) {
      Uint32 v = 0;
      const Uint8 *p = row + x * bpp;
      // Reads one raw pixel of any depth; SDL_GetRGB then maps it through the surface's format, so
      // palette and packed formats both end as 8-bit RGB.
      switch (bpp) {
        case 1: v = *p; break;
        case 2: v = *reinterpret_cast<const Uint16 *>(p); break;
        case 4: v = *reinterpret_cast<const Uint32 *>(p); break;
        default: memcpy(&v, p, static_cast<size_t>(bpp)); break;
      }
      Uint8 r, g, b;
      SDL_GetRGB(v, s->format, &r, &g, &b);
      raw.push_back(r);
      raw.push_back(g);
      raw.push_back(b);
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  // compressBound gives the worst-case size; z is trimmed to the real length once compress2 at
  // level 6 succeeds.
  uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> z(zlen);
  if (compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
    *error = "compression failed";
    return -1;
  }
  z.resize(zlen);
  // The fixed eight-byte PNG signature every file must start with.
  std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> ihdr;
  Put32(&ihdr, static_cast<uint32_t>(w));
  Put32(&ihdr, static_cast<uint32_t>(h));
  // Bit depth 8, colour type 2 (truecolour), compression method, filter method and interlace
  // method.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter set, no interlace
  Chunk(&out, "IHDR", ihdr);
  Chunk(&out, "IDAT", z);
  Chunk(&out, "IEND", {});
  if (PanelWriteFileAtomic(path.c_str(), out.data(), out.size()) != 0) {
    *error = "cannot write " + path;
    return -1;
  }
  return 0;
}

}  // namespace panelsim
