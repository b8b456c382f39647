// Static text ("hmitext") and register-chosen text ("multtext"): a text in
// "fgcolor" on an optional "bkcolor" box (plain or rounded by "drawrc", with
// its outline), aligned by "textalign" and broken into lines when wider than
// the widget; "blink" makes it flash with that period.
//
// The multi-text reads "text" as a list ("|" or ","); the value of regAddr
// (its bit when bitIndex is set) picks the item, clamped to the list.
// "fgcolor" and "bkcolor" may list one colour per item; a single colour
// serves all.
//
// Owns the per-window record.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "runtime/services/symbols.h"
#include "widgets/bit_widgets.h"
#include "widgets/display/display.h"
#include "widgets/display/display_paint.h"
#include "widgets/gauges/gauge_paint.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/sdl_msgqueue.h"

namespace {

constexpr int kMaxItems = 32;
constexpr int kItemBytes = 256;

struct TextRecord {
  bool multi = false;
  std::vector<std::string> texts;   // one (text) or the items (multi-text)
  std::vector<uint32_t> fg, bk;     // per item, or one for all
  int align = 0;                    // "textalign"
  int drawrc = 0;                   // 0 none, 1 rectangle, 2 and 3 rounded
  int blink = 0;                    // period in ms, 0 none
  bool visible = true;              // blink phase
};

std::vector<uint32_t> Colours(HtmlElement *element, const char *name) {
  uint32_t c[kMaxItems] = {0};
  const int n = getWidgetArrayU32Param(element, name, c, kMaxItems);
  return std::vector<uint32_t>(c, c + std::max(1, n));
}

void *Create(bool multi, HtmlElement *element) {
  auto *r = new (std::nothrow) TextRecord;
  if (!r) return nullptr;
  r->multi = multi;
  if (multi) {
    std::vector<char> slots(kMaxItems * kItemBytes, 0);
    const int n = getWidgetArrayStrParam(element, "text", slots.data(), kItemBytes, kMaxItems);
    for (int i = 0; i < n; ++i) r->texts.emplace_back(&slots[static_cast<size_t>(i) * kItemBytes]);
  } else {
    const char *t = getWidgetParamString(element, "text");
    if (t) r->texts.emplace_back(GetSymbolTextOrSelf(t, t));
  }
  r->fg = Colours(element, "fgcolor");
  r->bk = Colours(element, "bkcolor");
  r->align = getWidgetIntParamValue(element, "textalign");
  r->drawrc = getWidgetIntParamValue(element, "drawrc");
  r->blink = std::max(0, getblink(element));
  return r;
}
void *CreateText(HSDLWND, HtmlElement *element) { return Create(false, element); }
void *CreateMulti(HSDLWND, HtmlElement *element) { return Create(true, element); }

void Destroy(HSDLWND hwnd, void *record) {
  SDL_RemoveWinTimer(hwnd, TEXT_TIMER_BLINK);
  delete static_cast<TextRecord *>(record);
}

size_t ItemIndex(const TextRecord *r, HtmlElement *element) {
  if (!r->multi || r->texts.empty()) return 0;
  const uint32_t v = bitwidget::ReadBit(HtmlElementRegAddr(element), HtmlElementBitIndex(element));
  return std::min<size_t>(v, r->texts.size() - 1);
}

uint32_t Pick(const std::vector<uint32_t> &list, size_t i) { return list[std::min(i, list.size() - 1)]; }

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<TextRecord *>(record);
  const SDL_Rect rc = display::Client(hwnd);
  const size_t item = ItemIndex(r, element);
  const uint32_t fg = display::OpaqueArgb(Pick(r->fg, item));
  const uint32_t bk = Pick(r->bk, item);
  const int radius = r->drawrc == 2 ? rc.h / 4 : r->drawrc == 3 ? rc.h / 2 : 0;
  gauge::Backdrop(hdc, element);
  if (bk != 0) {
    display::SetBrush(hdc, display::OpaqueArgb(bk));
    if (radius > 0)
      SDL_FillRound(hdc, 0, 0, rc.w, rc.h, radius);
    else
      SDL_FillBox(hdc, 0, 0, rc.w - 1, rc.h - 1);
  }
  if (r->drawrc >= 1 && r->drawrc <= 3) {
    display::SetPen(hdc, fg, 1);
    if (radius > 0)
      SDL_DrawRound(hdc, 0, 0, rc.w, rc.h, radius);
    else
      SDL_Rectangle(hdc, 0, 0, rc.w - 1, rc.h - 1);
  }
  if (r->visible && item < r->texts.size() && !r->texts[item].empty()) {
    display::WidgetFont font(hwnd);
    const char *text = r->texts[item].c_str();
    const uint32_t rgb = fg & 0xFFFFFF;
    const SDL_Rect inner{0, 0, rc.w, rc.h};
    if (gauge::TextWidth(font.get(), text) > rc.w)
      display::DrawWrapped(hdc, font.get(), text, rgb, inner);
    else
      display::DrawLineIn(hdc, font.get(), text, rgb, inner, r->align);
  }
  if (r->blink > 0) SDL_SetWinTimer(hwnd, TEXT_TIMER_BLINK, r->blink);
}

SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM, void *record) {
  auto *r = static_cast<TextRecord *>(record);
  if (msgid != SDL_MSG_TIMER || wp != TEXT_TIMER_BLINK) return -2;
  r->visible = !r->visible;
  SDL_InvalidateRect(hwnd, nullptr, 0);
  return 0;
}

const HmiWidgetOps kTextOps = {CreateText, Destroy, Paint, nullptr, Message};
const HmiWidgetOps kMultiOps = {CreateMulti, Destroy, Paint, nullptr, Message};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT HmiTextControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kTextOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API SDL_LRESULT HmiMultTextControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kMultiOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterHmiTextControl(void) {
  return RegisterHmiWidgetClass(HMI_TEXT_CLASS, HmiTextControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int HmiTextControlCleanup(void) { return SDL_UnRegisterWindow(HMI_TEXT_CLASS); }
PANEL_EXTERN_C PANEL_API int RegisterMultTextControl(void) {
  return RegisterHmiWidgetClass(HMI_MULTTEXT_CLASS, HmiMultTextControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int HmiMultTextControlCleanup(void) { return SDL_UnRegisterWindow(HMI_MULTTEXT_CLASS); }
