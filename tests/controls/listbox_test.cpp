// "listbox": item operations against a std::vector model, sorting, taps,
// drags, check marks, keys, files and painting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/controls/control_fixture.h"
#include "tests/support/font_root.h"
#include "windowing/controls/sdl_listbox.h"
#include "windowing/controls/sdl_scrollbar.h"
#include "windowing/sdl_font.h"

namespace {

using controltest::CodesFrom;
using controltest::Pos;

// kId is the control ID the list reports its notifications under, and CodesFrom(kId) filters the
// recorded notes by it. kX, kY, kW and kH place the list in its parent, and Tap adds kX and kY to
// offsets inside the list.
constexpr int kId = 40;
constexpr int kX = 10, kY = 10, kW = 200, kH = 200;

// The list as plain data, with the rules of the control written out
// independently: positions, the selection, the current and the top item.
struct Model {
  // texts and sel are parallel: every Add and Delete inserts or erases at the same index in both,
  // so sel[k] is always the flag of texts[k].
  std::vector<std::string> texts;
  std::vector<bool> sel;
  // cur is the caret, with -1 for none. top is the first row shown. visible is how many rows fit;
  // the test sets it to the list height over the item height, e.g. 200 / 20 = 10.
  int cur = -1, top = 0, visible = 1;
  bool multi = false;

  int Count() const { return static_cast<int>(texts.size()); }
  // The highest top that still fills the view, e.g. 12 items with 10 visible gives 2; with fewer
  // items than visible rows it is 0.
  int MaxTop() const { return std::max(0, Count() - visible); }
  // Moves an existing caret into the shown rows, then onto the last item. E.g. top 5, visible 10,
  // cur 2 gives max(5, min(2, 14)) = 5, and with only 4 items min(5, 3) = 3.
  void PullCurrent() {
    if (cur < 0 || Count() == 0) return;
    cur = std::min(std::max(top, std::min(cur, top + visible - 1)), Count() - 1);
  }
  // A duplicate text is refused with -3 wherever it would go. Any position outside 0..Count()
  // appends. A caret at or after the insertion point shifts down one, so it stays on the same
  // text.
  int Add(int pos, const std::string &t) {
    if (std::find(texts.begin(), texts.end(), t) != texts.end()) return -3;
    if (pos < 0 || pos > Count()) pos = Count();
    texts.insert(texts.begin() + pos, t);
    sel.insert(sel.begin() + pos, false);
    if (cur >= pos) ++cur;
    return pos;
  }
  // A caret on the deleted row keeps its index and so lands on the next item. The top goes back to
  // 0 once everything fits, otherwise it is clamped to MaxTop. E.g. 11 items, 10 visible, top 1:
  // after one delete Count() is 10, so top becomes 0.
  int Delete(int i) {
    if (i < 0 || i >= Count()) return -3;
    texts.erase(texts.begin() + i);
    sel.erase(sel.begin() + i);
    if (cur > i) --cur;
    if (Count() <= visible) top = 0;
    top = std::min(top, MaxTop());
    if (Count() == 0) cur = -1;
    else PullCurrent();
    return 0;
  }
  // With -1 no index matches, so every flag is cleared.
  void SelectOnly(int i) {
    for (size_t k = 0; k < sel.size(); ++k) sel[k] = static_cast<int>(k) == i;
  }
  // Out of range returns -3 and keeps the caret; in single mode it also clears the selection. In
  // range it scrolls as little as needed to show i. E.g. visible 10, top 0, i 14 gives top min(5,
  // MaxTop()).
  int SetCur(int i) {
    if (i < 0 || i >= Count()) {
      if (!multi) SelectOnly(-1);
      return -3;
    }
    cur = i;
    if (!multi) SelectOnly(i);
    if (i < top) top = std::min(i, MaxTop());
    else if (i >= top + visible) top = std::min(i - visible + 1, MaxTop());
    return i;
  }
  // Unlike SetCur, an index outside the list resets the top to 0. The caret is then pulled into
  // view instead of the view following the caret.
  void SetTop(int i) {
    top = (i >= 0 && i < Count()) ? std::min(i, MaxTop()) : 0;
    PullCurrent();
  }
  // In multiple mode the current selection is the caret. In single mode it is the first flagged
  // item, or -3 when none is flagged.
  int CurSel() const {
    if (multi) return cur;
    for (int k = 0; k < Count(); ++k)
      if (sel[static_cast<size_t>(k)]) return k;
    return -3;
  }
};

// The CJK font is installed into root_ before the screen starts and loaded after it; TearDown
// stops the screen before unloading fonts.
class ListboxTest : public ::testing::Test, public controltest::ScreenFixture {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(paneltest::InstallFonts(root_, &why)) << why;
    StartScreen(32);
    ASSERT_EQ(0, SDL_InitFont());
    ASSERT_EQ(0, SDL_LoadFontFamily(SDL_FTTF, 1, "wqy", paneltest::kCjkFontPath));
  }
  void TearDown() override {
    StopScreen();
    SDL_UnInitFont();
  }

