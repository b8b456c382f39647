// Database table editor ("customtable"): the rows of an operation-database
// table, a header row when "flags" bit 0 is set, the selected row in its own
// colours, a list mark in the cells of label-group columns, cell editing
// through an edit box typed on the soft keypad (or, for a column of label
// choices, a list of the labels), and commands from its register (or
// key-up): insert from the input registers, delete the selected row, page
// up/down, scroll left/right, fill the selected row from the input
// registers.
//
// Owns its TableModel (all SQL) and the edit box (with its keypad) or list
// while one is open. The offsets are in pixels and always whole rows
// vertically.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "runtime/panelcore.h"
#include "runtime/services/symbols.h"
#include "runtime/widget_notify.h"
#include "widgets/gauges/gauge_paint.h"
#include "widgets/input/soft_keypad.h"
#include "widgets/tables/table_model.h"
#include "widgets/tables/tables.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/controls/sdl_edit.h"
#include "windowing/controls/sdl_listbox.h"
#include "windowing/controls/sdl_scrollbar.h"
#include "windowing/sdl_msgqueue.h"
#include "windowing/sdl_screen.h"

namespace {

using panel::tables::ColumnDef;
using panel::tables::TableModel;
using panel::tables::TableRow;

constexpr int kFieldSlot = 36, kFormatSlot = 48;
constexpr int kBar = 16;  // scroll bar thickness
constexpr int kVBarId = 0xFF03, kHBarId = 0xFF02;
constexpr int kChoiceType = 13;  // field type of a column chosen from a label group
constexpr int kTextType = 7;     // field type of a text column
// Longest text a cell takes: a text field's edit buffer holds 255
// characters, any other field's 23.
constexpr int kTextCellChars = 255, kOtherCellChars = 23;
// Keypad layouts: the letters for text fields, the digits for the rest.
constexpr int kTextKeypad = 0, kNumberKeypad = 1;
// Keypad placement: below the cell first, then above, left, right.
constexpr int kKeypadBelow = 0;
constexpr DWORD kListStyle = 0x14588001;
constexpr int kListRows = 5;  // most labels the pop-up list shows at once
// Posted to the editor itself when a list item was chosen: the list is
// closed only after its own notification has returned.
constexpr int kListChosen = 0x700;

struct EditorRecord {
  std::unique_ptr<TableModel> model;
  std::vector<int> widths;
  int rowHeight = 20, gridWidth = 1;
  bool header = false;
  uint32_t gridColor = 0, cellBk = 0xFFFFFF, cellFg = 0, headBk = 0xC0C0C0, headFg = 0, selBk = 0x000080,
           selFg = 0xFFFFFF;
  HmiAddress command = 0;
  int rows = 0;       // rows the search selects
  int vOffset = 0;    // pixels scrolled down (whole rows)
  int hOffset = 0;    // pixels scrolled right
  int selected = -1;  // data row, -1 none
  int selectedCol = -1;
  HSDLWND edit = 0;
  HSDLWND list = 0;
  std::vector<int> listValues;  // label value per list item
  HSDLWND vbar = 0, hbar = 0;  // scroll bars, shown while the content overflows
  TableRow editRow;   // the row being edited, as loaded
};

std::vector<std::string> Strings(HtmlElement *e, const char *name, int slot, int count, bool text) {
  std::vector<char> buf(static_cast<size_t>(slot) * static_cast<size_t>(count), 0);
  int n = text ? getWidgetArrayTextParam(e, name, buf.data(), slot, count)
               : getWidgetArrayStrParam(e, name, buf.data(), slot, count);
  std::vector<std::string> out;
  for (int k = 0; k < count; ++k) {
    const char *s = k < n ? &buf[static_cast<size_t>(k * slot)] : "";
    out.emplace_back(s, strnlen(s, static_cast<size_t>(slot)));
  }
  return out;
}

template <typename T, typename Fn>
std::vector<T> Array(int count, Fn read) {
  std::vector<T> v(static_cast<size_t>(count) + 1, 0);
  int n = read(v.data(), count);
  v.resize(static_cast<size_t>(count));
  for (int k = std::max(n, 0); k < count; ++k) v[static_cast<size_t>(k)] = 0;
  return v;
}

std::string Param(HtmlElement *e, const char *name) {
  const char *s = getWidgetParamString(e, name);
  return s ? s : "";
}

// Live editor records, so that a window of another class is never taken
// for an editor.
std::set<EditorRecord *> g_editors;

SDL_Rect Client(HSDLWND hwnd) {
  SDL_Rect rc{0, 0, 0, 0};
  SDL_GetClientRect(hwnd, &rc);
  return rc;
}
// The area the cells use: the client less the scroll bars shown.
int ViewH(HSDLWND hwnd, const EditorRecord *r) { return Client(hwnd).h - (r->hbar ? kBar : 0); }
int ViewW(HSDLWND hwnd, const EditorRecord *r) { return Client(hwnd).w - (r->vbar ? kBar : 0); }
int HeaderH(const EditorRecord *r) { return r->header ? r->rowHeight : 0; }
int TotalWidth(const EditorRecord *r) {
  int t = 0;
  for (int w : r->widths) t += w;
  return t;
}
// Visible data rows (at least one, so paging always moves).
int PageRows(HSDLWND hwnd, const EditorRecord *r) {
  return std::max(1, (ViewH(hwnd, r) - HeaderH(r)) / r->rowHeight);
}

void Recount(EditorRecord *r) {
  r->rows = r->model->CountRows();
  if (r->selected >= r->rows) r->selected = -1;
  int maxOffset = std::max(0, r->rows - 1) * r->rowHeight;
  r->vOffset = std::min(r->vOffset, maxOffset);
}

// Shows a bar while its content overflows, and sets its range and position.
void SyncBars(HSDLWND hwnd, EditorRecord *r) {
  const SDL_Rect rc = Client(hwnd);
  const int contentH = r->rows * r->rowHeight, contentW = TotalWidth(r);
  bool needV = false, needH = false;
  for (int pass = 0; pass < 2; ++pass) {  // one bar can make the other needed
    needV = contentH > rc.h - HeaderH(r) - (needH ? kBar : 0);
    needH = contentW > rc.w - (needV ? kBar : 0);
  }
  auto place = [&](HSDLWND *bar, bool need, int id, DWORD style, SDL_Rect at) {
    if (!need) {
      if (*bar) SDL_DestoryWindow(*bar);
      *bar = 0;
      return;
    }
    if (!*bar) *bar = SDL_CreateControl("ebscrollbar", "", SDL_WS_VISIBLE | style, 0, hwnd, id, &at, nullptr);
    else SDL_MoveWindow(*bar, at.x, at.y, at.w, at.h);
  };
  const int barW = rc.w - (needV ? kBar : 0), barH = rc.h - (needH ? kBar : 0);
  place(&r->vbar, needV, kVBarId, SDL_SBS_VERT,
        SDL_Rect{static_cast<Sint16>(rc.w - kBar), 0, static_cast<Uint16>(kBar), static_cast<Uint16>(std::max(1, barH))});
  place(&r->hbar, needH, kHBarId, 0,
        SDL_Rect{0, static_cast<Sint16>(rc.h - kBar), static_cast<Uint16>(std::max(1, barW)), static_cast<Uint16>(kBar)});
  if (r->vbar) {
    SDL_SendMessage(r->vbar, SDL_SBM_SETLINESTEP, 0, r->rowHeight);
    SDL_SendMessage(r->vbar, SDL_SBM_SETRANGE, static_cast<SDL_WPARAM>(ViewH(hwnd, r) - HeaderH(r)), contentH);
    SDL_SendMessage(r->vbar, SDL_SBM_SETPOS, 0, r->vOffset);
  }
  if (r->hbar) {
    SDL_SendMessage(r->hbar, SDL_SBM_SETLINESTEP, 0, 1);
    SDL_SendMessage(r->hbar, SDL_SBM_SETRANGE, static_cast<SDL_WPARAM>(ViewW(hwnd, r)), contentW);
    SDL_SendMessage(r->hbar, SDL_SBM_SETPOS, 0, r->hOffset);
  }
}

void CloseEdit(EditorRecord *r) {
  if (r->edit && HMIGetSoftKeypadOwner() == r->edit) HMICloseSoftKeypad();
  if (r->edit) SDL_DestoryWindow(r->edit);
  if (r->list) SDL_DestoryWindow(r->list);
  r->edit = 0;
  r->list = 0;
  r->listValues.clear();
}

void *Create(HSDLWND hwnd, HtmlElement *element) {
  const char *table = getWidgetParamString(element, "dbname");
  if (!table || !*table) return nullptr;
  auto *r = new (std::nothrow) EditorRecord;
  if (!r) return nullptr;
  int columns = std::clamp(getWidgetIntParamValue(element, "column"), 0, TABLEEDITOR_MAX_COLUMNS);
  r->rowHeight = getWidgetIntParamValue(element, "rheight");
  if (r->rowHeight < 1) r->rowHeight = 20;
  r->gridWidth = std::max(1, getWidgetIntParamValue(element, "gridwidth"));
  r->header = (getWidgetU32ParamValue(element, "flags") & 1) != 0;
  r->gridColor = getWidgetU32ParamValue(element, "gridcolor") & 0xFFFFFF;
  r->cellBk = getWidgetU32ParamValue(element, "bkcolor") & 0xFFFFFF;
  r->cellFg = getWidgetU32ParamValue(element, "color") & 0xFFFFFF;
  r->headBk = getWidgetU32ParamValue(element, "hbkcolor") & 0xFFFFFF;
  r->headFg = getWidgetU32ParamValue(element, "hcolor") & 0xFFFFFF;
  r->selBk = getWidgetU32ParamValue(element, "sbkcolor") & 0xFFFFFF;
  r->selFg = getWidgetU32ParamValue(element, "scolor") & 0xFFFFFF;
  r->command = HtmlElementRegAddr(element);
  std::vector<std::string> fields = Strings(element, "fileds", kFieldSlot, columns, false);
  std::vector<std::string> formats = Strings(element, "dispfmt", kFormatSlot, columns, false);
  std::vector<std::string> heads = Strings(element, "hname", kFieldSlot, columns, true);
  auto widths = Array<int32_t>(columns, [&](int32_t *o, int n) { return getWidgetArrayIntParam(element, "cwidth", o, n); });
  auto types = Array<uint32_t>(columns, [&](uint32_t *o, int n) { return getWidgetArrayU32Param(element, "filedtypes", o, n); });
  auto styles = Array<uint32_t>(columns, [&](uint32_t *o, int n) { return getWidgetArrayU32Param(element, "istyle", o, n); });
  auto iaddr = Array<uint32_t>(columns, [&](uint32_t *o, int n) { return getWidgetArrayAddrParam(element, "iaddr", o, n); });
  auto ibits = Array<uint8_t>(columns, [&](uint8_t *o, int n) { return getWidgetArrayAddrDotParam(element, "iaddr", o, n); });
  auto caddr = Array<uint32_t>(columns, [&](uint32_t *o, int n) { return getWidgetArrayAddrParam(element, "caddr", o, n); });
  std::vector<ColumnDef> defs;
  for (size_t c = 0; c < static_cast<size_t>(columns); ++c) {
    ColumnDef d;
    d.field = fields[c];
    d.header = heads[c];
    d.format = formats[c];
    d.fieldType = types[c];
    d.style = styles[c];
    d.iaddr = iaddr[c];
    d.ibit = ibits[c] == 255 || ibits[c] == 0 ? -1 : ibits[c];
    d.caddr = caddr[c];
    defs.push_back(d);
    r->widths.push_back(std::max(1, static_cast<int>(widths[c])));
  }
  r->model = std::make_unique<TableModel>(getOperatelSqliteDB(), table, Param(element, "dbsearch"),
                                          Param(element, "dbsort"), defs);
  g_editors.insert(r);
  Recount(r);
  SyncBars(hwnd, r);
  return r;
}

void Destroy(HSDLWND, void *record) {
  auto *r = static_cast<EditorRecord *>(record);
  CloseEdit(r);
  // The bars are children: they go with the window.
  g_editors.erase(r);
  delete r;
}

constexpr int kCellMargin = 3;  // between a cell's edge and left- or right-placed text

void CellText(HSDLDC hdc, HSDLFONT font, const std::string &text, uint32_t rgb, int align, int x, int y, int w,
              int h) {
  if (text.empty() || w <= 0) return;
  if (align == 0)
    gauge::DrawTextAt(hdc, font, text.c_str(), rgb, x + kCellMargin, y + h / 2, gauge::Align::Start,
                      gauge::Align::Centre);
  else if (align == 2)
    gauge::DrawTextAt(hdc, font, text.c_str(), rgb, x + w - kCellMargin, y + h / 2, gauge::Align::End,
                      gauge::Align::Centre);
  else
    gauge::DrawTextAt(hdc, font, text.c_str(), rgb, x + w / 2, y + h / 2, gauge::Align::Centre, gauge::Align::Centre);
}

// The mark of a cell chosen from a list: a small triangle pointing down at
// the cell's right end, in the row's text colour.
constexpr int kListMarkHalf = 4, kListMarkMargin = 5;
constexpr int kListMarkRoom = 2 * kListMarkHalf + 1 + kListMarkMargin;  // kept clear of the text
void ListMark(HSDLDC hdc, uint32_t rgb, int x, int y, int w, int h) {
  if (w < 4 * kListMarkHalf) return;  // no room beside the value
  const int cx = x + w - kListMarkMargin - kListMarkHalf, top = y + h / 2 - kListMarkHalf / 2;
  for (int k = 0; k <= kListMarkHalf; ++k)
    gauge::FillBox(hdc, cx - kListMarkHalf + k, top + k, 2 * (kListMarkHalf - k) + 1, 1, rgb);
}

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *, void *record) {
  auto *r = static_cast<EditorRecord *>(record);
  const int cw = ViewW(hwnd, r), ch = ViewH(hwnd, r);
  gauge::FillBox(hdc, 0, 0, cw, ch, r->cellBk);
  HSDLFONT font = MyGetFont(hwnd);
  const int rh = r->rowHeight, top = HeaderH(r);
  const auto &cols = r->model->columns();
  auto rowBand = [&](int y, uint32_t bk, uint32_t fg, const std::vector<std::string> &cells, bool marks) {
    gauge::FillBox(hdc, 0, y, cw, rh, bk);
    int x = -r->hOffset;
    for (size_t c = 0; c < r->widths.size(); ++c) {
      const int w = r->widths[c];
      const bool listCell = marks && c < cols.size() && cols[c].type() == kChoiceType;
      const int textW = listCell && w >= 4 * kListMarkHalf ? w - kListMarkRoom : w;
      if (c < cells.size()) CellText(hdc, font, cells[c], fg, c < cols.size() ? cols[c].align() : 1, x, y, textW, rh);
      if (listCell) ListMark(hdc, fg, x, y, w, rh);
      x += w;
    }
  };
  if (r->header) {
    std::vector<std::string> heads;
    for (const ColumnDef &c : cols) heads.push_back(c.header);
    rowBand(0, r->headBk, r->headFg, heads, false);
  }
  const int first = r->vOffset / rh;
  std::vector<TableRow> rows = r->model->LoadRows(first, PageRows(hwnd, r) + 1);
  int y = top;
  for (const TableRow &row : rows) {
    if (y >= ch) break;
    const bool sel = row.number == r->selected;
    rowBand(y, sel ? r->selBk : r->cellBk, sel ? r->selFg : r->cellFg, row.cells, true);
    y += rh;
  }
  gauge::SetPen(hdc, r->gridColor, r->gridWidth);
  const int bottom = std::min(ch - 1, y);
  for (int ly = 0; ly <= bottom; ly += rh) gauge::Line(hdc, 0, ly, std::min(cw - 1, TotalWidth(r) - r->hOffset), ly);
  int x = -r->hOffset;
  for (size_t c = 0; c <= r->widths.size(); ++c) {
    if (x >= 0 && x < cw) gauge::Line(hdc, x, 0, x, bottom);
    if (c < r->widths.size()) x += r->widths[c];
  }
  if (font) SDL_DeleteFont(font);
}

