// "listbox": a scrolling list of text items with optional check marks,
// icons, indentation, sorting and multiple selection, operated by taps,
// vertical drags, keys and its scroll bars; it loads its items from and
// saves them to a file of NUL-terminated strings.
//
// Owns its LISTBOXDATA (additional data 2, the first member of ListRecord),
// the item store and the scroll-bar children. The item height is never
// below 1, so no division sees a zero. A check mark is hit where it is
// drawn, indentation and horizontal scrolling included. Files are read
// whole and split only inside what was read; saving replaces the file
// atomically.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "runtime/platform/seams.h"
#include "windowing/controls/control_internal.h"
#include "windowing/controls/control_pixel.h"
#include "windowing/controls/listbox_items.h"
#include "windowing/controls/sdl_listbox.h"
#include "windowing/controls/sdl_scrollbar.h"

namespace {

using fenestra::ListItems;

// pub must stay first so that additional data 2 can be read as the list data. calloc zeroes the
// record, so vbar and hbar stay null when no bar is created.
struct ListRecord {
  LISTBOXDATA pub;  // first: additional data 2 points here
  ListItems *items;
  HSDLWND vbar, hbar;
};

// The block size handed to the item store at creation.
constexpr int kBlockItems = 16;

ListRecord *Rec(HSDLWND hwnd) { return static_cast<ListRecord *>(SDL_GetWindowAdditionalData2(hwnd)); }
DWORD Style(HSDLWND hwnd) { return SDL_GetWindowStyle(hwnd); }
bool Multi(HSDLWND hwnd) { return (Style(hwnd) & SDL_LBS_MULTIPLESEL) != 0; }
bool Checks(HSDLWND hwnd) { return (Style(hwnd) & SDL_LBS_CHECKBOX) != 0; }
bool Icons(HSDLWND hwnd) { return (Style(hwnd) & SDL_LBS_USEICON) != 0; }

// Sends nothing unless the window has the notify style; the parent receives the control id and the
// code.
void Notify(HSDLWND hwnd, int code) {
  if (Style(hwnd) & SDL_LBS_NOTIFY) SDL_NotifyParent(hwnd, SDL_GetDlgCtrlID(hwnd), code);
}

// Never below 1, because itemHeight is taken from here and divides in Layout, OnRelease and OnBar.
int FontHeight(HSDLWND hwnd) {
  const int fh = SDL_GetFontHeight(SDL_GetWindowFont(hwnd));
  return fh > 0 ? fh : 1;
}

// The whole window: the list's own scroll bars carry the ids the window
// system takes for a window's scroll bars, so the client rectangle already
// lacks them once they exist; the list measures them from the whole window.
SDL_Rect WholeArea(HSDLWND hwnd) {
  SDL_Rect rc{};
  SDL_GetFrameRect(hwnd, &rc);
  return rc;
}

// The item area: the window less the scroll bars.
SDL_Rect ItemArea(HSDLWND hwnd, const ListRecord *r) {
  // Clamped at 0, so a window narrower or lower than a bar gives an empty side instead of wrapping
  // in the Uint16.
  SDL_Rect rc = WholeArea(hwnd);
  if (r->vbar) rc.w = static_cast<Uint16>(rc.w > SDL_LB_BARSIZE ? rc.w - SDL_LB_BARSIZE : 0);
  if (r->hbar) rc.h = static_cast<Uint16>(rc.h > SDL_LB_BARSIZE ? rc.h - SDL_LB_BARSIZE : 0);
  return rc;
}

// The width is the indent, 2 pixels, the check width, the icon width plus 2, the text width and 2
// more. It feeds itemMaxWidth and, through it, the horizontal bar.
int ItemWidth(HSDLWND hwnd, const LISTBOXITEM *it) {
  int w = it->level * SDL_LB_LEVELINDENT + 2;
  if (Checks(hwnd)) w += SDL_LB_CHECKWIDTH;
  if (Icons(hwnd) && it->dwImage) w += SDL_GetBitmapWidth(it->dwImage) + 2;
  return w + SDL_GetStringWidth(SDL_GetWindowFont(hwnd), it->key) + 2;
}

// Ranges are in pixels. The vertical total counts one row more than there are items: 10 items of
// height 16 give 176, and top 3 gives position 48. The horizontal page is the area width against
// the widest item.
void UpdateBars(HSDLWND hwnd, ListRecord *r) {
  const SDL_Rect a = ItemArea(hwnd, r);
  LISTBOXDATA &d = r->pub;
  if (r->vbar) {
    SDL_SendMessage(r->vbar, SDL_SBM_SETRANGE, a.h, static_cast<SDL_LPARAM>((d.itemCount + 1) * d.itemHeight));
    SDL_SendMessage(r->vbar, SDL_SBM_SETPOS, 0, static_cast<SDL_LPARAM>(d.itemTop * d.itemHeight));
  }
  if (r->hbar) {
    SDL_SendMessage(r->hbar, SDL_SBM_SETRANGE, a.w, static_cast<SDL_LPARAM>(d.itemMaxWidth));
    SDL_SendMessage(r->hbar, SDL_SBM_SETPOS, 0, static_cast<SDL_LPARAM>(d.itemLeft));
  }
}

// Item area, visible rows and the vertical bar's step (half an item).
void Layout(HSDLWND hwnd, ListRecord *r) {
  // Only whole rows count: a height of 100 with 16-pixel items gives 6 visible rows. The line step
  // of half an item is held at 1 or more, so 1-pixel items still scroll.
  const SDL_Rect a = ItemArea(hwnd, r);
  r->pub.itemWidth = a.w;
  r->pub.itemVisibles = a.h / r->pub.itemHeight;
  if (r->vbar)
    SDL_SendMessage(r->vbar, SDL_SBM_SETLINESTEP, 0, static_cast<SDL_LPARAM>(std::max(1, r->pub.itemHeight / 2)));
}

void Repaint(HSDLWND hwnd) { SDL_InvalidateRect(hwnd, nullptr, TRUE); }

// Repaints from item i down.
void RepaintFrom(HSDLWND hwnd, ListRecord *r, int i) {
  // An item above the top repaints from row 0. Item 12 with top 10 and height 16 starts at y 32.
  // Items below the area repaint nothing.
  const SDL_Rect a = ItemArea(hwnd, r);
  const int y = (std::max(i, r->pub.itemTop) - r->pub.itemTop) * r->pub.itemHeight;
  if (y >= a.h) return;
  const SDL_Rect rc{0, static_cast<Sint16>(y), a.w, static_cast<Uint16>(a.h - y)};
  SDL_InvalidateRect(hwnd, &rc, TRUE);
}

// At least 1, so paging and MaxTop still move when the area is lower than one item.
int Visible(const LISTBOXDATA &d) { return d.itemVisibles > 0 ? d.itemVisibles : 1; }

// With 20 items and 6 visible the top may reach 14; when every item fits it stays 0.
int MaxTop(const LISTBOXDATA &d) { return std::max(0, d.itemCount - Visible(d)); }

// Clamped to 0 through MaxTop. An unchanged top returns early, with no repaint and no bar message.
void SetTop(HSDLWND hwnd, ListRecord *r, int top) {
  top = std::max(0, std::min(top, MaxTop(r->pub)));
  if (top == r->pub.itemTop) return;
  r->pub.itemTop = top;
  if (r->vbar) SDL_SendMessage(r->vbar, SDL_SBM_SETPOS, 0, static_cast<SDL_LPARAM>(top * r->pub.itemHeight));
  Repaint(hwnd);
}

// An item below the view becomes its last row: top 0, 6 visible and item 8 give top 3.
void ScrollIntoView(HSDLWND hwnd, ListRecord *r, int i) {
  if (i < 0) return;
  const LISTBOXDATA &d = r->pub;
  if (i < d.itemTop) SetTop(hwnd, r, i);
  else if (i >= d.itemTop + Visible(d)) SetTop(hwnd, r, i - Visible(d) + 1);
}

// Keeps the current item inside the view.
void PullCurrentIntoView(ListRecord *r) {
  // Clamps the current item to the visible rows, then to the last item. No current item (-1) stays
  // -1.
  LISTBOXDATA &d = r->pub;
  if (d.itemHilighted < 0 || d.itemCount == 0) return;
  d.itemHilighted = std::max(d.itemTop, std::min(d.itemHilighted, d.itemTop + Visible(d) - 1));
  d.itemHilighted = std::min(d.itemHilighted, d.itemCount - 1);
}

// At returns null for an index outside the list, so -1 reads as not selected.
bool Selected(const ListRecord *r, int i) {
  const PLISTBOXITEM it = r->items->At(i);
  return it && (it->dwFlags & SDL_LBIF_SELECTED);
}

// Single mode: item i alone selected (none for -1). True when that changed.
bool SelectOnly(HSDLWND hwnd, ListRecord *r, int i) {
  // Clears every selected item except i, then selects i. With i = -1, At finds nothing, so all
  // selections are cleared.
  bool changed = false;
  for (PLISTBOXITEM it = r->pub.head; it; it = it->next) {
    if (it->dwFlags & SDL_LBIF_SELECTED) {
      if (it == r->items->At(i)) continue;
      it->dwFlags &= static_cast<Uint16>(~SDL_LBIF_SELECTED);
      changed = true;
    }
  }
  PLISTBOXITEM it = r->items->At(i);
  if (it && !(it->dwFlags & SDL_LBIF_SELECTED)) {
    it->dwFlags |= SDL_LBIF_SELECTED;
    changed = true;
  }
  if (changed) Repaint(hwnd);
  return changed;
}

// Repaints only when the current item changes.
void SetCurrent(HSDLWND hwnd, ListRecord *r, int i) {
  if (r->pub.itemHilighted != i) Repaint(hwnd);
  r->pub.itemHilighted = i;
}

/* ---- Adding and deleting ---------------------------------------------------- */

int Add(HSDLWND hwnd, ListRecord *r, int pos, const char *text, Uint16 flags, Uint16 level, uintptr_t image) {
  // A duplicate text is refused. Under the sort style the comparator picks the position and pos is
  // ignored. The selected flag is stripped, so a new item is never selected.
  if (!text) return SDL_LB_ERR;
  if (r->items->Contains(text)) return SDL_LB_ERR;
  if (Style(hwnd) & SDL_LBS_SORT) pos = r->items->SortedPosition(text, r->pub.str_cmp);
  PLISTBOXITEM it = r->items->Insert(pos, text, static_cast<Uint16>(flags & ~SDL_LBIF_SELECTED), level, image);
  if (!it) {
    Notify(hwnd, SDL_LBN_ERRSPACE);
    return SDL_LB_ERRSPACE;
  }
  // A negative or out-of-range pos is reported as the last index.
  if (pos < 0 || pos >= r->pub.itemCount) pos = r->pub.itemCount - 1;
  LISTBOXDATA &d = r->pub;
  // The current item moves down with the insertion, so it keeps naming the same item: current 3
  // with an insert at 2 becomes 4.
  if (d.itemHilighted >= pos) ++d.itemHilighted;
  d.itemMaxWidth = std::max(d.itemMaxWidth, ItemWidth(hwnd, it));
  d.dwFlags |= SDL_LBF_MODIFIED;
  UpdateBars(hwnd, r);
  RepaintFrom(hwnd, r, pos);
  return pos;
}

int AddFromParam(HSDLWND hwnd, ListRecord *r, int pos, SDL_LPARAM lp) {
  if (!lp) return SDL_LB_ERR;
  // Under the check or icon styles lp must point to a LISTBOXITEMINFO; otherwise it is the text
  // itself.
  if (Checks(hwnd) || Icons(hwnd)) {
    const auto *info = reinterpret_cast<const LISTBOXITEMINFO *>(lp);
    return Add(hwnd, r, pos, info->key, info->dwFlags, info->level, info->dwImage);
  }
  return Add(hwnd, r, pos, reinterpret_cast<const char *>(lp), 0, 0, 0);
}

// A full walk over the items, needed only when the widest item may have gone.
void RecomputeMaxWidth(HSDLWND hwnd, ListRecord *r) {
  int w = 0;
  for (PLISTBOXITEM it = r->pub.head; it; it = it->next) w = std::max(w, ItemWidth(hwnd, it));
  r->pub.itemMaxWidth = w;
}

int Delete(HSDLWND hwnd, ListRecord *r, int i) {
  PLISTBOXITEM it = r->items->At(i);
  if (!it) return SDL_LB_ERR;
  // Measured before Remove, while the item still exists.
  const bool widest = ItemWidth(hwnd, it) >= r->pub.itemMaxWidth;
  r->items->Remove(i);
  LISTBOXDATA &d = r->pub;
  if (widest) RecomputeMaxWidth(hwnd, r);
  d.dwFlags |= SDL_LBF_MODIFIED;
  // A current item after i shifts up. A current item equal to i keeps its index, which now names
  // the next item, or is clamped when i was last.
  if (d.itemHilighted > i) --d.itemHilighted;
  // When every item fits, the top returns to 0: 5 items with 6 visible give top 0.
  if (d.itemCount <= Visible(d)) d.itemTop = 0;
  d.itemTop = std::min(d.itemTop, MaxTop(d));
  if (d.itemCount == 0) d.itemHilighted = -1;
  else PullCurrentIntoView(r);
  UpdateBars(hwnd, r);
  RepaintFrom(hwnd, r, i);
  return 0;
}

// Keeps the item height and comparator. It marks the list modified, so a later save writes an
// empty file.
void Reset(HSDLWND hwnd, ListRecord *r) {
  r->items->Clear();
  LISTBOXDATA &d = r->pub;
  d.itemTop = d.itemLeft = d.itemMaxWidth = 0;
  d.itemHilighted = -1;
  d.dwFlags |= SDL_LBF_MODIFIED;
  UpdateBars(hwnd, r);
  Repaint(hwnd);
}

/* ---- Files ------------------------------------------------------------------ */

// Appends every NUL-terminated string of the file (and a last string that
// the file ends without a NUL). Empty strings are skipped. Returns the
// number of items added, or -3 when the file cannot be read.
int LoadFile(HSDLWND hwnd, ListRecord *r, const char *path) {
  // Null paths, unopenable files and read errors all give SDL_LB_ERR. Items pass through Add, so
  // duplicates are refused, sorting applies and refused items are not counted. "a\0\0b" adds "a"
  // and "b".
  if (!path) return SDL_LB_ERR;
  FILE *f = fopen(path, "rb");
  if (!f) return SDL_LB_ERR;
  std::string bytes;
  char buf[8192];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  const bool failed = ferror(f) != 0;
  fclose(f);
  if (failed) return SDL_LB_ERR;
  int added = 0;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\0', at);
    if (end == std::string::npos) end = bytes.size();
    if (end > at) {
      const std::string item = bytes.substr(at, end - at);
      if (Add(hwnd, r, -1, item.c_str(), 0, 0, 0) >= 0) ++added;
    }
    // Without a final NUL, end is the size, so end + 1 passes it and ends the loop.
    at = end + 1;
  }
  // Cleared after the Add calls set it, so a freshly loaded list counts as unchanged.
  r->pub.dwFlags &= ~static_cast<DWORD>(SDL_LBF_MODIFIED);
  return added;
}

