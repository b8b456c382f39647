// The keypad window: one at a time, placed beside its owner widget, sending
// virtual keys to the owner (or to its pinyin prompt window when the layout
// drives the input method).
//
// Each keypad window owns its layout (its additional data): the window's
// destruction releases it, however and whenever the window goes (closed by a
// widget, deferred while one of its procedures runs, or with its owner).
// The library-wide state names only the open window, its owner and its
// pinyin prompt, and is cleared when that window goes.
#include <cstdio>

#include "widgets/input/soft_keypad.h"
#include "windowing/controls/sdl_ime.h"
#include "windowing/sdl_dc.h"
#include "windowing/sdl_draw.h"
#include "windowing/sdl_font.h"
#include "windowing/sdl_msgqueue.h"

namespace {

// HMIDisplaySoftKeypad closes any open keypad, loads the layout, places it with calcskbrect and
// creates the window with the layout attached. EBKeyBoardProc paints the keys, turns presses and
// releases into virtual keys through HmiKeypadKeyEvent, and sends Escape to the owner when the
// pointer leaves. Sending a key can lead the owner to close the keypad, which destroys the window
// and its layout. For that reason every step after a send checks that g_keypad.wnd is still this
// window before touching the layout. kImeId is the control id given to the pinyin prompt window.
constexpr int kImeId = 0x3F01;

struct KeypadState {
  HSDLWND wnd = 0;
  HSDLWND owner = 0;
  HSDLWND ime = 0;
  bool closing = false;
};
// The only instance; it is reset to its defaults whenever the open keypad goes.
KeypadState g_keypad;

// The layout is the pointer passed as creation data in HMIDisplaySoftKeypad; it is null after the
// destroy handler clears it.
HmiKeypadLayout *KbOf(HSDLWND hwnd) { return static_cast<HmiKeypadLayout *>(SDL_GetWindowAdditionalData(hwnd)); }

// With a prompt window, keys pass through the input method before reaching the owner.
HSDLWND Target() { return g_keypad.ime ? g_keypad.ime : g_keypad.owner; }

// The fill and the outline both use inclusive corners; empty rectangles draw nothing.
void Box(HSDLDC hdc, const SDL_Rect &r, uint32_t fill, uint32_t edge) {
  if (r.w == 0 || r.h == 0) return;
  SDL_Color c{static_cast<Uint8>(fill >> 16), static_cast<Uint8>(fill >> 8), static_cast<Uint8>(fill), 0};
  SDL_SetBrushColor(hdc, c);
  SDL_FillBox(hdc, r.x, r.y, r.x + r.w - 1, r.y + r.h - 1);
  SDL_Color e{static_cast<Uint8>(edge >> 16), static_cast<Uint8>(edge >> 8), static_cast<Uint8>(edge), 0};
  SDL_SetPenColor(hdc, e);
  SDL_Rectangle(hdc, r.x, r.y, r.x + r.w - 1, r.y + r.h - 1);
}

// Codes 33 to 126 are shown as their character in buf; codes without a name show an empty label.
const char *KeyLabel(int code, char *buf, size_t n) {
  switch (code) {
    case 8: return "<-";
    case 12: return "CLR";
    case 13: return "Enter";
    case 27: return "Esc";
    case 32: return "Space";
    case 127: return "Del";
    case HMI_KEY_CAPS: return "Caps";
    case HMI_KEY_SHIFT: return "Shift";
    case HMI_KEY_LEFT: return "<";
    case HMI_KEY_RIGHT: return ">";
    default:
      if (code > 32 && code < 127) {
        snprintf(buf, n, "%c", code);
        return buf;
      }
      return "";
  }
}

// With a background image, the image carries the key faces and only down or latched keys get an
// overlay. Otherwise each key is drawn as a box with its label.
void Paint(HSDLWND hwnd) {
  HSDLDC hdc = SDL_BeginPaint(hwnd);
  if (!hdc) return;
  HmiKeypadLayout *kb = KbOf(hwnd);
  if (kb) {
    if (kb->bkimg) {
      SDL_DrawBitmap(hdc, kb->bkimg, 0, 0, kb->width, kb->height);
    } else {
      SDL_Rect all{0, 0, static_cast<Uint16>(kb->width), static_cast<Uint16>(kb->height)};
      Box(hdc, all, 0xFFD8D8D8u, 0xFF404040u);
    }
    SDL_SetFGColor(hdc, SDL_Color{0, 0, 0, 0});
    SDL_SetBKMode(hdc, SDL_BKMODE_TRANSPARENT);
    for (int i = 0; i < kb->num; ++i) {
      const HmiKeypadKey &k = kb->keys[i];
      const bool latched = (i == kb->capsIndex && kb->capsOn) || (i == kb->shiftIndex && kb->shiftOn);
      const bool down = k.pressed || latched;
      if (kb->bkimg) {
        if (down) Box(hdc, k.rc, 0xFF3060C0u, 0xFF3060C0u);
        continue;
      }
      Box(hdc, k.rc, down ? 0xFF3060C0u : 0xFFF8F8F8u, 0xFF606060u);
      char buf[8];
      // The same code choice as HmiKeypadKeyEvent, so the label matches what the key sends.
      const int code = kb->capsOn && kb->capswitch ? k.code2 : k.code;
      SDL_Rect box = k.rc;
      SDL_DrawTextEx(hdc, &box, 0, KeyLabel(code, buf, sizeof buf), -1);  // centred on the key
    }
  }
  SDL_EndPaint(hdc, hwnd);
}

void RepaintKey(HSDLWND hwnd, const HmiKeypadKey &k) { SDL_InvalidateRect(hwnd, &k.rc, TRUE); }

// Nothing is sent when HmiKeypadKeyEvent returns 0, as for caps, shift and the input-method key.
void Send(HmiKeypadLayout *kb, int index, int press) {
  int code = 0;
  uint32_t state = 0;
  if (HmiKeypadKeyEvent(kb, index, press, &code, &state)) SDL_SendVirtualKey(Target(), code, state);
}

// Sends a release for every key still marked pressed except the one given; latch keys are never
// marked pressed.
void ReleasePressed(HSDLWND hwnd, HmiKeypadLayout *kb, int except) {
  for (int j = 0; kb && j < kb->num; ++j) {
    if (j == except || !kb->keys[j].pressed || j == kb->capsIndex || j == kb->shiftIndex) continue;
    Send(kb, j, 0);
    // Once the keypad is closed, kb has been freed, so the loop must not continue.
    if (g_keypad.wnd != hwnd) return;  // the key closed the keypad
    RepaintKey(hwnd, kb->keys[j]);
  }
}

// The hit test works in window coordinates, so the point is converted from screen coordinates
// first. Other keys are released before the press, so at most one key is down.
void OnPress(HSDLWND hwnd, int x, int y) {
  HmiKeypadLayout *kb = KbOf(hwnd);
  SDL_ScreenToWindow(hwnd, &x, &y);
  const int i = HmiKeypadHitTest(kb, x, y);
  if (i < 0) return;
  ReleasePressed(hwnd, kb, i);
  if (g_keypad.wnd != hwnd) return;
  const HmiKeypadKey &k = kb->keys[i];
  const bool hzSwitch = kb->hzinput && k.code == kb->hzswkey;
  Send(kb, i, 1);
  if (g_keypad.wnd != hwnd) return;
  // The press has just cycled hzMode, and the prompt window is given the new mode.
  if (hzSwitch && g_keypad.ime) SDL_SendMessage(g_keypad.ime, SDL_MSG_IME_SETMETHOD, static_cast<SDL_WPARAM>(kb->hzMode), 0);
  // With capswitch, every label changes with caps, so the whole keypad is repainted.
  if (i == kb->capsIndex && kb->capswitch)
    SDL_InvalidateRect(hwnd, nullptr, TRUE);
  else
    RepaintKey(hwnd, k);
}

// A release that ends a latched shift repaints the shift key to drop its highlight.
void OnRelease(HSDLWND hwnd) {
  HmiKeypadLayout *kb = KbOf(hwnd);
  const bool shiftWas = kb && kb->shiftOn;
  ReleasePressed(hwnd, kb, -1);
  if (g_keypad.wnd == hwnd && shiftWas && !kb->shiftOn && kb->shiftIndex >= 0) RepaintKey(hwnd, kb->keys[kb->shiftIndex]);
}

}  // namespace

