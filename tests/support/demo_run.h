// Running a demo project through the build's panelsim and reading its
// screenshot back, for the tests that check a demo by picture.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace paneltest {

// Runs panelsim with args to its end, headless on an 800 x 480 16-bit
// screen with no X display, its output in log; env holds extra variables
// for the child. Result: its exit status (128 + signal when killed).
int RunPanelsim(const std::vector<std::string> &args, const std::string &log,
                const std::vector<std::pair<std::string, std::string>> &env = {});

// The pixel at (x, y) of a loaded screenshot as 0xRRGGBB.
uint32_t ShotPixel(const SDL_Surface *shot, int x, int y);
// Same colour within the 16-bit screen's steps (8 per channel).
bool NearRgb(uint32_t a, uint32_t b);
// Pixels of the w x h area at (x0, y0) near rgb.
int CountNear(const SDL_Surface *shot, int x0, int y0, int w, int h, uint32_t rgb);

}  // namespace paneltest