// Writes the texts, each followed by a NUL, when the list changed since it
// was loaded or saved. 0, or -3 when the file could not be written.
int SaveFile(ListRecord *r, const char *path) {
  if (!path) return SDL_LB_ERR;
  // An unchanged list returns 0 without touching the file.
  if (!(r->pub.dwFlags & SDL_LBF_MODIFIED)) return 0;
  std::string bytes;
  for (PLISTBOXITEM it = r->pub.head; it; it = it->next) {
    bytes.append(it->key);
    bytes.push_back('\0');
  }
  if (PanelWriteFileAtomic(path, bytes.data(), bytes.size()) != 0) return SDL_LB_ERR;
  // Cleared only after a successful write, so a failed save is retried by the next one.
  r->pub.dwFlags &= ~static_cast<DWORD>(SDL_LBF_MODIFIED);
  return 0;
}

/* ---- Paint ------------------------------------------------------------------- */

// The drawn check mark when the item has no strip: a box, ticked when
// checked, filled grey in the third state.
void DrawPlainMark(HSDLDC hdc, int x, int y, int state, Uint32 ink) {
  fenestra::ControlOutline(hdc, x, y, x + SDL_LB_CHECKSIZE - 1, y + SDL_LB_CHECKSIZE - 1, ink);
  if (state == SDL_LBIF_CHECKED) fenestra::ControlFill(hdc, x + 3, y + 3, x + 7, y + 7, ink);
  if (state == SDL_LBIF_THIRDSTATE)
    fenestra::ControlFill(hdc, x + 2, y + 2, x + 8, y + 8, fenestra::ElementPixel(hdc, 24));
}

