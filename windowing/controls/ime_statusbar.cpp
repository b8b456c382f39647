// "StatusBar": the input-method bar. Four tap-to-advance "playgif" icons
// (method, full-width characters, full-width punctuation, soft keyboard), a
// prompt line, a progress bar and the floating soft keyboard. While Hanzi
// input is on the bar is the process's input-method window: characters come
// to it, go through its engine and the result goes to the target.
//
// Owns its record (additional data 2) and its engine; the child controls
// belong to the window tree. Without the "playgif" class the bar works
// without icons (the method is then switched by messages only).
#include <new>
#include <string>

#include "runtime/platform/seams.h"
#include "windowing/controls/control_internal.h"
#include "windowing/controls/control_pixel.h"
#include "windowing/controls/ime_target_internal.h"
#include "windowing/controls/sdl_gif.h"
#include "windowing/controls/sdl_scrollbar.h"
#include "windowing/sdl_msgqueue.h"

namespace {

// Control IDs of the children; tap notifications carry them in the high word of wp.
constexpr int kIdMethod = 1001, kIdFull = 1002, kIdPunc = 1003, kIdPrompt = 1004, kIdProgress = 1005,
              kIdKeyboard = 1006, kIdSoftIcon = 1007, kIdInfo = 0xFF01;
constexpr int kIconSize = 16;
constexpr unsigned kModLeftCtrl = 0x0040;  // SDL 1.2 KMOD_LCTRL
// When the bar has this style, an "ebstatic" bitmap is placed at the left and everything after it
// moves right by kIconSize.
constexpr DWORD kStyleInfoIcon = 0x0002;

// Turned into full paths with panel::RootedPath when the icons are created, in the order of
// kIconIds.
const char *const kIconFiles[4] = {"/usr/share/VID_AR/ime/method.gif", "/usr/share/VID_AR/ime/full.gif",
                                   "/usr/share/VID_AR/ime/punc.gif", "/usr/share/VID_AR/ime/softkbd.gif"};
const int kIconIds[4] = {kIdMethod, kIdFull, kIdPunc, kIdSoftIcon};

struct StatusBarData {
  // Declared before engine, which is built with its address, so it is constructed first and
  // destroyed last.
  fenestra::ime::TargetOutput output;
  fenestra::ime::HzEngine engine{&output};
  bool opened = false;
  HSDLWND himemethod = 0, himefull = 0, himepunc = 0, himesoft = 0;
  HSDLWND hprogressbar = 0, hstatustext = 0, hSoftKeyBoard = 0;
  // Number of methods cycled by Ctrl+Shift; index 1 loads the pinyin table and every other index
  // loads wubi.
  int nImeNumber = 2;
  int iImeIndex = 0;
  // Kept in the record because the path strings passed to "playgif" must outlive the create call.
  std::string iconPaths[4];
};

StatusBarData *Rec(HSDLWND hwnd) { return static_cast<StatusBarData *>(SDL_GetWindowAdditionalData2(hwnd)); }

// The engine's prompt is GB text; _SDLT converts it into a 1024-byte UTF-8 buffer for the caption;
// while closed the prompt is emptied.
void RefreshPrompt(HSDLWND hwnd, StatusBarData *r) {
  if (!r->hstatustext) return;
  char utf8[1024];
  const std::string gb = r->opened ? r->engine.Prompt(false) : std::string();
  _SDLT(utf8, sizeof utf8, gb.c_str());
  SDL_SetWindowCaption(r->hstatustext, utf8);
  SDL_InvalidateRect(r->hstatustext, nullptr, TRUE);
  (void)hwnd;
}

void LoadMethod(StatusBarData *r, int index) {
  r->iImeIndex = index;
  r->engine.SetTable(fenestra::ime::LoadRootedTable(index == 1 ? SDL_IME_PINYIN_TABLE : SDL_IME_WUBI_TABLE));
}

void OnCreate(HSDLWND hwnd, StatusBarData *r) {
  SDL_Rect rc{};
  SDL_GetClientRect(hwnd, &rc);
  int x = rc.x;
  // Icons start 2 pixels in and sit kIconSize + 2 apart, so the fourth is at x + 56.
  if (SDL_GetWindowStyle(hwnd) & kStyleInfoIcon) {
    SDL_Rect ir{static_cast<Sint16>(x), static_cast<Sint16>(rc.y + 2), kIconSize, kIconSize};
    SDL_CreateControl("ebstatic", "", SDL_WS_VISIBLE | SDL_SS_BITMAP, 0, hwnd, kIdInfo, &ir,
                      SDL_GetWindowAdditionalData(hwnd));
    x += kIconSize;
  }
  HSDLWND *slots[4] = {&r->himemethod, &r->himefull, &r->himepunc, &r->himesoft};
  for (int i = 0; i < 4; ++i) {
    r->iconPaths[i] = panel::RootedPath(kIconFiles[i]);
    PLAYGIFDATA gif{SDL_PLAYGIF_FILE, static_cast<int>(r->iconPaths[i].size()), r->iconPaths[i].c_str()};
    SDL_Rect ir{static_cast<Sint16>(x + 2 + i * (kIconSize + 2)), static_cast<Sint16>(rc.y + 2), kIconSize, kIconSize};
    *slots[i] = SDL_CreateControl("playgif", "", SDL_WS_VISIBLE | SDL_GIFS_TAPSTEP, 0, hwnd, kIconIds[i], &ir, &gif);
    if (*slots[i]) SDL_SetWindowBKColor(*slots[i], fenestra::MakeColorRGB(0xD8, 0xE9, 0xEC));
  }
  // The prompt starts at x + 80 and leaves room on the right; with rc.w 400 it is 214 wide, and
  // below 186 it is 0.
  const int promptW = rc.w - 186 > 0 ? rc.w - 186 : 0;
  SDL_Rect pr{static_cast<Sint16>(x + 80), static_cast<Sint16>(rc.y), static_cast<Uint16>(promptW), 20};
  r->hstatustext = SDL_CreateControl("ebstatic", "", SDL_WS_VISIBLE, 0, hwnd, kIdPrompt, &pr, nullptr);
  SDL_Rect gr{static_cast<Sint16>(rc.x + rc.w - 100), static_cast<Sint16>(rc.y + 2), 100, 16};
  // Right-aligned and created without SDL_WS_VISIBLE; progress messages show it later.
  r->hprogressbar = SDL_CreateControl("ebprogressbar", "", 0, 0, hwnd, kIdProgress, &gr, nullptr);
  if (r->hprogressbar) SDL_SendMessage(r->hprogressbar, SDL_PBM_SETSTEP, 10, 0);
  int sx = 0, sy = 0;
  SDL_WindowToScreen(hwnd, &sx, &sy);
  // Screen coordinates: 216 to the right of the bar's origin and 156 above it.
  SDL_Rect kr{static_cast<Sint16>(sx + 216), static_cast<Sint16>(sy - 156), SDL_SOFTKBD_WIDTH, SDL_SOFTKBD_HEIGHT};
  r->hSoftKeyBoard =
      SDL_CreateCtrlWindow(SDL_SOFTKEYBOARD_CLASS, "", SDL_WS_TOPMOST, 0, hwnd, kIdKeyboard, &kr, nullptr);
  // The bar starts closed with method 0 loaded; Hanzi input starts once the method icon is tapped.
  r->opened = false;
  LoadMethod(r, 0);
}

void OnIconTap(HSDLWND hwnd, StatusBarData *r, int id, HSDLWND icon) {
  // Reads the frame the icon has after the tap; this frame is the new state.
  const SDL_LRESULT frame = SDL_SendMessage(icon, SDL_GIFM_GETFRAMEINDEX, 0, 0);
  switch (id) {
    case kIdMethod:
      // Any frame above 0 opens Hanzi input and makes this window the process's input-method
      // window.
      if (frame > 0) {
        r->opened = true;
        r->engine.hanzi = true;
        SDL_RegisterIMEWindow(hwnd);
      } else {
        r->opened = false;
        r->engine.hanzi = false;
        SDL_UnRegisterIMEWindow(hwnd);
      }
      break;
    case kIdFull: r->engine.fullChar = frame == 1; break;
    case kIdPunc: r->engine.fullPunc = frame == 1; break;
    case kIdSoftIcon:
      // Frame 1 passes 1 to SDL_ShowWindow and any other frame passes 2.
      if (r->hSoftKeyBoard) SDL_ShowWindow(r->hSoftKeyBoard, frame == 1 ? 1 : 2);
      break;
    // Unknown IDs return without touching the composition.
    default: return;
  }
  // Every mode change drops the uncommitted keys.
  r->engine.ClearComposition();
  RefreshPrompt(hwnd, r);
}

bool ForTarget(const StatusBarData *r, SDL_WPARAM key) {
  // Enter, Tab and key codes above 282 always reach the target; other keys only reach it while the
  // bar is closed or Hanzi input is off.
  return key == 13 || key == 9 || key > 282 || !r->opened || !r->engine.hanzi;
}

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT StatusBarProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  StatusBarData *r = Rec(hwnd);
  // Without a record, only SDL_MSG_CREATE is handled here.
  if (!r && msgid != SDL_MSG_CREATE) return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
  switch (msgid) {
    case SDL_MSG_CREATE: {
      auto *rec = new (std::nothrow) StatusBarData;
      // Returning -1 reports the failed allocation; no record is attached.
      if (!rec) return -1;
      SDL_SetWindowAdditionalData2(hwnd, rec);
      OnCreate(hwnd, rec);
      return 0;
    }
    case SDL_MSG_DESTROY:
      // Unregisters before freeing, then clears the pointer so later messages see no record and go
      // to the default procedure.
      SDL_UnRegisterIMEWindow(hwnd);
      delete r;
      SDL_SetWindowAdditionalData2(hwnd, nullptr);
      break;
    case SDL_MSG_WANTKEY:
      return 0;
    case SDL_MSG_NOTIFY:
      // The low word of wp is the notification code and the high word the control ID, which also
      // finds the icon window.
      if ((wp & 0xFFFF) == SDL_GIFN_TAPPED)
        OnIconTap(hwnd, r, static_cast<int>(wp >> 16), SDL_GetWindowByCtrlID(hwnd, static_cast<int>(wp >> 16)));
      return 0;
    case SDL_MSG_KEY_DOWN:
    case SDL_MSG_KEY_UP: {
      // Releasing left Shift with left Ctrl held cycles the methods: with 2, index 0 becomes 1 and
      // 1 becomes 0.
      if (msgid == SDL_MSG_KEY_UP && wp == SDL_KEY_LSHIFT && (lp & kModLeftCtrl)) {
        LoadMethod(r, (r->iImeIndex + 1) % r->nImeNumber);
        RefreshPrompt(hwnd, r);
        return 0;
      }
      // Passed on as they came: a press stays a press.
      const HSDLWND target = SDL_GetIMETarget();
      if (target && ForTarget(r, wp)) SDL_SendMessage(target, msgid, wp, lp);
      return 0;
    }
    case SDL_MSG_CHAR: {
      const HSDLWND target = SDL_GetIMETarget();
      // Characters above 0xFF, Tab, LF and CR skip the engine, and so does everything while the
      // bar is closed; the engine writes its results to the target.
      if (wp > 0xFF || wp == 9 || wp == 10 || wp == 13 || !r->opened) {
        if (target) SDL_SendMessage(target, SDL_MSG_CHAR, wp, lp);
        return 0;
      }
      r->engine.Filter(static_cast<unsigned char>(wp));
      RefreshPrompt(hwnd, r);
      return 0;
    }
    case SDL_MSG_IME_SETTARGET:
      // A target equal to the bar is ignored.
      if (static_cast<HSDLWND>(wp) != hwnd) fenestra::ime::SetTarget(static_cast<HSDLWND>(wp));
      return 0;
    case SDL_MSG_IME_SETMETHOD:
      // lp is taken as a table path; a load that fails leaves the engine without a table, which
      // passes characters through.
      r->engine.SetTable(fenestra::ime::LoadRootedTable(reinterpret_cast<const char *>(lp)));
      RefreshPrompt(hwnd, r);
      return 0;
    case SDL_STATUSBAR_SETPROMPT:
      if (r->hstatustext) {
        // The caption is set from lp as given, without the GB conversion RefreshPrompt uses.
        SDL_SetWindowCaption(r->hstatustext, lp ? reinterpret_cast<const char *>(lp) : "");
        SDL_InvalidateRect(r->hstatustext, nullptr, TRUE);
      }
      return 0;
    case SDL_STATUSBAR_SHOWPROGRESS:
      // lp 1 shows the bar and any other value hides it.
      if (r->hprogressbar) SDL_ShowWindow(r->hprogressbar, lp == 1 ? 1 : 2);
      return 0;
    default:
      // Progress-bar messages are forwarded and return the bar's result, or -1 without a bar; the
      // position and step messages show it first.
      if (msgid >= SDL_PBM_SETRANGE && msgid <= SDL_PBM_GETRANGE) {
        if (!r->hprogressbar) return -1;
        if (msgid >= SDL_PBM_SETPOS && msgid <= SDL_PBM_STEPIT) SDL_ShowWindow(r->hprogressbar, 1);
        return SDL_SendMessage(r->hprogressbar, msgid, wp, lp);
      }
      break;
  }
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
}