  // SDL_LBS_NOTIFY is always added, so the list sends the notifications that CodesFrom reads back.
  HSDLWND List(DWORD style, int h = kH) { return Make("listbox", "", style | SDL_LBS_NOTIFY, kId, kX, kY, kW, h); }
  static SDL_LRESULT Send(HSDLWND w, int msg, SDL_WPARAM wp = 0, SDL_LPARAM lp = 0) {
    return SDL_SendMessage(w, msg, wp, lp);
  }
  // The pointer is only valid while s lives. Each Send is synchronous, so a temporary passed as
  // Str(...) lasts through the call.
  static SDL_LPARAM Str(const std::string &s) { return reinterpret_cast<SDL_LPARAM>(s.c_str()); }
  // A null text shows as "<null>" instead of being dereferenced, so an out-of-range index fails
  // the comparison readably.
  static std::string Text(HSDLWND w, int i) {
    const char *t = reinterpret_cast<const char *>(Send(w, SDL_LB_GETTEXT, static_cast<SDL_WPARAM>(i)));
    return t ? t : "<null>";
  }
  static std::vector<std::string> Texts(HSDLWND w) {
    std::vector<std::string> v;
    for (int i = 0; i < Send(w, SDL_LB_GETCOUNT); ++i) v.push_back(Text(w, i));
    return v;
  }
  // The count is asserted first so the per-index loops below never query past either list. Every
  // observable part of the state is then compared, including a caret of -1.
  void ExpectSame(HSDLWND w, const Model &m, const std::string &after) {
    SCOPED_TRACE(after);
    ASSERT_EQ(m.Count(), Send(w, SDL_LB_GETCOUNT));
    EXPECT_EQ(m.texts, Texts(w));
    for (int i = 0; i < m.Count(); ++i)
      EXPECT_EQ(m.sel[static_cast<size_t>(i)] ? 1 : 0, Send(w, SDL_LB_GETSEL, static_cast<SDL_WPARAM>(i))) << i;
    EXPECT_EQ(m.CurSel(), Send(w, SDL_LB_GETCURSEL));
    EXPECT_EQ(m.cur, Send(w, SDL_LB_GETCARETINDEX));
    EXPECT_EQ(m.top, Send(w, SDL_LB_GETTOPINDEX));
    const int selCount = static_cast<int>(std::count(m.sel.begin(), m.sel.end(), true));
    EXPECT_EQ(selCount, Send(w, SDL_LB_GETSELCOUNT));
  }
  // Press and release at window offsets of the list.
  void Tap(HSDLWND w, int x0, int y0, int x1, int y1) {
    Send(w, SDL_MSG_MOUSE_LDOWN, Pos(kX + x0, kY + y0));
    Send(w, SDL_MSG_MOUSE_LEFTUP, Pos(kX + x1, kY + y1));
  }
};

