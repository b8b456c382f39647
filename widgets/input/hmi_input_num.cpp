// Numeric input ("hmiinputnum"): shows a register in a notation (decimal,
// binary, hexadecimal, BCD) with ratio scaling, warning colours and
// blinking, and lets the operator type a new value on the soft keypad.
//
// Owns the per-window record. What the operator types is what reaches the
// register: the typed value is checked against the accepted range, every
// ratio code is undone (codes 1-6 by the inverse factor, code 7 by the
// inverse linear map) and the result written through the value
// conversions. The edit buffer is fixed-size and every insertion is checked
// against it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "runtime/page_dialogs.h"
#include "runtime/panelcore.h"
#include "widgets/input/input_common_internal.h"
#include "widgets/input/num_entry.h"
#include "widgets/input/soft_keypad.h"
#include "widgets/value_convert.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/sdl_msgqueue.h"
#include "windowing/text/charset.h"

namespace {

// Each repaint reads the register, through the show-format register when one is given. It maps the
// value to display units by the ratio code, colours and blinks it by its position against the
// limits, and formats it. A press starts an edit in a fixed buffer seeded from the shown value and
// opens the soft keypad. Characters enter the buffer only as the format's entry rules allow, and
// Enter parses the buffer and passes it to WriteTyped, which checks the range, undoes the ratio
// and writes the result. HMI_RATIO_SCRIPT shows a script's text instead and never warns. Two
// timers drive the caret and the warning blink.
constexpr uint32_t kDefaultBelow = 0xFFFF00, kDefaultAbove = 0xFF0000, kEditOutOfRange = 0xFF0000;
enum Warn { kWarnNone = 0, kWarnBelow = 1, kWarnAbove = 2 };

// pmin..pmax is both the accepted range (0..99999 by default) and the warning limits used when no
// limit register is given. rmin..rmax is the display range of the linear ratio unless ratio_addr
// supplies one. blinkArmed marks a pending blink timer, and blinkVisible is the blink's current
// half.
struct InputNumRecord {
  HmiNumValueDesc desc;  // main and write address, bits, dtype, decimals
  HmiAddress minAddr, maxAddr, disAddr, showAddr, ratioAddr;
  int minBit, maxBit, disBit, showBit;
  int enable, blink, warn;
  bool blinkArmed, blinkVisible, editing, caretShown, hasShow;
  int kbid, keyboardAlign, passwd, textAlign, ratio;
  hmiinput::Frame frame;
  uint32_t belowColour, aboveColour;
  HmiNumFormat fmt;
  double pmin, pmax, rmin, rmax;
  int caret;
  char buf[HMI_NUM_BUFFER];
};

// Parses "a,b": "10,200" sets both values, "10" sets only a, "10," sets b to 0, and a non-numeric
// value leaves both unchanged.
void ReadPair(HtmlElement *e, const char *name, double *a, double *b) {
  const char *v = getWidgetParamString(e, name);
  if (!v) return;
  char *end = nullptr;
  const double x = strtod(v, &end);
  if (end == v) return;
  *a = x;
  if (*end == ',') *b = strtod(end + 1, nullptr);
}

void *Create(HSDLWND /*hwnd*/, HtmlElement *e) {
  auto *r = new (std::nothrow) InputNumRecord{};
  if (!r) return nullptr;
  r->desc.addr = HtmlElementRegAddr(e);
  r->desc.bit = HtmlElementBitIndex(e);
  r->desc.wbit = getWidgetAddrParam(e, "addw", &r->desc.waddr);
  r->disBit = getWidgetAddrParam(e, "dis_addr", &r->disAddr);
  r->minBit = getWidgetAddrParam(e, "minaddr", &r->minAddr);
  r->maxBit = getWidgetAddrParam(e, "maxaddr", &r->maxAddr);
  r->showBit = getWidgetAddrParam(e, "showaddr", &r->showAddr);
  r->hasShow = r->showAddr != 0;
  getWidgetAddrParam(e, "ratio_addr", &r->ratioAddr);
  r->enable = getenable(e);
  r->blink = getblink(e);
  // Blink periods between 1 and 199 ms are raised to 200, so 50 becomes 200; zero or a negative
  // value means no blink.
  if (r->blink > 0 && r->blink < 200) r->blink = 200;
  r->ratio = getWidgetIntParamValue(e, "ctype");
  r->keyboardAlign = getWidgetIntParamValue(e, "keyboard_align");
  r->desc.dtype = getWidgetIntParamValue(e, "dtype");
  r->textAlign = getWidgetParamString(e, "text_align") ? getWidgetIntParamValue(e, "text_align") : 1;
  r->passwd = getWidgetIntParamValue(e, "passwd_mode");
  // kbid falls back to 1 here, while the text input falls back to 0.
  r->kbid = getWidgetParamString(e, "kbid") ? getWidgetIntParamValue(e, "kbid") : 1;
  hmiinput::ReadFrame(e, &r->frame);
  uint32_t colours[2] = {0xFFFFFF00u, 0xFFFF0000u};
  getWidgetArrayU32Param(e, "min_max_color", colours, 2);
  // The masks keep only RGB, so 0xFFFFFF00 becomes 0xFFFF00.
  r->belowColour = colours[0] & 0xFFFFFF;
  r->aboveColour = colours[1] & 0xFFFFFF;
  // When the parameter is absent the defaults apply, whatever getWidgetArrayU32Param left in the
  // array.
  if (!getWidgetParamString(e, "min_max_color")) {
    r->belowColour = kDefaultBelow;
    r->aboveColour = kDefaultAbove;
  }
  r->pmin = 0;
  r->pmax = 99999;
  ReadPair(e, "min_max_plc", &r->pmin, &r->pmax);
  // rmin and rmax stay 0 when min_max_ratio is absent, because the record is zero-initialised.
  ReadPair(e, "min_max_ratio", &r->rmin, &r->rmax);
  int digits = 4, decimals = 0;
  // "6,2" gives 6 digits with 2 decimals; "6" alone keeps 0 decimals.
  if (const char *nf = getWidgetParamString(e, "num_format")) sscanf(nf, "%d,%d", &digits, &decimals);
  r->fmt = HmiNumMakeFormat(r->desc.dtype, digits, decimals, r->hasShow);
  // The decimals are taken from the built format, so that reading and writing use the same
  // precision as the display.
  r->desc.decimals = r->fmt.decimals;
  r->blinkVisible = true;
  return r;
}

void Destroy(HSDLWND hwnd, void *record) {
  auto *r = static_cast<InputNumRecord *>(record);
  SDL_RemoveWinTimer(hwnd, HMI_INPUT_TIMER_CARET);
  SDL_RemoveWinTimer(hwnd, HMI_INPUT_TIMER_BLINK);
  if (HMIGetSoftKeypadOwner() == hwnd) HMICloseSoftKeypad();
  delete r;
}

bool Disabled(const InputNumRecord *r) { return r->disAddr && GetRegisterIntValue(r->disAddr, r->disBit) != 0; }

// The register value, or 0 when it cannot be read.
double ReadValue(const InputNumRecord *r) {
  // The show register's current value selects the format used to read the main register.
  if (r->hasShow)
    return getRegisterValueBySFormat(r->desc.addr, r->desc.bit,
                                     static_cast<int>(GetRegisterIntValue(r->showAddr, r->showBit)));
  double v = 0;
  myGetRegisterValue(r->desc.addr, &v, &r->desc);
  return v;
}

// The display range of ratio code 7.
void RatioRange(const InputNumRecord *r, double *rmin, double *rmax) {
  *rmin = r->rmin;
  *rmax = r->rmax;
  // The ratio register holds two values converted to floats from its standard type; if either the
  // read or the conversion fails, the parameter range is kept.
  if (!r->ratioAddr) return;
  uint8_t raw[16] = {0};
  const int type = GetRegisterStandardType(r->ratioAddr);
  float f[2] = {0, 0};
  if (GetRegisterValue(r->ratioAddr, 2, raw, sizeof raw) > 0 && chardatachangetype(raw, f, type, 2) == 2) {
    *rmin = f[0];
    *rmax = f[1];
  }
}

double Shown(const InputNumRecord *r, double value) {
  double rmin, rmax;
  RatioRange(r, &rmin, &rmax);
  return HmiRatioToDisplay(r->ratio, value, r->fmt.decimals, r->pmin, r->pmax, rmin, rmax);
}

// showWarnStatus: where a shown value lies against the limits.
int WarnState(const InputNumRecord *r, double shown) {
  // Below is tested first, so it wins if both sides apply. A limit register counts only when its
  // converted value is above 0. For example, with no limit registers and pmax 100, a shown value
  // of 150 gives kWarnAbove.
  if (r->ratio == HMI_RATIO_SCRIPT) return kWarnNone;
  if (!r->minAddr) {
    if (shown < r->pmin) return kWarnBelow;
  } else {
    const double lim = convertReadValue(r->ratio, static_cast<int32_t>(GetRegisterIntValue(r->minAddr, r->minBit)));
    if (lim > 0 && shown < lim) return kWarnBelow;
  }
  if (!r->maxAddr) {
    if (shown > r->pmax) return kWarnAbove;
  } else {
    const double lim = convertReadValue(r->ratio, static_cast<int32_t>(GetRegisterIntValue(r->maxAddr, r->maxBit)));
    if (lim > 0 && lim < shown) return kWarnAbove;
  }
  return kWarnNone;
}

// writeInputValueToReg: the typed value to the register (or the script).
int WriteTyped(HSDLWND hwnd, InputNumRecord *r, double typed) {
  double rmin, rmax;
  RatioRange(r, &rmin, &rmax);
  // value is in register units and is what gets written; the script, by contrast, receives the
  // typed text.
  const double value = HmiRatioToRegister(r->ratio, typed, r->pmin, r->pmax, rmin, rmax);
  // The accepted range is in register units for the linear map (which maps
  // it onto the display range), in typed units otherwise.
  const double checked = r->ratio == HMI_RATIO_LINEAR ? value : typed;
  // The negated test also rejects NaN, since every comparison with NaN is false; a rejection
  // returns -1 and writes nothing.
  if (!(checked >= r->pmin && checked <= r->pmax)) return -1;
  HtmlElement *e = HmiWidgetElement(hwnd);
  if (getWidgetJavacriptFunction(e, "jsInput")) {
    char text[400];  // any double in %lf fits
    const int n = snprintf(text, sizeof text, "%lf", typed);
    if (n < 0 || static_cast<size_t>(n) >= sizeof text) return -1;
    return runWidgetStrParamJavascript(e, "jsInput", text);
  }
  // The write address "addw" wins over the main address, and the bit used matches whichever
  // address is chosen.
  const HmiAddress target = r->desc.waddr ? r->desc.waddr : r->desc.addr;
  if (r->hasShow) {
    const int format = static_cast<int>(GetRegisterIntValue(r->showAddr, r->showBit));
    return setRegisterValueBySFormat(target, r->desc.waddr ? r->desc.wbit : r->desc.bit, format, value);
  }
  return mySetRegisterValue(target, &r->desc, value);
}

// closeKeypad is false when focus is lost, so the keypad stays open in that case.
void EndEdit(HSDLWND hwnd, InputNumRecord *r, bool closeKeypad) {
  r->editing = false;
  r->caretShown = false;
  SDL_RemoveWinTimer(hwnd, HMI_INPUT_TIMER_CARET);
  if (closeKeypad) HMICloseSoftKeypad();
  SDL_InvalidateRect(hwnd, nullptr, TRUE);
}

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *e, void *record) {
  auto *r = static_cast<InputNumRecord *>(record);
  char text[HMI_NUM_BUFFER] = {0};
  int warn = kWarnNone;
  bool inRange = true;
  // Script mode shows the script's text. During an edit no register is read, so the warning state
  // is none and the text is in range.
  if (r->ratio == HMI_RATIO_SCRIPT && !r->editing) {
    // The buffer size travels in the pointer-typed argument.
    runWidgetResultJavascript(e, "method", r->buf, reinterpret_cast<void *>(static_cast<uintptr_t>(HMI_NUM_BUFFER)));
    r->buf[HMI_NUM_BUFFER - 1] = 0;
    snprintf(text, sizeof text, "%s", r->buf);
  } else if (!r->editing) {
    const double shown = Shown(r, ReadValue(r));
    warn = WarnState(r, shown);
    inRange = shown >= r->pmin && shown <= r->pmax;
    HmiNumFormatValue(&r->fmt, shown, text, sizeof text);
  }
  r->warn = warn;
  uint32_t colour = HtmlElementTextColor(e, 0) & 0xFFFFFF;
  if (warn != kWarnNone) {
    colour = warn == kWarnBelow ? r->belowColour : r->aboveColour;
    // A warning colour of 0 redraws the element background before the frame is drawn.
    if (colour == 0) HostDrawBackground(static_cast<uintptr_t>(hdc), e);
  }
  hmiinput::DrawFrame(hwnd, hdc, e, r->frame);
  // Each blink tick clears blinkArmed, so every paint during a warning re-arms a single timer;
  // once the warning clears, the timer is not re-armed.
  if (r->blink > 0 && warn != kWarnNone && !r->blinkArmed) {
    SDL_SetWinTimer(hwnd, HMI_INPUT_TIMER_BLINK, r->blink);
    r->blinkArmed = true;
  }
  if (warn == kWarnNone) r->blinkVisible = true;
  const char *show = text;
  int caret = -1;
  if (r->editing) {
    const double typed = HmiNumEntryParse(&r->fmt, r->buf);
    // A typed text outside pmin..pmax, or one that parses to NaN, is drawn in kEditOutOfRange.
    if (!(typed >= r->pmin && typed <= r->pmax)) colour = kEditOutOfRange;
    show = r->buf;
    caret = r->caretShown ? r->caret : -1;
  }
  std::string masked;
  if (r->passwd) {
    masked.assign(strlen(show), '*');
    show = masked.c_str();
  }
  // The text disappears only in the dark half of the blink, outside an edit, and only while the
  // value warns or is out of range.
  const bool drawText = r->editing || r->blinkVisible || (inRange && warn == kWarnNone);
  if (drawText) hmiinput::DrawInputText(hwnd, hdc, show, colour, r->textAlign, caret);
  DrawDisableIcon(hwnd, hdc, r->disAddr, r->disBit, nullptr, 0);
}

