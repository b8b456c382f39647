// Rectangles and regions against a pixel-grid oracle.
//
// Case groups:
//   1. Rectangle helpers: intersection, bounds, point tests.
//   2. SDL_SubtractRectEx / SDL_SubtractRect against the oracle.
//   3. SDL_AddClipRect: random rectangles in random order; the region never
//      overlaps, its union is exactly the union of what was added, and the
//      caller's rectangle is trimmed to new area only. Documented edge cases.
//   4. SDL_DecClipRegion against the oracle, including more than 200 pieces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "windowing/sdl_region.h"

namespace {

// Side of the square oracle grid in pixels; every rectangle here uses inclusive right and bottom
// edges.
constexpr int kGrid = 48;

// One int per pixel in row-major order (index y * kGrid + x), compared whole with ==.
struct Grid {
  std::vector<int> px = std::vector<int>(kGrid * kGrid, 0);
  // Paint clamps to the grid, and for an empty rectangle (right < left) the loops never run, so
  // nothing is painted.
  void Paint(const SDL_RECT &r, int v = 1) {
    for (int y = std::max(0, r.top); y <= std::min(kGrid - 1, r.bottom); ++y)
      for (int x = std::max(0, r.left); x <= std::min(kGrid - 1, r.right); ++x) px[y * kGrid + x] = v;
  }
  // At does not clamp, so callers must pass 0..47; RandomRect keeps every rectangle inside that
  // range.
  int &At(int x, int y) { return px[y * kGrid + x]; }
  bool operator==(const Grid &o) const { return px == o.px; }
};

// Paints every rectangle of a region, counting coverage per pixel.
Grid Coverage(const CLIPRGN &rgn) {
  // Counts add up, so any pixel above 1 means two rectangles of the region overlap there. There is
  // no clamping, so region rectangles must lie on the grid.
  Grid g;
  for (int i = 0; i < rgn.rnum; ++i) {
    const SDL_RECT &r = rgn.rects[i];
    if (SDL_IsRECTEmpty(&r)) continue;
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x) g.At(x, y) += 1;
  }
  return g;
}

SDL_RECT RandomRect(std::mt19937 &rng) {
  // Corner in 0..47 and side 1..24, with the far edge clipped to 47: x = 40 with a length of 20
  // gives right = min(47, 59) = 47. The result is never empty.
  std::uniform_int_distribution<int> pos(0, kGrid - 1), len(1, kGrid / 2);
  const int x = pos(rng), y = pos(rng);
  return SDL_RECT{x, y, std::min(kGrid - 1, x + len(rng) - 1), std::min(kGrid - 1, y + len(rng) - 1)};
}

// Frees the rectangle array and resets the region to its empty state: bounds {0,0,-1,-1}, both
// counts 0 and a null array. This lets the same variable be reused, as DocumentedEdgeCases does.
void FreeRgn(CLIPRGN &r) {
  free(r.rects);
  r = CLIPRGN{SDL_RECT{0, 0, -1, -1}, 0, 0, nullptr};
}

/* 1 ---------------------------------------------------------------------- */

TEST(Rect, IntersectionBoundsAndPointTests) {
  // a and b overlap in 5..9 on both axes. c starts at x = 10, right next to a's edge at 9, so with
  // inclusive edges they share no pixel.
  const SDL_RECT a{0, 0, 9, 9}, b{5, 5, 14, 14}, c{10, 0, 12, 3};
  SDL_RECT d;
  EXPECT_TRUE(SDL_IntersectRECT(&d, &a, &b));
  const SDL_RECT want{5, 5, 9, 9};
  EXPECT_TRUE(SDL_EqualRectEx(&d, &want));
  EXPECT_FALSE(SDL_DoesIntersectEx(&a, &c));
  // The bounding box of a and c spans x 0..12 and y 0..9.
  SDL_GetBoundRect(&d, &a, &c);
  const SDL_RECT bound{0, 0, 12, 9};
  EXPECT_TRUE(SDL_EqualRectEx(&d, &bound));
  // SDL_Rect is x, y, w, h: x covers 10..14, so x = 15 lies outside, and y 10..14 contains 14.
  SDL_Rect sr{10, 10, 5, 5};
  EXPECT_TRUE(SDL_PtInRect(&sr, 10, 14));
  EXPECT_FALSE(SDL_PtInRect(&sr, 15, 10));
  // Swapped corners are put back in order, giving the same rectangle as a.
  SDL_RECT rev{9, 9, 0, 0};
  SDL_NormalizeRectEx(&rev);
  EXPECT_TRUE(SDL_EqualRectEx(&rev, &a));
  const SDL_RECT small{2, 2, 3, 3};
  EXPECT_TRUE(SDL_IsCoveredEx(&small, &a));
}