// The same random script runs in both selection modes. The fixed seeds make any failing step
// reproducible from the traced step number.
TEST_F(ListboxTest, RandomOperationsFollowTheVectorModel) {
  for (bool multi : {false, true}) {
    SCOPED_TRACE(multi ? "multiple selection" : "single selection");
    HSDLWND w = List(multi ? SDL_LBS_MULTIPLESEL : 0);
    // SETITEMHEIGHT returns the height actually in effect, which sets the model's visible rows:
    // 200 / 20 = 10.
    const int h = static_cast<int>(Send(w, SDL_LB_SETITEMHEIGHT, 0, 20));
    Model m;
    m.multi = multi;
    m.visible = std::max(1, kH / h);
    std::mt19937 rng(multi ? 7 : 3);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int step = 0; step < 600; ++step) {
      const int n = m.Count();
      // Operations 0-2 add, 3 inserts, 4 deletes, 5-6 set the current item, 7 sets the top, 8
      // changes a selection flag and 9 resets, but only one time in sixteen.
      const int op = pick(0, 9);
      std::string what = "step " + std::to_string(step) + " op " + std::to_string(op);
      if (op <= 2) {
        // Only 61 distinct texts are used, so duplicates come up often and exercise the -3
        // refusal.
        const std::string t = "item" + std::to_string(pick(0, 60));
        EXPECT_EQ(m.Add(-1, t), Send(w, SDL_LB_ADDSTRING, 0, Str(t))) << what;
      } else if (op == 3) {
        const std::string t = "ins" + std::to_string(pick(0, 60));
        // at runs from -1 to n + 2 to cover both ends. The model maps -1 to append itself, and
        // positions past the end are appended by Add's own range check.
        const int at = pick(-1, n + 2);
        EXPECT_EQ(m.Add(at < 0 ? n : at, t), Send(w, SDL_LB_INSERTSTRING, static_cast<SDL_WPARAM>(at), Str(t)))
            << what;
      } else if (op == 4) {
        // -1 and n are both outside the list, so refusals are tested alongside real deletes.
        const int i = pick(-1, n);
        EXPECT_EQ(m.Delete(i), Send(w, SDL_LB_DELETESTRING, static_cast<SDL_WPARAM>(i))) << what;
      } else if (op == 5 || op == 6) {
        const int i = pick(-1, n);
        EXPECT_EQ(m.SetCur(i), Send(w, SDL_LB_SETCURSEL, static_cast<SDL_WPARAM>(i))) << what;
      } else if (op == 7) {
        const int i = pick(-1, n);
        // The return value of SETTOPINDEX is not checked; only the resulting state is compared
        // below.
        m.SetTop(i);
        Send(w, SDL_LB_SETTOPINDEX, static_cast<SDL_WPARAM>(i));
      } else if (op == 8 && n > 0) {
        const int i = pick(0, n - 1);
        // how -1 toggles, 0 clears and 1 sets; wparam carries how and lparam the index. In single
        // mode the message is refused with -3 and the model stays as it was.
        const int how = pick(-1, 1);
        if (multi) {
          m.sel[static_cast<size_t>(i)] = how == -1 ? !m.sel[static_cast<size_t>(i)] : how != 0;
          EXPECT_EQ(0, Send(w, SDL_LB_SETSEL, static_cast<SDL_WPARAM>(how), i)) << what;
        } else {
          EXPECT_EQ(-3, Send(w, SDL_LB_SETSEL, 1, i)) << "single mode refuses";
        }
      } else if (op == 9 && pick(0, 15) == 0) {
        // A reset keeps the visible row count and the selection mode, which belong to the window
        // and not to its contents.
        m = Model{{}, {}, -1, 0, m.visible, multi};
        Send(w, SDL_LB_RESETCONTENT);
      }
      ExpectSame(w, m, what);
      // After a fatal mismatch the model and the list have diverged, so every later step would
      // fail for the same reason.
      if (HasFatalFailure()) return;
    }
    if (multi) {
      // The buffer has one slot more than the item count, filled with -9. It is then cut to the
      // count the list reports before comparing.
      std::vector<int> want, got(static_cast<size_t>(m.Count()) + 1, -9);
      for (int i = 0; i < m.Count(); ++i)
        if (m.sel[static_cast<size_t>(i)]) want.push_back(i);
      const int k = static_cast<int>(Send(w, SDL_LB_GETSELITEMS, got.size(), reinterpret_cast<SDL_LPARAM>(got.data())));
      got.resize(static_cast<size_t>(k));
      EXPECT_EQ(want, got);
    }
    SDL_DestoryWindow(w);
  }
}

// 300 draws from 201 values ensure duplicates. Order is plain string order, so "k10" sorts before
// "k2".
TEST_F(ListboxTest, SortedListsInsertInOrderAndRefuseDuplicates) {
  HSDLWND w = List(SDL_LBS_SORT);
  std::vector<std::string> model;
  std::mt19937 rng(11);
  for (int i = 0; i < 300; ++i) {
    const std::string t = "k" + std::to_string(std::uniform_int_distribution<int>(0, 200)(rng));
    // upper_bound gives the index a new text takes in the sorted list; binary_search detects a
    // duplicate, which is expected to return -3.
    const auto at = std::upper_bound(model.begin(), model.end(), t);
    const bool dup = std::binary_search(model.begin(), model.end(), t);
    const int want = dup ? -3 : static_cast<int>(at - model.begin());
    if (!dup) model.insert(at, t);
    ASSERT_EQ(want, Send(w, SDL_LB_ADDSTRING, 0, Str(t))) << t;
  }
  EXPECT_EQ(model, Texts(w));
  // Search: prefix from a start index, and exact.
  const std::string k1 = "k1", k10 = "k10";
  // first is the index of the first text starting with "k1". Sorted order keeps all texts with
  // that prefix together, which the search from first + 1 relies on.
  const int first = static_cast<int>(std::find_if(model.begin(), model.end(), [](const std::string &s) {
                                        return s.compare(0, 2, "k1") == 0;
                                      }) - model.begin());
  EXPECT_EQ(first, Send(w, SDL_LB_FINDSTRING, static_cast<SDL_WPARAM>(-1), Str(k1)));
  EXPECT_EQ(first + 1, Send(w, SDL_LB_FINDSTRING, static_cast<SDL_WPARAM>(first + 1), Str(k1)));
  const auto exact = std::find(model.begin(), model.end(), k10);
  // When "k10" was never drawn the exact search must return -3.
  EXPECT_EQ(exact == model.end() ? -3 : exact - model.begin(), Send(w, SDL_LB_FINDSTRINGEXACT, 0, Str(k10)));
  EXPECT_EQ(-3, Send(w, SDL_LB_FINDSTRING, 0, Str(std::string("zz"))));
  // The compare function changes only while the list is empty.
  EXPECT_EQ(-3, Send(w, SDL_LB_SETSTRCMPFUNC, 0, reinterpret_cast<SDL_LPARAM>(&strncasecmp)));
  Send(w, SDL_LB_RESETCONTENT);
  // Once the list is empty the case-insensitive compare is accepted, so "Alpha" sorts before
  // "beta".
  EXPECT_EQ(0, Send(w, SDL_LB_SETSTRCMPFUNC, 0, reinterpret_cast<SDL_LPARAM>(&strncasecmp)));
  for (const char *t : {"beta", "Alpha", "gamma", "Delta"}) Send(w, SDL_LB_ADDSTRING, 0, reinterpret_cast<SDL_LPARAM>(t));
  EXPECT_EQ((std::vector<std::string>{"Alpha", "beta", "Delta", "gamma"}), Texts(w));
}