// A second press during an edit only moves the caret; it does not reseed the buffer.
void StartEdit(HSDLWND hwnd, InputNumRecord *r, SDL_WPARAM pos) {
  HtmlElement *e = HmiWidgetElement(hwnd);
  if (r->enable < 1 || Disabled(r) || !getWidgetSafeGroup(e, hwnd)) return;
  if (!r->editing) {
    // The edit starts from the value shown; a zero starts empty.
    char text[HMI_NUM_BUFFER] = {0};
    if (r->ratio != HMI_RATIO_SCRIPT) HmiNumFormatValue(&r->fmt, Shown(r, ReadValue(r)), text, sizeof text);
    // A formatted text that contains '*', or one that parses to 0, starts the edit empty.
    if (strchr(text, '*') || HmiNumEntryParse(&r->fmt, text) == 0) text[0] = 0;
    snprintf(r->buf, sizeof r->buf, "%s", text);
    r->editing = true;
  }
  // The caret goes to the character under the touch (passwords: one "*" each).
  int x = static_cast<int>((pos >> 16) & 0xFFFF), y = static_cast<int>(pos & 0xFFFF);
  SDL_ScreenToWindow(hwnd, &x, &y);
  const std::string shown = r->passwd ? std::string(strlen(r->buf), '*') : std::string(r->buf);
  r->caret = hmiinput::CaretFromX(hwnd, shown.c_str(), r->textAlign, x);
  HMIDisplaySoftKeypad(hwnd, r->kbid, r->keyboardAlign);
  SDL_InvalidateRect(hwnd, nullptr, TRUE);
}

