// SDL_draw: pixel writers and the distance-based shapes under the drawing
// primitives.
//
// Owns nothing but the entry-point table. Every writer ignores points
// outside the surface and outside its clip rectangle, so callers clip by
// setting the surface's clip rectangle. Shapes compute a coverage alpha per
// pixel from a signed distance (negative inside); strokes of width W lie
// inside the outline. Never allocates and never ends the process.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "windowing/sdl_draw.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
// Ranges of kTwoPi or more in Sweep are replaced by this value, so a full-turn request reaches the
// cross-product test as a sweep over a half turn instead of one whose end direction equals its
// start.
constexpr float kFullSweep = 6.2800436f;

// Locks the surface for the scope only when SDL_MUSTLOCK says it needs it, and unlocks only what
// it locked. Each drawing call takes its own lock, so RectImpl's four sides lock and unlock four
// times.
struct Lock {
  explicit Lock(SDL_Surface *s) : s_(SDL_MUSTLOCK(s) ? s : nullptr) {
    // A failed lock leaves s_ null so that the destructor does not unlock a surface that was never
    // locked.
    if (s_ && SDL_LockSurface(s_) < 0) s_ = nullptr;
  }
  ~Lock() {
    if (s_) SDL_UnlockSurface(s_);
  }
  SDL_Surface *s_;
};

// Checks both the clip rectangle and the surface bounds, so a clip rectangle larger than the
// surface cannot let a write leave the pixel buffer.
inline bool Inside(const SDL_Surface *s, int x, int y) {
  const SDL_Rect &c = s->clip_rect;
  return x >= c.x && y >= c.y && x < c.x + c.w && y < c.y + c.h && x < s->w && y < s->h && x >= 0 && y >= 0;
}

// Rows are pitch bytes apart, which may be more than w times BytesPerPixel, so the row offset uses
// pitch rather than the width.
inline Uint8 *At(SDL_Surface *s, int x, int y) {
  return static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
}

// Writes only the low BytesPerPixel bytes of c. Callers must have checked the point with Inside
// first.
inline void PutRaw(SDL_Surface *s, int x, int y, Uint32 c) {
  Uint8 *p = At(s, x, y);
  switch (s->format->BytesPerPixel) {
    case 1: *p = static_cast<Uint8>(c); break;
    case 2: *reinterpret_cast<Uint16 *>(p) = static_cast<Uint16>(c); break;
    // A 3-byte pixel has no matching integer type, so it is written one byte at a time in the
    // machine's byte order. GetRaw reads it back in the same order.
    case 3:
      if (SDL_BYTEORDER == SDL_BIG_ENDIAN) {
        p[0] = static_cast<Uint8>(c >> 16);
        p[1] = static_cast<Uint8>(c >> 8);
        p[2] = static_cast<Uint8>(c);
      } else {
        p[0] = static_cast<Uint8>(c);
        p[1] = static_cast<Uint8>(c >> 8);
        p[2] = static_cast<Uint8>(c >> 16);
      }
      break;
    default: *reinterpret_cast<Uint32 *>(p) = c; break;
  }
}

inline Uint32 GetRaw(SDL_Surface *s, int x, int y) {
  const Uint8 *p = At(s, x, y);
  switch (s->format->BytesPerPixel) {
    case 1: return *p;
    case 2: return *reinterpret_cast<const Uint16 *>(p);
    case 3:
      return SDL_BYTEORDER == SDL_BIG_ENDIAN ? (Uint32(p[0]) << 16) | (Uint32(p[1]) << 8) | p[2]
                                             : (Uint32(p[2]) << 16) | (Uint32(p[1]) << 8) | p[0];
    default: return *reinterpret_cast<const Uint32 *>(p);
  }
}

