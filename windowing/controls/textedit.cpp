// "textedit": the multi-line editor. Paragraphs separated by line breaks,
// each indented on its first line, optionally wrapped at the width; scroll
// bar children when the window style asks for them.
//
// Owns its EBMLEDITDATA (additional data 2), the text buffer, the line
// layout (kept in extradata with the selection anchor) and the caret.
// Invariants: text is NUL-terminated at textlen < buflen; caretindex and the
// selection ends lie on character boundaries and never inside a "\r\n"
// pair; the layout always matches the text.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "windowing/controls/control_internal.h"
#include "windowing/controls/control_pixel.h"
#include "windowing/controls/edit_internal.h"
#include "windowing/controls/edit_layout.h"
#include "windowing/controls/sdl_scrollbar.h"
#include "windowing/sdl_caret.h"
#include "windowing/sdl_font.h"
#include "windowing/text/charset.h"

namespace {

using fenestra::EditLayout;
using fenestra::EditLayoutRule;
using fenestra::EditLine;

// Kept in rec->extradata and created with the record. The anchor is the fixed end of a selection
// while the caret moves to its other end.
struct TextEditState {
  EditLayout layout;
  int anchor = 0;          // the selection end that stays while dragging
  bool caretInView = false; // the caret lies inside the text area
};

// Thickness of each scroll bar; OnCreate reserves it plus one pixel as the right or bottom margin.
constexpr int kBarSize = 16;

EBMLEDITDATA *Rec(HSDLWND hwnd) { return static_cast<EBMLEDITDATA *>(SDL_GetWindowAdditionalData2(hwnd)); }
TextEditState *State(EBMLEDITDATA *rec) { return static_cast<TextEditState *>(rec->extradata); }
DWORD Style(HSDLWND hwnd) { return SDL_GetWindowStyle(hwnd); }
bool ReadOnly(HSDLWND hwnd) { return (Style(hwnd) & SDL_ES_READONLY) != 0; }
bool Wrap(HSDLWND hwnd) { return (Style(hwnd) & SDL_ES_WORDWRAP) != 0; }
HSDLFONT Font(HSDLWND hwnd) { return SDL_GetWindowFont(hwnd); }
void Notify(HSDLWND hwnd, int code) { SDL_NotifyParent(hwnd, SDL_GetDlgCtrlID(hwnd), code); }
// Any reset leaves both ends at 0, so an empty selection always reads as no selection.
bool HasSelection(const EBMLEDITDATA *rec) { return rec->selStartPos < rec->selEndPos; }

// The text area in window coordinates.
SDL_Rect Area(HSDLWND hwnd, const EBMLEDITDATA *rec) {
  // Only the window's size is used; the area's origin is the left and top margins. A width or
  // height that would be negative becomes 0.
  SDL_Rect wr{};
  SDL_GetWindowRect(hwnd, &wr);
  const int w = wr.w - rec->leftMargin - rec->rightMargin, h = wr.h - rec->topMargin - rec->bottomMargin;
  return SDL_Rect{static_cast<Sint16>(rec->leftMargin), static_cast<Sint16>(rec->topMargin),
                  static_cast<Uint16>(w > 0 ? w : 0), static_cast<Uint16>(h > 0 ? h : 0)};
}

// Lines wrap at the text-area width when word wrap is on, and the first line of each paragraph is
// indented by firstlinespace.
EditLayoutRule Rule(HSDLWND hwnd, const EBMLEDITDATA *rec) {
  return EditLayoutRule{Font(hwnd), Wrap(hwnd), Area(hwnd, rec).w, rec->firstlinespace};
}

// The window x at which a line starts. With leftMargin 1, firstlinespace 20 and docx 5, a
// paragraph's first line starts at 16 and its following lines at -4.
int LineX(const EBMLEDITDATA *rec, const EditLine &l) {
  return rec->leftMargin + (l.first ? rec->firstlinespace : 0) - rec->docx;
}
int LineY(const EBMLEDITDATA *rec, int i) { return rec->topMargin + i * rec->lineHeight - rec->docy; }

// Next and previous caret places: whole characters, a "\r\n" pair as one.
int NextPos(const EBMLEDITDATA *rec, int at) {
  // A line break at `at` is stepped over whole, so "\r\n" counts as one step; otherwise the step
  // is one character.
  if (at >= rec->textlen) return rec->textlen;
  if (const int brk = fenestra::BreakLength(rec->text, rec->textlen, at)) return at + brk;
  return SDL_GetStringNextPosition(rec->text, rec->textlen, at);
}
int PrevPos(const EBMLEDITDATA *rec, int at) {
  // The "\r\n" pair is checked explicitly so a step back never lands between its two bytes.
  if (at <= 0) return 0;
  if (at >= 2 && rec->text[at - 1] == '\n' && rec->text[at - 2] == '\r') return at - 2;
  return SDL_GetStringPrevPosition(rec->text, rec->textlen, at);
}

// Document size and the scroll bars' ranges and positions.
void Relayout(HSDLWND hwnd, EBMLEDITDATA *rec) {
  // docw is at least the area width, so docx can clamp only to 0 when nothing is wider than the
  // area.
  const SDL_Rect a = Area(hwnd, rec);
  const EditLayout &lay = State(rec)->layout;
  rec->docw = std::max(lay.MaxWidth(), static_cast<int>(a.w));
  rec->doch = lay.Count() * rec->lineHeight;
  // Clamped into [0, doch - area height] with the lower bound applied last: doch 100 in a
  // 150-pixel area gives min(docy, -50), then 0. The bars get the range and position;
  // SDL_SBM_SETPOS sends no notification back.
  rec->docy = std::max(0, std::min(rec->docy, rec->doch - a.h));
  rec->docx = std::max(0, std::min(rec->docx, rec->docw - a.w));
  if (rec->hvscroll) {
    SDL_SendMessage(rec->hvscroll, SDL_SBM_SETRANGE, a.h, static_cast<SDL_LPARAM>(rec->doch));
    SDL_SendMessage(rec->hvscroll, SDL_SBM_SETPOS, 0, static_cast<SDL_LPARAM>(rec->docy));
  }
  if (rec->hhscroll) {
    SDL_SendMessage(rec->hhscroll, SDL_SBM_SETRANGE, a.w, static_cast<SDL_LPARAM>(rec->docw));
    SDL_SendMessage(rec->hhscroll, SDL_SBM_SETPOS, 0, static_cast<SDL_LPARAM>(rec->docx));
  }
}

void Repaint(HSDLWND hwnd) { SDL_InvalidateRect(hwnd, nullptr, TRUE); }

// Caret coordinates from caretindex; shows it while focused and inside the
// text area, hides it otherwise.
void PlaceCaret(HSDLWND hwnd, EBMLEDITDATA *rec) {
  // The x is the line start plus the width of the text before the caret on that line.
  const EditLayout &lay = State(rec)->layout;
  const int i = lay.LineOf(rec->caretindex);
  const EditLine &l = lay.Line(i);
  const int fh = SDL_GetFontHeight(Font(hwnd));
  rec->caretx = LineX(rec, l) + SDL_GetNStringWidth(Font(hwnd), rec->text + l.start, rec->caretindex - l.start);
  // Centred in the line: with lineHeight = font height + 5 (as OnCreate sets it), the caret sits 2
  // pixels below the line's top.
  rec->carety = LineY(rec, i) + (rec->lineHeight - fh) / 2;
  const SDL_Rect a = Area(hwnd, rec);
  // The caret counts as in view only when it lies wholly inside the text area; caretInView is
  // updated even when no caret exists.
  const bool inside = rec->caretx >= a.x && rec->caretx + SDL_EDIT_CARETWIDTH <= a.x + a.w && rec->carety >= a.y &&
                      rec->carety + fh <= a.y + a.h;
  State(rec)->caretInView = inside;
  if (!rec->hcaret) return;
  if (!inside) {
    SDL_HideCaret(rec->hcaret);
    return;
  }
  SDL_SetCaretPosition(rec->hcaret, rec->caretx, rec->carety);
  // Shown only while focused; a caret outside the area was hidden above.
  if (rec->status & SDL_EST_FOCUS) SDL_ShowCaret(rec->hcaret);
}

// Scrolls the document so that the caret's line and column are in view.
void KeepCaretInView(HSDLWND hwnd, EBMLEDITDATA *rec) {
  const SDL_Rect a = Area(hwnd, rec);
  const EditLayout &lay = State(rec)->layout;
  const int i = lay.LineOf(rec->caretindex);
  // Vertically the document scrolls just far enough for the caret's whole line to be in view.
  const int top = i * rec->lineHeight;
  if (top < rec->docy) rec->docy = top;
  if (top + rec->lineHeight > rec->docy + a.h) rec->docy = top + rec->lineHeight - a.h;
  if (rec->docy < 0) rec->docy = 0;
  const EditLine &l = lay.Line(i);
  const int cx = (l.first ? rec->firstlinespace : 0) +
                 SDL_GetNStringWidth(Font(hwnd), rec->text + l.start, rec->caretindex - l.start);
  // A caret left of the view brings it a third of the width before the caret: width 300, cx 50 and
  // docx 200 give max(0, 50 - 100) = 0. A caret right of the view scrolls just enough to show it.
  if (cx < rec->docx) rec->docx = std::max(0, cx - a.w / 3);
  if (cx + SDL_EDIT_CARETWIDTH > rec->docx + a.w) rec->docx = cx + SDL_EDIT_CARETWIDTH - a.w;
  // Relayout clamps the new offsets and passes them to the scroll bars.
  Relayout(hwnd, rec);
}

// Everything after a change of the text or the caret.
void Refresh(HSDLWND hwnd, EBMLEDITDATA *rec) {
  // Scrolling comes first so PlaceCaret works with the final offsets.
  KeepCaretInView(hwnd, rec);
  Repaint(hwnd);
  PlaceCaret(hwnd, rec);
}

// The caret place under a window point.
int IndexAt(HSDLWND hwnd, EBMLEDITDATA *rec, int x, int y) {
  const EditLayout &lay = State(rec)->layout;
  const int rel = y - rec->topMargin + rec->docy;
  // The line comes from the document y; a point below the last line maps to the last line.
  int i = rel < 0 ? 0 : rel / std::max(1, rec->lineHeight);
  if (i >= lay.Count()) i = lay.Count() - 1;
  const EditLine &l = lay.Line(i);
  const int lx = x - LineX(rec, l);
  // A point left of the line's start, including its indent, gives the line's start.
  if (lx <= 0) return l.start;
  return l.start + SDL_GetStringPositionLeft(Font(hwnd), rec->text + l.start, l.len, lx);
}

// The same packing as mouse messages: screen x in the high 16 bits of wp, screen y in the low 16
// bits.
void WindowPoint(HSDLWND hwnd, SDL_WPARAM wp, int *x, int *y) {
  *x = static_cast<int>((wp >> 16) & 0xFFFF);
  *y = static_cast<int>(wp & 0xFFFF);
  SDL_ScreenToWindow(hwnd, x, y);
}

bool Reserve(EBMLEDITDATA *rec, int need) {
  // need must stay below buflen so the terminating NUL fits. Growth is half the buffer, at least
  // 10: buflen 256 and need 300 give 384; need 500 gives 510. On failure the old buffer is kept
  // unchanged.
  if (need < rec->buflen) return true;
  int cap = rec->buflen + std::max(10, rec->buflen / 2);
  if (cap <= need) cap = need + 10;
  char *grown = static_cast<char *>(realloc(rec->text, static_cast<size_t>(cap)));
  if (!grown) return false;
  rec->text = grown;
  rec->buflen = cap;
  return true;
}

bool HasBreak(const char *s, int n) {
  for (int i = 0; i < n; ++i)
    if (s[i] == '\r' || s[i] == '\n') return true;
  return false;
}

// Replaces bytes [from, to) with n bytes of s and lays the text out again
// (only the touched paragraph when no line break is involved).
bool Replace(HSDLWND hwnd, EBMLEDITDATA *rec, int from, int to, const char *s, int n) {
  if (!Reserve(rec, rec->textlen - (to - from) + n)) return false;
  // A full rebuild is needed whenever the paragraph structure may change: a break removed or
  // inserted, or an edit just after a '\r' or just before a '\n' that could split or join a "\r\n"
  // pair. Otherwise only the touched paragraph is updated.
  const bool breaks = HasBreak(rec->text + from, to - from) || HasBreak(s, n) ||
                      (from > 0 && rec->text[from - 1] == '\r') || (to < rec->textlen && rec->text[to] == '\n');
  // Moves the tail, including its NUL (hence +1), before copying in the new bytes; memmove is used
  // because the two ranges can overlap.
  memmove(rec->text + from + n, rec->text + to, static_cast<size_t>(rec->textlen - to + 1));
  memcpy(rec->text + from, s, static_cast<size_t>(n));
  rec->textlen += n - (to - from);
  EditLayout &lay = State(rec)->layout;
  if (breaks)
    lay.Build(rec->text, rec->textlen, Rule(hwnd, rec));
  else
    lay.Update(rec->text, rec->textlen, from, to - from, n, Rule(hwnd, rec));
  // The caret lands after the inserted bytes and any selection is dropped.
  rec->caretindex = from + n;
  rec->selStartPos = rec->selEndPos = 0;
  State(rec)->anchor = rec->caretindex;
  return true;
}

void Changed(HSDLWND hwnd, EBMLEDITDATA *rec) {
  Refresh(hwnd, rec);
  Notify(hwnd, SDL_EN_CHANGE);
}

// The message is converted to UTF-8 according to the style; a result of 0 bytes or less is
// ignored. Typed text replaces the selection, and in overwrite mode it replaces the next character
// except at a line break or at the end of the text. The result is the new text length, or 0 when
// nothing changed.
int OnChar(HSDLWND hwnd, EBMLEDITDATA *rec, SDL_WPARAM wp) {
  if (ReadOnly(hwnd)) return 0;
  char ch[10];
  const int n = fenestra::EditCharToUTF8(ch, wp, Style(hwnd));
  if (n <= 0) return 0;
  int from = rec->caretindex, to = rec->caretindex;
  if (HasSelection(rec)) {
    from = rec->selStartPos;
    to = rec->selEndPos;
  } else if ((rec->status & SDL_EST_OVERWRITE) && rec->caretindex < rec->textlen &&
             !fenestra::BreakLength(rec->text, rec->textlen, rec->caretindex)) {
    to = NextPos(rec, rec->caretindex);
  }
  if (!Replace(hwnd, rec, from, to, ch, n)) return 0;
  Changed(hwnd, rec);
  return rec->textlen;
}

// Deletes the selection if there is one, otherwise one caret step back or forward; nothing happens
// at the start or end of the text or when read-only.
void OnDelete(HSDLWND hwnd, EBMLEDITDATA *rec, bool backward) {
  if (ReadOnly(hwnd)) return;
  int from, to;
  if (HasSelection(rec)) {
    from = rec->selStartPos;
    to = rec->selEndPos;
  } else if (backward) {
    if (rec->caretindex <= 0) return;
    from = PrevPos(rec, rec->caretindex);
    to = rec->caretindex;
  } else {
    if (rec->caretindex >= rec->textlen) return;
    from = rec->caretindex;
    to = NextPos(rec, rec->caretindex);
  }
  if (Replace(hwnd, rec, from, to, "", 0)) Changed(hwnd, rec);
}

// Any caret move collapses the selection and moves the anchor with the caret.
void MoveTo(HSDLWND hwnd, EBMLEDITDATA *rec, int at) {
  rec->caretindex = at;
  rec->selStartPos = rec->selEndPos = 0;
  State(rec)->anchor = at;
  Refresh(hwnd, rec);
}

// The caret one line up or down at the same x.
void MoveLine(HSDLWND hwnd, EBMLEDITDATA *rec, int dir) {
  // Lines are layout lines, so wrapped lines count. Nothing happens on the first line going up or
  // the last line going down.
  const EditLayout &lay = State(rec)->layout;
  const int i = lay.LineOf(rec->caretindex) + dir;
  if (i < 0 || i >= lay.Count()) return;
  const EditLine &l = lay.Line(i);
  // The column is matched in pixels: caretx is measured against the target line's own start, which
  // takes the first-line indent into account.
  const int lx = rec->caretx - LineX(rec, l);
  MoveTo(hwnd, rec, lx <= 0 ? l.start : l.start + SDL_GetStringPositionLeft(Font(hwnd), rec->text + l.start, l.len, lx));
}

int OnKey(HSDLWND hwnd, EBMLEDITDATA *rec, SDL_WPARAM key) {
  const EditLayout &lay = State(rec)->layout;
  switch (key) {
    case SDLK_UP: MoveLine(hwnd, rec, -1); break;
    case SDLK_DOWN: MoveLine(hwnd, rec, 1); break;
    case SDLK_RIGHT: MoveTo(hwnd, rec, NextPos(rec, rec->caretindex)); break;
    case SDLK_LEFT: MoveTo(hwnd, rec, PrevPos(rec, rec->caretindex)); break;
    // Only the mode bit flips; nothing is redrawn.
    case SDLK_INSERT: rec->status ^= SDL_EST_OVERWRITE; break;
    // Home and End go to the ends of the caret's layout line, not of its paragraph.
    case SDLK_HOME: MoveTo(hwnd, rec, lay.Line(lay.LineOf(rec->caretindex)).start); break;
    case SDLK_END: {
      const EditLine &l = lay.Line(lay.LineOf(rec->caretindex));
      MoveTo(hwnd, rec, l.start + l.len);
      break;
    }
    case SDLK_BACKSPACE: OnDelete(hwnd, rec, true); break;
    case SDLK_DELETE: OnDelete(hwnd, rec, false); break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (!ReadOnly(hwnd)) {
        const int from = HasSelection(rec) ? rec->selStartPos : rec->caretindex;
        const int to = HasSelection(rec) ? rec->selEndPos : rec->caretindex;
        // Return inserts a single '\n', replacing any selection; the result of the key message is
        // always 0.
        if (Replace(hwnd, rec, from, to, "\n", 1)) Changed(hwnd, rec);
      }
      break;
    default: break;
  }
  return 0;
}

void SetSelection(EBMLEDITDATA *rec, int a, int b) {
  rec->selStartPos = std::min(a, b);
  rec->selEndPos = std::max(a, b);
}

void OnPress(HSDLWND hwnd, EBMLEDITDATA *rec, SDL_WPARAM wp) {
  int x, y;
  WindowPoint(hwnd, wp, &x, &y);
  rec->caretindex = IndexAt(hwnd, rec, x, y);
  State(rec)->anchor = rec->caretindex;
  rec->selStartPos = rec->selEndPos = 0;
  // Capturing the mouse lets moves outside the window keep reaching OnDrag until the button is
  // released.
  SDL_SetCapture(hwnd);
  rec->status |= SDL_EST_DRAGGING;
  Refresh(hwnd, rec);
  Notify(hwnd, SDL_EN_CLICKED);
}

void OnDrag(HSDLWND hwnd, EBMLEDITDATA *rec, SDL_WPARAM wp) {
  if (!(rec->status & SDL_EST_DRAGGING)) return;
  int x, y;
  WindowPoint(hwnd, wp, &x, &y);
  const SDL_Rect a = Area(hwnd, rec);
  int at;
  // Past the left or right edge, each mouse move steps the caret by one character; KeepCaretInView
  // then scrolls the view along with it.
  if (x < a.x) at = PrevPos(rec, rec->caretindex);  // beyond the edges: one character per move
  else if (x >= a.x + a.w) at = NextPos(rec, rec->caretindex);
  else at = IndexAt(hwnd, rec, x, y);
  rec->caretindex = at;
  // The anchor stays where the press was; the caret is the moving end.
  SetSelection(rec, State(rec)->anchor, at);
  Refresh(hwnd, rec);
}

void EndDrag(HSDLWND hwnd, EBMLEDITDATA *rec) {
  if (!(rec->status & SDL_EST_DRAGGING)) return;
  rec->status &= ~static_cast<DWORD>(SDL_EST_DRAGGING);
  SDL_ReleaseCapture(hwnd);
}

void SelectParagraph(HSDLWND hwnd, EBMLEDITDATA *rec, SDL_WPARAM wp) {
  int x, y;
  WindowPoint(hwnd, wp, &x, &y);
  const EditLayout &lay = State(rec)->layout;
  // Starts from the clicked layout line and widens over the neighbouring lines of the same
  // paragraph; the caret goes to the end and the anchor to the start.
  const int i = lay.LineOf(IndexAt(hwnd, rec, x, y));
  int a = i, b = i;
  while (a > 0 && lay.Line(a - 1).para == lay.Line(i).para) --a;
  while (b + 1 < lay.Count() && lay.Line(b + 1).para == lay.Line(i).para) ++b;
  const int from = lay.Line(a).start, to = lay.Line(b).start + lay.Line(b).len;
  rec->caretindex = to;
  State(rec)->anchor = from;
  SetSelection(rec, from, to);
  Refresh(hwnd, rec);
}

void DrawRun(HSDLDC hdc, int x, int y, int right, int lh, const char *s, int n) {
  // Each run is clipped at the right edge of the text area.
  if (n <= 0 || x >= right) return;
  SDL_Rect r{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(right - x), static_cast<Uint16>(lh)};
  SDL_DrawText(hdc, &r, s, n);
}

int OnPaint(HSDLWND hwnd, EBMLEDITDATA *rec) {
  // The caret is hidden while drawing. Afterwards it is placed again when hiding returned true or
  // the control is focused.
  const bool caretWasShown = rec->hcaret && SDL_HideCaret(rec->hcaret);
  HSDLDC hdc = SDL_BeginPaint(hwnd);
  if (hdc) {
    const SDL_Rect a = Area(hwnd, rec);
    const EditLayout &lay = State(rec)->layout;
    HSDLFONT font = Font(hwnd);
    const int fh = SDL_GetFontHeight(font);
    const int right = a.x + a.w;
    const SDL_Color fg = SDL_GetWindowFGColor(hwnd);
    SDL_SetBKMode(hdc, SDL_BKMODE_TRANSPARENT);
    const int lh = std::max(1, rec->lineHeight);
    // Drawing starts at the first line the vertical offset reaches and stops at the first line
    // that starts below the area.
    const int firstLine = std::max(0, rec->docy / lh);
    for (int i = firstLine; i < lay.Count(); ++i) {
      const int y = LineY(rec, i);
      if (y >= a.y + a.h) break;
      const EditLine &l = lay.Line(i);
      const int x = LineX(rec, l), ty = y + (lh - fh) / 2;
      SDL_SetFGColor(hdc, fg);
      DrawRun(hdc, x, ty, right, fh, rec->text + l.start, l.len);
      const int s0 = std::max(rec->selStartPos, l.start), s1 = std::min(rec->selEndPos, l.start + l.len);
      // The selected part of a line is drawn twice: first in the normal colour with the rest of
      // the line, then in white over a filled rectangle clipped to the area.
      if (HasSelection(rec) && s0 < s1) {
        const int x0 = x + SDL_GetNStringWidth(font, rec->text + l.start, s0 - l.start);
        const int x1 = x0 + SDL_GetNStringWidth(font, rec->text + s0, s1 - s0);
        fenestra::ControlFill(hdc, std::max(x0, static_cast<int>(a.x)), y, std::min(x1, right) - 1, y + lh - 1,
                              fenestra::SystemPixel(hdc, 1));
        SDL_SetFGColor(hdc, fenestra::MakeColorRGB(255, 255, 255));
        DrawRun(hdc, x0, ty, right, fh, rec->text + s0, s1 - s0);
      }
    }
    SDL_EndPaint(hdc, hwnd);
  }
  if (caretWasShown || (rec->status & SDL_EST_FOCUS)) PlaceCaret(hwnd, rec);
  return 0;
}

int OnErase(HSDLWND hwnd, EBMLEDITDATA *rec, HSDLDC hdc) {
  // Only the text area is filled; margins and scroll bars are left alone, and the transparent
  // style skips filling altogether.
  if (!hdc || (Style(hwnd) & SDL_ES_TRANSPARENT)) return 0;
  const SDL_Rect a = Area(hwnd, rec);
  if (a.w > 0 && a.h > 0)
    fenestra::ControlFill(hdc, a.x, a.y, a.x + a.w - 1, a.y + a.h - 1,
                          fenestra::PixelOf(hdc, SDL_GetWindowBKColor(hwnd)));
  return 0;
}

void StartFocus(HSDLWND hwnd, EBMLEDITDATA *rec) {
  // The caret is created on the first focus and only when editable, so a read-only editor never
  // has one.
  if (!rec->hcaret && !ReadOnly(hwnd)) rec->hcaret = fenestra::EditCreateCaret(hwnd, SDL_GetFontHeight(Font(hwnd)));
  // A repeated focus message does not restart the timer or notify again.
  if (rec->status & SDL_EST_FOCUS) return;
  rec->status |= SDL_EST_FOCUS;
  PlaceCaret(hwnd, rec);
  SDL_SetWinTimer(hwnd, SDL_EDIT_BLINKTIMER, SDL_EDIT_BLINKMS);
  Notify(hwnd, SDL_EN_SETFOCUS);
}

void StopFocus(HSDLWND hwnd, EBMLEDITDATA *rec) {
  rec->status &= ~static_cast<DWORD>(SDL_EST_FOCUS);
  if (rec->hcaret) SDL_HideCaret(rec->hcaret);
  EndDrag(hwnd, rec);
  SDL_RemoveWinTimer(hwnd, SDL_EDIT_BLINKTIMER);
  SDL_SetCursorEx(2);
  Notify(hwnd, SDL_EN_KILLFOCUS);
}

// Replaces the whole text (n bytes of s, whole characters) with the caret
// at its end.
int SetText(HSDLWND hwnd, EBMLEDITDATA *rec, const char *s, int n) {
  // Keeps only whole UTF-8 characters: for 'a' followed by a three-byte character, n 4 keeps 4
  // bytes but n 3 keeps only 1.
  int whole = 0;
  while (whole < n) {
    const int k = myUTF8fistsymbollen(s[whole]);
    if (whole + k > n) break;
    whole += k;
  }
  if (!Reserve(rec, whole)) return -1;
  memcpy(rec->text, s, static_cast<size_t>(whole));
  rec->text[whole] = 0;
  rec->textlen = whole;
  State(rec)->layout.Build(rec->text, rec->textlen, Rule(hwnd, rec));
  rec->caretindex = whole;
  rec->selStartPos = rec->selEndPos = 0;
  State(rec)->anchor = whole;
  // New text always shows from its top-left corner; the result is the number of bytes kept, or -1
  // when the buffer could not grow.
  rec->docx = rec->docy = 0;
  Refresh(hwnd, rec);
  return whole;
}

int OnCreate(HSDLWND hwnd) {
  auto *rec = static_cast<EBMLEDITDATA *>(calloc(1, sizeof(EBMLEDITDATA)));
  auto *state = new (std::nothrow) TextEditState();
  char *text = static_cast<char *>(calloc(256, 1));
  // Creation needs all three allocations; if any fails, all are freed and -1 is returned.
  if (!rec || !state || !text) {
    free(rec);
    delete state;
    free(text);
    return -1;
  }
  const DWORD style = Style(hwnd);
  // A horizontal bar is made only without word wrap, since wrapped text never needs to scroll
  // sideways.
  const bool vbar = (style & SDL_WS_VSCROLL) != 0, hbar = (style & SDL_WS_HSCROLL) && !(style & SDL_ES_WORDWRAP);
  rec->lineHeight = SDL_GetFontHeight(Font(hwnd)) + 5;
  rec->leftMargin = rec->topMargin = 1;
  rec->rightMargin = vbar ? kBarSize + 1 : 1;
  rec->bottomMargin = hbar ? kBarSize + 1 : 1;
  // The first-line indent equals the line height, which is the font height plus 5.
  rec->firstlinespace = rec->lineHeight;
  rec->buflen = 256;
  rec->text = text;
  // extradata must be set before SetText, which reaches the layout through State(rec).
  rec->extradata = state;
  SDL_SetWindowAdditionalData2(hwnd, rec);
  SDL_Rect wr{};
  SDL_GetWindowRect(hwnd, &wr);
  if (vbar) {
    // The vertical bar runs down the right edge, shortened by one bar size when a horizontal bar
    // takes the bottom edge.
    const SDL_Rect r{static_cast<Sint16>(wr.w - kBarSize), 0, kBarSize,
                     static_cast<Uint16>(std::max(1, wr.h - (hbar ? kBarSize : 0)))};
    rec->hvscroll = SDL_CreateControl("ebscrollbar", "", SDL_WS_VISIBLE | SDL_SBS_VERT, 0, hwnd, SDL_IDC_VSCROLL, &r,
                                      nullptr);
    // The vertical step is half a line, at least 1 pixel; the horizontal step is 5 pixels.
    if (rec->hvscroll) SDL_SendMessage(rec->hvscroll, SDL_SBM_SETLINESTEP, 0, std::max(1, rec->lineHeight / 2));
  }
  if (hbar) {
    const SDL_Rect r{0, static_cast<Sint16>(wr.h - kBarSize), static_cast<Uint16>(std::max(1, wr.w - (vbar ? kBarSize : 0))),
                     kBarSize};
    rec->hhscroll = SDL_CreateControl("ebscrollbar", "", SDL_WS_VISIBLE, 0, hwnd, SDL_IDC_HSCROLL, &r, nullptr);
    if (rec->hhscroll) SDL_SendMessage(rec->hhscroll, SDL_SBM_SETLINESTEP, 0, 5);
  }
  const char *caption = SDL_GetWindowCaption(hwnd);
  // The window caption becomes the initial text, with the caret at its end.
  SetText(hwnd, rec, caption ? caption : "", caption ? static_cast<int>(strlen(caption)) : 0);
  return 0;
}

// A new size: the bars along the new edges, the text wrapped again.
void OnResize(HSDLWND hwnd, EBMLEDITDATA *rec) {
  SDL_Rect wr{};
  SDL_GetWindowRect(hwnd, &wr);
  if (rec->hvscroll)
    SDL_MoveWindow(rec->hvscroll, wr.w - kBarSize, 0, kBarSize, std::max(1, wr.h - (rec->hhscroll ? kBarSize : 0)));
  if (rec->hhscroll)
    SDL_MoveWindow(rec->hhscroll, 0, wr.h - kBarSize, std::max(1, wr.w - (rec->hvscroll ? kBarSize : 0)), kBarSize);
  // The wrap width may have changed, so the whole text is laid out again before the caret is
  // brought back into view.
  State(rec)->layout.Build(rec->text, rec->textlen, Rule(hwnd, rec));
  Refresh(hwnd, rec);
}

void OnDestroy(HSDLWND hwnd, EBMLEDITDATA *rec) {
  // Capture and timer are released before the caret and buffers are freed; the cleared pointer
  // sends later messages to the default procedure.
  EndDrag(hwnd, rec);
  SDL_RemoveWinTimer(hwnd, SDL_EDIT_BLINKTIMER);
  if (rec->hcaret) SDL_DestoryCaret(rec->hcaret);
  delete State(rec);
  free(rec->text);
  free(rec);
  SDL_SetWindowAdditionalData2(hwnd, nullptr);
}

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT TextEditControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  // Creation is handled before the record lookup, because the record does not exist yet.
  if (msgid == SDL_MSG_CREATE) return OnCreate(hwnd);
  EBMLEDITDATA *rec = Rec(hwnd);
  if (!rec) return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
  switch (msgid) {
    case SDL_MSG_DESTROY:
      OnDestroy(hwnd, rec);
      break;
    case SDL_MSG_PAINT:
      return OnPaint(hwnd, rec);
    case SDL_MSG_ERASEBKGND:
      return OnErase(hwnd, rec, static_cast<HSDLDC>(lp));
    case SDL_MSG_REPAINT:
      Repaint(hwnd);
      return 0;
    case SDL_MSG_MOVE:
      // A move or resize rearranges the bars and rewraps the text.
      OnResize(hwnd, rec);
      break;
    case SDL_MSG_WANTKEY:
      return 5;
    case SDL_MSG_SETFOCUS:
      StartFocus(hwnd, rec);
      return 0;
    case SDL_MSG_KILLFOCUS:
      StopFocus(hwnd, rec);
      break;
    case SDL_MSG_TIMER:
      // The timer is re-armed on each tick only while focused, so blinking stops once focus is
      // lost.
      if (wp == SDL_EDIT_BLINKTIMER && (rec->status & SDL_EST_FOCUS)) {
        if (rec->hcaret) SDL_BlinkCaret(rec->hcaret);
        SDL_SetWinTimer(hwnd, SDL_EDIT_BLINKTIMER, SDL_EDIT_BLINKMS);
      }
      return 0;
    case SDL_MSG_MOUSE_LDOWN:
      // A press on a window that already holds the focus but has not yet taken it here starts
      // focus first, so the caret exists before the press places it.
      if (!(rec->status & SDL_EST_FOCUS) && SDL_GetFocus() == hwnd) StartFocus(hwnd, rec);
      OnPress(hwnd, rec, wp);
      return 0;
    case SDL_MSG_MOUSE_MOVE:
      OnDrag(hwnd, rec, wp);
      return 0;
    case SDL_MSG_MOUSE_LEFTUP:
      EndDrag(hwnd, rec);
      return 0;
    case SDL_MSG_MOUSE_LCLICK: {
      // A click after a drag keeps the selection the drag made; otherwise it places the caret at
      // the point. The blink timer is restarted while focused.
      if (!HasSelection(rec)) {
        int x, y;
        WindowPoint(hwnd, wp, &x, &y);
        rec->caretindex = IndexAt(hwnd, rec, x, y);
        State(rec)->anchor = rec->caretindex;
      }
      Refresh(hwnd, rec);
      if (rec->status & SDL_EST_FOCUS) SDL_SetWinTimer(hwnd, SDL_EDIT_BLINKTIMER, SDL_EDIT_BLINKMS);
      return 0;
    }
    case SDL_MSG_MOUSE_LDBLCLK:
      SelectParagraph(hwnd, rec, wp);
      Notify(hwnd, SDL_EN_DBLCLK);
      return 0;
    case SDL_MSG_MOUSE_WHEELUP:
    case SDL_MSG_MOUSE_WHEELDOWN: {
      // The low 16 bits of lp are read as a signed amount; only its sign counts, 10 pixels per
      // event, and Relayout clamps the result.
      const int value = static_cast<int16_t>(static_cast<uint16_t>(lp & 0xFFFF));
      if (value == 0) return 0;
      rec->docy += value < 0 ? -10 : 10;
      Relayout(hwnd, rec);
      Repaint(hwnd);
      PlaceCaret(hwnd, rec);
      return 0;
    }
    case SDL_MSG_NOTIFY: {
      // The child's id is in the high 16 bits of wp and the notification code in the low 16 bits;
      // lp is the bar's ScrollBarInfo, whose pos is a pixel offset.
      const int id = static_cast<int>((wp >> 16) & 0xFFFF), code = static_cast<int>(wp & 0xFFFF);
      const auto *info = reinterpret_cast<const ScrollBarInfo *>(lp);
      if (code != SDL_SBN_CHANGED || !info) return 0;
      if (id == SDL_IDC_VSCROLL) rec->docy = info->pos;
      else if (id == SDL_IDC_HSCROLL) rec->docx = info->pos;
      else return 0;
      Repaint(hwnd);
      PlaceCaret(hwnd, rec);
      return 0;
    }
    case SDL_MSG_KEY_DOWN:
      return OnKey(hwnd, rec, wp);
    case SDL_MSG_CHAR:
      return OnChar(hwnd, rec, wp);
    case SDL_MSG_GETTEXTLENGTH:
      return rec->textlen;
    case SDL_MSG_GETTEXT:
      // Returns the buffer itself; a later growth through realloc can move it, so the pointer is
      // good only until the next change.
      return reinterpret_cast<SDL_LRESULT>(rec->text);
    case SDL_MSG_SETTEXT: {
      const char *s = reinterpret_cast<const char *>(wp);
      if (!s) return SetText(hwnd, rec, "", 0);
      // A positive lp limits how many bytes of wp are read; otherwise the string is read up to its
      // NUL. The length is capped so it fits an int.
      const long long limit = static_cast<long long>(static_cast<intptr_t>(lp));
      const size_t n = limit > 0 ? strnlen(s, static_cast<size_t>(limit)) : strlen(s);
      return SetText(hwnd, rec, s, static_cast<int>(std::min<size_t>(n, 0x3FFFFFFF)));
    }
    default:
      break;
  }
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
}