TEST_F(ListboxTest, DragScrollsByOneItemAndTapSelects) {
  HSDLWND w = List(0);
  // Item height 20: an upward drag of 20 pixels from y 100 moves the top by exactly one row.
  const int h = static_cast<int>(Send(w, SDL_LB_SETITEMHEIGHT, 0, 20));
  for (int i = 0; i < 30; ++i) Send(w, SDL_LB_ADDSTRING, 0, Str("row" + std::to_string(100 + i)));
  Tap(w, 50, 100, 50, 100 - h);  // a long drag upwards
  EXPECT_EQ(1, Send(w, SDL_LB_GETTOPINDEX)) << "exactly one item";
  EXPECT_EQ(-3, Send(w, SDL_LB_GETCURSEL)) << "a drag selects nothing";
  // A drag down of h / 2 + 1 = 11 pixels, just over half a row, scrolls back by a whole row.
  Tap(w, 50, 30, 50, 30 + h / 2 + 1);
  EXPECT_EQ(0, Send(w, SDL_LB_GETTOPINDEX)) << "dragged down by just over half an item";
  EXPECT_TRUE(CodesFrom(kId).empty());
  // A 10-pixel move, half a row, still counts as a tap. At y 43 with top 0 it hits row 43 / 20 =
  // 2.
  Tap(w, 50, 2 * h + 3, 50, 2 * h + 3 + h / 2);  // a short move is a tap
  EXPECT_EQ(2, Send(w, SDL_LB_GETCURSEL));
  EXPECT_EQ((std::vector<int>{SDL_LBN_CLICKED, SDL_LBN_SELCHANGE}), CodesFrom(kId));
  controltest::Notes().clear();
  // Tapping the already selected row reports only the click, with no selection change.
  Tap(w, 50, 2 * h + 3, 50, 2 * h + 3);
  EXPECT_EQ((std::vector<int>{SDL_LBN_CLICKED}), CodesFrom(kId)) << "no change, no notification 1";
  // One wheel step down moves the top from 0 to 1.
  Send(w, SDL_MSG_MOUSE_WHEELDOWN, Pos(kX + 5, kY + 5));
  EXPECT_EQ(1, Send(w, SDL_LB_GETTOPINDEX));
}

