// "ebedit": the single-line edit box. A fixed buffer of SDL_EDIT_BUFFERLEN
// bytes plus its terminator, a horizontally scrolled view, password display,
// select-all, insert / overwrite, an optional length limit.
//
// Owns its EBEDITDATA2 (additional data 2) and its caret. Invariants: the
// text is whole UTF-8 characters and NUL-terminated at dataEnd <= bufferLen;
// startPos, editPos and the selection ends sit on character boundaries;
// caretOff = editPos - startPos. Widths are always of what is shown (the
// password characters with SDL_ES_PASSWORD), so caret and clicks line up
// with the drawn text.
#include <cstdlib>
#include <cstring>
#include <string>

#include "windowing/controls/control_internal.h"
#include "windowing/controls/control_pixel.h"
#include "windowing/controls/edit_internal.h"
#include "windowing/sdl_caret.h"
#include "windowing/sdl_font.h"
#include "windowing/text/charset.h"

namespace {

// The record set by OnCreate; null before it and after SDL_MSG_DESTROY clears it, and the control
// procedure passes every message to the default procedure while it is null.
EBEDITDATA2 *Rec(HSDLWND hwnd) { return static_cast<EBEDITDATA2 *>(SDL_GetWindowAdditionalData2(hwnd)); }
DWORD Style(HSDLWND hwnd) { return SDL_GetWindowStyle(hwnd); }
bool ReadOnly(HSDLWND hwnd) { return (Style(hwnd) & SDL_ES_READONLY) != 0; }
bool Password(HSDLWND hwnd) { return (Style(hwnd) & SDL_ES_PASSWORD) != 0; }
bool HasSelection(const EBEDITDATA2 *rec) { return rec->selStart < rec->selEnd; }
void Notify(HSDLWND hwnd, int code) { SDL_NotifyParent(hwnd, SDL_GetDlgCtrlID(hwnd), code); }

// Only the low 32 bits of the message value are kept, and their bytes are copied in memory order,
// so which byte becomes r depends on the machine's byte order.
SDL_Color ColorOf(SDL_WPARAM v) {
  const Uint32 w = static_cast<Uint32>(v);
  SDL_Color c;
  memcpy(&c, &w, sizeof c);  // the four bytes as they lie: r, g, b, unused
  return c;
}

// Next and Prev step one whole UTF-8 character within [0, dataEnd], which is how every caret, view
// and deletion position stays on a character boundary.
int Next(const EBEDITDATA2 *rec, int at) { return SDL_GetStringNextPosition(rec->buffer, rec->dataEnd, at); }
int Prev(const EBEDITDATA2 *rec, int at) { return SDL_GetStringPrevPosition(rec->buffer, rec->dataEnd, at); }

// An ASCII password character is used as one byte; any other is converted from UTF-16 to UTF-8,
// with '*' when the conversion yields nothing. The zeroed buffer ends the returned string.
std::string MaskChar(const EBEDITDATA2 *rec) {
  char buf[8] = {0};
  if (rec->passwdChar > 0 && rec->passwdChar < 0x80)
    buf[0] = static_cast<char>(rec->passwdChar);
  else if (myCharUTF16_UTF8(buf, sizeof buf, static_cast<domchar>(rec->passwdChar)) <= 0)
    buf[0] = '*';
  return buf;
}

// Shown text of bytes [from, to): the text itself, or one password
// character per character.
std::string Shown(HSDLWND hwnd, const EBEDITDATA2 *rec, int from, int to) {
  // With SDL_ES_PASSWORD the mask is repeated once per character, not per byte: for example, 6
  // bytes holding 5 characters give 5 masks.
  if (to <= from) return std::string();
  if (!Password(hwnd)) return std::string(rec->buffer + from, static_cast<size_t>(to - from));
  const std::string mask = MaskChar(rec);
  std::string out;
  for (int i = UTF8StringSymbolNum(rec->buffer + from, to - from); i > 0; --i) out += mask;
  return out;
}

// The password width is the character count times the width of one mask: 3 characters with a
// 7-pixel mask give 21.
int ShownWidth(HSDLWND hwnd, const EBEDITDATA2 *rec, int from, int to) {
  if (to <= from) return 0;
  if (!Password(hwnd)) return SDL_GetNStringWidth(SDL_GetWindowFont(hwnd), rec->buffer + from, to - from);
  const int n = UTF8StringSymbolNum(rec->buffer + from, to - from);
  return n * SDL_GetStringWidth(SDL_GetWindowFont(hwnd), MaskChar(rec).c_str());
}

// The byte offset of the character under x (pixels from the shown text's
// start at startPos).
int OffsetAtX(HSDLWND hwnd, const EBEDITDATA2 *rec, int x) {
  // Points left of the text start map to startPos. Password text counts whole mask widths: x = 20
  // with 7-pixel masks steps 2 characters from startPos, stopping at dataEnd; a zero mask width
  // steps none.
  if (x <= 0) return rec->startPos;
  if (Password(hwnd)) {
    const int mw = SDL_GetStringWidth(SDL_GetWindowFont(hwnd), MaskChar(rec).c_str());
    int at = rec->startPos;
    for (int n = mw > 0 ? x / mw : 0; n > 0 && at < rec->dataEnd; --n) at = Next(rec, at);
    return at;
  }
  return rec->startPos + SDL_GetStringPositionLeft(SDL_GetWindowFont(hwnd), rec->buffer + rec->startPos,
                                                   rec->dataEnd - rec->startPos, x);
}

// Recomputed by Measure on each use and never stored, so it always matches the current margins,
// font and view.
struct Layout {
  SDL_Rect client;  // client rectangle
  SDL_Rect box;     // text box
  int textX;        // where the shown text starts
  int fh;           // font height
};

// When the space inside the margins is taller than the font, the box shrinks to the font height
// and is centred, one pixel up, or put at the bottom with SDL_ES_BOTTOM. For example, client
// height 24, margins 2 and 2, font 12: bh = 20 and by = 2 + 4 - 1 = 5.
Layout Measure(HSDLWND hwnd, const EBEDITDATA2 *rec) {
  Layout l{};
  SDL_GetClientRect(hwnd, &l.client);
  l.fh = SDL_GetFontHeight(SDL_GetWindowFont(hwnd));
  const int bw = l.client.w - rec->leftMargin - rec->rightMargin;
  const int bh = l.client.h - rec->topMargin - rec->bottomMargin;
  int by = rec->topMargin, h = bh;
  if (bh > l.fh) {
    h = l.fh;
    by = (Style(hwnd) & SDL_ES_BOTTOM) ? rec->topMargin + bh - l.fh - 1 : rec->topMargin + (bh - l.fh) / 2 - 1;
    if (by < 0) by = 0;
  }
  l.box = SDL_Rect{static_cast<Sint16>(rec->leftMargin), static_cast<Sint16>(by),
                   static_cast<Uint16>(bw > 0 ? bw : 0), static_cast<Uint16>(h > 0 ? h : 0)};
  l.textX = rec->leftMargin;
  // Only the text from the view start is measured, so scrolled text that overflows gives no spare
  // room and stays at the left margin.
  const int tw = ShownWidth(hwnd, rec, rec->startPos, rec->dataEnd);
  const int spare = bw - tw;
  if (spare > 0) {
    if (Style(hwnd) & SDL_ES_CENTER) l.textX += spare / 2 - 1;
    else if (Style(hwnd) & SDL_ES_RIGHT) l.textX += spare - 1;
  }
  if (l.textX < 0) l.textX = 0;
  return l;
}

// Room for the text before the caret: the caret stays inside the client.
int CaretRoom(HSDLWND hwnd, const EBEDITDATA2 *rec) {
  // The right margin is not taken off here; the caret may go up to the client's right edge less
  // the caret width.
  SDL_Rect rc{};
  SDL_GetClientRect(hwnd, &rc);
  const int room = rc.w - rec->leftMargin - SDL_EDIT_CARETWIDTH;
  return room > 0 ? room : 0;
}

// Scrolls the view so that the caret is in it and updates caretOff.
void KeepCaretInView(HSDLWND hwnd, EBEDITDATA2 *rec) {
  // A caret left of the view pulls the view start back to it. Otherwise the start moves forward
  // one character at a time until the text before the caret fits, ending at worst at the caret
  // itself.
  if (rec->editPos < rec->startPos) rec->startPos = rec->editPos;
  const int room = CaretRoom(hwnd, rec);
  while (rec->startPos < rec->editPos && ShownWidth(hwnd, rec, rec->startPos, rec->editPos) > room)
    rec->startPos = Next(rec, rec->startPos);
  rec->caretOff = rec->editPos - rec->startPos;
}

// Without a caret there is nothing to place. The x position is clamped into the client, and y
// follows the same centred or bottom rule as Measure, but from the whole client height.
void PlaceCaret(HSDLWND hwnd, EBEDITDATA2 *rec) {
  if (!rec->hcaret) return;
  const Layout l = Measure(hwnd, rec);
  int x = l.textX + ShownWidth(hwnd, rec, rec->startPos, rec->startPos + rec->caretOff);
  if (x > l.client.w - SDL_EDIT_CARETWIDTH) x = l.client.w - SDL_EDIT_CARETWIDTH;
  if (x < 0) x = 0;
  const int y = (Style(hwnd) & SDL_ES_BOTTOM) ? l.client.h - l.fh - 2 : (l.client.h - l.fh) / 2 + 1;
  SDL_SetCaretPosition(rec->hcaret, x, y < 0 ? 0 : y);
}

// The whole client is invalidated; SDL_MSG_ERASEBKGND is answered without drawing, because OnPaint
// fills the background itself.
void Repaint(HSDLWND hwnd) { SDL_InvalidateRect(hwnd, nullptr, TRUE); }

// With SDL_ES_BORDERFILE the data word is a file path, loaded and unloaded on every paint. With
// SDL_ES_BORDERBMP it is a bitmap handle that is drawn but never unloaded here. The margins serve
// as the left and right border widths.
void DrawBorderBitmap(HSDLWND hwnd, HSDLDC hdc, const EBEDITDATA2 *rec, const SDL_Rect &client) {
  const DWORD kind = Style(hwnd) & SDL_ES_BORDERMASK;
  if (kind != SDL_ES_BORDERBMP && kind != SDL_ES_BORDERFILE) return;
  if (!rec->data) return;
  const bool fromFile = kind == SDL_ES_BORDERFILE;
  HSDLBITMAP b = fromFile ? SDL_LoadBitmapFile(reinterpret_cast<const char *>(rec->data)) : rec->data;
  if (!b) return;
  if (fromFile && (Style(hwnd) & SDL_ES_BMPALPHA))
    SDL_SetBmpAlpha(b, SDL_SRCALPHA, SDL_GetWindowBKColor(hwnd).unused);
  SDL_Rect dst = client;
  SDL_DrawBorderBitmap(hdc, b, &dst, rec->leftMargin, 0, rec->rightMargin, 0, TRUE);
  if (fromFile) SDL_UnLoadBitmap(b);
}

// Drawing order: the plain background (only without a border bitmap style), the border bitmap, the
// frame, the selection highlight, then the text. The caret is shown again afterwards only if it
// was visible before.
int OnPaint(HSDLWND hwnd, EBEDITDATA2 *rec) {
  // The caret comes off before anything is drawn under it.
  const bool caretWasShown = rec->hcaret && SDL_HideCaret(rec->hcaret);
  HSDLDC hdc = SDL_BeginPaint(hwnd);
  if (hdc) {
    const Layout l = Measure(hwnd, rec);
    const SDL_Rect &c = l.client;
    const bool disabled = (Style(hwnd) & SDL_WS_DISABLED) != 0;
    const bool selected = HasSelection(rec);
    const Uint32 bg = disabled ? fenestra::SystemPixel(hdc, 8) : fenestra::PixelOf(hdc, SDL_GetWindowBKColor(hwnd));
    if (!(Style(hwnd) & SDL_ES_BORDERMASK)) fenestra::ControlFill(hdc, 0, 0, c.w - 1, c.h - 1, bg);
    DrawBorderBitmap(hwnd, hdc, rec, c);
    if ((Style(hwnd) & SDL_ES_FRAMEMASK) == SDL_ES_3DFRAME) {
      Draw3DControlFrameEx(hdc, hwnd, 0, 0, c.w - 1, c.h - 1, 1, 0);
    } else if ((Style(hwnd) & SDL_ES_FRAMEMASK) == SDL_ES_UNDERLINE) {
      fenestra::ControlFill(hdc, 0, c.h - 1, c.w - 1, c.h - 1, fenestra::PixelOf(hdc, rec->bordercolor));
    }
    // The highlight covers the whole text box rather than the selected bytes alone, and the text
    // turns white over it.
    if (selected && l.box.w > 0 && l.box.h > 0)
      fenestra::ControlFill(hdc, l.box.x, l.box.y, l.box.x + l.box.w - 1, l.box.y + l.box.h - 1,
                            fenestra::SystemPixel(hdc, 1));
    const std::string shown = Shown(hwnd, rec, rec->startPos, rec->dataEnd);
    if (!shown.empty() && l.box.w > 0) {
      SDL_SetFGColor(hdc, selected ? fenestra::MakeColorRGB(255, 255, 255) : rec->textcolor);
      SDL_SetBKMode(hdc, SDL_BKMODE_TRANSPARENT);
      const int right = l.box.x + l.box.w;  // text never leaves the box
      SDL_Rect tr{static_cast<Sint16>(l.textX), static_cast<Sint16>(l.box.y),
                  static_cast<Uint16>(right > l.textX ? right - l.textX : 1), static_cast<Uint16>(l.fh > 0 ? l.fh : 1)};
      SDL_DrawText(hdc, &tr, shown.c_str(), static_cast<int>(shown.size()));
    }
    SDL_EndPaint(hdc, hwnd);
  }
  if (caretWasShown) {
    PlaceCaret(hwnd, rec);
    SDL_ShowCaret(rec->hcaret);
  }
  return 0;
}

// The caret is created on the first focus and only for editable edits, so read-only edits never
// get one. The early return keeps a repeated focus from restarting the blink timer or notifying
// twice.
void StartFocus(HSDLWND hwnd, EBEDITDATA2 *rec) {
  if (!rec->hcaret && !ReadOnly(hwnd))
    rec->hcaret = fenestra::EditCreateCaret(hwnd, SDL_GetFontHeight(SDL_GetWindowFont(hwnd)));
  if (rec->status & SDL_EST_FOCUS) return;
  if (rec->hcaret) {
    PlaceCaret(hwnd, rec);
    SDL_ShowCaret(rec->hcaret);
  }
  SDL_SetWinTimer(hwnd, SDL_EDIT_BLINKTIMER, SDL_EDIT_BLINKMS);
  rec->status |= SDL_EST_FOCUS;
  Notify(hwnd, SDL_EN_SETFOCUS);
}

// StopFocus sends no notification; each caller sends its own (SDL_EN_KILLFOCUS, SDL_EN_ENTER or
// SDL_EN_ESCAPE). The caret is only hidden, and is kept until destruction.
void StopFocus(HSDLWND hwnd, EBEDITDATA2 *rec) {
  if (rec->hcaret) SDL_HideCaret(rec->hcaret);
  rec->status &= ~static_cast<DWORD>(SDL_EST_FOCUS);
  SDL_RemoveWinTimer(hwnd, SDL_EDIT_BLINKTIMER);
}

// After an edit: view, repaint, caret, notification.
void Changed(HSDLWND hwnd, EBEDITDATA2 *rec) {
  // Cut and OnChar move bytes without writing the terminator, so it is written here before anyone
  // can read the text.
  rec->buffer[rec->dataEnd] = 0;
  KeepCaretInView(hwnd, rec);
  Repaint(hwnd);
  PlaceCaret(hwnd, rec);
  Notify(hwnd, SDL_EN_CHANGE);
}

// Removes bytes [from, to) and puts the caret at from.
void Cut(EBEDITDATA2 *rec, int from, int to) {
  // Callers pass from <= to <= dataEnd on character boundaries. Any selection is dropped to the
  // empty 0..0 range.
  memmove(rec->buffer + from, rec->buffer + to, static_cast<size_t>(rec->dataEnd - to));
  rec->dataEnd -= to - from;
  rec->editPos = from;
  rec->selStart = rec->selEnd = 0;
}

void OnDelete(HSDLWND hwnd, EBEDITDATA2 *rec, bool backward) {
  // A selection is deleted whichever key was pressed; only without one do Backspace and Delete
  // remove the character before or after the caret.
  if (HasSelection(rec)) {
    Cut(rec, rec->selStart, rec->selEnd);
  } else if (backward) {
    if (rec->editPos <= 0) return;
    Cut(rec, Prev(rec, rec->editPos), rec->editPos);
  } else {
    if (rec->editPos >= rec->dataEnd) return;
    Cut(rec, rec->editPos, Next(rec, rec->editPos));
  }
  if (rec->startPos > rec->dataEnd) rec->startPos = rec->dataEnd;
  if (rec->editPos < rec->startPos) rec->startPos = rec->editPos;
  // Reaching the view's start shows one more character before the caret.
  if (rec->editPos == rec->startPos && rec->startPos > 0) rec->startPos = Prev(rec, rec->startPos);
  Changed(hwnd, rec);
}

void MoveCaret(HSDLWND hwnd, EBEDITDATA2 *rec, int to) {
  // Moving the caret leaves any selection as it is.
  rec->editPos = to;
  KeepCaretInView(hwnd, rec);
  Repaint(hwnd);
  PlaceCaret(hwnd, rec);
}

// OnKey's clear key reuses OnSetText, which is defined further down.
int OnSetText(HSDLWND hwnd, EBEDITDATA2 *rec, const char *text, SDL_LPARAM lp);

int OnKey(HSDLWND hwnd, EBEDITDATA2 *rec, SDL_WPARAM key) {
  // Only editing and navigation keys are handled here, since typed characters arrive as
  // SDL_MSG_CHAR. Every key returns 0.
  switch (key) {
    case SDLK_BACKSPACE:
    case SDLK_DELETE:
      if (!ReadOnly(hwnd)) OnDelete(hwnd, rec, key == SDLK_BACKSPACE);
      return 0;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      rec->buffer[rec->dataEnd] = 0;
      StopFocus(hwnd, rec);  // before the host hears of it: it may close the edit
      Notify(hwnd, SDL_EN_ENTER);
      return 0;
    case SDLK_ESCAPE:
      StopFocus(hwnd, rec);
      Notify(hwnd, SDL_EN_ESCAPE);
      return 0;
    case SDLK_UP:
      Notify(hwnd, SDL_EN_UPKEY);
      return 0;
    case SDLK_DOWN:
      Notify(hwnd, SDL_EN_DOWNKEY);
      return 0;
    case SDLK_RIGHT:
      if (rec->editPos < rec->dataEnd) MoveCaret(hwnd, rec, Next(rec, rec->editPos));
      return 0;
    case SDLK_LEFT:
      if (rec->editPos > 0) MoveCaret(hwnd, rec, Prev(rec, rec->editPos));
      return 0;
    case SDLK_INSERT:
      // The overwrite bit only affects OnChar, which replaces the next character instead of
      // inserting.
      rec->status ^= SDL_EST_OVERWRITE;
      return 0;
    case SDLK_CLEAR:  // the soft keypads' CLR key
      if (!ReadOnly(hwnd) && rec->dataEnd > 0) {
        // A length of 0 empties the text. OnSetText sends no notification itself, so SDL_EN_CHANGE
        // is sent here.
        OnSetText(hwnd, rec, "", 0);
        Notify(hwnd, SDL_EN_CHANGE);
      }
      return 0;
    case SDLK_HOME:
      rec->startPos = 0;
      MoveCaret(hwnd, rec, 0);
      return 0;
    case SDLK_END: {
      // The view start from which the tail fits before the caret.
      rec->startPos = rec->dataEnd;
      const int room = CaretRoom(hwnd, rec);
      // The view start grows leftwards while the tail still fits before the caret, so End shows as
      // much text as fits.
      while (rec->startPos > 0 && ShownWidth(hwnd, rec, Prev(rec, rec->startPos), rec->dataEnd) <= room)
        rec->startPos = Prev(rec, rec->startPos);
      MoveCaret(hwnd, rec, rec->dataEnd);
      return 0;
    }
    default:
      return 0;
  }
}

int OnChar(HSDLWND hwnd, EBEDITDATA2 *rec, SDL_WPARAM wp) {
  if (ReadOnly(hwnd)) return 0;
  // EditCharToUTF8 turns the key value into UTF-8 under the edit's style; a non-positive count
  // means the character is rejected and nothing changes.
  char ch[10];
  const int n = fenestra::EditCharToUTF8(ch, wp, Style(hwnd));
  if (n <= 0) return 0;
  int from = rec->editPos, to = rec->editPos;
  if (HasSelection(rec)) {
    from = rec->selStart;
    to = rec->selEnd;
  } else if ((rec->status & SDL_EST_OVERWRITE) && rec->editPos < rec->dataEnd) {
    to = Next(rec, rec->editPos);
  }
  // The replaced range is the selection, or one character in overwrite mode, or nothing. For
  // example, dataEnd 10 with a 1-byte character overwritten by a 2-byte one gives newLen 11, which
  // is checked against the buffer and the limit.
  const int newLen = rec->dataEnd - (to - from) + n;
  // Past either bound the text stays unchanged and the host is told with SDL_EN_MAXTEXT.
  if (newLen > rec->bufferLen || (rec->hardLimit >= 0 && newLen > rec->hardLimit)) {
    Notify(hwnd, SDL_EN_MAXTEXT);
    return 0;
  }
  memmove(rec->buffer + from + n, rec->buffer + to, static_cast<size_t>(rec->dataEnd - to));
  memcpy(rec->buffer + from, ch, static_cast<size_t>(n));
  rec->dataEnd = newLen;
  rec->editPos = from + n;
  rec->selStart = rec->selEnd = 0;
  // A replaced selection may start before the view, so the view is pulled back to keep the new
  // character visible.
  if (rec->startPos > from) rec->startPos = from;
  Changed(hwnd, rec);
  return 0;
}

// Bytes of the whole characters among the first n of text (a character
// cut off at n is left out).
int WholeCharacters(const char *text, int n) {
  int at = 0;
  while (at < n) {
    const int k = myUTF8fistsymbollen(text[at]);
    if (at + k > n) break;
    at += k;
  }
  return at;
}

// Replaces the text with at most lp bytes of wp (and never more than the
// buffer or the limit), reading no further than wp's terminator.
int OnSetText(HSDLWND hwnd, EBEDITDATA2 *rec, const char *text, SDL_LPARAM lp) {
  // The length is widened before clamping so a huge lp cannot overflow; a zero or negative lp
  // empties the text.
  long long limit = static_cast<long long>(lp);
  if (limit > rec->bufferLen) limit = rec->bufferLen;
  if (rec->hardLimit >= 0 && limit > rec->hardLimit) limit = rec->hardLimit;
  int n = 0;
  if (text && limit > 0) {
    // strnlen keeps the read within the limit or the terminator, whichever comes first.
    n = WholeCharacters(text, static_cast<int>(strnlen(text, static_cast<size_t>(limit))));
  }
  memcpy(rec->buffer, text ? text : "", static_cast<size_t>(n));
  rec->dataEnd = n;
  rec->buffer[n] = 0;
  rec->startPos = 0;
  rec->selStart = rec->selEnd = 0;
  // The caret goes to the end of the new text, and KeepCaretInView then scrolls the view, which
  // was reset to 0, as far as needed.
  rec->editPos = n;
  KeepCaretInView(hwnd, rec);
  Repaint(hwnd);
  PlaceCaret(hwnd, rec);
  return n;
}

int OnCreate(HSDLWND hwnd) {
  // calloc leaves the positions, selection, status and caret at zero, so the view starts at 0 and
  // no caret exists until the first focus.
  auto *rec = static_cast<EBEDITDATA2 *>(calloc(1, sizeof(EBEDITDATA2)));
  if (!rec) return -1;
  rec->textcolor = gSdlSystemColor[16];
  rec->bordercolor = gSdlSystemColor[8];
  rec->bufferLen = SDL_EDIT_BUFFERLEN;
  rec->passwdChar = '*';
  rec->leftMargin = 2;
  rec->topMargin = 2;
  rec->rightMargin = 3;
  rec->bottomMargin = 2;
  rec->hardLimit = -1;
  // The window's additional data is kept as the border bitmap or border file path used by
  // DrawBorderBitmap.
  rec->data = reinterpret_cast<uintptr_t>(SDL_GetWindowAdditionalData(hwnd));
  // The caption is copied as whole UTF-8 characters into the buffer, which has room for
  // SDL_EDIT_BUFFERLEN bytes plus the terminator.
  rec->dataEnd = UTF8SafeCopy(rec->buffer, SDL_EDIT_BUFFERLEN + 1, SDL_GetWindowCaption(hwnd), -1);
  rec->editPos = rec->caretOff = rec->dataEnd;
  SDL_SetWindowAdditionalData2(hwnd, rec);
  return 0;
}

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT EBEditControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  // Creation comes before the record lookup because the record does not exist yet.
  if (msgid == SDL_MSG_CREATE) return OnCreate(hwnd);
  EBEDITDATA2 *rec = Rec(hwnd);
  if (!rec) return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
  switch (msgid) {
    case SDL_MSG_DESTROY:
      // The blink timer is removed before the record is freed, so no tick reaches a freed record.
      SDL_RemoveWinTimer(hwnd, SDL_EDIT_BLINKTIMER);
      if (rec->hcaret) SDL_DestoryCaret(rec->hcaret);
      free(rec);
      SDL_SetWindowAdditionalData2(hwnd, nullptr);
      break;
    case SDL_MSG_PAINT:
      return OnPaint(hwnd, rec);
    case SDL_MSG_ERASEBKGND:
      return 0;  // the paint fills the background itself
    case SDL_MSG_REPAINT:
      Repaint(hwnd);
      return 0;
    case SDL_MSG_MOVE:
      KeepCaretInView(hwnd, rec);
      Repaint(hwnd);
      PlaceCaret(hwnd, rec);
      break;
    case SDL_MSG_WANTKEY:
      return 7;
    case SDL_MSG_SETFOCUS:
      StartFocus(hwnd, rec);
      return 0;
    case SDL_MSG_KILLFOCUS:
      // Hosts that float parts of themselves (a combo's drop-down) need to
      // hear when the focus moves on.
      StopFocus(hwnd, rec);
      Notify(hwnd, SDL_EN_KILLFOCUS);
      break;
    case SDL_MSG_TIMER:
      // The timer is set again on each tick while focused; after StopFocus removes it, ticks stop.
      if (wp == SDL_EDIT_BLINKTIMER && (rec->status & SDL_EST_FOCUS)) {
        if (rec->hcaret) SDL_BlinkCaret(rec->hcaret);
        SDL_SetWinTimer(hwnd, SDL_EDIT_BLINKTIMER, SDL_EDIT_BLINKMS);
      }
      return 0;
    case SDL_MSG_MOUSE_LDOWN: {
      // Enter and Escape call StopFocus while the window still has the focus, so a later press
      // must restart the caret and timer here.
      if (!(rec->status & SDL_EST_FOCUS) && SDL_GetFocus() == hwnd) StartFocus(hwnd, rec);
      // The press arrives in screen coordinates, x in the high 16 bits and y in the low 16 bits.
      int x = static_cast<int>((wp >> 16) & 0xFFFF), y = static_cast<int>(wp & 0xFFFF);
      SDL_ScreenToWindow(hwnd, &x, &y);
      // Taking off textX makes x relative to the shown text, as OffsetAtX expects.
      rec->editPos = OffsetAtX(hwnd, rec, x - Measure(hwnd, rec).textX);
      KeepCaretInView(hwnd, rec);
      Repaint(hwnd);
      PlaceCaret(hwnd, rec);
      Notify(hwnd, SDL_EN_CLICKED);
      return 0;
    }
    case SDL_MSG_MOUSE_LCLICK:
      if (HasSelection(rec)) {
        rec->selStart = rec->selEnd = 0;
        Repaint(hwnd);
      }
      return 0;
    case SDL_MSG_MOUSE_LDBLCLK:
      if (!ReadOnly(hwnd)) {
        // Select-all needs an editable edit, but the double click is notified either way.
        rec->selStart = 0;
        rec->selEnd = rec->dataEnd;
        Repaint(hwnd);
      }
      Notify(hwnd, SDL_EN_DBLCLK);
      return 0;
    case SDL_MSG_MOUSE_LEAVE:
      Notify(hwnd, SDL_EN_MOUSELEAVE);
      break;
    case SDL_MSG_KEY_DOWN:
      return OnKey(hwnd, rec, wp);
    case SDL_MSG_CHAR:
      return OnChar(hwnd, rec, wp);
    case SDL_MSG_GETTEXTLENGTH:
      return rec->dataEnd;
    case SDL_MSG_GETTEXT:
      // The caller gets the live buffer, which stays valid until the edit is destroyed and changes
      // with further edits.
      rec->buffer[rec->dataEnd] = 0;
      return reinterpret_cast<SDL_LRESULT>(rec->buffer);
    case SDL_MSG_SETTEXT:
      return OnSetText(hwnd, rec, reinterpret_cast<const char *>(wp), lp);
    case SDL_EM_LIMITTEXT: {
      // A negative count is ignored; a count above the buffer means no limit beyond the buffer
      // itself (-1). The text already present is not cut to the new limit.
      const intptr_t n = static_cast<intptr_t>(wp);
      if (n < 0) return 0;
      rec->hardLimit = n > rec->bufferLen ? -1 : static_cast<int>(n);
      return 0;
    }
    case SDL_EM_RESERVED:
      return 0;
    case SDL_EM_SETPASSWORDCHAR:
      // Only password edits take a new mask; zero or an unchanged character is ignored. Mask
      // widths change, so the view and caret are recomputed.
      if (Password(hwnd) && static_cast<int>(wp) != rec->passwdChar && wp != 0) {
        rec->passwdChar = static_cast<int>(wp);
        KeepCaretInView(hwnd, rec);
        Repaint(hwnd);
        PlaceCaret(hwnd, rec);
      }
      return 0;
    case SDL_EM_GETPASSWORDCHAR:
      // lp must point to an int that receives the character.
      if (lp) *reinterpret_cast<int *>(lp) = rec->passwdChar;
      return 0;
    case SDL_EM_SETTEXTCOLOR:
      // A zero wp leaves the text colour unchanged.
      if (wp) {
        rec->textcolor = ColorOf(wp);
        Repaint(hwnd);
      }
      return 0;
    case SDL_EM_GETTEXTCOLOR:
      // The pointer refers to the record itself and is valid until the edit is destroyed.
      return reinterpret_cast<SDL_LRESULT>(&rec->textcolor);
    case SDL_EM_SETBORDERCOLOR:
      // The border colour comes from lp, and no repaint is requested; the new colour appears at
      // the next paint.
      rec->bordercolor = ColorOf(lp);
      return 0;
    default:
      break;
  }
  // Unhandled messages, and those that break out of the switch, also reach the default control
  // procedure.
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
}
