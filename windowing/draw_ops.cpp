// Drawing on a device context: pens and brushes and their selection, lines,
// rectangles, filled boxes, and the shapes rendered into a temporary
// surface with coverage alpha and blended through the clip rectangles.
//
// Coordinates are the DC's window coordinates. Every operation draws only
// inside the DC's clip rectangles (limited to the DC's extent on the
// target); lines and outlines are drawn once per clip rectangle with the
// surface's clip rectangle set, so nothing spills over. Owns only the
// temporary surfaces, freed before returning.
#include <algorithm>
#include <cstdlib>

#include "windowing/dc_internal.h"
#include "windowing/sdl_font.h"

using fenestra::DC;
using fenestra::ForEachClip;
using fenestra::SurfaceClip;

namespace {

// Picks the pixel format that pen and brush colours are mapped into. It uses the DC's own surface
// when it has one, then falls back to the screen surface, and returns null when neither exists.
SDL_PixelFormat *FormatOf(HSDLDC hdc) {
  Inner_DC *dc = DC(hdc);
  if (dc && dc->surface) return dc->surface->format;
  SDL_Surface *s = SDL_GetScreenSurface();
  return s ? s->format : nullptr;
}

fenestra::DCSaved *Saved(Inner_DC *dc) { return static_cast<fenestra::DCSaved *>(dc->saved); }

// Renders a shape of w x h into a transparent 32-bit surface and blends it
// onto the target at window position (x, y) through every clip rectangle.
template <typename Draw>
bool BlendShape(Inner_DC *dc, int x, int y, int w, int h, Uint32 targetColor, Draw draw) {
  // A missing DC or target surface, or a zero or negative size, returns false before anything is
  // allocated. Callers such as SDL_DrawRound therefore draw nothing for an empty box.
  if (!dc || !dc->surface || w <= 0 || h <= 0) return false;
  // The 32-bit surface has its own alpha mask, so filling it with 0 leaves every pixel fully
  // transparent until the draw callback writes into it.
  SDL_Surface *tmp =
      SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
  if (!tmp) return false;
  // SDL_SRCALPHA on the temporary makes the blit below blend by per-pixel alpha instead of copying
  // the pixels.
  SDL_SetAlpha(tmp, SDL_SRCALPHA, SDL_ALPHA_OPAQUE);
  SDL_FillRect(tmp, nullptr, 0);
  Uint8 r, g, b;
  // The target colour is a pixel value in the DC's format. It is split into RGB and mapped again
  // into the temporary's ARGB format, where SDL_MapRGB gives it opaque alpha.
  SDL_GetRGB(targetColor, dc->surface->format, &r, &g, &b);
  draw(tmp, SDL_MapRGB(tmp->format, r, g, b));
  bool drawn = false;
  // The shape rectangle uses inclusive corners in target coordinates. For example, orgx 100, x 10
  // and w 5 give left 110 and right 114.
  const SDL_RECT shape{dc->orgx + x, dc->orgy + y, dc->orgx + x + w - 1, dc->orgy + y + h - 1};
  ForEachClip(dc, [&](const SDL_RECT &clip) {
    if (!SDL_DoesIntersectEx(&clip, &shape)) return;
    SurfaceClip guard(dc->surface, clip);
    SDL_Rect dst{static_cast<Sint16>(shape.left), static_cast<Sint16>(shape.top), 0, 0};
    // SDL_BlitSurface uses only dst's x and y and respects the destination clip rectangle set by
    // guard. Each pass therefore writes only inside its own clip rectangle.
    SDL_BlitSurface(tmp, nullptr, dc->surface, &dst);
    drawn = true;
  });
  // The temporary is freed once after all clip passes. The result tells whether any clip rectangle
  // met the shape, not whether any pixel changed.
  SDL_FreeSurface(tmp);
  return drawn;
}

// Runs fn once per clip rectangle that meets the area, with the surface's
// clip rectangle set to it. Returns whether any did.
template <typename F>
bool PerClip(Inner_DC *dc, const SDL_RECT &area, F fn) {
  bool drawn = false;
  ForEachClip(dc, [&](const SDL_RECT &clip) {
    if (!SDL_DoesIntersectEx(&clip, &area)) return;
    // The surface clip rectangle is set for exactly the call to fn. Draw routines that ignore
    // clipping still stay inside this clip rectangle.
    SurfaceClip guard(dc->surface, clip);
    fn();
    drawn = true;
  });
  return drawn;
}

}  // namespace

