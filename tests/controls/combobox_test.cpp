// "ebcombox": drop-down placement at the screen edges, choosing items, the
// edit driving the list, and the simple type.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/controls/control_fixture.h"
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
  Start();
  HSDLWND combo = Combo(SDL_CBS_DROPDOWNLIST, 10);
  HSDLWND other = Make("ebedit", "", 0, 60, 200, 200, 80, 30);
  PressButton(combo);
  ASSERT_TRUE(SDL_GetWndVisible(Data(combo)->hlist));
  SDL_SetFocus(Data(combo)->hedit);
  RunUntilIdle();
  EXPECT_TRUE(SDL_GetWndVisible(Data(combo)->hlist)) << "the combo's own edit";
  controltest::Notes().clear();
  SDL_SetFocus(Data(combo)->hlist);
  RunUntilIdle();
  SDL_SetFocus(other);
  RunUntilIdle();
  EXPECT_FALSE(SDL_GetWndVisible(Data(combo)->hlist));
  EXPECT_EQ((std::vector<int>{SDL_CBN_CLOSEUP}), CodesFrom(kId));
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
