// Character conversion and caret creation shared by the edit controls.
#include <cstring>

#include "runtime/platform/seams.h"
#include "windowing/controls/edit_internal.h"
#include "windowing/sdl_caret.h"
#include "windowing/text/charset.h"

namespace {

// A whole, well-formed UTF-8 sequence of three or four bytes fills the
// parameter exactly: such a parameter can never be a GB code (two-byte GB
// codes leave the third byte zero, four-byte GB18030 codes have a digit as
// their second byte).
int WholeUtf8(const uint8_t *b, char *out) {
  int n = 0;
  if (b[0] >= 0xE0 && b[0] <= 0xEF) n = 3;
  else if (b[0] >= 0xF0 && b[0] <= 0xF4) n = 4;
  if (n == 0) return 0;
  for (int i = 1; i < n; ++i)
    if ((b[i] & 0xC0) != 0x80) return 0;
  if (n == 3 && b[3] != 0) return 0;
  unsigned short u = 0;
  if (n == 3 && FirstUTF8_UTF16(&u, reinterpret_cast<const char *>(b), 3) != 3) return 0;
  if (n == 3 && u == 0xFFFD && !(b[0] == 0xEF && b[1] == 0xBF && b[2] == 0xBD)) return 0;  // overlong or surrogate
  memcpy(out, b, static_cast<size_t>(n));
  out[n] = 0;
  return n;
}

}  // namespace

namespace fenestra {

int EditCharToUTF8(char *out, SDL_WPARAM wp, DWORD style) {
  out[0] = 0;
  if (wp >= 273 && wp <= 322) return 0;  // cursor and function keys
  const unsigned ch = static_cast<unsigned>(wp);
  const uint8_t b[4] = {static_cast<uint8_t>(ch), static_cast<uint8_t>(ch >> 8), static_cast<uint8_t>(ch >> 16),
                        static_cast<uint8_t>(ch >> 24)};
  if (const int n = WholeUtf8(b, out)) return n;
  const int casetype = (style & SDL_ES_UPPERCASE) ? 1 : (style & SDL_ES_LOWERCASE) ? 2 : 0;
  return _SDPARAMToUTF8(out, ch, casetype);
}

HSDLCARET EditCreateCaret(HSDLWND hwnd, int height) {
  const std::string file = panel::RootedPath(SDL_EDIT_CARETFILE);
  return SDL_CreateCaret(hwnd, file.c_str(), SDL_EDIT_CARETWIDTH, height > 0 ? height : 1);
}

}  // namespace fenestra
