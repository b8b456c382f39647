// Device contexts and drawing primitives, checked by properties rather than
// reference images, at 16 and 32 bits per pixel.
//
// Case groups:
//   1. Clipping: no primitive changes a pixel outside the DC's clip
//      rectangles; paint and window DCs are limited to what is visible.
//   2. Colour: interiors of filled shapes have the exact brush colour.
//   3. Geometry: covered area close to the analytic area (coverage read
//      back from every colour channel of an ink-on-paper rendering, which
//      must agree); symmetric shapes; widths of strokes as asked; dash
//      masks; rectangle bands.
//   4. Selection: nested select / restore of pens, brushes and fonts.
//   5. Frame transfer with rotation 0/90/180/270, also of reported areas
//      at the edges of odd-sized screens at 8, 16, 24 and 32 bpp.
//   6. Set-up details: PANEL_SCREEN, system colours, cursors, Draw_Init.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "runtime/services/screen_rest.h"
#include "windowing/sdl_font.h"
#include "tests/support/temp_root.h"
#include "tests/windowing/window_fixture.h"

namespace {

// Angles are in radians, as floats to match the parameters of the arc and sector calls.
constexpr float kPi = 3.14159265f;

// The alpha byte (unused) is set to 255.
SDL_Color Rgb(Uint8 r, Uint8 g, Uint8 b) {
  SDL_Color c;
  c.r = r;
  c.g = g;
  c.b = b;
  c.unused = 255;
  return c;
}

// Returns the raw pixel in the surface's own format by copying BytesPerPixel bytes into the
// low-address bytes of a zeroed Uint32. The value only compares against others mapped through the
// same format. There is no bounds check, so callers stay inside the surface.
Uint32 GetPixel(SDL_Surface *s, int x, int y) {
  const int bpp = s->format->BytesPerPixel;
  Uint32 v = 0;
  memcpy(&v, static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * bpp, static_cast<size_t>(bpp));
  return v;
}

// Writes only BytesPerPixel bytes of v, so at depths below 32 the caller keeps v within the
// format's range.
void PutPixel(SDL_Surface *s, int x, int y, Uint32 v) {
  const int bpp = s->format->BytesPerPixel;
  memcpy(static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * bpp, &v, static_cast<size_t>(bpp));
}

// The parameter is the screen depth in bits, 16 or 32.
class DrawTest : public wintest::WindowTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    // PANEL_SCREEN is set before WindowTest::SetUp so the screen is created at that depth, e.g.
    // "800x480x16". Rotation is cleared so screen and drawing coordinates agree.
    const std::string screen = "800x480x" + std::to_string(GetParam());
    setenv("PANEL_SCREEN", screen.c_str(), 1);
    unsetenv("SDL_SCREEN_ROTATE");
    WindowTest::SetUp();
    m_ = Main("M", 0, 0, 0, 800, 480);
    RunUntilIdle();
    s_ = SDL_GetScreenSurface();
    // Confirms that the requested depth took effect.
    ASSERT_EQ(GetParam(), s_->format->BitsPerPixel);
  }
  void TearDown() override {
    // The test's DC is released before the window system it belongs to is torn down.
    if (dc_) SDL_ReleaseDC(dc_);
    WindowTest::TearDown();
    unsetenv("PANEL_SCREEN");
  }
  // A window DC on M whose clip list is replaced by the given rectangles.
  Inner_DC *DCWithClips(const std::vector<SDL_RECT> &clips) {
    // Any earlier DC is released first, so each call leaves exactly one live DC in dc_.
    if (dc_) SDL_ReleaseDC(dc_);
    dc_ = SDL_GetDC(m_);
    Inner_DC *dc = reinterpret_cast<Inner_DC *>(dc_);
    // The DC's own clip list is freed and replaced. One spare element keeps the allocation
    // non-empty when no clip is given. Right and bottom edges are inclusive, as the clip checks
    // below assume.
    free(dc->clips);
    dc->clips = static_cast<SDL_RECT *>(malloc(sizeof(SDL_RECT) * (clips.size() + 1)));
    if (!clips.empty()) memcpy(dc->clips, clips.data(), sizeof(SDL_RECT) * clips.size());
    dc->clipnum = static_cast<int>(clips.size());
    return dc;
  }
  // Writes straight to the screen surface, ignoring any DC and its clips.
  void Clear(Uint32 pixel) { SDL_FillRect(s_, nullptr, pixel); }
  std::vector<Uint32> Snapshot() {
    std::vector<Uint32> px(static_cast<size_t>(s_->w * s_->h));
    for (int y = 0; y < s_->h; ++y)
      for (int x = 0; x < s_->w; ++x) px[static_cast<size_t>(y * s_->w + x)] = GetPixel(s_, x, y);
    return px;
  }
  // Writes the pen and brush into the DC's current slots instead of selecting handles, so nothing
  // needs restoring. style carries the dash mask used by the dash test.
  void UseColours(SDL_Color pen, SDL_Color brush, int width = 1, Uint32 style = 0) {
    Inner_DC *dc = reinterpret_cast<Inner_DC *>(dc_);
    SDL_CreatePen2(&dc->curpen, dc_, style, 0, pen, width);
    SDL_CreateBrush2(&dc->curbrush, dc_, 0, 0, brush);
  }
  HSDLWND m_ = 0;
  HSDLDC dc_ = 0;
  SDL_Surface *s_ = nullptr;
};

using Primitive = std::function<void(HSDLDC)>;
// name labels failure messages.
struct NamedPrimitive {
  const char *name;
  Primitive draw;
};

// The list is built once. Every shape stays on the 800x480 screen, and together the shapes cover
// lines, outlines and fills of each kind.
const std::vector<NamedPrimitive> &AllPrimitives() {
  static const std::vector<NamedPrimitive> all = {
      {"diagonal line", [](HSDLDC dc) { SDL_MoveTo(dc, 5, 7); SDL_LineTo(dc, 390, 300); }},
      {"horizontal line", [](HSDLDC dc) { SDL_MoveTo(dc, 0, 150); SDL_LineTo(dc, 799, 150); }},
      {"vertical line", [](HSDLDC dc) { SDL_MoveTo(dc, 150, 0); SDL_LineTo(dc, 150, 479); }},
      {"open polyline", [](HSDLDC dc) {
         const SDL_Point pts[] = {{10, 10}, {300, 40}, {100, 300}, {380, 380}};
         SDL_DrawPloygon(dc, pts, 4);
       }},
      {"rectangle", [](HSDLDC dc) { SDL_Rectangle(dc, 30, 30, 370, 300); }},
      {"box", [](HSDLDC dc) { SDL_FillBox(dc, 20, 20, 500, 400); }},
      {"circle", [](HSDLDC dc) { SDL_DrawCircle(dc, 200, 200, 150); }},
      {"filled circle", [](HSDLDC dc) { SDL_FillCircle(dc, 200, 200, 0, 150); }},
      {"ellipse", [](HSDLDC dc) { SDL_Ellipse(dc, 200, 200, 180, 90); }},
      {"filled ellipse", [](HSDLDC dc) { SDL_FillEllipse(dc, 200, 200, 180, 90); }},
      {"rounded rectangle", [](HSDLDC dc) { SDL_DrawRound(dc, 40, 40, 300, 250, 30); }},
      {"filled rounded rectangle", [](HSDLDC dc) { SDL_FillRound(dc, 40, 40, 300, 250, 30); }},
      {"arc", [](HSDLDC dc) { SDL_DrawArc(dc, 200, 200, 150, 0.3f, 4.0f); }},
      {"sector", [](HSDLDC dc) { SDL_FillSector(dc, 200, 200, 50, 150, 1.0f, 2.5f); }},
      {"polygon", [](HSDLDC dc) {
         const SDL_Point pts[] = {{20, 20}, {390, 60}, {200, 390}, {60, 250}};
         SDL_FillPloygon(dc, pts, 4);
       }},
  };
  return all;
}

/* 1 ---------------------------------------------------------------------- */

