// Text output on device contexts: a rendered text placed in a box
// (SDL_DrawBitmap2Surface, SDL_DrawText) and laid-out text with vertical
// alignment, wrapping, first-line indent and three full stops
// (SDL_DrawTextEx).
//
// Every pixel goes through the DC's clip rectangles (limited to the DC's
// extent on the target) and the text's box, so text never spills outside
// either. One draw call renders at most 511 bytes, cut between characters.
// Owns only the rendered surfaces, freed before returning; measuring and
// line layout live in font_measure.cpp and text_layout.cpp, and the DC is
// never changed here (apart from opening its font on first use).
#include <string.h>

#include <vector>

#include "windowing/dc_internal.h"
#include "windowing/sdl_font.h"
#include "windowing/text/charset.h"
#include "windowing/ttf_ext.h"

using fenestra::DC;

namespace {

SDL_Color ToColor(const SDL_Surface *target, Uint32 pixel) {
  SDL_Color c{0, 0, 0, 0};
  SDL_GetRGB(pixel, target->format, &c.r, &c.g, &c.b);
  return c;
}

// The DC's right and bottom edges in window coordinates, for boxes whose
// width or height is 0 ("up to the DC's edge").
int DCRight(const Inner_DC *dc) { return dc->right - dc->orgx; }
int DCBottom(const Inner_DC *dc) { return dc->bottom - dc->orgy; }

// Renders the first bytes of text with the DC's font and colours: UTF-8 or
// Latin-1 by the family's charset, blended on a transparent background,
// else shaded on the DC's background colour. *used gets the bytes taken.
SDL_Surface *RenderForDC(Inner_DC *dc, const char *text, int len, int bvert, int *used) {
  *used = 0;
  const FontSlotInfo *slot = SDL_FontRecordSlot(&dc->curfont);
  const SDLFontFamily *family = slot ? gSdlFontFamily[dc->curfont.fontfamily] : nullptr;
  if (!family) return nullptr;
  const bool utf8 = family->charset != 0;
  // Latin-1 bytes are characters each; UTF-8 is cut between characters.
  char buf[SDL_TEXT_MAXDRAW + 1];
  if (utf8) {
    *used = UTF8SafeCopy(buf, (int)sizeof buf, text, len);
  } else {
    *used = (int)strnlen(text, len < 0 || len > SDL_TEXT_MAXDRAW ? SDL_TEXT_MAXDRAW : (size_t)len);
    memcpy(buf, text, (size_t)*used);
    buf[*used] = 0;
  }
  if (*used == 0) return nullptr;
  const SDL_Color fg = ToColor(dc->surface, dc->fgcolor);
  const SDL_Color bg = ToColor(dc->surface, dc->bkcolor);
  if (dc->bkmode == SDL_BKMODE_TRANSPARENT)
    return utf8 ? TTF_RenderUTF8_BlendedEx(slot->tf, slot->asciitf, buf, fg, bvert)
                : TTF_RenderText_BlendedEx(slot->tf, slot->asciitf, buf, fg, bvert);
  return utf8 ? TTF_RenderUTF8_ShadedEx(slot->tf, slot->asciitf, buf, fg, bg, bvert)
              : TTF_RenderText_ShadedEx(slot->tf, slot->asciitf, buf, fg, bg, bvert);
}

// Blits src with its top-left corner at window position (x, y), only where
// it lies inside box (window coordinates, inclusive) and a clip rectangle.
// Source rectangles are computed here, so positions far off the surface
// never reach SDL's 16-bit coordinates.
void BlitInBox(Inner_DC *dc, SDL_Surface *src, int x, int y, SDL_RECT box) {
  SDL_OffsetRECT(&box, dc->orgx, dc->orgy);
  const SDL_RECT image{dc->orgx + x, dc->orgy + y, dc->orgx + x + src->w - 1, dc->orgy + y + src->h - 1};
  SDL_RECT area;
  if (!SDL_IntersectRECT(&area, &box, &image)) return;
  fenestra::ForEachClip(dc, [&](const SDL_RECT &clip) {
    SDL_RECT vis;
    if (!SDL_IntersectRECT(&vis, &clip, &area)) return;
    SDL_Rect from{static_cast<Sint16>(vis.left - image.left), static_cast<Sint16>(vis.top - image.top),
                  static_cast<Uint16>(vis.right - vis.left + 1), static_cast<Uint16>(vis.bottom - vis.top + 1)};
    SDL_Rect to{static_cast<Sint16>(vis.left), static_cast<Sint16>(vis.top), 0, 0};
    SDL_BlitSurface(src, &from, dc->surface, &to);
  });
}

// Renders and places one piece of text. Horizontal text starts at (x, y);
// vertical text ends at the box's bottom-right corner. Returns the bytes
// drawn, or -1 when the DC's font cannot be used.
int DrawPiece(Inner_DC *dc, const char *text, int len, int bvert, int x, int y, const SDL_RECT &box) {
  if (!dc || !dc->surface || !SDL_FontRecordSlot(&dc->curfont)) return -1;
  if (!text) return 0;
  int used = 0;
  SDL_Surface *s = RenderForDC(dc, text, len, bvert, &used);
  if (!s) return used;  // nothing the fonts can show
  if (bvert) {
    x = box.right - s->w + 1;
    y = box.bottom - s->h + 1;
  }
  BlitInBox(dc, s, x, y, box);
  SDL_FreeSurface(s);
  return used;
}

}  // namespace

