// Frame lists: a decoded GIF (or frames a caller inserts) as a doubly
// linked list of bitmaps with their position and graphic-control data.
//
// Owns every frame record and its bitmap. Decoded frames are 8-bit
// surfaces carrying the frame's colour table (padded to 256 entries) and,
// when the frame has a transparent index, that index as colour key.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "windowing/controls/gif_decoder.h"
#include "windowing/controls/sdl_gif.h"

namespace {

namespace gif = fenestra::gif;

// Files larger than this are not read (no GIF a panel shows comes close).
constexpr long kMaxFileBytes = 64L * 1024 * 1024;

// Builds an 8-bit surface from the frame, using all 256 palette entries. It returns 0 on failure
// and frees the surface it made.
HSDLBITMAP FrameBitmap(const gif::Frame &f) {
  SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, f.width, f.height, 8, 0, 0, 0, 0);
  if (!s) return 0;
  if (s->pitch < f.width) {  // a row longer than SDL's pitch can say
    SDL_FreeSurface(s);
    return 0;
  }
  SDL_Color colors[256];
  for (int i = 0; i < 256; ++i) {
    colors[i].r = f.palette[i].r;
    colors[i].g = f.palette[i].g;
    colors[i].b = f.palette[i].b;
    colors[i].unused = 0;
  }
  SDL_SetColors(s, colors, 0, 256);
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  // Rows are copied one at a time because the surface pitch may exceed the frame width.
  for (int y = 0; y < f.height; ++y)
    memcpy(static_cast<Uint8 *>(s->pixels) + y * s->pitch, &f.pixels[static_cast<size_t>(y) * f.width],
           static_cast<size_t>(f.width));
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  // The colour key is set only for frames with a transparent index.
  if (f.transparentIndex >= 0) SDL_SetColorKey(s, SDL_SRCCOLORKEY, static_cast<Uint32>(f.transparentIndex));
  HSDLBITMAP b = SDL_CreateBitmapFromSurface(s);
  // The surface is freed here only when no bitmap was made from it.
  if (!b) SDL_FreeSurface(s);
  return b;
}

PGIFBITMAP NewList() {
  auto *g = static_cast<PGIFBITMAP>(calloc(1, sizeof(GIFBITMAP)));
  if (!g) return nullptr;
  // -1 marks the screen control fields as not yet set. Build fills them from a frame that had a
  // control block.
  g->screen.transparent = g->screen.delayTime = g->screen.inputFlag = -1;
  g->screen.disposal = -1;
  return g;
}

void Renumber(PGIFBITMAP g) {
  Uint16 i = 0;
  // Indexes follow list order from 0, so they must be redone after every insert.
  for (PGIFBITMAPELEMENT e = g->first; e; e = e->next) e->index = i++;
}

// Frames as the decoder hands them over, each made a bitmap at once (the
// decoder's pixel buffer is reused for the next frame).
struct Collected {
  std::vector<GifElementInfo> frames;
  std::vector<bool> hasControl;
  bool outOfMemory = false;
};

bool Collect(void *context, const gif::Screen &, const gif::Frame &f) {
  auto *c = static_cast<Collected *>(context);
  GifElementInfo info{};
  // An index of -1 makes EbInsertGIFItem append at the end.
  info.index = -1;
  info.Bitmap = FrameBitmap(f);
  // A failed bitmap stops decoding through the false return. Build then unloads the bitmaps
  // already made.
  if (!info.Bitmap) {
    c->outOfMemory = true;
    return false;
  }
  info.left = f.left;
  info.top = f.top;
  info.width = f.width;
  info.height = f.height;
  info.disposalMethod = f.disposal;
  info.userInputFlag = f.userInput;
  info.trsFlag = f.transparentFlag;
  info.delayTime = f.delay;
  info.trsColorIndex = f.transparentIndex;
  c->frames.push_back(info);
  c->hasControl.push_back(f.hasControl);
  return true;
}

