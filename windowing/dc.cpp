// Device contexts: paint DCs (SDL_BeginPaint / SDL_EndPaint) and window DCs
// (SDL_GetDC / SDL_ReleaseDC) bound to a window's area on the drawing
// surface or on the nearest private surface, their clip rectangles, clip
// queries and colour attributes, and private-surface transfers.
//
// Owns Inner_DC records and their clip arrays. Reads the window tree under
// the desktop lock and calls procedures only after releasing it. A DC's clip
// rectangles are always limited to what can be seen of the window: the
// paint DC takes the invalid region (already clipped to the display region),
// the window DC the display region itself.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "windowing/dc_internal.h"
#include "windowing/sdl_font.h"

using fenestra::AsMain;
using fenestra::DC;
using fenestra::H;
using fenestra::Valid;
using fenestra::W;

namespace {

// Target, origin and extent of a window's DC. The walk goes up the parent
// chain to the nearest private surface (the window's own included), adding
// offsets and clipping the extent to each ancestor; it stops after a topmost
// window.
bool BindWindow(Inner_DC *dc, Inner_Window *w) {
  // The extent starts as the whole window in its own coordinates and is moved into each ancestor's
  // coordinates before being clipped to that ancestor. For example, a 100x50 window at (10,5) in
  // an 80x40 parent at (20,30) that has no parent gives the extent {10,5,79,39}, then
  // {30,35,99,74} on the screen surface, with origin (30,35).
  SDL_RECT ext{0, 0, w->w - 1, w->h - 1};
  int ox = 0, oy = 0;
  SDL_Surface *target = nullptr;
  for (Inner_Window *cur = w;;) {
    // A window with its own surface stops the walk at once, with origin (0,0) and its whole area.
    // hsurwnd is set only here and stays zero for screen targets.
    if (cur->surface) {
      target = cur->surface;
      dc->hsurwnd = H(cur);
      break;
    }
    ox += cur->x;
    oy += cur->y;
    SDL_OffsetRECT(&ext, cur->x, cur->y);
    Inner_Window *p = cur->parent;
    // A topmost or parentless window is offset but not clipped to a parent, so the screen clamp
    // below is the last limit on it.
    if (fenestra::IsTopmost(cur) || !p) {
      target = SDL_GetScreenSurface();
      break;
    }
    const SDL_RECT parentArea{0, 0, p->w - 1, p->h - 1};
    SDL_IntersectRECT(&ext, &ext, &parentArea);
    cur = p;
  }
  if (!target) return false;
  dc->surface = target;
  dc->orgx = ox;
  dc->orgy = oy;
  // Clamps the extent to the target surface, so the left, top, right and bottom extent fields
  // never index outside it.
  dc->left = ext.left < 0 ? 0 : ext.left;
  dc->top = ext.top < 0 ? 0 : ext.top;
  dc->right = ext.right > target->w - 1 ? target->w - 1 : ext.right;
  dc->bottom = ext.bottom > target->h - 1 ? target->h - 1 : ext.bottom;
  const SDL_PixelFormat *f = target->format;
  // The background keeps the colour's unused byte as alpha. The foreground and pen are mapped
  // without alpha.
  dc->bkcolor = SDL_MapRGBA(f, w->bkcolor.r, w->bkcolor.g, w->bkcolor.b, w->bkcolor.unused);
  dc->fgcolor = SDL_MapRGB(f, w->fgcolor.r, w->fgcolor.g, w->fgcolor.b);
  SDL_CreatePen2(&dc->curpen, reinterpret_cast<HSDLDC>(dc), 0, 0, w->fgcolor, 1);
  SDL_CreateBrush2(&dc->curbrush, reinterpret_cast<HSDLDC>(dc), 0, 0, w->bkcolor);
  dc->startx = dc->starty = 0;
  return true;
}

// Whatever a DC drew inside its clip rectangles reaches the screen: on the
// drawing surface those areas are marked for the next frame transfer.
void MarkDrawn(const Inner_DC *dc) {
  // Private surfaces are not marked here. SDL_EndPaint reports them through
  // SDL_MSG_SURFACE_UPDATED instead.
  if (dc->surface != SDL_GetScreenSurface()) return;
  fenestra::ForEachClip(dc, [](const SDL_RECT &r) { fenestra::MarkScreenChanged(r); });
}

void UpdateTarget(SDL_Surface *s, const SDL_RECT &r) {
  if (s != SDL_GetVideoSurface()) return;  // the drawing surface reaches the screen through the frame transfer
  SDL_UpdateRect(s, r.left, r.top, static_cast<Uint32>(r.right - r.left + 1), static_cast<Uint32>(r.bottom - r.top + 1));
}

}  // namespace

