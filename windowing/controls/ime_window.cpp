// "ebimectrl": the prompt line of the input method. Hosts one engine per
// window, feeds it the characters it receives and sends what the engine
// composes to the target window; paints the method's name, the typed keys
// and the candidates.
//
// Owns its record (additional data 2) and the engine's table reference.
// The target is process-wide, as the input method serves one focused window
// at a time.
#include <memory>
#include <new>
#include <string>

#include "runtime/platform/seams.h"
#include "windowing/controls/control_internal.h"
#include "windowing/controls/control_pixel.h"
#include "windowing/controls/ime_target_internal.h"
#include "windowing/controls/sdl_ime.h"
#include "windowing/sdl_msgqueue.h"

namespace {

// The target window shared by every input-method window in the process; 0 means none. While it is
// 0, the writers below return -1 and passed-through characters and keys are dropped. It changes
// only through SetTarget.
HSDLWND sg_hTargetWnd = 0;

// The output is declared before the engine, so it is built first and the engine is handed the
// address of a member that already exists. The method starts as Wubi, matching what creation
// loads.
struct IMECTRLDATA {
  fenestra::ime::TargetOutput output;
  fenestra::ime::HzEngine engine{&output};
  int method = SDL_IME_WUBI;
};

// Null before creation stores the record and after destruction clears it.
IMECTRLDATA *Rec(HSDLWND hwnd) { return static_cast<IMECTRLDATA *>(SDL_GetWindowAdditionalData2(hwnd)); }


// English turns hanzi off and drops any composition but keeps the loaded table. Pinyin loads the
// pinyin table, and any other value loads the Wubi table. The table is read from disk again on
// each call, and a failed load hands a null table to the engine.
void SetMethod(HSDLWND hwnd, IMECTRLDATA *rec, int method) {
  rec->method = method;
  if (method == SDL_IME_ENGLISH) {
    rec->engine.hanzi = false;
    rec->engine.ClearComposition();
  } else {
    rec->engine.hanzi = true;
    rec->engine.SetTable(
        fenestra::ime::LoadRootedTable(method == SDL_IME_PINYIN ? SDL_IME_PINYIN_TABLE : SDL_IME_WUBI_TABLE));
  }
  SDL_InvalidateRect(hwnd, nullptr, TRUE);
}

// Paints white with a grey frame, then draws the engine's prompt, converted from GB bytes to UTF-8
// into a 1024-byte buffer.
int OnPaint(HSDLWND hwnd, IMECTRLDATA *rec) {
  HSDLDC hdc = SDL_BeginPaint(hwnd);
  if (!hdc) return 0;
  SDL_Rect rc{};
  SDL_GetClientRect(hwnd, &rc);
  fenestra::ControlFill(hdc, rc.x, rc.y, rc.x + rc.w - 1, rc.y + rc.h - 1, fenestra::PixelOfArgb(hdc, 0xFFFFFFFFu));
  fenestra::ControlOutline(hdc, rc.x, rc.y, rc.x + rc.w - 1, rc.y + rc.h - 1, fenestra::PixelOfArgb(hdc, 0xFF808080u));
  const std::string gb = rec->engine.Prompt(true);
  char utf8[1024];
  _SDLT(utf8, sizeof utf8, gb.c_str());
  fenestra::ControlText(hdc, hwnd, rc.x + 2, rc.y + 2, utf8, fenestra::PixelOfArgb(hdc, 0xFF000000u));
  SDL_EndPaint(hdc, hwnd);
  return 0;
}

}  // namespace

namespace fenestra::ime {
// A path beginning with "/" is rooted and any other is passed as given. A null path becomes an
// empty string for the loader and is printed as "(none)".
std::shared_ptr<const HzTable> LoadRootedTable(const char *path) {
  std::string err;
  // Absolute paths lie under the root, like every fixed path.
  auto t = LoadHzTable(path && path[0] == '/' ? panel::RootedPath(path) : std::string(path ? path : ""), &err);
  if (!t) fprintf(stderr, "\nWarning: input method table %s not loaded: %s\n", path ? path : "(none)", err.c_str());
  return t;
}
void SetTarget(HSDLWND target) { sg_hTargetWnd = target; }
}  // namespace fenestra::ime

PANEL_EXTERN_C PANEL_API HSDLWND SDL_GetIMETarget(void) { return sg_hTargetWnd; }