TEST_P(DrawTest, NothingOutsideTheClipRectanglesChanges) {
  // A fixed seed, so a failure repeats with the same clip rectangles.
  std::mt19937 rng(17);
  for (const NamedPrimitive &p : AllPrimitives()) {
    int changedInside = 0;
    for (int round = 0; round < 4; ++round) {
      // Rounds alternate between widths 1 and 5, so thick strokes are clipped too.
      const int width = round % 2 ? 5 : 1;
      std::vector<SDL_RECT> clips;
      for (int i = 0; i < 4; ++i) {
        // Four clips per round, with left and top in 0..379 and sides of 20..139; x 100 gives
        // right edges of 120..239. Clips may overlap.
        const int x = static_cast<int>(rng() % 380), y = static_cast<int>(rng() % 380);
        clips.push_back(
            SDL_RECT{x, y, x + 20 + static_cast<int>(rng() % 120), y + 20 + static_cast<int>(rng() % 120)});
      }
      DCWithClips(clips);
      UseColours(Rgb(255, 255, 255), Rgb(255, 200, 0), width, 0);
      const Uint32 bg = SDL_MapRGB(s_->format, 10, 20, 30);
      Clear(bg);
      p.draw(dc_);
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x) {
          bool inside = false;
          // Edges are inclusive, the way the DC's clip rectangles are stored.
          for (const SDL_RECT &c : clips) inside |= x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
          const bool changed = GetPixel(s_, x, y) != bg;
          ASSERT_TRUE(inside || !changed) << p.name << " width " << width << " at " << x << "," << y;
          changedInside += changed;
        }
    }
    // Summed over the four rounds; without this check, a primitive that drew nothing at all would
    // pass.
    EXPECT_GT(changedInside, 0) << p.name << " never drew inside its clips";
  }
}

TEST_P(DrawTest, WindowDCStaysOffTopmostWindowsAndPaintDCOffUnrequestedArea) {
  // A topmost control covering 100..149 in both axes.
  HSDLWND top = Ctrl("T", 0, 100, 100, 50, 50, SDL_WS_VISIBLE | SDL_WS_TOPMOST);
  RunUntilIdle();
  const Uint32 bg = SDL_MapRGB(s_->format, 0, 0, 0), fill = SDL_MapRGB(s_->format, 0, 255, 0);
  Clear(bg);
  HSDLDC dc = SDL_GetDC(m_);
  SDL_SetBrushColor(dc, Rgb(0, 255, 0));
  SDL_FillBox(dc, 0, 0, 799, 479);
  SDL_ReleaseDC(dc);
  // (120,120) lies under T; (99,120) is just left of it and (150,150) just past its bottom-right
  // corner.
  EXPECT_EQ(bg, GetPixel(s_, 120, 120)) << "under the topmost window";
  EXPECT_EQ(fill, GetPixel(s_, 99, 120));
  EXPECT_EQ(fill, GetPixel(s_, 150, 150));

  // A paint DC takes the invalid rectangles as its clip list.
  Clear(bg);
  // A hook on the fixture's window record. Every paint fills the whole screen box, but only the
  // invalid area may change.
  B(m_).onMessage = [](HSDLWND w, int msg, SDL_WPARAM, SDL_LPARAM) {
    if (msg != SDL_MSG_PAINT) return;
    HSDLDC pdc = SDL_BeginPaint(w);
    SDL_SetBrushColor(pdc, Rgb(0, 255, 0));
    SDL_FillBox(pdc, 0, 0, 799, 479);
    SDL_EndPaint(pdc, w);
  };
  SDL_Rect rc{300, 300, 20, 10};
  SDL_InvalidateRect(m_, &rc, TRUE);
  RunUntilIdle();
  int changed = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 800; ++x) changed += GetPixel(s_, x, y) != bg;
  // 20 by 10 pixels were invalidated, and exactly that many changed.
  EXPECT_EQ(20 * 10, changed);
  EXPECT_EQ(fill, GetPixel(s_, 300, 300));
  // The hook is removed so the lambda no longer runs for later messages.
  B(m_).onMessage = nullptr;
  (void)top;
}

// However many pieces an invalid region collects, a paint covers exactly the
// invalidated pixels: children and windows of a higher layer keep theirs.
TEST_P(DrawTest, ScatteredInvalidationsRepaintOnlyWhatWasInvalidated) {
  // Each window paints a box over the whole screen in its own colour; only its paint clip limits
  // what changes.
  std::map<HSDLWND, SDL_Color> colour;
  auto painter = [&colour](HSDLWND w, int msg, SDL_WPARAM, SDL_LPARAM) {
    if (msg != SDL_MSG_PAINT) return;
    HSDLDC pdc = SDL_BeginPaint(w);
    SDL_SetBrushColor(pdc, colour[w]);
    SDL_FillBox(pdc, 0, 0, 799, 479);
    SDL_EndPaint(pdc, w);
  };
  colour[m_] = Rgb(200, 0, 0);
  B(m_).onMessage = painter;
  std::vector<HSDLWND> others;
  // Six 90 by 150 children at x 30, 150, ..., 630, leaving gaps of main window between them.
  for (int i = 0; i < 6; ++i) {  // children of the main window
    HSDLWND c = Ctrl("C" + std::to_string(i), m_, 30 + i * 120, 40, 90, 150);
    colour[c] = Rgb(0, static_cast<Uint8>(40 + i * 30), 0);
    B(c).onMessage = painter;
    others.push_back(c);
  }
  // Layer 1 windows in four rows of twelve, each 40 by 40, at a 64 by 52 pitch starting at
  // (20,260).
  for (int i = 0; i < 48; ++i) {  // a higher layer of small main windows
    HSDLWND h = Main("H" + std::to_string(i), 1, 20 + (i % 12) * 64, 260 + (i / 12) * 52, 40, 40);
    colour[h] = Rgb(0, 0, static_cast<Uint8>(60 + i * 4));
    B(h).onMessage = painter;
    others.push_back(h);
  }
  // A full paint of everything first, so that before holds a settled screen.
  for (HSDLWND w : others) SDL_InvalidateRect(w, nullptr, TRUE);
  SDL_InvalidateRect(m_, nullptr, TRUE);
  RunUntilIdle();
  SDL_Surface *before = SDL_ConvertSurface(s_, s_->format, SDL_SWSURFACE);
  ASSERT_NE(nullptr, before);
  const Uint32 fresh = SDL_MapRGB(s_->format, 255, 255, 0);
  std::mt19937 rng(7);
  // Ranges from a few pieces to many, so invalid regions of very different shapes are covered.
  for (int count : {10, 47, 48, 49, 119, 400}) {
    // before is refreshed from the screen at the start of each round.
    SDL_BlitSurface(s_, nullptr, before, nullptr);
    // A new main colour, so every pixel the main window repaints changes to yellow.
    colour[m_] = Rgb(255, 255, 0);
    std::vector<SDL_Rect> rects;
    for (int i = 0; i < count; ++i) {
      // Rectangles inside the screen, with x 0..779, y 0..459 and sides of 2..15. They may overlap
      // children and higher windows.
      SDL_Rect rc{static_cast<Sint16>(rng() % 780), static_cast<Sint16>(rng() % 460),
                  static_cast<Uint16>(2 + rng() % 14), static_cast<Uint16>(2 + rng() % 14)};
      rects.push_back(rc);
      SDL_InvalidateRect(m_, &rc, TRUE);
    }
    RunUntilIdle();
    int repainted = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 800; ++x) {
        const Uint32 old = GetPixel(before, x, y), now = GetPixel(s_, x, y);
        if (now == old) continue;
        bool invalidated = false;
        for (const SDL_Rect &r : rects) invalidated |= x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        // A changed pixel must lie in some rectangle and be the main colour. A child or
        // higher-layer pixel repainted by the main window would fail here.
        ASSERT_TRUE(invalidated && now == fresh)
            << count << " invalidations changed " << x << "," << y << " outside them or not to the main colour";
        ++repainted;
      }
    // The round must have repainted something, or the check above proves nothing.
    EXPECT_GT(repainted, 0) << count;
    colour[m_] = Rgb(200, 0, 0);  // back, so the next round sees changes again
    SDL_InvalidateRect(m_, nullptr, TRUE);
    RunUntilIdle();
  }
  SDL_FreeSurface(before);
  for (HSDLWND w : others) B(w).onMessage = nullptr;
  B(m_).onMessage = nullptr;
}

TEST_P(DrawTest, ChildDCIsClippedToItsParentAndOffsetToIt) {
  // A sits at (100,100) and is 50 by 50. A1 sits at (40,40) inside A and is 30 by 30, so it would
  // span 140..169 on screen.
  HSDLWND a = Ctrl("A", m_, 100, 100, 50, 50);
  HSDLWND a1 = Ctrl("A1", a, 40, 40, 30, 30);  // sticks out of A
  RunUntilIdle();
  const Uint32 bg = SDL_MapRGB(s_->format, 0, 0, 0), fill = SDL_MapRGB(s_->format, 255, 0, 0);
  Clear(bg);
  HSDLDC dc = SDL_GetDC(a1);
  SDL_SetBrushColor(dc, Rgb(255, 0, 0));
  // The box is far larger than A1. Only the part of A1 inside A, 140..149 in both axes, may
  // change.
  SDL_FillBox(dc, -100, -100, 200, 200);
  SDL_ReleaseDC(dc);
  int changed = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 800; ++x) changed += GetPixel(s_, x, y) != bg;
  // 10 by 10 pixels change, at the offset where A1 sits within A.
  EXPECT_EQ(10 * 10, changed);
  EXPECT_EQ(fill, GetPixel(s_, 140, 140));
  EXPECT_EQ(fill, GetPixel(s_, 149, 149));
}

