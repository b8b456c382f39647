// Rules shared by the SDL_ttf extension files (measuring and rendering must
// agree to the pixel). Internal to the window system.
#pragma once

#include <SDL_ttf.h>
#include <stddef.h>

#include <vector>

namespace fenestra_ttf {

struct GlyphBox {
  int minx, maxx, miny, maxy, advance;  // as TTF_GlyphMetrics reports them
};

// The font a character is drawn with: the ASCII font for characters below
// 0x80 it provides, else the main font (the ASCII font when there is none).
TTF_Font *FontFor(TTF_Font *font, TTF_Font *asciifont, Uint16 ch);
// Switches kerning off (widths are sums of advances).
void NoKerning(TTF_Font *font);
// Glyph metrics of ch in f with kerning off; false when f cannot give them.
bool Metrics(TTF_Font *f, Uint16 ch, GlyphBox *box);
// The characters of a NUL-terminated text as UTF-16 units (UTF-8 decoded,
// or Latin-1 bytes as they are). Returns the count.
size_t DecodeText(const char *text, bool latin1, std::vector<Uint16> *out);

}  // namespace fenestra_ttf
