// Text input ("hmiinputabc"): shows a string register and lets the operator
// type a new text on the soft keypad (enable 1) or a physical keyboard
// (enable 2); multi-line widgets only display.
//
// Owns the per-window record and its buffer of "maxchars" + 1 bytes.
// Direct keyboard entry (enable 2) edits from its first key to Enter or
// Escape, so a repaint in between does not read the register over the text
// being typed.
// Characters are inserted whole (UTF-8) and only while the text stays
// within "maxchars" bytes, so the buffer always holds a terminated text.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "runtime/page_dialogs.h"
#include "widgets/input/input_common_internal.h"
#include "widgets/input/soft_keypad.h"
#include "widgets/value_convert.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/sdl_font.h"
#include "windowing/sdl_msgqueue.h"
#include "windowing/text/charset.h"

namespace {

// Keeps one buffer per window that holds either the register's text, reloaded on each paint, or
// the text being typed, and the editing flag decides which of the two it is. A press on an enabled
// single-line widget sets the caret from the touch point and opens the soft keypad. Character
// messages then edit the buffer at the caret, and Enter writes the buffer to the register and
// closes the keypad. Password mode draws one asterisk per character and maps caret positions
// between characters and bytes. A caret timer toggles the caret every HMI_INPUT_CARET_MS only
// while an edit is open.
constexpr int kDefaultMaxChars = 15;
// Create clamps the maxchars parameter into 1..kMaxMaxChars, so 0 becomes 1 and 5000 becomes 4096.
constexpr int kMaxMaxChars = 4096;  // a string register area is never larger

// Per-window state. A zero disAddr means there is no disable register. enable 1 edits through the
// soft keypad and enable 2 edits through direct keys. A non-zero nline makes the widget
// display-only. caret is a byte offset into buf, and buf is sized maxchars + 1 so that a text of
// maxchars bytes still has room for its terminator.
struct InputAbcRecord {
  HmiAddress disAddr;
  int disBit;
  int enable, keyboardAlign, textAlign, hide, passwd, maxchars, nline;
  hmiinput::Frame frame;
  bool editing, caretShown;
  int caret;
  std::vector<char> buf;  // maxchars + 1
};

void *Create(HSDLWND /*hwnd*/, HtmlElement *e) {
  auto *r = new (std::nothrow) InputAbcRecord{};
  if (!r) return nullptr;
  r->disBit = getWidgetAddrParam(e, "dis_addr", &r->disAddr);
  r->enable = getenable(e);
  r->keyboardAlign = getWidgetIntParamValue(e, "keyboard_align");
  // text_align falls back to 1 only when the parameter is absent.
  r->textAlign = getWidgetParamString(e, "text_align") ? getWidgetIntParamValue(e, "text_align") : 1;
  r->hide = getWidgetIntParamValue(e, "hide");
  r->passwd = getWidgetIntParamValue(e, "passwd_mode");
  r->maxchars = getWidgetParamString(e, "maxchars") ? getWidgetIntParamValue(e, "maxchars") : kDefaultMaxChars;
  r->maxchars = std::clamp(r->maxchars, 1, kMaxMaxChars);
  r->nline = getWidgetIntParamValue(e, "nline_disp");
  hmiinput::ReadFrame(e, &r->frame);
  // The buffer starts zero-filled, so Len is 0 until the first paint reads the register.
  r->buf.assign(static_cast<size_t>(r->maxchars) + 1, 0);
  return r;
}

void Destroy(HSDLWND hwnd, void *record) {
  SDL_RemoveWinTimer(hwnd, HMI_INPUT_TIMER_CARET);
  // The keypad is closed only when this window owns it, so destroying one input leaves a keypad
  // opened by another window alone.
  if (HMIGetSoftKeypadOwner() == hwnd) HMICloseSoftKeypad();
  delete static_cast<InputAbcRecord *>(record);
}

// A password shows one "*" per character; offsets map between the two.
int CharCount(const char *text, int bytes) {
  // Counts the characters in the first bytes bytes, stepping with NextChar and stopping early at
  // the terminator.
  int n = 0;
  for (int i = 0; i < bytes && text[i]; i = hmiinput::NextChar(text, i)) ++n;
  return n;
}
int ByteOfChar(const char *text, int chars) {
  // This is the inverse of CharCount. A count past the end stops at the terminator, so for "abc" a
  // request for 5 characters gives 3.
  int i = 0;
  for (int k = 0; k < chars && text[i]; ++k) i = hmiinput::NextChar(text, i);
  return i;
}

// With no disable address the widget is never disabled; otherwise any non-zero register value
// disables it.
bool Disabled(const InputAbcRecord *r) { return r->disAddr && GetRegisterIntValue(r->disAddr, r->disBit) != 0; }
// The length is bounded by the buffer size, so it never runs past the vector even without a
// terminator.
int Len(const InputAbcRecord *r) { return static_cast<int>(strnlen(r->buf.data(), r->buf.size())); }

// Outside an edit the buffer is reloaded from the register on every paint, so register changes
// appear at the next repaint; during an edit the typed text is drawn untouched. Hidden widgets
// draw nothing at all, not even the frame.
void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *e, void *record) {
  auto *r = static_cast<InputAbcRecord *>(record);
  if (r->hide) return;
  if (!r->editing) {
    getStringFromReg(HtmlElementRegAddr(e), r->buf.data(), static_cast<int>(r->buf.size()));
    // Forces a terminator into the last byte whatever the register held, so Len stays at most
    // maxchars.
    r->buf.back() = 0;
    // A register may hold a cut character: show whole characters only.
    const int len = Len(r);
    r->buf[static_cast<size_t>(UTF8SafeCutLen(r->buf.data(), len, len))] = 0;
  }
  hmiinput::DrawFrame(hwnd, hdc, e, r->frame);
  std::string text(r->buf.data());
  // -1 means no caret: the widget is not editing, or the caret is in the off half of its blink.
  int caret = r->editing && r->caretShown ? r->caret : -1;
  if (r->passwd) {
    // In password mode the byte caret becomes an index into the asterisk string, and the text
    // becomes one asterisk per character, for example "***" for "abc".
    if (caret >= 0) caret = CharCount(r->buf.data(), caret);
    text.assign(static_cast<size_t>(CharCount(r->buf.data(), Len(r))), '*');
  }
  // Only the low 24 bits are used; the SDL_Color below takes red from bits 16-23, green from 8-15
  // and blue from 0-7.
  const uint32_t colour = HtmlElementTextColor(e, 0) & 0xFFFFFF;
  if (r->nline) {
    // Lines break at the widget's width.
    SDL_Rect rc{0, 0, 0, 0};
    SDL_GetClientRect(hwnd, &rc);
    // A font is created for each paint, and it is deleted only after the previous font has been
    // selected back.
    HSDLFONT font = MyGetFont(hwnd);
    if (font) {
      const HSDLFONT old = SDL_SelectFont(hdc, font);
      SDL_SetFGColor(hdc, SDL_Color{static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                                    static_cast<Uint8>(colour), 0});
      SDL_SetBKMode(hdc, 1);
      SDL_DrawTextEx(hdc, &rc, SDL_DT_WORDWRAP | SDL_DT_TOP, text.c_str(), -1);
      SDL_SelectFont(hdc, old);
      SDL_DeleteFont(font);
    }
  } else {
    hmiinput::DrawInputText(hwnd, hdc, text.c_str(), colour, r->textAlign, caret);
  }
  if (r->enable == 2 && !r->editing) r->buf[0] = 0;
  DrawDisableIcon(hwnd, hdc, r->disAddr, r->disBit, nullptr, 0);
}

