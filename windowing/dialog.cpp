// Modal dialogs: a restricted loop on the dialog window that ends when the
// dialog's end code is set, when a quit is polled, or when the dialog is
// closed underneath it.
//
// The dialog record is kept alive for the whole loop (it counts as busy), so
// closing it from its own procedure is safe; it is freed once the loop has
// returned and the outer loop is idle.
#include "windowing/window_internal.h"

using fenestra::Valid;
using fenestra::W;

namespace {

int EndCode(const Inner_Window *w) { return (w->status & SDL_WSTATUS_ENDMASK) >> 5; }

template <typename Check>
int RunModal(HSDLWND hwnd, Check check) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w)) return -1;
  w->status &= static_cast<uint8_t>(~SDL_WSTATUS_ENDMASK);
  ++w->busy;
  int result = 0;
  for (;;) {
    SDL_MSG msg{};
    const int r = SDL_GetOwnerMessage(hwnd, &msg);
    if (r == 0) {
      result = 0;
      break;
    }
    if (r > 0) {
      SDL_TranslateMessage(&msg);
      SDL_DisptachMessage(&msg);
    }
    if (EndCode(w) != 0) {
      result = EndCode(w) - 1;
      break;
    }
    if (w->status & SDL_WSTATUS_CLOSED) {  // closed without an end code
      result = 0;
      break;
    }
    if (check(hwnd)) {
      result = 0;
      break;
    }
  }
  --w->busy;
  return result;
}

}  // namespace

PANEL_EXTERN_C PANEL_API int SDL_DialogDoModal(HSDLWND hwnd) {
  return RunModal(hwnd, [](HSDLWND) { return false; });
}

PANEL_EXTERN_C PANEL_API int SDL_DialogDoCheckModal(HSDLWND hwnd, SDL_MODAL_CHECK_FUNC funccheck) {
  return RunModal(hwnd, [funccheck](HSDLWND h) { return funccheck && funccheck(h) >= 0; });
}

PANEL_EXTERN_C PANEL_API int SDL_EndDialog(HSDLWND hwnd, int type) {
  Inner_Window *w = W(hwnd);
  if (!Valid(w) || type < 0 || type > 2) return -1;
  w->status = static_cast<uint8_t>((w->status & ~SDL_WSTATUS_ENDMASK) | ((type + 1) << 5));
  return 0;
}
