// Measuring text one character at a time over stock SDL_ttf, with a second
// font for ASCII characters. The rules shared with the renderer (which font
// a character takes, kerning within one font) live in ttf_internal.h.
//
// Never renders and never keeps state between calls.
#include <string.h>

#include "windowing/ttf_ext.h"
#include "windowing/ttf_internal.h"
#include "windowing/text/charset.h"

namespace fenestra_ttf {

TTF_Font *FontFor(TTF_Font *font, TTF_Font *asciifont, Uint16 ch) {
  if (ch < 0x80 && asciifont && TTF_GlyphIsProvided(asciifont, ch)) return asciifont;
  return font ? font : asciifont;
}

int Kerning(TTF_Font *f, Uint16 prev, Uint16 ch) {
  if (!f || !prev || !TTF_GetFontKerning(f)) return 0;
  // SDL_ttf kerns by glyph index; TTF_GlyphIsProvided answers with it.
  const int a = TTF_GlyphIsProvided(f, prev), b = TTF_GlyphIsProvided(f, ch);
  return a && b ? TTF_GetFontKerningSize(f, a, b) : 0;
}

bool Metrics(TTF_Font *f, Uint16 ch, GlyphBox *box) {
  if (!f) return false;
  return TTF_GlyphMetrics(f, ch, &box->minx, &box->maxx, &box->miny, &box->maxy, &box->advance) == 0;
}

size_t DecodeText(const char *text, bool latin1, std::vector<Uint16> *out) {
  out->clear();
  if (!text) return 0;
  const size_t n = strlen(text);
  if (latin1) {
    for (size_t i = 0; i < n; ++i) out->push_back((uint8_t)text[i]);
    return out->size();
  }
  for (size_t i = 0; i < n;) {
    unsigned short u;
    const int k = FirstUTF8_UTF16(&u, text + i, (int)(n - i));
    if (k <= 0) break;  // a character cut off at the end
    i += (size_t)k;
    // SDL_ttf reads these two as byte-order marks inside UTF-16 text.
    if (u == 0xFEFF) continue;  // zero-width anyway
    out->push_back(u == 0xFFFE ? 0xFFFD : u);
  }
  return out->size();
}

}  // namespace fenestra_ttf

using namespace fenestra_ttf;

PANEL_EXTERN_C PANEL_API int TTF_GlyphCharsWidth(TTF_Font *font, TTF_Font *asciifont, Uint16 ch, int *prevIndex,
                                                 int first, int *advance) {
  GlyphBox box;
  TTF_Font *f = FontFor(font, asciifont, ch);
  if (!Metrics(f, ch, &box)) return -1;
  int w = box.advance;
  if (first && box.minx < 0) w -= box.minx;  // ink left of the first pen position
  // Kerned against the character before when both come from the same font,
  // as the renderer draws a run of one font.
  if (!first && prevIndex && *prevIndex && FontFor(font, asciifont, static_cast<Uint16>(*prevIndex)) == f)
    w += Kerning(f, static_cast<Uint16>(*prevIndex), ch);
  if (advance) *advance = w;
  if (prevIndex) *prevIndex = ch;
  return 0;
}

PANEL_EXTERN_C PANEL_API int TTF_SizeUTF8Ex(TTF_Font *font, TTF_Font *asciifont, const char *text, int *w, int *h) {
  if (!font && !asciifont) return -1;
  std::vector<Uint16> chars;
  DecodeText(text, false, &chars);
  int width = 0, prev = 0;
  bool first = true;
  for (Uint16 ch : chars) {
    int adv;
    if (TTF_GlyphCharsWidth(font, asciifont, ch, &prev, first, &adv) != 0) continue;
    width += adv;
    first = false;
  }
  if (w) *w = width;
  if (h) *h = TTF_FontHeight(font ? font : asciifont);
  return 0;
}
