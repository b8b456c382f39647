// Font families and their slot tables: which font files are loaded, and
// which faces are open at which size, style and spacing, shared by
// reference count among logical fonts.
//
// Owns every TTF_Font the window system opens. Never measures or renders
// (ttf_measure.cpp, ttf_render.cpp) and never touches logical font records:
// their code takes and drops references through the slot calls below.
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/platform/seams.h"
#include "windowing/sdl_font.h"

PANEL_API SDLFontFamily *gSdlFontFamily[SDL_FONT_FAMILIES];

namespace {

SDLFontFamily *Family(int family) {
  return (family >= 0 && family < SDL_FONT_FAMILIES) ? gSdlFontFamily[family] : nullptr;
}

// Tags of the slots opened per family index. Never reset (not by unloading,
// not by SDL_UnInitFont), so a reloaded family hands out tags its earlier
// fonts do not hold.
unsigned gSlotTagCounter[SDL_FONT_FAMILIES];

int NextSlotTag(int family) { return static_cast<int>(gSlotTagCounter[family]++ % SDL_FONT_NOSLOT); }

FontSlotInfo *OpenSlot(int family, int slot) {
  SDLFontFamily *f = Family(family);
  if (!f || slot < 0 || slot >= f->slotnum || !f->slot[slot].tf) return nullptr;
  return &f->slot[slot];
}

// Opens a font file, trying it under PANEL_ROOT first (fixed device paths)
// and then as given (a path that is already complete).
TTF_Font *OpenFace(const char *file, int size, int style) {
  if (!file || size <= 0) return nullptr;
  TTF_Font *font = nullptr;
  char rooted[PATH_MAX];
  if (file[0] == '/' && PanelRootedPath(file, rooted, sizeof rooted) >= 0 && strcmp(rooted, file) != 0)
    font = TTF_OpenFont(rooted, size);
  if (!font) font = TTF_OpenFont(file, size);
  if (!font) return nullptr;
  TTF_SetFontStyle(font, style);
  TTF_SetFontKerning(font, 1);  // measured and rendered with kerning alike (see ttf_ext.h)
  return font;
}

void CloseSlot(FontSlotInfo *s) {
  if (s->tf) TTF_CloseFont(s->tf);
  if (s->asciitf) TTF_CloseFont(s->asciitf);
  s->tf = s->asciitf = nullptr;
  s->ref.ref = 0;
}

void FillMetrics(const FontSlotInfo &s, FontSlotMetrics *m) {
  if (!m) return;
  m->ascent = TTF_FontAscent(s.tf);
  m->descent = TTF_FontDescent(s.tf);
  m->height = m->ascent - m->descent;
  m->underline_offset = 0;
}

}  // namespace

PANEL_EXTERN_C PANEL_API int AddDataRef(DataRef *r) { return r ? ++r->ref : 0; }

PANEL_EXTERN_C PANEL_API int DecDataRef(DataRef *r) {
  if (!r) return 0;
  if (r->ref > 0) --r->ref;
  return r->ref;
}

PANEL_EXTERN_C PANEL_API int SDL_InitFont(void) {
  for (SDLFontFamily *&f : gSdlFontFamily) f = nullptr;
  return TTF_WasInit() || TTF_Init() == 0 ? 0 : -1;
}

PANEL_EXTERN_C PANEL_API void SDL_UnInitFont(void) {
  for (int i = 0; i < SDL_FONT_FAMILIES; ++i) SDL_UnloadFontFamily(i);
  if (TTF_WasInit()) TTF_Quit();
}

PANEL_EXTERN_C PANEL_API int SDL_LoadFontFamily(int type, int charset, const char *, const char *fontfile) {
  if (type != SDL_FTTF || !fontfile) return -1;
  for (int i = 0; i < SDL_FONT_FAMILIES; ++i) {
    if (gSdlFontFamily[i]) continue;
    SDLFontFamily *f = static_cast<SDLFontFamily *>(calloc(1, sizeof(SDLFontFamily)));
    if (!f) return -1;
    f->familyname = strdup(fontfile);
    if (!f->familyname) {
      free(f);
      return -1;
    }
    f->charset = charset;
    gSdlFontFamily[i] = f;
    return i;
  }
  return -1;
}

PANEL_EXTERN_C PANEL_API int SDL_UnloadFontFamily(int family) {
  SDLFontFamily *f = Family(family);
  if (!f) return -1;
  for (int i = 0; i < f->slotnum; ++i) CloseSlot(&f->slot[i]);
  free(f->familyname);
  free(f);
  gSdlFontFamily[family] = nullptr;
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_GetFontFamilyID(const char *name) {
  if (!name) return -1;
  for (int i = 0; i < SDL_FONT_FAMILIES; ++i)
    if (gSdlFontFamily[i] && strcmp(gSdlFontFamily[i]->familyname, name) == 0) return i;
  return -1;
}

PANEL_EXTERN_C PANEL_API const char *SDL_GetFontFamilyString(int family) {
  SDLFontFamily *f = Family(family);
  return f ? f->familyname : nullptr;
}

PANEL_EXTERN_C PANEL_API int SDL_FontSlotAcquire(int family, int size, int style, int charspace,
                                                 FontSlotMetrics *metrics) {
  SDLFontFamily *f = Family(family);
  if (!f || size <= 0) return -1;
  // Share an open slot with the same face parameters wherever it is; a slot
  // freed earlier in the table must not hide one further on.
  int freeSlot = -1;
  for (int i = 0; i < f->slotnum; ++i) {
    FontSlotInfo &s = f->slot[i];
    if (!s.tf) {
      if (freeSlot < 0) freeSlot = i;
      continue;
    }
    if (s.size == size && s.style == style && s.charspace == charspace) {
      AddDataRef(&s.ref);
      FillMetrics(s, metrics);
      return i;
    }
  }
  if (freeSlot < 0) {
    if (f->slotnum >= SDL_FONT_SLOTS) return -1;
    freeSlot = f->slotnum;
  }
  FontSlotInfo &s = f->slot[freeSlot];
  s.tf = OpenFace(f->familyname, size, style);
  if (!s.tf) return -1;
  s.asciitf = OpenFace(SDL_ASCII_FONT_FILE, size, style);  // optional: the main face covers ASCII too
  s.size = size;
  s.style = style;
  s.charspace = charspace;
  s.ref.ref = 1;
  s.tag = NextSlotTag(family);
  if (freeSlot == f->slotnum) ++f->slotnum;
  FillMetrics(s, metrics);
  return freeSlot;
}

PANEL_EXTERN_C PANEL_API int SDL_FontSlotAddRef(int family, int slot) {
  FontSlotInfo *s = OpenSlot(family, slot);
  return s ? AddDataRef(&s->ref) : -1;
}

PANEL_EXTERN_C PANEL_API int SDL_FontSlotRelease(int family, int slot) {
  FontSlotInfo *s = OpenSlot(family, slot);
  if (!s) return -1;
  const int left = DecDataRef(&s->ref);
  if (left == 0) CloseSlot(s);
  return left;
}

PANEL_EXTERN_C PANEL_API const FontSlotInfo *SDL_FontSlotInfo(int family, int slot) { return OpenSlot(family, slot); }

PANEL_EXTERN_C PANEL_API int SDL_FontSlotTag(int family, int slot) {
  const FontSlotInfo *s = OpenSlot(family, slot);
  return s ? s->tag : -1;
}
