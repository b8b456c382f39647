// "KeyBoard": the floating soft keyboard of the input method. 56 keys in
// five rows; a touch presses a key and sends it to the active window as a
// key press, the release sends the key release. Caps Lock and Shift latch:
// they toggle on a touch and add their modifier bits; a latched Shift lets
// go after the next key's release.
//
// Owns its record (additional data 2) and the two keyboard pictures. Never
// takes the focus, so keys reach the window that had it. Without the
// pictures the keys are drawn as outlined boxes with their labels.
#include <cstring>
#include <new>
#include <string>

#include "runtime/platform/seams.h"
#include "windowing/controls/control_internal.h"
#include "windowing/controls/control_pixel.h"
#include "windowing/controls/sdl_ime.h"
#include "windowing/sdl_msgqueue.h"

namespace {

// Builds one table entry; being constexpr lets the whole key table be computed at compile time.
constexpr SoftKeyDef Key(int x, int y, int w, int code) { return SoftKeyDef{x, y, w, code}; }

// Lays the 56 keys out row by row, left to right. The number row starts at x 2 in 24-pixel steps,
// so key i sits at 2 + 24·i: '5' (i 5) covers x 122 to 145, and Backspace starts where the
// thirteenth key ends, at 314. The bottom row leaves gaps (x 42 to 59 and 270 to 311) that belong
// to no key.
struct KeyTable {
  SoftKeyDef keys[SDL_SOFTKBD_KEYS];
  constexpr KeyTable() : keys() {
    int n = 0;
    const char row1[] = "`1234567890-=";
    for (int i = 0; i < 13; ++i) keys[n++] = Key(2 + 24 * i, 1, 24, row1[i]);
    keys[n++] = Key(314, 1, 37, 8);
    keys[n++] = Key(2, 30, 36, 9);
    const char row2[] = "qwertyuiop[]";
    for (int i = 0; i < 12; ++i) keys[n++] = Key(38 + 24 * i, 30, 24, row2[i]);
    keys[n++] = Key(326, 30, 25, '\\');
    keys[n++] = Key(2, 58, 41, SDL_KEY_CAPSLOCK);
    const char row3[] = "asdfghjkl;'";
    for (int i = 0; i < 11; ++i) keys[n++] = Key(43 + 24 * i, 58, 24, row3[i]);
    keys[n++] = Key(307, 58, 44, 13);
    keys[n++] = Key(2, 86, 60, SDL_KEY_LSHIFT);
    const char row4[] = "zxcvbnm,./";
    for (int i = 0; i < 10; ++i) keys[n++] = Key(62 + 24 * i, 86, 24, row4[i]);
    keys[n++] = Key(2, 114, 40, SDL_KEY_INSERT);
    keys[n++] = Key(60, 114, 38, 127);
    keys[n++] = Key(98, 114, 172, ' ');
    keys[n++] = Key(312, 114, 39, 27);
  }
};
// The single compile-time instance; gSoftKeyboardKeys is initialised from its entries.
constexpr KeyTable kKeyTable;

// Either picture may be null when its file failed to load.
struct KeyboardRecord {
  SoftKeyBoardData data;
  HSDLBITMAP background;
  HSDLBITMAP pressed;
};

// Null before SDL_MSG_CREATE has stored the record and after SDL_MSG_DESTROY has cleared it.
KeyboardRecord *Rec(HSDLWND hwnd) { return static_cast<KeyboardRecord *>(SDL_GetWindowAdditionalData2(hwnd)); }

bool IsLatch(int i) {
  const int c = gSoftKeyboardKeys[i].code;
  return c == SDL_KEY_CAPSLOCK || c == SDL_KEY_LSHIFT;
}
// Linear search; -1 when no key sends that code. Modifiers relies on Caps Lock and Shift both
// being in the table.
int IndexOf(int code) {
  for (int i = 0; i < SDL_SOFTKBD_KEYS; ++i)
    if (gSoftKeyboardKeys[i].code == code) return i;
  return -1;
}

// Built only from the latched keys, so with both latched the result is SDL_KEY_MOD_CAPS |
// SDL_KEY_MOD_SHIFT (0x2001).
unsigned Modifiers(const KeyboardRecord *r) {
  unsigned m = 0;
  if (r->data.state[IndexOf(SDL_KEY_CAPSLOCK)]) m |= SDL_KEY_MOD_CAPS;
  if (r->data.state[IndexOf(SDL_KEY_LSHIFT)]) m |= SDL_KEY_MOD_SHIFT;
  return m;
}

// Invalidates only that key's rectangle, so a press repaints one key instead of the whole
// keyboard.
void RepaintKey(HSDLWND hwnd, int i) {
  const SoftKeyDef &k = gSoftKeyboardKeys[i];
  SDL_Rect rc{static_cast<Sint16>(k.x), static_cast<Sint16>(k.y), static_cast<Uint16>(k.w), SDL_SOFTKBD_KEY_HEIGHT};
  SDL_InvalidateRect(hwnd, &rc, TRUE);
}

// Called only for non-latch keys, so clearing the state before Modifiers runs leaves the modifier
// bits of the key release unchanged.
void Release(HSDLWND hwnd, KeyboardRecord *r, int i) {
  r->data.state[i] = 0;
  SDL_SendKeyMessage(SDL_MSG_KEY_UP, static_cast<unsigned>(gSoftKeyboardKeys[i].code), Modifiers(r));
  RepaintKey(hwnd, i);
}

// Lets go of any other ordinary key still shown down, so at most one ordinary key is down at a
// time. A latch key only toggles and sends no key message of its own. An ordinary key is drawn
// down, then sent as a key press carrying the latched modifiers.
void OnPress(HSDLWND hwnd, KeyboardRecord *r, int i) {
  for (int j = 0; j < SDL_SOFTKBD_KEYS; ++j)
    if (j != i && r->data.state[j] && !IsLatch(j)) Release(hwnd, r, j);
  if (IsLatch(i)) {
    r->data.state[i] = r->data.state[i] ? 0 : 1;
    RepaintKey(hwnd, i);
    return;
  }
  r->data.state[i] = 1;
  RepaintKey(hwnd, i);
  SDL_SendKeyMessage(SDL_MSG_KEY_DOWN, static_cast<unsigned>(gSoftKeyboardKeys[i].code), Modifiers(r));
}

// The release sends a key release for every ordinary key still down. Shift is unlatched only
// afterwards, so that release still carries the Shift bit, and only when something was released.
// Touching Shift itself therefore keeps it latched, and Caps Lock stays latched until it is
// touched again.
void OnRelease(HSDLWND hwnd, KeyboardRecord *r) {
  bool released = false;
  for (int j = 0; j < SDL_SOFTKBD_KEYS; ++j)
    if (r->data.state[j] && !IsLatch(j)) {
      Release(hwnd, r, j);
      released = true;
    }
  const int shift = IndexOf(SDL_KEY_LSHIFT);
  if (released && r->data.state[shift]) {
    r->data.state[shift] = 0;
    RepaintKey(hwnd, shift);
  }
}

// buf must hold two bytes; every other code is shown as its own single character.
const char *Label(int code, char *buf) {
  switch (code) {
    case 8: return "Bksp";
    case 9: return "Tab";
    case 13: return "Enter";
    case 27: return "Esc";
    case 127: return "Del";
    case ' ': return "Space";
    case SDL_KEY_CAPSLOCK: return "Caps";
    case SDL_KEY_LSHIFT: return "Shift";
    case SDL_KEY_INSERT: return "Ins";
    default:
      buf[0] = static_cast<char>(code);
      buf[1] = 0;
      return buf;
  }
}

// The background picture, or a plain fill, covers the whole keyboard. A pressed key is then copied
// from the pressed picture over its own rectangle. Boxes and labels are drawn only when there is
// no background, so with a background but no pressed picture a pressed key looks like a released
// one.
int OnPaint(HSDLWND hwnd, KeyboardRecord *r) {
  HSDLDC hdc = SDL_BeginPaint(hwnd);
  if (!hdc) return 0;
  SDL_Rect all{0, 0, SDL_SOFTKBD_WIDTH, SDL_SOFTKBD_HEIGHT};
  if (r->background) {
    SDL_DrawBitmapPart(hdc, r->background, &all, &all);
  } else {
    fenestra::ControlFill(hdc, 0, 0, SDL_SOFTKBD_WIDTH - 1, SDL_SOFTKBD_HEIGHT - 1, fenestra::PixelOfArgb(hdc, 0xFFD8E9ECu));
  }
  for (int i = 0; i < SDL_SOFTKBD_KEYS; ++i) {
    const SoftKeyDef &k = gSoftKeyboardKeys[i];
    SDL_Rect rc{static_cast<Sint16>(k.x), static_cast<Sint16>(k.y), static_cast<Uint16>(k.w), SDL_SOFTKBD_KEY_HEIGHT};
    if (r->data.state[i] && r->pressed) {
      SDL_DrawBitmapPart(hdc, r->pressed, &rc, &rc);
    } else if (!r->background) {
      const DWORD face = fenestra::PixelOfArgb(hdc, r->data.state[i] ? 0xFF606060u : 0xFFF0F0F0u);
      const DWORD ink = fenestra::PixelOfArgb(hdc, r->data.state[i] ? 0xFFFFFFFFu : 0xFF000000u);
      fenestra::ControlFill(hdc, k.x + 1, k.y + 1, k.x + k.w - 2, k.y + SDL_SOFTKBD_KEY_HEIGHT - 2, face);
      fenestra::ControlOutline(hdc, k.x, k.y, k.x + k.w - 1, k.y + SDL_SOFTKBD_KEY_HEIGHT - 1,
                               fenestra::PixelOfArgb(hdc, 0xFF404040u));
      char buf[2];
      fenestra::ControlText(hdc, hwnd, k.x + 3, k.y + 6, Label(k.code, buf), ink);
    }
  }
  SDL_EndPaint(hdc, hwnd);
  return 0;
}

// The fixed path is resolved under the installation root; a null result makes OnPaint fall back to
// drawing boxes.
HSDLBITMAP LoadPicture(const char *fixedPath) {
  return SDL_LoadBitmapFile(panel::RootedPath(fixedPath).c_str());
}

}  // namespace