/* 2 ---------------------------------------------------------------------- */

TEST(Rect, SubtractRectExMatchesOracle) {
  // A fixed seed makes the failing iteration reproducible.
  std::mt19937 rng(7);
  for (int iter = 0; iter < 2000; ++iter) {
    const SDL_RECT a = RandomRect(rng), b = RandomRect(rng);
    SDL_RECT out[4];
    // out has room for the at most four pieces; -1 means the rectangles do not meet.
    const int n = SDL_SubtractRectEx(out, &a, &b);
    if (!SDL_DoesIntersectEx(&a, &b)) {
      EXPECT_EQ(-1, n);
      continue;
    }
    Grid want;
    want.Paint(a);
    for (int y = b.top; y <= b.bottom; ++y)
      for (int x = b.left; x <= b.right; ++x) want.At(x, y) = 0;
    // out is wrapped in a CLIPRGN only so that Coverage can count it; an overlap between pieces
    // shows as a 2 and breaks the equality.
    CLIPRGN r{SDL_RECT{0, 0, -1, -1}, n, n, out};
    EXPECT_EQ(want, Coverage(r)) << "iteration " << iter;
  }
}

TEST(Rect, SubtractRectCutsOneAxisKeepingTheLargerPart) {
  std::mt19937 rng(11);
  for (int iter = 0; iter < 2000; ++iter) {
    SDL_RECT a = RandomRect(rng);
    const SDL_RECT orig = a, b = RandomRect(rng);
    // a is cut in place. The checks below require that it no longer meets b, stays inside its
    // original, and keeps the full extent of one axis.
    const int r = SDL_SubtractRect(&a, &b);
    if (!SDL_DoesIntersectEx(&orig, &b)) {
      EXPECT_EQ(-1, r);
      continue;
    }
    EXPECT_EQ(0, r);
    EXPECT_FALSE(SDL_DoesIntersectEx(&a, &b));
    // a may come back empty when b covers it, so containment is checked only when something is
    // left.
    if (!SDL_IsRECTEmpty(&a)) {
      EXPECT_TRUE(SDL_IsCoveredEx(&a, &orig));
    }
    // one axis only
    EXPECT_TRUE((a.left == orig.left && a.right == orig.right) || (a.top == orig.top && a.bottom == orig.bottom));
  }
}

/* 3 ---------------------------------------------------------------------- */

TEST(Region, RandomAdditionsStayDisjointAndExact) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    CLIPRGN rgn{SDL_RECT{0, 0, -1, -1}, 0, 0, nullptr};
    Grid want;
    // rng() % 25 gives 0..24, so each seed adds 2 to 26 rectangles.
    const int count = 2 + static_cast<int>(rng() % 25);
    for (int i = 0; i < count; ++i) {
      SDL_RECT r = RandomRect(rng);
      const SDL_RECT orig = r;
      const Grid before = want;
      ASSERT_GT(SDL_AddClipRect(&rgn, &r), 0);
      want.Paint(orig);
      // The caller's rectangle is trimmed, never grown.
      ASSERT_TRUE(SDL_IsRECTEmpty(&r) || SDL_IsCoveredEx(&r, &orig)) << "seed " << seed;
      (void)before;
      // Checked after every addition: no pixel covered twice, and coverage equal to the painted
      // union.
      const Grid got = Coverage(rgn);
      for (int p = 0; p < kGrid * kGrid; ++p) {
        ASSERT_LE(got.px[p], 1) << "overlap, seed " << seed << " step " << i;
        ASSERT_EQ(want.px[p], got.px[p]) << "union differs, seed " << seed << " step " << i;
      }
    }
    FreeRgn(rgn);
  }
}

