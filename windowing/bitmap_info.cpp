// Image sizes from headers alone (BMP, GIF, JPEG, PNG), without decoding.
//
// Every reader works on an SDL_RWops, reads only what it needs, checks each
// length before using it, and puts the read position back where it found
// it. Never allocates beyond a few bytes on the stack.
#include <SDL_image.h>

#include <cstring>
#include <strings.h>

#include "windowing/sdl_bitmap.h"

namespace {

// Restores the stream position when it goes out of scope.
class KeepPosition {
 public:
  explicit KeepPosition(SDL_RWops *rw) : rw_(rw), pos_(SDL_RWtell(rw)) {}
  ~KeepPosition() { SDL_RWseek(rw_, pos_, RW_SEEK_SET); }
  KeepPosition(const KeepPosition &) = delete;
  KeepPosition &operator=(const KeepPosition &) = delete;

 private:
  SDL_RWops *rw_;
  int pos_;
};

bool ReadExact(SDL_RWops *rw, unsigned char *buf, int n) { return SDL_RWread(rw, buf, 1, n) == n; }
unsigned Le16(const unsigned char *p) { return p[0] | p[1] << 8; }
unsigned Be16(const unsigned char *p) { return p[0] << 8 | p[1]; }
long Le32s(const unsigned char *p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
unsigned long Be32(const unsigned char *p) {
  return static_cast<unsigned long>(p[0]) << 24 | static_cast<unsigned long>(p[1]) << 16 |
         static_cast<unsigned long>(p[2]) << 8 | p[3];
}

void Store(int *width, int *height, long w, long h) {
  if (width) *width = static_cast<int>(w);
  if (height) *height = static_cast<int>(h);
}

enum Format { kUnknown, kBmp, kGif, kJpeg, kPng };

Format Sniff(SDL_RWops *rw) {
  KeepPosition keep(rw);
  unsigned char h[8] = {0};
  const int n = SDL_RWread(rw, h, 1, 8);
  if (n >= 2 && h[0] == 'B' && h[1] == 'M') return kBmp;
  if (n >= 6 && (memcmp(h, "GIF87a", 6) == 0 || memcmp(h, "GIF89a", 6) == 0)) return kGif;
  if (n >= 3 && h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF) return kJpeg;
  if (n >= 8 && memcmp(h, "\x89PNG\r\n\x1a\n", 8) == 0) return kPng;
  return kUnknown;
}

// Each reader: 1 with the size stored, 0 for a damaged header.
int ReadBmp(SDL_RWops *rw, int *w, int *h) {
  unsigned char b[26];
  if (!ReadExact(rw, b, 26)) return 0;
  const long dib = Le32s(b + 14);
  if (dib == 12) {  // OS/2 core header: 16-bit sizes
    Store(w, h, Le16(b + 18), Le16(b + 20));
    return 1;
  }
  if (dib < 16) return 0;
  const long width = Le32s(b + 18), height = Le32s(b + 22);
  if (width <= 0 || height == 0 || height == -2147483647L - 1) return 0;
  Store(w, h, width, height < 0 ? -height : height);  // negative height: rows stored top-down
  return 1;
}

int ReadGif(SDL_RWops *rw, int *w, int *h) {
  unsigned char b[10];
  if (!ReadExact(rw, b, 10)) return 0;
  Store(w, h, Le16(b + 6), Le16(b + 8));
  return 1;
}

int ReadPng(SDL_RWops *rw, int *w, int *h) {
  unsigned char b[24];
  if (!ReadExact(rw, b, 24) || memcmp(b + 12, "IHDR", 4) != 0) return 0;
  const unsigned long width = Be32(b + 16), height = Be32(b + 20);
  if (width == 0 || height == 0 || width > 0x7FFFFFFFUL || height > 0x7FFFFFFFUL) return 0;
  Store(w, h, static_cast<long>(width), static_cast<long>(height));
  return 1;
}

// Walks the marker segments up to the first frame header (SOF0-SOF15 but
// DHT, JPG and DAC); stops at the start of scan or the end of the data.
int ReadJpeg(SDL_RWops *rw, int *w, int *h) {
  unsigned char b[2];
  if (!ReadExact(rw, b, 2)) return 0;  // SOI
  for (int segments = 0; segments < 100000; ++segments) {
    unsigned char m;
    do {
      if (!ReadExact(rw, &m, 1)) return 0;
    } while (m != 0xFF);
    do {
      if (!ReadExact(rw, &m, 1)) return 0;
    } while (m == 0xFF);  // fill bytes
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;  // markers without a length
    if (m == 0xD9 || m == 0xDA) return 0;                 // end of image or start of scan: no frame header
    unsigned char len[2];
    if (!ReadExact(rw, len, 2)) return 0;
    const unsigned n = Be16(len);
    if (n < 2) return 0;
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      unsigned char f[5];
      if (n < 7 || !ReadExact(rw, f, 5)) return 0;
      const unsigned height = Be16(f + 1), width = Be16(f + 3);
      if (width == 0) return 0;
      Store(w, h, width, height);
      return 1;
    }
    if (SDL_RWseek(rw, static_cast<int>(n) - 2, RW_SEEK_CUR) < 0) return 0;
  }
  return 0;
}

int ReadBy(Format f, SDL_RWops *rw, int *w, int *h) {
  KeepPosition keep(rw);
  switch (f) {
    case kBmp: return ReadBmp(rw, w, h);
    case kGif: return ReadGif(rw, w, h);
    case kJpeg: return ReadJpeg(rw, w, h);
    case kPng: return ReadPng(rw, w, h);
    case kUnknown: break;
  }
  return 0;
}

}  // namespace

PANEL_EXTERN_C PANEL_API int SDL_GetBitmapInfoFromMem(const void *mdata, int mdlen, int *width, int *height) {
  if (!mdata || mdlen <= 0) return -1;
  SDL_RWops *rw = SDL_RWFromConstMem(mdata, mdlen);
  if (!rw) return -1;
  const int r = ReadBy(Sniff(rw), rw, width, height);
  SDL_RWclose(rw);
  return r;
}

// Formats are tried in SDL_image's order; those recognised only by name
// (TGA) and those without a size reader give 0.
PANEL_EXTERN_C PANEL_API int SDL_GetBitmapInfoFromFile(const char *filename, int *width, int *height) {
  if (!filename) return -1;
  SDL_RWops *rw = SDL_RWFromFile(filename, "rb");
  if (!rw) return -1;
  const int r = ReadBy(Sniff(rw), rw, width, height);
  SDL_RWclose(rw);
  return r;
}