const SoftKeyDef gSoftKeyboardKeys[SDL_SOFTKBD_KEYS] = {
#define K(i) kKeyTable.keys[i]
    K(0),  K(1),  K(2),  K(3),  K(4),  K(5),  K(6),  K(7),  K(8),  K(9),  K(10), K(11), K(12), K(13),
    K(14), K(15), K(16), K(17), K(18), K(19), K(20), K(21), K(22), K(23), K(24), K(25), K(26), K(27),
    K(28), K(29), K(30), K(31), K(32), K(33), K(34), K(35), K(36), K(37), K(38), K(39), K(40), K(41),
    K(42), K(43), K(44), K(45), K(46), K(47), K(48), K(49), K(50), K(51), K(52), K(53), K(54), K(55),
#undef K
};

// Returns the first key whose rectangle holds the point; for (130, 10) that is key 5, '5',
// covering x 122 to 145 and y 1 to 28. Points in the row gaps return -1.
PANEL_EXTERN_C PANEL_API int SDL_SoftKeyboardHitTest(int x, int y) {
  for (int i = 0; i < SDL_SOFTKBD_KEYS; ++i) {
    const SoftKeyDef &k = gSoftKeyboardKeys[i];
    if (x >= k.x && x < k.x + k.w && y >= k.y && y < k.y + SDL_SOFTKBD_KEY_HEIGHT) return i;
  }
  return -1;
}

