// The frame transfer's pixel copy: areas of the drawing surface copied to
// the video surface at the screen's fixed rotation. The only code that knows
// about the rotation; it reads the drawing surface and writes the video
// surface, nothing else.
//
// A quarter turn reads along source rows and writes along video rows that
// are source columns. Two ways, same pixels:
//  - blocks, at 16 and 32 bpp where the processor has 16-byte vectors:
//    8 x 8 (16 bpp) or 4 x 4 (32 bpp) pixels loaded as one vector per
//    source row, transposed in registers and stored as one vector per video
//    row. Areas that are not whole blocks end with a block moved back to
//    the edge, so no pixel is left to the slow way. (The half turn, where
//    rows stay rows, reverses the lanes of each vector instead.);
//  - pixel by pixel, for the other depths, areas narrower or lower than a
//    block and processors without vectors.
// Both walk bands of source rows, so that the rows read stay in the cache
// while their columns are gathered and the video rows are written in runs.
#include "windowing/screen_rotate.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#if defined(__GNUC__) && defined(__has_builtin)
#if __has_builtin(__builtin_shufflevector) && (defined(__SSE2__) || defined(__ARM_NEON))
#define FENESTRA_VECTOR_TRANSPOSE 1
#endif
#endif

namespace {

struct Pixel24 {
  Uint8 b[3];
};

// Both surfaces of one copy.
struct Planes {
  const Uint8 *src;
  int spitch;
  Uint8 *dst;
  int dpitch;
  int W, H;  // source size
};

template <typename Pixel>
inline const Pixel *SrcAt(const Planes &p, int x, int y) {
  return reinterpret_cast<const Pixel *>(p.src + y * p.spitch) + x;
}
template <typename Pixel>
inline Pixel *DstAt(const Planes &p, int x, int y) {
  return reinterpret_cast<Pixel *>(p.dst + y * p.dpitch) + x;
}

// Quarter turns pixel by pixel over [x0, x1) x [y0, y1). An area of a few
// rows goes row by row (each source row runs down a target column); a
// taller one in bands of kBand rows, each source column of a band running
// along a target row.
template <typename Pixel, int Rot>
void TurnPixels(const Planes &p, int x0, int y0, int x1, int y1) {
  constexpr int kShort = 8, kBand = 32;
  if (y1 - y0 < kShort) {
    const int down = Rot == 90 ? -p.dpitch : p.dpitch;  // target step per source column
    for (int y = y0; y < y1; ++y) {
      const Pixel *s = SrcAt<Pixel>(p, x0, y);
      Pixel *first = Rot == 90 ? DstAt<Pixel>(p, y, p.W - 1 - x0) : DstAt<Pixel>(p, p.H - 1 - y, x0);
      Uint8 *d = reinterpret_cast<Uint8 *>(first);
      for (int i = 0; i < x1 - x0; ++i, d += down) *reinterpret_cast<Pixel *>(d) = s[i];
    }
    return;
  }
  for (int ty = y0; ty < y1; ty += kBand) {
    const int rows = y1 - ty < kBand ? y1 - ty : kBand;
    for (int x = x0; x < x1; ++x) {
      const Uint8 *s = reinterpret_cast<const Uint8 *>(SrcAt<Pixel>(p, x, ty));
      if (Rot == 90) {
        Pixel *d = DstAt<Pixel>(p, ty, p.W - 1 - x);
        for (int i = 0; i < rows; ++i, s += p.spitch) d[i] = *reinterpret_cast<const Pixel *>(s);
      } else {
        Pixel *d = DstAt<Pixel>(p, p.H - 1 - ty, x);
        for (int i = 0; i < rows; ++i, s += p.spitch) d[-i] = *reinterpret_cast<const Pixel *>(s);
      }
    }
  }
}

// Half turn: each source row becomes a target row read backwards.
template <typename Pixel>
void HalfTurnPixels(const Planes &p, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y) {
    const Pixel *s = SrcAt<Pixel>(p, x0, y);
    Pixel *d = DstAt<Pixel>(p, p.W - 1 - x0, p.H - 1 - y);
    for (int i = 0; i < x1 - x0; ++i) d[-i] = s[i];
  }
}

#ifdef FENESTRA_VECTOR_TRANSPOSE

typedef Uint16 U16x8 __attribute__((vector_size(16)));
typedef Uint32 U32x4 __attribute__((vector_size(16)));

template <typename V>
inline V Load(const void *at) {
  V v;
  memcpy(&v, at, sizeof v);  // rows are only pixel-aligned
  return v;
}
template <typename V>
inline void Store(void *at, V v) {
  memcpy(at, &v, sizeof v);
}

