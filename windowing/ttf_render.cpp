// Rendering text with a main font and an ASCII font, horizontally or
// vertically, over stock SDL_ttf.
//
// Characters are grouped into runs of the same font; each run is rendered by
// the stock call and placed where the measuring rules (ttf_measure.cpp) put
// its first character, baselines aligned. A text of a single run is returned
// exactly as stock SDL_ttf renders it. Never draws on a screen: the caller
// blits the returned surface and frees it.
#include <string.h>

#include <algorithm>

#include "windowing/ttf_ext.h"
#include "windowing/ttf_internal.h"

using namespace fenestra_ttf;

namespace {

enum class Mode { kBlended, kShaded };

struct Placed {
  TTF_Font *font;            // the run's font
  std::vector<Uint16> text;  // its characters, NUL-terminated for SDL_ttf
  int x, y;                  // where its surface goes in the result
};

SDL_Surface *RenderStock(TTF_Font *f, const std::vector<Uint16> &text, Mode mode, SDL_Color fg, SDL_Color bg) {
  return mode == Mode::kBlended ? TTF_RenderUNICODE_Blended(f, text.data(), fg)
                                : TTF_RenderUNICODE_Shaded(f, text.data(), fg, bg);
}

// Copies src into dst at (x, y), keeping per pixel the stronger of the two
// (higher alpha for blended text, higher palette index for shaded text; both
// grow from background to foreground).
void Merge(SDL_Surface *dst, SDL_Surface *src, int x, int y, Mode mode) {
  if (SDL_MUSTLOCK(src)) SDL_LockSurface(src);
  const int x0 = std::max(0, -x), y0 = std::max(0, -y);
  const int x1 = std::min(src->w, dst->w - x), y1 = std::min(src->h, dst->h - y);
  for (int row = y0; row < y1; ++row) {
    const Uint8 *s = static_cast<const Uint8 *>(src->pixels) + row * src->pitch;
    Uint8 *d = static_cast<Uint8 *>(dst->pixels) + (row + y) * dst->pitch;
    for (int col = x0; col < x1; ++col) {
      if (mode == Mode::kShaded) {
        if (s[col] > d[col + x]) d[col + x] = s[col];
        continue;
      }
      Uint32 sp, dp;
      memcpy(&sp, s + col * 4, 4);
      memcpy(&dp, d + (col + x) * 4, 4);
      if ((sp & src->format->Amask) > (dp & dst->format->Amask)) memcpy(d + (col + x) * 4, &sp, 4);
    }
  }
  if (SDL_MUSTLOCK(src)) SDL_UnlockSurface(src);
}

// An empty result surface in the format of a stock one.
SDL_Surface *EmptyLike(SDL_Surface *model, int w, int h, Mode mode, SDL_Color fg) {
  const SDL_PixelFormat *f = model->format;
  SDL_Surface *out = SDL_CreateRGBSurface(SDL_SWSURFACE, std::max(w, 1), std::max(h, 1), f->BitsPerPixel, f->Rmask,
                                          f->Gmask, f->Bmask, f->Amask);
  if (!out) return nullptr;
  if (mode == Mode::kShaded) {
    SDL_SetColors(out, f->palette->colors, 0, f->palette->ncolors);
    SDL_FillRect(out, nullptr, 0);
  } else {
    SDL_SetAlpha(out, model->flags & SDL_SRCALPHA, f->alpha);
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, fg.r, fg.g, fg.b, 0));
  }
  return out;
}

SDL_Surface *Compose(std::vector<Placed> &runs, int w, int h, Mode mode, SDL_Color fg, SDL_Color bg) {
  if (runs.empty()) return nullptr;
  std::vector<SDL_Surface *> rendered;
  for (Placed &r : runs) {
    r.text.push_back(0);
    rendered.push_back(RenderStock(r.font, r.text, mode, fg, bg));
  }
  SDL_Surface *model = nullptr;
  for (SDL_Surface *s : rendered)
    if (s && !model) model = s;
  SDL_Surface *out = nullptr;
  if (model) out = EmptyLike(model, w, h, mode, fg);
  if (out) {
    if (SDL_MUSTLOCK(out)) SDL_LockSurface(out);
    for (size_t i = 0; i < runs.size(); ++i)
      if (rendered[i]) Merge(out, rendered[i], runs[i].x, runs[i].y, mode);
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
  }
  for (SDL_Surface *s : rendered) SDL_FreeSurface(s);
  return out;
}

struct Measured {
  Uint16 ch;
  TTF_Font *font;
  GlyphBox box;
};

