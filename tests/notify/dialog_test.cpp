// Page dialogs.
//   1. The stack alone: one to five pushes and pops; the fifth push is
//      refused and the four levels come back in order.
//   2. displayDialog nested one to five deep through real modal loops: each
//      dialog's page view opens the next and then asks its own dialog to
//      close; the fifth is refused, every level restores page and notify
//      window, and the dialog state registers end at 0.
//   3. A dialog already shown is refused; a page without a rectangle too.
#include <algorithm>

#include "runtime/panelcore.h"
#include "tests/lifecycle/project_builder.h"
#include "tests/notify/notify_fixture.h"

namespace notifytest {
namespace {

// pushNotifyWindow stores a window and a page and returns the new depth. Once DIALOG_STACK_DEPTH
// levels are stored it returns -1. popNotifyWindow hands the stored pair back in reverse order,
// reinstating the page and the notify window.
TEST(DialogStack, OneToFivePushesAndPops) {
  for (int pushes = 1; pushes <= 5; ++pushes) {
    // Reset for each round, so that a round does not see the page left by the previous round's
    // last pop.
    SetCurrentHMIPage(100);
    for (int i = 0; i < pushes; ++i) {
      const int r = pushNotifyWindow(static_cast<HSDLWND>(0x1000 + i), 10 + i);
      EXPECT_EQ(i < DIALOG_STACK_DEPTH ? i + 1 : -1, r) << pushes << " pushes, push " << i + 1;
    }
    // The refused pushes add no level. With five pushes on the four-level stack, four are kept and
    // g_dialogIndex is 4.
    const int kept = std::min(pushes, DIALOG_STACK_DEPTH);
    EXPECT_EQ(kept, g_dialogIndex);
    for (int i = kept - 1; i >= 0; --i) {
      EXPECT_EQ(static_cast<HSDLWND>(0x1000 + i), popNotifyWindow());
      EXPECT_EQ(10 + i, GetCurrentHMIPage());
      EXPECT_EQ(static_cast<HSDLWND>(0x1000 + i), g_hmiNotifyWindow);
    }
    // Popping an empty stack returns 0 and leaves the index at 0 instead of going negative.
    EXPECT_EQ(0u, popNotifyWindow()) << "empty stack";
    EXPECT_EQ(0, g_dialogIndex);
  }
}

// What each dialog's page view saw when it came up.
struct Seen {
  int page;
  int depth;
  int state;
  bool notifyIsDialog;
  int nestedResult;
};
// These are globals because ViewProc is a plain procedure pointer. g_wantDepth sets how many
// levels to open. kOpen is a private message.
std::vector<Seen> g_seen;
int g_wantDepth = 0;
constexpr int kOpen = SDL_MSG_WINDOWEVENT_BASE + 77;

// At create, the view only posts kOpen, so the real work runs later from the dialog's own modal
// loop. On kOpen the view records a Seen entry and, while more levels are wanted, opens the next
// page from inside this loop. The first level also tries to reopen its own page. The view then
// sets its own state register to DIALOG_STATE_CLOSE, which ends its dialog.
SDL_LRESULT ViewProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  if (msgid == SDL_MSG_CREATE) {
    SDL_PostMessage(hwnd, kOpen, 0, 0);
    return 0;
  }
  if (msgid == kOpen) {
    const int page = GetCurrentHMIPage();
    Seen s{page, g_dialogIndex, GetLocal3X16Register(DIALOG_STATE_BASE + page),
           g_hmiNotifyWindow == SDL_GetWndParent(hwnd), 0};
    // The entry is kept as an index rather than a reference, because the nested levels push into
    // g_seen and may move its storage.
    const size_t slot = g_seen.size();
    g_seen.push_back(s);
    if (static_cast<int>(slot) + 1 < g_wantDepth) g_seen[slot].nestedResult = displayDialog(page + 1);
    // min keeps a refusal. At depth 1, nestedResult starts at 0 and min(0, -1) gives -1.
    if (static_cast<int>(slot) == 0) g_seen[slot].nestedResult = std::min(g_seen[slot].nestedResult, displayDialog(page));
    EXPECT_EQ(page, GetCurrentHMIPage()) << "the nested dialog restored its parent's page";
    SetLocal3X16Register(DIALOG_STATE_BASE + page, DIALOG_STATE_CLOSE);
    return 0;
  }
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
}

// Pages 2 to 6 have rectangles and page 7 has none. Registering ViewProc under DIALOG_VIEW_CLASS
// makes every view that displayDialog creates run it. kMainView is a made-up handle that must be
// back in place after every dialog.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    paneltest::IndexBuilder()
        .Pages({{1, "/var/setting/hmi/p1.html", "0,0,800,480", "main", 0},
                {2, "/var/setting/hmi/p2.html", "10,10,300,200", "d2", 0},
                {3, "/var/setting/hmi/p3.html", "20,20,300,200", "d3", 0},
                {4, "/var/setting/hmi/p4.html", "30,30,300,200", "d4", 0},
                {5, "/var/setting/hmi/p5.html", "40,40,300,200", "d5", 0},
                {6, "/var/setting/hmi/p6.html", "50,50,300,200", "d6", 0},
                {7, "/var/setting/hmi/p7.html", nullptr, "norect", 0}},
               7)
        .WriteTo(root_);
    ASSERT_EQ(0, PanelcoreInit());
    ASSERT_EQ(0, SDL_InitDC());
    SDLWNDCLASS cls{};
    cls.spClassName = DIALOG_VIEW_CLASS;
    cls.proc = ViewProc;
    ASSERT_EQ(1, SDL_RegisterWindowClass(&cls));
    SetCurrentHMIPage(1);
    g_hmiNotifyWindow = kMainView;
    g_seen.clear();
  }
  void TearDown() override {
    CheckDestoryList();
    SDL_UnRegisterWindow(DIALOG_VIEW_CLASS);
    SDL_UnInitDC();
    PanelcoreCleanUp();
  }
  static constexpr HSDLWND kMainView = 0x7777;
  paneltest::TempRoot root_;
};