PANEL_EXTERN_C PANEL_API int SDL_DrawBitmap2Surface(HSDLDC pdc, SDL_Rect *rect, int bvert, const char *str, int len) {
  Inner_DC *dc = DC(pdc);
  if (!dc || !dc->surface) return -1;
  const int x = rect ? rect->x : 0, y = rect ? rect->y : 0;
  const int w = rect ? rect->w : 0, h = rect ? rect->h : 0;
  const SDL_RECT box{x, y, w > 0 ? x + w - 1 : DCRight(dc), h > 0 ? y + h - 1 : DCBottom(dc)};
  return DrawPiece(dc, str, len, bvert, x, y, box);
}

PANEL_EXTERN_C PANEL_API int SDL_DrawText(HSDLDC hdc, SDL_Rect *rect, const char *text, int textlen) {
  return SDL_DrawBitmap2Surface(hdc, rect, 0, text, textlen);
}

// Lines go where SDL_LayoutTextLines puts them, each in a box fh + 2 high.
// Horizontally nothing leaves dst (a last glyph's overhang is kept while
// inside it); a dst of zero width reaches to the DC's right edge.
PANEL_EXTERN_C PANEL_API int SDL_DrawTextEx(HSDLDC hdc, SDL_Rect *dst, unsigned style, const char *strText,
                                            int tlen) {
  Inner_DC *dc = DC(hdc);
  if (!dc || !dc->surface || !dst) return -1;
  if (style & SDL_DT_VERTICAL) return SDL_DrawBitmap2Surface(hdc, dst, 1, strText, tlen);
  if (!strText) return 0;
  const HSDLFONT font = SDL_GetDCFont(hdc);
  const int len = tlen < 0 ? (int)strlen(strText) : (int)strnlen(strText, (size_t)tlen);
  std::vector<SDL_TextLine> lines(8);
  int dots = -1;
  int n = SDL_LayoutTextLines(font, dst, style, strText, len, lines.data(), (int)lines.size(), &dots);
  if (n < 0) return -1;
  if (n > (int)lines.size()) {
    lines.resize((size_t)n);
    n = SDL_LayoutTextLines(font, dst, style, strText, len, lines.data(), n, &dots);
  }
  // Every line box is fh + 2 high; wrapped lines overlap by those two rows,
  // drawn top to bottom.
  const int lineH = SDL_GetFontHeight(font) + 2;
  const int left = dst->x, right = dst->w > 0 ? dst->x + dst->w - 1 : DCRight(dc);
  for (int i = 0; i < n; ++i) {
    const SDL_TextLine &l = lines[(size_t)i];
    if (l.len <= 0) continue;
    const SDL_RECT box{left, l.y, right, l.y + lineH - 1};
    DrawPiece(dc, strText + l.offset, l.len, 0, l.x, l.y, box);
  }
  if (dots >= 0 && n > 0) {
    const SDL_RECT box{left, lines[0].y, right, lines[0].y + lineH - 1};
    DrawPiece(dc, "...", 3, 0, dots, lines[0].y, box);
  }
  return 0;
}
