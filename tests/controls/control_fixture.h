// A headless screen at a chosen depth with one host window that records the
// notifications of its controls, for the control tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_root.h"
#include "windowing/controls/sdl_controls.h"

namespace controltest {

struct Note {
  int id;
  int code;
  SDL_LPARAM lp;
  bool operator==(const Note &o) const { return id == o.id && code == o.code; }
};

inline std::vector<Note> &Notes() {
  static std::vector<Note> notes;
  return notes;
}

inline SDL_LRESULT HostProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  if (msgid == SDL_MSG_NOTIFY)
    Notes().push_back(Note{static_cast<int>(wp >> 16), static_cast<int>(wp & 0xFFFF), lp});
  return SDL_DefaultMainProc(hwnd, msgid, wp, lp);
}

// The codes of the recorded notifications from one control.
inline std::vector<int> CodesFrom(int id) {
  std::vector<int> codes;
  for (const Note &n : Notes())
    if (n.id == id) codes.push_back(n.code);
  return codes;
}

inline Uint32 Pixel(SDL_Surface *s, int x, int y) {
  const Uint8 *row = static_cast<Uint8 *>(s->pixels) + y * s->pitch;
  return s->format->BytesPerPixel == 2 ? reinterpret_cast<const Uint16 *>(row)[x]
                                       : reinterpret_cast<const Uint32 *>(row)[x];
}

// Screen pointer position as the loop packs it.
inline SDL_WPARAM Pos(int x, int y) { return (static_cast<SDL_WPARAM>(x) << 16) | static_cast<SDL_WPARAM>(y); }

class ScreenFixture {
 public:
  // Starts the window system at depth bpp with a w x h screen and the host.
  void StartScreen(int bpp, int w = 320, int h = 240) {
    setenv("PANEL_SCREEN", (std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(bpp)).c_str(), 1);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(0, SDL_InitDC());
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(1, InitEbControl());
    SDL_Rect rc{0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
    host_ = SDL_CreateMainWindow("host", HostProc, SDL_WS_VISIBLE, 0, &rc, nullptr);
    ASSERT_NE(0u, host_);
    Notes().clear();
  }
  void StopScreen() {
    if (host_) SDL_DestoryWindow(host_);
    host_ = 0;
    CheckDestoryList();
    EbControlCleanUp();
    SDL_UnInitDC();
    unsetenv("PANEL_SCREEN");
  }
  HSDLWND Make(const char *cls, const char *caption, DWORD style, int id, int x, int y, int w, int h,
               void *extra = nullptr) {
    SDL_Rect rc{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    HSDLWND c = SDL_CreateControl(cls, caption, style | SDL_WS_VISIBLE, 0, host_, id, &rc, extra);
    EXPECT_NE(0u, c) << cls;
    return c;
  }
  void RunUntilIdle() {
    SDL_MSG msg{};
    for (int i = 0; i < 1000 && SDL_GetMessage(host_, &msg) > 0; ++i) {
      SDL_TranslateMessage(&msg);
      SDL_DisptachMessage(&msg);
    }
  }
  Uint32 ScreenPixel(int x, int y) { return Pixel(SDL_GetScreenSurface(), x, y); }
  Uint32 Map(Uint8 r, Uint8 g, Uint8 b) { return SDL_MapRGB(SDL_GetScreenSurface()->format, r, g, b); }

 protected:
  paneltest::TempRoot root_;
  HSDLWND host_ = 0;
};

}  // namespace controltest
