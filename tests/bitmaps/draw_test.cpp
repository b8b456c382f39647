// Drawing bitmaps, by pixels on the drawing surface, at 16 and 32 bits.
//   1. Whole, at own size (w = h = 0) and part (src 0,0,0,0 = all).
//   2. Scaled: every target pixel against the nearest-source mapping.
//   3. Clipped by a child window: nothing outside it changes, and the
//      picture inside is where the unclipped one would be.
//   4. Colour key, plain and scaled: key pixels leave the target as it was.
//   5. The bitmap is never changed by being drawn (format, pixels, pointer).
//   6. Rotation by quarter turns: sizes and every pixel; other angles refused.
//   7. Border stretch: nothing when the borders take the whole width.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/bitmaps/image_files.h"
#include "tests/support/temp_root.h"
#include "windowing/sdl_bitmap.h"
#include "windowing/sdl_window.h"

namespace bmptest {
namespace {

// Finds the pixel at y * pitch + x * BytesPerPixel. Sizes 1, 2 and 4 are loaded directly, and any
// other size is built from three bytes, lowest first.
Uint32 GetPixel(SDL_Surface *s, int x, int y) {
  const Uint8 *p = static_cast<const Uint8 *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  switch (s->format->BytesPerPixel) {
    case 1: return *p;
    case 2: return *reinterpret_cast<const Uint16 *>(p);
    case 4: return *reinterpret_cast<const Uint32 *>(p);
    default: return static_cast<Uint32>(p[0] | p[1] << 8 | p[2] << 16);
  }
}

// A w x h 32-bit bitmap with the pattern colours; key pixels where keyAt says.
HSDLBITMAP Pattern(int w, int h, int bpp = 32, std::function<bool(int, int)> keyAt = nullptr) {
  // The 32-bit surface uses 8-8-8 masks and the 16-bit one 5-6-5, both without alpha.
  SDL_Surface *s = bpp == 32 ? SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0)
                             : SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Key pixels get the key colour in place of the pattern colour.
      SDL_Color c = keyAt && keyAt(x, y) ? SDL_Color{255, 0, 255, 0} : PatternColor(x, y);
      Uint32 v = SDL_MapRGB(s->format, c.r, c.g, c.b);
      // memcpy writes BytesPerPixel bytes at the pixel's offset without needing an aligned store.
      Uint8 *p = static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
      memcpy(p, &v, s->format->BytesPerPixel);
    }
  // The colour key is set only when keyAt is given, to the mapped key colour.
  if (keyAt) SDL_SetColorKey(s, SDL_SRCCOLORKEY, SDL_MapRGB(s->format, 255, 0, 255));
  return SDL_CreateBitmapFromSurface(s);
}

// The parameter is the screen depth in bits, either 16 or 32.
class DrawTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    const std::string mode = "320x240x" + std::to_string(GetParam());
    // The screen mode is read from PANEL_SCREEN during SDL_InitDC; the depth check below confirms
    // it took effect.
    setenv("PANEL_SCREEN", mode.c_str(), 1);
    ASSERT_EQ(0, SDL_InitDC());
    screen_ = SDL_GetScreenSurface();
    ASSERT_EQ(GetParam(), screen_->format->BitsPerPixel);
    SDL_Rect rc{0, 0, 320, 240};
    // The main window covers the whole 320x240 screen, so its DC coordinates equal screen
    // coordinates.
    main_ = SDL_CreateMainWindow("m", SDL_DefaultMainProc, SDL_WS_VISIBLE, 0, &rc, nullptr);
    ASSERT_NE(0u, main_);
    background_ = SDL_MapRGB(screen_->format, 1, 2, 3);
  }
  void TearDown() override {
    // Windows are destroyed and the destroy list is processed before the display is shut down.
    SDL_DestoryWindow(main_);
    CheckDestoryList();
    SDL_UnInitDC();
    unsetenv("PANEL_SCREEN");
  }
  void Clear() { SDL_FillRect(screen_, nullptr, background_); }
  Uint32 Mapped(SDL_Color c) { return SDL_MapRGB(screen_->format, c.r, c.g, c.b); }
  // Every screen pixel: inside the rectangle f gives the expected value
  // (or nullopt = background); outside, the background.
  void ExpectScreen(const std::function<bool(int, int, Uint32 *)> &expected, const char *what) {
    // Reporting stops after five bad pixels so that one offset does not flood the output.
    int bad = 0;
    for (int y = 0; y < screen_->h && bad < 5; ++y)
      for (int x = 0; x < screen_->w && bad < 5; ++x) {
        // want starts as the background and the callback overwrites it only inside the drawn area;
        // the callback's return value is ignored.
        Uint32 want = background_;
        expected(x, y, &want);
        const Uint32 got = GetPixel(screen_, x, y);
        if (got != want) {
          ADD_FAILURE() << what << ": pixel (" << x << "," << y << ") is " << std::hex << got << ", want " << want;
          ++bad;
        }
      }
  }
  paneltest::TempRoot root_;
  SDL_Surface *screen_ = nullptr;
  HSDLWND main_ = 0;
  Uint32 background_ = 0;
};