PGIFBITMAP Build(const gif::Screen &from, Collected &c) {
  // After an out-of-memory stop, the whole result is discarded rather than returning a partial
  // list.
  PGIFBITMAP g = c.outOfMemory ? nullptr : NewList();
  if (!g) {
    for (const GifElementInfo &info : c.frames) SDL_UnLoadBitmap(info.Bitmap);
    return nullptr;
  }
  GIFSCREEN &s = g->screen;
  s.Width = from.width;
  s.Height = from.height;
  for (int i = 0; i < 256; ++i) {
    s.ColorMap[i][0] = from.colors[i].r;
    s.ColorMap[i][1] = from.colors[i].g;
    s.ColorMap[i][2] = from.colors[i].b;
  }
  s.BitPixel = from.bitPixel;
  s.ColorResolution = from.colorResolution;
  s.Background = from.background;
  s.AspectRatio = from.aspect;
  s.gColorTable = from.globalTable ? TRUE : FALSE;
  memcpy(s.version, from.version, 4);
  for (size_t i = 0; i < c.frames.size(); ++i) {
    GifElementInfo &info = c.frames[i];
    // If an insert fails, bitmaps from i onward were never linked and are unloaded here. Earlier
    // ones belong to the list, and EbMutiFrameGifClose frees them.
    if (!EbInsertGIFItem(g, &info)) {
      for (size_t k = i; k < c.frames.size(); ++k) SDL_UnLoadBitmap(c.frames[k].Bitmap);
      EbMutiFrameGifClose(g);
      return nullptr;
    }
    // The screen fields come from the first frame with a control block. One with no transparent
    // index leaves transparent at -1, so a later frame can fill the fields again.
    if (c.hasControl[i] && s.transparent == -1) {
      s.transparent = info.trsColorIndex;
      s.delayTime = info.delayTime;
      s.inputFlag = info.userInputFlag ? 1 : 0;
      s.disposal = info.disposalMethod;
    }
  }
  // The list's delay is taken from the first frame, and current is set to that frame.
  if (g->first) g->delaytime = g->first->ctrl.delayTime;
  EbMutiFrameGifRewind(g);
  return g;
}

PGIFBITMAP Load(const uint8_t *data, size_t len) {
  Collected collected;
  const gif::Result res = gif::Decode(data, len, gif::Limits(), Collect, &collected);
  // Each status other than kOk prints one message and yields null. Per-frame problems are only
  // printed, and the frames that were kept are still returned.
  switch (res.status) {
    case gif::Status::kNotGif:
      fputs("Err: File is not GIF \n", stderr);
      return nullptr;
    case gif::Status::kBadVersion:
      fputs("Err:GIF's version is not know \n", stderr);
      return nullptr;
    case gif::Status::kCorrupt:
      fputs("load_gif: eof in the screen descriptor\n", stderr);
      return nullptr;
    case gif::Status::kTooLarge:
      fputs("load_gif: logical screen too large\n", stderr);
      return nullptr;
    case gif::Status::kOk:
      break;
  }
  for (const std::string &p : res.problems) fprintf(stderr, "%s\n", p.c_str());
  return Build(res.screen, collected);
}

}  // namespace

PANEL_EXTERN_C PANEL_API PGIFBITMAP LoadMutiFrameGifFromMem(const void *gdata, int len) {
  // len arrives as an int, so a negative or zero length is refused before it is cast.
  if (!gdata || len <= 0) return nullptr;
  return Load(static_cast<const uint8_t *>(gdata), static_cast<size_t>(len));
}

PANEL_EXTERN_C PANEL_API PGIFBITMAP LoadMutiFrameGifFromFile(const char *filename) {
  if (!filename) return nullptr;
  FILE *f = fopen(filename, "rb");
  if (!f) return nullptr;
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
    // The size is checked before appending, so no more than kMaxFileBytes is ever held. A larger
    // file returns null.
    if (bytes.size() + n > static_cast<size_t>(kMaxFileBytes)) {
      fclose(f);
      fputs("load_gif: file too large\n", stderr);
      return nullptr;
    }
    bytes.insert(bytes.end(), buf, buf + n);
  }
  fclose(f);
  // An empty file is reported the same way as a non-GIF file.
  if (bytes.empty()) {
    fputs("Err: File is not GIF \n", stderr);
    return nullptr;
  }
  return Load(bytes.data(), bytes.size());
}

PANEL_EXTERN_C PANEL_API PGIFBITMAP CreateEmptyGifScreen(int width, int height, int bpp, DWORD bkcolor) {
  // Zero sizes are allowed. bpp is stored unchecked, and the list starts with no frames.
  if (width < 0 || height < 0) return nullptr;
  PGIFBITMAP g = NewList();
  if (!g) return nullptr;
  g->screen.Width = width;
  g->screen.Height = height;
  g->screen.BitPixel = bpp;
  // Only the low 24 bits of bkcolor are kept.
  g->screen.Background = static_cast<int>(bkcolor & 0xFFFFFF);
  // Copies four bytes, including the terminating zero.
  memcpy(g->screen.version, "89a", 4);
  return g;
}

