/*
 * Builds complete image files in memory at a requested size, for tests that compare header readers
 * and loaders against real decoders. BMP goes through an SDL surface that SDL_SaveBMP writes to a
 * temporary file, which is then read back. PNG and JPEG are encoded straight into heap buffers
 * with libpng (through open_memstream) and libjpeg (through jpeg_mem_dest). The top-down BMP, GIF
 * and TGA are assembled byte by byte with the little-endian helpers Le16 and Le32. Most pixels
 * come from PatternColor, the 8-bit BMP and GIF use palette index x+y, and every TGA pixel is the
 * same colour.
 */
#include "tests/bitmaps/image_files.h"

#include <jpeglib.h>
#include <png.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bmptest {

SDL_Color PatternColor(int x, int y) {
  // Each channel wraps modulo 256 through the Uint8 cast, and alpha is 0; e.g. x=10, y=3 gives
  // r=(370+33)=403→147, g=50, b=21.
  return SDL_Color{static_cast<Uint8>(x * 37 + y * 11), static_cast<Uint8>(x * 5), static_cast<Uint8>(y * 7), 0};
}

namespace {

// Appends the low 16 bits least significant byte first; e.g. 0x1234 appends 0x34 then 0x12.
void Le16(std::string &s, unsigned v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
// Two Le16 halves, low half first, give four little-endian bytes.
void Le32(std::string &s, uint32_t v) {
  Le16(s, v & 0xFFFF);
  Le16(s, v >> 16);
}

}  // namespace

std::string MakeBmp(int w, int h, int bpp) {
  // Any bpp other than 8, 24 included, makes a 32-bit surface; zero masks leave the layout to SDL.
  SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bpp == 8 ? 8 : 32, 0, 0, 0, 0);
  if (bpp == 8) {
    SDL_Color pal[256];
    // Palette entry i is (i, 255-i, 9), so each index has its own colour.
    for (int i = 0; i < 256; ++i) pal[i] = SDL_Color{static_cast<Uint8>(i), static_cast<Uint8>(255 - i), 9, 0};
    SDL_SetColors(s, pal, 0, 256);
    // Rows start at y * pitch because pitch may exceed w, and the index x+y wraps through the
    // Uint8 cast.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) static_cast<Uint8 *>(s->pixels)[y * s->pitch + x] = static_cast<Uint8>(x + y);
  } else {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        SDL_Color c = PatternColor(x, y);
        // The row start is found in bytes through pitch before indexing 32-bit pixels, and the
        // colour is mapped into the surface's own format.
        reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(s->pixels) + y * s->pitch)[x] =
            SDL_MapRGB(s->format, c.r, c.g, c.b);
      }
  }
  // mkstemp replaces the XXXXXX and creates the file; its descriptor is closed at once because
  // SDL_SaveBMP writes by name.
  char name[] = "/tmp/bmptestXXXXXX";
  int fd = mkstemp(name);
  close(fd);
  SDL_SaveBMP(s, name);
  SDL_FreeSurface(s);
  FILE *f = fopen(name, "rb");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  remove(name);
  return out;
}

std::string MakeBmpTopDown(int w, int h) {
  // Each row is 3 bytes per pixel rounded up to a multiple of 4; e.g. w=5 gives (15+3)&~3 = 16,
  // one padding byte.
  const int row = (w * 3 + 3) & ~3;
  std::string s = "BM";
  // File size: a 54-byte header (14-byte file header plus 40-byte info header) followed by the
  // pixel rows.
  Le32(s, static_cast<uint32_t>(54 + row * h));
  Le32(s, 0);
  Le32(s, 54);
  Le32(s, 40);
  Le32(s, static_cast<uint32_t>(w));
  // A negative height marks rows stored top first; the cast keeps the two's-complement bits, so
  // h=9 writes 0xFFFFFFF7.
  Le32(s, static_cast<uint32_t>(-h));
  Le16(s, 1);
  Le16(s, 24);
  // No compression; the next field is the pixel data size, then the two resolution fields and two
  // zero colour counts.
  Le32(s, 0);
  Le32(s, static_cast<uint32_t>(row * h));
  Le32(s, 2835);
  Le32(s, 2835);
  Le32(s, 0);
  Le32(s, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      SDL_Color c = PatternColor(x, y);
      // Pixels are stored in blue, green, red order.
      s.push_back(static_cast<char>(c.b));
      s.push_back(static_cast<char>(c.g));
      s.push_back(static_cast<char>(c.r));
    }
    s.append(static_cast<size_t>(row - w * 3), '\0');
  }
  return s;
}