// Shared by painting and the tap test, so a tap lands on the mark where it is drawn.
int MarkX(const LISTBOXDATA &d, const LISTBOXITEM *it) { return it->level * SDL_LB_LEVELINDENT - d.itemLeft + 2; }

int OnPaint(HSDLWND hwnd, ListRecord *r) {
  HSDLDC hdc = SDL_BeginPaint(hwnd);
  if (!hdc) return 0;
  const LISTBOXDATA &d = r->pub;
  const SDL_Rect a = ItemArea(hwnd, r);
  const Uint32 selFill = fenestra::ElementPixel(hdc, 30), selInk = fenestra::ElementPixel(hdc, 32);
  const Uint32 ink = fenestra::ElementPixel(hdc, 28);
  const HSDLFONT font = SDL_GetWindowFont(hwnd);
  const int fh = SDL_GetFontHeight(font);
  PLISTBOXITEM it = r->items->At(d.itemTop);
  // At most one row past the visible count is drawn, so a partly shown last row appears. With a
  // height of 100 and 16-pixel items, rows 0 to 6 are drawn, row 6 from y 96.
  for (int row = 0; it && row <= Visible(d) && row * d.itemHeight < a.h; ++row, it = it->next) {
    const int y = row * d.itemHeight;
    const bool sel = (it->dwFlags & SDL_LBIF_SELECTED) != 0;
    if (sel) fenestra::ControlFill(hdc, 0, y, a.w - 1, std::min<int>(y + d.itemHeight, a.h) - 1, selFill);
    int x = MarkX(d, it);
    if (Checks(hwnd)) {
      const int my = y + (d.itemHeight - SDL_LB_CHECKSIZE) / 2;
      const int state = it->dwFlags & SDL_LBIF_CHECKMASK;
      if (it->dwImage && !Icons(hwnd)) {
        // The strip is read at x 0 for checked, 22 for the third state and 11 otherwise.
        const int sx = state == SDL_LBIF_CHECKED ? 0 : state == SDL_LBIF_THIRDSTATE ? 22 : 11;
        SDL_Rect src{static_cast<Sint16>(sx), 0, SDL_LB_CHECKSIZE, SDL_LB_CHECKSIZE};
        SDL_Rect dst{static_cast<Sint16>(x), static_cast<Sint16>(my), SDL_LB_CHECKSIZE, SDL_LB_CHECKSIZE};
        SDL_DrawBitmapPart(hdc, it->dwImage, &src, &dst);
      } else {
        DrawPlainMark(hdc, x, my, state, sel ? selInk : ink);
      }
      x += SDL_LB_CHECKWIDTH;
    }
    // The icon is centred in the row, and x advances by its width plus 2, as ItemWidth counts it.
    if (Icons(hwnd) && it->dwImage) {
      const int ih = SDL_GetBitmapHeight(it->dwImage);
      SDL_DrawBitmap(hdc, it->dwImage, x, y + (d.itemHeight - ih) / 2, 0, 0);
      x += SDL_GetBitmapWidth(it->dwImage) + 2;
    }
    fenestra::ControlText(hdc, hwnd, x, y + (d.itemHeight - fh) / 2, it->key, sel ? selInk : ink);
  }
  SDL_EndPaint(hdc, hwnd);
  return 0;
}

