// Edit-control tests: the screen fixture with the panel's fonts under a
// temporary root, key and character steps, and the independent width and
// UTF-8 oracles (SDL_ttf opened directly, glibc iconv).
#pragma once

#include <SDL_ttf.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "tests/controls/control_fixture.h"
#include "tests/support/font_root.h"
#include "windowing/controls/sdl_edit.h"
#include "windowing/sdl_caret.h"
#include "windowing/sdl_font.h"

namespace edittest {

// One input step: a key press (SDL key) or a character message.
struct Step {
  int msg;
  SDL_WPARAM wp;
};
inline Step Key(SDL_WPARAM k) { return Step{SDL_MSG_KEY_DOWN, k}; }
inline Step Char(SDL_WPARAM c) { return Step{SDL_MSG_CHAR, c}; }
// Characters of an ASCII text, one message each.
inline std::vector<Step> Type(const std::string &ascii) {
  std::vector<Step> v;
  for (unsigned char c : ascii) v.push_back(Char(c));
  return v;
}
// A UTF-8 character packed into a message parameter, first byte lowest.
inline SDL_WPARAM Packed(const std::string &bytes) {
  SDL_WPARAM v = 0;
  for (size_t i = 0; i < bytes.size() && i < 4; ++i) v |= static_cast<SDL_WPARAM>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  return v;
}

const std::string kZhong = "\xE4\xB8\xAD";  // U+4E2D, GB D6 D0
const SDL_WPARAM kZhongGB = 0xD0D6;
const std::string kWen = "\xE6\x96\x87";  // U+6587

// True when glibc iconv takes the whole text as UTF-8.
inline bool ValidUtf8(const std::string &s) {
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in = s;
  std::vector<char> out(in.size() * 4 + 8);
  char *ip = &in[0], *op = out.data();
  size_t il = in.size(), ol = out.size();
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  return r != static_cast<size_t>(-1) && il == 0;
}

class EditFixture : public controltest::ScreenFixture {
 protected:
  void StartEdit(int bpp, int w = 320, int h = 240) {
    std::string why;
    ASSERT_TRUE(paneltest::InstallFonts(root_, &why)) << why;
    StartScreen(bpp, w, h);
    ASSERT_EQ(0, SDL_InitFont());
    ASSERT_EQ(0, SDL_LoadFontFamily(SDL_FTTF, 1, "wqy", paneltest::kCjkFontPath));
    const int size = SDL_GetDefaultFontSize();
    ascii_ = TTF_OpenFont(root_.At(paneltest::kAsciiFontPath).c_str(), size);
    cjk_ = TTF_OpenFont(root_.At(paneltest::kCjkFontPath).c_str(), size);
    ASSERT_NE(nullptr, ascii_);
    ASSERT_NE(nullptr, cjk_);
    // The window system measures and renders with kerning; so does the oracle.
    TTF_SetFontKerning(ascii_, 1);
    TTF_SetFontKerning(cjk_, 1);
  }
  void StopEdit() {
    if (ascii_) TTF_CloseFont(ascii_);
    if (cjk_) TTF_CloseFont(cjk_);
    ascii_ = cjk_ = nullptr;
    StopScreen();
    SDL_UnInitFont();
  }
  // Width of ASCII text as the ASCII face sets it, of CJK text as the CJK face.
  int AsciiWidth(const std::string &s) {
    int w = 0, h = 0;
    TTF_SizeUTF8(ascii_, s.c_str(), &w, &h);
    return w;
  }
  int CjkWidth(const std::string &s) {
    int w = 0, h = 0;
    TTF_SizeUTF8(cjk_, s.c_str(), &w, &h);
    return w;
  }
  void Send(HSDLWND w, const std::vector<Step> &steps) {
    for (const Step &s : steps) SDL_SendMessage(w, s.msg, s.wp, 0);
  }
  std::string Text(HSDLWND w) { return reinterpret_cast<const char *>(SDL_GetWindowText(w)); }
  const CaretBitmap *Caret(HSDLCARET c) { return reinterpret_cast<const CaretBitmap *>(c); }

  TTF_Font *ascii_ = nullptr;
  TTF_Font *cjk_ = nullptr;
};

}  // namespace edittest