// For each depth, displayDialog(2) returns 0 and level i shows page 2+i at stack depth i+1. At
// depth 5 the fourth level's call for page 6 returns -1. Afterwards page 1, kMainView, index 0 and
// zero state registers are all back.
TEST_F(DialogTest, NestedOneToFiveDeep) {
  for (int depth = 1; depth <= 5; ++depth) {
    g_seen.clear();
    g_wantDepth = depth;
    EXPECT_EQ(0, displayDialog(2)) << "depth " << depth;
    const int shown = std::min(depth, DIALOG_STACK_DEPTH);
    ASSERT_EQ(static_cast<size_t>(shown), g_seen.size()) << "depth " << depth;
    for (int i = 0; i < shown; ++i) {
      EXPECT_EQ(2 + i, g_seen[i].page);
      EXPECT_EQ(i + 1, g_seen[i].depth);
      EXPECT_EQ(DIALOG_STATE_SHOWN, g_seen[i].state);
      EXPECT_TRUE(g_seen[i].notifyIsDialog);
    }
    if (depth > DIALOG_STACK_DEPTH) {
      EXPECT_EQ(-1, g_seen[DIALOG_STACK_DEPTH - 1].nestedResult) << "fifth refused";
    }
    EXPECT_EQ(-1, g_seen[0].nestedResult < 0 ? -1 : 0) << "a shown dialog cannot be shown again";
    EXPECT_EQ(1, GetCurrentHMIPage());
    EXPECT_EQ(kMainView, g_hmiNotifyWindow);
    EXPECT_EQ(0, g_dialogIndex);
    for (int p = 2; p <= 6; ++p) EXPECT_EQ(0, GetLocal3X16Register(DIALOG_STATE_BASE + p)) << "page " << p;
  }
}

// A "dialog:N" page command opens page N as a dialog and returns after it closes, with page 1
// current again. A page without a rectangle gives -1.
TEST_F(DialogTest, PageCommandsOpenDialogs) {
  g_wantDepth = 1;
  EXPECT_EQ(0, runGestureJavascriptFunction("dialog:3"));
  ASSERT_EQ(1u, g_seen.size());
  EXPECT_EQ(3, g_seen[0].page);
  EXPECT_EQ(1, GetCurrentHMIPage());
  EXPECT_EQ(-1, runGestureJavascriptFunction("dialog:7")) << "no rectangle";
}

// An already shown page, a page without a rectangle, a number without a state register and a
// negative number are each refused before any view is created, so g_seen stays empty.
TEST_F(DialogTest, RefusalsChangeNothing) {
  SetLocal3X16Register(DIALOG_STATE_BASE + 3, DIALOG_STATE_SHOWN);
  EXPECT_EQ(-1, displayDialog(3)) << "already shown";
  EXPECT_EQ(-1, displayDialog(7)) << "no rectangle";
  EXPECT_EQ(-1, displayDialog(99999)) << "no state register";
  EXPECT_EQ(-1, displayDialog(-2));
  EXPECT_TRUE(g_seen.empty());
  EXPECT_EQ(1, GetCurrentHMIPage());
  EXPECT_EQ(0, g_dialogIndex);
}

// The window's creation data carries page number 4, and htmldialogcheck reads register
// DIALOG_STATE_BASE+4. The values 143, 254 and 51 give 1, and 0, 168 and 52 give -1.
TEST_F(DialogTest, CloseCheckReadsTheDialogsStateRegister) {
  for (int v : {0, 168, 143, 254, 51, 52}) {
    SetLocal3X16Register(DIALOG_STATE_BASE + 4, v);
    SDL_Rect rc{0, 0, 10, 10};
    HSDLWND w = SDL_CreateMainWindow("x", SDL_DefaultMainProc, 0, 0, &rc, reinterpret_cast<void *>(4));
    EXPECT_EQ(v == 143 || v == 254 || v == 51 ? 1 : -1, htmldialogcheck(w)) << v;
    SDL_DestoryWindow(w);
  }
}

}  // namespace
}  // namespace notifytest
