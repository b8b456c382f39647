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
// Glyph metrics of ch in f; false when f cannot give them.
bool Metrics(TTF_Font *f, Uint16 ch, GlyphBox *box);
// The kerning between characters prev and ch drawn one after the other in
// f: what stock SDL_ttf adds to the pen before ch when f has kerning on,
// else 0. Characters of different fonts are never kerned.
int Kerning(TTF_Font *f, Uint16 prev, Uint16 ch);
// The characters of a NUL-terminated text as UTF-16 units (UTF-8 decoded,
// or Latin-1 bytes as they are). Returns the count.
size_t DecodeText(const char *text, bool latin1, std::vector<Uint16> *out);

}  // namespace fenestra_ttf