// The loaded row with data number n, or an empty row.
TableRow RowAt(const EditorRecord *r, int n) {
  std::vector<TableRow> rows = r->model->LoadRows(n, 1);
  return rows.empty() ? TableRow{} : rows.front();
}

void Command(HSDLWND hwnd, EditorRecord *r, int cmd) {
  const int step = PageRows(hwnd, r) * r->rowHeight;
  const int content = r->rows * r->rowHeight;
  switch (cmd) {
    case TABLE_CMD_INSERT:
      r->model->InsertFromRegisters();
      Recount(r);
      break;
    case TABLE_CMD_DELETE:
      if (r->selected >= 0) r->model->DeleteRow(RowAt(r, r->selected));
      r->selected = -1;
      CloseEdit(r);
      Recount(r);
      break;
    case TABLE_CMD_PAGE_UP: r->vOffset = std::max(0, r->vOffset - step); break;
    case TABLE_CMD_PAGE_DOWN:
      if (r->vOffset + step < content) r->vOffset += step;
      break;
    case TABLE_CMD_LEFT: r->hOffset = std::max(0, r->hOffset - ViewW(hwnd, r) / 2); break;
    case TABLE_CMD_RIGHT:
      if (TotalWidth(r) - r->hOffset > ViewW(hwnd, r))
        r->hOffset = std::min(r->hOffset + ViewW(hwnd, r) / 2, TotalWidth(r) - ViewW(hwnd, r));
      break;
    case TABLE_CMD_FILL:
      if (r->selected >= 0) r->model->FillFromRegisters(RowAt(r, r->selected));
      break;
    default: return;
  }
  r->vOffset -= r->vOffset % r->rowHeight;
  SyncBars(hwnd, r);
  SDL_InvalidateRect(hwnd, nullptr, 1);
}

