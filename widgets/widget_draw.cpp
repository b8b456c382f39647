// Drawing shared by the widgets: scrolling captions, aligned text, colour
// fills, the disabled overlay and the element's font.
//
// Owns the caption's cached text rendering (released with
// HmiCaptionRelease). Draws only through a device context, inside its clip
// rectangles; never keeps a DC or a font beyond one call.
//
// Text and pictures are put into the DC as surfaces: the window system's
// bitmap calls are used when that library provides them (weak references),
// otherwise the surface is blitted here clip rectangle by clip rectangle,
// the same way the DC's own fills are.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <string>
#include <tuple>

#include "runtime/panelcore.h"
#include "runtime/services/symbols.h"
#include "widgets/widget_framework.h"
#include "widgets/window_link.h"
#include "widgets/widget_params.h"
#include "windowing/font_ref.h"
#include "windowing/sdl_font.h"

extern "C" {
__attribute__((weak)) int SDL_DrawBitmap(HSDLDC hdc, HSDLBITMAP bitmap, int x, int y, int w, int h);
}

namespace {

// A bitmap handle is the address of a record whose first field is its surface.
SDL_Surface *BitmapSurface(HSDLBITMAP bitmap) {
  return bitmap ? *reinterpret_cast<SDL_Surface *const *>(bitmap) : nullptr;
}

SDL_Color TextColor(HtmlElement *element) {
  uint32_t rgb = HtmlElementTextColor(element, 0);
  SDL_Color c;
  c.r = static_cast<Uint8>(rgb >> 16);
  c.g = static_cast<Uint8>(rgb >> 8);
  c.b = static_cast<Uint8>(rgb);
  c.unused = 255;  // alpha forced opaque
  return c;
}

SDL_Rect ClientRect(HSDLWND hwnd) {
  SDL_Rect rc{0, 0, 0, 0};
  SDL_GetClientRect(hwnd, &rc);
  return rc;
}

// Copies part of src to (x, y) in the DC's window coordinates, inside every
// clip rectangle of the DC.
void BlitToDC(HSDLDC hdc, SDL_Surface *src, SDL_Rect part, int x, int y) {
  Inner_DC *dc = reinterpret_cast<Inner_DC *>(hdc);
  if (!dc || !dc->surface || !src || part.w == 0 || part.h == 0) return;
  const int left = dc->orgx + x, top = dc->orgy + y;
  const int right = left + part.w - 1, bottom = top + part.h - 1;
  for (int i = 0; i < dc->clipnum; ++i) {
    // Clip rectangles are in window coordinates; the window's area on the
    // target bounds them as well.
    const SDL_RECT &c = dc->clips[i];
    int l = std::max({left, c.left + dc->orgx, dc->left}), t = std::max({top, c.top + dc->orgy, dc->top});
    int r = std::min({right, c.right + dc->orgx, dc->right}), b = std::min({bottom, c.bottom + dc->orgy, dc->bottom});
    if (l > r || t > b) continue;
    SDL_Rect s{static_cast<Sint16>(part.x + (l - left)), static_cast<Sint16>(part.y + (t - top)),
               static_cast<Uint16>(r - l + 1), static_cast<Uint16>(b - t + 1)};
    SDL_Rect d{static_cast<Sint16>(l), static_cast<Sint16>(t), 0, 0};
    SDL_BlitSurface(src, &s, dc->surface, &d);
  }
}

void BlitWhole(HSDLDC hdc, SDL_Surface *src, int x, int y) {
  if (src) BlitToDC(hdc, src, SDL_Rect{0, 0, static_cast<Uint16>(src->w), static_cast<Uint16>(src->h)}, x, y);
}

// The bitmap stretched to w x h at (x, y).
void DrawBitmapScaled(HSDLDC hdc, HSDLBITMAP bitmap, int x, int y, int w, int h) {
  if (!bitmap || w <= 0 || h <= 0) return;
  if (SDL_DrawBitmap) {
    SDL_DrawBitmap(hdc, bitmap, x, y, w, h);
    return;
  }
  SDL_Surface *src = BitmapSurface(bitmap);
  Inner_DC *dc = reinterpret_cast<Inner_DC *>(hdc);
  if (!src || !dc || !dc->surface) return;
  if (src->w == w && src->h == h) {
    BlitWhole(hdc, src, x, y);
    return;
  }
  SDL_Surface *same = SDL_ConvertSurface(src, dc->surface->format, SDL_SWSURFACE);
  if (!same) return;
  SDL_Surface *scaled = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, same->format->BitsPerPixel, same->format->Rmask,
                                             same->format->Gmask, same->format->Bmask, same->format->Amask);
  if (scaled && SDL_SoftStretch(same, nullptr, scaled, nullptr) == 0) BlitWhole(hdc, scaled, x, y);
  SDL_FreeSurface(scaled);
  SDL_FreeSurface(same);
}