// In place: r[i][k] becomes r[k][i]. Pairs of rows are interleaved at
// widths of 1, 2 and 4 lanes (the unpack / zip instructions).
inline U16x8 Lo16(U16x8 a, U16x8 b) { return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11); }
inline U16x8 Hi16(U16x8 a, U16x8 b) { return __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15); }
inline U16x8 Lo32(U16x8 a, U16x8 b) { return __builtin_shufflevector(a, b, 0, 1, 8, 9, 2, 3, 10, 11); }
inline U16x8 Hi32(U16x8 a, U16x8 b) { return __builtin_shufflevector(a, b, 4, 5, 12, 13, 6, 7, 14, 15); }
inline U16x8 Lo64(U16x8 a, U16x8 b) { return __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11); }
inline U16x8 Hi64(U16x8 a, U16x8 b) { return __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15); }

inline void Transpose(U16x8 r[8]) {
  // a: pairs of rows, lane by lane; b: four rows, two columns each.
  const U16x8 a0 = Lo16(r[0], r[1]), a1 = Hi16(r[0], r[1]), a2 = Lo16(r[2], r[3]), a3 = Hi16(r[2], r[3]);
  const U16x8 a4 = Lo16(r[4], r[5]), a5 = Hi16(r[4], r[5]), a6 = Lo16(r[6], r[7]), a7 = Hi16(r[6], r[7]);
  const U16x8 b0 = Lo32(a0, a2), b1 = Hi32(a0, a2), b2 = Lo32(a1, a3), b3 = Hi32(a1, a3);
  const U16x8 b4 = Lo32(a4, a6), b5 = Hi32(a4, a6), b6 = Lo32(a5, a7), b7 = Hi32(a5, a7);
  r[0] = Lo64(b0, b4);
  r[1] = Hi64(b0, b4);
  r[2] = Lo64(b1, b5);
  r[3] = Hi64(b1, b5);
  r[4] = Lo64(b2, b6);
  r[5] = Hi64(b2, b6);
  r[6] = Lo64(b3, b7);
  r[7] = Hi64(b3, b7);
}

inline void Transpose(U32x4 r[4]) {
  const U32x4 a0 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);
  const U32x4 a1 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
  const U32x4 a2 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
  const U32x4 a3 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
  r[0] = __builtin_shufflevector(a0, a2, 0, 1, 4, 5);
  r[1] = __builtin_shufflevector(a0, a2, 2, 3, 6, 7);
  r[2] = __builtin_shufflevector(a1, a3, 0, 1, 4, 5);
  r[3] = __builtin_shufflevector(a1, a3, 2, 3, 6, 7);
}

// Quarter turns of [x0, x1) x [y0, y1), both sides at least one block, in
// tiles of kTileCols source columns: the tile's target rows fill from left
// to right as the bands of source rows go down. Where a side is not a
// whole number of blocks its last block is moved back to end at the edge:
// it writes some pixels a second time, with the same values.
template <typename V, typename Pixel, int Rot>
void TurnBlocks(const Planes &p, int x0, int y0, int x1, int y1) {
  constexpr int N = 16 / static_cast<int>(sizeof(Pixel));
  constexpr int kTileCols = 64;
  const std::ptrdiff_t dpitch = p.dpitch;
  V r[N];
  for (int tx = x0; tx < x1; tx += kTileCols) {
    const int txe = x1 - tx < kTileCols ? x1 : tx + kTileCols;
    for (int band = y0; band < y1; band += N) {
      const int by = band + N <= y1 ? band : y1 - N;
      for (int col = tx; col < txe; col += N) {
        const int bx = col + N <= x1 ? col : x1 - N;
        // At 270 the rows go in bottom first: the target runs the other way.
        const Uint8 *s = reinterpret_cast<const Uint8 *>(SrcAt<Pixel>(p, bx, Rot == 90 ? by : by + N - 1));
        const std::ptrdiff_t sstep = Rot == 90 ? p.spitch : -p.spitch;
#pragma GCC unroll 8
        for (int i = 0; i < N; ++i) r[i] = Load<V>(s + i * sstep);
        Transpose(r);
        // Target rows of the block's columns: downwards at 270, upwards at 90.
        Pixel *first = Rot == 90 ? DstAt<Pixel>(p, by, p.W - 1 - bx) : DstAt<Pixel>(p, p.H - N - by, bx);
        Uint8 *d = reinterpret_cast<Uint8 *>(first);
        const std::ptrdiff_t dstep = Rot == 90 ? -dpitch : dpitch;
#pragma GCC unroll 8
        for (int k = 0; k < N; ++k) Store(d + k * dstep, r[k]);
      }
    }
  }
}

// Half turn of rows at least one vector long: each vector of a source row
// is stored with its lanes reversed; the last one is moved back to end at
// the row's end, like the blocks of the quarter turns.
template <typename V, typename Pixel>
void HalfTurnVectors(const Planes &p, int x0, int y0, int x1, int y1) {
  constexpr int N = 16 / static_cast<int>(sizeof(Pixel));
  for (int y = y0; y < y1; ++y)
    for (int col = x0; col < x1; col += N) {
      const int x = col + N <= x1 ? col : x1 - N;
      V v = Load<V>(SrcAt<Pixel>(p, x, y));
      if constexpr (N == 8)
        v = __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0);
      else
        v = __builtin_shufflevector(v, v, 3, 2, 1, 0);
      Store(DstAt<Pixel>(p, p.W - N - x, p.H - 1 - y), v);
    }
}