// The pop-up list for a label-group cell, a top-level window in screen
// coordinates: under the cell when the labels fit below it on the screen,
// else above it; at least the cell's width and never off the screen.
SDL_Rect ListPopRect(HSDLWND hwnd, const EditorRecord *r, const SDL_Rect &cell, int items) {
  int screenW = 0, screenH = 0;
  SDL_GetScreenInfo(&screenW, &screenH, nullptr);
  int x = cell.x, top = cell.y;
  SDL_WindowToScreen(hwnd, &x, &top);
  const int h = std::min(items, kListRows) * r->rowHeight + 4;  // + the thin frame
  const int w = std::max(1, std::min(std::max(static_cast<int>(cell.w), 80), screenW));
  int y = top + cell.h;
  if (y + h > screenH && top - h >= 0) y = top - h;
  x = std::max(0, std::min(x, screenW - w));
  return SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
}

void OpenList(HSDLWND hwnd, EditorRecord *r, const SDL_Rect &cell, int group, int current) {
  const int n = GetGroupTagStringNum(group);
  if (n <= 0) return;  // no labels to choose from
  const SDL_Rect rc = ListPopRect(hwnd, r, cell, n);
  r->list = SDL_CreateControl("listbox", "", kListStyle, 0, hwnd, TABLEEDITOR_LIST_ID, &rc, nullptr);
  if (!r->list) return;
  SDL_SendMessage(r->list, SDL_LB_SETITEMHEIGHT, 0, r->rowHeight);
  int preselect = -1;
  for (int i = 0; i < n; ++i) {
    int value = 0;
    const char *label = GetTagStringByIndex(group, i, &value);
    if (!label) continue;
    if (SDL_SendMessage(r->list, SDL_LB_ADDSTRING, 0, reinterpret_cast<SDL_LPARAM>(label)) < 0) continue;
    if (value == current && preselect < 0) preselect = static_cast<int>(r->listValues.size());
    r->listValues.push_back(value);
  }
  if (preselect >= 0) SDL_SendMessage(r->list, SDL_LB_SETCURSEL, static_cast<SDL_WPARAM>(preselect), 0);
  SDL_SetFocus(r->list);
}