// Leaves the edit without writing anything. The typed text survives only until the next paint
// reloads the register.
void EndEdit(HSDLWND hwnd, InputAbcRecord *r) {
  r->editing = false;
  r->caretShown = false;
  SDL_RemoveWinTimer(hwnd, HMI_INPUT_TIMER_CARET);
  HMICloseSoftKeypad();
  SDL_InvalidateRect(hwnd, nullptr, TRUE);
}

// Writes the edit to the element's register and ends the edit. An empty text writes maxchars zero
// bytes over the string area. Any other text is written with its terminator, capped at maxchars
// bytes, so "abc" with maxchars 15 writes 4 bytes.
void Enter(HSDLWND hwnd, InputAbcRecord *r) {
  const HmiAddress addr = HtmlElementRegAddr(HmiWidgetElement(hwnd));
  const int len = Len(r);
  if (len == 0) {
    std::vector<char> zeros(static_cast<size_t>(r->maxchars) + 1, 0);
    setStringToReg(addr, zeros.data(), r->maxchars);
  } else {
    setStringToReg(addr, r->buf.data(), std::min(len + 1, r->maxchars));
  }
  r->buf[0] = 0;
  r->caret = 0;
  EndEdit(hwnd, r);
}

// Inserts n bytes at the caret and moves the caret past them. A block that would take the text
// past maxchars bytes is dropped whole, so with maxchars 4 and "abc", inserting 2 bytes is refused
// because 3 + 2 > 4.
void Insert(InputAbcRecord *r, const char *bytes, int n) {
  const int len = Len(r);
  if (n <= 0 || len + n > r->maxchars) return;
  char *b = r->buf.data();
  // The length len - caret + 1 also moves the terminator.
  memmove(b + r->caret + n, b + r->caret, static_cast<size_t>(len - r->caret + 1));
  memcpy(b + r->caret, bytes, static_cast<size_t>(n));
  r->caret += n;
}