/* ---- Input -------------------------------------------------------------------- */

void WindowPoint(HSDLWND hwnd, SDL_WPARAM wp, int *x, int *y) {
  *x = static_cast<int>((wp >> 16) & 0xFFFF);
  *y = static_cast<int>(wp & 0xFFFF);
  // wp carries screen x in its high 16 bits and y in its low 16.
  SDL_ScreenToWindow(hwnd, x, y);
}

// Scrolls by one item (dir > 0: towards the end); the current item follows.
void ScrollOne(HSDLWND hwnd, ListRecord *r, int dir) {
  // At either end SetTop changes nothing. If the current item is pushed, a selection held by it
  // follows in single mode.
  SetTop(hwnd, r, r->pub.itemTop + dir);
  const int before = r->pub.itemHilighted;
  PullCurrentIntoView(r);
  if (before != r->pub.itemHilighted) {
    if (!Multi(hwnd) && Selected(r, before)) SelectOnly(hwnd, r, r->pub.itemHilighted);
    Repaint(hwnd);
  }
}

void OnRelease(HSDLWND hwnd, ListRecord *r, SDL_WPARAM wp) {
  LISTBOXDATA &d = r->pub;
  // Acts only after a press recorded by the button-down handler, and clears the press flag first.
  if (!(d.dwFlags & SDL_LBF_PRESSED)) return;
  d.dwFlags &= ~static_cast<DWORD>(SDL_LBF_PRESSED);
  int x, y;
  WindowPoint(hwnd, wp, &x, &y);
  const int dy = y - d.y0;
  // Any drag longer than half an item scrolls exactly one item: with height 16, dy -9 gives 18 >
  // 16 and moves towards the end.
  if (std::abs(dy) * 2 > d.itemHeight) {  // a drag: content follows the finger
    ScrollOne(hwnd, r, dy < 0 ? 1 : -1);
    return;
  }
  const SDL_Rect a = ItemArea(hwnd, r);
  if (y < 0 || y >= a.h || x < 0 || x >= a.w) return;
  // y 40 with height 16 and top 5 gives item 7.
  const int i = d.itemTop + y / d.itemHeight;
  PLISTBOXITEM it = r->items->At(i);
  if (!it) return;
  bool selChanged;
  // Multiple mode toggles the item and always counts as a selection change.
  if (Multi(hwnd)) {
    it->dwFlags ^= SDL_LBIF_SELECTED;
    selChanged = true;
    Repaint(hwnd);
  } else {
    selChanged = SelectOnly(hwnd, r, i);
  }
  SetCurrent(hwnd, r, i);
  const int mx = MarkX(d, it);
  // The hit zone is one pixel wider than the mark on each side. Auto-check turns a checked item
  // clear and anything else checked, so the third state becomes checked.
  if (Checks(hwnd) && x >= mx - 1 && x <= mx + SDL_LB_CHECKSIZE) {
    Notify(hwnd, SDL_LBN_CLICKCHECKMARK);
    if (Style(hwnd) & SDL_LBS_AUTOCHECK) {
      const bool wasChecked = (it->dwFlags & SDL_LBIF_CHECKMASK) == SDL_LBIF_CHECKED;
      it->dwFlags = static_cast<Uint16>((it->dwFlags & ~SDL_LBIF_CHECKMASK) | (wasChecked ? 0 : SDL_LBIF_CHECKED));
      Repaint(hwnd);
      if (wasChecked) Notify(hwnd, SDL_LBN_CHECKMARKCLEARED);
    }
  } else {
    Notify(hwnd, SDL_LBN_CLICKED);
  }
  if (selChanged) Notify(hwnd, SDL_LBN_SELCHANGE);
}

