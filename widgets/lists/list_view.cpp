// The list view ("listview", "listview_sample", "listview_alarm",
// "listview_event", "listview_recipe", "listview_opsave"): a grid of rows
// and columns whose cells come from the provider its "source" names, with a
// pinned header row, a selected cell, scrolling by dragging, by scroll bars
// and by keys, paging through long alarm lists, key actions forwarded to the
// provider and a once-a-second poll for changes.
//
// Owns the record, the provider, the fonts of its cell styles and the two
// scroll bars (children, destroyed with it). Geometry: row r (counting the
// header row) lies at y = r x row height - vertical offset inside the data
// area (the client less 16 pixels on the right and at the bottom); the header
// row stays at the top. A zero row height draws no rows and selects nothing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>

#include "runtime/services/operation_records.h"
#include "widgets/lists/list_internal.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/controls/sdl_scrollbar.h"
#include "windowing/sdl_font.h"
#include "windowing/sdl_msgqueue.h"

namespace lists {

namespace {

constexpr uint32_t kVBarStyle = SDL_WS_VISIBLE | SDL_SBS_VERT;
constexpr uint32_t kHBarStyle = SDL_WS_VISIBLE;
constexpr int kCellText = 256;
constexpr uint32_t kDefaultText = 0x000000;

// List view windows and their records (GUI thread only).
std::unordered_map<HSDLWND, ListView *> &Registry() {
  static std::unordered_map<HSDLWND, ListView *> views;
  return views;
}

SDL_Rect MakeRect(int x, int y, int w, int h) {
  return SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(std::max(w, 0)),
                  static_cast<Uint16>(std::max(h, 0))};
}

SDL_Rect Intersect(const SDL_Rect &a, const SDL_Rect &b) {
  const int l = std::max<int>(a.x, b.x), t = std::max<int>(a.y, b.y);
  const int r = std::min<int>(a.x + a.w, b.x + b.w), bt = std::min<int>(a.y + a.h, b.y + b.h);
  return MakeRect(l, t, r - l, bt - t);
}

SDL_Color Rgb(uint32_t argb) {
  SDL_Color c;
  c.r = static_cast<Uint8>(argb >> 16);
  c.g = static_cast<Uint8>(argb >> 8);
  c.b = static_cast<Uint8>(argb);
  c.unused = 0xFF;
  return c;
}

// A filled box in a 0xAARRGGBB colour (alpha ignored), mapped through the
// DC surface's pixel format, only inside clip.
void Fill(HSDLDC hdc, const SDL_Rect &box, const SDL_Rect &clip, uint32_t argb) {
  const SDL_Rect b = Intersect(box, clip);
  if (b.w == 0 || b.h == 0) return;
  SDL_SetBrushColor(hdc, Rgb(argb));
  SDL_FillBox(hdc, b.x, b.y, b.x + b.w - 1, b.y + b.h - 1);
}

int ContentHeight(const ListView *lv) { return lv->lineH > 0 ? lv->lineH * (lv->records + 1) : 0; }

void UpdateVBar(ListView *lv) {
  if (!lv->vbar) return;
  SDL_SendMessage(lv->vbar, SDL_SBM_SETRANGE, static_cast<SDL_WPARAM>(lv->data.h), ContentHeight(lv));
  SDL_SendMessage(lv->vbar, SDL_SBM_SETPOS, 0, lv->yoff);
}

void InvalidateData(ListView *lv) { SDL_InvalidateRect(lv->hwnd, &lv->data, 1); }

void ReadColumns(ListView *lv, HtmlElement *element) {
  const int n = lv->columnCount;
  if (n <= 0) return;
  std::vector<uint32_t> colours(static_cast<size_t>(n)), styles(static_cast<size_t>(n));
  std::vector<int32_t> widths(static_cast<size_t>(n)), items(static_cast<size_t>(n));
  const int nc = getWidgetArrayU32Param(element, "icolor", colours.data(), n);
  const int ns = getWidgetArrayU32Param(element, "istyle", styles.data(), n);
  const int nw = getWidgetArrayIntParam(element, "iwidth", widths.data(), n);
  const int ni = getWidgetArrayIntParam(element, "items", items.data(), n);
  const bool fromOne = lv->source == LISTSRC_RECIPE;  // recipe items are counted from 1
  lv->columns.assign(static_cast<size_t>(n), Column{});
  for (int i = 0; i < n; ++i) {
    Column &c = lv->columns[static_cast<size_t>(i)];
    if (i < nc) c.colour = colours[static_cast<size_t>(i)];
    if (i < ns) c.style = styles[static_cast<size_t>(i)];
    if (i < nw) c.width = std::max(0, static_cast<int>(widths[static_cast<size_t>(i)]));
    c.item = i < ni ? items[static_cast<size_t>(i)] - (fromOne ? 1 : 0) : i;
  }
}

}  // namespace