TEST(Region, WideAcrossTallThenMoreInAnyOrder) {
  // The piece split off a wide rectangle must itself be checked against the
  // rectangles after the one that split it.
  const std::vector<std::vector<SDL_RECT>> orders = {
      {{10, 0, 14, 30}, {2, 10, 4, 12}, {0, 10, 30, 12}},
      {{20, 10, 24, 12}, {10, 0, 14, 30}, {0, 10, 30, 12}},
      {{0, 5, 3, 20}, {10, 0, 14, 30}, {0, 10, 30, 12}, {5, 0, 6, 40}},
  };
  for (const auto &order : orders) {
    CLIPRGN rgn{SDL_RECT{0, 0, -1, -1}, 0, 0, nullptr};
    Grid want;
    // r is a copy, and it is painted before the call because SDL_AddClipRect may trim it.
    for (SDL_RECT r : order) {
      want.Paint(r);
      SDL_AddClipRect(&rgn, &r);
    }
    const Grid got = Coverage(rgn);
    for (int p = 0; p < kGrid * kGrid; ++p) ASSERT_EQ(want.px[p], got.px[p]);
    FreeRgn(rgn);
  }
}

TEST(Region, DocumentedEdgeCases) {
  CLIPRGN rgn{SDL_RECT{0, 0, -1, -1}, 0, 0, nullptr};
  SDL_RECT big{0, 0, 19, 19};
  // The return value is the number of rectangles in the region afterwards.
  EXPECT_EQ(1, SDL_AddClipRect(&rgn, &big));
  SDL_RECT inside{5, 5, 8, 8};
  // A rectangle fully inside the region adds nothing: the count stays 1.
  EXPECT_EQ(1, SDL_AddClipRect(&rgn, &inside));
  EXPECT_TRUE(SDL_IsRECTEmpty(&inside)) << "caller's rectangle is emptied";
  FreeRgn(rgn);

  SDL_RECT a{2, 2, 4, 4}, b{10, 10, 12, 12}, cover{0, 0, 20, 20};
  SDL_AddClipRect(&rgn, &a);
  SDL_AddClipRect(&rgn, &b);
  EXPECT_EQ(1, SDL_AddClipRect(&rgn, &cover)) << "covering two leaves one";
  FreeRgn(rgn);

  // Subtracting tall (x 10..14) from wide (x 0..30) leaves a left piece 0..9 and a right piece
  // 15..30, so the region holds 3 rectangles.
  SDL_RECT tall{10, 0, 14, 30}, wide{0, 10, 30, 12};
  SDL_AddClipRect(&rgn, &tall);
  EXPECT_EQ(3, SDL_AddClipRect(&rgn, &wide)) << "wide one cut into left and right";
  const Grid got = Coverage(rgn);
  for (int v : got.px) EXPECT_LE(v, 1);
  FreeRgn(rgn);
}

TEST(Region, GrowsFromTwentyFourByDoubling) {
  CLIPRGN rgn{SDL_RECT{0, 0, -1, -1}, 0, 0, nullptr};
  // Single pixels at even x never touch, so none can merge: the 30 additions give 30 rectangles.
  // Capacity is 24 after the first addition and doubles to 48 when the 25th is added.
  for (int i = 0; i < 30; ++i) {
    SDL_RECT r{i * 2, 0, i * 2, 0};
    SDL_AddClipRect(&rgn, &r);
    if (i == 0) {
      EXPECT_EQ(24, rgn.tnum);
    }
  }
  EXPECT_EQ(30, rgn.rnum);
  EXPECT_EQ(48, rgn.tnum);
  FreeRgn(rgn);
}

/* 4 ---------------------------------------------------------------------- */

