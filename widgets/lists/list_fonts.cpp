// Fonts of the cell styles (see FontCache in list_internal.h).
#include "widgets/lists/list_internal.h"
#include "windowing/sdl_font.h"

namespace lists {

HSDLFONT FontCache::Get(HSDLFONT base, int points, int flags) {
  if (!base) return 0;
  if (points <= 0 && flags == 0) return base;  // the element's own font, not ours to delete
  const Inner_FONT *b = reinterpret_cast<const Inner_FONT *>(base);
  const int size = points > 0 ? points : b->size;
  const int style = points > 0 ? flags : (b->style | flags);
  const int key = (size << 8) | (style & 0xFF);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  HSDLFONT f = SDL_CreateFont(b->fontfamily, size, style, b->charspace);
  if (f) fonts_.emplace(key, f);
  return f;
}

void FontCache::Clear() {
  for (auto &kv : fonts_) SDL_DeleteFont(kv.second);
  fonts_.clear();
}

}  // namespace lists