TEST_F(ListboxTest, CheckMarkTapsHitWhereTheMarkIsDrawnAtEveryLevel) {
  HSDLWND w = List(SDL_LBS_CHECKBOX | SDL_LBS_AUTOCHECK);
  const int h = static_cast<int>(Send(w, SDL_LB_SETITEMHEIGHT, 0, 20));
  for (int level = 0; level < 3; ++level) {
    const std::string t = "level" + std::to_string(level);
    LISTBOXITEMINFO info{const_cast<char *>(t.c_str()), 0, static_cast<Uint16>(level), 0};
    ASSERT_EQ(level, Send(w, SDL_LB_ADDSTRING, 0, reinterpret_cast<SDL_LPARAM>(&info)));
  }
  for (int level = 0; level < 3; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    // The mark sits at the item's level indent plus 2, and 5 pixels further in hits its middle; y
    // is the middle of row level.
    const int markX = level * SDL_LB_LEVELINDENT + 2 + 5, y = level * h + h / 2;
    controltest::Notes().clear();
    // The first tap checks the mark. The second, on the same spot, clears it and reports
    // SDL_LBN_CHECKMARKCLEARED.
    Tap(w, markX, y, markX, y);
    EXPECT_EQ(SDL_LBIF_CHECKED, Send(w, SDL_LB_GETCHECKMARK, static_cast<SDL_WPARAM>(level)));
    Tap(w, markX, y, markX, y);
    EXPECT_EQ(0, Send(w, SDL_LB_GETCHECKMARK, static_cast<SDL_WPARAM>(level)));
    std::vector<int> want = {SDL_LBN_CLICKCHECKMARK, SDL_LBN_SELCHANGE, SDL_LBN_CLICKCHECKMARK,
                             SDL_LBN_CHECKMARKCLEARED};
    if (level == 0) want[1] = SDL_LBN_SELCHANGE;
    EXPECT_EQ(want, CodesFrom(kId));
    // On the text, far right of the mark: an item tap, the mark unchanged.
    controltest::Notes().clear();
    // x 150 is on the text, well right of any mark, so the tap counts as an item tap. Only the
    // first notification is checked.
    Tap(w, 150, y, 150, y);
    EXPECT_EQ(0, Send(w, SDL_LB_GETCHECKMARK, static_cast<SDL_WPARAM>(level)));
    EXPECT_EQ(SDL_LBN_CLICKED, CodesFrom(kId).at(0));
  }
  // An indented item is not hit at the left edge where level 0 has its mark.
  controltest::Notes().clear();
  // x 5 is inside level 0's mark column. On the level-2 row the indent has moved the mark right,
  // so this is an item tap.
  Tap(w, 5, 2 * h + h / 2, 5, 2 * h + h / 2);
  EXPECT_EQ(0, Send(w, SDL_LB_GETCHECKMARK, 2));
  EXPECT_EQ(SDL_LBN_CLICKED, CodesFrom(kId).at(0));
  // Marks set by message; other values clear.
  EXPECT_EQ(0, Send(w, SDL_LB_SETCHECKMARK, 1, SDL_LBIF_THIRDSTATE));
  EXPECT_EQ(SDL_LBIF_THIRDSTATE, Send(w, SDL_LB_GETCHECKMARK, 1));
  // A value that is neither SDL_LBIF_CHECKED nor SDL_LBIF_THIRDSTATE clears the mark.
  Send(w, SDL_LB_SETCHECKMARK, 1, 7);
  EXPECT_EQ(0, Send(w, SDL_LB_GETCHECKMARK, 1));
  LISTBOXITEMINFO got{};
  EXPECT_EQ(0, Send(w, SDL_LB_GETITEMINFO, 2, reinterpret_cast<SDL_LPARAM>(&got)));
  EXPECT_STREQ("level2", got.key);
  EXPECT_EQ(2, got.level);
}

TEST_F(ListboxTest, ItemHeightNeverZeroAndKeysMoveTheCurrentItem) {
  HSDLWND w = List(0, 100);
  const int fh = SDL_GetFontHeight(SDL_GetWindowFont(w));
  ASSERT_GT(fh, 0);
  // Zero is raised to the font height. 0x10000 has zero low 16 bits, so it is treated the same
  // way.
  EXPECT_EQ(fh, Send(w, SDL_LB_SETITEMHEIGHT, 0, 0)) << "at least the font height";
  EXPECT_EQ(fh, Send(w, SDL_LB_SETITEMHEIGHT, 0, 0x10000)) << "only the low 16 bits count";
  EXPECT_EQ(fh, Send(w, SDL_LB_GETITEMHEIGHT));
  const int h = static_cast<int>(Send(w, SDL_LB_SETITEMHEIGHT, 0, 25));
  ASSERT_EQ(25, h);
  for (int i = 0; i < 10; ++i) Send(w, SDL_LB_ADDSTRING, 0, Str("key" + std::to_string(i)));
  // 100 / 25 = 4 visible items.
  Send(w, SDL_MSG_KEY_DOWN, SDLK_DOWN);
  EXPECT_EQ(0, Send(w, SDL_LB_GETCURSEL));
  for (int i = 0; i < 4; ++i) Send(w, SDL_MSG_KEY_DOWN, SDLK_DOWN);
  EXPECT_EQ(4, Send(w, SDL_LB_GETCURSEL));
  // Row 4 is one past the last shown row 3, so the top moves to 4 - 4 + 1 = 1.
  EXPECT_EQ(1, Send(w, SDL_LB_GETTOPINDEX)) << "scrolled to keep it in view";
  Send(w, SDL_MSG_KEY_DOWN, SDLK_END);
  EXPECT_EQ(9, Send(w, SDL_LB_GETCURSEL));
  // End selects row 9 and the top becomes 10 - 4 = 6.
  EXPECT_EQ(6, Send(w, SDL_LB_GETTOPINDEX));
  Send(w, SDL_MSG_KEY_DOWN, SDLK_PAGEUP);
  // Page Up moves the selection back one page of 4 rows: 9 - 4 = 5.
  EXPECT_EQ(5, Send(w, SDL_LB_GETCURSEL));
  Send(w, SDL_MSG_KEY_DOWN, SDLK_HOME);
  EXPECT_EQ(0, Send(w, SDL_LB_GETCURSEL));
  EXPECT_EQ(0, Send(w, SDL_LB_GETTOPINDEX));
  controltest::Notes().clear();
  Send(w, SDL_MSG_KEY_DOWN, SDLK_RETURN);
  EXPECT_EQ((std::vector<int>{SDL_LBN_ENTER}), CodesFrom(kId));
  SDL_Rect rc{};
  EXPECT_EQ(0, Send(w, SDL_LB_GETITEMRECT, 2, reinterpret_cast<SDL_LPARAM>(&rc)));
  // Row 2 with the top at 0 starts at 2 * 25 = 50.
  EXPECT_EQ(50, rc.y);
  EXPECT_EQ(25, rc.h);
  EXPECT_EQ(-3, Send(w, SDL_LB_GETITEMRECT, 10, reinterpret_cast<SDL_LPARAM>(&rc)));
}