TEST_P(DrawTest, PrivateSurfaceDCDrawsThereAndReportsTheUpdate) {
  // P draws into its own surface. C sits at 20..49 in P's coordinates, which is 30..59 on screen.
  HSDLWND p = Ctrl("P", m_, 10, 10, 100, 80, SDL_WS_VISIBLE | SDL_WS_PRIVATESURFACE);
  HSDLWND child = Ctrl("C", p, 20, 20, 30, 30);
  RunUntilIdle();
  SDL_Surface *priv = SDL_GetPrivateSurface(p);
  ASSERT_NE(nullptr, priv);
  const Uint32 bg = SDL_MapRGB(s_->format, 0, 0, 0);
  Clear(bg);
  SDL_FillRect(priv, nullptr, SDL_MapRGB(priv->format, 0, 0, 0));
  // Clears the recorder so only the messages of this paint are counted.
  ClearLog();
  SDL_InvalidateRect(child, nullptr, TRUE);
  B(child).onMessage = [](HSDLWND w, int msg, SDL_WPARAM, SDL_LPARAM) {
    if (msg != SDL_MSG_PAINT) return;
    HSDLDC pdc = SDL_BeginPaint(w);
    SDL_SetBrushColor(pdc, Rgb(0, 0, 255));
    SDL_FillBox(pdc, 0, 0, 29, 29);
    SDL_EndPaint(pdc, w);
  };
  RunUntilIdle();
  // (25,25) in P's surface is inside C; the screen point (35,35) is the same spot, offset by P's
  // position (10,10).
  EXPECT_EQ(SDL_MapRGB(priv->format, 0, 0, 255), GetPixel(priv, 25, 25));
  EXPECT_EQ(bg, GetPixel(s_, 35, 35)) << "the screen is not touched";
  int updates = 0;
  // P reports exactly one surface update for the paint of its child.
  for (const auto &r : wintest::Recorder::Get().log) updates += r.win == "P" && r.msg == SDL_MSG_SURFACE_UPDATED;
  EXPECT_EQ(1, updates);
  // Copy down to the drawing surface at the window's place.
  EXPECT_EQ(1, SDL_UpdatePrivateSurface(p, TRUE));
  EXPECT_EQ(SDL_MapRGB(s_->format, 0, 0, 255), GetPixel(s_, 35, 35));
}

/* 2 ---------------------------------------------------------------------- */

TEST_P(DrawTest, InteriorsHaveTheExactBrushColour) {
  // One clip over the whole screen, so nothing is clipped away.
  DCWithClips({SDL_RECT{0, 0, 799, 479}});
  const SDL_Color brush = Rgb(200, 100, 50);
  // Pen and brush share the colour, so an outline passing over an inside point gives the same
  // value.
  UseColours(brush, brush);
  // Mapped through the screen format, so the expected value carries the same rounding at 16 bits.
  const Uint32 want = SDL_MapRGB(s_->format, brush.r, brush.g, brush.b);
  struct Case {
    const char *name;
    Primitive draw;
    std::vector<SDL_Point> inside;
  };
  // The points lie well inside each shape or, for the box, on its inclusive corners. For example,
  // (240,430) is 50 from the sector's centre (200,400), between its radii of 20 and 70.
  const Case cases[] = {
      {"box", [](HSDLDC dc) { SDL_FillBox(dc, 10, 10, 100, 60); }, {{10, 10}, {100, 60}, {50, 30}}},
      {"circle", [](HSDLDC dc) { SDL_FillCircle(dc, 200, 200, 99, 60); }, {{200, 200}, {250, 200}, {200, 145}}},
      {"ellipse", [](HSDLDC dc) { SDL_FillEllipse(dc, 400, 200, 80, 40); }, {{400, 200}, {470, 200}, {400, 235}}},
      {"rounded", [](HSDLDC dc) { SDL_FillRound(dc, 500, 20, 200, 100, 20); }, {{510, 60}, {600, 22}, {690, 110}}},
      {"sector", [](HSDLDC dc) { SDL_FillSector(dc, 200, 400, 20, 70, 0.0f, kPi / 2); }, {{240, 430}, {230, 410}}},
      {"pie", [](HSDLDC dc) { SDL_FillSector(dc, 400, 400, 0, 70, kPi, kPi / 2); }, {{380, 380}, {400, 400}}},
      {"polygon",
       [](HSDLDC dc) {
         const SDL_Point pts[] = {{600, 300}, {780, 320}, {700, 460}};
         SDL_FillPloygon(dc, pts, 3);
       },
       {{690, 360}, {700, 400}}},
  };
  for (const Case &c : cases) {
    Clear(SDL_MapRGB(s_->format, 0, 0, 0));
    c.draw(dc_);
    // Raw pixel values are compared exactly, so no blending is allowed inside a filled area.
    for (const SDL_Point &p : c.inside) EXPECT_EQ(want, GetPixel(s_, p.x, p.y)) << c.name << " at " << p.x << "," << p.y;
  }
}

/* 3 ---------------------------------------------------------------------- */

// Anti-aliased lines blend at every depth: across each column a thin
// diagonal line spreads one pixel's worth of colour over two pixels.
TEST_P(DrawTest, SlantedLinesBlendAtEveryDepth) {
  DCWithClips({SDL_RECT{0, 0, 799, 479}});
  UseColours(Rgb(255, 255, 255), Rgb(255, 255, 255), 1);
  Clear(SDL_MapRGB(s_->format, 0, 0, 0));
  // A diagonal with slope 1/3 from (10,10) to (310,110). The checked columns, 20..299, keep clear
  // of the line's ends.
  SDL_MoveTo(dc_, 10, 10);
  SDL_LineTo(dc_, 310, 110);
  Uint8 wr, wg, wb;
  // wg is the green value the format gives back for full white, so coverage is normalised for each
  // depth.
  SDL_GetRGB(SDL_MapRGB(s_->format, 255, 255, 255), s_->format, &wr, &wg, &wb);
  int partial = 0;
  for (int x = 20; x < 300; ++x) {
    double column = 0;
    for (int y = 0; y < 130; ++y) {
      Uint8 r, g, b;
      SDL_GetRGB(GetPixel(s_, x, y), s_->format, &r, &g, &b);
      // Each column's green, summed over its rows, should come to about one pixel of full colour,
      // such as 0.7 and 0.3 in two neighbours.
      column += static_cast<double>(g) / wg;
      // Counts pixels whose green lies strictly between black and full.
      partial += g > 0 && g < wg;
    }
    ASSERT_NEAR(1.0, column, 0.1) << "column " << x;
  }
  // More than 200 mixed pixels over 280 columns shows blending rather than a hard threshold.
  EXPECT_GT(partial, 200) << "edge pixels are mixes, not thresholded";
}

// Shapes drawn in ink over paper colours that differ in every channel (green
// the other way round); coverage 0..1 is read back from each channel through
// the surface's pixel format. A blend that mixes channels or ignores the
// format shows as channels that disagree.
class AreaTest : public DrawTest {
 protected:
  // Pen and brush in ink, width as given, the screen cleared to paper.
  void Start(int width = 1) {
    // Ink is used for both pen and brush; the whole screen is set to paper before each shape.
    UseColours(kInk, kInk, width);
    const Uint32 paper = SDL_MapRGB(s_->format, kPaper.r, kPaper.g, kPaper.b);
    Clear(paper);
    // What the format keeps of both colours: the ends of every channel's scale.
    SDL_GetRGB(SDL_MapRGB(s_->format, kInk.r, kInk.g, kInk.b), s_->format, &ink_[0], &ink_[1], &ink_[2]);
    SDL_GetRGB(paper, s_->format, &paper_[0], &paper_[1], &paper_[2]);
  }
  // Mean coverage of the three channels; their largest disagreement is kept.
  double Coverage(int x, int y) {
    Uint8 v[3];
    SDL_GetRGB(GetPixel(s_, x, y), s_->format, &v[0], &v[1], &v[2]);
    double c[3];
    // Per channel, coverage is 0 at paper and 1 at ink. With red ink 240 and paper 16, a red of
    // 128 gives (128-16)/(240-16) = 0.5; green runs the other way, with ink 16 and paper 224. No
    // denominator is zero because ink and paper differ in every channel.
    for (int i = 0; i < 3; ++i) c[i] = (double(v[i]) - paper_[i]) / (double(ink_[i]) - paper_[i]);
    const double lo = std::min({c[0], c[1], c[2]}), hi = std::max({c[0], c[1], c[2]});
    // Keeps the largest disagreement seen since the caller last reset it.
    disagreement_ = std::max(disagreement_, hi - lo);
    return (c[0] + c[1] + c[2]) / 3;
  }
  // Bounds are inclusive; the sum of coverage is the covered area in pixels.
  double CoveredArea(int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) sum += Coverage(x, y);
    return sum;
  }
  // Largest channel disagreement a depth's rounding allows: a few steps of
  // its coarsest channel over the shortest ink-paper distance.
  double AllowedDisagreement() const { return GetParam() == 16 ? 0.1 : 0.02; }

  // Ink and paper differ in every channel, and in green the ink is darker than the paper.
  static constexpr SDL_Color kInk{240, 16, 200, 255};
  static constexpr SDL_Color kPaper{16, 224, 40, 255};
  Uint8 ink_[3] = {}, paper_[3] = {};
  double disagreement_ = 0;
};