// The characters that can be measured, with their fonts; also the common
// baseline (top) and the height of a line holding all fonts used.
std::vector<Measured> MeasureAll(TTF_Font *font, TTF_Font *asciifont, const char *text, bool latin1, int *top,
                                 int *lineHeight) {
  std::vector<Uint16> chars;
  DecodeText(text, latin1, &chars);
  std::vector<Measured> out;
  int bottom = 0;
  *top = 0;
  for (Uint16 ch : chars) {
    Measured m{ch, FontFor(font, asciifont, ch), {}};
    if (!Metrics(m.font, ch, &m.box)) continue;
    *top = std::max(*top, TTF_FontAscent(m.font));
    bottom = std::max(bottom, TTF_FontHeight(m.font) - TTF_FontAscent(m.font));
    out.push_back(m);
  }
  *lineHeight = *top + bottom;
  return out;
}

SDL_Surface *RenderHorizontal(TTF_Font *font, TTF_Font *asciifont, const char *text, bool latin1, Mode mode,
                              SDL_Color fg, SDL_Color bg) {
  int top, height;
  std::vector<Measured> chars = MeasureAll(font, asciifont, text, latin1, &top, &height);
  if (chars.empty()) return nullptr;
  // Text extent as SDL_ttf computes it: from the leftmost ink (or the start)
  // to the rightmost ink (or the final advance).
  int pen = 0, left = 0, right = 0;
  std::vector<Placed> runs;
  int runLeft = 0, runPen = 0;  // run-local extent so far
  for (const Measured &m : chars) {
    if (runs.empty() || runs.back().font != m.font) {
      runs.push_back(Placed{m.font, {}, pen, 0});
      runLeft = 0;
      runPen = 0;
    } else {
      // Within a run the stock renderer kerns; the pen follows it.
      const int kern = Kerning(m.font, runs.back().text.back(), m.ch);
      pen += kern;
      runPen += kern;
    }
    runs.back().text.push_back(m.ch);
    runLeft = std::min(runLeft, runPen + m.box.minx);
    runs.back().x = pen - runPen + runLeft;  // surface x 0 is the run's leftmost ink
    runs.back().y = top - TTF_FontAscent(m.font);
    left = std::min(left, pen + m.box.minx);
    right = std::max(right, pen + m.box.maxx);
    pen += m.box.advance;
    runPen += m.box.advance;
  }
  right = std::max(right, pen);
  if (runs.size() == 1) {
    runs[0].text.push_back(0);
    return RenderStock(runs[0].font, runs[0].text, mode, fg, bg);
  }
  for (Placed &r : runs) r.x -= left;
  return Compose(runs, right - left, height, mode, fg, bg);
}

SDL_Surface *RenderVertical(TTF_Font *font, TTF_Font *asciifont, const char *text, bool latin1, Mode mode,
                            SDL_Color fg, SDL_Color bg) {
  int top, height;
  std::vector<Measured> chars = MeasureAll(font, asciifont, text, latin1, &top, &height);
  if (chars.empty()) return nullptr;
  int width = 0;
  std::vector<int> widths;
  for (const Measured &m : chars) {
    const int w = std::max(m.box.maxx, m.box.advance) - std::min(0, m.box.minx);
    widths.push_back(w);
    width = std::max(width, w);
  }
  std::vector<Placed> runs;
  for (size_t i = 0; i < chars.size(); ++i)
    runs.push_back(Placed{chars[i].font, {chars[i].ch}, (width - widths[i]) / 2,
                          (int)i * height + top - TTF_FontAscent(chars[i].font)});
  return Compose(runs, width, height * (int)chars.size(), mode, fg, bg);
}

SDL_Surface *Render(TTF_Font *font, TTF_Font *asciifont, const char *text, bool latin1, Mode mode, SDL_Color fg,
                    SDL_Color bg, int bvert) {
  if ((!font && !asciifont) || !text || !*text) return nullptr;
  return bvert ? RenderVertical(font, asciifont, text, latin1, mode, fg, bg)
               : RenderHorizontal(font, asciifont, text, latin1, mode, fg, bg);
}

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_Surface *TTF_RenderUTF8_BlendedEx(TTF_Font *font, TTF_Font *asciifont, const char *text,
                                                               SDL_Color fg, int bvert) {
  return Render(font, asciifont, text, false, Mode::kBlended, fg, fg, bvert);
}

PANEL_EXTERN_C PANEL_API SDL_Surface *TTF_RenderUTF8_ShadedEx(TTF_Font *font, TTF_Font *asciifont, const char *text,
                                                              SDL_Color fg, SDL_Color bg, int bvert) {
  return Render(font, asciifont, text, false, Mode::kShaded, fg, bg, bvert);
}

PANEL_EXTERN_C PANEL_API SDL_Surface *TTF_RenderText_BlendedEx(TTF_Font *font, TTF_Font *asciifont, const char *text,
                                                               SDL_Color fg, int bvert) {
  return Render(font, asciifont, text, true, Mode::kBlended, fg, fg, bvert);
}

PANEL_EXTERN_C PANEL_API SDL_Surface *TTF_RenderText_ShadedEx(TTF_Font *font, TTF_Font *asciifont, const char *text,
                                                              SDL_Color fg, SDL_Color bg, int bvert) {
  return Render(font, asciifont, text, true, Mode::kShaded, fg, bg, bvert);
}