PANEL_API Inner_DC *gScreenDC = nullptr;

namespace fenestra {

Inner_DC *NewDC() {
  // calloc zeroes the clip pointer, clip count and hsurwnd, so a DC that is never bound or clipped
  // draws nothing and frees cleanly.
  auto *dc = static_cast<Inner_DC *>(calloc(1, sizeof(Inner_DC)));
  if (!dc) return nullptr;
  SDL_InitFontRecord(&dc->curfont);  // holds no slot until a font is copied in
  dc->saved = new DCSaved();
  return dc;
}

// Every font record a DC holds (the current one and the ones replaced by
// selection) owns its slot reference; all are released with the DC.
void FreeDC(Inner_DC *dc) {
  if (!dc) return;
  free(dc->clips);
  SDL_ReleaseFontRecord(&dc->curfont);
  if (auto *saved = static_cast<DCSaved *>(dc->saved)) {
    for (Inner_FONT &f : saved->fonts) SDL_ReleaseFontRecord(&f);
    delete saved;
  }
  free(dc);
}

}  // namespace fenestra

PANEL_EXTERN_C PANEL_API HSDLDC SDL_BeginPaint(HSDLWND hwnd) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return 0;
  Inner_DC *dc = fenestra::NewDC();
  if (!dc) return 0;
  SDL_LockDesktop();
  // Binding happens under the desktop lock because it walks the parent chain and reads window
  // geometry.
  const bool bound = BindWindow(dc, w);
  SDL_CopyFontRecord(&dc->curfont, &w->font);
  // The invalid rectangles become the clip list; the region is emptied.
  CLIPRGN &inv = w->InvRgn.rgn;
  // Empty invalid rectangles are dropped. If malloc fails, clipnum stays 0 and the DC clips
  // everything away.
  if (bound && inv.rnum > 0) {
    dc->clips = static_cast<SDL_RECT *>(malloc(sizeof(SDL_RECT) * static_cast<size_t>(inv.rnum)));
    if (dc->clips) {
      int n = 0;
      for (int i = 0; i < inv.rnum; ++i)
        if (!SDL_IsRECTEmpty(&inv.rects[i])) dc->clips[n++] = inv.rects[i];
      dc->clipnum = n;
    }
  }
  // The invalid region is emptied even when binding or the clip allocation fails, so the same area
  // is not handed out twice.
  fenestra::ClearRegion(&w->InvRgn);
  SDL_UnlockDesktop();
  if (!bound) {
    fenestra::FreeDC(dc);
    return 0;
  }
  const HSDLDC hdc = reinterpret_cast<HSDLDC>(dc);
  // The erase message is sent only after unlocking, so the procedure can take the desktop lock
  // itself. lp carries the new DC.
  SDL_SendMessage(hwnd, SDL_MSG_ERASEBKGND, 0, hdc);
  return hdc;
}

PANEL_EXTERN_C PANEL_API void SDL_EndPaint(HSDLDC hdc, HSDLWND /*hwnd*/) {
  Inner_DC *dc = DC(hdc);
  if (!dc) return;
  // Accumulates the bounding box of all clip pieces on the target. It starts empty, so the first
  // piece replaces it.
  SDL_RECT bound{0, 0, -1, -1};
  fenestra::ForEachClip(dc, [&bound](const SDL_RECT &r) {
    if (SDL_IsRECTEmpty(&bound))
      bound = r;
    else
      SDL_GetBoundRect(&bound, &bound, &r);
  });
  MarkDrawn(dc);
  if (!SDL_IsRECTEmpty(&bound) && dc->surface) {
    // A window with a private surface is told which part changed. rc lives on this stack frame, so
    // the pointer in wp is only good during the send.
    if (dc->hsurwnd && Valid(W(dc->hsurwnd))) {
      SDL_Rect rc{static_cast<Sint16>(bound.left), static_cast<Sint16>(bound.top),
                  static_cast<Uint16>(bound.right - bound.left + 1), static_cast<Uint16>(bound.bottom - bound.top + 1)};
      SDL_SendMessage(dc->hsurwnd, SDL_MSG_SURFACE_UPDATED, reinterpret_cast<SDL_WPARAM>(&rc),
                      reinterpret_cast<SDL_LPARAM>(dc->surface));
    } else {
      UpdateTarget(dc->surface, bound);
    }
  }
  fenestra::FreeDC(dc);
}