// Moves the current item to i (clamped), scrolling it into view; in single
// mode it is selected too.
void MoveCurrent(HSDLWND hwnd, ListRecord *r, int i) {
  LISTBOXDATA &d = r->pub;
  // Nothing happens on an empty list; otherwise i is clamped to the items.
  if (d.itemCount == 0) return;
  i = std::max(0, std::min(i, d.itemCount - 1));
  SetCurrent(hwnd, r, i);
  ScrollIntoView(hwnd, r, i);
  if (!Multi(hwnd) && SelectOnly(hwnd, r, i)) Notify(hwnd, SDL_LBN_SELCHANGE);
}

// With no current item (-1), Up and Down both go to item 0, and the page keys count from 0. Every
// key returns 0, unhandled ones too.
int OnKey(HSDLWND hwnd, ListRecord *r, SDL_WPARAM key) {
  LISTBOXDATA &d = r->pub;
  const int cur = d.itemHilighted;
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      Notify(hwnd, SDL_LBN_ENTER);
      return 0;
    case SDLK_UP: MoveCurrent(hwnd, r, cur < 0 ? 0 : cur - 1); return 0;
    case SDLK_DOWN: MoveCurrent(hwnd, r, cur + 1); return 0;
    case SDLK_HOME:
      MoveCurrent(hwnd, r, 0);
      // Setting the top as well puts the view at the very start or end, not just where the move
      // scrolled.
      SetTop(hwnd, r, 0);
      return 0;
    case SDLK_END:
      MoveCurrent(hwnd, r, d.itemCount - 1);
      SetTop(hwnd, r, MaxTop(d));
      return 0;
    case SDLK_PAGEUP: MoveCurrent(hwnd, r, std::max(0, cur) - Visible(d)); return 0;
    case SDLK_PAGEDOWN: MoveCurrent(hwnd, r, std::max(0, cur) + Visible(d)); return 0;
    default: return 0;
  }
}

void OnBar(HSDLWND hwnd, ListRecord *r, SDL_WPARAM wp, SDL_LPARAM lp) {
  // wp carries the bar's id in its high 16 bits and the notice code in its low 16; lp points to
  // the bar's state.
  const int id = static_cast<int>((wp >> 16) & 0xFFFF), code = static_cast<int>(wp & 0xFFFF);
  const auto *info = reinterpret_cast<const ScrollBarInfo *>(lp);
  if (code != SDL_SBN_CHANGED || !info) return;
  LISTBOXDATA &d = r->pub;
  if (id == SDL_IDC_LB_VSCROLL) {
    // The pixel position becomes an item index: 200 with height 16 gives 12. The top stops at
    // MaxTop while the current item takes the full index, so past that point the current item
    // moves down the last rows.
    const int i = std::max(0, std::min(info->pos / d.itemHeight, std::max(0, d.itemCount - 1)));
    d.itemTop = std::min(i, MaxTop(d));
    if (d.itemCount > 0) d.itemHilighted = i;
    Repaint(hwnd);
  } else if (id == SDL_IDC_LB_HSCROLL) {
    // The horizontal offset is taken in pixels as given.
    d.itemLeft = info->pos;
    Repaint(hwnd);
  }
}