std::string MakePng(int w, int h) {
  char *buf = nullptr;
  size_t len = 0;
  // open_memstream grows buf itself, and buf and len are valid only after the fclose further down.
  FILE *f = open_memstream(&buf, &len);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  // 8 bits per channel, RGB, no interlacing.
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // One row buffer of w*3 bytes is reused; rows are written top to bottom, one png_write_row call
  // each.
  std::vector<png_byte> row(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      SDL_Color c = PatternColor(x, y);
      row[x * 3] = c.r;
      row[x * 3 + 1] = c.g;
      row[x * 3 + 2] = c.b;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  fclose(f);
  std::string out(buf, len);
  free(buf);
  return out;
}

std::string MakeJpeg(int w, int h, bool progressive, bool withExif) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char *buf = nullptr;
  unsigned long len = 0;
  // jpeg_mem_dest allocates the output, and buf and len hold the result after
  // jpeg_finish_compress.
  jpeg_mem_dest(&c, &buf, &len);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // Must follow the colour space and component count, because jpeg_set_defaults reads them.
  jpeg_set_defaults(&c);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  // The APP1 marker has to be written after jpeg_start_compress and before the first scanline; its
  // body is "Exif", two zero bytes and 300 0xFF bytes, 306 bytes in all.
  if (withExif) {
    std::string exif = "Exif";
    exif.append(2, '\0');
    exif.append(300, '\xFF');  // marker-like bytes inside a segment must be skipped by length
    jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(exif.data()),
                      static_cast<unsigned>(exif.size()));
  }
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  // next_scanline is advanced by jpeg_write_scanlines, so y follows the library's row counter.
  while (c.next_scanline < c.image_height) {
    const int y = static_cast<int>(c.next_scanline);
    for (int x = 0; x < w; ++x) {
      SDL_Color col = PatternColor(x, y);
      row[x * 3] = col.r;
      row[x * 3 + 1] = col.g;
      row[x * 3 + 2] = col.b;
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string out(reinterpret_cast<char *>(buf), len);
  free(buf);
  return out;
}

std::string MakeGif(int w, int h) {
  std::string s = "GIF89a";
  // Logical screen width and height, then the packed flags, background index and aspect byte.
  Le16(s, static_cast<unsigned>(w));
  Le16(s, static_cast<unsigned>(h));
  s.push_back(static_cast<char>(0xF7));  // global table of 256 colours
  s.push_back(0);
  s.push_back(0);
  // Global palette entry i is (i, 255-i, i/2).
  for (int i = 0; i < 256; ++i) {
    s.push_back(static_cast<char>(i));
    s.push_back(static_cast<char>(255 - i));
    s.push_back(static_cast<char>(i / 2));
  }
  // Image descriptor: left and top 0, full size, and a zero flags byte meaning no local table and
  // no interlacing.
  s.push_back(',');
  Le16(s, 0);
  Le16(s, 0);
  Le16(s, static_cast<unsigned>(w));
  Le16(s, static_cast<unsigned>(h));
  s.push_back(0);
  s.push_back(8);  // minimum code size
  std::string data;
  uint32_t acc = 0;
  int bits = 0;
  // Packs fixed 9-bit codes least significant bit first; at most 7 leftover bits plus 9 new ones
  // fit in acc. E.g. clear code 256 emits byte 0x00 and leaves acc=1, bits=1.
  auto put = [&](unsigned code) {
    acc |= code << bits;
    bits += 9;
    while (bits >= 8) {
      data.push_back(static_cast<char>(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  };
  // With code size 8, 256 is clear and 257 is end; 250 literals after a clear add at most 249
  // table entries, so the next free code stays below 512 and codes never widen past 9 bits.
  int sinceClear = 0;
  put(256);
  for (int i = 0; i < w * h; ++i) {
    if (sinceClear == 250) {
      put(256);
      sinceClear = 0;
    }
    put(static_cast<unsigned>((i % w + i / w) & 0xFF));
    ++sinceClear;
  }
  put(257);
  // Flushes the final partial byte.
  if (bits) data.push_back(static_cast<char>(acc & 0xFF));
  // Data goes out in sub-blocks of at most 255 bytes, each after its length byte; a zero-length
  // block ends the data and ';' ends the file.
  for (size_t p = 0; p < data.size(); p += 255) {
    const size_t n = std::min<size_t>(255, data.size() - p);
    s.push_back(static_cast<char>(n));
    s.append(data, p, n);
  }
  s.push_back(0);
  s.push_back(';');
  return s;
}

std::string MakeTga(int w, int h) {
  // 12 zeroed header bytes: ID length, colour-map fields and origin; only the image type at offset
  // 2 is set.
  std::string s(12, '\0');
  s[2] = 2;  // uncompressed true colour
  // Width and height, then 24 bits per pixel and a zero descriptor byte.
  Le16(s, static_cast<unsigned>(w));
  Le16(s, static_cast<unsigned>(h));
  s.push_back(24);
  s.push_back(0);
  for (int i = 0; i < w * h; ++i) s.append("\x10\x20\x30", 3);
  return s;
}

}  // namespace bmptest