// A DC for drawing outside the paint cycle, limited to the visible part of
// the window (what higher layers and topmost windows leave of it).
PANEL_EXTERN_C PANEL_API HSDLDC SDL_GetDC(HSDLWND hwnd) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return 0;
  Inner_DC *dc = fenestra::NewDC();
  if (!dc) return 0;
  SDL_LockDesktop();
  const bool bound = BindWindow(dc, w);
  // Unlike the paint DC, which copies the window's font, this DC gets a new font of the window's
  // family at gDefaultFontSize.
  SDL_CreateFont2(&dc->curfont, w->font.fontfamily, gDefaultFontSize, 0, 0);
  std::vector<SDL_RECT> clips;
  const SDL_RECT whole{0, 0, w->w - 1, w->h - 1};
  Inner_MainWindow *mw = fenestra::EnclosingMainWindow(w);
  // The main window's display rectangles are in screen coordinates. Each one is moved into window
  // coordinates and cut to the window, so only visible pieces become clips. If none meet the
  // window, the DC has no clips.
  if (mw && mw->dispRgn.type == 0) {
    int ox, oy;
    fenestra::ScreenOffset(w, &ox, &oy);
    for (int i = 0; i < mw->dispRgn.rgn.rnum; ++i) {
      SDL_RECT r = mw->dispRgn.rgn.rects[i];
      SDL_OffsetRECT(&r, -ox, -oy);
      if (SDL_IntersectRECT(&r, &r, &whole)) clips.push_back(r);
    }
  } else {
    clips.push_back(whole);
  }
  SDL_UnlockDesktop();
  // The DC is freed after unlocking, so FreeDC never runs under the desktop lock.
  if (!bound) {
    fenestra::FreeDC(dc);
    return 0;
  }
  if (!clips.empty()) {
    dc->clips = static_cast<SDL_RECT *>(malloc(sizeof(SDL_RECT) * clips.size()));
    if (dc->clips) {
      memcpy(dc->clips, clips.data(), sizeof(SDL_RECT) * clips.size());
      dc->clipnum = static_cast<int>(clips.size());
    }
  }
  return reinterpret_cast<HSDLDC>(dc);
}

PANEL_EXTERN_C PANEL_API void SDL_ReleaseDC(HSDLDC hdc) {
  Inner_DC *dc = DC(hdc);
  if (!dc) return;
  // Screen-surface pieces are all marked. The video-surface update below covers only the first
  // clip, moved onto the target and cut to the extent.
  MarkDrawn(dc);
  if (dc->clipnum > 0 && dc->surface) {
    SDL_RECT r = dc->clips[0];
    SDL_OffsetRECT(&r, dc->orgx, dc->orgy);
    const SDL_RECT extent{dc->left, dc->top, dc->right, dc->bottom};
    if (SDL_IntersectRECT(&r, &r, &extent)) UpdateTarget(dc->surface, r);
  }
  fenestra::FreeDC(dc);
}

PANEL_EXTERN_C PANEL_API int SDL_UpdateDC(HSDLDC hdc, int x, int y, int w, int h) {
  Inner_DC *dc = DC(hdc);
  if (!dc || !dc->surface) return -1;
  // A zero width or height means the DC's whole extent in that direction. x and y are offsets from
  // the extent's top-left.
  if (w == 0) w = dc->right - dc->left + 1;
  if (h == 0) h = dc->bottom - dc->top + 1;
  const SDL_RECT r{dc->left + x, dc->top + y, dc->left + x + w - 1, dc->top + y + h - 1};
  const SDL_RECT surf{0, 0, dc->surface->w - 1, dc->surface->h - 1};
  // Returns 0 when the rectangle misses the surface. Otherwise the video surface is flipped as a
  // whole rather than by the rectangle.
  if (!SDL_DoesIntersectEx(&r, &surf)) return 0;
  if (dc->surface == SDL_GetVideoSurface()) SDL_Flip(dc->surface);
  return 1;
}