void ShowCaret(HSDLWND hwnd, InputNumRecord *r) {
  if (!r->editing) return;
  r->caretShown = true;
  SDL_SetWinTimer(hwnd, HMI_INPUT_TIMER_CARET, HMI_INPUT_CARET_MS);
  SDL_InvalidateRect(hwnd, nullptr, TRUE);
}

void OnChar(HSDLWND hwnd, InputNumRecord *r, SDL_WPARAM wp) {
  // The length is bounded by the buffer size minus one, so it stays within buf.
  const int len = static_cast<int>(strnlen(r->buf, sizeof r->buf - 1));
  if (r->caret > len) r->caret = len;
  switch (wp) {
    case HMI_KEY_ESCAPE:
      EndEdit(hwnd, r, true);
      return;
    case HMI_KEY_ENTER:
      // Escape and Enter act even outside an edit, and Enter still closes the keypad then.
      if (r->enable < 1) return;
      if (r->editing) {
        r->editing = false;
        // An empty buffer writes nothing. A value that WriteTyped rejects is dropped, and the edit
        // still ends.
        if (r->buf[0]) WriteTyped(hwnd, r, HmiNumEntryParse(&r->fmt, r->buf));
      }
      EndEdit(hwnd, r, true);
      return;
    default:
      break;
  }
  if (!r->editing) return;
  if (wp == HMI_KEY_CLEAR) {
    r->buf[0] = 0;
    r->caret = 0;
  } else if (wp == 8) {
    const int from = hmiinput::PrevChar(r->buf, r->caret);
    memmove(r->buf + from, r->buf + r->caret, static_cast<size_t>(len - r->caret + 1));
    r->caret = from;
  } else if (wp == 127) {
    const int to = hmiinput::NextChar(r->buf, r->caret);
    memmove(r->buf + r->caret, r->buf + to, static_cast<size_t>(len - to + 1));
  } else {
    char utf8[16] = {0};
    if (_SDPARAMToUTF8(utf8, static_cast<unsigned>(wp), 0) <= 0) return;
    const unsigned char c = static_cast<unsigned char>(utf8[0]);
    // HmiNumEntryAccepts sees the buffer, the caret and the first UTF-8 byte, and decides whether
    // that one byte may go in.
    if (!HmiNumEntryAccepts(&r->fmt, r->buf, r->caret, c)) return;
    memmove(r->buf + r->caret + 1, r->buf + r->caret, static_cast<size_t>(len - r->caret + 1));
    r->buf[r->caret++] = static_cast<char>(c);
  }
  SDL_InvalidateRect(hwnd, nullptr, TRUE);
}

