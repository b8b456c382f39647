/*
 * Supplies the headless window classes behind NotifyTest. Widget windows append each message other
 * than housekeeping ones to the shared Log(). The page window answers MSG_HMI_GETVIEW with its
 * child at DIALOG_VIEW_CTRL_ID. MakePage builds the page-view-widgets tree that HmiMessageHook
 * searches, and Drain calls the hook repeatedly. SetUp and TearDown register and unregister both
 * classes around each test and free the address map, so each test must load its own map.
 */
#include "tests/notify/notify_fixture.h"

namespace notifytest {

const char *const kWidgetClass = "NotifyTestWidget";
const char *const kViewClass = DIALOG_VIEW_CLASS;

// A function-local static, so the log exists at first use from any file.
std::vector<Got> &Log() {
  static std::vector<Got> log;
  return log;
}

namespace {

// Messages from creating, painting, moving and destroying are not logged, so tests compare just
// the hook and key messages they drive.
SDL_LRESULT WidgetProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  switch (msgid) {
    case SDL_MSG_PAINT:
    case SDL_MSG_ERASEBKGND:
    case SDL_MSG_INIT:
    case SDL_MSG_CREATE:
    case SDL_MSG_MOVE:
    case SDL_MSG_DESTROY:
    case SDL_MSG_CLOSE:
      break;
    default:
      Log().push_back(Got{static_cast<uint32_t>(SDL_GetDlgCtrlID(hwnd)), msgid, wp, lp});
  }
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
}

SDL_LRESULT ViewProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
}

SDL_LRESULT PageProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  if (msgid == MSG_HMI_GETVIEW) {
    *reinterpret_cast<HSDLWND *>(wp) = SDL_GetWindowByCtrlID(hwnd, DIALOG_VIEW_CTRL_ID);
    return 0;
  }
  return SDL_DefaultMainProc(hwnd, msgid, wp, lp);
}

}  // namespace

void NotifyTest::SetUp() {
  Log().clear();
  ASSERT_EQ(0, SDL_InitDC());
  SDLWNDCLASS cls{};
  cls.spClassName = kWidgetClass;
  cls.proc = WidgetProc;
  ASSERT_EQ(1, SDL_RegisterWindowClass(&cls));
  cls.spClassName = kViewClass;
  cls.proc = ViewProc;
  ASSERT_EQ(1, SDL_RegisterWindowClass(&cls));
  // Freed so that a map loaded by an earlier test is not carried over.
  FreeWidgetAddrMap();
}

void NotifyTest::TearDown() {
  // Checked first because a test may already have destroyed the page.
  if (page_ && SDL_CheckHandleValidate(page_)) SDL_DestoryWindow(page_);
  CheckDestoryList();
  FreeWidgetAddrMap();
  SDL_UnRegisterWindow(kWidgetClass);
  SDL_UnRegisterWindow(kViewClass);
  SDL_UnInitDC();
  Log().clear();
}

// The widgets are 10 by 10 and 12 px apart, each with its control id. Without a view they hang
// directly under the page, which the hook cannot find.
HSDLWND NotifyTest::MakePage(const std::vector<uint32_t> &ctrlIds, bool withView) {
  SDL_Rect rc{0, 0, 320, 240};
  page_ = SDL_CreateMainWindow("page", PageProc, SDL_WS_VISIBLE, 0, &rc, nullptr);
  EXPECT_NE(0u, page_);
  HSDLWND parent = page_;
  if (withView) {
    view_ = SDL_CreateControl(kViewClass, "", SDL_WS_VISIBLE, 0, page_, DIALOG_VIEW_CTRL_ID, &rc, nullptr);
    EXPECT_NE(0u, view_);
    parent = view_;
  }
  int x = 0;
  for (uint32_t id : ctrlIds) {
    SDL_Rect w{static_cast<Sint16>(x), 0, 10, 10};
    EXPECT_NE(0u, SDL_CreateControl(kWidgetClass, "", SDL_WS_VISIBLE, 0, parent, static_cast<int>(id), &w, nullptr));
    x += 12;
  }
  return page_;
}

HSDLWND NotifyTest::Widget(uint32_t ctrlId) const {
  return SDL_GetWindowByCtrlID(view_ ? view_ : page_, static_cast<int>(ctrlId));
}

// limit stops a hook that keeps answering 1 after 100 messages. msg is reset each turn so that no
// field from the previous message is read again.
std::vector<Got> NotifyTest::Drain(HSDLWND loopWindow, int limit) {
  std::vector<Got> out;
  SDL_MSG msg{};
  while (limit-- > 0 && HmiMessageHook(loopWindow, &msg) == 1) {
    out.push_back(Got{static_cast<uint32_t>(SDL_GetDlgCtrlID(msg.owner)), msg.msgid, msg.wp, msg.lp});
    msg = SDL_MSG{};
  }
  return out;
}

}  // namespace notifytest