ListView *ListViewOf(HSDLWND hwnd) {
  auto it = Registry().find(hwnd);
  return it == Registry().end() ? nullptr : it->second;
}

namespace {

/* ---- Creation -------------------------------------------------------------- */

void *Create(HSDLWND hwnd, HtmlElement *element) {
  auto *lv = new (std::nothrow) ListView;
  if (!lv) return nullptr;
  lv->hwnd = hwnd;
  lv->element = element;
  lv->columnCount = std::clamp(getWidgetIntParamValue(element, "itemnum"), 0, LISTVIEW_MAX_COLUMNS);
  lv->source = getWidgetIntParamValue(element, "source");
  lv->border = getWidgetU32ParamValue(element, "border");
  lv->gridW = std::max(0, getWidgetIntParamValue(element, "wpen"));
  lv->lineH = std::max(0, getWidgetIntParamValue(element, "lineh"));
  lv->header = getWidgetU32ParamValue(element, "hcolor");
  lv->flags = getWidgetU32ParamValue(element, "flags");
  lv->sort = getWidgetIntParamValue(element, "sort");
  lv->select = getWidgetU32ParamValue(element, "select");
  getWidgetAddrParam(element, "stime", &lv->stime);
  getWidgetAddrParam(element, "etime", &lv->etime);
  ReadColumns(lv, element);
  lv->totalW = lv->gridW;
  for (const Column &c : lv->columns) lv->totalW += c.width;
  Registry()[hwnd] = lv;
  lv->provider = HMICreateProivder(hwnd, element);
  lv->records = std::max(getProviderRecordNum(lv->provider), 0);

  SDL_Rect rc{0, 0, 0, 0};
  SDL_GetClientRect(hwnd, &rc);
  lv->data = MakeRect(0, 0, rc.w - LISTVIEW_BAR_SIZE, rc.h - LISTVIEW_BAR_SIZE);
  SDL_Rect vr = MakeRect(rc.w - LISTVIEW_BAR_SIZE, 0, LISTVIEW_BAR_SIZE, rc.h - LISTVIEW_BAR_SIZE);
  SDL_Rect hr = MakeRect(0, rc.h - LISTVIEW_BAR_SIZE, rc.w - LISTVIEW_BAR_SIZE, LISTVIEW_BAR_SIZE);
  lv->vbar = SDL_CreateControl("ebscrollbar", "", kVBarStyle, 0, hwnd, LISTVIEW_VSCROLL_ID, &vr, nullptr);
  lv->hbar = SDL_CreateControl("ebscrollbar", "", kHBarStyle, 0, hwnd, LISTVIEW_HSCROLL_ID, &hr, nullptr);
  if (lv->vbar) {
    UpdateVBar(lv);
    SDL_SendMessage(lv->vbar, SDL_SBM_SETLINESTEP, 0, std::max(1, lv->lineH / 2));
  }
  if (lv->hbar) {
    SDL_SendMessage(lv->hbar, SDL_SBM_SETRANGE, static_cast<SDL_WPARAM>(lv->data.w), lv->totalW);
    SDL_SendMessage(lv->hbar, SDL_SBM_SETLINESTEP, 0, std::max(1, std::min<int>(lv->data.w, 10)));
  }
  SDL_SetWinTimer(hwnd, LISTVIEW_TIMER_POLL, LISTVIEW_POLL_MS);
  return lv;
}

void Destroy(HSDLWND hwnd, void *record) {
  auto *lv = static_cast<ListView *>(record);
  SDL_RemoveWinTimer(hwnd, LISTVIEW_TIMER_POLL);
  HMIReleaseProvider(lv->provider);
  Registry().erase(hwnd);
  delete lv;
}

/* ---- Painting -------------------------------------------------------------- */

// Draws text aligned in cell by the style word. The text starts inside
// clip's top-left bound (the DC clips what lies above or left of the
// window); its right and bottom ends stop at the cell and at clip.
void DrawCell(HSDLDC hdc, HSDLFONT font, const char *text, uint32_t style, const SDL_Rect &cell, const SDL_Rect &clip) {
  if (!font || !text || !*text) return;
  const int tw = SDL_GetStringWidth(font, text), th = SDL_GetFontHeight(font);
  int x = cell.x, y = cell.y;
  switch (StyleHAlign(style)) {
    case 0: x = cell.x + (cell.w - tw) / 2; break;
    case 2: x = cell.x + cell.w - tw; break;
    default: break;
  }
  switch (StyleVAlign(style)) {
    case 0: y = cell.y + (cell.h - th) / 2; break;
    case 2: y = cell.y + cell.h - th; break;
    default: break;
  }
  x = std::max<int>(x, cell.x);  // too wide or too high: from the cell's start
  y = std::max<int>(y, cell.y);
  const int right = std::min(cell.x + cell.w, clip.x + clip.w), bottom = std::min(cell.y + cell.h, clip.y + clip.h);
  // A zero-sized box would mean "to the DC's edge": nothing to draw instead.
  if (right <= x || bottom <= y) return;
  SDL_Rect box = MakeRect(x, y, right - x, bottom - y);
  SDL_DrawText(hdc, &box, text, -1);
}

uint32_t TextColour(const ListView *lv, const Column &c) {
  return c.colour ? c.colour : HtmlElementTextColor(lv->element, kDefaultText);
}

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *lv = static_cast<ListView *>(record);
  const SDL_Rect &data = lv->data;
  if (data.w == 0 || data.h == 0) return;
  // 1. Background of the data area.
  if (HtmlElementHasBackground(element)) Fill(hdc, data, data, HtmlElementBkColor(element, 0));
  else HostDrawBackground(hdc, element);
  if (!lv->baseFont) lv->baseFont = HtmlElementFont(element) ? HtmlElementFont(element) : SDL_GetWindowFont(hwnd);