/* ---- Pens, brushes, selection ------------------------------------------------------ */

PANEL_EXTERN_C PANEL_API int SDL_CreatePen2(Inner_PEN *pen, HSDLDC hdc, Uint32 style, int jointype, SDL_Color color,
                                            int width) {
  // The pen record is caller-owned. The function returns -1 when pen is null or no pixel format
  // can be found. Width is narrowed to int16_t and the join type to uint8_t.
  SDL_PixelFormat *f = FormatOf(hdc);
  if (!pen || !f) return -1;
  pen->color = SDL_MapRGB(f, color.r, color.g, color.b);
  pen->style = style;
  pen->scale = 0;
  pen->jointype = static_cast<uint8_t>(jointype);
  pen->width = static_cast<int16_t>(width);
  return 0;
}

PANEL_EXTERN_C PANEL_API HSDLPEN SDL_CreatePen(HSDLDC hdc, Uint32 style, int jointype, SDL_Color color, int width) {
  // calloc zeroes any fields SDL_CreatePen2 does not set. If initialisation fails, the record is
  // freed and a null handle is returned.
  auto *pen = static_cast<Inner_PEN *>(calloc(1, sizeof(Inner_PEN)));
  if (pen && SDL_CreatePen2(pen, hdc, style, jointype, color, width) < 0) {
    free(pen);
    pen = nullptr;
  }
  return reinterpret_cast<HSDLPEN>(pen);
}

PANEL_EXTERN_C PANEL_API void SDL_DeletePen(HSDLPEN pen) { free(reinterpret_cast<Inner_PEN *>(pen)); }

PANEL_EXTERN_C PANEL_API int SDL_CreateBrush2(Inner_BRUSH *brush, HSDLDC hdc, int pattern, int bmode,
                                              SDL_Color color) {
  SDL_PixelFormat *f = FormatOf(hdc);
  if (!brush || !f) return -1;
  // Unlike the pen, the brush keeps the alpha channel, taken from color.unused through
  // SDL_MapRGBA.
  brush->color = SDL_MapRGBA(f, color.r, color.g, color.b, color.unused);
  brush->pattern = static_cast<uint16_t>(pattern);
  brush->style = static_cast<uint16_t>(bmode);
  return 0;
}

PANEL_EXTERN_C PANEL_API HSDLBRUSH SDL_CreateBrush(HSDLDC hdc, int pattern, int bmode, SDL_Color color) {
  auto *brush = static_cast<Inner_BRUSH *>(calloc(1, sizeof(Inner_BRUSH)));
  if (brush && SDL_CreateBrush2(brush, hdc, pattern, bmode, color) < 0) {
    free(brush);
    brush = nullptr;
  }
  return reinterpret_cast<HSDLBRUSH>(brush);
}

PANEL_EXTERN_C PANEL_API void SDL_DeleteBrush(HSDLBRUSH brush) { free(reinterpret_cast<Inner_BRUSH *>(brush)); }

PANEL_EXTERN_C PANEL_API HSDLPEN SDL_SelectPen(HSDLDC hdc, HSDLPEN pen) {
  Inner_DC *dc = DC(hdc);
  if (!dc || !pen || !dc->saved) return 0;
  // The current pen is pushed by value onto the DC's saved list. The new pen is then copied into
  // the DC, so later changes to the caller's record do not reach the DC.
  Saved(dc)->pens.push_back(dc->curpen);
  dc->curpen = *reinterpret_cast<const Inner_PEN *>(pen);
  // The returned handle points at the saved copy of the previous pen inside the DC's list, not at
  // the caller's pen. The function returns 0 when the DC has no saved list.
  return reinterpret_cast<HSDLPEN>(&Saved(dc)->pens.back());
}

PANEL_EXTERN_C PANEL_API HSDLBRUSH SDL_SelectBrush(HSDLDC hdc, HSDLBRUSH brush) {
  Inner_DC *dc = DC(hdc);
  if (!dc || !brush || !dc->saved) return 0;
  Saved(dc)->brushes.push_back(dc->curbrush);
  dc->curbrush = *reinterpret_cast<const Inner_BRUSH *>(brush);
  return reinterpret_cast<HSDLBRUSH>(&Saved(dc)->brushes.back());
}