// Mixes in the surface's own RGB and writes the result as opaque. For example, alpha 0.25 over a
// destination channel of 200 with a colour channel of 40 gives lround(150 + 10) = 160.
void Blend(SDL_Surface *s, int x, int y, Uint32 color, float alpha) {
  Uint8 br, bg, bb, cr, cg, cb;
  SDL_GetRGB(GetRaw(s, x, y), s->format, &br, &bg, &bb);
  SDL_GetRGB(color, s->format, &cr, &cg, &cb);
  // Rounds to the nearest integer rather than truncating, so alpha 1 gives back c exactly. Callers
  // keep alpha in [0, 1], so the result stays within Uint8.
  auto mix = [alpha](Uint8 b, Uint8 c) { return static_cast<Uint8>(std::lround(b * (1.0f - alpha) + c * alpha)); };
  PutRaw(s, x, y, SDL_MapRGBA(s->format, mix(br, cr), mix(bg, cg), mix(bb, cb), 0xFF));
}

// Shape writer: on a surface with an alpha channel coverage becomes the
// pixel's alpha; otherwise it blends (deep surfaces) or thresholds.
void WriteShape(SDL_Surface *s, int x, int y, Uint32 color, float alpha) {
  // A coverage of zero or less writes nothing. This lets the shape loops scan whole bounding
  // squares without a test of their own.
  if (alpha <= 0.0f || !Inside(s, x, y)) return;
  if (alpha > 1.0f) alpha = 1.0f;
  const SDL_PixelFormat *f = s->format;
  // Only the alpha bits are replaced: the colour's RGB is written as is, with no mixing with what
  // was there, so the pixel's alpha alone carries the edge.
  if (f->BytesPerPixel == 4 && f->Amask) {
    // Rounds to the nearest step, so alpha 0.5 gives 128 and alpha 1 gives 255.
    const Uint32 a = static_cast<Uint32>(alpha * 255.0f + 0.5f);
    PutRaw(s, x, y, (color & ~f->Amask) | ((a << f->Ashift) & f->Amask));
  } else if (f->BytesPerPixel >= 3) {
    Blend(s, x, y, color, alpha);
  } else if (alpha >= 0.5f) {
    PutRaw(s, x, y, color);
  }
}

// Line writer: always blends, at every depth (a palette surface takes the
// nearest colour of the mix).
void WriteLine(SDL_Surface *s, int x, int y, Uint32 color, float alpha) {
  if (alpha <= 0.0f || !Inside(s, x, y)) return;
  // A fully covered pixel gets all alpha bits set, so a colour given without alpha still comes out
  // opaque on a surface that has an alpha channel.
  if (alpha >= 1.0f)
    PutRaw(s, x, y, s->format->Amask ? (color | s->format->Amask) : color);
  else
    Blend(s, x, y, color, alpha);
}

// Bounds every coverage value to [0, 1]. FillAlpha and StrokeAlpha depend on it to cut off the
// ramps they compute. For a stroke of width 2, sd = -1 gives min(1, 1) + 0.5, clamped to 1; sd = 0
// gives 0.5; sd = -2.5 gives 0.
inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
// Coverage of a pixel by a filled shape from its signed distance.
inline float FillAlpha(float sd) { return Clamp01(0.5f - sd); }
// Coverage by a stroke of width w lying inside the outline (sd in [-w, 0]).
inline float StrokeAlpha(float sd, float w) { return Clamp01(std::min(-sd, sd + w) + 0.5f); }

// A style of 0 is solid. Otherwise bit k mod 32 of style turns step k on, so 0x0F0F0F0F draws four
// steps and skips four. Steps are counted from the left end of the line, after LineImpl's swaps.
inline bool DashOn(Uint32 style, int k) { return style == 0 || (style >> (static_cast<unsigned>(k) & 31u)) & 1u; }

/* ---- Lines ---------------------------------------------------------------- */