TEST_P(DrawTest, WholeAtOwnSizeAndAsAPart) {
  HSDLBITMAP b = Pattern(7, 5);
  HSDLDC dc = SDL_GetDC(main_);
  Clear();
  // A width and height of 0 draw at the bitmap's own size, 7x5; 1 means something was drawn.
  EXPECT_EQ(1, SDL_DrawBitmap(dc, b, 10, 20, 0, 0));
  auto own = [&](int x, int y, Uint32 *want) {
    if (x >= 10 && x < 17 && y >= 20 && y < 25) *want = Mapped(PatternColor(x - 10, y - 20));
    return true;
  };
  ExpectScreen(own, "own size");
  Clear();
  SDL_Rect src{0, 0, 0, 0}, dest{10, 20, 7, 5};
  EXPECT_EQ(1, SDL_DrawBitmapPart(dc, b, &src, &dest));
  ExpectScreen(own, "src 0,0,0,0");
  Clear();
  // A part height of 0 runs to the bitmap's bottom edge: from row 1 of 5 that is 4 rows, matching
  // dest's 4, so screen (101,102) shows source (3,3).
  SDL_Rect part{2, 1, 3, 0}, at{100, 100, 3, 4};
  EXPECT_EQ(1, SDL_DrawBitmapPart(dc, b, &part, &at));
  ExpectScreen(
      [&](int x, int y, Uint32 *want) {
        if (x >= 100 && x < 103 && y >= 100 && y < 104) *want = Mapped(PatternColor(x - 100 + 2, y - 100 + 1));
        return true;
      },
      "part, height to the edge");
  // A negative source x, a source x equal to the width of 7, and a null bitmap are all refused
  // with -1.
  SDL_Rect negative{-1, 0, 2, 2};
  EXPECT_EQ(-1, SDL_DrawBitmapPart(dc, b, &negative, &at));
  SDL_Rect beyond{7, 0, 2, 2};
  EXPECT_EQ(-1, SDL_DrawBitmapPart(dc, b, &beyond, &at));
  EXPECT_EQ(-1, SDL_DrawBitmap(dc, 0, 0, 0, 0, 0));
  SDL_ReleaseDC(dc);
  SDL_UnLoadBitmap(b);
}

TEST_P(DrawTest, ScaledEveryPixelFromItsNearestSource) {
  struct ScaleCaseDef {
    int sw, sh, dw, dh;
  } cases[] = {{4, 4, 8, 8}, {8, 6, 3, 2}, {5, 3, 17, 11}, {16, 16, 16, 5}};
  HSDLDC dc = SDL_GetDC(main_);
  for (const ScaleCaseDef &c : cases) {
    HSDLBITMAP b = Pattern(c.sw, c.sh);
    Clear();
    EXPECT_EQ(1, SDL_DrawBitmap(dc, b, 30, 40, c.dw, c.dh));
    ExpectScreen(
        [&](int x, int y, Uint32 *want) {
          if (x >= 30 && x < 30 + c.dw && y >= 40 && y < 40 + c.dh)
            *want = Mapped(PatternColor((x - 30) * c.sw / c.dw, (y - 40) * c.sh / c.dh));
          return true;
        },
        "scaled");
    SDL_UnLoadBitmap(b);
  }
  SDL_ReleaseDC(dc);
}