PANEL_EXTERN_C PANEL_API int SDL_ClearClipRect(HSDLWND hwnd) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return -1;
  SDL_LockDesktop();
  // Clears the window's invalid region, not any DC's clips, so the next paint has nothing pending.
  fenestra::ClearRegion(&w->InvRgn);
  SDL_UnlockDesktop();
  return 0;
}

PANEL_EXTERN_C PANEL_API HSDLFONT SDL_GetDCFont(HSDLDC hdc) {
  Inner_DC *dc = DC(hdc);
  // The returned handle points inside the DC and is valid only until the DC is released.
  return dc ? reinterpret_cast<HSDLFONT>(&dc->curfont) : 0;
}

PANEL_EXTERN_C PANEL_API void SDL_ShowCursorForPaint(int, int, int, int, int) {}
PANEL_EXTERN_C PANEL_API void SDL_ClearClips(HSDLDC) {}

/* ---- Clip queries ---------------------------------------------------------- */

PANEL_EXTERN_C PANEL_API int SDL_PtInClips(HSDLDC hdc, int x, int y) {
  Inner_DC *dc = DC(hdc);
  // Coordinates are window coordinates, tested inclusively against the stored clips, not against
  // the extent. The result is -1 when there is no clip array.
  if (!dc || !dc->clips) return -1;
  for (int i = 0; i < dc->clipnum; ++i) {
    const SDL_RECT &c = dc->clips[i];
    if (x >= c.left && x <= c.right && y >= c.top && y <= c.bottom) return 1;
  }
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_RowInClips(HSDLDC hdc, int y) {
  Inner_DC *dc = DC(hdc);
  if (!dc || !dc->clips) return -1;
  for (int i = 0; i < dc->clipnum; ++i)
    if (y >= dc->clips[i].top && y <= dc->clips[i].bottom) return 1;
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_ColInClips(HSDLDC hdc, int x) {
  Inner_DC *dc = DC(hdc);
  if (!dc || !dc->clips) return -1;
  for (int i = 0; i < dc->clipnum; ++i)
    if (x >= dc->clips[i].left && x <= dc->clips[i].right) return 1;
  return 0;
}

// On a hit, *rect becomes the bounding box of all intersections. If intersect is given, it
// receives a malloc'd array of those intersections, which nothing here frees. The count is
// returned.
PANEL_EXTERN_C PANEL_API int SDL_RectInClips2(HSDLDC hdc, SDL_RECT *rect, SDL_RECT **intersect) {
  Inner_DC *dc = DC(hdc);
  // *intersect is cleared first, so callers never see a stale pointer on the -1 or 0 paths.
  if (intersect) *intersect = nullptr;
  if (!dc || !rect) return -1;
  std::vector<SDL_RECT> hits;
  for (int i = 0; i < dc->clipnum; ++i) {
    SDL_RECT r;
    if (SDL_IntersectRECT(&r, &dc->clips[i], rect)) hits.push_back(r);
  }
  if (hits.empty()) return 0;
  SDL_RECT bound = hits[0];
  // Starting from hits[0] and folding it in again leaves the box unchanged.
  for (const SDL_RECT &r : hits) SDL_GetBoundRect(&bound, &bound, &r);
  if (intersect) {
    *intersect = static_cast<SDL_RECT *>(malloc(sizeof(SDL_RECT) * hits.size()));
    if (*intersect) memcpy(*intersect, hits.data(), sizeof(SDL_RECT) * hits.size());
  }
  *rect = bound;
  return static_cast<int>(hits.size());
}

PANEL_EXTERN_C PANEL_API int SDL_RectInClips(HSDLDC hdc, SDL_Rect *rect) {
  if (!rect) return -1;
  SDL_RECT r = fenestra::FromSdlRect(*rect);
  // Passing nullptr skips the intersection array. The rectangle is written back only on a hit.
  const int n = SDL_RectInClips2(hdc, &r, nullptr);
  if (n > 0) {
    rect->x = static_cast<Sint16>(r.left);
    rect->y = static_cast<Sint16>(r.top);
    // Converts inclusive edges back to a size: {5,5,14,8} gives w=10, h=4.
    rect->w = static_cast<Uint16>(r.right - r.left + 1);
    rect->h = static_cast<Uint16>(r.bottom - r.top + 1);
  }
  return n;
}

PANEL_EXTERN_C PANEL_API int SDL_CheckReginDirty(HSDLDC hdc, int left, int top, int right, int bottom) {
  Inner_DC *dc = DC(hdc);
  if (!dc) return -1;
  for (int i = 0; i < dc->clipnum; ++i) {
    const SDL_RECT &c = dc->clips[i];
    // The strict comparisons need at least one pixel of overlap beyond a shared edge. A clip with
    // right 10 and a query with left 10 gives max 10 < min 10, which is false.
    if (std::max(c.left, left) < std::min(c.right, right) && std::max(c.top, top) < std::min(c.bottom, bottom))
      return 1;
  }
  // A miss returns -1, the same value as a null DC.
  return -1;
}

/* ---- Attributes and colour mapping --------------------------------------------- */

namespace {
const SDL_PixelFormat *FormatOf(const Inner_DC *dc) {
  // Without a bound DC, colours are mapped in the screen surface's format.
  if (dc && dc->surface) return dc->surface->format;
  SDL_Surface *s = SDL_GetScreenSurface();
  return s ? s->format : nullptr;
}

DWORD ToArgb(const SDL_PixelFormat *f, Uint32 pixel) {
  Uint8 r, g, b, a;
  SDL_GetRGBA(pixel, const_cast<SDL_PixelFormat *>(f), &r, &g, &b, &a);
  // Packs the colour as 0xAARRGGBB, the layout FromArgb below takes apart.
  return (DWORD(a) << 24) | (DWORD(r) << 16) | (DWORD(g) << 8) | b;
}

Uint32 FromArgb(const SDL_PixelFormat *f, DWORD argb) {
  return SDL_MapRGBA(const_cast<SDL_PixelFormat *>(f), (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF,
                     (argb >> 24) & 0xFF);
}

// field picks which Uint32 colour slot of the DC to replace. The previous colour comes back as
// ARGB, and 0 doubles as the failure value.
template <typename Field>
DWORD SetArgb(HSDLDC hdc, DWORD argb, Field field) {
  Inner_DC *dc = DC(hdc);
  const SDL_PixelFormat *f = FormatOf(dc);
  if (!dc || !f) return 0;
  Uint32 &slot = field(dc);
  const DWORD old = ToArgb(f, slot);
  slot = FromArgb(f, argb);
  return old;
}
}  // namespace

PANEL_EXTERN_C PANEL_API int SDL_SetBKMode(HSDLDC hdc, int mode) {
  Inner_DC *dc = DC(hdc);
  if (!dc) return -1;
  const int old = dc->bkmode;
  // The mode is stored in 8 bits, so only its low byte survives.
  dc->bkmode = static_cast<uint8_t>(mode);
  return old;
}

PANEL_EXTERN_C PANEL_API int SDL_GetBKMode(HSDLDC hdc) {
  Inner_DC *dc = DC(hdc);
  return dc ? dc->bkmode : -1;
}

PANEL_EXTERN_C PANEL_API Uint32 SDL_SetBKColor(HSDLDC hdc, SDL_Color c) {
  Inner_DC *dc = DC(hdc);
  const SDL_PixelFormat *f = FormatOf(dc);
  if (!dc || !f) return 0;
  // Unlike the ARGB setters below, these return the new mapped pixel, not the previous colour.
  return dc->bkcolor = SDL_MapRGBA(const_cast<SDL_PixelFormat *>(f), c.r, c.g, c.b, c.unused);
}

PANEL_EXTERN_C PANEL_API Uint32 SDL_SetBrushColor(HSDLDC hdc, SDL_Color c) {
  Inner_DC *dc = DC(hdc);
  const SDL_PixelFormat *f = FormatOf(dc);
  if (!dc || !f) return 0;
  return dc->curbrush.color = SDL_MapRGBA(const_cast<SDL_PixelFormat *>(f), c.r, c.g, c.b, c.unused);
}

PANEL_EXTERN_C PANEL_API Uint32 SDL_SetPenColor(HSDLDC hdc, SDL_Color c) {
  Inner_DC *dc = DC(hdc);
  const SDL_PixelFormat *f = FormatOf(dc);
  if (!dc || !f) return 0;
  // Pen and foreground colours are mapped without alpha.
  return dc->curpen.color = SDL_MapRGB(const_cast<SDL_PixelFormat *>(f), c.r, c.g, c.b);
}

PANEL_EXTERN_C PANEL_API Uint32 SDL_SetFGColor(HSDLDC hdc, SDL_Color c) {
  Inner_DC *dc = DC(hdc);
  const SDL_PixelFormat *f = FormatOf(dc);
  if (!dc || !f) return 0;
  return dc->fgcolor = SDL_MapRGB(const_cast<SDL_PixelFormat *>(f), c.r, c.g, c.b);
}

PANEL_EXTERN_C PANEL_API DWORD SetBKColor(HSDLDC hdc, DWORD argb) {
  return SetArgb(hdc, argb, [](Inner_DC *dc) -> Uint32 & { return dc->bkcolor; });
}
PANEL_EXTERN_C PANEL_API DWORD SetBrushColor(HSDLDC hdc, DWORD argb) {
  return SetArgb(hdc, argb, [](Inner_DC *dc) -> Uint32 & { return dc->curbrush.color; });
}
PANEL_EXTERN_C PANEL_API DWORD SetPenColor(HSDLDC hdc, DWORD argb) {
  return SetArgb(hdc, argb, [](Inner_DC *dc) -> Uint32 & { return dc->curpen.color; });
}
PANEL_EXTERN_C PANEL_API DWORD SetFGColor(HSDLDC hdc, DWORD argb) {
  return SetArgb(hdc, argb, [](Inner_DC *dc) -> Uint32 & { return dc->fgcolor; });
}

PANEL_EXTERN_C PANEL_API Uint32 SDL_MapRGBColor(HSDLDC hdc, SDL_Color c) {
  const SDL_PixelFormat *f = FormatOf(DC(hdc));
  return f ? SDL_MapRGB(const_cast<SDL_PixelFormat *>(f), c.r, c.g, c.b) : 0;
}

PANEL_EXTERN_C PANEL_API SDL_Color SDL_MapPixelColor(HSDLDC hdc, Uint32 pixel) {
  const SDL_PixelFormat *f = FormatOf(DC(hdc));
  SDL_Color c = fenestra::MakeColor(0, 0, 0, 0);
  // Without a format, the result stays all-zero black.
  if (f) SDL_GetRGBA(pixel, const_cast<SDL_PixelFormat *>(f), &c.r, &c.g, &c.b, &c.unused);
  return c;
}

PANEL_EXTERN_C PANEL_API SDL_Color SDL_MapARGBPixelColor(DWORD argb) {
  // Needs no DC or format: it only splits 0xAARRGGBB into channels.
  return fenestra::MakeColor((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}

/* ---- Private surfaces ------------------------------------------------------------ */

PANEL_EXTERN_C PANEL_API int SDL_UpdatePrivateSurface(HSDLWND hwnd, BOOL bupdate) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w) || !w->surface) return -1;
  // The surface below: the parent's DC target at the window's place.
  Inner_DC below{};
  SDL_LockDesktop();
  SDL_Surface *own = w->surface;
  // Clearing the surface pointer makes BindWindow walk past this window to the surface below it.
  // It is restored before unlocking, so no other code sees it missing.
  w->surface = nullptr;  // bind as if the window had no surface of its own
  const bool ok = BindWindow(&below, w);
  w->surface = own;
  SDL_UnlockDesktop();
  // A window with nothing visible, or no target below, still returns 1.
  if (!ok || below.right < below.left || below.bottom < below.top) return 1;
  // src is the visible part in the window's own coordinates, since below.left minus below.orgx
  // undoes the offset. dst is the same area on the surface below.
  SDL_Rect src{static_cast<Sint16>(below.left - below.orgx), static_cast<Sint16>(below.top - below.orgy),
               static_cast<Uint16>(below.right - below.left + 1), static_cast<Uint16>(below.bottom - below.top + 1)};
  SDL_Rect dst{static_cast<Sint16>(below.left), static_cast<Sint16>(below.top), src.w, src.h};
  if (bupdate) {
    // With bupdate set, the private surface is copied down and screen areas are marked. Otherwise
    // the area below is copied up into the private surface.
    SDL_BlitSurface(own, &src, below.surface, &dst);
    if (below.surface == SDL_GetScreenSurface())
      fenestra::MarkScreenChanged(SDL_RECT{below.left, below.top, below.right, below.bottom});
  } else {
    SDL_BlitSurface(below.surface, &dst, own, &src);
  }
  return 1;
}