PANEL_EXTERN_C PANEL_API HSDLFONT SDL_SelectFont(HSDLDC hdc, HSDLFONT font) {
  Inner_DC *dc = DC(hdc);
  if (!dc || !font || !dc->saved) return 0;
  const Inner_FONT &old = dc->curfont;
  // charspace is derived from the font being replaced, before the copy below. For example, size 28
  // with charspace 2 gives 28*2/14 = 4, and integer division truncates.
  dc->charspace = static_cast<int8_t>(old.size * old.charspace / 14);
  // The replaced record moves (with its slot reference) to the saved list;
  // the DC takes its own reference on the new one.
  Saved(dc)->fonts.push_back(old);
  // Both slots are set to 255 so the DC's record no longer names the slots whose reference moved
  // to the saved copy. SDL_CopyFontRecord then fills them in.
  dc->curfont.fontslot = dc->curfont.asciislot = 255;
  SDL_CopyFontRecord(&dc->curfont, reinterpret_cast<const Inner_FONT *>(font));
  return reinterpret_cast<HSDLFONT>(&Saved(dc)->fonts.back());
}

/* ---- Lines and boxes -------------------------------------------------------------- */

PANEL_EXTERN_C PANEL_API int SDL_MoveTo(HSDLDC hdc, int x, int y) {
  Inner_DC *dc = DC(hdc);
  if (!dc) return -1;
  // The start point is stored in window coordinates. SDL_LineTo adds the DC origin when it draws.
  dc->startx = x;
  dc->starty = y;
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_LineTo(HSDLDC hdc, int x, int y) {
  Inner_DC *dc = DC(hdc);
  if (!dc || !dc->surface) return 0;
  const int x1 = dc->orgx + dc->startx, y1 = dc->orgy + dc->starty, x2 = dc->orgx + x, y2 = dc->orgy + y;
  // The current position moves to (x, y) before drawing, so the next SDL_LineTo continues from
  // here even when no clip rectangle met the line.
  dc->startx = x;
  dc->starty = y;
  const Inner_PEN pen = dc->curpen;
  // The clip test area is padded beyond both endpoints. For example, width 5 gives half 3, so a
  // clip rectangle touching only the thick edge still gets a pass.
  const int half = pen.width / 2 + 1;
  const SDL_RECT area{std::min(x1, x2) - half, std::min(y1, y2) - half, std::max(x1, x2) + half,
                      std::max(y1, y2) + half};
  const bool drawn = PerClip(dc, area, [&] {
    // Horizontal and vertical lines take dedicated routines, and any other slope goes through
    // Draw_Line.
    if (y1 == y2)
      Draw_HLine(dc->surface, x1, y1, x2, pen.color, pen.style, pen.width);
    else if (x1 == x2)
      Draw_VLine(dc->surface, x1, y1, y2, pen.color, pen.style, pen.width);
    else
      Draw_Line(dc->surface, x1, y1, x2, y2, pen.color, pen.style, pen.width);
  });
  return drawn ? 1 : 0;
}

PANEL_EXTERN_C PANEL_API int SDL_LineTo2(HSDLDC hdc, int x, int y) { return SDL_LineTo(hdc, x, y); }

PANEL_EXTERN_C PANEL_API int SDL_DrawPloygon(HSDLDC hdc, const SDL_Point *points, int nums) {
  // The segments form an open polyline with no closing segment from the last point to the first.
  // The result ORs each segment's result, and the current position ends at the last point.
  if (!points || nums < 2) return 0;
  SDL_MoveTo(hdc, points[0].x, points[0].y);
  int drawn = 0;
  for (int i = 1; i < nums; ++i) drawn |= SDL_LineTo(hdc, points[i].x, points[i].y);
  return drawn;
}

PANEL_EXTERN_C PANEL_API int SDL_Rectangle(HSDLDC hdc, int l, int t, int r, int b) {
  Inner_DC *dc = DC(hdc);
  if (!dc || !dc->surface) return 0;
  const Inner_PEN pen = dc->curpen;
  // The outline is drawn as 2*w2+1 nested one-pixel rings, spreading w2 pixels outward and inward.
  // For example, width 3 gives w2 1 and three rings, while width 0 or 1 gives one ring.
  const int w2 = pen.width >> 1;
  const int L = dc->orgx + l - w2, T = dc->orgy + t - w2, R = dc->orgx + r + w2, B = dc->orgy + b + w2;
  const SDL_RECT area{L, T, R, B};
  const bool drawn = PerClip(dc, area, [&] {
    for (int k = 0; k <= 2 * w2; ++k) {
      Draw_HLine(dc->surface, L, T + k, R, pen.color, pen.style, 0);
      Draw_HLine(dc->surface, L, B - k, R, pen.color, pen.style, 0);
      Draw_VLine(dc->surface, L + k, T, B, pen.color, pen.style, 0);
      Draw_VLine(dc->surface, R - k, T, B, pen.color, pen.style, 0);
    }
  });
  return drawn ? 1 : 0;
}

PANEL_EXTERN_C PANEL_API int SDL_DrawRect(HSDLDC hdc, const SDL_Rect *rc) {
  if (!rc) return 0;
  // The width and height become inclusive corners. For example, x 10 and w 4 give r 13.
  return SDL_Rectangle(hdc, rc->x, rc->y, rc->x + rc->w - 1, rc->y + rc->h - 1);
}

PANEL_EXTERN_C PANEL_API int SDL_FillBox(HSDLDC hdc, int l, int t, int r, int b) {
  Inner_DC *dc = DC(hdc);
  if (!dc || !dc->surface) return 0;
  const SDL_RECT box{dc->orgx + l, dc->orgy + t, dc->orgx + r, dc->orgy + b};
  const Uint32 color = dc->curbrush.color;
  ForEachClip(dc, [&](const SDL_RECT &clip) {
    SDL_RECT part;
    // Each clip rectangle is intersected with the box and filled directly, so no surface clip
    // rectangle is needed here. The inclusive span left 5 to right 9 becomes width 5.
    if (!SDL_IntersectRECT(&part, &clip, &box)) return;
    SDL_Rect rc{static_cast<Sint16>(part.left), static_cast<Sint16>(part.top),
                static_cast<Uint16>(part.right - part.left + 1), static_cast<Uint16>(part.bottom - part.top + 1)};
    SDL_FillRect(dc->surface, &rc, color);
  });
  // The function returns 0 whether or not anything was filled.
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_FillRectEx(HSDLDC hdc, const SDL_Rect *rc) {
  if (!rc) return 0;
  return SDL_FillBox(hdc, rc->x, rc->y, rc->x + rc->w - 1, rc->y + rc->h - 1);
}

/* ---- Shapes ------------------------------------------------------------------------- */

PANEL_EXTERN_C PANEL_API int SDL_DrawCircle(HSDLDC hdc, int x, int y, int r) {
  Inner_DC *dc = DC(hdc);
  // The function returns 1 in every case, including a missing DC and a negative radius.
  if (!dc || r < 0) return 1;
  // The outline width is at least 1 pixel, so a zero-width pen still draws.
  const int width = std::max<int>(1, dc->curpen.width);
  // The shape is drawn centred at (r, r) in a square with side 2r+1, so r 0 gives a 1x1 surface.
  BlendShape(dc, x - r, y - r, 2 * r + 1, 2 * r + 1, dc->curpen.color,
             [&](SDL_Surface *s, Uint32 c) { Draw_Circle(s, r, r, r, width, c); });
  return 1;
}

PANEL_EXTERN_C PANEL_API int SDL_FillCircle(HSDLDC hdc, int x, int y, int /*r0: not used*/, int r1) {
  Inner_DC *dc = DC(hdc);
  // Only r1 sets the size and radius. The function returns 0 on every path.
  if (!dc || r1 < 0) return 0;
  BlendShape(dc, x - r1, y - r1, 2 * r1 + 1, 2 * r1 + 1, dc->curbrush.color,
             [&](SDL_Surface *s, Uint32 c) { Draw_FillCircle(s, r1, r1, r1, c); });
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_Ellipse(HSDLDC hdc, int x, int y, int xr, int yr) {
  Inner_DC *dc = DC(hdc);
  if (!dc || xr < 0 || yr < 0) return 1;
  // A zero or negative pen width is raised to 1. The ellipse is centred at (xr, yr) inside a box
  // 2xr+1 wide and 2yr+1 high.
  const int width = std::max<int>(1, dc->curpen.width);
  BlendShape(dc, x - xr, y - yr, 2 * xr + 1, 2 * yr + 1, dc->curpen.color,
             [&](SDL_Surface *s, Uint32 c) { Draw_Ellipse(s, xr, yr, xr, yr, width, c); });
  return 1;
}

PANEL_EXTERN_C PANEL_API int SDL_FillEllipse(HSDLDC hdc, int x, int y, int xr, int yr) {
  Inner_DC *dc = DC(hdc);
  if (!dc || xr < 0 || yr < 0) return 1;
  BlendShape(dc, x - xr, y - yr, 2 * xr + 1, 2 * yr + 1, dc->curpen.color,
             [&](SDL_Surface *s, Uint32 c) { Draw_FillEllipse(s, xr, yr, xr, yr, c); });
  return 1;
}

PANEL_EXTERN_C PANEL_API int SDL_DrawRound(HSDLDC hdc, int x, int y, int w, int h, int corner) {
  Inner_DC *dc = DC(hdc);
  if (!dc) return 1;
  const int width = std::max<int>(1, dc->curpen.width);
  // The rounded box is drawn at the temporary's origin, and x and y only place the result on the
  // target.
  BlendShape(dc, x, y, w, h, dc->curpen.color,
             [&](SDL_Surface *s, Uint32 c) { Draw_Round(s, 0, 0, w, h, corner, width, c); });
  return 1;
}

PANEL_EXTERN_C PANEL_API int SDL_FillRound(HSDLDC hdc, int x, int y, int w, int h, int corner) {
  Inner_DC *dc = DC(hdc);
  if (!dc) return 1;
  BlendShape(dc, x, y, w, h, dc->curbrush.color,
             [&](SDL_Surface *s, Uint32 c) { Draw_FillRound(s, 0, 0, w, h, corner, c); });
  return 1;
}

PANEL_EXTERN_C PANEL_API int SDL_DrawArc(HSDLDC hdc, int x, int y, int r, float as, float es) {
  Inner_DC *dc = DC(hdc);
  if (!dc || r < 0) return 1;
  const int width = std::max<int>(1, dc->curpen.width);
  BlendShape(dc, x - r, y - r, 2 * r + 1, 2 * r + 1, dc->curpen.color,
             [&](SDL_Surface *s, Uint32 c) { Draw_Arc(s, r, r, r, as, es, width, c); });
  return 1;
}

PANEL_EXTERN_C PANEL_API int SDL_FillSector(HSDLDC hdc, int x, int y, int r2, int r1, float as, float ac) {
  Inner_DC *dc = DC(hdc);
  if (!dc || r1 < 0) return 1;
  // The temporary is sized by r1, while r2 is passed through to Draw_FillSector unchanged.
  BlendShape(dc, x - r1, y - r1, 2 * r1 + 1, 2 * r1 + 1, dc->curbrush.color,
             [&](SDL_Surface *s, Uint32 c) { Draw_FillSector(s, r1, r1, r1, r2, as, ac, c); });
  return 1;
}

PANEL_EXTERN_C PANEL_API int SDL_FillPloygon(HSDLDC hdc, const SDL_Point *points, int nums) {
  Inner_DC *dc = DC(hdc);
  if (!dc || !points || nums < 3) return 1;
  // These loops compute the bounding box of the points. The temporary adds 2 to each extent, so x
  // values 10 to 20 give width 12.
  int minx = 1000000, miny = 1000000, maxx = 0, maxy = 0;
  for (int i = 0; i < nums; ++i) {
    minx = std::min(minx, points[i].x);
    miny = std::min(miny, points[i].y);
    maxx = std::max(maxx, points[i].x);
    maxy = std::max(maxy, points[i].y);
  }
  BlendShape(dc, minx, miny, maxx - minx + 2, maxy - miny + 2, dc->curbrush.color,
             [&](SDL_Surface *s, Uint32 c) { Draw_FillPloygon(s, points, nums, c); });
  // The function returns 1 on every path, including too few points.
  return 1;
}