// Returns non-zero for any address this widget reads or writes. Optional addresses count only when
// set, and the list must match kInputNumFollowed.
int IsBound(void *record, HtmlElement * /*element*/, HmiAddress addr) {
  auto *r = static_cast<InputNumRecord *>(record);
  return addr == r->desc.addr || (r->desc.waddr && addr == r->desc.waddr) || (r->disAddr && addr == r->disAddr) ||
         (r->minAddr && addr == r->minAddr) || (r->maxAddr && addr == r->maxAddr) ||
         (r->showAddr && addr == r->showAddr) || (r->ratioAddr && addr == r->ratioAddr);
}

SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM /*lp*/, void *record) {
  auto *r = static_cast<InputNumRecord *>(record);
  switch (msgid) {
    case SDL_MSG_MOUSE_LDOWN:
      StartEdit(hwnd, r, wp);
      return 0;
    case SDL_MSG_MOUSE_LEFTUP:
      // Releasing the press shows the caret unless the widget is disabled.
      if (!Disabled(r)) ShowCaret(hwnd, r);
      return 0;
    case SDL_MSG_SETFOCUS:
      ShowCaret(hwnd, r);
      SDL_NotifyParent(hwnd, SDL_GetDlgCtrlID(hwnd), HMI_INPUT_NOTIFY_FOCUS);
      return 0;
    case SDL_MSG_KILLFOCUS:
      if (r->editing) EndEdit(hwnd, r, false);
      SDL_NotifyParent(hwnd, SDL_GetDlgCtrlID(hwnd), HMI_INPUT_NOTIFY_BLUR);
      return 0;
    case SDL_MSG_MOUSE_LEAVE:
      if (r->editing) EndEdit(hwnd, r, true);
      return 0;
    case SDL_MSG_WANTKEY:
      return HMI_INPUT_WANTKEY;
    case SDL_MSG_CHAR:
      OnChar(hwnd, r, wp);
      return 0;
    case SDL_MSG_KEY_DOWN:
      if (r->editing && (wp == HMI_KEY_LEFT || wp == HMI_KEY_RIGHT)) {
        r->caret = wp == HMI_KEY_LEFT ? hmiinput::PrevChar(r->buf, r->caret) : hmiinput::NextChar(r->buf, r->caret);
        SDL_InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case SDL_MSG_TIMER:
      if (wp == HMI_INPUT_TIMER_CARET) {
        // The caret timer is not re-armed outside an edit, so it stops once an edit ends.
        if (!r->editing) return 0;
        r->caretShown = !r->caretShown;
        SDL_SetWinTimer(hwnd, HMI_INPUT_TIMER_CARET, HMI_INPUT_CARET_MS);
      } else if (wp == HMI_INPUT_TIMER_BLINK) {
        // Clearing blinkArmed lets the next paint arm the blink timer again while the warning
        // lasts.
        r->blinkArmed = false;
        r->blinkVisible = !r->blinkVisible;
      } else {
        return -2;
      }
      SDL_InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    default:
      return -2;
  }
}

// This class supplies IsBound, so address changes from the widget address map reach it.
const HmiWidgetOps kOps = {Create, Destroy, Paint, IsBound, Message};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT HmiInputNumControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterHmiInputNumControl(void) {
  return RegisterHmiWidgetClass(HMI_INPUTNUM_CLASS, HmiInputNumControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int HmiInputNumControlCleanup(void) { return SDL_UnRegisterWindow(HMI_INPUTNUM_CLASS); }

// Keep in step with IsBound: the map delivers changes of these addresses.
extern const HmiFollowedParam kInputNumFollowed[] = {{"addw", 1, nullptr},    {"dis_addr", 1, nullptr},
                                                    {"minaddr", 1, nullptr}, {"maxaddr", 1, nullptr},
                                                    {"showaddr", 1, nullptr}, {"ratio_addr", 1, nullptr},
                                                    {nullptr, 0, nullptr}};
