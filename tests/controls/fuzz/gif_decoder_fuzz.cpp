// libFuzzer target for the GIF decoder: any bytes are decoded with a small
// pixel budget, and every frame it returns must be consistent (its pixels
// fill its rectangle, which lies on the logical screen).
#include <cstdint>
#include <cstdlib>

#include "windowing/controls/gif_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fenestra::gif::Limits limits;
  limits.maxFramePixels = 1u << 20;
  limits.maxTotalPixels = 4u << 20;
  const fenestra::gif::Result r = fenestra::gif::Decode(data, size, limits);
  size_t total = 0;
  for (const fenestra::gif::Frame &f : r.frames) {
    if (f.width <= 0 || f.height <= 0) abort();
    if (f.pixels.size() != static_cast<size_t>(f.width) * static_cast<size_t>(f.height)) abort();
    if (f.left + f.width > r.screen.width || f.top + f.height > r.screen.height) abort();
    if (f.tableSize > 256) abort();
    total += f.pixels.size();
  }
  if (total > limits.maxTotalPixels) abort();
  return 0;
}