  const bool header = lv->hasHeader();
  const int lineH = lv->lineH;
  const int headerH = header ? std::min<int>(lineH, data.h) : 0;
  const SDL_Rect rowsClip = MakeRect(data.x, data.y + headerH, data.w, data.h - headerH);
  const SDL_Rect headerClip = MakeRect(data.x, data.y, data.w, headerH);

  // 2. Selection bar.
  if (lv->gridW > 0 && lineH > 0 && lv->SelectedRecord() >= 0)
    Fill(hdc, MakeRect(data.x, lv->selRow * lineH - lv->yoff, data.w, lineH), rowsClip, lv->select);

  // 3. Cells, then the header row over whatever of them reaches into it.
  const int oldMode = SDL_SetBKMode(hdc, SDL_BKMODE_TRANSPARENT);
  // Each select keeps the replaced record until the paint ends: select only
  // when the style's font differs from the one in the DC.
  HSDLFONT oldFont = 0, current = 0;
  bool fontSelected = false;
  auto use = [&](HSDLFONT f) {
    if (f == current) return;
    current = f;
    HSDLFONT prev = SDL_SelectFont(hdc, f);
    if (!fontSelected) oldFont = prev, fontSelected = true;
  };
  char text[kCellText];
  const int firstRow = lineH > 0 ? std::max(lv->yoff / lineH, header ? 1 : 0) : 0;
  const int lastRow = lineH > 0 ? (lv->yoff + data.h - 1) / lineH : -1;
  int x = -lv->xoff;
  for (size_t c = 0; c < lv->columns.size(); x += lv->columns[c].width, ++c) {
    const Column &col = lv->columns[c];
    if (x >= data.w || x + col.width <= 0 || col.width <= 0) continue;
    HSDLFONT f = lv->fonts.Get(lv->baseFont, StylePoints(col.style), StyleFontFlags(col.style));
    if (!f) continue;
    use(f);
    SDL_SetFGColor(hdc, Rgb(TextColour(lv, col)));
    for (int r = firstRow; r <= lastRow; ++r) {
      const int rec = header ? r - 1 : r;
      if (rec < 0 || rec >= lv->records) continue;
      if (getProviderRecordItem(lv->provider, rec, col.item, text, sizeof text, static_cast<int>(c)) <= 0) continue;
      DrawCell(hdc, f, text, col.style, MakeRect(x, r * lineH - lv->yoff, col.width, lineH), rowsClip);
    }
  }
  if (header && headerH > 0) {
    Fill(hdc, headerClip, headerClip, lv->header);
    x = -lv->xoff;
    for (size_t c = 0; c < lv->columns.size(); x += lv->columns[c].width, ++c) {
      const Column &col = lv->columns[c];
      if (x >= data.w || x + col.width <= 0 || col.width <= 0) continue;
      HSDLFONT f = lv->fonts.Get(lv->baseFont, StylePoints(col.style), StyleFontFlags(col.style) | 1);
      if (!f || getProviderHeaderItem(lv->provider, col.item, text, sizeof text) <= 0) continue;
      use(f);
      SDL_SetFGColor(hdc, Rgb(TextColour(lv, col)));
      DrawCell(hdc, f, text, col.style, MakeRect(x, 0, col.width, lineH), headerClip);
    }
  }
  if (fontSelected) SDL_SelectFont(hdc, oldFont);
  SDL_SetBKMode(hdc, oldMode);

