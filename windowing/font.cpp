// Logical fonts: small records naming a family, size, style and spacing,
// opened on first use by taking a reference on the family's matching slot
// (font_family.cpp) and released when deleted, changed or copied over.
//
// Invariants:
//   1. fontslot == 255, or the record holds exactly one reference on slot
//      fontslot of family fontfamily, as long as that slot is still open
//      with the tag kept in asciislot. A slot closed or reopened under the
//      record (its family unloaded or reloaded) is no longer the record's:
//      the record is then treated as unopened and opens afresh on use.
//   2. Changing family or size gives the reference back first; changing only
//      the style does not (the open face keeps its style until reopened).
// Never renders or measures.
#include <stdlib.h>

#include "windowing/sdl_font.h"
#include "windowing/text/strutil.h"

namespace {

Inner_FONT *F(HSDLFONT h) { return reinterpret_cast<Inner_FONT *>(h); }

int8_t Clamp8(int v) { return (int8_t)(v > 127 ? 127 : v < -128 ? -128 : v); }

bool FamilyLoaded(int family) { return family >= 0 && family < SDL_FONT_FAMILIES && gSdlFontFamily[family]; }

// The slot the record holds a reference on, or null (unopened or stale).
const FontSlotInfo *HeldSlot(const Inner_FONT *f) {
  if (f->fontslot == SDL_FONT_NOSLOT) return nullptr;
  const FontSlotInfo *s = SDL_FontSlotInfo(f->fontfamily, f->fontslot);
  return s && s->tag == f->asciislot ? s : nullptr;
}

void MarkUnopened(Inner_FONT *f) { f->fontslot = f->asciislot = SDL_FONT_NOSLOT; }

}  // namespace

PANEL_EXTERN_C PANEL_API const FontSlotInfo *SDL_FontRecordSlot(Inner_FONT *f) {
  if (!f) return nullptr;
  if (const FontSlotInfo *held = HeldSlot(f)) return held;
  MarkUnopened(f);  // never opened, or its slot went with an unloaded family
  {
    FontSlotMetrics m;
    if (!FamilyLoaded(f->fontfamily)) return nullptr;
    const int slot = SDL_FontSlotAcquire(f->fontfamily, f->size, f->style, f->charspace, &m);
    if (slot < 0) return nullptr;
    f->fontslot = (uint8_t)slot;
    f->asciislot = (uint8_t)SDL_FontSlotTag(f->fontfamily, slot);
    f->ascent = Clamp8(m.ascent);
    f->descent = Clamp8(m.descent);
    f->height = (uint16_t)(m.height > 0 ? m.height : 0);
    f->underline_offset = Clamp8(m.underline_offset);
  }
  return SDL_FontSlotInfo(f->fontfamily, f->fontslot);
}

PANEL_EXTERN_C PANEL_API void SDL_ReleaseFontRecord(Inner_FONT *f) {
  if (!f) return;
  if (HeldSlot(f)) SDL_FontSlotRelease(f->fontfamily, f->fontslot);
  MarkUnopened(f);
}

PANEL_EXTERN_C PANEL_API void SDL_InitFontRecord(Inner_FONT *f) {
  if (!f) return;
  *f = Inner_FONT{};
  MarkUnopened(f);
}

PANEL_EXTERN_C PANEL_API void SDL_CopyFontRecord(Inner_FONT *dst, const Inner_FONT *src) {
  if (!dst || !src || dst == src) return;
  // Take the new reference before giving up the old one: they may be the
  // same slot, which must not close in between.
  if (!HeldSlot(src) || SDL_FontSlotAddRef(src->fontfamily, src->fontslot) < 0) {
    Inner_FONT copy = *src;  // unopened or its slot is gone: the copy opens its own later
    MarkUnopened(&copy);
    SDL_ReleaseFontRecord(dst);
    *dst = copy;
    return;
  }
  SDL_ReleaseFontRecord(dst);
  *dst = *src;
}