TEST_F(ListboxTest, SaveLoadRoundTripAndUnchangedListsWriteNothing) {
  const std::string dir = root_.path() + "/lists";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/names.lst";
  HSDLWND a = List(0);
  const std::vector<std::string> names = {"pump", "valve 2", "\xe6\xb8\xa9\xe5\xba\xa6", "tank"};
  for (const std::string &n : names) Send(a, SDL_LB_ADDSTRING, 0, Str(n));
  EXPECT_EQ(0, Send(a, SDL_LB_SAVEFILE, 0, Str(path)));
  // The file holds each item followed by a NUL: 5 + 8 + 7 + 5 = 25 bytes.
  EXPECT_EQ(std::string("pump\0valve 2\0\xe6\xb8\xa9\xe5\xba\xa6\0tank\0", 25), root_.ReadFile("/lists/names.lst"));
  EXPECT_EQ((std::vector<std::string>{"names.lst"}), [&] {
    std::vector<std::string> v;
    // Only names.lst may be in the folder after saving.
    for (const auto &e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
    return v;
  }()) << "no temporary file left behind";

  HSDLWND b = Make("listbox", "", 0, 41, 10, 10, 100, 100);
  EXPECT_EQ(4, Send(b, SDL_LB_LOADFILE, 0, Str(path)));
  EXPECT_EQ(names, Texts(b));
  // Unchanged since loading: nothing written.
  std::filesystem::remove(path);
  // A list unchanged since loading returns 0 without writing.
  EXPECT_EQ(0, Send(b, SDL_LB_SAVEFILE, 0, Str(path)));
  EXPECT_FALSE(std::filesystem::exists(path));
  Send(b, SDL_LB_DELETESTRING, 1);
  EXPECT_EQ(0, Send(b, SDL_LB_SAVEFILE, 0, Str(path)));
  // After deleting "valve 2", 5 + 7 + 5 = 17 bytes are written.
  EXPECT_EQ(std::string("pump\0\xe6\xb8\xa9\xe5\xba\xa6\0tank\0", 17), root_.ReadFile("/lists/names.lst"));
  // A folder that does not exist: refused, the old file untouched.
  Send(b, SDL_LB_ADDSTRING, 0, Str(std::string("new")));
  // The list was changed by the add, so the refusal comes from the missing folder and not from the
  // unchanged-list path.
  EXPECT_EQ(-3, Send(b, SDL_LB_SAVEFILE, 0, Str(dir + "/missing/x.lst")));
  EXPECT_EQ(-3, Send(b, SDL_LB_LOADFILE, 0, Str(dir + "/missing.lst")));
}

TEST_F(ListboxTest, LoadingStopsAtTheEndOfTheFile) {
  struct Case {
    std::string bytes;
    std::vector<std::string> items;
  };
  // A final item with no NUL is still read. Empty entries are skipped. A repeated text is added
  // once, as ADDSTRING refuses duplicates. An empty file gives no items.
  const Case cases[] = {
      {std::string("a\0b\0c\0", 6), {"a", "b", "c"}},
      {std::string("a\0b\0tail", 8), {"a", "b", "tail"}},
      {std::string("\0\0x\0\0", 5), {"x"}},
      {std::string("dup\0dup\0", 8), {"dup"}},
      {std::string(), {}},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(n);
    const std::string rel = "/f" + std::to_string(n++);
    root_.WriteFile(rel, c.bytes);
    HSDLWND w = List(0);
    // LOADFILE returns the number of items actually added, not the number of entries in the file.
    EXPECT_EQ(static_cast<int>(c.items.size()), Send(w, SDL_LB_LOADFILE, 0, Str(root_.At(rel))));
    EXPECT_EQ(c.items, Texts(w));
    SDL_DestoryWindow(w);
  }
}

TEST_F(ListboxTest, SelectedItemsArePaintedInTheSelectionColour) {
  HSDLWND w = List(0);
  const int h = static_cast<int>(Send(w, SDL_LB_SETITEMHEIGHT, 0, 20));
  for (const char *t : {"one", "two", "three"}) Send(w, SDL_LB_ADDSTRING, 0, reinterpret_cast<SDL_LPARAM>(t));
  Send(w, SDL_LB_SETCURSEL, 1);
  RunUntilIdle();
  const Uint32 sel = Map(0x31, 0x6A, 0xC5);
  const SDL_Color bk = SDL_GetWindowBKColor(w);
  // The point 5 pixels in from the right, mid-row, is clear of the text, so it shows the fill: the
  // selection colour on row 1 and the window background on row 0.
  EXPECT_EQ(sel, ScreenPixel(kX + kW - 5, kY + h + h / 2)) << "selected row";
  EXPECT_EQ(Map(bk.r, bk.g, bk.b), ScreenPixel(kX + kW - 5, kY + h / 2)) << "other row";
  // Pixels counted over the first 60 columns of row 1; more than 5 white ones shows the text was
  // drawn over the fill.
  int inked = 0;  // the text of row 1 is drawn in white over the fill
  for (int x = kX; x < kX + 60; ++x)
    for (int y = kY + h; y < kY + 2 * h; ++y) inked += ScreenPixel(x, y) == Map(255, 255, 255);
  EXPECT_GT(inked, 5);
}

}  // namespace

