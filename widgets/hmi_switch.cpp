// Switch ("hmiswitch"): shows a bit as one of two states and changes it on
// touch (toggle, momentary, set or reset), with state captions and colours,
// a separate write address, a disable address, the page script of "method"
// and an operation record. The multi-state switch ("multswitch") shares this
// procedure: a switch whose element has a state count (stateNum > 0) steps
// through those states, one without is a two-state switch.
//
// Owns the per-window record. A write that fails is reported and neither
// logged nor followed by the script.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "runtime/page_dialogs.h"
#include "runtime/panelcore.h"
#include "runtime/services/operation_records.h"
#include "widgets/bit_widgets.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/sdl_msgqueue.h"

namespace {

struct SwitchRecord {
  HmiCaption caption;          // caption record (alignment and scrolling)
  HmiAddress readAddr;         // regAddr
  int readBit;                 // bitIndex
  HmiAddress writeAddr;        // "addw", 0 none
  int writeBit;                // its bit
  HmiAddress disAddr;          // "dis_addr", 0 none
  int disBit;                  // its bit
  int draw;                    // built-in look, 0 colours
  int states;                  // 0 two-state, else 1-10
  int reverse;                 // value written for "off"
  int childtype;               // 0 toggle, 1 momentary, 2 write reverse, 3 write its negation
  int triggermode;             // 0 press, 1 release
  int opid;                    // operation id
  int isloop;                  // multi-state: wrap around
  int opmode;                  // 0 display only; multi-state 1 next, 2 previous
  int state;                   // state drawn last
  int tick;                    // caption timer fired
  uintptr_t image;             // built-in or custom image strip
  bool customImage;            // image is a custom image (released on destroy)
  int frames;                  // frames of image
  char captions[SWITCH_MAX_STATES][SWITCH_CAPTION_BYTES];  // state captions
  uint32_t colors[SWITCH_MAX_STATES];                      // state colours 0xRRGGBB
  bool multi;                  // multi-state switch
  bool pressed;                // a press of ours is under way (a leave without one is a hover)
};

int Slots(const SwitchRecord *r) { return r->states > 2 ? r->states : 2; }

void *Create(bool multi, HSDLWND /*hwnd*/, HtmlElement *element) {
  auto *r = new (std::nothrow) SwitchRecord{};
  if (!r) return nullptr;
  r->multi = multi;
  getWidgetCaptionData(element, &r->caption);
  r->readAddr = HtmlElementRegAddr(element);
  r->readBit = HtmlElementBitIndex(element);
  r->writeBit = getWidgetAddrParam(element, "addw", &r->writeAddr);
  if (r->writeAddr == r->readAddr) {
    r->writeAddr = 0;
    r->writeBit = -1;
  }
  r->disBit = getWidgetAddrParam(element, "dis_addr", &r->disAddr);
  r->draw = getWidgetIntParamValue(element, "draw");
  r->states = multi ? std::clamp(HtmlElementStateNum(element), 0, SWITCH_MAX_STATES) : 0;
  r->reverse = getreserved(element) ? 1 : 0;
  r->childtype = getWidgetIntParamValue(element, "childtype");
  r->triggermode = getWidgetIntParamValue(element, "triggermode");
  r->opid = getWidgetOperationId(element);
  r->isloop = getWidgetIntParamValue(element, "isloop");
  r->opmode = getWidgetIntParamValue(element, "opmode");
  getWidgetArrayStrText(element, "caption", &r->captions[0][0], SWITCH_CAPTION_BYTES, SWITCH_MAX_STATES);
  uint32_t colours[SWITCH_MAX_STATES] = {0};
  getWidgetArrayU32Param(element, "colors", colours, SWITCH_MAX_STATES);
  memcpy(r->colors, colours, sizeof colours);
  if (!multi) {
    // Slot 1 belongs to state 1 ("on"): the project lists "on" first.
    char t[SWITCH_CAPTION_BYTES];
    memcpy(t, r->captions[0], sizeof t);
    memcpy(r->captions[0], r->captions[1], sizeof t);
    memcpy(r->captions[1], t, sizeof t);
    std::swap(r->colors[0], r->colors[1]);
  }
  r->image = bitwidget::CustomImage(element);
  if (r->image) {
    r->customImage = true;
    r->frames = HtmlElementFrameNum(element) > 0 ? HtmlElementFrameNum(element) : Slots(r);
  } else {
    int id = 0;
    if (!multi && r->draw >= 1 && r->draw <= 8) id = 20 + r->draw;
    if (multi && r->states >= 3 && r->draw >= 1 && r->draw <= 9) id = 30 + r->draw;
    if (id) {
      r->image = getWidgetImage(id);
      r->frames = bitwidget::BuiltinFrames(id);
    }
  }
  return r;
}
void *CreateByElement(HSDLWND hwnd, HtmlElement *element) {
  return Create(HtmlElementStateNum(element) > 0, hwnd, element);
}

void Destroy(HSDLWND hwnd, void *record) {
  auto *r = static_cast<SwitchRecord *>(record);
  SDL_RemoveWinTimer(hwnd, SWITCH_TIMER_CAPTION);
  HmiCaptionRelease(&r->caption);
  if (r->customImage && r->image) UnloadWidgetCustorImage(r->image);
  delete r;
}

// getBmpInfo: the state the register shows.
int getBmpInfo(const SwitchRecord *r) {
  const uint32_t v = bitwidget::ReadBit(r->readAddr, r->readBit);
  if (!r->multi || r->states == 0) return v != static_cast<uint32_t>(r->reverse) ? 1 : 0;
  return static_cast<int>(std::min<uint32_t>(v, static_cast<uint32_t>(r->states - 1)));
}

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<SwitchRecord *>(record);
  r->state = getBmpInfo(r);
  if (r->image) {
    bitwidget::ParentBackgroundIfColoured(hdc, element);
    bitwidget::DrawStripFrame(hdc, hwnd, r->image, r->frames, r->state);
  } else if (r->draw == 0) {
    const uint32_t c = r->colors[r->state] & 0xFFFFFF;
    // Without a state colour the page under the switch is drawn whatever
    // the element's background, so the previous state's caption goes.
    if (c != 0)
      drawWidgetByColor(element, hdc, hwnd, 0, 0xFF000000u | c);
    else
      HostDrawBackground(hdc, element);
  }
  const char *text = r->captions[r->state];
  if (*text) {
    // The state's caption with the caption record's alignment and scrolling.
    r->caption.text = text;
    drawWidgetCaption(element, hdc, &r->caption, hwnd, r->tick ? CAPTION_STEP_ADVANCE : CAPTION_STEP_NONE);
    if (r->caption.speed > 0 && CAPTION_SCROLL_MODE(r->caption.flags) != 0) {
      const int period = 2000 / r->caption.speed;  // switch captions step at half the lights' rate
      SDL_SetWinTimer(hwnd, SWITCH_TIMER_CAPTION, period < 30 ? 30 : period);
    }
  }
  r->tick = 0;
  DrawDisableIcon(hwnd, hdc, r->disAddr, r->disBit, nullptr, 0);
}