  // Grid lines, over the cells and the header.
  if (lv->gridW > 0) {
    if ((lv->flags & LISTVIEW_HGRID) && lineH > 0) {
      if (header) Fill(hdc, MakeRect(data.x, lineH, data.w, lv->gridW), data, lv->border);
      for (int r = firstRow; r <= lastRow + 1; ++r)
        Fill(hdc, MakeRect(data.x, r * lineH - lv->yoff, data.w, lv->gridW), header ? rowsClip : data, lv->border);
    }
    if (lv->flags & LISTVIEW_VGRID) {
      int gx = -lv->xoff;
      Fill(hdc, MakeRect(gx, data.y, lv->gridW, data.h), data, lv->border);
      for (const Column &col : lv->columns) {
        gx += col.width;
        Fill(hdc, MakeRect(gx, data.y, lv->gridW, data.h), data, lv->border);
      }
    }
  }
  if (lv->source == LISTSRC_OPRECORD) ResetOpRecordChanged();
}

/* ---- Scrolling -------------------------------------------------------------- */

bool IsAlarmList(const ListView *lv) { return lv->source == LISTSRC_ALARM || lv->source == LISTSRC_EVENT; }

// Alarm paging at the ends of the loaded window, after the offset was
// clamped from `want`: what the clamp cut off is scrolled in the new window,
// so a drag moves the same distance across a window boundary. True when the
// window moved.
bool PageAlarms(ListView *lv, int want) {
  const int lineH = lv->lineH;
  if (!IsAlarmList(lv) || lineH <= 0) return false;
  const int maxY = std::max(0, ContentHeight(lv) - lv->data.h);
  if (lv->yoff >= maxY && maxY > 0 && lv->records >= LISTVIEW_WINDOW_RECORDS) {
    // The top row's record becomes the window's first.
    const int advance = lv->yoff / lineH;
    const int oldY = lv->yoff;
    lv->firstRecord += advance;
    const int n = SkipProvider(lv->provider, lv->hwnd, lv->firstRecord);
    if (n <= 0) {
      lv->firstRecord -= advance;
      SkipProvider(lv->provider, lv->hwnd, lv->firstRecord);
      return false;
    }
    lv->records = n;
    lv->yoff = std::clamp(oldY % lineH + std::max(0, want - oldY), 0, std::max(0, ContentHeight(lv) - lv->data.h));
    fprintf(stderr, "SKIP DOWN>>>%d,yoff=%d\n", lv->firstRecord, lv->yoff);
    return true;
  }
  if (lv->yoff <= 0 && lv->firstRecord > 0) {
    const int page = (lv->data.h + lineH - 1) / lineH;
    const int back = std::min(lv->firstRecord, std::max(1, LISTVIEW_WINDOW_RECORDS - page));
    lv->firstRecord -= back;
    const int n = SkipProvider(lv->provider, lv->hwnd, lv->firstRecord);
    if (n <= 0) {
      lv->firstRecord = 0;
      lv->yoff = 0;
      lv->records = std::max(SkipProvider(lv->provider, lv->hwnd, 0), 0);
    } else {
      lv->records = n;
      lv->yoff = std::clamp(back * lineH + std::min(0, want), 0, std::max(0, ContentHeight(lv) - lv->data.h));
    }
    fprintf(stderr, "SKIP UP>>> skip=%d,yoff=%d\n", lv->firstRecord, lv->yoff);
    return true;
  }
  return false;
}