namespace {

// Without any font the height is never zero: taps, keys, bars and paint
// all divide by it.
class ListboxNoFontTest : public ::testing::Test, public controltest::ScreenFixture {
 protected:
  // No font is installed here, so the window font has height 0.
  void SetUp() override { StartScreen(16); }
  void TearDown() override { StopScreen(); }
};

TEST_F(ListboxNoFontTest, ItemHeightStaysPositive) {
  HSDLWND w = Make("listbox", "", SDL_WS_VSCROLL | SDL_WS_HSCROLL, 5, 0, 0, 120, 80);
  ASSERT_EQ(0, SDL_GetFontHeight(SDL_GetWindowFont(w))) << "no font installed";
  EXPECT_GE(SDL_SendMessage(w, SDL_LB_GETITEMHEIGHT, 0, 0), 1);
  // With no font, zero is raised to 1.
  EXPECT_EQ(1, SDL_SendMessage(w, SDL_LB_SETITEMHEIGHT, 0, 0));
  for (const char *t : {"a", "b", "c"}) SDL_SendMessage(w, SDL_LB_ADDSTRING, 0, reinterpret_cast<SDL_LPARAM>(t));
  // With 1-pixel rows, y 1 is row 1.
  SDL_SendMessage(w, SDL_MSG_MOUSE_LDOWN, controltest::Pos(10, 1), 0);
  SDL_SendMessage(w, SDL_MSG_MOUSE_LEFTUP, controltest::Pos(10, 1), 0);
  EXPECT_EQ(1, SDL_SendMessage(w, SDL_LB_GETCURSEL, 0, 0));
  SDL_SendMessage(w, SDL_MSG_KEY_DOWN, SDLK_PAGEDOWN, 0);
  RunUntilIdle();
  // All three rows fit in 80 pixels, so Page Down stops at the last row, 2.
  EXPECT_EQ(2, SDL_SendMessage(w, SDL_LB_GETCURSEL, 0, 0));
}

}  // namespace