// pos: (x << 16) | y in screen pixels.
void Touch(HSDLWND hwnd, EditorRecord *r, SDL_LPARAM pos) {
  int x = static_cast<int>((pos >> 16) & 0xFFFF), y = static_cast<int>(pos & 0xFFFF);
  SDL_ScreenToWindow(hwnd, &x, &y);
  if (y < HeaderH(r)) return;  // the header is not edited
  if (x >= ViewW(hwnd, r) || y >= ViewH(hwnd, r)) return;  // on a scroll bar
  const int row = (y - HeaderH(r) + r->vOffset) / r->rowHeight;
  if (row < 0 || row >= r->rows) return;
  int cx = -r->hOffset, col = -1;
  for (size_t c = 0; c < r->widths.size(); ++c) {
    if (x >= cx && x < cx + r->widths[c]) col = static_cast<int>(c);
    cx += r->widths[c];
  }
  if (col < 0) return;
  r->selected = row;
  r->selectedCol = col;
  CloseEdit(r);
  r->editRow = RowAt(r, row);
  SDL_InvalidateRect(hwnd, nullptr, 1);
  if (r->model->keyColumn() < 0 && !r->model->columns()[static_cast<size_t>(col)].registerBacked())
    return;  // nothing could be stored: no key to find the row by
  int left = -r->hOffset;
  for (int c = 0; c < col; ++c) left += r->widths[static_cast<size_t>(c)];
  SDL_Rect rc{static_cast<Sint16>(left), static_cast<Sint16>(HeaderH(r) + row * r->rowHeight - r->vOffset),
              static_cast<Uint16>(r->widths[static_cast<size_t>(col)]), static_cast<Uint16>(r->rowHeight)};
  const std::string &text = r->editRow.cells.size() > static_cast<size_t>(col) ? r->editRow.cells[static_cast<size_t>(col)] : "";
  const ColumnDef &def = r->model->columns()[static_cast<size_t>(col)];
  if (def.type() == kChoiceType) {
    OpenList(hwnd, r, rc, def.labelGroup(), atoi(text.c_str()));
    return;
  }
  r->edit = SDL_CreateControl("ebedit", text.c_str(), SDL_WS_VISIBLE, 0, hwnd, TABLEEDITOR_EDIT_ID, &rc, nullptr);
  if (!r->edit) return;
  const bool textField = def.type() == kTextType;
  SDL_SendMessage(r->edit, SDL_EM_LIMITTEXT, textField ? kTextCellChars : kOtherCellChars, 0);
  SDL_SetFocus(r->edit);
  // Without a layout the edit still takes a physical keyboard.
  HMIDisplaySoftKeypad(r->edit, textField ? kTextKeypad : kNumberKeypad, kKeypadBelow);
}