// In double-byte mode each pair is packed low byte first, so bytes B0 A1 become the character
// 0xA1B0. An odd last byte is sent alone. Every character is sent as its own message.
PANEL_EXTERN_C PANEL_API int __mg_ime_writemsg(const char *buffer, int len, SDL_LPARAM lParam, int bDByte) {
  if (!buffer || len <= 0 || !sg_hTargetWnd) return -1;
  const auto *b = reinterpret_cast<const unsigned char *>(buffer);
  for (int i = 0; i < len;) {
    SDL_WPARAM wp = b[i];
    if (bDByte && i + 1 < len) {
      wp |= static_cast<SDL_WPARAM>(b[i + 1]) << 8;
      i += 2;
    } else {
      ++i;
    }
    SDL_SendMessage(sg_hTargetWnd, SDL_MSG_CHAR, wp, lParam);
  }
  return 0;
}

// Backspace (8) and delete (127) both become virtual key 8. Tab and escape are sent as virtual
// keys of their own codes, and every other byte as a character. A key is sent twice: first with
// the high flag bit set, then with 0.
PANEL_EXTERN_C PANEL_API int __mg_ime_outchar(unsigned char c, SDL_LPARAM lParam) {
  if (!sg_hTargetWnd) return -1;
  int key = -1;
  if (c == 8 || c == 127) key = 8;
  if (c == 9 || c == 27) key = c;
  if (key < 0) {
    SDL_SendMessage(sg_hTargetWnd, SDL_MSG_CHAR, c, lParam);
    return 0;
  }
  SDL_SendVirtualKey(sg_hTargetWnd, key, 0x80000000UL);
  SDL_SendVirtualKey(sg_hTargetWnd, key, 0);
  return 0;
}

PANEL_EXTERN_C PANEL_API SDL_LRESULT EBImeControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  IMECTRLDATA *rec = Rec(hwnd);
  // Before creation and after destruction there is no record, so everything except creation goes
  // to the default handler.
  if (!rec && msgid != SDL_MSG_CREATE) return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
  switch (msgid) {
    case SDL_MSG_CREATE: {
      // A failed allocation returns -1 and the window is not created. A new window starts with the
      // Wubi method.
      auto *r = new (std::nothrow) IMECTRLDATA;
      if (!r) return -1;
      SDL_SetWindowAdditionalData2(hwnd, r);
      SetMethod(hwnd, r, SDL_IME_WUBI);
      return 0;
    }
    // Falls through to the default handler after the record is freed.
    case SDL_MSG_DESTROY:
      delete rec;
      SDL_SetWindowAdditionalData2(hwnd, nullptr);
      break;
    case SDL_MSG_PAINT:
      return OnPaint(hwnd, rec);
    case SDL_MSG_ERASEBKGND:
      return 0;
    case SDL_MSG_WANTKEY:
      return 0;
    case SDL_MSG_IME_SETTARGET:
      // Its own window is refused as target, because its characters would come back to this
      // handler and be fed to the engine again.
      if (static_cast<HSDLWND>(wp) != hwnd) fenestra::ime::SetTarget(static_cast<HSDLWND>(wp));
      return 0;
    case SDL_MSG_IME_SETMETHOD:
      // Method numbers above English are ignored.
      if (wp <= SDL_IME_ENGLISH) SetMethod(hwnd, rec, static_cast<int>(wp));
      return 0;
    case SDL_MSG_CHAR:
      // Two-byte characters, Tab, line feed and Return go straight through.
      if (wp > 0xFF || wp == 9 || wp == 10 || wp == 13) {
        if (sg_hTargetWnd) SDL_SendMessage(sg_hTargetWnd, SDL_MSG_CHAR, wp, lp);
        return 0;
      }
      // Every other byte goes to the engine, and the prompt is repainted only when Filter reports
      // a change.
      if (rec->engine.Filter(static_cast<unsigned char>(wp))) SDL_InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case SDL_MSG_KEY_DOWN:
    case SDL_MSG_KEY_UP:
      // Only Return, Tab and key codes above 282 reach the target, under their original message
      // id. All other key messages are swallowed.
      if ((wp == 13 || wp == 9 || wp > 282) && sg_hTargetWnd) SDL_SendMessage(sg_hTargetWnd, msgid, wp, lp);
      return 0;
    default:
      break;
  }
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
}