namespace {

class ListboxBarTest : public ListboxTest {};

TEST_F(ListboxBarTest, VerticalBarFollowsTheListAndScrollsIt) {
  HSDLWND w = List(SDL_WS_VSCROLL, 100);
  // An even height makes the bar's line step of h / 2 = 15 exactly half a row.
  const int h = static_cast<int>(Send(w, SDL_LB_SETITEMHEIGHT, 0, 30));
  ASSERT_EQ(30, h) << "an even height: two bar steps make one item";
  for (int i = 0; i < 30; ++i) Send(w, SDL_LB_ADDSTRING, 0, Str("bar" + std::to_string(i)));
  HSDLWND bar = SDL_GetWindowByCtrlID(w, SDL_IDC_LB_VSCROLL);
  ASSERT_NE(0u, bar);
  const auto *info = static_cast<const ScrollBarInfo *>(SDL_GetWindowAdditionalData2(bar));
  // The bar's content size is 31 rows for the 30 items. Its page is the 100-pixel window height.
  EXPECT_EQ(31 * h, info->contsize);
  EXPECT_EQ(100, info->contpagesize);
  EXPECT_EQ(h / 2, info->lineheight);
  Send(w, SDL_LB_SETTOPINDEX, 10);
  // The bar position is the top row times the item height: 10 * 30 = 300.
  EXPECT_EQ(10 * h, info->pos) << "the bar shows the top item";
  // The down arrow: one step of half an item; the list follows the bar.
  HSDLWND down = SDL_GetWindowByCtrlID(bar, SDL_IDC_ARROW_SECOND);
  ASSERT_NE(0u, down);
  int x = 0, y = 0;
  SDL_WindowToScreen(down, &x, &y);
  // Two arrow steps of 15 pixels make one whole row, so the top moves from 10 to 11.
  for (int i = 0; i < 2; ++i) {
    Send(down, SDL_MSG_MOUSE_LDOWN, Pos(x + 2, y + 2));
    Send(down, SDL_MSG_MOUSE_LEFTUP, Pos(x + 2, y + 2));
    RunUntilIdle();
  }
  EXPECT_EQ(11, Send(w, SDL_LB_GETTOPINDEX));
  // Deleting until everything fits puts the top back to 0.
  // 100 / 30: three rows show. With four items the top is at most 1.
  while (Send(w, SDL_LB_GETCOUNT) > 4) Send(w, SDL_LB_DELETESTRING, 0);
  EXPECT_EQ(1, Send(w, SDL_LB_GETTOPINDEX));
  Send(w, SDL_LB_DELETESTRING, 0);
  EXPECT_EQ(0, Send(w, SDL_LB_GETTOPINDEX));
}

// The bars sit at the window's right and bottom edges, the items use the
// rest: the window system's client rectangle, which already leaves the
// bars out, is not shortened a second time. Also after a move.
TEST_F(ListboxBarTest, BarsSitAtTheWindowEdgesAndItemsFillTheRest) {
  HSDLWND w = List(SDL_WS_VSCROLL | SDL_WS_HSCROLL, 100);
  Send(w, SDL_LB_ADDSTRING, 0, Str("one"));
  for (int width : {kW, 150}) {
    SDL_MoveWindow(w, kX, kY, width, 100);
    RunUntilIdle();
    SDL_Rect v{}, h{}, item{};
    ASSERT_EQ(0, SDL_GetWindowRect(SDL_GetWindowByCtrlID(w, SDL_IDC_LB_VSCROLL), &v));
    ASSERT_EQ(0, SDL_GetWindowRect(SDL_GetWindowByCtrlID(w, SDL_IDC_LB_HSCROLL), &h));
    // Rectangles are in the list's coordinates, so the vertical bar starts at the width minus the
    // bar size.
    EXPECT_EQ(width - SDL_LB_BARSIZE, v.x) << width;  // in the list's coordinates
    EXPECT_EQ(100 - SDL_LB_BARSIZE, h.y) << width;
    ASSERT_EQ(0, Send(w, SDL_LB_GETITEMRECT, 0, reinterpret_cast<SDL_LPARAM>(&item)));
    // The item width leaves out the bar only once, checked again after the move to width 150.
    EXPECT_EQ(width - SDL_LB_BARSIZE, item.w) << width;
  }
}

}  // namespace

namespace {

class ListboxStripTest : public ListboxTest {};

TEST_F(ListboxStripTest, CheckMarkCellsComeFromTheItemsStripWhereTheLevelPutsThem) {
  // Cells 11 wide: checked red at 0, unchecked green at 11, third state blue at 22.
  SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 33, 11, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  const Uint32 cells[3] = {SDL_MapRGB(s->format, 255, 0, 0), SDL_MapRGB(s->format, 0, 255, 0),
                           SDL_MapRGB(s->format, 0, 0, 255)};
  for (int c = 0; c < 3; ++c) {
    SDL_Rect r{static_cast<Sint16>(11 * c), 0, 11, 11};
    SDL_FillRect(s, &r, cells[c]);
  }
  HSDLBITMAP strip = SDL_CreateBitmapFromSurface(s);
  HSDLWND w = List(SDL_LBS_CHECKBOX);
  const int h = static_cast<int>(Send(w, SDL_LB_SETITEMHEIGHT, 0, 30));
  for (int level = 0; level < 2; ++level) {
    const std::string t = "strip" + std::to_string(level);
    LISTBOXITEMINFO info{const_cast<char *>(t.c_str()), 0, static_cast<Uint16>(level), strip};
    Send(w, SDL_LB_ADDSTRING, 0, reinterpret_cast<SDL_LPARAM>(&info));
  }
  struct Case {
    int mark;
    Uint32 want;
  };
  // Each mark value must pick its own cell: 0 green, SDL_LBIF_CHECKED red, SDL_LBIF_THIRDSTATE
  // blue.
  const Case cases[] = {{0, Map(0, 255, 0)}, {SDL_LBIF_CHECKED, Map(255, 0, 0)}, {SDL_LBIF_THIRDSTATE, Map(0, 0, 255)}};
  for (const Case &c : cases) {
    for (int level = 0; level < 2; ++level) Send(w, SDL_LB_SETCHECKMARK, static_cast<SDL_WPARAM>(level), c.mark);
    RunUntilIdle();
    for (int level = 0; level < 2; ++level) {
      // The same mark position as in the tap test, probed in the middle of each row at 30 pixels
      // per row, at both levels.
      const int x = kX + level * SDL_LB_LEVELINDENT + 2 + 5, y = kY + level * h + h / 2;
      EXPECT_EQ(c.want, ScreenPixel(x, y)) << "mark " << c.mark << " level " << level;
    }
  }
  // The list is destroyed first, while the strip its items were given still exists.
  SDL_DestoryWindow(w);
  SDL_UnLoadBitmap(strip);
}

}  // namespace
