// Post-processing of fetched messages before dispatch: characters from key
// presses, redirection to the input-method window, hover enter/leave, the
// synthetic release before clicks, slides, and focus on click.
//
// Owns ShiftCapsMap and the hover/focus transitions. Every message it sends
// may run a procedure that closes windows, so each window is validated again
// after every send.
#include "windowing/window_internal.h"

using fenestra::H;
using fenestra::Valid;
using fenestra::W;

namespace {

// Any shift bit turns on the shifted character for every key in ShiftCapsMap.
constexpr unsigned kShiftMask = 0x0003;  // left or right shift
constexpr unsigned kCapsMask = 0x2000;   // caps lock

// Built at compile time: identity for all 128 codes, then letters to upper case and the listed
// unshifted keys to the symbol at the same position in the shifted list.
struct ShiftTable {
  unsigned char map[128];
  constexpr ShiftTable() : map() {
    for (int i = 0; i < 128; ++i) map[i] = static_cast<unsigned char>(i);
    for (int c = 'a'; c <= 'z'; ++c) map[c] = static_cast<unsigned char>(c - 'a' + 'A');
    const char digits[] = "1234567890";
    const char shifted[] = "!@#$%^&*()";
    // Pairs by position, so '1' maps to '!' and '0' to ')'.
    for (int i = 0; i < 10; ++i) map[static_cast<int>(digits[i])] = static_cast<unsigned char>(shifted[i]);
    const char keys[] = "`-=[]\\;',./";
    const char keysShifted[] = "~_+{}|:\"<>?";
    for (int i = 0; i < 11; ++i) map[static_cast<int>(keys[i])] = static_cast<unsigned char>(keysShifted[i]);
  }
};

constexpr ShiftTable kShiftTable;

bool IsPointerCode(int id) { return id >= SDL_MSG_MOUSE_LDOWN && id <= SDL_MSG_MOUSE_WHEELUP; }

// Sends LEAVE to the old hover window unless IsHostAncestor(old, owner) holds, then ENTER to the
// new owner with the old handle (or 0) as lp.
void UpdateHover(SDLMSGQueueData *q, Inner_Window *owner, SDL_WPARAM pos) {
  Inner_Window *old = q->hmousehover;
  if (owner == old) return;
  if (!(Valid(old) && fenestra::IsHostAncestor(old, owner))) {
    if (Valid(old)) {
      old->status &= static_cast<uint8_t>(~SDL_WSTATUS_HOVER);
      SDL_SendMessage(H(old), SDL_MSG_MOUSE_LEAVE, pos, H(owner));
    }
  }
  if (!Valid(owner)) return;
  owner->status |= SDL_WSTATUS_HOVER;
  SDL_SendMessage(H(owner), SDL_MSG_MOUSE_ENTER, pos, Valid(old) ? H(old) : 0);
  // Stored only if the owner survived its ENTER handler; otherwise hmousehover keeps the old
  // value.
  if (Valid(owner)) q->hmousehover = owner;
}

// The first window from the owner up its host chain that wants the keyboard.
Inner_Window *KeyWindow(Inner_Window *owner) {
  // The WANTKEY handler may close w, so w is checked again before it is returned.
  for (Inner_Window *w = owner; Valid(w); w = w->host)
    if (SDL_SendMessage(H(w), SDL_MSG_WANTKEY, 0, 0) != 0) return Valid(w) ? w : nullptr;
  return nullptr;
}

void FocusOnClick(SDLMSGQueueData *q, const SDL_MSG *msg) {
  // KeyWindow runs, and sends WANTKEY, for every pointer message; focus only moves on a left press
  // to a window that is not already active.
  Inner_Window *key = KeyWindow(W(msg->owner));
  if (!Valid(key) || key == q->hactivewindow || msg->msgid != SDL_MSG_MOUSE_LDOWN) return;
  Inner_Window *old = q->hactivewindow;
  // Skipped when IsHostAncestor(old, key) holds, so that window keeps its focus bit.
  if (Valid(old) && !fenestra::IsHostAncestor(old, key)) {
    old->status &= static_cast<uint8_t>(~SDL_WSTATUS_FOCUS);
    SDL_SendMessage(H(old), SDL_MSG_KILLFOCUS, 0, H(key));
  }
  if (!Valid(key)) return;
  SDL_SendMessage(H(key), SDL_MSG_ACTIVATE, 0, 0);
  if (!Valid(key)) return;
  key->status |= SDL_WSTATUS_FOCUS;
  SDL_SendMessage(H(key), SDL_MSG_SETFOCUS, 0, Valid(old) ? H(old) : 0);
  if (Valid(key)) SDL_SetActiveWindow(H(key));
}

}  // namespace