PANEL_EXTERN_C PANEL_API int SDL_CreateFont2(Inner_FONT *f, int family, int size, int style, int charspace) {
  if (!f) return -1;
  *f = Inner_FONT{};
  // An index outside the families is kept as "none" rather than read as
  // family 0, so such a font never opens whatever gets loaded there.
  f->fontfamily = (uint8_t)(family >= 0 && family < SDL_FONT_FAMILIES ? family : SDL_FONT_NOSLOT);
  f->size = (uint16_t)(size > 0 ? size : 0);
  f->style = (uint8_t)style;
  f->charspace = Clamp8(charspace);
  MarkUnopened(f);
  if (!FamilyLoaded(family)) return -1;  // stays unopened
  return SDL_FontRecordSlot(f) ? 0 : -1;
}

PANEL_EXTERN_C PANEL_API HSDLFONT SDL_CreateFont(int family, int size, int style, int charspace) {
  Inner_FONT *f = static_cast<Inner_FONT *>(sdlui_calloc((int)sizeof(Inner_FONT)));
  if (!f) return 0;
  SDL_CreateFont2(f, family, size, style, charspace);
  return reinterpret_cast<HSDLFONT>(f);
}

PANEL_EXTERN_C PANEL_API HSDLFONT SDL_DupFont(HSDLFONT font) {
  if (!font) return 0;
  Inner_FONT *f = static_cast<Inner_FONT *>(sdlui_calloc((int)sizeof(Inner_FONT)));
  if (!f) return 0;
  *f = *F(font);
  MarkUnopened(f);  // opens its own reference when used
  return reinterpret_cast<HSDLFONT>(f);
}

PANEL_EXTERN_C PANEL_API int SDL_DeleteFont(HSDLFONT font) {
  if (!font) return -1;
  SDL_ReleaseFontRecord(F(font));
  free(F(font));
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_SetFontFamily(HSDLFONT font, int family) {
  Inner_FONT *f = F(font);
  if (!f) return -1;
  if (f->fontfamily == family) return 0;
  SDL_ReleaseFontRecord(f);
  if (FamilyLoaded(family)) f->fontfamily = (uint8_t)family;
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_SetFontPointSize(HSDLFONT font, int size) {
  Inner_FONT *f = F(font);
  if (!f) return 0;
  const int previous = f->size;
  if (size == previous) return previous;
  SDL_ReleaseFontRecord(f);
  f->size = (uint16_t)(size > 0 ? size : 0);
  return previous;
}

PANEL_EXTERN_C PANEL_API int SDL_SetFontStyle(HSDLFONT font, int fs) {
  Inner_FONT *f = F(font);
  if (!f) return 0;
  const int previous = f->style;
  f->style = (uint8_t)fs;
  return previous;
}

PANEL_EXTERN_C PANEL_API int SDL_GetFontStyle(HSDLFONT font) { return font ? F(font)->style : 0; }
PANEL_EXTERN_C PANEL_API int SDL_GetFontPointSize(HSDLFONT font) { return font ? F(font)->size : 0; }
PANEL_EXTERN_C PANEL_API int SDL_GetFontCharspace(HSDLFONT font) { return font ? F(font)->charspace : 0; }

PANEL_EXTERN_C PANEL_API int SDL_SetFontCharspace(HSDLFONT font, int charspace) {
  Inner_FONT *f = F(font);
  if (!f) return 0;
  const int previous = f->charspace;
  f->charspace = Clamp8(charspace);
  return previous;
}

// The height is only known once a face is open; a fresh window's font
// would otherwise report 0 and break every layout that uses it.
PANEL_EXTERN_C PANEL_API int SDL_GetFontHeight(HSDLFONT font) {
  if (!font) return 0;
  SDL_FontRecordSlot(F(font));
  return F(font)->height;
}

PANEL_EXTERN_C PANEL_API int SDL_GetFontAscent(HSDLFONT font) {
  if (!font) return 0;
  SDL_FontRecordSlot(F(font));
  return F(font)->ascent;
}

PANEL_EXTERN_C PANEL_API int SDL_GetFontDescent(HSDLFONT font) {
  if (!font) return 0;
  SDL_FontRecordSlot(F(font));
  return F(font)->descent;
}
