// Writes an SDL surface as an 8-bit RGB PNG file (zlib only).
#pragma once

#include <SDL.h>

#include <string>

namespace panelsim {
// 0 on success, -1 (with *error set) otherwise.
int WriteSurfacePng(SDL_Surface *surface, const std::string &path, std::string *error);
}  // namespace panelsim