// Multi-line widgets ignore every key. With enable 1, only Escape acts outside an edit; with
// enable 2, any key other than Escape opens an edit.
void OnChar(HSDLWND hwnd, InputAbcRecord *r, SDL_WPARAM wp) {
  if (r->nline) return;
  const bool typing = (r->enable == 1 && r->editing) || r->enable == 2;
  char *b = r->buf.data();
  if (r->enable == 2 && !r->editing && wp != HMI_KEY_ESCAPE) {
    // Direct entry starts with the first key: from then on paints show what
    // is typed instead of reading the register over it.
    b[0] = 0;
    r->caret = 0;
    r->editing = true;
  }
  const int len = Len(r);
  // Keeps the caret inside the text so that the memmove lengths below cannot go negative.
  if (r->caret > len) r->caret = len;
  switch (wp) {
    case HMI_KEY_ESCAPE:
      EndEdit(hwnd, r);
      return;
    case HMI_KEY_ENTER:
      if (typing) Enter(hwnd, r);
      return;
    case HMI_KEY_CLEAR:
      if (!typing) return;
      b[0] = 0;
      r->caret = 0;
      break;
    case 8: {
      if (!typing) return;
      // Removes the bytes from PrevChar's offset up to the caret, pulls the tail and terminator
      // down over them, and puts the caret at that offset.
      const int from = hmiinput::PrevChar(b, r->caret);
      memmove(b + from, b + r->caret, static_cast<size_t>(len - r->caret + 1));
      r->caret = from;
      break;
    }
    case 127: {
      if (!typing) return;
      // Removes the bytes from the caret up to NextChar's offset; the caret itself stays where it
      // is.
      const int to = hmiinput::NextChar(b, r->caret);
      memmove(b + r->caret, b + to, static_cast<size_t>(len - to + 1));
      break;
    }
    default: {
      if (!typing) return;
      char utf8[16] = {0};
      const int n = _SDPARAMToUTF8(utf8, static_cast<unsigned>(wp), 0);
      if (n <= 0) return;
      if (r->enable == 2) {
        // Direct entry always appends: the caret is moved to the end of the text before the
        // insert.
        r->caret = len;
        Insert(r, utf8, 1);
      } else {
        Insert(r, utf8, static_cast<int>(strnlen(utf8, sizeof utf8)));
      }
    }
  }
  SDL_InvalidateRect(hwnd, nullptr, TRUE);
}

SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM /*lp*/, void *record) {
  auto *r = static_cast<InputAbcRecord *>(record);
  // Returns -2 for messages this widget does not handle and 0 for the ones it does.
  switch (msgid) {
    case SDL_MSG_MOUSE_LDOWN: {
      HtmlElement *e = HmiWidgetElement(hwnd);
      // A press opens no edit when any of these hold: keypad entry is off, the widget is
      // multi-line, hidden or disabled, or getWidgetSafeGroup refuses.
      if (r->enable != 1 || r->nline || r->hide || Disabled(r) || !getWidgetSafeGroup(e, hwnd)) return 0;
      r->editing = true;
      // The press position is packed into wp, x in the high 16 bits and y in the low 16, in screen
      // coordinates; for example, 0x00640020 gives x 100 and y 32.
      int x = static_cast<int>((wp >> 16) & 0xFFFF), y = static_cast<int>(wp & 0xFFFF);
      SDL_ScreenToWindow(hwnd, &x, &y);
      if (r->passwd) {
        const std::string shown(static_cast<size_t>(CharCount(r->buf.data(), Len(r))), '*');
        // The caret is found on the asterisk string and then converted from a character index to a
        // byte offset.
        r->caret = ByteOfChar(r->buf.data(), hmiinput::CaretFromX(hwnd, shown.c_str(), r->textAlign, x));
      } else {
        r->caret = hmiinput::CaretFromX(hwnd, r->buf.data(), r->textAlign, x);
      }
      // kbid falls back to 0 when the parameter is absent.
      const int kbid = getWidgetParamString(e, "kbid") ? getWidgetIntParamValue(e, "kbid") : 0;
      HMIDisplaySoftKeypad(hwnd, kbid, r->keyboardAlign);
      SDL_InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case SDL_MSG_MOUSE_LEFTUP:
    // The caret starts blinking on release or on focus; only focus notifies the parent.
    case SDL_MSG_SETFOCUS:
      if (r->editing) {
        r->caretShown = true;
        SDL_SetWinTimer(hwnd, HMI_INPUT_TIMER_CARET, HMI_INPUT_CARET_MS);
        SDL_InvalidateRect(hwnd, nullptr, TRUE);
      }
      if (msgid == SDL_MSG_SETFOCUS) SDL_NotifyParent(hwnd, SDL_GetDlgCtrlID(hwnd), HMI_INPUT_NOTIFY_FOCUS);
      return 0;
    // Losing focus leaves the edit as EndEdit does, but without closing the soft keypad.
    case SDL_MSG_KILLFOCUS:
      if (r->editing) {
        r->editing = false;
        r->caretShown = false;
        SDL_RemoveWinTimer(hwnd, HMI_INPUT_TIMER_CARET);
        SDL_InvalidateRect(hwnd, nullptr, TRUE);
      }
      SDL_NotifyParent(hwnd, SDL_GetDlgCtrlID(hwnd), HMI_INPUT_NOTIFY_BLUR);
      return 0;
    case SDL_MSG_MOUSE_LEAVE:
      if (r->editing) EndEdit(hwnd, r);
      return 0;
    case SDL_MSG_WANTKEY:
      return HMI_INPUT_WANTKEY;
    case SDL_MSG_CHAR:
      OnChar(hwnd, r, wp);
      return 0;
    case SDL_MSG_KEY_DOWN:
      if (r->editing && (wp == HMI_KEY_LEFT || wp == HMI_KEY_RIGHT)) {
        const char *b = r->buf.data();
        // The arrow keys step the caret one character through PrevChar or NextChar.
        r->caret = wp == HMI_KEY_LEFT ? hmiinput::PrevChar(b, r->caret) : hmiinput::NextChar(b, r->caret);
        SDL_InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case SDL_MSG_TIMER:
      if (wp != HMI_INPUT_TIMER_CARET) return -2;
      if (r->editing) {
        r->caretShown = !r->caretShown;
        // The caret timer is re-armed only while editing, so the first tick after an edit has
        // ended lets it lapse.
        SDL_SetWinTimer(hwnd, HMI_INPUT_TIMER_CARET, HMI_INPUT_CARET_MS);
        SDL_InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    default:
      return -2;
  }
}

// There is no IsBound slot; this class follows only dis_addr, through kInputAbcFollowed.
const HmiWidgetOps kOps = {Create, Destroy, Paint, nullptr, Message};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT HmiInputAbcControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterHmiInputAbcControl(void) {
  return RegisterHmiWidgetClass(HMI_INPUTABC_CLASS, HmiInputAbcControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int HmiInputAbcControlCleanup(void) { return SDL_UnRegisterWindow(HMI_INPUTABC_CLASS); }

// Keep in step with IsBound: the map delivers changes of these addresses.
extern const HmiFollowedParam kInputAbcFollowed[] = {{"dis_addr", 1, nullptr}, {nullptr, 0, nullptr}};