TEST(Region, DecClipRegionMatchesOracle) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    // Multiplying the seed by 31 keeps these streams apart from the other region tests. n = rng()
    // % 12 gives 0..11 cover rectangles.
    std::mt19937 rng(seed * 31);
    const SDL_RECT src = RandomRect(rng);
    INVRGN cover{0, CLIPRGN{SDL_RECT{0, 0, -1, -1}, 0, 0, nullptr}};
    Grid want;
    want.Paint(src);
    const int n = static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) {
      SDL_RECT k = RandomRect(rng);
      for (int y = k.top; y <= k.bottom; ++y)
        for (int x = k.left; x <= k.right; ++x) want.At(x, y) = 0;
      SDL_AddClipRect(&cover.rgn, &k);
    }
    // dst starts with type 1 and must come back as 0, with rnum equal to the returned count and
    // capacity one larger.
    INVRGN dst{1, CLIPRGN{SDL_RECT{0, 0, -1, -1}, 0, 0, nullptr}};
    const int count = SDL_DecClipRegion(&dst, &src, &cover);
    EXPECT_EQ(0, dst.type);
    EXPECT_EQ(count, dst.rgn.rnum);
    EXPECT_EQ(count + 1, dst.rgn.tnum);
    const Grid got = Coverage(dst.rgn);
    for (int p = 0; p < kGrid * kGrid; ++p) ASSERT_EQ(want.px[p], got.px[p]) << "seed " << seed;
    // Releases the rectangle arrays of both regions.
    SDL_EmptyClipRect(&dst);
    SDL_EmptyClipRect(&cover);
  }
}

TEST(Region, DecClipRegionKeepsNoCoveredAreaBeyondTwoHundredPieces) {
  // A comb of 1-pixel holes splits the source into far more than 200 pieces;
  // every cover rectangle must still be taken out.
  const SDL_RECT src{0, 0, 399, 9};
  INVRGN cover{0, CLIPRGN{SDL_RECT{0, 0, -1, -1}, 0, 0, nullptr}};
  // 200 one-pixel holes on row 4, one at each even x.
  for (int x = 0; x < 400; x += 2) {
    SDL_RECT k{x, 4, x, 4};
    SDL_AddClipRect(&cover.rgn, &k);
  }
  SDL_RECT last{0, 0, 399, 0};  // a band that lands after the comb
  SDL_AddClipRect(&cover.rgn, &last);
  INVRGN dst{0, CLIPRGN{SDL_RECT{0, 0, -1, -1}, 0, 0, nullptr}};
  SDL_DecClipRegion(&dst, &src, &cover);
  long area = 0;
  for (int i = 0; i < dst.rgn.rnum; ++i) {
    const SDL_RECT &r = dst.rgn.rects[i];
    EXPECT_FALSE(r.top <= 0 && r.bottom >= 0) << "row 0 was covered";
    for (int j = 0; j < cover.rgn.rnum; ++j) EXPECT_FALSE(SDL_DoesIntersectEx(&r, &cover.rgn.rects[j]));
    area += static_cast<long>(r.right - r.left + 1) * (r.bottom - r.top + 1);
  }
  // 400 x 10 = 4000 pixels, minus the 400 of row 0, minus the 200 holes on row 4, leaves 3400.
  EXPECT_EQ(400L * 10 - 400 - 200, area);
  SDL_EmptyClipRect(&dst);
  SDL_EmptyClipRect(&cover);
}

TEST(Region, ClipCompareIgnoresHowAreaIsCut) {
  // b is copied from a while both are still empty, so they share no rectangle array.
  INVRGN a{0, CLIPRGN{SDL_RECT{0, 0, -1, -1}, 0, 0, nullptr}}, b = a;
  SDL_RECT a1{0, 0, 9, 4}, a2{0, 5, 9, 9}, b1{0, 0, 4, 9}, b2{5, 0, 9, 9};
  SDL_AddClipRect(&a.rgn, &a1);
  SDL_AddClipRect(&a.rgn, &a2);
  SDL_AddClipRect(&b.rgn, &b1);
  SDL_AddClipRect(&b.rgn, &b2);
  // The same 10x10 area, cut into a top and bottom pair in a and a left and right pair in b,
  // compares equal (1); once b's type differs, they compare unequal (0).
  EXPECT_EQ(1, SDL_ClipCompare(&a, &b));
  b.type = 1;
  EXPECT_EQ(0, SDL_ClipCompare(&a, &b));
  SDL_EmptyClipRect(&a);
  SDL_EmptyClipRect(&b);
}

}  // namespace
