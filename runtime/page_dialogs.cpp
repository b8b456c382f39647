// Page dialogs: a page shown modally over the current one, the stack of
// (notify window, page) levels that brings the previous page back when the
// dialog ends, and the dialog window's procedure.
//
// Owns the dialog stack. GUI thread only. Never keeps a dialog window past
// displayDialog's return.
//
// Invariants:
//   1. 0 <= g_dialogIndex <= DIALOG_STACK_DEPTH; a push on a full stack is
//      refused, never written over the top level.
//   2. While a dialog of page p is shown, 3X 9,800 + p holds 168; it is 0
//      again once displayDialog(p) returns.
#include "runtime/page_dialogs.h"

#include <cstdint>
#include <cstdio>

#include "runtime/panelcore.h"
#include "runtime/widget_notify.h"
#include "runtime/window_link.h"

PANEL_API HSDLWND g_DialogHwndStack[DIALOG_STACK_DEPTH];
PANEL_API int g_DialogPageIDStack[DIALOG_STACK_DEPTH];
PANEL_API int g_dialogIndex = 0;
PANEL_API HSDLWND g_hmiNotifyWindow = 0;

namespace {

// The 3X register holding the dialog state of page, or -1 outside the area.
int StateRegister(int page) {
  const int reg = DIALOG_STATE_BASE + page;
  return page >= 0 && reg < LOCAL_AREA_ELEMENTS ? reg : -1;
}

int PageOfDialog(HSDLWND dialog) {
  return static_cast<int>(reinterpret_cast<intptr_t>(SDL_GetWindowAdditionalData(dialog)));
}

}  // namespace

PANEL_EXTERN_C PANEL_API int pushNotifyWindow(HSDLWND window, int page) {
  if (g_dialogIndex >= DIALOG_STACK_DEPTH) {
    fprintf(stderr, "\nError: pushNotifyWindow>>>dialog stack full (%d levels), page %d refused\n",
            DIALOG_STACK_DEPTH, page);
    return -1;
  }
  g_DialogHwndStack[g_dialogIndex] = window;
  g_DialogPageIDStack[g_dialogIndex] = page;
  ++g_dialogIndex;
  return g_dialogIndex;
}

PANEL_EXTERN_C PANEL_API HSDLWND popNotifyWindow(void) {
  if (g_dialogIndex <= 0) return 0;
  --g_dialogIndex;
  SetCurrentHMIPage(g_DialogPageIDStack[g_dialogIndex]);
  g_hmiNotifyWindow = g_DialogHwndStack[g_dialogIndex];
  return g_hmiNotifyWindow;
}

PANEL_EXTERN_C PANEL_API int htmldialogcheck(HSDLWND dialog) {
  const int reg = StateRegister(PageOfDialog(dialog));
  if (reg < 0) return -1;
  const int v = GetLocal3X16Register(reg);
  return v == DIALOG_STATE_END_A || v == DIALOG_STATE_CLOSE || v == DIALOG_STATE_END_B ? 1 : -1;
}

PANEL_EXTERN_C PANEL_API SDL_LRESULT HtmlDialogProc(HSDLWND window, int message, SDL_WPARAM p1, SDL_LPARAM p2) {
  switch (message) {
    case SDL_MSG_CREATE: {
      g_hmiNotifyWindow = window;
      SDL_Rect rc{};
      SDL_GetClientRect(window, &rc);
      const char *path = getMainPagePath(PageOfDialog(window));
      SDL_CreateControl(DIALOG_VIEW_CLASS, path ? path : "", 0x4080000, 0, window, DIALOG_VIEW_CTRL_ID, &rc,
                        nullptr);
      return 0;
    }
    case MSG_HMI_GETVIEW:
      if (p1) *reinterpret_cast<HSDLWND *>(p1) = SDL_GetWindowByCtrlID(window, DIALOG_VIEW_CTRL_ID);
      return 0;
    case SDL_MSG_ERASEBKGND:
      return 0;
    default:
      return SDL_DefaultMainProc(window, message, p1, p2);
  }
}

PANEL_EXTERN_C PANEL_API int displayDialog(int page) {
  const int reg = StateRegister(page);
  if (reg < 0 || !panel::WindowSystemPresent()) return -1;
  if (GetLocal3X16Register(reg) == DIALOG_STATE_SHOWN) return -1;  // already shown
  if (g_dialogIndex >= DIALOG_STACK_DEPTH) {
    fprintf(stderr, "\nError: displayDialog>>>%d dialogs open already, page %d refused\n", g_dialogIndex, page);
    return -1;
  }
  SDL_Rect rc{};
  if (getMainPageRect(page, &rc) < 0) {
    fprintf(stderr, "\nError: displayDialog>>>page %d has no rectangle\n", page);
    return -1;
  }
  const int previous = SetCurrentHMIPage(page);
  pushNotifyWindow(g_hmiNotifyWindow, previous);
  // Each nested dialog goes one layer higher (the main page is on layer 0);
  // beyond the top layer they stack within it, newest on top.
  const int layer = g_dialogIndex < SDL_LAYER_COUNT ? g_dialogIndex : SDL_LAYER_COUNT - 1;
  const char *title = getMainPageTitle(page);
  HSDLWND dialog = SDL_CreateDialog(title ? title : "", HtmlDialogProc, SDL_WS_VISIBLE, layer, &rc,
                                    reinterpret_cast<void *>(static_cast<intptr_t>(page)));
  if (!dialog) {
    popNotifyWindow();
    return -1;
  }
  SetLocal3X16Register(reg, DIALOG_STATE_SHOWN);
  const int result = SDL_DialogDoCheckModal(dialog, htmldialogcheck);
  popNotifyWindow();
  SDL_DestoryWindow(dialog);
  SetLocal3X16Register(reg, 0);
  return result;
}