void LineImpl(SDL_Surface *s, int x1, int y1, int x2, int y2, Uint32 color, Uint32 style, int width) {
  // Draws an anti-aliased line: each step along the major axis splits coverage between the two
  // rows around the exact minor coordinate.
  Lock lock(s);
  // A steep line is drawn transposed, so that x is always the major axis and each step moves
  // exactly one pixel along it. plot swaps the coordinates back when writing.
  const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
  if (steep) {
    std::swap(x1, y1);
    std::swap(x2, y2);
  }
  // Ordering the end points makes the loop run left to right and keeps gradient within [-1, 1].
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1, dy = y2 - y1;
  // dx is 0 only when both end points are equal, because after the swaps dx >= |dy|. In that case
  // the loop runs once, and the value of gradient does not matter.
  const float gradient = dx == 0 ? 1.0f : static_cast<float>(dy) / static_cast<float>(dx);
  auto plot = [&](int major, int minor, float a) {
    if (steep)
      WriteLine(s, minor, major, color, a);
    else
      WriteLine(s, major, minor, color, a);
  };
  float y = static_cast<float>(y1);
  for (int k = 0, x = x1; x <= x2; ++x, ++k, y += gradient) {
    if (!DashOn(style, k)) continue;
    const int fy = static_cast<int>(std::floor(y));
    const float fr = y - static_cast<float>(fy);
    // Thin lines share one pixel of coverage between rows fy and fy + 1. For example, y = 3.25
    // gives 0.75 to row 3 and 0.25 to row 4.
    if (width < 2) {
      plot(x, fy, 1.0f - fr);
      plot(x, fy + 1, fr);
    } else {
      // A wide line has half-width e = width / 2: one partial row on each side with full rows
      // between. Width 4 at fy = 10 gives row 8 at 1 - fr, rows 9 to 11 full and row 12 at fr.
      const int e = width >> 1;
      plot(x, fy - e, 1.0f - fr);
      for (int m = fy + 1 - e; m <= fy + e - 1; ++m) plot(x, m, 1.0f);
      plot(x, fy + e, fr);
    }
  }
}

// Draws a solid, unblended run of width rows centred on y, including both end points.
void HLineImpl(SDL_Surface *s, int x0, int y, int x1, Uint32 color, Uint32 style, int width) {
  Lock lock(s);
  if (x0 > x1) std::swap(x0, x1);
  // Rows are drawn from -(width / 2) to width >> 1. Width 0 or 1 gives only row y, width 3 gives y
  // - 1 to y + 1, and width 4 gives y - 2 to y + 2.
  const int lo = -(width / 2), hi = width >> 1;
  for (int v = x0; v <= x1; ++v) {
    // The dash bit is picked by the absolute coordinate v, not by the distance from x0. Two runs
    // with the same style therefore line up on the surface wherever they start.
    if (!DashOn(style, v)) continue;
    for (int d = lo; d <= hi; ++d)
      if (Inside(s, v, y + d)) PutRaw(s, v, y + d, color);
  }
}

void VLineImpl(SDL_Surface *s, int x, int y0, int y1, Uint32 color, Uint32 style, int width) {
  Lock lock(s);
  if (y0 > y1) std::swap(y0, y1);
  const int lo = -(width / 2), hi = width >> 1;
  for (int v = y0; v <= y1; ++v) {
    if (!DashOn(style, v)) continue;
    for (int d = lo; d <= hi; ++d)
      if (Inside(s, x + d, v)) PutRaw(s, x + d, v, color);
  }
}

void PixelImpl(SDL_Surface *s, int x, int y, Uint32 color) {
  Lock lock(s);
  if (Inside(s, x, y)) PutRaw(s, x, y, color);
}

// The far sides lie at x + w and y + h, so the outline spans w + 1 by h + 1 pixels. A negative w
// or h draws towards the left or top, because the line writers order their end points.
void RectImpl(SDL_Surface *s, int x, int y, int w, int h, Uint32 color) {
  if (w == 0 || h == 0) return;
  HLineImpl(s, x, y, x + w, color, 0, 0);
  HLineImpl(s, x, y + h, x + w, color, 0, 0);
  VLineImpl(s, x, y, y + h, color, 0, 0);
  VLineImpl(s, x + w, y, y + h, color, 0, 0);
}

/* ---- Circles and ellipses --------------------------------------------------- */