// Until a record exists only SDL_MSG_CREATE is handled here; every other message goes to the
// default procedure.
PANEL_EXTERN_C PANEL_API SDL_LRESULT SoftKeyBoardProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  KeyboardRecord *rec = Rec(hwnd);
  if (!rec && msgid != SDL_MSG_CREATE) return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
  switch (msgid) {
    case SDL_MSG_CREATE: {
      // On allocation failure the procedure returns -1 with no record stored; missing pictures do
      // not fail creation.
      auto *r = new (std::nothrow) KeyboardRecord{};
      if (!r) return -1;
      r->background = LoadPicture(SDL_SOFTKBD_BACKGROUND);
      r->pressed = LoadPicture(SDL_SOFTKBD_PRESSED);
      SDL_SetWindowAdditionalData2(hwnd, r);
      return 0;
    }
    // Frees the pictures and the record and clears the pointer, so later messages see no record;
    // the message then still reaches the default procedure.
    case SDL_MSG_DESTROY:
      if (rec->background) SDL_UnLoadBitmap(rec->background);
      if (rec->pressed) SDL_UnLoadBitmap(rec->pressed);
      delete rec;
      SDL_SetWindowAdditionalData2(hwnd, nullptr);
      break;
    case SDL_MSG_PAINT:
      return OnPaint(hwnd, rec);
    // OnPaint covers the whole keyboard, so there is nothing separate to erase.
    case SDL_MSG_ERASEBKGND:
      return 0;
    case SDL_MSG_WANTKEY:
      return 0;
    case SDL_MSG_MOUSE_LDOWN: {
      // wp packs the screen x in its high 16 bits and the screen y in its low 16 bits; the point
      // is converted to window coordinates before the hit test, and a touch in a gap does nothing.
      int x = static_cast<int>((wp >> 16) & 0xFFFF), y = static_cast<int>(wp & 0xFFFF);
      SDL_ScreenToWindow(hwnd, &x, &y);
      const int i = SDL_SoftKeyboardHitTest(x, y);
      if (i >= 0) OnPress(hwnd, rec, i);
      return 0;
    }
    // A release anywhere, even outside every key, lets go of the pressed key.
    case SDL_MSG_MOUSE_LEFTUP:
      OnRelease(hwnd, rec);
      return 0;
    default:
      break;
  }
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
}
