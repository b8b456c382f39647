// "ebcombox": drop-down placement at the screen edges, choosing items, the
// edit driving the list, the drop-down closing when the focus leaves the
// combo (by taps through the event loop and by SDL_SetFocus), and the
// simple type.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/controls/control_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/font_root.h"
#include "windowing/controls/sdl_edit.h"
#include "windowing/controls/sdl_listbox.h"
#include "windowing/sdl_font.h"

namespace {

using controltest::CodesFrom;

constexpr int kId = 50;

class ComboTest : public ::testing::Test, public controltest::ScreenFixture {
 protected:
  void Start(int screenH = 240) {
    std::string why;
    ASSERT_TRUE(paneltest::InstallFonts(root_, &why)) << why;
    StartScreen(32, 320, screenH);
    ASSERT_EQ(0, SDL_InitFont());
    ASSERT_EQ(0, SDL_LoadFontFamily(SDL_FTTF, 1, "wqy", paneltest::kCjkFontPath));
  }
  void TearDown() override {
    StopScreen();
    SDL_UnInitFont();
  }
  HSDLWND Combo(DWORD type, int y, int h = 30) {
    HSDLWND c = Make("ebcombox", "", type | SDL_CBS_NOTIFY, kId, 20, y, 150, h);
    for (const char *t : {"alpha", "bravo", "charlie", "delta"})
      SDL_SendMessage(c, SDL_CB_ADDSTRING, 0, reinterpret_cast<SDL_LPARAM>(t));
    return c;
  }
  static EBCOMBOXDATA *Data(HSDLWND c) { return static_cast<EBCOMBOXDATA *>(SDL_GetWindowAdditionalData2(c)); }
  static std::string EditText(HSDLWND c) {
    const char *t = reinterpret_cast<const char *>(SDL_SendMessage(c, SDL_MSG_GETTEXT, 0, 0));
    return t ? t : "<null>";
  }
  // A tap through the event loop (so the tapped window takes the focus).
  // Taps closer together than the double-click time make a double tap.
  void Tap(int x, int y) {
    for (Uint8 type : {Uint8(SDL_MOUSEBUTTONDOWN), Uint8(SDL_MOUSEBUTTONUP)}) {
      SDL_Event ev{};
      ev.type = type;
      ev.button.type = type;
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      ev.button.x = static_cast<Uint16>(x);
      ev.button.y = static_cast<Uint16>(y);
      ASSERT_EQ(0, SDL_PushEvent(&ev));
    }
    RunUntilIdle();
  }
  void TapWindow(HSDLWND w, int dx = 4, int dy = 4) {
    int x = 0, y = 0;
    SDL_WindowToScreen(w, &x, &y);
    Tap(x + dx, y + dy);
  }
  // A tap on item i of the open drop-down list.
  void TapItem(HSDLWND combo, int i) {
    HSDLWND list = Data(combo)->hlist;
    SDL_Rect item{};
    SDL_SendMessage(list, SDL_LB_GETITEMRECT, static_cast<SDL_WPARAM>(i), reinterpret_cast<SDL_LPARAM>(&item));
    ASSERT_GT(item.h, 0);
    TapWindow(list, item.x + 10, item.y + item.h / 2);
  }
  // Types text into the combo's edit: the drop-down opens on the first
  // matching item and the edit keeps the focus.
  void TypeInto(HSDLWND combo, const char *text) {
    SDL_SetFocus(Data(combo)->hedit);
    RunUntilIdle();
    for (const char *c = text; *c; ++c)
      SDL_SendMessage(Data(combo)->hedit, SDL_MSG_CHAR, static_cast<SDL_WPARAM>(*c), 0);
    RunUntilIdle();
  }
  void PressButton(HSDLWND c) {
    HSDLWND b = Data(c)->hbuttom;
    int x = 0, y = 0;
    SDL_WindowToScreen(b, &x, &y);
    SDL_SendMessage(b, SDL_MSG_MOUSE_LDOWN, controltest::Pos(x + 4, y + 4), 0);
    RunUntilIdle();
    SDL_SendMessage(b, SDL_MSG_MOUSE_LEFTUP, controltest::Pos(x + 4, y + 4), 0);
    RunUntilIdle();
  }
};

TEST_F(ComboTest, DropDownOpensWhereItFits) {
  struct Case {
    int screenH, comboY;
    int listY, listH;
  };
  // A combo 30 high: room below; only room above; room on neither side.
  const Case cases[] = {{240, 10, 40, 100}, {240, 180, 80, 100}, {150, 60, 90, 60}, {240, 110, 140, 100}};
  for (const Case &c : cases) {
    SCOPED_TRACE("screen " + std::to_string(c.screenH) + " combo at " + std::to_string(c.comboY));
    Start(c.screenH);
    HSDLWND combo = Combo(SDL_CBS_DROPDOWNLIST, c.comboY);
    HSDLWND list = Data(combo)->hlist;
    ASSERT_NE(0u, list);
    EXPECT_FALSE(SDL_GetWndVisible(list)) << "hidden until opened";
    PressButton(combo);
    EXPECT_TRUE(Data(combo)->wStateFlags & SDL_CBF_DROPPED);
    EXPECT_TRUE(SDL_GetWndVisible(list));
    SDL_RECT at{};
    ASSERT_EQ(0, GetWindowScreenRect(list, &at));
    EXPECT_EQ(20, at.left);
    EXPECT_EQ(c.listY, at.top);
    EXPECT_EQ(c.listH, at.bottom - at.top + 1);
    EXPECT_EQ(150, at.right - at.left + 1);
    StopScreen();
    SDL_UnInitFont();
  }
  Start();  // for TearDown
}

TEST_F(ComboTest, ChoosingAnItemFillsTheEditAndCloses) {
  Start();
  HSDLWND combo = Combo(SDL_CBS_DROPDOWNLIST, 10);
  HSDLWND list = Data(combo)->hlist;
  PressButton(combo);
  controltest::Notes().clear();
  SDL_SendMessage(list, SDL_LB_SETCURSEL, 2, 0);
  SDL_SendMessage(list, SDL_MSG_KEY_DOWN, SDLK_RETURN, 0);
  RunUntilIdle();
  EXPECT_EQ("charlie", EditText(combo));
  EXPECT_EQ((std::vector<int>{SDL_CBN_SELECTED, SDL_CBN_CLOSEUP}), CodesFrom(kId));
  EXPECT_FALSE(SDL_GetWndVisible(list));
  EXPECT_EQ(2, SDL_SendMessage(combo, SDL_CB_GETCURSEL, 0, 0));
  // Down in the edit opens the list and steps to the next item.
  SDL_SendMessage(Data(combo)->hedit, SDL_MSG_KEY_DOWN, SDLK_DOWN, 0);
  RunUntilIdle();
  EXPECT_TRUE(SDL_GetWndVisible(list));
  EXPECT_EQ(3, SDL_SendMessage(list, SDL_LB_GETCARETINDEX, 0, 0));
  // Moving the combo closes the list.
  controltest::Notes().clear();
  SDL_MoveWindow(combo, 30, 10, 150, 30);
  RunUntilIdle();
  EXPECT_FALSE(SDL_GetWndVisible(list));
  EXPECT_EQ((std::vector<int>{SDL_CBN_CLOSEUP2}), CodesFrom(kId));
}

TEST_F(ComboTest, FocusLeavingTheCombosPartsClosesTheDropDown) {
  struct Case {
    const char *name;
    bool typed;  // opened by typing (the edit keeps the focus) or by the button (the list has it)
    bool tap;    // the focus leaves by a tap on the other control, or by SDL_SetFocus
  };
  const Case cases[] = {{"typed, tap elsewhere", true, true},
                        {"typed, focus set elsewhere", true, false},
                        {"button, tap elsewhere", false, true},
                        {"button, focus set elsewhere", false, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    paneltest::FakeClock clock;
    Start();
    HSDLWND combo = Combo(SDL_CBS_DROPDOWNLIST, 10);
    HSDLWND other = Make("ebedit", "", 0, 60, 200, 200, 80, 30);
    HSDLWND list = Data(combo)->hlist;
    if (c.typed) {
      TypeInto(combo, "b");
      ASSERT_EQ(Data(combo)->hedit, SDL_GetFocus());
    } else {
      PressButton(combo);
      ASSERT_EQ(list, SDL_GetFocus());
    }
    ASSERT_TRUE(SDL_GetWndVisible(list));
    controltest::Notes().clear();
    if (c.tap) TapWindow(other);
    else SDL_SetFocus(other);
    RunUntilIdle();
    EXPECT_EQ(other, SDL_GetFocus());
    EXPECT_FALSE(SDL_GetWndVisible(list));
    EXPECT_FALSE(Data(combo)->wStateFlags & SDL_CBF_DROPPED);
    EXPECT_EQ((std::vector<int>{SDL_CBN_CLOSEUP, SDL_CBN_KILLFOCUS}), CodesFrom(kId));
    StopScreen();
    SDL_UnInitFont();
  }
  Start();  // for TearDown
}

TEST_F(ComboTest, FocusMovingBetweenTheCombosPartsKeepsItOpen) {
  paneltest::FakeClock clock;
  Start();
  HSDLWND combo = Combo(SDL_CBS_DROPDOWNLIST, 10);
  HSDLWND list = Data(combo)->hlist, edit = Data(combo)->hedit;
  TypeInto(combo, "b");
  ASSERT_TRUE(SDL_GetWndVisible(list));
  EXPECT_EQ(1, SDL_SendMessage(list, SDL_LB_GETCARETINDEX, 0, 0));
  EXPECT_EQ((std::vector<int>{SDL_CBN_SETFOCUS}), [&] {
    std::vector<int> codes = CodesFrom(kId);
    codes.erase(std::remove(codes.begin(), codes.end(), SDL_CBN_EDITCHANGE), codes.end());
    return codes;
  }()) << "one focus gain for the combo, however often its parts swap the focus";

  // A tap on an item moves the focus from the edit to the list: still open.
  controltest::Notes().clear();
  TapItem(combo, 2);
  EXPECT_EQ(list, SDL_GetFocus());
  EXPECT_TRUE(SDL_GetWndVisible(list));
  EXPECT_EQ(2, SDL_SendMessage(list, SDL_LB_GETCARETINDEX, 0, 0));
  EXPECT_EQ("b", EditText(combo)) << "a single tap only marks the item";
  // Back to the edit and to the list again by SDL_SetFocus: still open.
  SDL_SetFocus(edit);
  RunUntilIdle();
  SDL_SetFocus(list);
  RunUntilIdle();
  EXPECT_TRUE(SDL_GetWndVisible(list));
  EXPECT_TRUE(CodesFrom(kId).empty()) << "no close-up and no focus loss while inside";

  // A double tap chooses the item: it lands in the edit, the list closes and
  // typing goes on in the edit.
  clock.Advance(1000);
  TapItem(combo, 2);
  TapItem(combo, 2);
  EXPECT_EQ("charlie", EditText(combo));
  EXPECT_FALSE(SDL_GetWndVisible(list));
  EXPECT_EQ(edit, SDL_GetFocus());
  EXPECT_EQ((std::vector<int>{SDL_CBN_SELECTED, SDL_CBN_CLOSEUP}), CodesFrom(kId));

  // The arrow button is a part too: tapping it while the edit has the focus
  // closes the open list by the button, not as a focus loss.
  clock.Advance(1000);
  TypeInto(combo, "");
  SDL_SendMessage(edit, SDL_MSG_KEY_DOWN, SDLK_DOWN, 0);
  RunUntilIdle();
  SDL_SetFocus(edit);
  RunUntilIdle();
  ASSERT_TRUE(SDL_GetWndVisible(list));
  controltest::Notes().clear();
  TapWindow(Data(combo)->hbuttom);
  EXPECT_FALSE(SDL_GetWndVisible(list));
  EXPECT_EQ((std::vector<int>{SDL_CBN_CLOSEUP}), CodesFrom(kId));
}

// The fixture's root has no arrow bitmap: the button shows a drawn arrow
// pointing down (its black lines narrowing downwards), pushed in while held.
TEST_F(ComboTest, DropDownButtonIsDrawnWithoutItsBitmap) {
  Start();
  ASSERT_EQ(0u, SDL_LoadBitmapResource(SDL_RES_DOWNARROW));
  HSDLWND combo = Combo(SDL_CBS_DROPDOWNLIST, 10);
  RunUntilIdle();
  SDL_RECT b{};
  ASSERT_EQ(0, GetWindowScreenRect(Data(combo)->hbuttom, &b));
  auto rowsOfBlack = [&] {
    std::vector<int> rows;
    for (int y = b.top; y <= b.bottom; ++y) {
      int n = 0;
      for (int x = b.left; x <= b.right; ++x) n += ScreenPixel(x, y) == Map(0, 0, 0);
      if (n) rows.push_back(n);
    }
    return rows;
  };
  const std::vector<int> rows = rowsOfBlack();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_TRUE(std::is_sorted(rows.rbegin(), rows.rend()) && rows.front() > rows.back()) << "narrowing downwards";
  EXPECT_EQ(1, rows.back()) << "a one-pixel tip";
  EXPECT_EQ(Map(0xFF, 0xFF, 0xFF), ScreenPixel(b.left, b.top)) << "raised";
  SDL_SendMessage(Data(combo)->hbuttom, SDL_MSG_MOUSE_LDOWN, controltest::Pos(b.left + 4, b.top + 4), 0);
  RunUntilIdle();
  EXPECT_EQ(Map(0x3F, 0x3F, 0x3F), ScreenPixel(b.left, b.top)) << "pushed in";
  EXPECT_TRUE(SDL_GetWndVisible(Data(combo)->hlist)) << "and it still opens the list";
}

TEST_F(ComboTest, TypingSelectsTheFirstMatchingItem) {
  Start();
  HSDLWND combo = Combo(SDL_CBS_DROPDOWNLIST, 10);
  HSDLWND edit = Data(combo)->hedit;
  SDL_SetFocus(edit);
  RunUntilIdle();
  SDL_SendMessage(edit, SDL_MSG_CHAR, 'd', 0);
  RunUntilIdle();
  EXPECT_EQ("d", EditText(combo));
  EXPECT_TRUE(SDL_GetWndVisible(Data(combo)->hlist));
  EXPECT_EQ(3, SDL_SendMessage(combo, SDL_CB_GETCURSEL, 0, 0));
  const std::vector<int> codes = CodesFrom(kId);
  EXPECT_NE(codes.end(), std::find(codes.begin(), codes.end(), SDL_CBN_EDITCHANGE));
}

TEST_F(ComboTest, SimpleTypeShowsItsListAndForwardsMessages) {
  Start();
  HSDLWND combo = Combo(SDL_CBS_SIMPLE | SDL_CBS_SORT, 10, 150);
  EBCOMBOXDATA *d = Data(combo);
  EXPECT_EQ(SDL_CBS_SIMPLE, d->type);
  EXPECT_EQ(0u, d->hbuttom);
  EXPECT_TRUE(SDL_GetWndVisible(d->hlist));
  EXPECT_EQ(SDL_IDC_CB_LIST, SDL_GetDlgCtrlID(d->hlist));
  EXPECT_EQ(1, SDL_SendMessage(combo, SDL_CB_ADDSTRING, 0, reinterpret_cast<SDL_LPARAM>("b2")));
  EXPECT_EQ(5, SDL_SendMessage(combo, SDL_CB_GETCOUNT, 0, 0));
  EXPECT_EQ(1, SDL_SendMessage(combo, SDL_CB_SETCURSEL, 1, 0));
  EXPECT_EQ("b2", EditText(combo));
  SDL_SendMessage(combo, SDL_CB_SETITEMADDDATA, 1, 77);
  EXPECT_EQ(77, SDL_SendMessage(combo, SDL_CB_GETITEMADDDATA, 1, 0));
  SDL_SendMessage(combo, SDL_CB_RESETCONTENT, 0, 0);
  EXPECT_EQ("", EditText(combo));
  EXPECT_EQ(0, SDL_SendMessage(combo, SDL_CB_GETCOUNT, 0, 0));
}

}  // namespace