// Evaluates a coverage function over a square around (x0, y0), skipping
// pixels outside the squared-radius band [inner², outer²].
template <typename F>
void Band(SDL_Surface *s, int x0, int y0, float inner, float outer, Uint32 color, F alphaAt) {
  // Works in offsets from the centre, over the square that just holds the outer radius. Pixels
  // outside the band of squared distances are skipped without a square root.
  Lock lock(s);
  const int R = static_cast<int>(std::ceil(outer));
  // A band that reaches the centre (inner <= 0) keeps every pixel up to the outer radius.
  const float in2 = inner > 0 ? inner * inner : 0.0f, out2 = outer * outer;
  for (int j = -R; j <= R; ++j) {
    for (int i = -R; i <= R; ++i) {
      const float d2 = static_cast<float>(i * i + j * j);
      if (d2 < in2 || d2 > out2) continue;
      WriteShape(s, x0 + i, y0 + j, color, alphaAt(i, j, std::sqrt(d2)));
    }
  }
}

void CircleImpl(SDL_Surface *s, int x0, int y0, int r, int width, Uint32 color) {
  const float w = static_cast<float>(std::max(1, width)), rr = static_cast<float>(r);
  // The band reaches one pixel past both edges of the stroke so that the anti-aliased rims are
  // covered. The stroke lies between radii r - w and r.
  Band(s, x0, y0, rr - w - 1.0f, rr + 1.0f, color, [&](int, int, float d) { return StrokeAlpha(d - rr, w); });
}

void FillCircleImpl(SDL_Surface *s, int x0, int y0, int r, Uint32 color) {
  const float rr = static_cast<float>(r);
  // The signed distance to the circle is d - r, so the pixel at exactly radius r gets half
  // coverage.
  Band(s, x0, y0, 0.0f, rr + 1.0f, color, [&](int, int, float d) { return FillAlpha(d - rr); });
}

// Signed distance to an ellipse by three fixed iterations toward the
// closest point, without trigonometry.
float SdEllipse(float px, float py, float a, float b) {
  // The ellipse is symmetric in both axes, so the distance is found in the first quadrant and
  // applies to all four.
  px = std::fabs(px);
  py = std::fabs(py);
  a = std::fabs(a);
  b = std::fabs(b);
  // A zero axis falls back to the distance from the centre.
  if (a <= 0.0f || b <= 0.0f) return std::hypot(px, py);
  // (tx, ty) is the direction on the unit circle that maps to the candidate closest point (a tx, b
  // ty). It starts at 45 degrees and is renormalised after each step.
  float tx = 0.7071067811865476f, ty = 0.7071067811865476f;
  for (int n = 0; n < 3; ++n) {
    const float x = a * tx, y = b * ty;
    // (ex, ey) is the centre of curvature for the current candidate. Each step scales the point's
    // offset from it to the local radius of curvature r, which moves the candidate onto the
    // ellipse nearer the point.
    const float ex = (a * a - b * b) * tx * tx * tx / a;
    const float ey = (b * b - a * a) * ty * ty * ty / b;
    const float r = std::hypot(x - ex, y - ey), q = std::hypot(px - ex, py - ey);
    if (q <= 0.0f) break;
    tx = Clamp01(((px - ex) * r / q + ex) / a);
    ty = Clamp01(((py - ey) * r / q + ey) / b);
    const float t = std::hypot(tx, ty);
    if (t <= 0.0f) break;
    tx /= t;
    ty /= t;
  }
  const float d = std::hypot(px - a * tx, py - b * ty);
  // The sign comes from the ellipse's implicit equation rather than from the iteration, so a point
  // is counted as inside exactly when (px/a)² + (py/b)² < 1.
  return (px / a) * (px / a) + (py / b) * (py / b) - 1.0f < 0.0f ? -d : d;
}