TEST_P(AreaTest, CoveredAreaMatchesTheAnalyticArea) {
  DCWithClips({SDL_RECT{0, 0, 799, 479}});
  struct Case {
    const char *name;
    int width;
    Primitive draw;
    double area;
    // Relative, so the allowed error is area times tolerance. The ring of r60 w4 has π·(3600−3136)
    // ≈ 1457.7 pixels and may be off by about 58.
    double tolerance;  // relative
  };
  // A quarter turn in radians.
  const float quarter = kPi / 2;
  // The rounded rectangle's area subtracts four corner cut-outs: 9600 − (4−π)·225 ≈ 9406.9. The
  // triangle's area is half the cross product of its two edges from (120,120): (160·160 − 30·10)/2
  // = 12650.
  const Case cases[] = {
      {"filled circle r40", 1, [](HSDLDC dc) { SDL_FillCircle(dc, 200, 200, 0, 40); }, kPi * 40 * 40, 0.01},
      {"circle r60 w1", 1, [](HSDLDC dc) { SDL_DrawCircle(dc, 200, 200, 60); }, kPi * (60 * 60 - 59 * 59), 0.06},
      {"circle r60 w4", 4, [](HSDLDC dc) { SDL_DrawCircle(dc, 200, 200, 60); }, kPi * (60 * 60 - 56 * 56), 0.04},
      {"circle r60 w12", 12, [](HSDLDC dc) { SDL_DrawCircle(dc, 200, 200, 60); }, kPi * (60 * 60 - 48 * 48), 0.03},
      {"arc quarter r80 w10", 10, [quarter](HSDLDC dc) { SDL_DrawArc(dc, 200, 200, 80, 0.0f, quarter); },
       kPi * (80 * 80 - 70 * 70) / 4, 0.04},
      {"sector 60-30 sixth", 1, [](HSDLDC dc) { SDL_FillSector(dc, 200, 200, 30, 60, 0.5f, kPi / 3); },
       kPi * (60 * 60 - 30 * 30) / 6, 0.04},
      {"filled ellipse 60x30", 1, [](HSDLDC dc) { SDL_FillEllipse(dc, 200, 200, 60, 30); }, kPi * 60 * 30, 0.02},
      {"filled rounded 120x80 k16", 1, [](HSDLDC dc) { SDL_FillRound(dc, 140, 160, 120, 80, 16); },
       120.0 * 80 - (4 - kPi) * 15 * 15, 0.02},
      {"triangle", 1,
       [](HSDLDC dc) {
         const SDL_Point pts[] = {{120, 120}, {280, 130}, {150, 280}};
         SDL_FillPloygon(dc, pts, 3);
       },
       0.5 * std::fabs((280.0 - 120) * (280 - 120) - (150.0 - 120) * (130 - 120)), 0.02},
  };
  for (const Case &c : cases) {
    // Start clears to paper and sets the pen width of the case.
    Start(c.width);
    // Reset for each case, so one case's blending error is not blamed on the next.
    disagreement_ = 0;
    c.draw(dc_);
    // The box 100..300 in both axes encloses every case's shape, so all coverage is counted.
    const double got = CoveredArea(100, 100, 300, 300);
    EXPECT_NEAR(c.area, got, c.area * c.tolerance) << c.name;
    EXPECT_LE(disagreement_, AllowedDisagreement()) << c.name << ": channels blended apart";
  }
}

TEST_P(AreaTest, CirclesAndEllipsesAreSymmetric) {
  DCWithClips({SDL_RECT{0, 0, 799, 479}});
  const Primitive shapes[] = {
      [](HSDLDC dc) { SDL_FillCircle(dc, 200, 200, 0, 37); },
      [](HSDLDC dc) { SDL_DrawCircle(dc, 200, 200, 53); },
      [](HSDLDC dc) { SDL_Ellipse(dc, 200, 200, 70, 33); },
      [](HSDLDC dc) { SDL_FillEllipse(dc, 200, 200, 41, 66); },
  };
  int idx = 0;
  for (const Primitive &draw : shapes) {
    // Each shape is drawn with width 3 on fresh paper.
    Start(3);
    draw(dc_);
    // ±80 around the centre covers every shape here; their radii go up to 70.
    for (int dy = -80; dy <= 80; ++dy)
      for (int dx = -80; dx <= 80; ++dx) {
        const Uint32 p = GetPixel(s_, 200 + dx, 200 + dy);
        // Mirroring in x and in y must give bit-identical pixels, blending included.
        ASSERT_EQ(p, GetPixel(s_, 200 - dx, 200 + dy)) << "shape " << idx << " mirror x at " << dx << "," << dy;
        ASSERT_EQ(p, GetPixel(s_, 200 + dx, 200 - dy)) << "shape " << idx << " mirror y at " << dx << "," << dy;
        // The two circles must also be unchanged with x and y swapped. The ellipses are not round,
        // so they skip this check.
        if (idx < 2) {
          ASSERT_EQ(p, GetPixel(s_, 200 + dy, 200 + dx)) << "shape " << idx << " transposed";
        }
      }
    ++idx;
  }
}

TEST_P(AreaTest, ArcOfFullSweepIsAnAlmostClosedRing) {
  DCWithClips({SDL_RECT{0, 0, 799, 479}});
  Start(6);
  // A sweep of 2π+1 radians, more than a full turn, drawn with width 6.
  SDL_DrawArc(dc_, 200, 200, 80, 0.0f, 2 * kPi + 1.0f);
  // The ring between radii 74 and 80 covers π·924 ≈ 2902.8 pixels, with 4% allowed.
  const double ring = kPi * (80 * 80 - 74 * 74);
  EXPECT_NEAR(ring, CoveredArea(100, 100, 300, 300), ring * 0.04);
  EXPECT_LE(disagreement_, AllowedDisagreement());
}

TEST_P(AreaTest, SectorWithEqualRadiiDrawsOnlySoftEdges) {
  DCWithClips({SDL_RECT{0, 0, 799, 479}});
  Start();
  // Equal inner and outer radii of 60 leave a ring of zero width.
  SDL_FillSector(dc_, 200, 200, 60, 60, 0.0f, kPi);
  double maxCov = 0;
  for (int y = 100; y <= 300; ++y)
    for (int x = 100; x <= 300; ++x) maxCov = std::max(maxCov, Coverage(x, y));
  // Something is drawn, but no pixel is more than about half covered, so only soft edges remain.
  EXPECT_GT(maxCov, 0.0);
  EXPECT_LE(maxCov, 0.51);
}

TEST_P(DrawTest, DashMaskAlternatesEightOffEightOn) {
  DCWithClips({SDL_RECT{0, 0, 799, 479}});
  // Style 0xFF00FF00 is used as the dash mask; the expectations below define its pattern along the
  // line.
  UseColours(Rgb(255, 255, 255), Rgb(0, 0, 0), 1, 0xFF00FF00u);
  const Uint32 bg = SDL_MapRGB(s_->format, 0, 0, 0);
  Clear(bg);
  SDL_MoveTo(dc_, 0, 10);
  SDL_LineTo(dc_, 127, 10);
  SDL_MoveTo(dc_, 20, 0);
  SDL_LineTo(dc_, 20, 127);
  // Positions 0..7 are off, 8..15 on, 16..23 off and so on, counted from each line's start.
  for (int v = 0; v < 128; ++v) {
    const bool on = (v / 8) % 2 == 1;
    // (20,10) is where the two lines cross, so each axis skips the pixel the other line owns.
    if (v != 20) {
      EXPECT_EQ(on, GetPixel(s_, v, 10) != bg) << "horizontal " << v;
    }
    if (v != 10) {
      EXPECT_EQ(on, GetPixel(s_, 20, v) != bg) << "vertical " << v;
    }
  }
  // A sloped line counts steps from its start.
  Clear(bg);
  // The run is 127 in x and 10 in y, so each x step k falls in column 300+k.
  SDL_MoveTo(dc_, 300, 100);
  SDL_LineTo(dc_, 427, 110);
  for (int k = 0; k < 128; ++k) {
    bool any = false;
    // A band of y 95..115 catches the line and any blended neighbours in that column.
    for (int y = 95; y <= 115; ++y) any |= GetPixel(s_, 300 + k, y) != bg;
    EXPECT_EQ((k / 8) % 2 == 1, any) << "step " << k;
  }
}

