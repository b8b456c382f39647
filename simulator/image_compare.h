// Comparing a screenshot with a reference picture, for checks in CI.
#pragma once

#include <string>

struct SDL_Surface;

namespace panelsim {

struct Tolerance {
  int channel = 0;      // largest difference of one colour channel still counted as equal
  long pixels = 0;      // pixels allowed to differ beyond that
};

struct CompareResult {
  bool loaded = false;  // the reference could be read
  bool sameSize = false;
  long differing = 0;   // pixels beyond the channel tolerance
  int worst = 0;        // largest channel difference seen
  bool Match(const Tolerance &t) const { return loaded && sameSize && differing <= t.pixels; }
};

// Compares shot with the PNG (or BMP) at reference. When they do not match
// and diffFile is not empty, writes a diff picture there: the shot greyed
// and darkened, every differing pixel pure red.
CompareResult CompareWithReference(SDL_Surface *shot, const std::string &reference, const Tolerance &tolerance,
                                   const std::string &diffFile, std::string *error);

// "shot.png" -> "shot.diff.png".
std::string DiffFileFor(const std::string &shotFile);

}  // namespace panelsim
