// System colours, window element colours and system cursors.
//
// Owns the colour tables and the 23 cursor slots. Cursors come from the
// resource bitmap "/usr/share/VID_AR/res/uicursor.bmp" under PANEL_ROOT;
// without it every slot gets the built-in arrow and a message says why.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/platform/seams.h"
#include "windowing/sdl_dc.h"

namespace {

// Each cursor occupies one 21-pixel square cell of the palette image, with the cells laid left to
// right. The image must be at least this tall, which InitSystemCursor checks.
constexpr int kCell = 21;
// At most this many cursors are read from a wide image. Slots from the loaded count up to
// SDL_SYSCURSOR_COUNT receive the built-in arrow.
constexpr int kFileCursors = 17;

// Built-in arrow, 16 x 16: X = black, . = white, space = transparent.
const char *const kArrow[16] = {
    "X               ", "XX              ", "X.X             ", "X..X            ",
    "X...X           ", "X....X          ", "X.....X         ", "X......X        ",
    "X.......X       ", "X........X      ", "X.....XXXXX     ", "X..X..X         ",
    "X.X X..X        ", "XX  X..X        ", "X    X..X       ", "      XX        ",
};

// Packs kArrow into SDL's 1-bit format, two bytes per row with the most significant bit first. For
// x 9, y 3: byte 7, bit 6. A data and mask pair of 1,1 is black, 0,1 is white and 0,0 is
// transparent. The hot spot 0,0 is the arrow tip. Each call creates a separate cursor, so
// UninitSystemCurosr can free every slot on its own.
SDL_Cursor *BuiltinArrow() {
  Uint8 data[32] = {0}, mask[32] = {0};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int bit = 7 - (x % 8), byte = y * 2 + x / 8;
      const char ch = kArrow[y][x];
      if (ch == 'X') {
        data[byte] |= static_cast<Uint8>(1 << bit);
        mask[byte] |= static_cast<Uint8>(1 << bit);
      } else if (ch == '.') {
        mask[byte] |= static_cast<Uint8>(1 << bit);
      }
    }
  return SDL_CreateCursor(data, mask, 16, 16, 0, 0);
}

// One 21 x 21 cell of the palette image: white = mask only, black = data
// and mask, blue = data only, green = mask and the hot spot.
SDL_Cursor *CursorFromCell(SDL_Surface *img, int cell) {
  // 21 rounded up to 24 gives 3 bytes per row. Columns 21 to 23 stay clear in both arrays and are
  // therefore transparent.
  constexpr int kW = 24;  // cursor width must be a multiple of 8
  Uint8 data[kW / 8 * kCell] = {0}, mask[kW / 8 * kCell] = {0};
  int hotx = 0, hoty = 0;
  const Uint8 *pixels = static_cast<const Uint8 *>(img->pixels);
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      // Pixels are one palette index each, and rows are reached through pitch. Cell 2, x 5 reads
      // column 47.
      const Uint8 idx = pixels[y * img->pitch + cell * kCell + x];
      const SDL_Color &c = img->format->palette->colors[idx];
      const int byte = y * (kW / 8) + x / 8, bit = 7 - (x % 8);
      const bool white = c.r == 255 && c.g == 255 && c.b == 255, black = c.r == 0 && c.g == 0 && c.b == 0;
      const bool blue = c.r == 0 && c.g == 0 && c.b == 255, green = c.r == 0 && c.g == 255 && c.b == 0;
      if (white || black || green) mask[byte] |= static_cast<Uint8>(1 << bit);
      // Blue sets data without mask, which SDL shows inverted where it can. Any colour other than
      // the four leaves both bits clear, giving a transparent pixel.
      if (black || blue) data[byte] |= static_cast<Uint8>(1 << bit);
      // When a cell has several green pixels, the last one in row order wins. With none, the hot
      // spot stays at 0,0.
      if (green) {
        hotx = x;
        hoty = y;
      }
    }
  return SDL_CreateCursor(data, mask, kW, kCell, hotx, hoty);
}

}  // namespace

SDL_Color gSdlSystemColor[SDL_SYSCOLOR_COUNT] = {
    {0x00, 0x00, 0x00, 0},   {0x00, 0x00, 0x80, 255}, {0x00, 0x80, 0x00, 255}, {0x00, 0x80, 0x80, 255},
    {0x80, 0x00, 0x00, 255}, {0x80, 0x00, 0x80, 255}, {0x80, 0x80, 0x00, 255}, {0x80, 0x80, 0x80, 255},
    {0xC0, 0xC0, 0xC0, 255}, {0x00, 0x00, 0xFF, 255}, {0x00, 0xFF, 0x00, 255}, {0x00, 0xFF, 0xFF, 255},
    {0xFF, 0x00, 0x00, 255}, {0xFF, 0x00, 0xFF, 255}, {0xFF, 0xFF, 0x00, 255}, {0xFF, 0xFF, 0xFF, 255},
    {0x00, 0x00, 0x00, 255}};
