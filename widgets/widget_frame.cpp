// The message frame every widget procedure shares, and the logging of
// operator actions.
//
// A family's procedure hands each message to HmiWidgetDispatch with its ops:
//   SDL_MSG_CREATE      ops->create -> private record in additional data 2
//   SDL_MSG_PAINT       hidden by safe address / user level: nothing drawn;
//                       else BeginPaint, ops->paint, EndPaint
//   SDL_MSG_ERASEBKGND  0: widgets paint their whole rectangle
//   MSG_HMI_REGCHANGED  safe address -> showBySafeAddr; bound -> invalidate
//   SDL_MSG_DESTROY     ops->destroy, record cleared, default processing
//   anything else       ops->message, else SDL_DefaultControlProc
// A widget without a record (failed create) only gets default processing.
#include "runtime/page_dialogs.h"
#include "runtime/services/operation_records.h"
#include "runtime/widget_notify.h"
#include "widgets/widget_framework.h"
#include "widgets/window_link.h"
#include "widgets/widget_params.h"

namespace {

constexpr int kNotHandled = -2;

bool IsBound(const HmiWidgetOps *ops, void *record, HtmlElement *element, HmiAddress addr) {
  if (ops->isBound) return ops->isBound(record, element, addr) != 0;
  return element && addr == HtmlElementRegAddr(element);
}

int Paint(const HmiWidgetOps *ops, HSDLWND hwnd, HtmlElement *element, void *record) {
  if (getWidgetSafeGroup(element, hwnd) == 0) return 0;
  HSDLDC hdc = SDL_BeginPaint(hwnd);
  if (!hdc) return 0;
  if (ops->paint) ops->paint(hwnd, hdc, element, record);
  SDL_EndPaint(hdc, hwnd);
  return 0;
}

}  // namespace

PANEL_EXTERN_C PANEL_API HtmlElement *HmiWidgetElement(HSDLWND hwnd) {
  return static_cast<HtmlElement *>(SDL_GetWindowAdditionalData(hwnd));
}

PANEL_EXTERN_C PANEL_API SDL_LRESULT HmiWidgetDispatch(const HmiWidgetOps *ops, HSDLWND hwnd, int msgid, SDL_WPARAM wp,
                                               SDL_LPARAM lp) {
  if (!ops) return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
  HtmlElement *element = HmiWidgetElement(hwnd);
  if (msgid == SDL_MSG_CREATE) {
    void *record = ops->create ? ops->create(hwnd, element) : nullptr;
    SDL_SetWindowAdditionalData2(hwnd, record);
    return 0;
  }
  void *record = SDL_GetWindowAdditionalData2(hwnd);
  if (!record) return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
  switch (msgid) {
    case SDL_MSG_PAINT:
      return Paint(ops, hwnd, element, record);
    case SDL_MSG_ERASEBKGND:
      return 0;
    case MSG_HMI_REGCHANGED: {
      HmiAddress addr = static_cast<HmiAddress>(wp);
      HmiAddress safe = HtmlElementSafeAddr(element);
      if (safe && addr == safe)
        showBySafeAddr(hwnd, addr);
      else if (IsBound(ops, record, element, addr))
        SDL_InvalidateRect(hwnd, nullptr, 1);
      return 0;
    }
    case SDL_MSG_DESTROY:
      SDL_SetWindowAdditionalData2(hwnd, nullptr);
      if (ops->destroy) ops->destroy(hwnd, record);
      return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
    default:
      break;
  }
  if (ops->message) {
    SDL_LRESULT r = ops->message(hwnd, msgid, wp, lp, record);
    if (r != kNotHandled) return r;
  }
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
}

PANEL_EXTERN_C PANEL_API int saveCtrlOperationInfo(int msg, int ctrlId, HtmlElement *widget) {
  int kind = msg == SDL_MSG_MOUSE_LDOWN ? WIDGET_OP_PRESS : msg == SDL_MSG_MOUSE_LEFTUP ? WIDGET_OP_RELEASE : 0;
  if (!kind) return -1;
  int opid = getWidgetOperationId(widget);
  if (opid <= 0) return -1;
  return SaveOperationInfo(HtmlElementRegAddr(widget), GetCurrentHMIPage(), ctrlId, opid, kind);
}