void EditDone(HSDLWND hwnd, EditorRecord *r) {
  if (!r->edit) return;
  const char *text = reinterpret_cast<const char *>(SDL_SendMessage(r->edit, SDL_MSG_GETTEXT, 0, 0));
  std::string value = text ? text : "";
  CloseEdit(r);
  if (r->selectedCol >= 0) r->model->UpdateCell(r->editRow, r->selectedCol, value);
  SDL_InvalidateRect(hwnd, nullptr, 1);
}

// A list item was chosen: its label's value is stored like an edited text.
void ListDone(HSDLWND hwnd, EditorRecord *r) {
  if (!r->list) return;
  const int i = static_cast<int>(SDL_SendMessage(r->list, SDL_LB_GETCURSEL, 0, 0));
  const bool chosen = i >= 0 && static_cast<size_t>(i) < r->listValues.size();
  const std::string value = chosen ? std::to_string(r->listValues[static_cast<size_t>(i)]) : "";
  CloseEdit(r);
  if (chosen && r->selectedCol >= 0) r->model->UpdateCell(r->editRow, r->selectedCol, value);
  SDL_InvalidateRect(hwnd, nullptr, 1);
}

SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp, void *record) {
  auto *r = static_cast<EditorRecord *>(record);
  switch (msgid) {
    case SDL_MSG_MOUSE_LDOWN: Touch(hwnd, r, static_cast<SDL_LPARAM>(wp)); return 0;
    case SDL_MSG_KEY_UP:
      // While a cell is edited the key releases are the edit box's own
      // (passed on to its host): backspace (8) is no "fill the row" command.
      if (!r->edit && !r->list) Command(hwnd, r, static_cast<int>(wp));
      return 0;
    case SDL_MSG_NOTIFY: {
      const int id = static_cast<int>((wp >> 16) & 0xFFFF), code = static_cast<int>(wp & 0xFFFF);
      if (id == TABLEEDITOR_EDIT_ID && code == SDL_EN_ENTER) EditDone(hwnd, r);
      // Escape (also sent when the pointer leaves the keypad) drops the edit.
      if (id == TABLEEDITOR_EDIT_ID && code == SDL_EN_ESCAPE) {
        CloseEdit(r);
        SDL_InvalidateRect(hwnd, nullptr, 1);
      }
      if (id == TABLEEDITOR_LIST_ID && (code == SDL_LBN_CLICKED || code == SDL_LBN_ENTER))
        SDL_PostMessage(hwnd, SDL_MSG_NOTIFY, (static_cast<SDL_WPARAM>(TABLEEDITOR_LIST_ID) << 16) | kListChosen, 0);
      if (id == TABLEEDITOR_LIST_ID && code == kListChosen) ListDone(hwnd, r);
      if ((id == kVBarId || id == kHBarId) && code == SDL_SBN_CHANGED && lp) {
        const auto *info = reinterpret_cast<const ScrollBarInfo *>(lp);
        if (id == kVBarId) r->vOffset = std::max(0, info->pos - info->pos % r->rowHeight);
        else r->hOffset = std::max(0, info->pos);
        CloseEdit(r);
        SDL_InvalidateRect(hwnd, nullptr, 1);
      }
      return 0;
    }
    default: return -2;
  }
}