TEST_P(DrawTest, ClippedByAChildWithoutShiftingThePicture) {
  SDL_Rect crc{50, 50, 40, 30};
  HSDLWND child = SDL_CreateControl("static_none", "", SDL_WS_VISIBLE, 0, main_, 5, &crc, nullptr);
  // If no "static_none" control can be made, a class with the default control procedure is
  // registered and used instead.
  if (!child) {
    SDLWNDCLASS cls{};
    cls.spClassName = "bmptestchild";
    cls.proc = SDL_DefaultControlProc;
    SDL_RegisterWindowClass(&cls);
    child = SDL_CreateControl("bmptestchild", "", SDL_WS_VISIBLE, 0, main_, 5, &crc, nullptr);
  }
  ASSERT_NE(0u, child);
  HSDLBITMAP b = Pattern(8, 8);
  HSDLDC dc = SDL_GetDC(child);
  for (int scale : {1, 10}) {
    Clear();
    const int size = 8 * scale;
    // Negative origins push the picture's top-left corner outside the child, so clipping cuts its
    // left and top. At scale 10 the picture is 80x80 with its top-left at screen (30,35).
    const int ox = scale == 1 ? -4 : -20, oy = scale == 1 ? -3 : -15;  // child coordinates
    EXPECT_EQ(1, SDL_DrawBitmap(dc, b, ox, oy, size, size));
    ExpectScreen(
        [&](int x, int y, Uint32 *want) {
          const int left = 50 + ox, top = 50 + oy;
          // A pixel shows only where the child's rectangle and the unclipped picture overlap, and
          // its source comes from the unclipped position, so clipping must not shift the picture.
          if (x >= 50 && x < 90 && y >= 50 && y < 80 && x < left + size && y < top + size)
            *want = Mapped(PatternColor((x - left) * 8 / size, (y - top) * 8 / size));
          return true;
        },
        scale == 1 ? "clipped" : "clipped and scaled");
  }
  Clear();
  // 0 means nothing was drawn.
  EXPECT_EQ(0, SDL_DrawBitmap(dc, b, 100, 100, 0, 0)) << "entirely outside the child";
  ExpectScreen([](int, int, Uint32 *) { return true; }, "nothing drawn");
  SDL_ReleaseDC(dc);
  SDL_UnLoadBitmap(b);
  SDL_DestoryWindow(child);
}

TEST_P(DrawTest, ColourKeyPlainAndScaled) {
  // Key pixels lie on every third anti-diagonal, so each row mixes key and pattern pixels.
  auto key = [](int x, int y) { return (x + y) % 3 == 0; };
  for (int bpp : {32, 16}) {
    HSDLBITMAP b = Pattern(6, 6, bpp, key);
    // The oracle: SDL's own conversion of the bitmap to the screen's format.
    SDL_Surface *conv = SDL_ConvertSurface(SDL_GetBitmapSurface(b), screen_->format, 0);
    HSDLDC dc = SDL_GetDC(main_);
    for (int scale : {1, 3}) {
      Clear();
      EXPECT_EQ(1, SDL_DrawBitmap(dc, b, 10, 10, 6 * scale, 6 * scale));
      ExpectScreen(
          [&](int x, int y, Uint32 *want) {
            if (x < 10 || y < 10 || x >= 10 + 6 * scale || y >= 10 + 6 * scale) return true;
            // At scale 3, target x = 16 maps to source column (16 - 10) / 3 = 2.
            const int sx = (x - 10) / scale, sy = (y - 10) / scale;
            if (key(sx, sy)) return true;  // the background shows through
            *want = GetPixel(conv, sx, sy);
            return true;
          },
          scale == 1 ? "keyed" : "keyed and scaled");
    }
    SDL_ReleaseDC(dc);
    SDL_FreeSurface(conv);
    SDL_UnLoadBitmap(b);
  }
}