/* ---- Creation ----------------------------------------------------------------- */

int OnCreate(HSDLWND hwnd) {
  // calloc zeroes every field, so the bars start null. The store gets the public data, from which
  // the list reads head and itemCount.
  auto *r = static_cast<ListRecord *>(calloc(1, sizeof(ListRecord)));
  if (!r) return -1;
  r->items = new (std::nothrow) ListItems(&r->pub);
  if (!r->items || !r->items->AllocateBlock(kBlockItems)) {
    delete r->items;
    free(r);
    return -1;
  }
  LISTBOXDATA &d = r->pub;
  // The comparator is called with the length of the wanted text, so a search matches prefixes;
  // sorting uses it too.
  d.str_cmp = strncmp;
  d.itemHilighted = -1;
  d.itemHeight = FontHeight(hwnd);
  SDL_SetWindowAdditionalData2(hwnd, r);
  const SDL_Rect rc = WholeArea(hwnd);
  const DWORD style = Style(hwnd);
  const bool vbar = (style & SDL_WS_VSCROLL) != 0, hbar = (style & SDL_WS_HSCROLL) != 0;
  if (vbar) {
    // The vertical bar sits on the right edge and is shortened when a horizontal bar is present,
    // so the two never overlap. Every size is held at 1 or more.
    const SDL_Rect b{static_cast<Sint16>(std::max(0, rc.w - SDL_LB_BARSIZE)), 0, SDL_LB_BARSIZE,
                     static_cast<Uint16>(std::max(1, rc.h - (hbar ? SDL_LB_BARSIZE : 0)))};
    r->vbar = SDL_CreateControl("ebscrollbar", "", SDL_WS_VISIBLE | SDL_SBS_VERT, 0, hwnd, SDL_IDC_LB_VSCROLL, &b,
                                nullptr);
  }
  if (hbar) {
    const SDL_Rect b{0, static_cast<Sint16>(std::max(0, rc.h - SDL_LB_BARSIZE)),
                     static_cast<Uint16>(std::max(1, rc.w - (vbar ? SDL_LB_BARSIZE : 0))), SDL_LB_BARSIZE};
    r->hbar = SDL_CreateControl("ebscrollbar", "", SDL_WS_VISIBLE, 0, hwnd, SDL_IDC_LB_HSCROLL, &b, nullptr);
    // The horizontal bar steps 5 pixels.
    if (r->hbar) SDL_SendMessage(r->hbar, SDL_SBM_SETLINESTEP, 0, 5);
  }
  Layout(hwnd, r);
  UpdateBars(hwnd, r);
  return 0;
}

// Places the bars as creation does, recomputes the rows, then pulls the top back in case the view
// grew.
void OnResize(HSDLWND hwnd, ListRecord *r) {
  const SDL_Rect rc = WholeArea(hwnd);
  if (r->vbar)
    SDL_MoveWindow(r->vbar, std::max(0, rc.w - SDL_LB_BARSIZE), 0, SDL_LB_BARSIZE,
                   std::max(1, rc.h - (r->hbar ? SDL_LB_BARSIZE : 0)));
  if (r->hbar)
    SDL_MoveWindow(r->hbar, 0, std::max(0, rc.h - SDL_LB_BARSIZE), std::max(1, rc.w - (r->vbar ? SDL_LB_BARSIZE : 0)),
                   SDL_LB_BARSIZE);
  Layout(hwnd, r);
  r->pub.itemTop = std::min(r->pub.itemTop, MaxTop(r->pub));
  UpdateBars(hwnd, r);
  Repaint(hwnd);
}

// Goes through intptr_t so that -1 stays -1.
int Index(SDL_WPARAM wp) { return static_cast<int>(static_cast<intptr_t>(wp)); }