const HmiWidgetOps kOps = {Create, Destroy, Paint, nullptr, Message};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT TableEditorControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  if (msgid == SDL_MSG_CREATE) {
    // Without a table name there is nothing to show: the window is refused.
    HtmlElement *e = HmiWidgetElement(hwnd);
    const char *table = e ? getWidgetParamString(e, "dbname") : nullptr;
    if (!table || !*table) return -1;
  }
  if (msgid == MSG_HMI_REGCHANGED) {
    auto *r = static_cast<EditorRecord *>(SDL_GetWindowAdditionalData2(hwnd));
    if (r && g_editors.count(r) && r->command && static_cast<HmiAddress>(wp) == r->command) {
      Command(hwnd, r, static_cast<int>(GetRegisterIntValue(r->command, -1)));
      return 0;
    }
  }
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterTableEditorControl(void) {
  return RegisterHmiWidgetClass(HMI_TABLEEDITOR_CLASS, TableEditorControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int TableEditorControlCleanup(void) { return SDL_UnRegisterWindow(HMI_TABLEEDITOR_CLASS); }
PANEL_EXTERN_C PANEL_API int TableEditorState(HSDLWND hwnd, int *vOffset, int *hOffset, int *rows, int *selected) {
  if (!hwnd || !SDL_CheckHandleValidate(hwnd)) return -1;
  auto *r = static_cast<EditorRecord *>(SDL_GetWindowAdditionalData2(hwnd));
  if (!r || !g_editors.count(r)) return -1;
  if (vOffset) *vOffset = r->vOffset;
  if (hOffset) *hOffset = r->hOffset;
  if (rows) *rows = r->rows;
  if (selected) *selected = r->selected;
  return 0;
}