// Scans the bounding box of the ellipse grown by one pixel on every side, so the anti-aliased edge
// fits. Each pixel costs one SdEllipse call: (2xr + 3)(2yr + 3) in all.
template <typename F>
void EllipseArea(SDL_Surface *s, int x0, int y0, int xr, int yr, Uint32 color, F alphaOf) {
  Lock lock(s);
  for (int j = -yr - 1; j <= yr + 1; ++j)
    for (int i = -xr - 1; i <= xr + 1; ++i)
      WriteShape(s, x0 + i, y0 + j, color,
                 alphaOf(SdEllipse(static_cast<float>(i), static_cast<float>(j), static_cast<float>(xr),
                                   static_cast<float>(yr))));
}

void EllipseImpl(SDL_Surface *s, int x0, int y0, int xr, int yr, int width, Uint32 color) {
  const float w = static_cast<float>(std::max(1, width));
  EllipseArea(s, x0, y0, xr, yr, color, [w](float sd) { return StrokeAlpha(sd, w); });
}

void FillEllipseImpl(SDL_Surface *s, int x0, int y0, int xr, int yr, Uint32 color) {
  EllipseArea(s, x0, y0, xr, yr, color, [](float sd) { return FillAlpha(sd); });
}

/* ---- Rounded rectangles ---------------------------------------------------- */

int AdjustCorner(int k, int w, int h) {
  // Turns the requested radius into the one drawn. With w = 10 and h = 6: k = 1 gives 0, k = 3
  // gives 2, k = 5 gives 3 and k = 7 gives 0. k = 0 gives -1, which RoundArea raises to 0.
  const int m = std::min(w, h);
  if (k == 1) return 0;
  if (k + 1 < m) return k - 1;
  if (k + 1 == m) return k - 2;
  return 0;
}

// Signed distance to a w x h box with corner radius k, from its centre.
float SdRoundBox(float px, float py, float w, float h, float k) {
  // Moves the point into the corner's frame: q is its offset past the inner box that is shrunk by
  // k on each side.
  const float qx = std::fabs(px) - (w * 0.5f - k), qy = std::fabs(py) - (h * 0.5f - k);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  // The outside part is the length of the positive components. The inside part is the larger
  // negative component. Subtracting k rounds the corners. For w = 10, h = 6, k = 2, the centre
  // gives 0 + (-1) - 2 = -3, which is half the height.
  return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - k;
}

// Covers only the w by h box at (x0, y0), so no anti-aliasing spills outside it. Empty or negative
// sizes draw nothing.
template <typename F>
void RoundArea(SDL_Surface *s, int x0, int y0, int w, int h, int corner, Uint32 color, F alphaOf) {
  if (w <= 0 || h <= 0) return;
  Lock lock(s);
  const float k = static_cast<float>(std::max(0, AdjustCorner(corner, w, h)));
  // Measures from the middle of the pixel grid. For w = 10, cx = 4.5, so column 0 sits at -4.5:
  // half a pixel inside the edge (sd = -0.5), which is full coverage for both a fill and a 1-pixel
  // stroke.
  const float cx = (w - 1) * 0.5f, cy = (h - 1) * 0.5f;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      WriteShape(s, x0 + i, y0 + j, color,
                 alphaOf(SdRoundBox(i - cx, j - cy, static_cast<float>(w), static_cast<float>(h), k)));
}

void RoundImpl(SDL_Surface *s, int x0, int y0, int w, int h, int corner, int width, Uint32 color) {
  const float wd = static_cast<float>(std::max(1, width));
  RoundArea(s, x0, y0, w, h, corner, color, [wd](float sd) { return StrokeAlpha(sd, wd); });
}

void FillRoundImpl(SDL_Surface *s, int x0, int y0, int w, int h, int corner, Uint32 color) {
  RoundArea(s, x0, y0, w, h, corner, color, [](float sd) { return FillAlpha(sd); });
}

/* ---- Arcs and sectors ------------------------------------------------------- */