SDL_LRESULT OnListMessage(HSDLWND hwnd, ListRecord *r, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  LISTBOXDATA &d = r->pub;
  const int i = Index(wp);
  // Null when wp names no item; every case that uses it checks this first.
  PLISTBOXITEM it = r->items->At(i);
  switch (msgid) {
    case SDL_LB_ADDSTRING: return AddFromParam(hwnd, r, -1, lp);
    // A negative index inserts at the end.
    case SDL_LB_INSERTSTRING: return AddFromParam(hwnd, r, i < 0 ? d.itemCount : i, lp);
    case SDL_LB_DELETESTRING: return Delete(hwnd, r, i);
    case SDL_LB_RESETCONTENT: Reset(hwnd, r); return 0;
    // lp names the item. wp -1 toggles it, any other nonzero value selects it and 0 clears it.
    // Only the multiple-selection style is accepted, and no notice is sent.
    case SDL_LB_SETSEL: {
      PLISTBOXITEM target = r->items->At(static_cast<int>(static_cast<intptr_t>(lp)));
      if (!Multi(hwnd) || !target) return SDL_LB_ERR;
      if (i == -1) target->dwFlags ^= SDL_LBIF_SELECTED;
      else if (i) target->dwFlags |= SDL_LBIF_SELECTED;
      else target->dwFlags &= static_cast<Uint16>(~SDL_LBIF_SELECTED);
      Repaint(hwnd);
      return 0;
    }
    case SDL_LB_SETCURSEL:
    case SDL_LB_SETCURSEL2:
      // An invalid index clears the selection in single mode but leaves the current item
      // unchanged.
      if (!it) {
        if (!Multi(hwnd)) SelectOnly(hwnd, r, -1);
        return SDL_LB_ERR;
      }
      SetCurrent(hwnd, r, i);
      if (!Multi(hwnd)) SelectOnly(hwnd, r, i);
      ScrollIntoView(hwnd, r, i);
      return i;
    case SDL_LB_GETSEL: return it ? (it->dwFlags & SDL_LBIF_SELECTED) : SDL_LB_ERR;
    // Multiple mode returns the current item; single mode returns the first selected index.
    case SDL_LB_GETCURSEL:
      if (Multi(hwnd)) return d.itemHilighted;
      for (int k = 0; k < d.itemCount; ++k)
        if (Selected(r, k)) return k;
      return SDL_LB_ERR;
    case SDL_LB_GETCARETINDEX: return d.itemHilighted;
    // Returns the stored text pointer itself, not a copy.
    case SDL_LB_GETTEXT: return it ? reinterpret_cast<SDL_LRESULT>(it->key) : 0;
    case SDL_LB_GETTEXTLEN: return it ? static_cast<SDL_LRESULT>(strlen(it->key)) : SDL_LB_ERR;
    case SDL_LB_GETCOUNT: return d.itemCount;
    case SDL_LB_GETTOPINDEX: return d.itemTop;
    // Searching starts at wp, with a negative start read as 0. "ab" finds "abc" with FINDSTRING
    // but only "ab" with FINDSTRINGEXACT.
    case SDL_LB_FINDSTRING:
    case SDL_LB_FINDSTRINGEXACT: {
      const char *want = reinterpret_cast<const char *>(lp);
      if (!want) return SDL_LB_ERR;
      const size_t n = strlen(want);
      for (int k = std::max(0, i); k < d.itemCount; ++k) {
        const char *key = r->items->At(k)->key;
        if (d.str_cmp(key, want, n) != 0) continue;
        if (msgid == SDL_LB_FINDSTRINGEXACT && strlen(key) != n) continue;
        return k;
      }
      return SDL_LB_ERR;
    }
    case SDL_LB_GETSELCOUNT: {
      int n = 0;
      for (PLISTBOXITEM p = d.head; p; p = p->next) n += (p->dwFlags & SDL_LBIF_SELECTED) ? 1 : 0;
      return n;
    }
    case SDL_LB_GETSELITEMS: {
      int *out = reinterpret_cast<int *>(lp);
      int n = 0, k = 0;
      // wp is the capacity of the array at lp, so at most wp indices are written; a null array
      // gives 0.
      for (PLISTBOXITEM p = d.head; p && out && n < i; p = p->next, ++k)
        if (p->dwFlags & SDL_LBIF_SELECTED) out[n++] = k;
      return n;
    }
    case SDL_LB_SETTOPINDEX:
      // An index outside the list resets the top to 0.
      d.itemTop = (i >= 0 && i < d.itemCount) ? std::min(i, MaxTop(d)) : 0;
      PullCurrentIntoView(r);
      UpdateBars(hwnd, r);
      Repaint(hwnd);
      return 0;
    case SDL_LB_GETITEMRECT: {
      auto *rc = reinterpret_cast<SDL_Rect *>(lp);
      if (!it || !rc) return SDL_LB_ERR;
      *rc = SDL_Rect{0, static_cast<Sint16>((i - d.itemTop) * d.itemHeight), static_cast<Uint16>(d.itemWidth),
                     static_cast<Uint16>(d.itemHeight)};
      return 0;
    }
    case SDL_LB_GETITEMINFO: {
      auto *info = reinterpret_cast<LISTBOXITEMINFO *>(lp);
      if (!it || !info || !(Checks(hwnd) || Icons(hwnd))) return SDL_LB_ERR;
      *info = LISTBOXITEMINFO{it->key, it->dwFlags, it->level, it->dwImage};
      return 0;
    }
    case SDL_LB_SETITEMINFO: {
      const auto *info = reinterpret_cast<const LISTBOXITEMINFO *>(lp);
      if (!it || !info || !(Checks(hwnd) || Icons(hwnd))) return SDL_LB_ERR;
      // The image is kept only under the icon style. A null or empty key keeps the text, and flags
      // and level never change here.
      it->dwImage = Icons(hwnd) ? info->dwImage : 0;
      if (info->key && *info->key && !r->items->SetText(i, info->key)) return SDL_LB_ERRSPACE;
      // The widest value only grows here.
      d.itemMaxWidth = std::max(d.itemMaxWidth, ItemWidth(hwnd, it));
      d.dwFlags |= SDL_LBF_MODIFIED;
      Repaint(hwnd);
      return 0;
    }
    case SDL_LB_SETITEMHEIGHT:
      // Taken from the low 16 bits of lp and never below the font height. The value actually set
      // is returned.
      d.itemHeight = std::max(static_cast<int>(lp & 0xFFFF), FontHeight(hwnd));
      Layout(hwnd, r);
      d.itemTop = std::min(d.itemTop, MaxTop(d));
      UpdateBars(hwnd, r);
      Repaint(hwnd);
      return d.itemHeight;
    case SDL_LB_GETITEMHEIGHT: return d.itemHeight;
    case SDL_LB_SETTEXT:
      if (!it || !lp || !r->items->SetText(i, reinterpret_cast<const char *>(lp))) return SDL_LB_ERR;
      d.itemMaxWidth = std::max(d.itemMaxWidth, ItemWidth(hwnd, it));
      d.dwFlags |= SDL_LBF_MODIFIED;
      RepaintFrom(hwnd, r, i);
      return 0;
    case SDL_LB_GETCHECKMARK:
      return it && Checks(hwnd) ? (it->dwFlags & SDL_LBIF_CHECKMASK) : SDL_LB_ERR;
    case SDL_LB_SETCHECKMARK: {
      if (!it || !Checks(hwnd)) return SDL_LB_ERR;
      const int v = static_cast<int>(lp);
      // Any value other than checked or third state clears the mark.
      const int mark = (v == SDL_LBIF_CHECKED || v == SDL_LBIF_THIRDSTATE) ? v : 0;
      it->dwFlags = static_cast<Uint16>((it->dwFlags & ~SDL_LBIF_CHECKMASK) | mark);
      RepaintFrom(hwnd, r, i);
      return 0;
    }
    case SDL_LB_GETITEMADDDATA: return it ? static_cast<SDL_LRESULT>(it->dwAddData) : SDL_LB_ERR;
    case SDL_LB_SETITEMADDDATA:
      if (!it) return SDL_LB_ERR;
      it->dwAddData = static_cast<uintptr_t>(lp);
      return 0;
    case SDL_LB_SETSTRCMPFUNC:
      // Allowed only on an empty list, so items already ordered by another comparator are never
      // searched or sorted by this one.
      if (d.itemCount != 0 || !lp) return SDL_LB_ERR;
      d.str_cmp = reinterpret_cast<SDLSTRCMP>(lp);
      return 0;
    case SDL_LB_LOADFILE: return LoadFile(hwnd, r, reinterpret_cast<const char *>(lp));
    case SDL_LB_SAVEFILE: return SaveFile(r, reinterpret_cast<const char *>(lp));
    default: return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
  }
}

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT ListboxControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  if (msgid == SDL_MSG_CREATE) return OnCreate(hwnd);
  ListRecord *r = Rec(hwnd);
  if (!r) return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
  // Assumes the list messages are numbered contiguously from ADDSTRING to SAVEFILE.
  if (msgid >= SDL_LB_ADDSTRING && msgid <= SDL_LB_SAVEFILE) return OnListMessage(hwnd, r, msgid, wp, lp);
  switch (msgid) {
    // Frees the store and the record, then falls through to the default handler.
    case SDL_MSG_DESTROY:
      delete r->items;
      free(r);
      SDL_SetWindowAdditionalData2(hwnd, nullptr);
      break;
    case SDL_MSG_PAINT:
      return OnPaint(hwnd, r);
    case SDL_MSG_REPAINT:
      Repaint(hwnd);
      return 0;
    // Moving or resizing lays out the bars and rows again.
    case SDL_MSG_MOVE:
      OnResize(hwnd, r);
      break;
    // Returning 1 asks for the keys that OnKey handles.
    case SDL_MSG_WANTKEY:
      return 1;
    case SDL_MSG_SETFOCUS:
      r->pub.dwFlags |= SDL_LBF_FOCUS;
      Repaint(hwnd);
      Notify(hwnd, SDL_LBN_SETFOCUS);
      return 0;
    case SDL_MSG_KILLFOCUS:
      r->pub.dwFlags &= ~static_cast<DWORD>(SDL_LBF_FOCUS);
      Repaint(hwnd);
      Notify(hwnd, SDL_LBN_KILLFOCUS);
      break;
    case SDL_MSG_MOUSE_LDOWN: {
      int x, y;
      WindowPoint(hwnd, wp, &x, &y);
      // Only y0 is compared on release, to tell a tap from a drag.
      r->pub.x0 = static_cast<Sint16>(x);
      r->pub.y0 = static_cast<Sint16>(y);
      r->pub.dwFlags |= SDL_LBF_PRESSED;
      return 0;
    }
    case SDL_MSG_MOUSE_LEFTUP:
      OnRelease(hwnd, r, wp);
      return 0;
    case SDL_MSG_MOUSE_LDBLCLK:
      Notify(hwnd, SDL_LBN_DBLCLK);
      return 0;
    case SDL_MSG_MOUSE_WHEELUP:
      ScrollOne(hwnd, r, -1);
      return 0;
    case SDL_MSG_MOUSE_WHEELDOWN:
      ScrollOne(hwnd, r, 1);
      return 0;
    case SDL_MSG_KEY_DOWN:
      return OnKey(hwnd, r, wp);
    case SDL_MSG_NOTIFY:
      OnBar(hwnd, r, wp, lp);
      return 0;
    default:
      break;
  }
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
}