#endif  // FENESTRA_VECTOR_TRANSPOSE

template <typename Pixel, int Rot>
void Turn(const Planes &p, int x0, int y0, int x1, int y1) {
#ifdef FENESTRA_VECTOR_TRANSPOSE
  if constexpr (sizeof(Pixel) == 2 || sizeof(Pixel) == 4) {
    constexpr int N = 16 / static_cast<int>(sizeof(Pixel));
    if (x1 - x0 >= N && y1 - y0 >= N) {
      TurnBlocks<std::conditional_t<sizeof(Pixel) == 2, U16x8, U32x4>, Pixel, Rot>(p, x0, y0, x1, y1);
      return;
    }
  }
#endif
  TurnPixels<Pixel, Rot>(p, x0, y0, x1, y1);
}

template <typename Pixel>
void HalfTurn(const Planes &p, int x0, int y0, int x1, int y1) {
#ifdef FENESTRA_VECTOR_TRANSPOSE
  if constexpr (sizeof(Pixel) == 2 || sizeof(Pixel) == 4) {
    if (x1 - x0 >= 16 / static_cast<int>(sizeof(Pixel))) {
      HalfTurnVectors<std::conditional_t<sizeof(Pixel) == 2, U16x8, U32x4>, Pixel>(p, x0, y0, x1, y1);
      return;
    }
  }
#endif
  HalfTurnPixels<Pixel>(p, x0, y0, x1, y1);
}

template <typename Pixel>
void CopyTyped(const Planes &p, int rotate, int x0, int y0, int x1, int y1) {
  if (rotate == 90)
    Turn<Pixel, 90>(p, x0, y0, x1, y1);
  else if (rotate == 270)
    Turn<Pixel, 270>(p, x0, y0, x1, y1);
  else
    HalfTurn<Pixel>(p, x0, y0, x1, y1);
}

// Unturned: row by row, never beyond the narrower row or the shorter surface.
void CopyStraight(const SDL_Surface *src, SDL_Surface *dst, const SDL_RECT &r) {
  const int bpp = src->format->BytesPerPixel;
  const int bottom = r.bottom < dst->h - 1 ? r.bottom : dst->h - 1;
  const int right = r.right < dst->w - 1 ? r.right : dst->w - 1;
  if (right < r.left) return;
  const bool whole = r.left == 0 && r.top == 0 && right == src->w - 1 && bottom == src->h - 1;
  if (whole && src->pitch == dst->pitch && src->w == dst->w) {
    memcpy(dst->pixels, src->pixels, static_cast<size_t>(bottom + 1) * static_cast<size_t>(src->pitch));
    return;
  }
  const size_t bytes = static_cast<size_t>(right - r.left + 1) * static_cast<size_t>(bpp);
  for (int y = r.top; y <= bottom; ++y)
    memcpy(static_cast<Uint8 *>(dst->pixels) + y * dst->pitch + r.left * bpp,
           static_cast<const Uint8 *>(src->pixels) + y * src->pitch + r.left * bpp, bytes);
}

}  // namespace

namespace fenestra {

void CopyRotated(const SDL_Surface *src, SDL_Surface *dst, int rotate, const SDL_RECT &area) {
  if (rotate == 0) {
    CopyStraight(src, dst, area);
    return;
  }
  if (rotate != 90 && rotate != 180 && rotate != 270) return;
  const int W = src->w, H = src->h;
  // Turned targets are exactly the transposed (90, 270) or same (180) size.
  if (rotate == 180 ? dst->w != W || dst->h != H : dst->w != H || dst->h != W) return;
  if (area.left < 0 || area.top < 0 || area.right >= W || area.bottom >= H || area.right < area.left ||
      area.bottom < area.top)
    return;
  const Planes p{static_cast<const Uint8 *>(src->pixels), src->pitch, static_cast<Uint8 *>(dst->pixels), dst->pitch,
                 W, H};
  const int x0 = area.left, y0 = area.top, x1 = area.right + 1, y1 = area.bottom + 1;
  switch (src->format->BytesPerPixel) {
    case 1: CopyTyped<Uint8>(p, rotate, x0, y0, x1, y1); break;
    case 2: CopyTyped<Uint16>(p, rotate, x0, y0, x1, y1); break;
    case 3: CopyTyped<Pixel24>(p, rotate, x0, y0, x1, y1); break;
    default: CopyTyped<Uint32>(p, rotate, x0, y0, x1, y1); break;
  }
}

}  // namespace fenestra