PANEL_EXTERN_C PANEL_API HSDLWND HMIGetSoftKeypad(void) { return g_keypad.wnd; }
// The owner is returned only while a keypad window is open.
PANEL_EXTERN_C PANEL_API HSDLWND HMIGetSoftKeypadOwner(void) { return g_keypad.wnd ? g_keypad.owner : 0; }

PANEL_EXTERN_C PANEL_API SDL_LRESULT EBKeyBoardProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  switch (msgid) {
    // The layout is already attached here, and g_keypad.owner is already set, so the prompt can be
    // aimed at the owner. Negative prompt sizes become 0.
    case SDL_MSG_CREATE: {
      HmiKeypadLayout *kb = KbOf(hwnd);
      if (kb && kb->hzinput) {
        SDL_Rect rc{static_cast<Sint16>(kb->hzrc[0]), static_cast<Sint16>(kb->hzrc[1]),
                    static_cast<Uint16>(kb->hzrc[2] > 0 ? kb->hzrc[2] : 0),
                    static_cast<Uint16>(kb->hzrc[3] > 0 ? kb->hzrc[3] : 0)};
        g_keypad.ime = SDL_CreateControl(SDL_IMECTRL_CLASS, "", SDL_WS_VISIBLE, 0, hwnd, kImeId, &rc, nullptr);
        if (!g_keypad.ime)
          fprintf(stderr, "\nWarning: soft keypad: no \"%s\" window (standard controls not registered?); "
                          "keys go to the widget unconverted\n", SDL_IMECTRL_CLASS);
        if (g_keypad.ime) SDL_SendMessage(g_keypad.ime, SDL_MSG_IME_SETTARGET, g_keypad.owner, 0);
      }
      return 0;
    }
    // The layout is released and the data pointer cleared, so KbOf returns null afterwards. The
    // global state is cleared only when this is the open keypad.
    case SDL_MSG_DESTROY:
      releaseKBData(KbOf(hwnd));
      SDL_SetWindowAdditionalData(hwnd, nullptr);
      if (g_keypad.wnd == hwnd) g_keypad = KeypadState{};
      break;
    case SDL_MSG_PAINT:
      Paint(hwnd);
      return 0;
    case SDL_MSG_ERASEBKGND:
      return 0;
    case SDL_MSG_WANTKEY:
      return 0;  // the owner widget keeps the focus
    case SDL_MSG_MOUSE_LDOWN:
      // wp carries x in its high 16 bits and y in its low 16: 0x00640032 is x 100, y 50.
      if (g_keypad.wnd == hwnd) OnPress(hwnd, static_cast<int>((wp >> 16) & 0xFFFF), static_cast<int>(wp & 0xFFFF));
      return 0;
    case SDL_MSG_MOUSE_LEFTUP:
      if (g_keypad.wnd == hwnd) OnRelease(hwnd);
      return 0;
    case SDL_MSG_MOUSE_LEAVE:
      // Leaving the keypad ends the edit: Escape to the owner, which closes it.
      // (Moving onto the keypad's own prompt window is not leaving it.)
      if (g_keypad.wnd == hwnd && !g_keypad.closing && g_keypad.owner &&
          !(g_keypad.ime && static_cast<HSDLWND>(lp) == g_keypad.ime)) {
        // Copied because the Escape can close the keypad and reset g_keypad. The release state is
        // sent first, then the press.
        const HSDLWND owner = g_keypad.owner;
        SDL_SendVirtualKey(owner, HMI_KEY_ESCAPE, 0);
        SDL_SendVirtualKey(owner, HMI_KEY_ESCAPE, HMI_KEY_PRESS);
      }
      return 0;
    default:
      break;
  }
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);  // lists the topmost window when shown
}