// The element's font (or the window's) for drawing text: one open font per
// family, size, style and spacing, kept for the life of the process so the
// face is opened once and its glyph cache survives between paints. The
// records reopen by themselves if their family is reloaded.
HSDLFONT CaptionFont(HSDLWND hwnd) {
  HSDLFONT base = HtmlElementFont(HmiWidgetElement(hwnd));
  if (!base) base = SDL_GetWindowFont(hwnd);
  if (!base) return 0;
  const Inner_FONT *f = reinterpret_cast<const Inner_FONT *>(base);
  using Key = std::tuple<int, int, int, int>;
  static std::map<Key, fenestra::FontRef> fonts;
  const Key key{f->fontfamily, f->size, f->style, f->charspace};
  auto it = fonts.find(key);
  if (it == fonts.end())
    it = fonts.emplace(key, fenestra::FontRef(f->fontfamily, f->size, f->style, f->charspace)).first;
  return it->second.get();
}

// Rendered texts of the aligned captions, kept so a repaint does not render
// the same caption again: keyed by the font's face (family, size, style,
// spacing and the open slot's tag, so a reloaded family renders anew),
// colour and text; the least recently used go beyond kMaxRendered.
class RenderedTexts {
 public:
  ~RenderedTexts() {
    for (auto &e : entries_) SDL_FreeSurface(e.surface);
  }
  SDL_Surface *Get(HSDLFONT font, const char *text, SDL_Color fg) {
    Inner_FONT *f = reinterpret_cast<Inner_FONT *>(font);
    if (!SDL_FontRecordSlot(f)) return nullptr;  // opens it, so the tag below is current
    std::string key(reinterpret_cast<const char *>(f), sizeof *f);
    key.append(reinterpret_cast<const char *>(&fg), sizeof fg);
    key.append(text);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->key != key) continue;
      entries_.splice(entries_.begin(), entries_, it);  // most recent first
      return entries_.front().surface;
    }
    SDL_Surface *s = SDL_CreateTextBuffer(font, text, fg);
    if (!s) return nullptr;
    entries_.push_front(Entry{key, s});
    if (entries_.size() > kMaxRendered) {
      SDL_FreeSurface(entries_.back().surface);
      entries_.pop_back();
    }
    return s;
  }

 private:
  static constexpr size_t kMaxRendered = 128;
  struct Entry {
    std::string key;
    SDL_Surface *surface;
  };
  std::list<Entry> entries_;
};

RenderedTexts &Rendered() {
  static RenderedTexts texts;
  return texts;
}

// Start of an extent of `size` inside `room` by alignment (0 centre, 2 end, other start).
int Align(int room, int size, unsigned align) {
  if (align == 0) return (room - size) / 2;
  if (align == 2) return room - size;
  return 0;
}

// A scrolled strip: the copy at `offset` back from the start and the copy that
// re-enters behind it, along x (horizontal) or y (vertical).
void DrawRunAround(HSDLDC hdc, SDL_Surface *s, bool vertical, int along0, int across, int span) {
  int first = along0;
  for (int start : {first, first + span}) {
    if (vertical)
      BlitWhole(hdc, s, across, start);
    else
      BlitWhole(hdc, s, start, across);
  }
}

}  // namespace

