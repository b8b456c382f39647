// QR or Aztec code ("qrcode") of the text in a string register: encoded
// with zint in the smallest version (1-20) that holds it (an Aztec code in
// the smallest that also keeps the error-correction level, where one of
// those does), "content too long!" when none does, a fixed address when the
// register is empty; drawn in "colour" on white, scaled into the largest
// square of the widget.
//
// Owns the per-window record and the rendered code, remade when the text
// changes. The text is read only as far as the register area reaches: a
// string near the end of the area is read up to that end, never past it.
#include <zint.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "runtime/registers.h"
#include "widgets/display/display_paint.h"
#include "widgets/interactive/interactive.h"
#include "widgets/value_convert.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/sdl_bitmap.h"

namespace {

constexpr int kMaxVersion = 20, kFallbackVersion = 4;

bool ModuleSet(const zint_symbol *s, int row, int col) {
  return (s->encoded_data[row][col >> 3] >> (col & 7)) & 1;
}

// Encodes text at a version; true when the symbol has modules.
bool EncodeAt(zint_symbol *s, int symbology, int level, int version, const std::string &text) {
  ZBarcode_Clear(s);
  s->symbology = symbology;
  s->option_1 = level;
  s->option_2 = version;
  s->input_mode = DATA_MODE;
  const int rc = ZBarcode_Encode(s, reinterpret_cast<const unsigned char *>(text.data()), static_cast<int>(text.size()));
  return rc < ZINT_ERROR && s->width > 0 && s->rows > 0;
}

// Aztec at the error-correction level: zint takes either a symbol size or
// an error-correction share, never both, so the version loop alone leaves the
// level unused and fills the smallest symbol that holds the text up to its
// last codeword (three check words: a smudge makes it unreadable). zint's own
// choice of size for the level is kept while it is no larger than the
// largest version tried; true when it is.
bool EncodeAztecAtLevel(zint_symbol *s, int level, const std::string &text) {
  if (!EncodeAt(s, BARCODE_AZTEC, level, kMaxVersion, "0")) return false;
  const int largest = s->width;
  return EncodeAt(s, BARCODE_AZTEC, level, 0, text) && s->width <= largest;
}

// Bytes of a string that may be read at addr: 1024 at most, and for the
// local image no more than the area holds from addr on.
int ReadableBytes(HmiAddress addr) {
  int bytes = QRCODE_MAX_TEXT;
  if (HmiAddressDevice(addr) == HMI_DEVICE_LOCAL) {
    // Offsets count 16-bit words whatever the element size.
    const int esize = std::max(1, GetRegisterElementSize(addr));
    const int left = std::max(0, LOCAL_AREA_ELEMENTS - static_cast<int>(HmiAddressOffset(addr))) * 2;
    bytes = std::min(bytes, left / esize * esize);
  }
  return bytes;
}

struct QrRecord {
  int pattern = 0;        // 0 Aztec, 1 QR
  int level = 0;          // "standard"
  uint32_t colour = 0;    // module colour
  std::string text;       // text the bitmap shows
  HSDLBITMAP code = 0;
};

void *Create(HSDLWND, HtmlElement *element) {
  auto *r = new (std::nothrow) QrRecord;
  if (!r) return nullptr;
  r->pattern = getWidgetIntParamValue(element, "pattern");
  r->level = getWidgetIntParamValue(element, "standard");
  r->colour = display::OpaqueArgb(getWidgetU32ParamValue(element, "colour"));
  return r;
}

void Destroy(HSDLWND, void *record) {
  auto *r = static_cast<QrRecord *>(record);
  if (r->code) SDL_UnLoadBitmap(r->code);
  delete r;
}

std::string ReadText(HmiAddress addr) {
  const int bytes = ReadableBytes(addr);
  if (addr == 0 || bytes <= 1) return std::string();
  std::string buf(static_cast<size_t>(bytes) + 1, '\0');
  // getStringFromReg keeps one byte for the NUL: ask for one more.
  if (getStringFromReg(addr, &buf[0], bytes + 1) <= 0) return std::string();
  return std::string(buf.c_str());
}

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<QrRecord *>(record);
  const SDL_Rect rc = display::Client(hwnd);
  std::string text = ReadText(HtmlElementRegAddr(element));
  if (text.empty()) text = QRCODE_DEFAULT_TEXT;
  if (!r->code || text != r->text) {
    if (r->code) SDL_UnLoadBitmap(r->code);
    r->code = 0;
    SDL_Surface *s = MakeQrencodeSurface(text.c_str(), r->pattern, r->level, r->colour);
    if (s) r->code = SDL_CreateBitmapFromSurface(s);
    if (s && !r->code) SDL_FreeSurface(s);
    r->text = text;
  }
  display::Fill(hdc, 0, 0, rc.w, rc.h, 0xFFFFFFFFu);
  const int side = std::min(rc.w, rc.h) - 4;
  if (r->code && side > 0) SDL_DrawBitmap(hdc, r->code, (rc.w - side) / 2, (rc.h - side) / 2, side, side);
}

const HmiWidgetOps kOps = {Create, Destroy, Paint, nullptr, nullptr};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_Surface *MakeQrencodeSurface(const char *text, int pattern, int level, uint32_t argb) {
  zint_symbol *s = ZBarcode_Create();
  if (!s) return nullptr;
  const int symbology = pattern ? BARCODE_QRCODE : BARCODE_AZTEC;
  const std::string input = text ? text : "";
  bool ok = symbology == BARCODE_AZTEC && EncodeAztecAtLevel(s, level, input);
  // Otherwise the smallest version that holds the text at all.
  for (int v = 1; v <= kMaxVersion && !ok; ++v) ok = EncodeAt(s, symbology, level, v, input);
  if (!ok) ok = EncodeAt(s, symbology, level, kFallbackVersion, QRCODE_TOO_LONG_TEXT);
  SDL_Surface *out = nullptr;
  if (ok) {
    const int side = (s->width < 1 ? 10 : s->width) + 5;
    out = SDL_CreateRGBSurface(SDL_SWSURFACE, side, side, 8, 0, 0, 0, 0);
  }
  if (out) {
    SDL_Color pal[2];
    pal[1] = SDL_Color{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb), 255};
    pal[0] = SDL_Color{static_cast<Uint8>(~pal[1].r), static_cast<Uint8>(~pal[1].g), static_cast<Uint8>(~pal[1].b), 255};
    SDL_SetColors(out, pal, 0, 2);
    SDL_SetColorKey(out, SDL_SRCCOLORKEY, 0);  // entry 0 is transparent
    SDL_FillRect(out, nullptr, 0);
    SDL_LockSurface(out);
    // The code sits in the middle, with the quiet zone around it.
    const int at = 2;
    for (int row = 0; row < s->rows && row + at < out->h; ++row)
      for (int col = 0; col < s->width && col + at < out->w; ++col)
        if (ModuleSet(s, row, col)) static_cast<Uint8 *>(out->pixels)[(row + at) * out->pitch + col + at] = 1;
    SDL_UnlockSurface(out);
  }
  ZBarcode_Delete(s);
  return out;
}

PANEL_EXTERN_C PANEL_API SDL_LRESULT QrcodeCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterQrcodeControl(void) {
  return RegisterHmiWidgetClass(HMI_QRCODE_CLASS, QrcodeCtrlProc, WIDGET_BK_GRAPH);
}
PANEL_EXTERN_C PANEL_API int QrcodeControlCleanup(void) { return SDL_UnRegisterWindow(HMI_QRCODE_CLASS); }