// The closing flag makes nested calls return and stops the leave handler from sending Escape while
// the window is being destroyed.
PANEL_EXTERN_C PANEL_API int HMICloseSoftKeypad(void) {
  if (g_keypad.closing || !g_keypad.wnd) return 0;
  g_keypad.closing = true;
  const HSDLWND w = g_keypad.wnd;
  SDL_DestoryWindow(w);  // its destruction releases the layout
  // Also reset here, in case the destroy handler did not clear the state.
  g_keypad = KeypadState{};
  return 0;
}

PANEL_EXTERN_C PANEL_API int HMIDisplaySoftKeypad(HSDLWND owner, int kbid, int align) {
  HMICloseSoftKeypad();
  HmiKeypadLayout *kb = loadkeyboardResource(kbid);
  if (!kb) return -1;
  SDL_RECT screen{};
  SDL_Rect widget{0, 0, 0, 0};
  // The screen rectangle's right and bottom are inclusive, hence the +1. If the call fails, the
  // widget stays a zero rectangle at 0,0.
  if (GetWindowScreenRect(owner, &screen) == 0)
    widget = SDL_Rect{static_cast<Sint16>(screen.left), static_cast<Sint16>(screen.top),
                      static_cast<Uint16>(screen.right - screen.left + 1),
                      static_cast<Uint16>(screen.bottom - screen.top + 1)};
  SDL_RECT margins{};
  const bool haveMargins = SDL_GetRemspaceInMainWindow(owner, &margins) > 0;
  const SDL_Rect rc = calcskbrect(kb, &widget, haveMargins ? &margins : nullptr, align);
  // The owner must be set before creation, because the create handler reads it to aim the prompt
  // window.
  g_keypad = KeypadState{};
  g_keypad.owner = owner;
  const HSDLWND w = SDL_CreateProcWindow("keypad", EBKeyBoardProc, HMI_KEYPAD_STYLE, 0, owner, &rc, kb);
  if (!w) {
    // The window was never created, so no destroy handler will free the layout; it is freed here.
    releaseKBData(kb);
    g_keypad = KeypadState{};
    return -1;
  }
  g_keypad.wnd = w;
  return 0;
}
