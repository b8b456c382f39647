// Helpers shared by the bit and state widgets: guarded register reads, image
// strips and the parent background.
//
// Owns nothing; never writes a register and never creates a window.
#include "widgets/bit_widgets.h"

#include "runtime/panelcore.h"
#include "widgets/widget_framework.h"
#include "windowing/sdl_bitmap.h"
#include "windowing/sdl_dc.h"
#include "windowing/sdl_window.h"

namespace bitwidget {

// Reads the register only when the address is non-zero; a negative bit returns the whole value, so
// for example v=0b1010 gives 10 with bit -1 and 1 with bit 1.
uint32_t ReadBit(HmiAddress addr, int bit) {
  if (addr == 0) return 0;
  const uint32_t v = GetRegisterIntValue(addr, -1);
  if (bit < 0) return v;
  // Bits 32 and above read 0, which also avoids an out-of-range shift.
  return bit < 32 ? (v >> bit) & 1u : 0;
}

bool Disabled(HmiAddress addr, int bit) { return addr != 0 && ReadBit(addr, bit) != 0; }

uintptr_t CustomImage(HtmlElement *element) {
  const char *name = HostGetAttribute(element, HOST_ATTR_CUSTOM_IMAGE);
  // A null or empty attribute name loads nothing.
  return name && *name ? LoadWidgetCustorImage(name) : 0;
}

void DrawStripFrame(HSDLDC hdc, HSDLWND hwnd, uintptr_t bitmap, int frames, int frame) {
  if (!hdc || !bitmap) return;
  const int bw = SDL_GetBitmapWidth(bitmap), bh = SDL_GetBitmapHeight(bitmap);
  if (bw <= 0 || bh <= 0) return;
  if (frames < 2) {
    frames = 1;
    frame = 0;
  }
  // A 300-pixel strip of 3 frames gives 100-pixel frames, so frame 2 starts at x=200.
  const int fw = bw / frames;
  if (fw <= 0) return;
  if (frame < 0 || frame >= frames) frame = 0;
  SDL_Rect rc{0, 0, 0, 0};
  SDL_GetClientRect(hwnd, &rc);
  SDL_Rect src{static_cast<Sint16>(frame * fw), 0, static_cast<Uint16>(fw), static_cast<Uint16>(bh)};
  SDL_Rect dest{0, 0, rc.w, rc.h};
  // The source frame is stretched over the whole client rectangle.
  SDL_DrawBitmapPart(hdc, bitmap, &src, &dest);
}

int BuiltinFrames(int id) {
  uintptr_t bmp = getWidgetImage(id);
  if (!bmp) return 0;
  int fw = 0, fh = 0;
  getWidgetImageDim(id, &fw, &fh);
  // With no frame width, the image counts as one frame.
  return fw > 0 ? SDL_GetBitmapWidth(bmp) / fw : 1;
}

void ParentBackgroundIfColoured(HSDLDC hdc, HtmlElement *element) {
  // Only the low 24 bits are compared, so alpha is ignored.
  if (HtmlElementHasBackground(element) && (HtmlElementBkColor(element, 0xFFFFFF) & 0xFFFFFF) != 0xFFFFFF)
    HostDrawBackground(hdc, element);
}

void PointerPos(HSDLWND hwnd, SDL_WPARAM wp, int *x, int *y) {
  // The x coordinate is in the high 16 bits and y in the low 16 bits, both on screen.
  int px = static_cast<int>((wp >> 16) & 0xFFFF), py = static_cast<int>(wp & 0xFFFF);
  SDL_ScreenToWindow(hwnd, &px, &py);
  *x = px;
  *y = py;
}

}  // namespace bitwidget