TEST_P(DrawTest, DrawingNeverChangesTheBitmap) {
  for (int bpp : {16, 32}) {
    HSDLBITMAP b = Pattern(9, 4, bpp);
    SDL_Surface *before = SDL_GetBitmapSurface(b);
    // Takes a byte copy of the pixel rows (pitch * h) to compare after the draws.
    const std::string pixels(static_cast<const char *>(before->pixels), static_cast<size_t>(before->pitch) * before->h);
    HSDLDC dc = SDL_GetDC(main_);
    SDL_DrawBitmap(dc, b, 0, 0, 0, 0);
    SDL_DrawBitmap(dc, b, 0, 0, 30, 17);
    SDL_Rect part{1, 1, 3, 2}, dest{5, 5, 40, 40};
    SDL_DrawBitmapPart(dc, b, &part, &dest);
    SDL_ReleaseDC(dc);
    SDL_Surface *after = SDL_GetBitmapSurface(b);
    // The same surface pointer, depth and bytes must come back.
    EXPECT_EQ(before, after);
    EXPECT_EQ(bpp, after->format->BitsPerPixel);
    EXPECT_EQ(pixels, std::string(static_cast<const char *>(after->pixels), static_cast<size_t>(after->pitch) * after->h));
    SDL_UnLoadBitmap(b);
  }
}

// Each DrawTest case runs once at 16 bits and once at 32 bits.
INSTANTIATE_TEST_SUITE_P(Depths, DrawTest, ::testing::Values(16, 32));

TEST(Rotate, QuarterTurnsAreExactPixelMappings) {
  HSDLBITMAP b = Pattern(100, 40);
  SDL_Surface *s = SDL_GetBitmapSurface(b);
  struct RotCaseDef {
    int angle, w, h;
    std::function<std::pair<int, int>(int, int)> src;  // destination (j, i) -> source (x, y)
  } cases[] = {
      {90, 40, 100, [](int j, int i) { return std::make_pair(100 - 1 - i, 40 - 1 - j); }},
      {180, 100, 40, [](int j, int i) { return std::make_pair(100 - 1 - j, 40 - 1 - i); }},
      {270, 40, 100, [](int j, int i) { return std::make_pair(i, j); }},
      {0, 100, 40, [](int j, int i) { return std::make_pair(j, i); }},
      {-270, 40, 100, [](int j, int i) { return std::make_pair(100 - 1 - i, 40 - 1 - j); }},
      {450, 40, 100, [](int j, int i) { return std::make_pair(100 - 1 - i, 40 - 1 - j); }},
  };
  for (const RotCaseDef &c : cases) {
    HSDLBITMAP r = SDL_CreateRotateBitmap(b, c.angle);
    ASSERT_NE(0u, r) << c.angle;
    EXPECT_EQ(c.w, SDL_GetBitmapWidth(r)) << c.angle;
    EXPECT_EQ(c.h, SDL_GetBitmapHeight(r)) << c.angle;
    SDL_Surface *d = SDL_GetBitmapSurface(r);
    EXPECT_EQ(s->format->BitsPerPixel, d->format->BitsPerPixel);
    int bad = 0;
    for (int i = 0; i < c.h && bad < 3; ++i)
      for (int j = 0; j < c.w && bad < 3; ++j) {
        auto [sx, sy] = c.src(j, i);
        if (GetPixel(d, j, i) != GetPixel(s, sx, sy)) {
          ADD_FAILURE() << c.angle << " degrees: (" << j << "," << i << ")";
          ++bad;
        }
      }
    SDL_UnLoadBitmap(r);
  }
  // An angle that is not a quarter turn, or a null bitmap, gives 0.
  EXPECT_EQ(0u, SDL_CreateRotateBitmap(b, 45));
  EXPECT_EQ(0u, SDL_CreateRotateBitmap(0, 90));
  SDL_UnLoadBitmap(b);
}