Uint32 gSdlPixelColor[SDL_SYSCOLOR_COUNT];
const DWORD gSdlWindowElementColor[SDL_ELEMENTCOLOR_COUNT] = {
    0x808080, 0xC0C0C0, 0xCE2418, 0xFFFFFF, 0x808080, 0xC0C0C0, 0x2E2B2A, 0xFFFFFF, 0x000000, 0xFFFFFF,
    0xC2D3FC, 0x000000, 0xFFFFFF, 0x808080, 0xFFFFFF, 0x000000, 0xEFD3C6, 0x000000, 0x808080, 0xC0C0C0,
    0xCE2418, 0xC66931, 0xFFFFFF, 0x3F3F3F, 0xC0C0C0, 0x000000, 0x2E2B2A, 0xFEF5E5, 0x000000, 0x808080,
    0x316AC5, 0xBDA69C, 0xFFFFFF, 0xC0C0C0, 0xE5F5FE, 0xE5F5FE, 0xC8FCF8, 0x000000};
DWORD gSdlPixelWindowElementColor[SDL_ELEMENTCOLOR_COUNT];
HSDLCURSOR gSdlSystemCursor[SDL_SYSCURSOR_COUNT];

// Without a screen, every pixel colour is 0. The element colours need no screen format, so they
// are set in either case.
PANEL_EXTERN_C PANEL_API void InitSystemColor(SDL_Surface *screen) {
  for (int i = 0; i < SDL_SYSCOLOR_COUNT; ++i) {
    const SDL_Color &c = gSdlSystemColor[i];
    gSdlPixelColor[i] = screen ? SDL_MapRGB(screen->format, c.r, c.g, c.b) : 0;
  }
  for (int i = 0; i < SDL_ELEMENTCOLOR_COUNT; ++i) gSdlPixelWindowElementColor[i] = gSdlWindowElementColor[i] | 0xFF000000u;
}

PANEL_EXTERN_C PANEL_API int InitSystemCursor(void) {
  // Frees the cursors of any earlier call, so calling InitSystemCursor again does not leak them.
  UninitSystemCurosr();
  const std::string path = panel::RootedPath("/usr/share/VID_AR/res/uicursor.bmp");
  int loaded = 0;
  SDL_Surface *img = SDL_LoadBMP(path.c_str());
  if (!img) {
    fprintf(stderr, "\nWarning: InitSystemCursor>>> cannot load %s (%s); using the built-in arrow\n", path.c_str(),
            SDL_GetError());
  } else if (img->format->BitsPerPixel != 8 || !img->format->palette || img->h < kCell) {
    fprintf(stderr, "\nWarning: InitSystemCursor>>> %s is not an 8-bit palette image of %d-pixel cells\n",
            path.c_str(), kCell);
  } else {
    if (SDL_MUSTLOCK(img)) SDL_LockSurface(img);
    // A 300-pixel-wide image holds 14 cells and loads 14 cursors. A 400-pixel-wide one holds 19,
    // which is capped at 17.
    const int cells = img->w / kCell < kFileCursors ? img->w / kCell : kFileCursors;
    // When SDL_CreateCursor fails, the slot holds 0, and SDL_GetSystemCursor then returns 0 for
    // that id.
    for (; loaded < cells; ++loaded) gSdlSystemCursor[loaded] = reinterpret_cast<HSDLCURSOR>(CursorFromCell(img, loaded));
    if (SDL_MUSTLOCK(img)) SDL_UnlockSurface(img);
  }
  if (img) SDL_FreeSurface(img);
  for (int i = loaded; i < SDL_SYSCURSOR_COUNT; ++i) gSdlSystemCursor[i] = reinterpret_cast<HSDLCURSOR>(BuiltinArrow());
  // The count loaded from the file; 0 means every slot holds the arrow.
  return loaded;
}

PANEL_EXTERN_C PANEL_API void UninitSystemCurosr(void) {
  for (auto &slot : gSdlSystemCursor) {
    if (slot) SDL_FreeCursor(reinterpret_cast<SDL_Cursor *>(slot));
    // Zeroing each slot makes a second call, or the opening call in InitSystemCursor, free nothing
    // twice.
    slot = 0;
  }
}

PANEL_EXTERN_C PANEL_API HSDLCURSOR SDL_GetSystemCursor(int cid) {
  // Ids out of range give 0 rather than a read past the table.
  return cid >= 0 && cid < SDL_SYSCURSOR_COUNT ? gSdlSystemCursor[cid] : 0;
}

// Slot 0 holds the first file cell or the arrow. It is 0 until InitSystemCursor runs.
PANEL_EXTERN_C PANEL_API HSDLCURSOR SDL_GetDefaultCursor(void) { return gSdlSystemCursor[0]; }

PANEL_EXTERN_C PANEL_API int SDL_SetCursorEx(int) { return 0; }
PANEL_EXTERN_C PANEL_API int SDL_MoveCursorEx(int, int) { return 0; }
