// Selector ("projectmenu"): a list of item texts ("projdata", or the string
// register "projaddr" with "resource" 1) mapped to register values
// ("value"; without values the item index). Mode 0 shows the item the
// register selects; mode 1 is a drop-down (edit field, button and a pop-up
// list next to the widget); mode 2 an edit field with the list below it.
// Choosing an item writes its value to regAddr, the "notify" byte to
// "notifyaddr", puts the text into the edit field and tells the host
// (notification 9). Typing into the edit field selects the first item of
// that text.
//
// The list is drawn by the selector itself: in mode 2 below the edit
// field, in mode 1 in the area the window grows by while the list is open.
// Owns the per-window record and the font of its list. A selector without
// items shows nothing and writes nothing.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "runtime/registers.h"
#include "widgets/bit_widgets.h"
#include "widgets/display/display_paint.h"
#include "widgets/gauges/gauge_paint.h"
#include "widgets/interactive/interactive.h"
#include "widgets/value_convert.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/controls/sdl_controls.h"
#include "windowing/controls/sdl_edit.h"
#include "windowing/sdl_msgqueue.h"
#include "windowing/sdl_screen.h"

namespace {

constexpr uint32_t kListArgb = 0xFFEEEEEEu, kHighlightArgb = 0xFF3070C0u;
constexpr int kPopupRows = 8;

struct SelectorRecord {
  HSDLWND self = 0;
  int mode = 0;
  std::vector<std::string> items;
  std::vector<int32_t> values;      // empty: the index is the value
  int num = 0;                      // "num", 0 = all parsed
  HmiAddress notifyAddr = 0;
  int notify = 0;
  uint32_t bk = 0;
  bool fromRegister = false;        // "resource" 1
  HmiAddress projAddr = 0;
  int maxchars = 0;
  std::string projText;             // register text the items came from
  HSDLFONT font = 0;
  int lineH = 16;
  HSDLWND edit = 0, button = 0;
  SDL_Rect home{0, 0, 0, 0};        // the window's rectangle in its parent, list closed
  int editH = 0, editY = 0;         // edit field height and top
  int listTop = 0, listH = 0;       // list area in the client, listH 0 = no list
  int highlighted = -1;
  int shown = -1;                   // item the register selected at the last paint
  int top = 0;                      // first item shown in the list
};

void SetItems(SelectorRecord *r, const char *text, bool fromParam, HtmlElement *element) {
  std::vector<char> slots(static_cast<size_t>(SELECTOR_MAX_ITEMS) * SELECTOR_ITEM_BYTES, 0);
  const int n = fromParam ? getWidgetArrayStrParam(element, "projdata", slots.data(), SELECTOR_ITEM_BYTES, SELECTOR_MAX_ITEMS)
                          : getWidgetArrayString(text, slots.data(), SELECTOR_ITEM_BYTES, SELECTOR_MAX_ITEMS);
  r->items.clear();
  const int count = r->num > 0 ? std::min(n, r->num) : n;
  for (int i = 0; i < count; ++i) r->items.emplace_back(&slots[static_cast<size_t>(i) * SELECTOR_ITEM_BYTES]);
}

// Items from the string register, when its text changed.
void RefreshFromRegister(SelectorRecord *r) {
  if (!r->fromRegister || !r->projAddr) return;
  std::string buf(static_cast<size_t>(std::max(1, r->maxchars)) + 1, '\0');
  getStringFromReg(r->projAddr, &buf[0], static_cast<int>(buf.size()));
  const std::string text = buf.c_str();
  if (text == r->projText && !r->items.empty()) return;
  r->projText = text;
  SetItems(r, text.c_str(), false, nullptr);
}

int32_t ValueOf(const SelectorRecord *r, size_t i) {
  return r->values.empty() ? static_cast<int32_t>(i) : r->values[std::min(i, r->values.size() - 1)];
}

// The item the register selects; item 0 when none matches.
size_t Selected(const SelectorRecord *r, HtmlElement *element) {
  const int32_t v = static_cast<int32_t>(GetRegisterIntValue(HtmlElementRegAddr(element), -1));
  if (r->values.empty()) return v >= 0 && static_cast<size_t>(v) < r->items.size() ? static_cast<size_t>(v) : 0;
  for (size_t i = 0; i < r->items.size(); ++i)
    if (ValueOf(r, i) == v) return i;
  return 0;
}

void PlaceChildren(SelectorRecord *r) {
  const int w = r->home.w, buttonW = r->button ? std::min<int>(r->editH, w / 3) : 0;
  if (r->edit) SDL_MoveWindow(r->edit, 0, r->editY, std::max(1, w - buttonW), std::max(1, r->editH));
  if (r->button) SDL_MoveWindow(r->button, w - buttonW, r->editY, std::max(1, buttonW), std::max(1, r->editH));
}

// The drop-down list opens by growing the window next to its rectangle:
// below it, or above it when the screen ends first.
void ShowList(SelectorRecord *r, bool show) {
  if (r->mode != 1) return;
  const bool open = r->listH > 0;
  if (show == open) return;
  if (show) {
    const int rows = std::max(1, std::min(static_cast<int>(r->items.size()), kPopupRows));
    r->listH = rows * r->lineH;
    int sx = 0, sy = 0, sw = 0, sh = 0, bpp = 0;
    SDL_WindowToScreen(r->self, &sx, &sy);
    SDL_GetScreenInfo(&sw, &sh, &bpp);
    const bool below = sy + r->home.h + r->listH <= sh;
    r->listTop = below ? r->home.h : 0;
    r->editY = below ? 0 : r->listH;
    SDL_MoveWindow(r->self, r->home.x, below ? r->home.y : r->home.y - r->listH, r->home.w, r->home.h + r->listH);
    SDL_SetFocus(r->self);
  } else {
    r->listH = 0;
    r->listTop = 0;
    r->editY = 0;
    SDL_MoveWindow(r->self, r->home.x, r->home.y, r->home.w, r->home.h);
    if (HSDLWND parent = SDL_GetWndParent(r->self)) SDL_InvalidateRect(parent, nullptr, 1);
  }
  PlaceChildren(r);
  SDL_InvalidateRect(r->self, nullptr, 1);
}

void Choose(SelectorRecord *r, size_t i) {
  if (i >= r->items.size()) return;
  HtmlElement *element = HmiWidgetElement(r->self);
  const int16_t v16 = static_cast<int16_t>(ValueOf(r, i));
  SetRegisterIntValue(HtmlElementRegAddr(element), -1, static_cast<uint32_t>(static_cast<int32_t>(v16)));
  if (r->notifyAddr) SetRegisterIntValue(r->notifyAddr, -1, static_cast<uint32_t>(r->notify & 0xFF));
  r->highlighted = static_cast<int>(i);
  if (r->edit) SDL_SetWindowText(r->edit, r->items[i].c_str());
  SDL_NotifyParent(r->self, SDL_GetDlgCtrlID(r->self), SELECTOR_NOTIFY_CHOSEN);
  SDL_InvalidateRect(r->self, nullptr, 0);
  if (r->mode == 1) {
    ShowList(r, false);
    if (HSDLWND main = SDL_GetMainWindow(r->self)) SDL_SetFocus(main);
  }
}

void DrawList(HSDLDC hdc, SelectorRecord *r, HtmlElement *element, int w) {
  if (r->listH <= 0) return;
  display::Fill(hdc, 0, r->listTop, w, r->listH, kListArgb);
  const uint32_t textRgb = HtmlElementTextColor(element, 0) & 0xFFFFFF;
  for (int row = 0; r->top + row < static_cast<int>(r->items.size()) && (row + 1) * r->lineH <= r->listH; ++row) {
    const int i = r->top + row, y = r->listTop + row * r->lineH;
    if (i == r->highlighted) display::Fill(hdc, 0, y, w, r->lineH, kHighlightArgb);
    display::DrawLineIn(hdc, r->font, r->items[static_cast<size_t>(i)].c_str(), i == r->highlighted ? 0xFFFFFF : textRgb,
                        SDL_Rect{4, static_cast<Sint16>(y), static_cast<Uint16>(std::max(1, w - 8)),
                                 static_cast<Uint16>(r->lineH)}, 1);
  }
}

/* ---- The selector --------------------------------------------------------- */

void *Create(HSDLWND hwnd, HtmlElement *element) {
  auto *r = new (std::nothrow) SelectorRecord;
  if (!r) return nullptr;
  r->self = hwnd;
  r->mode = std::clamp(getWidgetIntParamValue(element, "mode"), 0, 2);
  r->num = std::clamp(getWidgetIntParamValue(element, "num"), 0, SELECTOR_MAX_ITEMS);
  int32_t values[SELECTOR_MAX_ITEMS] = {0};
  const int nv = getWidgetArrayIntParam(element, "value", values, SELECTOR_MAX_ITEMS);
  r->values.assign(values, values + std::max(0, nv));
  getWidgetAddrParam(element, "notifyaddr", &r->notifyAddr);
  r->notify = getWidgetIntParamValue(element, "notify");
  r->bk = getWidgetU32ParamValue(element, "bkcolor");
  r->fromRegister = getWidgetIntParamValue(element, "resource") == 1;
  getWidgetAddrParam(element, "projaddr", &r->projAddr);
  r->maxchars = std::clamp(getWidgetIntParamValue(element, "maxchars"), 0, SELECTOR_MAX_ITEMS * SELECTOR_ITEM_BYTES);
  if (r->fromRegister)
    RefreshFromRegister(r);
  else
    SetItems(r, nullptr, true, element);
  if (r->mode == 0) return r;

  r->font = MyGetFont(hwnd);
  r->lineH = std::max(8, static_cast<int>(1.2 * (r->font ? SDL_GetFontHeight(r->font) : 14)));
  SDL_GetWindowRect(hwnd, &r->home);
  const SDL_Rect rc = display::Client(hwnd);
  r->editH = r->mode == 1 ? rc.h : std::min<int>(rc.h, r->lineH + 4);
  if (r->mode == 2) {
    r->listTop = r->editH;
    r->listH = std::max(0, rc.h - r->editH);
  }
  SDL_Rect one{0, 0, 1, 1};
  r->edit = SDL_CreateControl("ebedit", "", SDL_WS_VISIBLE | SDL_ES_3DFRAME, 0, hwnd, SELECTOR_ID_EDIT, &one, nullptr);
  if (r->edit && r->font) SDL_SetWindowFont(r->edit, r->font);
  if (r->mode == 1)
    r->button = SDL_CreateControl("bmpbutton", "v", SDL_WS_VISIBLE | SDL_BS_PUSH, 0, hwnd, SELECTOR_ID_BUTTON, &one, nullptr);
  PlaceChildren(r);
  return r;
}

void Destroy(HSDLWND, void *record) {
  auto *r = static_cast<SelectorRecord *>(record);
  if (r->font) SDL_DeleteFont(r->font);
  delete r;
}

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<SelectorRecord *>(record);
  RefreshFromRegister(r);
  const SDL_Rect rc = display::Client(hwnd);
  if (r->mode != 0) {
    // The children draw themselves; keep them in step with the register.
    gauge::Backdrop(hdc, element);
    if (r->items.empty()) return;
    const int sel = static_cast<int>(Selected(r, element));
    if (sel != r->shown) {
      r->shown = r->highlighted = sel;
      if (r->edit) SDL_SetWindowText(r->edit, r->items[static_cast<size_t>(sel)].c_str());
    }
    DrawList(hdc, r, element, rc.w);
    return;
  }
  if (r->bk != 0)
    display::Fill(hdc, 0, 0, rc.w, rc.h, display::OpaqueArgb(r->bk));
  else
    gauge::Backdrop(hdc, element);
  if (r->items.empty()) return;
  display::WidgetFont font(hwnd);
  display::DrawLineIn(hdc, font.get(), r->items[Selected(r, element)].c_str(), HtmlElementTextColor(element, 0) & 0xFFFFFF,
                      SDL_Rect{0, 0, rc.w, rc.h}, 0);
}