PANEL_EXTERN_C PANEL_API PGIFBITMAPELEMENT EbInsertGIFItem(PGIFBITMAP g, GifElementInfo *item) {
  if (!g || !item) return nullptr;
  auto *e = static_cast<PGIFBITMAPELEMENT>(calloc(1, sizeof(GIFBITMAPELEMENT)));
  if (!e) return nullptr;
  e->Bitmap = item->Bitmap;
  e->top = item->top;
  e->left = item->left;
  e->width = item->width;
  e->height = item->height;
  e->ctrl.disposalMethod = static_cast<Uint16>(item->disposalMethod);
  e->ctrl.drawMethod = static_cast<Uint16>(item->drawMethod);
  e->ctrl.userInputFlag = item->userInputFlag ? TRUE : FALSE;
  e->ctrl.trsFlag = item->trsFlag ? TRUE : FALSE;
  e->ctrl.delayTime = static_cast<Uint16>(item->delayTime);
  e->ctrl.trsColorIndex = item->trsColorIndex;
  e->ctrl.drawparam.angle = item->drawparam;
  // Only bit 0 of flags is kept.
  e->flags = static_cast<Uint16>(item->flags & 1);
  // After the index-th frame; a negative index or a short list appends.
  PGIFBITMAPELEMENT after = nullptr;
  if (g->first) {
    after = g->first;
    // With index n, the walk stops after n steps, and the new frame goes right after the frame at
    // position n. For example, index 1 on A, B, C gives A, B, X, C. A new frame is never placed
    // before an existing first frame.
    for (int i = 0; (item->index < 0 || i < item->index) && after->next; ++i) after = after->next;
  }
  // On an empty list, the new frame becomes both first and current.
  if (!after) {
    g->first = e;
    g->current = e;
  } else {
    e->prev = after;
    e->next = after->next;
    if (after->next) after->next->prev = e;
    after->next = e;
  }
  ++g->count;
  // Every insert renumbers the whole list.
  Renumber(g);
  return e;
}

PANEL_EXTERN_C PANEL_API PGIFBITMAPELEMENT EbGetFirstGIFItem(PGIFBITMAP g) { return g ? g->first : nullptr; }
PANEL_EXTERN_C PANEL_API PGIFBITMAPELEMENT EbGetCurrentGIFItem(PGIFBITMAP g) { return g ? g->current : nullptr; }

PANEL_EXTERN_C PANEL_API PGIFBITMAPELEMENT EbGetNextGIFItem(PGIFBITMAP g) {
  if (!g) return nullptr;
  // With no current frame, this returns the first. At the end of the list, it returns null and
  // current stays on the last frame.
  if (!g->current) return g->current = g->first;
  if (!g->current->next) return nullptr;
  return g->current = g->current->next;
}

PANEL_EXTERN_C PANEL_API PGIFBITMAPELEMENT EbSetPrevGIFItem(PGIFBITMAP g) {
  // At the first frame, it returns null and current does not move.
  if (!g || !g->current || !g->current->prev) return nullptr;
  return g->current = g->current->prev;
}

PANEL_EXTERN_C PANEL_API PGIFBITMAPELEMENT EbGetPrevRestoreGIFItem(PGIFBITMAP g) {
  if (!g) return nullptr;
  // Searches backwards from current, including current itself, for the nearest frame with disposal
  // 0 or 1. If none is found, it returns first, which is null for an empty list.
  for (PGIFBITMAPELEMENT e = g->current; e; e = e->prev)
    if (e->ctrl.disposalMethod <= 1) return e;
  return g->first;
}

PANEL_EXTERN_C PANEL_API HSDLBITMAP EbGetCurrentGIFBmp(PGIFBITMAP g) {
  PGIFBITMAPELEMENT e = EbGetCurrentGIFItem(g);
  return e ? e->Bitmap : 0;
}

PANEL_EXTERN_C PANEL_API HSDLBITMAP EbGetNextGIFBmp(PGIFBITMAP g) {
  PGIFBITMAPELEMENT e = EbGetNextGIFItem(g);
  return e ? e->Bitmap : 0;
}

PANEL_EXTERN_C PANEL_API void EbMutiFrameGifRewind(PGIFBITMAP g) {
  if (g) g->current = g->first;
}

PANEL_EXTERN_C PANEL_API void EbMutiFrameGifClose(PGIFBITMAP g) {
  if (!g) return;
  // Each frame's bitmap and record are freed, then the list itself. g must not be used after this
  // call.
  for (PGIFBITMAPELEMENT e = g->first; e;) {
    PGIFBITMAPELEMENT next = e->next;
    if (e->Bitmap) SDL_UnLoadBitmap(e->Bitmap);
    free(e);
    e = next;
  }
  free(g);
}
