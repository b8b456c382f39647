// Line layout of horizontal text in a rectangle: single line centred,
// wrapped lines, or one line cut with three full stops. Pure computation
// over the measuring calls; drawing happens elsewhere.
//
// Wrapping takes at least one character per line (CheckCharNumber), so a
// character wider than the box gets a line of its own instead of stalling.
#include <string.h>

#include "windowing/sdl_font.h"
#include "windowing/text/charset.h"

namespace {

int Put(SDL_TextLine *lines, int maxLines, int index, int offset, int len, int x, int y, int w) {
  if (lines && index < maxLines) lines[index] = SDL_TextLine{offset, len, x, y, w};
  return index + 1;
}

}  // namespace

PANEL_EXTERN_C PANEL_API int SDL_LayoutTextLines(HSDLFONT font, const SDL_Rect *dst, unsigned style,
                                                 const char *text, int len, SDL_TextLine *lines, int maxLines,
                                                 int *ellipsisX) {
  if (ellipsisX) *ellipsisX = -1;
  if (!font || !dst || (style & SDL_DT_VERTICAL)) return -1;
  const int fh = SDL_GetFontHeight(font);
  if (fh <= 0) return -1;
  if (!text) return 0;
  if (len < 0) len = (int)strlen(text);
  if (len == 0) return 0;
  const int indent = (style & SDL_DT_INDENT) ? 2 * SDL_GetFontPointSize(font) : 0;
  const int width = SDL_GetNStringWidth(font, text, len);
  const int total = width + indent;
  // The single-line box: fh + 2 high.
  int boxY;
  if (style & SDL_DT_TOP)
    boxY = dst->y;
  else if (style & SDL_DT_BOTTOM)
    boxY = dst->y + dst->h - fh - 1;
  else
    boxY = dst->y + dst->h / 2 - fh / 2;

  if (total <= dst->w) {
    const int x = dst->x + (dst->w - total) / 2;
    return Put(lines, maxLines, 0, 0, len, x + indent, boxY, width);
  }

  if (style & SDL_DT_WORDWRAP) {
    const int n = CheckCharLines(font, text, len, dst->w, indent);
    int y;
    if ((style & SDL_DT_BOTTOM) && n * fh < dst->h)
      y = dst->y + dst->h - n * fh - 1;
    else if (!(style & (SDL_DT_TOP | SDL_DT_BOTTOM)) && n * fh < dst->h)
      y = dst->y + dst->h / 2 - n * fh / 2;
    else
      y = dst->y;
    const int bottom = dst->y + dst->h;
    int count = 0;
    for (int pos = 0; pos < len && y < bottom; y += fh) {
      const int shift = count == 0 ? indent : 0;
      const int n = CheckCharNumber(font, text + pos, len - pos, dst->w - shift);
      if (n <= 0) break;
      const int lw = SDL_GetNStringWidth(font, text + pos, n);
      count = Put(lines, maxLines, count, pos, n, dst->x + (dst->w - lw - shift) / 2 + shift, y, lw);
      pos += n;
    }
    return count;
  }

  // One line of whole characters followed by three full stops.
  const int room = dst->w - SDL_GetStringWidth(font, "...") - indent;
  const int n = room > 0 ? SDL_GetStringPositionLeft(font, text, len, room) : 0;
  const int lw = SDL_GetNStringWidth(font, text, n);
  if (ellipsisX) *ellipsisX = dst->x + indent + lw;
  return Put(lines, maxLines, 0, 0, n, dst->x + indent, boxY, lw);
}
