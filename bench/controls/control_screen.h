// The screen the control benchmarks draw on, at the panel's settings: a
// headless 800 x 480 16-bit screen, the panel's fonts (DejaVu for ASCII,
// WenQuanYi as the main face) under a scratch root, the standard controls
// registered and a full-screen main window to host them.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <utility>

#include "runtime/platform/seams.h"
#include "windowing/controls/sdl_controls.h"
#include "windowing/sdl_font.h"
#include "windowing/sdl_screen.h"
#include "windowing/sdl_window.h"

struct ControlScreen {
  static constexpr const char *kMain = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  static constexpr const char *kAscii = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string root;
  HSDLWND host = 0;  // 0 when anything failed

  explicit ControlScreen(const char *tag) {
    root = (std::filesystem::temp_directory_path() / (std::string(tag) + "-XXXXXX")).string();
    if (!mkdtemp(root.data())) return;
    std::error_code ec;
    for (auto [from, to] : {std::pair{kAscii, SDL_ASCII_FONT_FILE}, std::pair{kMain, SDL_CJK_FONT_FILE}}) {
      const std::filesystem::path link = root + to;
      std::filesystem::create_directories(link.parent_path(), ec);
      std::filesystem::create_symlink(from, link, ec);
    }
    PanelSetRoot(root.c_str());
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("PANEL_SCREEN", "800x480x16", 0);
    if (SDL_InitDC() != 0 || InitEbControl() != 1) return;
    SDL_InitFont();
    if (SDL_LoadFontFamily(SDL_FTTF, 1, "wqy", SDL_CJK_FONT_FILE) != 0) return;
    SDL_Rect rc{0, 0, 800, 480};
    host = SDL_CreateMainWindow("bench", SDL_DefaultMainProc, SDL_WS_VISIBLE, 0, &rc, nullptr);
  }
  ~ControlScreen() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  ControlScreen(const ControlScreen &) = delete;
  ControlScreen &operator=(const ControlScreen &) = delete;
};