TEST_P(DrawTest, RectangleBandsFollowThePenWidth) {
  DCWithClips({SDL_RECT{0, 0, 799, 479}});
  const Uint32 bg = SDL_MapRGB(s_->format, 0, 0, 0);
  for (int width : {1, 4}) {
    UseColours(Rgb(255, 255, 255), Rgb(0, 0, 0), width);
    Clear(bg);
    SDL_Rectangle(dc_, 100, 100, 200, 160);
    // Half the width, rounded down. Width 4 gives 2, so the band spans 98..202 by 98..162 minus
    // the inside 103..197 by 103..157. Width 1 gives an outline lying exactly on the edges.
    const int w2 = width >> 1;
    for (int y = 90; y <= 170; ++y)
      for (int x = 90; x <= 210; ++x) {
        const bool inOuter = x >= 100 - w2 && x <= 200 + w2 && y >= 100 - w2 && y <= 160 + w2;
        const bool inInner = x > 100 + w2 && x < 200 - w2 && y > 100 + w2 && y < 160 - w2;
        ASSERT_EQ(inOuter && !inInner, GetPixel(s_, x, y) != bg) << "width " << width << " at " << x << "," << y;
      }
  }
}

TEST_P(DrawTest, ThickLinesHaveTheirWidth) {
  DCWithClips({SDL_RECT{0, 0, 799, 479}});
  const Uint32 bg = SDL_MapRGB(s_->format, 0, 0, 0);
  for (int width : {1, 3, 5, 9}) {
    UseColours(Rgb(255, 255, 255), Rgb(0, 0, 0), width);
    Clear(bg);
    SDL_MoveTo(dc_, 100, 200);
    SDL_LineTo(dc_, 300, 200);
    int thick = 0;
    // Counts lit pixels down the column x=200, midway along the line.
    for (int y = 180; y <= 220; ++y) thick += GetPixel(s_, 200, y) != bg;
    // Width 1 gives 1, and each odd width tested gives itself; 9 gives 2·4+1.
    EXPECT_EQ(width == 1 ? 1 : 2 * (width / 2) + 1, thick) << "width " << width;
  }
}

TEST_P(DrawTest, CheckReginDirtyNeedsAPositiveOverlap) {
  // A single clip of 10..20 in both axes, with inclusive edges.
  DCWithClips({SDL_RECT{10, 10, 20, 20}});
  EXPECT_EQ(1, SDL_CheckReginDirty(dc_, 15, 15, 30, 30));
  // Sharing only the column x=20 with the clip does not count, although (20,20) itself is inside
  // according to PtInClips below.
  EXPECT_EQ(-1, SDL_CheckReginDirty(dc_, 20, 10, 30, 20)) << "touching an edge only";
  EXPECT_EQ(-1, SDL_CheckReginDirty(dc_, 40, 40, 50, 50));
  // Edges are inclusive: (20,20) is in and (21,20) is out.
  EXPECT_EQ(1, SDL_PtInClips(dc_, 20, 20));
  EXPECT_EQ(0, SDL_PtInClips(dc_, 21, 20));
  SDL_RECT q{0, 0, 15, 12};
  SDL_RECT *parts = nullptr;
  // The query is cut to its part inside the clips, so {0,0,15,12} becomes {10,10,15,12}. The parts
  // list is allocated for the caller to free.
  EXPECT_EQ(1, SDL_RectInClips2(dc_, &q, &parts));
  ASSERT_NE(nullptr, parts);
  const SDL_RECT want{10, 10, 15, 12};
  EXPECT_TRUE(SDL_EqualRectEx(&want, &q));
  free(parts);
}

/* 4 ---------------------------------------------------------------------- */

TEST_P(DrawTest, NestedSelectionsRestoreWhatWasSelectedBefore) {
  DCWithClips({SDL_RECT{0, 0, 799, 479}});
  Inner_DC *dc = reinterpret_cast<Inner_DC *>(dc_);
  // The DC's pen colour before any selection, used to check the last restore.
  const Uint32 original = dc->curpen.color;
  HSDLPEN red = SDL_CreatePen(dc_, 0, 0, Rgb(255, 0, 0), 2);
  HSDLPEN blue = SDL_CreatePen(dc_, 0, 0, Rgb(0, 0, 255), 3);
  // Each select returns what it replaced, so restoring runs in reverse order.
  HSDLPEN saved1 = SDL_SelectPen(dc_, red);
  HSDLPEN saved2 = SDL_SelectPen(dc_, blue);
  EXPECT_EQ(SDL_MapRGB(s_->format, 0, 0, 255), dc->curpen.color);
  SDL_SelectPen(dc_, saved2);
  EXPECT_EQ(SDL_MapRGB(s_->format, 255, 0, 0), dc->curpen.color);
  EXPECT_EQ(2, dc->curpen.width);
  SDL_SelectPen(dc_, saved1);
  EXPECT_EQ(original, dc->curpen.color);
  SDL_DeletePen(red);
  SDL_DeletePen(blue);

  const Uint32 originalBrush = dc->curbrush.color;
  HSDLBRUSH green = SDL_CreateBrush(dc_, 0, 0, Rgb(0, 255, 0));
  // Selecting the same brush twice must still bring back the original after two restores.
  HSDLBRUSH b1 = SDL_SelectBrush(dc_, green);
  HSDLBRUSH b2 = SDL_SelectBrush(dc_, green);
  SDL_SelectBrush(dc_, b2);
  SDL_SelectBrush(dc_, b1);
  EXPECT_EQ(originalBrush, dc->curbrush.color);
  SDL_DeleteBrush(green);

  Inner_FONT big{};
  big.fontslot = big.asciislot = 255;  // not opened
  big.size = 32;
  big.charspace = 7;
  const uint16_t originalSize = dc->curfont.size;
  // Fonts are selected by a pointer to an Inner_FONT record, so records on the stack can be
  // selected.
  HSDLFONT f1 = SDL_SelectFont(dc_, reinterpret_cast<HSDLFONT>(&big));
  Inner_FONT small = big;
  small.size = 10;
  HSDLFONT f2 = SDL_SelectFont(dc_, reinterpret_cast<HSDLFONT>(&small));
  // 32·7/14 = 16.
  EXPECT_EQ(32 * 7 / 14, dc->charspace) << "from the font being replaced";
  SDL_SelectFont(dc_, f2);
  // Restoring f2 brings back big at size 32; restoring f1 brings back the size from before both
  // selections.
  EXPECT_EQ(32, dc->curfont.size);
  SDL_SelectFont(dc_, f1);
  EXPECT_EQ(originalSize, dc->curfont.size);
}

TEST_P(DrawTest, ColourSettersMapAndReturnTheOldColour) {
  DCWithClips({SDL_RECT{0, 0, 799, 479}});
  // Colours are 0xAARRGGBB.
  SetPenColor(dc_, 0xFF102030);
  const DWORD old = SetPenColor(dc_, 0xFFFFFFFF);
  const SDL_Color back = SDL_MapARGBPixelColor(old);
  // The tolerances allow for the coarser steps a 16-bit format keeps in each channel.
  EXPECT_NEAR(0x10, back.r, 8);
  EXPECT_NEAR(0x20, back.g, 4);
  EXPECT_NEAR(0x30, back.b, 8);
  // The top byte goes to unused as alpha.
  const SDL_Color c = SDL_MapARGBPixelColor(0x80FF4020);
  EXPECT_EQ(0xFF, c.r);
  EXPECT_EQ(0x40, c.g);
  EXPECT_EQ(0x20, c.b);
  EXPECT_EQ(0x80, c.unused);
}

TEST_P(DrawTest, PaintWithNothingInvalidDrawsNothing) {
  const Uint32 bg = SDL_MapRGB(s_->format, 0, 0, 0);
  Clear(bg);
  HSDLDC dc = SDL_BeginPaint(m_);
  ASSERT_NE(0u, dc);
  // Nothing was invalidated, so the paint DC has no clip rectangles.
  EXPECT_EQ(0, reinterpret_cast<Inner_DC *>(dc)->clipnum);
  SDL_SetBrushColor(dc, Rgb(255, 255, 255));
  SDL_FillBox(dc, 0, 0, 799, 479);
  SDL_FillCircle(dc, 100, 100, 0, 50);
  SDL_EndPaint(dc, m_);
  // Any drawing through that DC must leave every sampled pixel, every 7th in both axes, at the
  // background.
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 800; x += 7) ASSERT_EQ(bg, GetPixel(s_, x, y));
}

