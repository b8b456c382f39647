// Push button ("hmibutton"): on press or release (its trigger mode) writes a
// preset value to the notify address, sends its function key, beeps, logs an
// operation record and runs the page script of "method"; draws a two-frame
// image and its aligned text.
//
// Owns the per-window record. A failed write is reported on standard error
// and is neither logged, beeped nor followed by the script: the operator and
// the record never see a write that did not happen.
#include <cstdio>
#include <new>

#include "runtime/page_dialogs.h"
#include "runtime/panelcore.h"
#include "runtime/services/symbols.h"
#include "runtime/widget_notify.h"
#include "widgets/bit_widgets.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/sdl_msgqueue.h"

namespace {

constexpr int kTextMargin = 3;  // left or right aligned captions keep this far from the edge

struct ButtonRecord {
  uintptr_t image;        // built-in or custom image strip
  HmiAddress addr;        // regAddr (function key address)
  HmiAddress disAddr;     // "dis_addr", 0 none
  HmiAddress notifyAddr;  // "notifyAddr", 0 none
  double setvalue;        // "setvalue"
  int beep;               // beep 30 ms when it acts
  int disBit;             // bit of disAddr
  int notifyBit;          // bit of notifyAddr
  int noIcon;             // draw text only
  int textAlign;          // 0 left, 1 centre, 2 right
  const char *caption;    // button text (host or symbol table)
  int draw;               // built-in look 1-12
  int funckey;            // function key number
  int opid;               // operation id
  int triggermode;        // 0 press, 1 release
  int pressed;            // 0/1
  bool customImage;       // image is a custom image
  int frames;             // frames of image
};

void *Create(HSDLWND /*hwnd*/, HtmlElement *element) {
  auto *r = new (std::nothrow) ButtonRecord{};
  if (!r) return nullptr;
  r->addr = HtmlElementRegAddr(element);
  r->disBit = getWidgetAddrParam(element, "dis_addr", &r->disAddr);
  r->notifyBit = getWidgetAddrParam(element, "notifyAddr", &r->notifyAddr);
  const char *sv = getWidgetParamString(element, "setvalue");
  r->setvalue = sv ? atof(sv) : 0.0;
  r->beep = getWidgetIntParamValue(element, "beep");
  r->noIcon = getWidgetIntParamValue(element, "no_icon");
  r->textAlign = getWidgetIntParamValue(element, "text_align");
  HtmlElement *cap = HostGetElementByName(element, "caption");
  const char *text = cap ? HostGetText(cap) : nullptr;
  if (!text && cap) text = HostGetAttribute(cap, HOST_ATTR_VALUE);
  r->caption = text ? GetSymbolTextOrSelf(text, "") : nullptr;
  r->draw = getWidgetIntParamValue(element, "draw");
  r->funckey = getWidgetIntParamValue(element, "funckey");
  r->opid = getWidgetOperationId(element);
  r->triggermode = getWidgetIntParamValue(element, "triggermode");
  r->image = bitwidget::CustomImage(element);
  if (r->image) {
    r->customImage = true;
    r->frames = HtmlElementFrameNum(element);
  } else if (r->draw >= 1 && r->draw <= 12) {
    r->image = getWidgetImage(110 + r->draw);
    r->frames = bitwidget::BuiltinFrames(110 + r->draw);
  }
  return r;
}

void Destroy(HSDLWND /*hwnd*/, void *record) {
  auto *r = static_cast<ButtonRecord *>(record);
  if (r->customImage && r->image) UnloadWidgetCustorImage(r->image);
  delete r;
}

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<ButtonRecord *>(record);
  if (!r->noIcon && r->image) {
    bitwidget::ParentBackgroundIfColoured(hdc, element);
    bitwidget::DrawStripFrame(hdc, hwnd, r->image, r->frames, r->pressed);
  } else {
    // Text only: the element's background colour, else the page under the
    // button, so old text never stays behind.
    if (HtmlElementHasBackground(element))
      drawWidgetByColor(element, hdc, hwnd, 0, 0xFF000000u | HtmlElementBkColor(element, 0));
    else
      HostDrawBackground(hdc, element);
  }
  if (r->caption && *r->caption) {
    // text_align 0 left and 2 right, 3 px in from the edge; anything else
    // centred; always vertically centred.
    const int h = r->textAlign == 0 ? 1 : r->textAlign == 2 ? 2 : 0;
    drawAlignTextInset(hwnd, element, hdc, r->caption, h, 0, kTextMargin);
  }
  DrawDisableIcon(hwnd, hdc, r->disAddr, r->disBit, nullptr, 0);
}

// The actions of the trigger edge: the write first, then what reports it.
void Act(HSDLWND hwnd, ButtonRecord *r, int msgid) {
  if (r->notifyAddr) {
    if (SetRegisterRealValue(r->notifyAddr, r->notifyBit, r->setvalue) <= 0) {  // bytes written
      fprintf(stderr, "\nError: HMIButton: writing %g to address 0x%08X failed\n", r->setvalue, r->notifyAddr);
      return;
    }
  }
  if (r->beep) playBeepByThread(30);
  saveCtrlOperationInfo(msgid, SDL_GetDlgCtrlID(hwnd), HmiWidgetElement(hwnd));
  runWidgetJavascriptFunction(HmiWidgetElement(hwnd), "method");
}

SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM /*wp*/, SDL_LPARAM /*lp*/, void *record) {
  auto *r = static_cast<ButtonRecord *>(record);
  switch (msgid) {
    case SDL_MSG_MOUSE_LDOWN:
    case SDL_MSG_MOUSE_LEFTUP: {
      const bool press = msgid == SDL_MSG_MOUSE_LDOWN;
      if (press && bitwidget::Disabled(r->disAddr, r->disBit)) return 0;
      if (!press && !r->pressed) return 0;  // released without a press of ours
      r->pressed = press ? 1 : 0;
      fprintf(stderr, press ? "HMIButton SDL_MSG_MOUSE_LDOWN funckey=%d\n" : "HMIButton SDL_MSG_MOUSE_LEFTUP funckey=%d\n",
              r->funckey);
      if (r->addr && r->funckey) SendAddrFunctionKey(hwnd, r->addr, r->funckey, press ? 1 : 0);
      if (r->triggermode == (press ? 0 : 1)) Act(hwnd, r, msgid);
      SDL_InvalidateRect(hwnd, nullptr, 0);
      return 0;
    }
    case SDL_MSG_MOUSE_LEAVE:
      r->pressed = 0;
      SDL_InvalidateRect(hwnd, nullptr, 0);
      return 0;
    default:
      return -2;
  }
}

// Keep in step with kHmiButtonFollowed.
int IsBound(void *record, HtmlElement *element, HmiAddress addr) {
  auto *r = static_cast<ButtonRecord *>(record);
  return addr == HtmlElementRegAddr(element) || (r->disAddr && addr == r->disAddr);
}

const HmiWidgetOps kOps = {Create, Destroy, Paint, IsBound, Message};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT HmiButtonControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  if (msgid == MSG_HMI_REGCHANGED && wp == 0) return -1;  // no address: nothing of ours changed
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterHmiButtonControl(void) {
  return RegisterHmiWidgetClass(HMI_BUTTON_CLASS, HmiButtonControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int HmiButtonControlCleanup(void) { return SDL_UnRegisterWindow(HMI_BUTTON_CLASS); }

extern const HmiFollowedParam kHmiButtonFollowed[] = {{"dis_addr", 1, nullptr}, {nullptr, 0, nullptr}};