TEST(BitmapOps, SizeChangeKeysAndBorders) {
  HSDLBITMAP b = Pattern(10, 4);
  // Asking for the current size returns -1; the next call doubles it to 20x8.
  EXPECT_EQ(-1, SDL_BitmapChangeSize(b, 10, 4)) << "nothing changed";
  EXPECT_EQ(0, SDL_BitmapChangeSize(b, 20, 8));
  EXPECT_EQ(20, SDL_GetBitmapWidth(b));
  // The top-left pixel's value becomes the colour key, as the next two checks confirm.
  EXPECT_EQ(0, SDL_SetTopleftAsColorKey(b));
  SDL_Surface *s = SDL_GetBitmapSurface(b);
  EXPECT_TRUE(s->flags & SDL_SRCCOLORKEY);
  EXPECT_EQ(GetPixel(s, 0, 0), s->format->colorkey);
  SDL_Rect dest{0, 0, 50, 10};
  // With the bitmap now 20x8, borders of 10 and 10 fill its width, and 4 and 4 fill its height, so
  // nothing is drawn and 0 is returned, even with a null DC.
  EXPECT_EQ(0, SDL_DrawBorderBitmap(0, b, &dest, 10, 0, 10, 0, TRUE)) << "borders take the whole width";
  EXPECT_EQ(0, SDL_DrawBorderBitmap(0, b, &dest, 0, 4, 0, 4, FALSE)) << "borders take the whole height";
  EXPECT_EQ(0, SDL_SetBmpAlphaChannel(b, 3));
  EXPECT_EQ(0, SDL_DrawRotateBitmap(0, b, 0, 0, 90));
  SDL_UnLoadBitmap(b);
}

TEST(CharBitmaps, MasksFromClipsAndThinning) {
  // A negative width gives null.
  EXPECT_EQ(nullptr, CreateCharBitmap(0, 0, -1, 3));
  // Width 5 and height 3 give 15 mask bytes, all zero at first.
  SDLCharBitmap *cb = CreateCharBitmap(2, 3, 5, 3);
  ASSERT_NE(nullptr, cb);
  EXPECT_EQ(5, cb->w);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(0, cb->bits[i]);
  // Row 1: bit 0, bit 1, bit 1, bit 0, -. Row 0 above the first inner
  // pixel has bit 0 too, row 2 below it not.
  auto reset = [&] {
    memset(cb->bits, 0, 15);
    cb->bits[1 * 5 + 0] = 1;
    cb->bits[1 * 5 + 1] = 2;
    cb->bits[1 * 5 + 2] = 2;
    cb->bits[1 * 5 + 3] = 1;
    cb->bits[0 * 5 + 1] = 1;
  };
  // Type 0 checks left and right neighbours, 2 checks above and below, and 1 checks diagonals;
  // changed is the number of pixels filled.
  const struct {
    int type;
    int changed;
    unsigned char first, second;  // the two inner pixels afterwards
    const char *why;
  } cases[] = {
      {0, 0, 2, 2, "left and right: each has bit 0 on one side only"},
      {2, 0, 2, 2, "above and below: the first has bit 0 above only"},
      {1, 0, 2, 2, "diagonals: none has bit 0 on both"},
  };
  for (const auto &c : cases) {
    reset();
    EXPECT_EQ(c.changed, MatrixCharBitmap(cb, c.type)) << c.why;
    EXPECT_EQ(c.first, cb->bits[1 * 5 + 1]) << c.why;
    EXPECT_EQ(c.second, cb->bits[1 * 5 + 2]) << c.why;
  }
  // Bit 0 on both sides of a pixel with bit 1 fills it; bit 0 set by this
  // pass does not count for its neighbours.
  reset();
  // Pixel (1,1) now has bit 0 both left and right, so it becomes 3 (bits 0 and 1) and one pixel
  // counts as changed.
  cb->bits[1 * 5 + 2] = 1;
  cb->bits[2 * 5 + 1] = 1;
  EXPECT_EQ(1, MatrixCharBitmap(cb, 0)) << "between bit 0 left and right";
  EXPECT_EQ(3, cb->bits[1 * 5 + 1]);
  reset();
  // Bit 0 sits above and below (1,1) only; (1,2) stays 2 because its vertical neighbours are
  // empty.
  cb->bits[2 * 5 + 1] = 1;
  EXPECT_EQ(1, MatrixCharBitmap(cb, 2)) << "between bit 0 above and below";
  EXPECT_EQ(3, cb->bits[1 * 5 + 1]);
  EXPECT_EQ(2, cb->bits[1 * 5 + 2]);
  free(cb);
}

}  // namespace
}  // namespace bmptest