int WriteState(HmiAddress addr, int bit, uint32_t value) {
  const int rc = SetRegisterIntValue(addr, bit, value);
  if (rc <= 0) fprintf(stderr, "\nError: switch: writing %u to address 0x%08X failed\n", value, addr);
  return rc;
}

// switchControlOutput: what a press, release or pointer leave does.
int switchControlOutput(HSDLWND hwnd, SwitchRecord *r, int event) {
  const bool hadPress = r->pressed;
  if (event == SWITCH_EVENT_PRESS) r->pressed = true;
  if (event != SWITCH_EVENT_PRESS) r->pressed = false;
  if (r->opmode == 0 || bitwidget::Disabled(r->disAddr, r->disBit)) return 0;
  const bool momentary = !r->multi && r->childtype == 1;
  // A mouse passing over the window on a PC sends a leave without a press:
  // a momentary switch must not write then.
  if (event == SWITCH_EVENT_LEAVE && !hadPress) return 0;
  if (!momentary && r->triggermode != event) return 0;
  const HmiAddress target = r->writeAddr ? r->writeAddr : r->readAddr;
  const int tbit = r->writeAddr ? r->writeBit : r->readBit;
  int rc = 0;
  if (r->multi && r->states > 0) {
    int s = r->writeAddr ? static_cast<int>(bitwidget::ReadBit(r->writeAddr, r->writeBit)) : getBmpInfo(r);
    if (s < 0 || s >= r->states) s = r->states - 1;
    if (r->opmode == 1) s = s + 1 < r->states ? s + 1 : (r->isloop ? 0 : r->states - 1);
    else if (r->opmode == 2) s = s > 0 ? s - 1 : (r->isloop ? r->states - 1 : 0);
    rc = WriteState(target, tbit, static_cast<uint32_t>(s));
  } else {
    const uint32_t off = static_cast<uint32_t>(r->reverse), on = off ? 0u : 1u;
    uint32_t v = off;
    switch (r->childtype) {
      case 1: v = event == SWITCH_EVENT_PRESS ? off : on; break;  // momentary
      case 0: v = bitwidget::ReadBit(target, tbit) == off ? on : off; break;
      case 2: v = off; break;
      case 3: v = on; break;
      default: return 0;
    }
    rc = WriteState(target, tbit, v);
  }
  if (rc > 0) {  // bytes written: the write happened
    if (!momentary || event == SWITCH_EVENT_RELEASE) runWidgetJavascriptFunction(HmiWidgetElement(hwnd), "method");
    if (r->opid > 0 && event != SWITCH_EVENT_LEAVE) {
      int kind = 0;
      if (event == SWITCH_EVENT_PRESS && r->triggermode == 0) kind = WIDGET_OP_PRESS;
      if (event == SWITCH_EVENT_RELEASE && r->triggermode == 1) kind = WIDGET_OP_RELEASE;
      if (kind) SaveOperationInfo(r->readAddr, GetCurrentHMIPage(), SDL_GetDlgCtrlID(hwnd), r->opid, kind);
    }
  }
  SDL_InvalidateRect(hwnd, nullptr, 0);
  return 0;
}