TEST_P(DrawTest, DarkScreenKeepsTheFrameBufferUntilWoken) {
  SDL_Surface *v = SDL_GetVideoSurface();
  Clear(SDL_MapRGB(s_->format, 0, 0, 0));
  // A full transfer of a black screen sets a known frame.
  SDL_SwapDC(0);
  // With the screen marked dark, a transfer must leave the video surface alone.
  gScreenRest.screen_on = 0;
  SDL_FillRect(s_, nullptr, SDL_MapRGB(s_->format, 255, 255, 255));
  SDL_SwapDC(0);
  EXPECT_EQ(SDL_MapRGB(v->format, 0, 0, 0), GetPixel(v, 5, 5)) << "frame buffer untouched while dark";
  gScreenRest.screen_on = 1;
  // Waking and transferring again shows the white drawn while the screen was dark.
  SDL_SwapDC(0);
  EXPECT_EQ(SDL_MapRGB(v->format, 255, 255, 255), GetPixel(v, 5, 5));
}

TEST_P(DrawTest, FontReferencesOfWindowsAndDCsAreBalanced) {
  ASSERT_EQ(0, SDL_InitFont());
  ASSERT_EQ(0, SDL_LoadFontFamily(SDL_FTTF, 0, "latin", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  // Sums the reference counts over every slot of family 0.
  auto refs = [] {
    int total = 0;
    for (int i = 0; i < SDL_FONT_SLOTS; ++i)
      if (const FontSlotInfo *slot = SDL_FontSlotInfo(0, i)) total += slot->ref.ref;
    return total;
  };
  const int before = refs();
  HSDLWND a = Ctrl("A", m_, 0, 0, 50, 50);
  // Creating a window takes one reference for its default font.
  EXPECT_EQ(before + 1, refs()) << "the window holds its default font";
  HSDLDC dc = SDL_GetDC(a);
  // Getting a DC on the window takes a second reference.
  EXPECT_EQ(before + 2, refs());
  Inner_FONT other{};
  // A font of size 31 in family 0 is created into a local record and released at the end.
  SDL_CreateFont2(&other, 0, 31, 0, 0);
  HSDLFONT saved = SDL_SelectFont(dc, reinterpret_cast<HSDLFONT>(&other));
  // Selecting the same font twice and restoring in reverse order must return to the default font
  // size.
  HSDLFONT saved2 = SDL_SelectFont(dc, reinterpret_cast<HSDLFONT>(&other));
  SDL_SelectFont(dc, saved2);
  SDL_SelectFont(dc, saved);
  EXPECT_EQ(SDL_GetDefaultFontSize(), reinterpret_cast<Inner_FONT *>(SDL_GetDCFont(dc))->size);
  SDL_ReleaseDC(dc);
  SDL_ReleaseFontRecord(&other);
  // Releasing the DC and the record leaves only the window's reference.
  EXPECT_EQ(before + 1, refs());
  SDL_DestoryWindow(a);
  EXPECT_EQ(before, refs()) << "freeing the window releases its font";
  // The font engine opened in this test is closed again.
  SDL_UnInitFont();
}

// A paint DC holds no font slot until the window's font is copied in: paints
// take no reference they do not give back, whatever font sits in slot 0.
TEST_P(DrawTest, PaintsLeaveEverySlotsReferenceCountUnchanged) {
  ASSERT_EQ(0, SDL_InitFont());
  ASSERT_EQ(0, SDL_LoadFontFamily(SDL_FTTF, 0, "latin", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  auto counts = [] {
    std::vector<int> c;
    for (int i = 0; i < SDL_FONT_SLOTS; ++i) {
      // -1 marks a slot with no info, so slots that appear or vanish also show as a change.
      const FontSlotInfo *slot = SDL_FontSlotInfo(0, i);
      c.push_back(slot ? slot->ref.ref : -1);
    }
    return c;
  };
  HSDLFONT other = SDL_CreateFont(0, 12, 0, 0);  // slot 0 may hold a font of another size
  HSDLWND a = Ctrl("A", m_, 0, 0, 50, 50);
  HSDLFONT wf = SDL_GetWindowFont(a);
  // The width is taken before the paints so it can be compared afterwards.
  const int width = SDL_GetStringWidth(wf, "abc");
  ASSERT_GT(width, 0);
  // Counts are taken after the window and the extra font exist, so only the paints are measured.
  const std::vector<int> before = counts();
  for (int i = 0; i < 300; ++i) {
    // Each round invalidates without erase and runs a whole BeginPaint/EndPaint cycle by hand; 300
    // rounds make a leak of one reference per paint stand out.
    SDL_InvalidateRect(a, nullptr, 0);
    HSDLDC dc = SDL_BeginPaint(a);
    ASSERT_NE(0u, dc);
    EXPECT_GT(SDL_GetStringWidth(SDL_GetDCFont(dc), "abc"), 0);
    SDL_EndPaint(dc, a);
  }
  EXPECT_EQ(before, counts());
  // The window's font still measures "abc" the same, so no paint closed or resized it.
  EXPECT_EQ(width, SDL_GetStringWidth(wf, "abc")) << "the window's font is still open at its size";
  SDL_DeleteFont(other);
  SDL_DestoryWindow(a);
  SDL_UnInitFont();
}

/* 6 ---------------------------------------------------------------------- */

TEST_P(DrawTest, ScreenSizeAndSystemColoursFollowTheScreen) {
  int w = 0, h = 0, bpp = 0;
  // Returns 1 along with the logical size and the depth set in SetUp.
  EXPECT_EQ(1, SDL_GetScreenInfo(&w, &h, &bpp));
  EXPECT_EQ(800, w);
  EXPECT_EQ(480, h);
  EXPECT_EQ(GetParam(), bpp);
  // The colour tables are built for the screen's format, so entries are compared against
  // SDL_MapRGB values.
  EXPECT_EQ(SDL_MapRGB(s_->format, 0xFF, 0, 0), gSdlPixelColor[12]);
  EXPECT_EQ(0, gSdlSystemColor[0].unused);
  EXPECT_EQ(255, gSdlSystemColor[16].unused);
  EXPECT_EQ(0xFFCE2418u, gSdlPixelWindowElementColor[2]);
  // Every system cursor slot holds a cursor, and slot 0 is also the default.
  for (int i = 0; i < SDL_SYSCURSOR_COUNT; ++i) EXPECT_NE(0u, SDL_GetSystemCursor(i)) << "slot " << i;
  EXPECT_EQ(SDL_GetSystemCursor(0), SDL_GetDefaultCursor());
}

// Every DrawTest and AreaTest case runs at both 16 and 32 bits.
INSTANTIATE_TEST_SUITE_P(Depths, DrawTest, ::testing::Values(16, 32));
INSTANTIATE_TEST_SUITE_P(Depths, AreaTest, ::testing::Values(16, 32));

/* 5 ---------------------------------------------------------------------- */

struct RotationCase {
  int bpp;
  // Quarter turns, in degrees.
  int rotate;
};

class RotationTest : public ::testing::TestWithParam<RotationCase> {
 protected:
  // There is no window fixture here; only the DC layer is started, after both variables are set.
  void SetUp() override {
    const std::string screen = "800x480x" + std::to_string(GetParam().bpp);
    setenv("PANEL_SCREEN", screen.c_str(), 1);
    setenv("SDL_SCREEN_ROTATE", std::to_string(GetParam().rotate).c_str(), 1);
    ASSERT_EQ(0, SDL_InitDC());
  }
  void TearDown() override {
    SDL_UnInitDC();
    unsetenv("PANEL_SCREEN");
    unsetenv("SDL_SCREEN_ROTATE");
  }
};

TEST_P(RotationTest, KnownPixelsLandWhereTheRotationPutsThem) {
  const int rot = GetParam().rotate;
  SDL_Surface *s = SDL_GetScreenSurface();
  // s is the unrotated drawing surface and v the video surface that the transfer writes to.
  SDL_Surface *v = SDL_GetVideoSurface();
  int w = 0, h = 0;
  SDL_GetScreenInfo(&w, &h, nullptr);
  // For quarter turns the logical screen is 480 by 800.
  const bool transposed = rot == 90 || rot == 270;
  EXPECT_EQ(transposed ? 480 : 800, w);
  EXPECT_EQ(transposed ? 800 : 480, h);
  SDL_FillRect(s, nullptr, 0);
  const Uint32 mark = SDL_MapRGB(s->format, 255, 255, 255), mark2 = SDL_MapRGB(s->format, 255, 0, 0);
  PutPixel(s, 0, 0, mark);
  PutPixel(s, 7, 3, mark2);
  // SwapDC(0) transfers the whole frame.
  SDL_SwapDC(0);
  // Maps a drawing point to where it lands on the video surface. At 90 with w 480, (0,0) goes to
  // (0,479) and (7,3) to (3,472).
  auto where = [&](int x, int y) -> SDL_Point {
    switch (rot) {
      case 90: return {y, w - 1 - x};
      case 180: return {w - 1 - x, h - 1 - y};
      case 270: return {h - 1 - y, x};
      default: return {x, y};
    }
  };
  const SDL_Point p0 = where(0, 0), p1 = where(7, 3);
  EXPECT_EQ(mark, GetPixel(v, p0.x, p0.y));
  EXPECT_EQ(mark2, GetPixel(v, p1.x, p1.y));
  if (rot == 90) {
    EXPECT_TRUE(p0.x == 0 && p0.y == 479);
  }
  int lit = 0;
  for (int y = 0; y < v->h; ++y)
    for (int x = 0; x < v->w; ++x) lit += GetPixel(v, x, y) != 0;
  // Only the two marks are lit, so nothing else moved into the frame.
  EXPECT_EQ(2, lit);
}

// Dispatches what the main window's queue holds (a paint pass among it).
void PumpMessages(HSDLWND m) {
  SDL_MSG msg{};
  // Dispatches at most 1000 messages, stopping at the first call that does not return one. SDL
  // events are not pumped here.
  for (int i = 0; i < 1000 && SDL_GetMessage(m, &msg) > 0; ++i) {
    SDL_TranslateMessage(&msg);
    SDL_DisptachMessage(&msg);
  }
}

// Paints of a full-screen window fill their clip rectangles with g_paintFill.
Uint32 g_paintFill = 0;
// A plain procedure pointer cannot capture, so the fill colour comes from g_paintFill.
SDL_LRESULT FillingProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  if (msgid != SDL_MSG_PAINT) return SDL_DefaultMainProc(hwnd, msgid, wp, lp);
  HSDLDC dc = SDL_BeginPaint(hwnd);
  SDL_FillRect(SDL_GetScreenSurface(), nullptr, 0);  // would show everywhere if it were transferred
  Inner_DC *d = reinterpret_cast<Inner_DC *>(dc);
  // Clip edges are inclusive, hence the +1 in width and height.
  for (int i = 0; i < d->clipnum; ++i) {
    const SDL_RECT &c = d->clips[i];
    SDL_Rect r{static_cast<Sint16>(c.left), static_cast<Sint16>(c.top), static_cast<Uint16>(c.right - c.left + 1),
               static_cast<Uint16>(c.bottom - c.top + 1)};
    SDL_FillRect(SDL_GetScreenSurface(), &r, g_paintFill);
  }
  SDL_EndPaint(dc, hwnd);
  return 0;
}

// After a paint pass only the painted area reaches the video surface, and
// there exactly as a full transfer puts it.
TEST_P(RotationTest, PaintPassTransfersExactlyThePaintedArea) {
  const int rot = GetParam().rotate;
  SDL_Surface *s = SDL_GetScreenSurface();
  SDL_Surface *v = SDL_GetVideoSurface();
  SDL_Rect whole{0, 0, static_cast<Uint16>(s->w), static_cast<Uint16>(s->h)};
  g_paintFill = SDL_MapRGB(s->format, 10, 20, 30);
  // A full-screen window using the filling procedure: every paint pass clears the drawing surface
  // and refills only its clips.
  HSDLWND m = SDL_CreateMainWindow("m", FillingProc, SDL_WS_VISIBLE, 0, &whole, nullptr);
  ASSERT_NE(0u, m);
  auto pump = [m] { PumpMessages(m); };
  SDL_InvalidateRect(m, nullptr, TRUE);
  // A first full paint, so the video surface starts from a known frame.
  pump();
  // The same mapping as in the test above, using the screen surface's logical size.
  auto where = [&](int x, int y) -> SDL_Point {
    switch (rot) {
      case 90: return {y, s->w - 1 - x};
      case 180: return {s->w - 1 - x, s->h - 1 - y};
      case 270: return {s->h - 1 - y, x};
      default: return {x, y};
    }
  };
  // Seeded from angle and depth, so each instance gets its own rectangles, repeatably.
  std::mt19937 rng(static_cast<unsigned>(rot + GetParam().bpp));
  for (int round = 0; round < 3; ++round) {
    SDL_Surface *before = SDL_ConvertSurface(v, v->format, SDL_SWSURFACE);
    ASSERT_NE(nullptr, before);
    // A new colour each round; a green of 200 keeps it away from the black that the paint clears
    // with.
    g_paintFill = SDL_MapRGB(s->format, static_cast<Uint8>(60 * round + 50), 200, static_cast<Uint8>(rng() & 0xFF));
    std::vector<SDL_Rect> painted;
    for (int i = 0; i < 5; ++i) {
      // Five rectangles of 1..39 pixels a side, placed inside the screen.
      SDL_Rect r{static_cast<Sint16>(rng() % (s->w - 40)), static_cast<Sint16>(rng() % (s->h - 40)),
                 static_cast<Uint16>(1 + rng() % 39), static_cast<Uint16>(1 + rng() % 39)};
      painted.push_back(r);
      SDL_InvalidateRect(m, &r, TRUE);
    }
    pump();
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        bool inPaint = false;
        for (const SDL_Rect &r : painted) inPaint |= x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        const SDL_Point p = where(x, y);
        // Painted pixels must show the drawing surface at their rotated place; all others must
        // keep what the video surface held before the pass.
        const Uint32 want = inPaint ? GetPixel(s, x, y) : GetPixel(before, p.x, p.y);
        ASSERT_EQ(want, GetPixel(v, p.x, p.y)) << "round " << round << " at " << x << "," << y
                                               << (inPaint ? " (painted)" : " (not painted)");
      }
    // A full transfer puts the painted pixels where the partial one did.
    SDL_Surface *partial = SDL_ConvertSurface(v, v->format, SDL_SWSURFACE);
    // A full transfer after the partial one must give the same painted pixels.
    SDL_SwapDC(0);
    for (const SDL_Rect &r : painted)
      for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
          const SDL_Point p = where(x, y);
          ASSERT_EQ(GetPixel(v, p.x, p.y), GetPixel(partial, p.x, p.y));
        }
    SDL_FreeSurface(partial);
    // Back to what the video surface showed (the fills of the paint
    // cleared the rest of the drawing surface on purpose).
    SDL_BlitSurface(before, nullptr, v, nullptr);
    SDL_FreeSurface(before);
  }
  // A change outside any DC reaches the screen once it is reported.
  SDL_Rect blit{5, 6, 7, 8};
  // Drawn straight into the screen surface, outside any DC, and then reported with
  // SDL_AddScreenUpdate.
  const Uint32 mark = SDL_MapRGB(s->format, 255, 0, 255);
  SDL_FillRect(s, &blit, mark);
  SDL_AddScreenUpdate(&blit);
  SDL_Rect away{100, 100, 10, 10};
  // A second window in layer 1, away from the mark, used only to cause a paint pass.
  HSDLWND other = SDL_CreateMainWindow("o", SDL_DefaultMainProc, SDL_WS_VISIBLE, 1, &away, nullptr);
  SDL_InvalidateRect(other, nullptr, TRUE);  // any paint pass transfers it
  pump();
  // Destroyed before the check; by then the mark is already on the video surface.
  SDL_DestoryWindow(other);
  for (int y = blit.y; y < blit.y + blit.h; ++y)
    for (int x = blit.x; x < blit.x + blit.w; ++x) {
      const SDL_Point p = where(x, y);
      ASSERT_EQ(mark, GetPixel(v, p.x, p.y)) << x << "," << y;
    }
  SDL_DestoryWindow(m);
}

// Each angle runs at both depths.
INSTANTIATE_TEST_SUITE_P(AllRotations, RotationTest,
                         ::testing::Values(RotationCase{16, 0}, RotationCase{16, 90}, RotationCase{16, 180},
                                           RotationCase{16, 270}, RotationCase{32, 0}, RotationCase{32, 90},
                                           RotationCase{32, 180}, RotationCase{32, 270}));

// Partial transfers on screens of awkward sizes at every depth: areas at
// the edges and corners, one pixel wide or high, smaller and larger than
// the blocks a quarter turn may copy at once, land exactly where the
// rotation puts each pixel, and nothing outside them reaches the screen.
struct OddScreen {
  // The size of the display as passed in PANEL_SCREEN; for quarter turns the drawing surface is h
  // by w.
  int w, h;  // display size
};
// Names the screen in test output, e.g. "37x23".
void PrintTo(const OddScreen &s, std::ostream *os) { *os << s.w << "x" << s.h; }

class OddScreenTransferTest : public ::testing::TestWithParam<std::tuple<int, int, OddScreen>> {
 protected:
  void SetUp() override {
    const auto [bpp, rotate, size] = GetParam();
    const std::string screen = std::to_string(size.w) + "x" + std::to_string(size.h) + "x" + std::to_string(bpp);
    setenv("PANEL_SCREEN", screen.c_str(), 1);
    setenv("SDL_SCREEN_ROTATE", std::to_string(rotate).c_str(), 1);
    // Only the DC layer starts, with no windows.
    ASSERT_EQ(0, SDL_InitDC());
  }
  void TearDown() override {
    SDL_UnInitDC();
    unsetenv("PANEL_SCREEN");
    unsetenv("SDL_SCREEN_ROTATE");
  }
};

// Paints nothing: its paint pass only carries the frame transfer.
SDL_LRESULT EmptyPaintProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  // The background erase is swallowed, so the carrier's pass changes no pixels beyond its own.
  if (msgid == SDL_MSG_ERASEBKGND) return 0;
  if (msgid != SDL_MSG_PAINT) return SDL_DefaultMainProc(hwnd, msgid, wp, lp);
  // Begins and ends a paint with nothing drawn in between.
  SDL_EndPaint(SDL_BeginPaint(hwnd), hwnd);
  return 0;
}