// Angular range test: angles from +x towards +y (clockwise on screen).
// Points are classified by cross products with the start and end
// directions, so no pixel needs a trigonometric call.
struct Sweep {
  // Unit direction vectors, computed once here so that Contains needs only products per pixel.
  float sx, sy, ex, ey;  // start and end directions
  bool wide;             // sweep above a half turn
  Sweep(float as, float ac) {
    // A negative sweep is turned into the positive sweep that covers the same angles, from as + ac
    // back to as.
    if (ac < 0.0f) {
      as += ac;
      ac = -ac;
    }
    if (ac >= kTwoPi) ac = kFullSweep;
    sx = std::cos(as);
    sy = std::sin(as);
    ex = std::cos(as + ac);
    ey = std::sin(as + ac);
    // Above a half turn, the region is the union of the two half-planes rather than their
    // intersection.
    wide = ac > kTwoPi / 2;
  }
  bool Contains(float x, float y) const {
    if (x == 0.0f && y == 0.0f) return true;  // the apex belongs to every sweep
    // For as = 0 and ac = π/2, the point (1, 1) passes both tests, while (-1, 1) fails beforeEnd
    // because -1·1 - 1·0 < 0, so it lies outside.
    const bool afterStart = sx * y - sy * x >= 0.0f;  // p lies clockwise of the start
    const bool beforeEnd = x * ey - y * ex >= 0.0f;   // p lies counter-clockwise of the end
    return wide ? (afterStart || beforeEnd) : (afterStart && beforeEnd);
  }
};

void ArcImpl(SDL_Surface *s, int x0, int y0, int r, float as, float ac, int width, Uint32 color) {
  const Sweep sw(as, ac);
  const float w = static_cast<float>(std::max(1, width)), rr = static_cast<float>(r);
  // The sweep decides each pixel on its own, so the straight ends of the arc are cut off without
  // partial coverage. Only the curved edges are anti-aliased.
  Band(s, x0, y0, rr - w - 1.0f, rr + 1.0f, color, [&](int i, int j, float d) {
    return sw.Contains(static_cast<float>(i), static_cast<float>(j)) ? StrokeAlpha(d - rr, w) : 0.0f;
  });
}

void FillSectorImpl(SDL_Surface *s, int x0, int y0, int r1, int r2, float as, float ac, Uint32 color) {
  const Sweep sw(as, ac);
  const float outer = static_cast<float>(r1), inner = static_cast<float>(std::max(0, r2));
  Band(s, x0, y0, inner - 1.0f, outer + 1.0f, color, [&](int i, int j, float d) {
    if (!sw.Contains(static_cast<float>(i), static_cast<float>(j))) return 0.0f;
    // Ring coverage comes from the nearer of the two radii. With outer = 10 and inner = 4, a pixel
    // at d = 4 gets min(6, 0) + 0.5 = 0.5.
    const float a = Clamp01(std::min(outer - d, d - inner) + 0.5f);
    // Without an inner radius, the plain fill ramp is used, so pixels near the apex get full
    // coverage instead of a ramp from d = 0.
    return inner <= 0.0f ? FillAlpha(d - outer) : a;
  });
}

/* ---- Polygons ---------------------------------------------------------------- */