// Keep in step with kHmiSwitchFollowed.
int IsBound(void *record, HtmlElement * /*element*/, HmiAddress addr) {
  auto *r = static_cast<SwitchRecord *>(record);
  return addr == r->readAddr || (r->writeAddr && addr == r->writeAddr) || (r->disAddr && addr == r->disAddr);
}

SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM /*lp*/, void *record) {
  auto *r = static_cast<SwitchRecord *>(record);
  switch (msgid) {
    case SDL_MSG_MOUSE_LDOWN: return switchControlOutput(hwnd, r, SWITCH_EVENT_PRESS);
    case SDL_MSG_MOUSE_LEFTUP: return switchControlOutput(hwnd, r, SWITCH_EVENT_RELEASE);
    case SDL_MSG_MOUSE_LEAVE: return switchControlOutput(hwnd, r, SWITCH_EVENT_LEAVE);
    case SDL_MSG_TIMER:
      if (wp != SWITCH_TIMER_CAPTION) return -2;
      r->tick = 1;
      SDL_InvalidateRect(hwnd, nullptr, 0);
      return 0;
    default: return -2;
  }
}

const HmiWidgetOps kOps = {CreateByElement, Destroy, Paint, IsBound, Message};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT HmiSwitchControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterHmiSwitchControl(void) {
  return RegisterHmiWidgetClass(HMI_SWITCH_CLASS, HmiSwitchControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int HmiSwitchControlCleanup(void) { return SDL_UnRegisterWindow(HMI_SWITCH_CLASS); }

extern const HmiFollowedParam kHmiSwitchFollowed[] = {{"addw", 1, nullptr}, {"dis_addr", 1, nullptr}, {nullptr, 0, nullptr}};