PANEL_EXTERN_C PANEL_API HSDLFONT MyGetFont(HSDLWND hwnd) {
  HSDLFONT base = HtmlElementFont(HmiWidgetElement(hwnd));
  if (!base) base = SDL_GetWindowFont(hwnd);
  if (!base) return 0;
  const Inner_FONT *f = reinterpret_cast<const Inner_FONT *>(base);
  return SDL_CreateFont(f->fontfamily, f->size, f->style, f->charspace);
}

PANEL_EXTERN_C int drawAlignTextInset(HSDLWND hwnd, HtmlElement *element, HSDLDC hdc, const char *text, int hAlign,
                                      int vAlign, int inset) {
  if (!hdc || !text || !*text) return -1;
  HSDLFONT font = CaptionFont(hwnd);
  SDL_Surface *s = font ? Rendered().Get(font, text, TextColor(element)) : nullptr;
  if (s) {
    SDL_Rect rc = ClientRect(hwnd);
    const int room = std::max(0, rc.w - 2 * inset);
    BlitWhole(hdc, s, inset + Align(room, s->w, static_cast<unsigned>(hAlign)),
              Align(rc.h, s->h, static_cast<unsigned>(vAlign)));
  }
  return s ? 0 : -1;
}

PANEL_EXTERN_C PANEL_API int drawAlignText(HSDLWND hwnd, HtmlElement *element, HSDLDC hdc, const char *text,
                                           int hAlign, int vAlign) {
  return drawAlignTextInset(hwnd, element, hdc, text, hAlign, vAlign, 0);
}

PANEL_EXTERN_C PANEL_API int drawWidgetByColor(HtmlElement * /*element*/, HSDLDC hdc, HSDLWND hwnd, int /*group*/,
                                               uint32_t colour) {
  if (!hdc) return -1;
  SDL_Rect rc = ClientRect(hwnd);
  SDL_SetBrushColor(hdc, SDL_MapARGBPixelColor(colour));
  SDL_Rect box{0, 0, rc.w, rc.h};
  return SDL_FillRectEx(hdc, &box);
}

/* ---- Captions ----------------------------------------------------------------- */

PANEL_EXTERN_C PANEL_API const char *getWidgetCaptionData(HtmlElement *element, HmiCaption *caption) {
  if (!caption) return nullptr;
  HmiCaption zero{};
  *caption = zero;
  HtmlElement *param = HostGetElementByName(element, "caption");
  const char *value = param ? HostGetAttribute(param, HOST_ATTR_VALUE) : nullptr;
  if (!param || !value) return nullptr;
  uint32_t v = static_cast<uint32_t>(strtoul(value, nullptr, 16));
  caption->flags = static_cast<uint16_t>(v >> 16);
  caption->step = static_cast<uint16_t>(v & 0xFF);
  if (caption->step == 0) caption->step = 1;
  caption->speed = static_cast<uint16_t>((v >> 8) & 0xFF);
  caption->text = GetSymbolTextOrSelf(HostGetText(param), "");
  return caption->text;
}

PANEL_EXTERN_C PANEL_API void HmiCaptionRelease(HmiCaption *caption) {
  if (!caption) return;
  if (caption->textSurface) SDL_FreeSurface(caption->textSurface);
  caption->textSurface = nullptr;
  caption->bitmapText = nullptr;
}

PANEL_EXTERN_C PANEL_API int HmiCaptionPositions(int extent, int step) { return step > 0 && extent > 0 ? extent / step : 0; }

PANEL_EXTERN_C PANEL_API int HmiCaptionOffset(int extent, int textExtent, int position, int positions) {
  if (positions <= 0) return 0;
  return std::max(extent, textExtent) * position / positions;
}