// Moves the view by (dx, dy) pixels of content while a drag is under way.
void ScrollListView(ListView *lv, int dx, int dy) {
  if (!lv->dragging) return;
  const int oldX = lv->xoff, oldY = lv->yoff, oldFirst = lv->firstRecord;
  const int maxX = std::max(0, lv->totalW - lv->data.w);
  const int maxY = std::max(0, ContentHeight(lv) - lv->data.h);
  lv->xoff = std::clamp(lv->xoff + dx, 0, maxX);
  const int want = lv->yoff + dy;
  lv->yoff = std::clamp(want, 0, maxY);
  if (lv->xoff != oldX && lv->hbar) SDL_SendMessage(lv->hbar, SDL_SBM_SETPOS, 0, lv->xoff);
  const bool paged = (dy != 0) && PageAlarms(lv, want);
  if (paged || lv->yoff != oldY) UpdateVBar(lv);
  fprintf(stderr, "xoff=%d,yoff=%d,dx=%d,dy=%d,th=%d,tw=%d\n", lv->xoff, lv->yoff, dx, dy, ContentHeight(lv), lv->totalW);
  if (lv->xoff != oldX || lv->yoff != oldY || lv->firstRecord != oldFirst || paged) InvalidateData(lv);
}

/* ---- Input ------------------------------------------------------------------ */

void PointerPos(HSDLWND hwnd, SDL_WPARAM wp, int *x, int *y) {
  int px = static_cast<int>((wp >> 16) & 0xFFFF), py = static_cast<int>(wp & 0xFFFF);
  SDL_ScreenToWindow(hwnd, &px, &py);
  *x = px;
  *y = py;
}

void Press(ListView *lv, int x, int y) {
  lv->pressX = x;
  lv->pressY = y;
  lv->dragging = true;
  if (lv->lineH <= 0) return;
  if (lv->hasHeader() && y < lv->lineH) return;
  if (x < 0 || y < 0 || x >= lv->data.w || y >= lv->data.h) return;
  const int row = (lv->yoff + y) / lv->lineH;
  int col = -1, left = 0;
  for (size_t c = 0; c < lv->columns.size(); ++c) {
    const int w = lv->columns[c].width;
    if (lv->xoff + x >= left && lv->xoff + x < left + w) {
      col = static_cast<int>(c);
      break;
    }
    left += w;
  }
  if (row == lv->selRow && col == lv->selCol) return;
  lv->selRow = row;
  lv->selCol = col;
  const int rec = lv->SelectedRecord();
  if (rec >= 0) onSelectRecordChanged(lv->provider, lv->hwnd, rec);
  InvalidateData(lv);
}

void Release(ListView *lv, int x, int y) {
  if (!lv->dragging) return;
  ScrollListView(lv, lv->pressX - x, lv->pressY - y);
  lv->dragging = false;
}

void Key(ListView *lv, int key) {
  fprintf(stderr, "Listview SDL_MSG_KEY_DOWN>>>key=%d\n", key);
  if (key == LISTKEY_RIGHT || key == LISTKEY_LEFT) {
    const int step = std::max(0, lv->data.h - lv->lineH);
    const bool was = lv->dragging;
    lv->dragging = true;
    ScrollListView(lv, 0, key == LISTKEY_RIGHT ? step : -step);
    lv->dragging = was;
    return;
  }
  ModifyProviderRecord(lv->provider, lv->hwnd, key);
  lv->records = std::max(getProviderRecordNum(lv->provider), 0);
  lv->yoff = std::clamp(lv->yoff, 0, std::max(0, ContentHeight(lv) - lv->data.h));
  UpdateVBar(lv);
  InvalidateData(lv);
}

SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp, void *record) {
  auto *lv = static_cast<ListView *>(record);
  switch (msgid) {
    case SDL_MSG_MOUSE_LDOWN: {
      int x, y;
      PointerPos(hwnd, wp, &x, &y);
      Press(lv, x, y);
      return 0;
    }
    case SDL_MSG_MOUSE_LEFTUP: {
      int x, y;
      PointerPos(hwnd, wp, &x, &y);
      Release(lv, x, y);
      return 0;
    }
    case SDL_MSG_MOUSE_LCLICK:
    case SDL_MSG_MOUSE_LDBLCLK:  // a release where the press was: nothing to scroll
      Release(lv, lv->pressX, lv->pressY);
      return 0;
    case SDL_MSG_MOUSE_SLIDE: {  // released outside the list: wp carries the finger's way
      const int fx = static_cast<int16_t>((wp >> 16) & 0xFFFF), fy = static_cast<int16_t>(wp & 0xFFFF);
      Release(lv, lv->pressX + fx, lv->pressY + fy);
      return 0;
    }
    case SDL_MSG_KEY_DOWN:
      Key(lv, static_cast<int>(wp));
      return 0;
    case SDL_MSG_NOTIFY: {
      const int id = static_cast<int>((wp >> 16) & 0xFFFF), code = static_cast<int>(wp & 0xFFFF);
      const auto *info = reinterpret_cast<const ScrollBarInfo *>(lp);
      if (code != SDL_SBN_CHANGED || !info) return 0;
      if (id == LISTVIEW_VSCROLL_ID) lv->yoff = std::max(0, info->pos);
      else if (id == LISTVIEW_HSCROLL_ID) lv->xoff = std::max(0, info->pos);
      else return 0;
      InvalidateData(lv);
      return 0;
    }
    case SDL_MSG_TIMER:
      if (wp != LISTVIEW_TIMER_POLL) return -2;
      {
        const int n = CheckAndRefreshProviderChanged(lv->provider);
        if (n >= 0) {
          lv->records = n;
          UpdateVBar(lv);
          InvalidateData(lv);
        }
      }
      SDL_SetWinTimer(hwnd, LISTVIEW_TIMER_POLL, LISTVIEW_POLL_MS);
      return 0;
    default:
      return -2;
  }
}

// Register changes reach the frame's safe-address handling only.
int IsBound(void *, HtmlElement *, HmiAddress) { return 0; }

const HmiWidgetOps kOps = {Create, Destroy, Paint, IsBound, Message};

}  // namespace

}  // namespace lists

PANEL_EXTERN_C PANEL_API SDL_LRESULT HMIListViewControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&lists::kOps, hwnd, msgid, wp, lp);
}

PANEL_EXTERN_C PANEL_API HMIListProvider *HMIListViewProvider(HSDLWND hwnd) {
  const lists::ListView *lv = lists::ListViewOf(hwnd);
  return lv ? lv->provider : nullptr;
}

PANEL_EXTERN_C PANEL_API int HMIGetListViewState(HSDLWND hwnd, HMIListViewState *state) {
  const lists::ListView *lv = lists::ListViewOf(hwnd);
  if (!lv || !state) return -1;
  state->firstRecord = lv->firstRecord;
  state->xoff = lv->xoff;
  state->yoff = lv->yoff;
  state->records = lv->records;
  state->selRow = lv->selRow;
  state->selCol = lv->selCol;
  state->styleFonts = static_cast<int>(lv->fonts.size());
  return 0;
}

#define LISTVIEW_CLASS_FUNCTIONS(Name, className)                                                          \
  PANEL_EXTERN_C PANEL_API int RegisterHmiListView##Name(void) {                                           \
    return RegisterHmiWidgetClass(className, HMIListViewControlProc, WIDGET_BK_NORMAL);                    \
  }                                                                                                        \
  PANEL_EXTERN_C PANEL_API int HmiListView##Name##Cleanup(void) { return SDL_UnRegisterWindow(className); }

LISTVIEW_CLASS_FUNCTIONS(Control, HMI_LISTVIEW_CLASS)
LISTVIEW_CLASS_FUNCTIONS(SampleControl, HMI_LISTVIEW_SAMPLE_CLASS)
LISTVIEW_CLASS_FUNCTIONS(AlarmControl, HMI_LISTVIEW_ALARM_CLASS)
LISTVIEW_CLASS_FUNCTIONS(EventControl, HMI_LISTVIEW_EVENT_CLASS)
LISTVIEW_CLASS_FUNCTIONS(RecipeControl, HMI_LISTVIEW_RECIPE_CLASS)
LISTVIEW_CLASS_FUNCTIONS(OpsaveControl, HMI_LISTVIEW_OPSAVE_CLASS)
