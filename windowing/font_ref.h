// fenestra::FontRef: a logical font record owned by C++ code, holding at
// most one reference on its family's font slot and giving it back when it
// goes away. Copies take their own reference; moves hand the one they have
// over. A FontRef is used wherever code keeps a font between calls (caption
// fonts, caches), so no reference is ever taken twice or dropped unheld.
//
// The record opens on first use (measuring, drawing, height) like any
// logical font; if its family is unloaded or reloaded meanwhile it simply
// opens again from the new family.
#pragma once

#include <utility>

#include "windowing/sdl_font.h"

namespace fenestra {

class FontRef {
 public:
  FontRef() { SDL_InitFontRecord(&rec_); }
  // A font of the family at the size, style and spacing (opened lazily).
  FontRef(int family, int size, int style, int charspace) {
    SDL_InitFontRecord(&rec_);
    SDL_CreateFont2(&rec_, family, size, style, charspace);
  }
  // A copy of an existing logical font record (another reference on its slot).
  explicit FontRef(const Inner_FONT &src) {
    SDL_InitFontRecord(&rec_);
    SDL_CopyFontRecord(&rec_, &src);
  }
  FontRef(const FontRef &other) : FontRef(other.rec_) {}
  FontRef(FontRef &&other) noexcept : rec_(other.rec_) { SDL_InitFontRecord(&other.rec_); }
  FontRef &operator=(const FontRef &other) {
    SDL_CopyFontRecord(&rec_, &other.rec_);
    return *this;
  }
  FontRef &operator=(FontRef &&other) noexcept {
    if (this != &other) {
      SDL_ReleaseFontRecord(&rec_);
      rec_ = other.rec_;
      SDL_InitFontRecord(&other.rec_);
    }
    return *this;
  }
  ~FontRef() { SDL_ReleaseFontRecord(&rec_); }

  // The handle the C calls take; valid while this FontRef lives.
  HSDLFONT get() { return reinterpret_cast<HSDLFONT>(&rec_); }
  const Inner_FONT &record() const { return rec_; }

 private:
  Inner_FONT rec_;
};

}  // namespace fenestra
