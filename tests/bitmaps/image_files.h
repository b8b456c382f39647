// Image files generated in the tests: BMP through SDL, PNG through libpng,
// JPEG through libjpeg, GIF written by hand (9-bit codes with a clear code
// before the table grows, so no compression is needed), TGA by hand.
#pragma once

#include <SDL.h>

#include <string>

namespace bmptest {

// A w x h picture with a distinct colour per pixel: (x*37+y*11, x*5, y*7).
SDL_Color PatternColor(int x, int y);

std::string MakeBmp(int w, int h, int bpp);         // bpp 8, 24 or 32
std::string MakeBmpTopDown(int w, int h);           // 24-bit, negative height
std::string MakePng(int w, int h);
std::string MakeJpeg(int w, int h, bool progressive, bool withExif);
std::string MakeGif(int w, int h);
std::string MakeTga(int w, int h);

}  // namespace bmptest