TEST_P(OddScreenTransferTest, ReportedAreasLandRotatedAndNothingElseMoves) {
  const auto [bpp, rot, size] = GetParam();
  SDL_Surface *s = SDL_GetScreenSurface();
  SDL_Surface *v = SDL_GetVideoSurface();
  ASSERT_EQ(bpp, s->format->BitsPerPixel);
  const int W = s->w, H = s->h;
  // For quarter turns, the drawing width equals the display height.
  ASSERT_EQ(rot == 90 || rot == 270 ? size.h : size.w, W);
  auto where = [&](int x, int y) -> SDL_Point {
    switch (rot) {
      case 90: return {static_cast<Sint16>(y), static_cast<Sint16>(W - 1 - x)};
      case 180: return {static_cast<Sint16>(W - 1 - x), static_cast<Sint16>(H - 1 - y)};
      case 270: return {static_cast<Sint16>(H - 1 - y), static_cast<Sint16>(x)};
      default: return {static_cast<Sint16>(x), static_cast<Sint16>(y)};
    }
  };
  std::mt19937 rng(static_cast<unsigned>(bpp * 1000 + rot + size.w));
  // Keeps random values within the depth: 0xFF at 8, 0xFFFF at 16 and 0xFFFFFF at 24. The 32-bit
  // mask is written out because shifting a 32-bit value by 32 is not defined.
  const Uint32 mask = bpp == 32 ? 0xFFFFFFFFu : (1u << bpp) - 1;
  // Fills every drawing pixel with a random value, so almost any pixel transferred by mistake
  // shows up as a difference.
  auto scramble = [&] {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) PutPixel(s, x, y, static_cast<Uint32>(rng()) & mask);
  };
  auto inside = [](const SDL_Rect &r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; };
  // The whole frame first, against the rotation's formula.
  scramble();
  // The whole frame is checked against the mapping first, so later checks compare against a known
  // video surface.
  SDL_SwapDC(0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const SDL_Point p = where(x, y);
      ASSERT_EQ(GetPixel(s, x, y), GetPixel(v, p.x, p.y)) << "full transfer at " << x << "," << y;
    }

  // Each paint pass of the carrier transfers its own 1x1 area at the origin, so the check counts
  // that pixel as sent.
  const SDL_Rect carrier{0, 0, 1, 1};  // the window whose paint pass transfers the reported areas
  SDL_Rect carrierArea = carrier;
  HSDLWND m = SDL_CreateMainWindow("carrier", EmptyPaintProc, SDL_WS_VISIBLE, 0, &carrierArea, nullptr);
  ASSERT_NE(0u, m);
  auto pump = [m] { PumpMessages(m); };
  SDL_InvalidateRect(m, nullptr, TRUE);
  pump();

  auto R = [](int x, int y, int w, int h) {
    return SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
  };
  // The whole screen, the four corners, edge columns and rows, an 8x8 block at the origin, a 9x17
  // block at the bottom-right, and 15x3 and 3x15 strips. std::min keeps each area inside small
  // screens; on 5x3 the bottom-right block becomes the whole screen.
  std::vector<SDL_Rect> areas = {
      R(0, 0, W, H),          R(W - 1, 0, 1, 1),     R(0, H - 1, 1, 1),     R(W - 1, H - 1, 1, 1),
      R(0, 0, 1, H),          R(W - 1, 0, 1, H),     R(0, 0, W, 1),         R(0, H - 1, W, 1),
      R(0, 0, std::min(8, W), std::min(8, H)),
      R(W - std::min(9, W), H - std::min(17, H), std::min(9, W), std::min(17, H)),
      R(W / 3, H / 4, std::min(15, W - W / 3), std::min(3, H - H / 4)),
      R(W / 4, H / 3, std::min(3, W - W / 4), std::min(15, H - H / 3)),
  };
  for (int i = 0; i < 6; ++i) {
    const int x = static_cast<int>(rng() % static_cast<unsigned>(W));
    const int y = static_cast<int>(rng() % static_cast<unsigned>(H));
    // Width 1..W−x and height 1..H−y, so each random area stays on the screen.
    areas.push_back(R(x, y, 1 + static_cast<int>(rng() % static_cast<unsigned>(W - x)),
                      1 + static_cast<int>(rng() % static_cast<unsigned>(H - y))));
  }
  for (const SDL_Rect &a : areas) {
    SDL_Surface *before = SDL_ConvertSurface(v, v->format, SDL_SWSURFACE);
    ASSERT_NE(nullptr, before);
    scramble();  // inside and outside the area: only the area is reported
    SDL_Rect reported = a;
    // Only the reported area should reach the screen, carried by the carrier's paint pass.
    SDL_AddScreenUpdate(&reported);
    SDL_InvalidateRect(m, nullptr, TRUE);
    pump();
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const SDL_Point p = where(x, y);
        // Pixels of the area or of the carrier must match the new drawing; all others must keep
        // the video surface's previous value.
        const bool sent = inside(a, x, y) || inside(carrier, x, y);
        ASSERT_EQ(sent ? GetPixel(s, x, y) : GetPixel(before, p.x, p.y), GetPixel(v, p.x, p.y))
            << "area " << a.x << "," << a.y << " " << a.w << "x" << a.h << " at " << x << "," << y
            << (sent ? " (reported)" : " (not reported)");
      }
    SDL_FreeSurface(before);
  }
  SDL_DestoryWindow(m);
}

