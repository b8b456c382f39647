// Indicator light ("indlight"): shows one bit (or a whole value compared
// with 0) of a register, optionally inverted and blinking while on, as a
// built-in image, a custom image strip or a colour of a colour group, with a
// scrolling caption on top. The multi-state light ("multindlight") shares
// this procedure: a light whose element has a state count (stateNum > 0)
// shows the register value as one of those states, one without shows a bit.
//
// Owns the per-window record. Never writes a register.
#include <new>

#include "runtime/page_dialogs.h"
#include "runtime/panelcore.h"
#include "widgets/bit_widgets.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/sdl_msgqueue.h"

namespace {

constexpr unsigned kBlinkTick = 0x01;    // blink timer fired, not yet painted
constexpr unsigned kCaptionTick = 0x02;  // caption timer fired, not yet painted

struct IndicatorRecord {
  HmiCaption caption;     // scrolling caption
  int16_t draw;           // built-in look: 0-8 images, above 8 colour groups
  int blinkPeriod;        // blink half-period in units of 100 ms (2 x "blink"), 0 none
  int blinkPhase;         // 1 lit, 0 dark while blinking
  unsigned flags;         // kBlinkTick, kCaptionTick
  uintptr_t customImage;  // custom image strip, 0 none
  bool multi;             // multi-state light
  int reverse;            // non-zero inverts the bit (two-state)
};

void *Create(bool multi, HSDLWND /*hwnd*/, HtmlElement *element) {
  auto *r = new (std::nothrow) IndicatorRecord{};
  if (!r) return nullptr;
  getWidgetCaptionData(element, &r->caption);
  r->draw = static_cast<int16_t>(getWidgetDrawMode(element));
  r->blinkPeriod = 2 * getblink(element);
  if (r->blinkPeriod < 0) r->blinkPeriod = 0;
  r->blinkPhase = 1;
  r->customImage = bitwidget::CustomImage(element);
  r->multi = multi;
  r->reverse = getreserved(element);
  return r;
}
void *CreateByElement(HSDLWND hwnd, HtmlElement *element) {
  return Create(HtmlElementStateNum(element) > 0, hwnd, element);
}

void Destroy(HSDLWND hwnd, void *record) {
  auto *r = static_cast<IndicatorRecord *>(record);
  SDL_RemoveWinTimer(hwnd, INDLIGHT_TIMER_BLINK);
  SDL_RemoveWinTimer(hwnd, INDLIGHT_TIMER_CAPTION);
  HmiCaptionRelease(&r->caption);
  if (r->customImage) UnloadWidgetCustorImage(r->customImage);
  delete r;
}

// The state shown now, stepping the blink phase when its tick is pending.
int DisplayedState(HSDLWND hwnd, HtmlElement *element, IndicatorRecord *r) {
  const HmiAddress addr = HtmlElementRegAddr(element);
  if (r->multi) {
    const int states = HtmlElementStateNum(element);
    const uint32_t v = bitwidget::ReadBit(addr, -1);
    return states > 0 && v < static_cast<uint32_t>(states) ? static_cast<int>(v) : 0;
  }
  int state = bitwidget::ReadBit(addr, HtmlElementBitIndex(element)) != 0 ? 1 : 0;
  if (r->reverse) state = !state;
  if (r->blinkPeriod > 0 && state) {
    if (r->flags & kBlinkTick) {
      r->blinkPhase = !r->blinkPhase;
      r->flags &= ~kBlinkTick;
      SDL_SetWinTimer(hwnd, INDLIGHT_TIMER_BLINK, r->blinkPeriod * 100);
    } else if (!(r->flags & kCaptionTick)) {
      SDL_SetWinTimer(hwnd, INDLIGHT_TIMER_BLINK, r->blinkPeriod * 100);
    }
    state = r->blinkPhase;
  } else {
    r->blinkPhase = 1;
    r->flags &= ~kBlinkTick;
  }
  return state;
}

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<IndicatorRecord *>(record);
  const int state = DisplayedState(hwnd, element, r);
  if (r->customImage) {
    int frames = HtmlElementFrameNum(element);
    if (frames <= 0) frames = r->multi ? HtmlElementStateNum(element) + 1 : 2;
    HostDrawBackground(hdc, element);
    bitwidget::DrawStripFrame(hdc, hwnd, r->customImage, frames, state);
  } else if (r->draw >= 0 && r->draw <= 8) {
    const int id = (r->multi ? 11 : 1) + r->draw;
    HostDrawBackground(hdc, element);
    bitwidget::DrawStripFrame(hdc, hwnd, getWidgetImage(id), bitwidget::BuiltinFrames(id), state);
  } else {
    const int group = (r->multi ? 28 : 19) + (r->draw % 8);
    drawWidgetByColor(element, hdc, hwnd, group, getWidgetGroupColor(group, state));
  }
  if (r->caption.text) {
    const bool tick = (r->flags & kCaptionTick) != 0;
    r->flags &= ~kCaptionTick;
    drawWidgetCaption(element, hdc, &r->caption, hwnd, tick ? CAPTION_STEP_ADVANCE : CAPTION_STEP_NONE);
    if (r->caption.speed > 0 && CAPTION_SCROLL_MODE(r->caption.flags) != 0) {
      int period = 1000 / r->caption.speed;  // indicator captions: 1000 / speed ms
      SDL_SetWinTimer(hwnd, INDLIGHT_TIMER_CAPTION, period < 30 ? 30 : period);
    }
  }
}

SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM /*lp*/, void *record) {
  auto *r = static_cast<IndicatorRecord *>(record);
  if (msgid != SDL_MSG_TIMER) return -2;
  if (wp == INDLIGHT_TIMER_BLINK) r->flags |= kBlinkTick;
  else if (wp == INDLIGHT_TIMER_CAPTION) r->flags |= kCaptionTick;
  else return -2;
  SDL_InvalidateRect(hwnd, nullptr, 0);
  return 0;
}

const HmiWidgetOps kOps = {CreateByElement, Destroy, Paint, nullptr, Message};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT IndlightControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterIndlightControl(void) {
  return RegisterHmiWidgetClass(HMI_INDLIGHT_CLASS, IndlightControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int IndlightControlCleanup(void) { return SDL_UnRegisterWindow(HMI_INDLIGHT_CLASS); }
