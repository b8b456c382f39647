// Text calls the window system needs beyond stock SDL_ttf 2.0: measuring one
// character at a time with a separate font for ASCII characters, and
// rendering with a main font plus an ASCII font, horizontally or vertically.
//
// Both are built on the stock glyph-metric and render calls so that a width
// measured here is exactly where the renderer puts the next character:
// - A character below 0x80 is taken from the ASCII font when that font has
//   it, every other character from the main font.
// - Kerning applies between neighbouring characters of the same font when
//   that font has kerning on (the window system opens its faces so), as the
//   stock renderer applies it within a run; the kerning is counted with the
//   second character. A text is as wide as the sum of its advances and
//   kernings, plus the left overhang of the first glyph (reported with the
//   first character).
// - A rendered horizontal text is that wide plus whatever ink of its last
//   glyphs reaches past the final advance (TTF_SizeUTF8 counts it the same
//   way). With one font for every character the result is pixel for pixel
//   what stock SDL_ttf renders.
// - Vertical text puts each character on its own line of the main font's
//   height, centred across the widest character.
// Text is UTF-8 (characters beyond the BMP and malformed bytes show as
// U+FFFD) or, for the Text calls, Latin-1.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include "runtime/platform/panel_api.h"

PANEL_BEGIN_DECLS

// Advance of one character in *advance. *prevIndex (may be null) is the
// previous character, updated to ch for the next call; first is non-zero for
// the first character of a text. Returns 0, or -1 (nothing written) when
// neither font can measure ch.
PANEL_API int TTF_GlyphCharsWidth(TTF_Font *font, TTF_Font *asciifont, Uint16 ch, int *prevIndex, int first,
                                  int *advance);
// Width (sum of the advances, as TTF_GlyphCharsWidth gives them) and height
// of a UTF-8 text. Returns 0 or -1.
PANEL_API int TTF_SizeUTF8Ex(TTF_Font *font, TTF_Font *asciifont, const char *text, int *w, int *h);

// New surfaces like the stock calls of the same name (blended: 32-bit with
// alpha; shaded: 8-bit palette from bg to fg); null for empty text or when
// no font can render it.
PANEL_API SDL_Surface *TTF_RenderUTF8_BlendedEx(TTF_Font *font, TTF_Font *asciifont, const char *text, SDL_Color fg,
                                                int bvert);
PANEL_API SDL_Surface *TTF_RenderUTF8_ShadedEx(TTF_Font *font, TTF_Font *asciifont, const char *text, SDL_Color fg,
                                               SDL_Color bg, int bvert);
PANEL_API SDL_Surface *TTF_RenderText_BlendedEx(TTF_Font *font, TTF_Font *asciifont, const char *text, SDL_Color fg,
                                                int bvert);
PANEL_API SDL_Surface *TTF_RenderText_ShadedEx(TTF_Font *font, TTF_Font *asciifont, const char *text, SDL_Color fg,
                                               SDL_Color bg, int bvert);

PANEL_END_DECLS