INSTANTIATE_TEST_SUITE_P(DepthsAnglesSizes, OddScreenTransferTest,
                         ::testing::Combine(::testing::Values(8, 16, 24, 32), ::testing::Values(0, 90, 180, 270),
                                            ::testing::Values(OddScreen{5, 3}, OddScreen{8, 8}, OddScreen{37, 23},
                                                              OddScreen{100, 67})));

TEST(DrawInit, WithoutVideoReportsAndKeepsTheProcessAlive) {
  // No SDL_InitDC ran in this test, so there is no video surface.
  ASSERT_EQ(nullptr, SDL_GetVideoSurface());
  testing::internal::CaptureStderr();
  // Draw_Init returns -2 and writes the message to stderr instead of ending the process.
  EXPECT_EQ(-2, Draw_Init());
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("Video Surface not found"));
}

TEST(Cursors, ResourceBitmapGivesCursorsAndAMissingOneSaysSo) {
  // A fresh temporary root with no cursor resource for the first start.
  paneltest::TempRoot root;
  setenv("PANEL_SCREEN", "320x240x16", 1);
  testing::internal::CaptureStderr();
  ASSERT_EQ(0, SDL_InitDC());
  const std::string err = testing::internal::GetCapturedStderr();
  // The missing file is named on stderr, yet every cursor slot still holds a cursor.
  EXPECT_NE(std::string::npos, err.find("uicursor.bmp")) << "a missing resource is reported";
  for (int i = 0; i < SDL_SYSCURSOR_COUNT; ++i) EXPECT_NE(0u, SDL_GetSystemCursor(i));
  // With the project's resource file in place, its cursors are loaded.
  const char *build = getenv("PANEL_BUILD_DIR");
  std::string bytes;
  if (build) {
    if (FILE *f = fopen((std::string(build) + "/share/VID_AR/res/uicursor.bmp").c_str(), "rb")) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
      fclose(f);
    }
  }
  int loaded = -1;
  if (!bytes.empty()) {
    // The bitmap is written into the temporary root, and the cursors are loaded again.
    root.WriteFile("/usr/share/VID_AR/res/uicursor.bmp", bytes);
    loaded = InitSystemCursor();
  }
  // Teardown comes before the assertions, so a missing build file still shuts the DC layer down
  // and clears PANEL_SCREEN.
  SDL_UnInitDC();
  unsetenv("PANEL_SCREEN");
  ASSERT_FALSE(bytes.empty()) << "the build's resource file share/VID_AR/res/uicursor.bmp";
  // InitSystemCursor reports 17 cursors loaded from the resource file.
  EXPECT_EQ(17, loaded);
}

}  // namespace