// Coverage from the distance to the nearest edge and the non-zero winding
// rule. Only edges within a pixel of the row can bring a pixel's distance
// under one pixel or cross the row, so each row looks at those alone.
void FillPolygonImpl(SDL_Surface *s, const SDL_Point *pts, int num, Uint32 color) {
  if (!pts || num < 3) return;
  int minx = 1000000, miny = 1000000, maxx = 0, maxy = 0;
  for (int i = 0; i < num; ++i) {
    minx = std::min(minx, pts[i].x);
    miny = std::min(miny, pts[i].y);
    maxx = std::max(maxx, pts[i].x);
    maxy = std::max(maxy, pts[i].y);
  }
  struct Edge {
    float Px, Py, ex, ey, len2, Qy;
    int ylo, yhi;
  };
  std::vector<Edge> edges;
  edges.reserve(static_cast<size_t>(num));
  // Each edge runs from point i back to point j = i - 1, with point num - 1 paired to point 0,
  // which closes the polygon.
  for (int i = 0, j = num - 1; i < num; j = i++) {
    Edge e;
    e.Px = static_cast<float>(pts[i].x);
    e.Py = static_cast<float>(pts[i].y);
    e.ex = static_cast<float>(pts[j].x) - e.Px;
    e.ey = static_cast<float>(pts[j].y) - e.Py;
    e.len2 = e.ex * e.ex + e.ey * e.ey;
    e.Qy = static_cast<float>(pts[j].y);
    // The row range is widened by one pixel on each side so that pixels just beyond a vertex still
    // see the edge when their distance is measured.
    e.ylo = std::min(pts[i].y, pts[j].y) - 1;
    e.yhi = std::max(pts[i].y, pts[j].y) + 1;
    edges.push_back(e);
  }
  Lock lock(s);
  std::vector<const Edge *> row;
  for (int y = miny; y <= maxy + 1; ++y) {
    row.clear();
    for (const Edge &e : edges)
      if (y >= e.ylo && y <= e.yhi) row.push_back(&e);
    const float py = static_cast<float>(y);
    for (int x = minx; x <= maxx + 1; ++x) {
      const float px = static_cast<float>(x);
      float d = 1e8f;
      int wn = 0;
      for (const Edge *e : row) {
        const float wx = px - e->Px, wy = py - e->Py;
        // Projects the pixel onto the segment and clamps the projection to its end points. A
        // zero-length edge is measured from its start point.
        const float t = e->len2 > 0.0f ? Clamp01((wx * e->ex + wy * e->ey) / e->len2) : 0.0f;
        const float dx = wx - e->ex * t, dy = wy - e->ey * t;
        d = std::min(d, dx * dx + dy * dy);
        // Counts winding: a crossing whose edge goes upward in y (Py > y >= Qy), with the pixel on
        // one side, adds one. A crossing the other way, with the pixel on the other side, takes
        // one away. Any nonzero total counts as inside.
        if (py < e->Py) {
          if (py >= e->Qy && e->ex * wy < e->ey * wx) ++wn;
        } else if (py < e->Qy && e->ex * wy > e->ey * wx) {
          --wn;
        }
      }
      // Squared distances are compared during the loop, and only the smallest one is
      // square-rooted.
      d = std::sqrt(d);
      WriteShape(s, x - minx, y - miny, color, FillAlpha(wn != 0 ? -d : d));
    }
  }
}

/* ---- Binding ------------------------------------------------------------------ */

bool Bind();

// Initialisers: bind on first use, then forward (or draw nothing when the
// video system offers no supported surface).
void InitPixel(SDL_Surface *s, int x, int y, Uint32 c) {
  // On success, Draw_Init has already repointed Draw_Pixel to PixelImpl, so this call draws
  // directly. When binding fails, the initialisers stay in place, and every later call tries
  // Draw_Init again and prints its message again.
  if (Bind()) Draw_Pixel(s, x, y, c);
}
void InitLine(SDL_Surface *s, int a, int b, int c, int d, Uint32 col, Uint32 st, int w) {
  if (Bind()) Draw_Line(s, a, b, c, d, col, st, w);
}
void InitHLine(SDL_Surface *s, int a, int b, int c, Uint32 col, Uint32 st, int w) {
  if (Bind()) Draw_HLine(s, a, b, c, col, st, w);
}
void InitVLine(SDL_Surface *s, int a, int b, int c, Uint32 col, Uint32 st, int w) {
  if (Bind()) Draw_VLine(s, a, b, c, col, st, w);
}
void InitRect(SDL_Surface *s, int a, int b, int c, int d, Uint32 col) {
  if (Bind()) Draw_Rect(s, a, b, c, d, col);
}
void InitCircle(SDL_Surface *s, int a, int b, int r, int w, Uint32 col) {
  if (Bind()) Draw_Circle(s, a, b, r, w, col);
}
void InitFillCircle(SDL_Surface *s, int a, int b, int r, Uint32 col) {
  if (Bind()) Draw_FillCircle(s, a, b, r, col);
}
void InitEllipse(SDL_Surface *s, int a, int b, int c, int d, int w, Uint32 col) {
  if (Bind()) Draw_Ellipse(s, a, b, c, d, w, col);
}
void InitFillEllipse(SDL_Surface *s, int a, int b, int c, int d, Uint32 col) {
  if (Bind()) Draw_FillEllipse(s, a, b, c, d, col);
}
void InitRound(SDL_Surface *s, int a, int b, int c, int d, int k, int w, Uint32 col) {
  if (Bind()) Draw_Round(s, a, b, c, d, k, w, col);
}
void InitFillRound(SDL_Surface *s, int a, int b, int c, int d, int k, Uint32 col) {
  if (Bind()) Draw_FillRound(s, a, b, c, d, k, col);
}
void InitArc(SDL_Surface *s, int a, int b, int r, float as, float ac, int w, Uint32 col) {
  if (Bind()) Draw_Arc(s, a, b, r, as, ac, w, col);
}
void InitFillSector(SDL_Surface *s, int a, int b, int r1, int r2, float as, float ac, Uint32 col) {
  if (Bind()) Draw_FillSector(s, a, b, r1, r2, as, ac, col);
}
void InitFillPloygon(SDL_Surface *s, const SDL_Point *p, int n, Uint32 col) {
  if (Bind()) Draw_FillPloygon(s, p, n, col);
}