// Each R8 expands to eight table entries; sixteen groups give the 128 entries.
const unsigned char ShiftCapsMap[128] = {
#define R8(b) kShiftTable.map[b], kShiftTable.map[b + 1], kShiftTable.map[b + 2], kShiftTable.map[b + 3], \
              kShiftTable.map[b + 4], kShiftTable.map[b + 5], kShiftTable.map[b + 6], kShiftTable.map[b + 7]
    R8(0), R8(8), R8(16), R8(24), R8(32), R8(40), R8(48), R8(56),
    R8(64), R8(72), R8(80), R8(88), R8(96), R8(104), R8(112), R8(120)
#undef R8
};

// Always returns 0; the caller still dispatches msg itself.
PANEL_EXTERN_C PANEL_API int SDL_TranslateMessage(SDL_MSG *msg) {
  SDLMSGQueueData *q = gmsgqueue;
  if (!msg || !q) return 0;
  const HSDLWND ime = Valid(W(gh_ImeInputWindow)) ? gh_ImeInputWindow : 0;
  if (msg->msgid == SDL_MSG_KEY_DOWN) {
    // Codes above 127 lie outside ShiftCapsMap and get no CHAR message.
    if (msg->wp > 127) return 0;
    SDL_MSG ch = *msg;
    ch.msgid = SDL_MSG_CHAR;
    const unsigned mod = static_cast<unsigned>(msg->lp);
    // Caps lock only lifts letters, shift lifts all keys, and both together still give upper case:
    // 'a' becomes 'A', while '1' with caps alone stays '1'.
    if ((mod & kShiftMask) || ((mod & kCapsMask) && msg->wp >= 'a' && msg->wp <= 'z'))
      ch.wp = ShiftCapsMap[msg->wp];
    if (ime) {
      ch.owner = ime;
      msg->owner = ime;
    }
    // The CHAR goes out before the caller dispatches the key-down.
    SDL_DisptachMessage(&ch);
    return 0;
  }
  if (msg->msgid == SDL_MSG_KEY_UP) {
    if (ime) msg->owner = ime;
    return 0;
  }
  if (!IsPointerCode(msg->msgid) || !Valid(W(msg->owner))) return 0;

  UpdateHover(q, W(msg->owner), msg->wp);
  // A synthetic LEFTUP goes to the hover window before the click or double click is dispatched.
  if (msg->msgid == SDL_MSG_MOUSE_LDBLCLK || msg->msgid == SDL_MSG_MOUSE_LCLICK) {
    if (Valid(q->hmousehover)) SDL_SendMessage(H(q->hmousehover), SDL_MSG_MOUSE_LEFTUP, msg->wp, msg->lp);
  } else if (msg->msgid == SDL_MSG_MOUSE_LEFTUP) {
    // wp carries x in its high 16 bits and y in its low 16 bits.
    const int x = static_cast<int>((msg->wp >> 16) & 0xFFFF), y = static_cast<int>(msg->wp & 0xFFFF);
    if (x != q->lastdownx || y != q->lastdowny) {
      // Deltas are packed as 16-bit two's complement: a press at (10,20) released at (7,25) gives
      // 0xFFFD in the high half and 5 in the low half.
      const SDL_WPARAM d = (static_cast<SDL_WPARAM>((x - q->lastdownx) & 0xFFFF) << 16) |
                           static_cast<SDL_WPARAM>((y - q->lastdowny) & 0xFFFF);
      SDL_SendMessage(msg->owner, SDL_MSG_MOUSE_SLIDE, d,
                      static_cast<SDL_LPARAM>(q->lastmouseup - q->lastmousedown));
    }
  }
  // Checked again because the sends above may have closed the owner.
  if (Valid(W(msg->owner))) FocusOnClick(q, msg);
  return 0;
}

PANEL_EXTERN_C PANEL_API int SDL_SendKeyMessage(int msgid, unsigned key, unsigned state) {
  // Goes to the active window, or to handle 0 without a queue.
  SDL_MSG msg{msgid, gmsgqueue ? H(gmsgqueue->hactivewindow) : 0, key, state};
  SDL_TranslateMessage(&msg);
  return SDL_DisptachMessage(&msg);
}

PANEL_EXTERN_C PANEL_API int SDL_SendVirtualKey(HSDLWND hwnd, int key, unsigned long state) {
  // Bit 31 of state selects key down or up; the low 16 bits become the modifier mask in lp.
  SDL_MSG msg{(state & 0x80000000UL) ? SDL_MSG_KEY_DOWN : SDL_MSG_KEY_UP, hwnd, static_cast<SDL_WPARAM>(key),
              static_cast<SDL_LPARAM>(state & 0xFFFF)};
  SDL_TranslateMessage(&msg);
  return SDL_DisptachMessage(&msg);
}