// The first item whose text is the edit field's text.
void LookUp(SelectorRecord *r) {
  const char *text = r->edit ? reinterpret_cast<const char *>(SDL_GetWindowText(r->edit)) : nullptr;
  if (!text || reinterpret_cast<SDL_LRESULT>(text) == -1) return;
  for (size_t i = 0; i < r->items.size(); ++i)
    if (r->items[i] == text) {
      r->highlighted = static_cast<int>(i);
      r->top = std::max(0, static_cast<int>(i) - std::max(1, r->listH / std::max(1, r->lineH)) + 1);
      SDL_InvalidateRect(r->self, nullptr, 0);
      return;
    }
}

SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM, void *record) {
  auto *r = static_cast<SelectorRecord *>(record);
  if (msgid == SDL_MSG_MOUSE_LDOWN) {
    int x = 0, y = 0;
    bitwidget::PointerPos(hwnd, wp, &x, &y);
    if (r->listH > 0 && y >= r->listTop && y < r->listTop + r->listH)
      Choose(r, static_cast<size_t>(r->top + (y - r->listTop) / std::max(1, r->lineH)));
    return 0;
  }
  if (msgid != SDL_MSG_NOTIFY) return -2;
  const int id = static_cast<int>((wp >> 16) & 0xFFFF), code = static_cast<int>(wp & 0xFFFF);
  if (r->items.empty()) return 0;
  if (id == SELECTOR_ID_BUTTON && code == SDL_BN_CLICKED) ShowList(r, r->listH == 0);
  if (id == SELECTOR_ID_EDIT && code == SDL_EN_CLICKED) ShowList(r, r->listH == 0);
  if (id == SELECTOR_ID_EDIT && code == SDL_EN_CHANGE) LookUp(r);
  return 0;
}

int IsBound(void *record, HtmlElement *element, HmiAddress addr) {
  auto *r = static_cast<SelectorRecord *>(record);
  return addr == HtmlElementRegAddr(element) || (r->fromRegister && r->projAddr && addr == r->projAddr);
}

const HmiWidgetOps kOps = {Create, Destroy, Paint, IsBound, Message};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT HMIComboxCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
// The class holds a reference to the standard controls its children are
// made of, for as long as it is registered.
PANEL_EXTERN_C PANEL_API int RegisterHmiProjectMenuControl(void) {
  const int rc = RegisterHmiWidgetClass(HMI_PROJECTMENU_CLASS, HMIComboxCtrlProc, WIDGET_BK_GRAPH);
  if (rc == 1) InitEbControl();
  return rc;
}
PANEL_EXTERN_C PANEL_API int HmiProjectMenuControlCleanup(void) {
  const int rc = SDL_UnRegisterWindow(HMI_PROJECTMENU_CLASS);
  if (rc == 0) EbControlCleanUp();
  return rc;
}

// Keep in step with IsBound: the map delivers changes of these addresses.
extern const HmiFollowedParam kProjectMenuFollowed[] = {{"projaddr", 1, nullptr}, {nullptr, 0, nullptr}};
