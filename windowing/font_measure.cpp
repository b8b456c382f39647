// Measuring text with logical fonts, character positions for caret and
// selection movement, line cutting for wrapped text, and text surfaces.
//
// Widths are sums of per-character advances from TTF_GlyphCharsWidth with
// the slot's main and ASCII faces, the same rule the renderer places
// characters by (ttf_ext.h), so a caret put at a measured offset sits exactly
// between the rendered characters. A family rendered as Latin-1 is measured
// byte by byte for the same reason. Never draws on a DC.
#include <string.h>

#include "windowing/sdl_font.h"
#include "windowing/text/charset.h"
#include "windowing/ttf_ext.h"

namespace {

Inner_FONT *F(HSDLFONT h) { return reinterpret_cast<Inner_FONT *>(h); }

// Walks the characters of a text with their advances.
class CharWalker {
 public:
  CharWalker(HSDLFONT font, const char *str, int len) : str_(str) {
    slot_ = font ? SDL_FontRecordSlot(F(font)) : nullptr;
    const SDLFontFamily *fam = slot_ ? gSdlFontFamily[F(font)->fontfamily] : nullptr;
    latin1_ = fam && fam->charset == 0;
    len_ = !str ? 0 : len < 0 ? (int)strlen(str) : len;
  }
  bool usable() const { return slot_ != nullptr; }
  // Next character: its byte offset, byte length and advance (0 when it
  // cannot be measured). False at the end.
  bool Next(int *offset, int *bytes, int *advance) {
    if (pos_ >= len_) return false;
    unsigned short ch;
    int k;
    if (latin1_) {
      ch = (uint8_t)str_[pos_];
      k = 1;
    } else {
      k = FirstUTF8_UTF16(&ch, str_ + pos_, len_ - pos_);
      if (k <= 0) return false;  // a character cut off at the end
    }
    int adv = 0;
    if (slot_ && TTF_GlyphCharsWidth(slot_->tf, slot_->asciitf, ch, &prev_, first_, &adv) == 0)
      first_ = 0;  // a character that cannot be measured keeps the first flag
    else
      adv = 0;
    *offset = pos_;
    *bytes = k;
    *advance = adv;
    pos_ += k;
    return true;
  }
  int length() const { return len_; }

 private:
  const char *str_;
  const FontSlotInfo *slot_;
  bool latin1_ = false;
  int len_ = 0, pos_ = 0, prev_ = 0, first_ = 1;
};

}  // namespace

PANEL_EXTERN_C PANEL_API int SDL_GetNStringWidth(HSDLFONT font, const char *str, int len) {
  CharWalker walk(font, str, len);
  if (!walk.usable()) return 0;
  int width = 0, offset, bytes, adv;
  while (walk.Next(&offset, &bytes, &adv)) width += adv;
  return width;
}

PANEL_EXTERN_C PANEL_API int SDL_GetStringWidth(HSDLFONT font, const char *str) {
  return str ? SDL_GetNStringWidth(font, str, (int)strlen(str)) : 0;
}

PANEL_EXTERN_C PANEL_API int SDL_GetCharFirstWidth(HSDLFONT font, const char *str) {
  CharWalker walk(font, str, -1);
  int offset, bytes, adv;
  return walk.usable() && walk.Next(&offset, &bytes, &adv) ? adv : 0;
}

PANEL_EXTERN_C PANEL_API int SDL_GetStringPositionLeft(HSDLFONT font, const char *str, int len, int w) {
  CharWalker walk(font, str, len);
  int width = 0, offset, bytes, adv;
  while (walk.Next(&offset, &bytes, &adv)) {
    if (width + adv > w) return offset;
    width += adv;
  }
  return walk.length();
}

// The first character offset from which the rest of the text fits into w
// (0 when all of it does).
PANEL_EXTERN_C PANEL_API int SDL_GetStringPositionRight(HSDLFONT font, const char *str, int len, int w) {
  const int total = SDL_GetNStringWidth(font, str, len);
  if (total <= w) return 0;
  CharWalker walk(font, str, len);
  int before = 0, offset, bytes, adv;
  while (walk.Next(&offset, &bytes, &adv)) {
    if (before >= total - w) return offset;
    before += adv;
  }
  return walk.length();
}

PANEL_EXTERN_C PANEL_API int FirstUTF8Chars(unsigned char byte) { return myUTF8fistsymbollen((char)byte); }

PANEL_EXTERN_C PANEL_API int LastUTF8CharsAt(const char *utf8, int index) {
  if (!utf8 || index <= 0) return 0;
  int start = index - 1;
  while (start > 0 && index - start < 4 && ((uint8_t)utf8[start] & 0xC0) == 0x80) --start;
  // A lead byte whose character does not reach index is not ours: the byte
  // before index then stands alone.
  if (start + myUTF8fistsymbollen(utf8[start]) < index) return 1;
  return index - start;
}

PANEL_EXTERN_C PANEL_API int SDL_GetStringPrevPosition(const char *str, int len, int index) {
  if (!str || index <= 0) return 0;
  if (index > len) index = len;
  return index - LastUTF8CharsAt(str, index);
}

PANEL_EXTERN_C PANEL_API int SDL_GetStringNextPosition(const char *str, int len, int index) {
  if (!str || index < 0 || index >= len) return index;
  const int next = index + myUTF8fistsymbollen(str[index]);
  return next < len ? next : len;
}

PANEL_EXTERN_C PANEL_API int SDL_LocalCharToUTF8(char *, unsigned, int) { return 1; }

PANEL_EXTERN_C PANEL_API int CheckCharNumber(HSDLFONT font, const char *str, int len, int width) {
  CharWalker walk(font, str, len);
  int used = 0, end = 0, offset, bytes, adv;
  while (walk.Next(&offset, &bytes, &adv)) {
    // A character wider than the whole line still goes on it alone.
    if (end > 0 && used + adv > width) break;
    used += adv;
    end = offset + bytes;
  }
  return end;
}

PANEL_EXTERN_C PANEL_API int CheckCharLines(HSDLFONT font, const char *str, int len, int width, int indent) {
  if (!str) return 0;
  if (len < 0) len = (int)strlen(str);
  int lines = 0;
  for (int pos = 0; pos < len; ++lines) {
    const int n = CheckCharNumber(font, str + pos, len - pos, lines == 0 ? width - indent : width);
    if (n <= 0) break;  // only a cut-off character is left
    pos += n;
  }
  return lines;
}

PANEL_EXTERN_C PANEL_API SDL_Surface *SDL_CreateTextBufferExt(HSDLFONT font, const char *str, SDL_Color fg,
                                                             int bvert) {
  const FontSlotInfo *slot = font ? SDL_FontRecordSlot(F(font)) : nullptr;
  if (!slot || !str) return nullptr;
  return TTF_RenderUTF8_BlendedEx(slot->tf, nullptr, str, fg, bvert);
}

PANEL_EXTERN_C PANEL_API SDL_Surface *SDL_CreateTextBuffer(HSDLFONT font, const char *str, SDL_Color fg) {
  return SDL_CreateTextBufferExt(font, str, fg, 0);
}
