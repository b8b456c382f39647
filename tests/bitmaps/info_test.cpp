// Header size readers.
//   1. Generated files of every format with a reader, against IMG_Load's
//      size, from file and from memory; formats without a reader give 0.
//   2. Missing sources, null out-pointers.
//   3. A short fuzz: mutated and truncated headers never read out of bounds
//      (run under AddressSanitizer) and answer only 0 or 1.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <random>

#include "tests/bitmaps/image_files.h"
#include "tests/support/temp_root.h"
#include "windowing/sdl_bitmap.h"

namespace bmptest {
namespace {

// One generated file: its name with extension, its bytes, and the result expected from the info
// readers.
struct FileCaseDef {
  const char *name;
  std::string bytes;
  int result;  // 1 read, 0 no reader
};

// Builds the files anew on each call. TGA expects 0 because no header reader recognises it, though
// it still loads with a type hint.
std::vector<FileCaseDef> Files() {
  return {
      {"bmp8.bmp", MakeBmp(13, 7, 8), 1},
      {"bmp32.bmp", MakeBmp(300, 2, 32), 1},
      {"topdown.bmp", MakeBmpTopDown(5, 9), 1},
      {"plain.png", MakePng(321, 123), 1},
      {"baseline.jpg", MakeJpeg(64, 17, false, false), 1},
      {"progressive_exif.jpg", MakeJpeg(33, 250, true, true), 1},
      {"pic.gif", MakeGif(40, 30), 1},
      {"pic.tga", MakeTga(6, 4), 0},
  };
}

// Each file is decoded by IMG_Load as the reference size, then read from disk and from memory.
TEST(BitmapInfo, AgreesWithTheDecoder) {
  paneltest::TempRoot root;
  for (const FileCaseDef &c : Files()) {
    const std::string path = "/img/" + std::string(c.name);
    root.WriteFile(path, c.bytes);
    SDL_Surface *s = IMG_Load(root.At(path).c_str());
    ASSERT_NE(nullptr, s) << c.name << ": " << IMG_GetError();
    // Seeded with -7 so a reader that succeeds without writing its outputs fails the comparison.
    int w = -7, h = -7;
    EXPECT_EQ(c.result, SDL_GetBitmapInfoFromFile(root.At(path).c_str(), &w, &h)) << c.name;
    if (c.result == 1) {
      EXPECT_EQ(s->w, w) << c.name;
      EXPECT_EQ(s->h, h) << c.name;
    }
    w = h = -7;
    EXPECT_EQ(c.result, SDL_GetBitmapInfoFromMem(c.bytes.data(), static_cast<int>(c.bytes.size()), &w, &h))
        << c.name;
    if (c.result == 1) {
      EXPECT_EQ(s->w, w) << c.name;
      EXPECT_EQ(s->h, h) << c.name;
    }
    int only = -7;
    // A null width pointer is allowed; only the height is written.
    EXPECT_EQ(c.result, SDL_GetBitmapInfoFromMem(c.bytes.data(), static_cast<int>(c.bytes.size()), nullptr, &only));
    if (c.result == 1) {
      EXPECT_EQ(s->h, only);
    }
    // The loaders agree too.
    HSDLBITMAP b = SDL_LoadBitmapFile(root.At(path).c_str());
    EXPECT_EQ(s->w, SDL_GetBitmapWidth(b)) << c.name;
    SDL_UnLoadBitmap(b);
    // TGA has no signature, so the memory loader gets the "TGA" hint; the other formats are
    // detected from their bytes.
    b = SDL_LoadBitmapFromMem(c.bytes.data(), static_cast<int>(c.bytes.size()),
                              std::string(c.name).find(".tga") != std::string::npos ? "TGA" : nullptr);
    EXPECT_EQ(s->h, SDL_GetBitmapHeight(b)) << c.name;
    SDL_UnLoadBitmap(b);
    SDL_FreeSurface(s);
  }
}

// -1 means the source could not be read (bad path, null name or null buffer), 0 means readable
// bytes of no known format; the loaders return a 0 handle for both.
TEST(BitmapInfo, MissingSources) {
  int w = 0, h = 0;
  EXPECT_EQ(-1, SDL_GetBitmapInfoFromFile("/nonexistent/x.png", &w, &h));
  EXPECT_EQ(-1, SDL_GetBitmapInfoFromFile(nullptr, &w, &h));
  EXPECT_EQ(-1, SDL_GetBitmapInfoFromMem(nullptr, 10, &w, &h));
  EXPECT_EQ(0, SDL_GetBitmapInfoFromMem("hello world", 11, &w, &h));
  EXPECT_EQ(0u, SDL_LoadBitmapFile("/nonexistent/x.png"));
  EXPECT_EQ(0u, SDL_LoadBitmapFromMem("hello", 5, "tga"));
}

TEST(BitmapInfo, ShortFuzzOfDamagedHeaders) {
  // The fixed seed makes every run mutate the same bytes.
  std::mt19937 rng(1234);
  for (const FileCaseDef &c : Files()) {
    // Only the first 700 bytes at most, where the headers lie, are mutated.
    const std::string head = c.bytes.substr(0, std::min<size_t>(c.bytes.size(), 700));
    for (int round = 0; round < 600; ++round) {
      std::string m = head;
      const int edits = 1 + static_cast<int>(rng() % 6);
      // One to six random bytes are overwritten; head is never empty, so the modulo is safe.
      for (int e = 0; e < edits; ++e) m[rng() % m.size()] = static_cast<char>(rng());
      // One round in three truncates to a random shorter length, possibly zero.
      if (rng() % 3 == 0) m.resize(rng() % m.size());
      // Exact-size heap copy so any overread is caught.
      std::vector<char> exact(m.begin(), m.end());
      int w = -7, h = -7;
      // An empty buffer is passed as "" with size 0, since data() of an empty vector may be null;
      // that case must give -1.
      const int r = SDL_GetBitmapInfoFromMem(exact.empty() ? "" : exact.data(), static_cast<int>(exact.size()), &w, &h);
      if (exact.empty()) {
        EXPECT_EQ(-1, r);
        continue;
      }
      ASSERT_TRUE(r == 0 || r == 1) << c.name;
      if (r == 1) {
        EXPECT_GE(w, 0);
        EXPECT_GE(h, 0);
      }
    }
  }
}

}  // namespace
}  // namespace bmptest