bool Bind() { return Draw_Init() == 0; }

}  // namespace

// Each entry point starts at its initialiser, so the first call through any of them binds the
// whole table.
PANEL_API Draw_PixelFn Draw_Pixel = InitPixel;
PANEL_API Draw_LineFn Draw_Line = InitLine;
PANEL_API Draw_CircleFn Draw_Circle = InitCircle;
PANEL_API Draw_FillCircleFn Draw_FillCircle = InitFillCircle;
PANEL_API Draw_HLineFn Draw_HLine = InitHLine;
PANEL_API Draw_VLineFn Draw_VLine = InitVLine;
PANEL_API Draw_RectFn Draw_Rect = InitRect;
PANEL_API Draw_EllipseFn Draw_Ellipse = InitEllipse;
PANEL_API Draw_FillEllipseFn Draw_FillEllipse = InitFillEllipse;
PANEL_API Draw_RoundFn Draw_Round = InitRound;
PANEL_API Draw_FillRoundFn Draw_FillRound = InitFillRound;
PANEL_API Draw_ArcFn Draw_Arc = InitArc;
PANEL_API Draw_FillSectorFn Draw_FillSector = InitFillSector;
PANEL_API Draw_FillPloygonFn Draw_FillPloygon = InitFillPloygon;

// Makes the first call on any entry point bind the whole table at once, instead of each entry
// point binding on its own.
PANEL_EXTERN_C PANEL_API int Draw_Init(void) {
  SDL_Surface *video = SDL_GetVideoSurface();
  if (!video) {
    fprintf(stderr, "SDL_draw: SDL_Draw_Init ERROR!!. Video Surface not found\n");
    return -2;
  }
  const int bpp = video->format->BytesPerPixel;
  // Only the video surface's depth is checked. Each writer reads the format of the surface it is
  // given at every call.
  if (bpp < 1 || bpp > 4) {
    fprintf(stderr, "SDL_draw: unsupported depth of %d bytes per pixel\n", bpp);
    return -1;
  }
  // One implementation serves every depth; the writers handle the depth.
  Draw_Pixel = PixelImpl;
  Draw_Line = LineImpl;
  Draw_Circle = CircleImpl;
  Draw_FillCircle = FillCircleImpl;
  Draw_HLine = HLineImpl;
  Draw_VLine = VLineImpl;
  Draw_Rect = RectImpl;
  Draw_Ellipse = EllipseImpl;
  Draw_FillEllipse = FillEllipseImpl;
  Draw_Round = RoundImpl;
  Draw_FillRound = FillRoundImpl;
  Draw_Arc = ArcImpl;
  Draw_FillSector = FillSectorImpl;
  Draw_FillPloygon = FillPolygonImpl;
  // After this point, no entry point passes through Bind again.
  return 0;
}