PANEL_EXTERN_C PANEL_API int drawWidgetCaption(HtmlElement *element, HSDLDC hdc, HmiCaption *caption, HSDLWND hwnd,
                                               int stepAction) {
  if (!caption || !caption->text || !hdc) return -1;
  const unsigned mode = CAPTION_SCROLL_MODE(caption->flags);
  const unsigned hAlign = CAPTION_HALIGN(caption->flags), vAlign = CAPTION_VALIGN(caption->flags);
  SDL_Rect rc = ClientRect(hwnd);
  SDL_SetBKMode(hdc, SDL_BKMODE_TRANSPARENT);
  if (mode != 1 && mode != 2) return drawAlignText(hwnd, element, hdc, caption->text, static_cast<int>(hAlign), static_cast<int>(vAlign));

  const bool vertical = mode == 2;
  if (!caption->textSurface || caption->bitmapText != caption->text) {
    HmiCaptionRelease(caption);
    if (HSDLFONT font = CaptionFont(hwnd))
      caption->textSurface = SDL_CreateTextBufferExt(font, caption->text, TextColor(element), vertical ? 1 : 0);
    caption->bitmapText = caption->text;
  }
  SDL_Surface *s = caption->textSurface;
  const int extent = vertical ? rc.h : rc.w;
  const int positions = HmiCaptionPositions(extent, caption->step);
  if (s) {
    const int textExtent = vertical ? s->h : s->w;
    const int span = std::max(extent, textExtent);
    const int offset = HmiCaptionOffset(extent, textExtent, caption->position, positions);
    // Horizontal text runs right and re-enters at the left; vertical text
    // runs up and re-enters at the bottom.
    if (vertical)
      DrawRunAround(hdc, s, true, -offset, Align(rc.w, s->w, hAlign), span);
    else
      DrawRunAround(hdc, s, false, offset - span, Align(rc.h, s->h, vAlign), span);
  }
  switch (stepAction) {
    case CAPTION_STEP_ADVANCE:
      caption->position = static_cast<uint16_t>(positions > 0 ? (caption->position + 1) % positions : 0);
      break;
    case CAPTION_STEP_BACK:
      caption->position = static_cast<uint16_t>(positions <= 0 ? 0 : caption->position == 0 ? positions - 1 : caption->position - 1);
      break;
    case CAPTION_STEP_RESET:
      caption->position = 0;
      break;
    default:
      break;
  }
  return 0;
}

/* ---- Disabled overlay ---------------------------------------------------------- */

PANEL_EXTERN_C PANEL_API SDL_Rect HmiDisableIconRect(int w, int h) {
  int size = std::min(w, h) * 2 / 3;
  if (size > WIDGET_DISABLE_ICON_MAX) size = WIDGET_DISABLE_ICON_MAX;
  if (size < 0) size = 0;
  return SDL_Rect{static_cast<Sint16>(w - size - 2), static_cast<Sint16>(h - size - 2), static_cast<Uint16>(size),
                  static_cast<Uint16>(size)};
}

PANEL_EXTERN_C PANEL_API int DrawDisableIcon(HSDLWND hwnd, HSDLDC hdc, HmiAddress disAddr, int disBit,
                                             HSDLWND *iconWindow, int mode) {
  if (disAddr == 0) return 0;
  const uint32_t v = GetRegisterIntValue(disAddr, disBit);
  if (v == 0 && mode != 1) return 0;
  SDL_Rect rc = ClientRect(hwnd);
  SDL_Rect icon = HmiDisableIconRect(rc.w, rc.h);
  HSDLBITMAP image = getWidgetImage(WIDGET_DISABLE_IMAGE);
  if (mode == 1 && iconWindow) {
    if (!*iconWindow) {
      *iconWindow = SDL_CreateControl("ebstatic", "", WIDGET_DISABLE_ICON_STYLE, 0, hwnd, WIDGET_DISABLE_ICON_ID, &icon,
                                      reinterpret_cast<void *>(image));
      if (*iconWindow) SDL_SendMessage(*iconWindow, SDL_STM_SETIMAGE, image, 0);
    }
    if (*iconWindow) {
      SDL_ShowWindow(*iconWindow, v ? 1 : 2);
      return v ? 1 : 0;
    }
    // Without the static control class the icon is drawn like mode 0.
    if (v == 0) return 0;
  }
  DrawBitmapScaled(hdc, image, icon.x, icon.y, icon.w, icon.h);
  return 1;
}
