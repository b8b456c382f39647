// The grid table and the table editor on a headless 32-bit screen: grid
// lines by pixels, the editor's refusal without a table, its commands on
// the operation database (checked through the database), the selected row
// drawn in its colours, label columns marked and chosen from a list, other
// cells typed on the soft keypad.
#include <gtest/gtest.h>

#include <string>

#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "runtime/services/symbols.h"
#include "runtime/sqlite_util.h"
#include "runtime/widget_notify.h"
#include "tests/widgets/widget_harness.h"
#include "widgets/input/soft_keypad.h"
#include "widgets/tables/tables.h"
#include "windowing/controls/sdl_controls.h"
#include "windowing/controls/sdl_edit.h"
#include "windowing/controls/sdl_listbox.h"
#include "windowing/controls/sdl_scrollbar.h"
#include "windowing/sdl_msgqueue.h"

using namespace widgettest;
using paneltest::ParamDef;
using paneltest::WidgetDef;

namespace {

const HmiAddress kCommand = HmiMakeAddress(0, LOCAL_4X_U16, 400);

// Two small keypads: letters (a, b, Enter) and digits (4, 2, Enter).
const char *kKeyboardXml = R"(<?xml version="1.0"?>
<keyboards>
 <kbabc num="3" width="90" height="30">
  <key1 x="0" y="0" width="30" height="30" code="97"/>
  <key2 x="30" y="0" width="30" height="30" code="98"/>
  <key3 x="60" y="0" width="30" height="30" code="13"/>
 </kbabc>
 <kbnum num="3" width="100" height="30">
  <key1 x="0" y="0" width="30" height="30" code="52"/>
  <key2 x="30" y="0" width="30" height="30" code="50"/>
  <key3 x="60" y="0" width="30" height="30" code="13"/>
 </kbnum>
</keyboards>)";

class Tables : public WidgetHarness {
 protected:
  void SetUp() override {
    HarnessProject p;
    p.extraIndex = "<keyboard path=\"keyboard.xml\"/>";
    Start(p);
    root_.WriteFile("/var/setting/hmi/keyboard.xml", kKeyboardXml);
    controls_ = InitEbControl() == 1;  // the edit box class, as the host registers it
  }
  void TearDown() override {
    WidgetHarness::TearDown();
    if (controls_) EbControlCleanUp();
  }
  bool controls_ = false;
  HSDLWND Make(const char *cls, const WidgetDef &def, int x, int y, int w, int h) {
    HtmlElement *e = host().AddWidget(page(), def);
    HSDLWND hwnd = CreateWidget(cls, e, ++ctrl_, x, y, w, h);
    RunUntilIdle();
    return hwnd;
  }
  int64_t Count(const char *sql) { return panel::SqliteFirstInt(getOperatelSqliteDB(), sql, -1); }
  // An editor over table ops (id key, name text), rows of 20 under a header.
  HSDLWND Editor(int rows, int height = 100) {
    panel::SqliteExec(getOperatelSqliteDB(), "drop table if exists ops; create table ops (id integer, name text);");
    for (int i = 1; i <= rows; ++i)
      panel::SqliteExec(getOperatelSqliteDB(),
                        ("insert into ops values (" + std::to_string(i) + ", 'n" + std::to_string(i) + "');").c_str());
    WidgetDef d;
    d.regAddr = kCommand;
    d.params = {ParamDef{"dbname", "ops"},       ParamDef{"dbsort", "order by id"}, ParamDef{"column", "2"},
                ParamDef{"rheight", "20"},       ParamDef{"flags", "1"},            ParamDef{"cwidth", "60,80"},
                ParamDef{"fileds", "id,name"},   ParamDef{"hname", "Id,Name"},      ParamDef{"filedtypes", "4,7"},
                ParamDef{"istyle", "110,0"},     ParamDef{"bkcolor", "FFFFFF"},     ParamDef{"sbkcolor", "0000F0"},
                ParamDef{"hbkcolor", "C0C0C0"},  ParamDef{"gridcolor", "000000"}};
    return Make(HMI_TABLEEDITOR_CLASS, d, 10, 10, 160, height);
  }
  void Send(HSDLWND w, int cmd) {
    SetRegisterIntValue(kCommand, -1, static_cast<uint32_t>(cmd));
    SDL_SendMessage(w, MSG_HMI_REGCHANGED, kCommand, 0);
    RunUntilIdle();
  }
  struct State {
    int v, h, rows, selected;
  };
  State Get(HSDLWND w) {
    State s{-9, -9, -9, -9};
    EXPECT_EQ(TableEditorState(w, &s.v, &s.h, &s.rows, &s.selected), 0);
    return s;
  }
  int ctrl_ = 0;
};

}  // namespace

TEST_F(Tables, grid_lines_fall_on_row_and_column_edges_and_extra_rows_are_dropped) {
  WidgetDef d;
  d.params = {ParamDef{"row", "9"},        ParamDef{"column", "3"},         ParamDef{"wpen", "1"},
              ParamDef{"rheight", "20"},   ParamDef{"cwidth", "30,40,50"},  ParamDef{"bkcolor", "FFFFFF"},
              ParamDef{"bordercolor", "FF0000"}};
  ASSERT_NE(Make(HMI_GRIDTABLE_CLASS, d, 20, 20, 150, 70), 0u);
  // 70 high: rows of 20 fit three times (their bottom lines at 20, 40, 60).
  for (int y : {0, 20, 40, 60}) EXPECT_EQ(Pixel(20 + 15, 20 + y), 0xFF0000u) << y;
  EXPECT_EQ(Pixel(20 + 15, 20 + 10), 0xFFFFFFu);
  for (int x : {0, 30, 70, 120}) EXPECT_EQ(Pixel(20 + x, 20 + 50), 0xFF0000u) << x;
  EXPECT_EQ(Pixel(20 + 15, 20 + 65), 0xFFFFFFu) << "no fourth row";
  EXPECT_EQ(CalculateValidRow(9, 20, 70), 3);
  EXPECT_EQ(CalculateValidRow(9, 0, 70), 0);
}

TEST_F(Tables, editor_without_a_table_name_is_not_created) {
  WidgetDef d;
  d.params = {ParamDef{"column", "1"}, ParamDef{"fileds", "id"}};
  EXPECT_EQ(Make(HMI_TABLEEDITOR_CLASS, d, 10, 10, 100, 100), 0u);
}

TEST_F(Tables, editor_pages_in_whole_rows_and_stays_inside_its_rows) {
  HSDLWND w = Editor(12);  // 100 high: header + 4 rows a page
  ASSERT_NE(w, 0u);
  EXPECT_EQ(Get(w).rows, 12);
  Send(w, TABLE_CMD_PAGE_UP);
  EXPECT_EQ(Get(w).v, 0) << "page up at the top";
  Send(w, TABLE_CMD_PAGE_DOWN);
  EXPECT_EQ(Get(w).v, 80);
  Send(w, TABLE_CMD_PAGE_DOWN);
  Send(w, TABLE_CMD_PAGE_DOWN);
  EXPECT_EQ(Get(w).v, 160) << "no page past the last rows";
  Send(w, TABLE_CMD_PAGE_UP);
  EXPECT_EQ(Get(w).v, 80);
  Send(w, TABLE_CMD_RIGHT);
  EXPECT_EQ(Get(w).h, 0) << "both columns fit";
  // The vertical bar follows: its thumb sits lower than at the top.
  HSDLWND bar = SDL_GetWindowByCtrlID(w, 0xFF03);
  ASSERT_NE(bar, 0u);
  EXPECT_EQ(SDL_GetWindowByCtrlID(w, 0xFF02), 0u) << "no horizontal bar while the columns fit";
  int info[8] = {0};  // the bar reports pos in slot 1
  SDL_SendMessage(bar, SDL_SBM_GETINFO, reinterpret_cast<SDL_WPARAM>(info), 0);
  EXPECT_EQ(info[1], 80);
  Send(w, 3);  // not a command
  EXPECT_EQ(Get(w).v, 80);
}

TEST_F(Tables, editor_deletes_the_selected_row_and_nothing_on_an_empty_table) {
  HSDLWND empty = Editor(0);
  ASSERT_NE(empty, 0u);
  Send(empty, TABLE_CMD_DELETE);
  EXPECT_EQ(Get(empty).rows, 0);
  SDL_DestoryWindow(empty);
  RunUntilIdle();

  HSDLWND w = Editor(3);
  // Touch row 2 (data row 1: id 2) in the name column.
  Press(10 + 100, 10 + 20 + 20 + 10);
  Release(10 + 100, 10 + 20 + 20 + 10);
  RunUntilIdle();
  EXPECT_EQ(Get(w).selected, 1);
  EXPECT_EQ(Pixel(10 + 5, 10 + 45), 0x0000F0u) << "selected row colours";
  Send(w, TABLE_CMD_DELETE);
  EXPECT_EQ(Count("select count(*) from ops;"), 2);
  EXPECT_EQ(Count("select count(*) from ops where id = 2;"), 0);
  EXPECT_EQ(Get(w).rows, 2);
  EXPECT_EQ(Get(w).selected, -1);
  // Touching the header selects nothing.
  Press(10 + 100, 10 + 5);
  Release(10 + 100, 10 + 5);
  RunUntilIdle();
  EXPECT_EQ(Get(w).selected, -1);
}

TEST_F(Tables, editor_stores_an_edited_cell_by_its_key) {
  HSDLWND w = Editor(3);
  Press(10 + 100, 10 + 20 + 40 + 10);  // data row 2 (id 3), name column
  Release(10 + 100, 10 + 20 + 40 + 10);
  RunUntilIdle();
  HSDLWND edit = SDL_GetWindowByCtrlID(w, TABLEEDITOR_EDIT_ID);
  ASSERT_NE(edit, 0u);
  const char text[] = "x'); drop table ops; --";
  SDL_SendMessage(edit, SDL_MSG_SETTEXT, reinterpret_cast<SDL_WPARAM>(text), sizeof text);
  SDL_SendMessage(w, SDL_MSG_NOTIFY, (static_cast<SDL_WPARAM>(TABLEEDITOR_EDIT_ID) << 16) | SDL_EN_ENTER, 0);
  RunUntilIdle();
  EXPECT_EQ(SDL_GetWindowByCtrlID(w, TABLEEDITOR_EDIT_ID), 0u) << "the edit box closes";
  EXPECT_EQ(Count("select count(*) from ops where id = 3 and name = 'x''); drop table ops; --';"), 1);
  EXPECT_EQ(Count("select count(*) from ops;"), 3);
}

TEST_F(Tables, editor_cells_are_typed_on_the_soft_keypad) {
  HSDLWND w = Editor(3);
  auto tap = [&](int x, int y) {
    Press(x, y);
    RunUntilIdle();
    Release(x, y);
    RunUntilIdle();
  };
  // Taps key k (from 0, left to right) of the open keypad.
  auto key = [&](int k) {
    SDL_RECT pad{};
    ASSERT_EQ(0, GetWindowScreenRect(HMIGetSoftKeypad(), &pad));
    tap(pad.left + 30 * k + 15, pad.top + 15);
  };
  // A text cell: the letter keypad opens below the cell, typing into the edit box.
  tap(10 + 100, 10 + 20 + 40 + 10);  // data row 2 (id 3), name column
  HSDLWND edit = SDL_GetWindowByCtrlID(w, TABLEEDITOR_EDIT_ID);
  ASSERT_NE(edit, 0u);
  ASSERT_NE(HMIGetSoftKeypad(), 0u);
  EXPECT_EQ(HMIGetSoftKeypadOwner(), edit);
  SDL_RECT pad{}, cell{};
  GetWindowScreenRect(HMIGetSoftKeypad(), &pad);
  GetWindowScreenRect(edit, &cell);
  EXPECT_EQ(pad.top, cell.bottom + 1) << "below the cell";
  EXPECT_EQ(pad.right - pad.left + 1, 90) << "the letter layout";
  SDL_SendMessage(edit, SDL_MSG_SETTEXT, reinterpret_cast<SDL_WPARAM>(""), 1);
  key(0);
  key(1);
  key(0);
  key(2);  // Enter
  EXPECT_EQ(SDL_GetWindowByCtrlID(w, TABLEEDITOR_EDIT_ID), 0u) << "Enter closes the edit box";
  EXPECT_EQ(HMIGetSoftKeypad(), 0u) << "and its keypad";
  EXPECT_EQ(Count("select count(*) from ops where id = 3 and name = 'aba';"), 1);

  // A number cell gets the digit keypad; leaving the keypad drops the edit.
  tap(10 + 30, 10 + 20 + 10);  // data row 0 (id 1), id column
  edit = SDL_GetWindowByCtrlID(w, TABLEEDITOR_EDIT_ID);
  ASSERT_NE(edit, 0u);
  ASSERT_NE(HMIGetSoftKeypad(), 0u);
  GetWindowScreenRect(HMIGetSoftKeypad(), &pad);
  EXPECT_EQ(pad.right - pad.left + 1, 100) << "the digit layout";
  SDL_SendMessage(edit, SDL_MSG_SETTEXT, reinterpret_cast<SDL_WPARAM>(""), 1);
  key(0);
  key(1);
  EXPECT_STREQ("42", reinterpret_cast<const char *>(SDL_SendMessage(edit, SDL_MSG_GETTEXT, 0, 0)));
  SDL_SendMessage(HMIGetSoftKeypad(), SDL_MSG_MOUSE_LEAVE, 0, 0);
  RunUntilIdle();
  EXPECT_EQ(SDL_GetWindowByCtrlID(w, TABLEEDITOR_EDIT_ID), 0u) << "Escape closes the edit box";
  EXPECT_EQ(HMIGetSoftKeypad(), 0u);
  EXPECT_EQ(Count("select count(*) from ops where id = 1;"), 1) << "nothing stored";

  // Typing again and Enter stores the number.
  tap(10 + 30, 10 + 20 + 10);
  edit = SDL_GetWindowByCtrlID(w, TABLEEDITOR_EDIT_ID);
  ASSERT_NE(edit, 0u);
  SDL_SendMessage(edit, SDL_MSG_SETTEXT, reinterpret_cast<SDL_WPARAM>(""), 1);
  key(0);
  key(1);
  key(2);
  EXPECT_EQ(Count("select count(*) from ops where id = 42 and name = 'n1';"), 1);

  // Destroying the editor closes an open keypad with its edit box.
  tap(10 + 100, 10 + 20 + 10);
  ASSERT_NE(HMIGetSoftKeypad(), 0u);
  SDL_DestoryWindow(w);
  RunUntilIdle();
  EXPECT_EQ(HMIGetSoftKeypad(), 0u);
}

TEST_F(Tables, editor_places_cell_text_by_column_style_and_marks_list_cells) {
  panel::SqliteExec(getOperatelSqliteDB(), "drop table if exists ops; create table ops (a integer, b integer, c integer, "
                                           "d integer); insert into ops values (8, 8, 8, 8);");
  WidgetDef d;
  d.params = {ParamDef{"dbname", "ops"},           ParamDef{"column", "4"},          ParamDef{"rheight", "20"},
              ParamDef{"cwidth", "70,70,70,70"},    ParamDef{"fileds", "a,b,c,d"},    ParamDef{"filedtypes", "4,4,4,30D"},
              ParamDef{"istyle", "200,201,202,200"}, ParamDef{"bkcolor", "FFFFFF"},   ParamDef{"gridcolor", "00FF00"}};
  d.font = Font(12);
  HSDLWND w = Make(HMI_TABLEEDITOR_CLASS, d, 0, 10, 300, 60);
  ASSERT_NE(w, 0u);
  // Dark pixels of row 0 in each cell: where the text (and the mark) lie.
  auto Dark = [](uint32_t rgb) { return ((rgb >> 16) & 0xFF) < 0x60 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60; };
  struct Span {
    int first = -1, last = -1;
  };
  auto dark = [&](int cell) {
    Span s;
    for (int x = cell * 70 + 1; x < cell * 70 + 70; ++x)
      for (int y = 10 + 2; y < 10 + 19; ++y)
        if (Dark(Pixel(x, y))) {
          if (s.first < 0) s.first = x - cell * 70;
          s.last = x - cell * 70;
          break;
        }
    return s;
  };
  const Span left = dark(0), centre = dark(1), right = dark(2), list = dark(3);
  ASSERT_GE(left.first, 0);
  ASSERT_GE(centre.first, 0);
  ASSERT_GE(right.first, 0);
  EXPECT_LT(left.first, 8) << "style 0: at the left edge";
  EXPECT_NEAR((centre.first + centre.last) / 2, 35, 3) << "style 1: centred";
  EXPECT_GT(right.last, 62) << "style 2: at the right edge";
  EXPECT_EQ(left.last - left.first, right.last - right.first) << "the same text";
  // The label cell: its text at the left, the list mark at the right.
  EXPECT_EQ(list.first, left.first);
  EXPECT_GT(list.last, 55);
  EXPECT_TRUE(Dark(Pixel(3 * 70 + 70 - 7, 10 + 10))) << "the mark's middle";
}

// The edit box passes key releases on to its host, the editor: while a
// cell is edited they are typing, not commands (backspace is 8, "fill the
// row from the input registers"; 2 would delete the row). Outside an edit
// a key release still is a command.
TEST_F(Tables, editor_keys_typed_into_a_cell_are_not_commands) {
  panel::SqliteExec(getOperatelSqliteDB(), "drop table if exists ops; create table ops (id integer, name text);"
                                           "insert into ops values (1, 'n1'); insert into ops values (2, 'n2');");
  const HmiAddress input = HmiMakeAddress(0, LOCAL_4X_STRING, 500);
  SetRegisterStringValue(input, -1, "filled");
  char iaddr[40];
  snprintf(iaddr, sizeof iaddr, "0,x%x", input);
  WidgetDef d;
  d.regAddr = kCommand;
  d.params = {ParamDef{"dbname", "ops"},   ParamDef{"dbsort", "order by id"}, ParamDef{"column", "2"},
              ParamDef{"rheight", "20"},   ParamDef{"flags", "1"},            ParamDef{"cwidth", "60,80"},
              ParamDef{"fileds", "id,name"}, ParamDef{"filedtypes", "4,7"},   ParamDef{"istyle", "110,0"},
              ParamDef{"iaddr", iaddr}};
  HSDLWND w = Make(HMI_TABLEEDITOR_CLASS, d, 10, 10, 160, 100);
  ASSERT_NE(w, 0u);
  Press(10 + 100, 10 + 20 + 20 + 10);  // data row 1 (id 2), name column
  Release(10 + 100, 10 + 20 + 20 + 10);
  RunUntilIdle();
  HSDLWND edit = SDL_GetWindowByCtrlID(w, TABLEEDITOR_EDIT_ID);
  ASSERT_NE(edit, 0u);
  SDL_SendMessage(edit, SDL_MSG_KEY_DOWN, SDLK_END, 0);
  for (int k : {8, int{TABLE_CMD_DELETE}, int{TABLE_CMD_FILL}}) {  // as the keypad sends them
    SDL_SendVirtualKey(edit, k, HMI_KEY_PRESS);
    SDL_SendVirtualKey(edit, k, 0);
    RunUntilIdle();
  }
  EXPECT_EQ(Count("select count(*) from ops;"), 2) << "no row deleted";
  EXPECT_EQ(Count("select count(*) from ops where name = 'filled';"), 0) << "no row filled";
  ASSERT_EQ(SDL_GetWindowByCtrlID(w, TABLEEDITOR_EDIT_ID), edit) << "still editing";
  EXPECT_STREQ("n", reinterpret_cast<const char *>(SDL_SendMessage(edit, SDL_MSG_GETTEXT, 0, 0)))
      << "backspace took the last character";
  SDL_SendVirtualKey(edit, SDLK_RETURN, HMI_KEY_PRESS);
  SDL_SendVirtualKey(edit, SDLK_RETURN, 0);
  RunUntilIdle();
  EXPECT_EQ(Count("select count(*) from ops where id = 2 and name = 'n';"), 1);
  // The row stays selected; a key release now is a command again.
  SDL_SendMessage(w, SDL_MSG_KEY_UP, TABLE_CMD_FILL, 0);
  RunUntilIdle();
  EXPECT_EQ(Count("select count(*) from ops where id = 2 and name = 'filled';"), 1);
}

TEST_F(Tables, editor_inserts_a_record_from_its_input_registers) {
  panel::SqliteExec(getOperatelSqliteDB(), "drop table if exists ops; create table ops (id integer, name text);");
  char iaddr[40];
  snprintf(iaddr, sizeof iaddr, "%X,%X", HmiMakeAddress(0, LOCAL_4X_I32, 410), HmiMakeAddress(0, LOCAL_4X_STRING, 420));
  WidgetDef d;
  d.regAddr = kCommand;
  d.params = {ParamDef{"dbname", "ops"},     ParamDef{"column", "2"},        ParamDef{"fileds", "id,name"},
              ParamDef{"filedtypes", "4,7"}, ParamDef{"istyle", "10,0"},     ParamDef{"cwidth", "60,80"},
              ParamDef{"iaddr", iaddr}};
  HSDLWND w = Make(HMI_TABLEEDITOR_CLASS, d, 10, 10, 160, 100);
  ASSERT_NE(w, 0u);
  SetRegisterIntValue(HmiMakeAddress(0, LOCAL_4X_I32, 410), -1, 42);
  SetRegisterStringValue(HmiMakeAddress(0, LOCAL_4X_STRING, 420), -1, "o'k");
  Send(w, TABLE_CMD_INSERT);
  EXPECT_EQ(Count("select count(*) from ops where id = 42 and name = 'o''k';"), 1);
  EXPECT_EQ(Get(w).rows, 1);
}

TEST_F(Tables, editor_marks_the_data_cells_of_label_columns_only) {
  panel::SqliteExec(getOperatelSqliteDB(),
                    "drop table if exists ops; create table ops (id integer, state integer);"
                    "insert into ops values (1, 10);");
  WidgetDef d;
  d.params = {ParamDef{"dbname", "ops"},       ParamDef{"column", "2"},       ParamDef{"rheight", "20"},
              ParamDef{"cwidth", "60,80"},     ParamDef{"fileds", "id,state"}, ParamDef{"hname", "Id,State"},
              ParamDef{"filedtypes", "4,30D"}, ParamDef{"istyle", "10,0"},    ParamDef{"flags", "1"},
              ParamDef{"bkcolor", "FFFFFF"},   ParamDef{"color", "0000FF"},   ParamDef{"hbkcolor", "C0C0C0"},
              ParamDef{"hcolor", "00FF00"}};
  ASSERT_NE(Make(HMI_TABLEEDITOR_CLASS, d, 10, 10, 160, 100), 0u);
  // Data row 0 spans y 20-39; the state cell x 60-139. The mark is a
  // triangle pointing down near the cell's right end, in the text colour.
  EXPECT_EQ(Pixel(10 + 127, 10 + 28), 0x0000FFu) << "its wide top";
  EXPECT_EQ(Pixel(10 + 135, 10 + 28), 0x0000FFu);
  EXPECT_EQ(Pixel(10 + 131, 10 + 32), 0x0000FFu) << "its tip";
  EXPECT_EQ(Pixel(10 + 127, 10 + 32), 0xFFFFFFu) << "narrower below";
  EXPECT_EQ(Pixel(10 + 51, 10 + 28), 0xFFFFFFu) << "no mark in the number column";
  EXPECT_EQ(Pixel(10 + 131, 10 + 8), 0xC0C0C0u) << "no mark in the header";
}

TEST_F(Tables, editor_label_column_chooses_from_its_label_group) {
  root_.WriteFile(LABEL_DEF_FILE,
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?><labeldef><label><grp id=\"3\" num=\"3\">"
                  "<status001 value=\"10\" text=\"idle\"/><status002 value=\"20\" text=\"run\"/>"
                  "<status003 value=\"30\" text=\"stop\"/></grp></label></labeldef>");
  ASSERT_EQ(0, InitGroupTagString());
  panel::SqliteExec(getOperatelSqliteDB(),
                    "drop table if exists ops; create table ops (id integer, state integer);"
                    "insert into ops values (1, 30); insert into ops values (2, 20);");
  WidgetDef d;
  d.params = {ParamDef{"dbname", "ops"},         ParamDef{"dbsort", "order by id"}, ParamDef{"column", "2"},
              ParamDef{"rheight", "20"},         ParamDef{"cwidth", "60,80"},       ParamDef{"fileds", "id,state"},
              ParamDef{"filedtypes", "4,30D"},   ParamDef{"istyle", "10,200"}};  // state: type 13, group 3
  HSDLWND w = Make(HMI_TABLEEDITOR_CLASS, d, 10, 10, 160, 150);
  ASSERT_NE(w, 0u);
  Press(10 + 100, 10 + 20 + 10);  // data row 1 (id 2, state 20)
  Release(10 + 100, 10 + 20 + 10);
  RunUntilIdle();
  EXPECT_EQ(SDL_GetWindowByCtrlID(w, TABLEEDITOR_EDIT_ID), 0u) << "no edit box for a label column";
  HSDLWND list = SDL_GetFocus();  // the list pops up over the page, focused
  ASSERT_NE(list, 0u);
  ASSERT_EQ(TABLEEDITOR_LIST_ID, SDL_GetDlgCtrlID(list));
  ASSERT_EQ(3, SDL_SendMessage(list, SDL_LB_GETCOUNT, 0, 0));
  const char *const labels[] = {"idle", "run", "stop"};
  for (int i = 0; i < 3; ++i)
    EXPECT_STREQ(labels[i],
                 reinterpret_cast<const char *>(SDL_SendMessage(list, SDL_LB_GETTEXT, static_cast<SDL_WPARAM>(i), 0)));
  EXPECT_EQ(1, SDL_SendMessage(list, SDL_LB_GETCURSEL, 0, 0)) << "the cell's label preselected";
  // Tap the third item ("stop") where the list shows it.
  SDL_Rect item{};
  ASSERT_EQ(0, SDL_SendMessage(list, SDL_LB_GETITEMRECT, 2, reinterpret_cast<SDL_LPARAM>(&item)));
  int x = item.x + item.w / 2, y = item.y + item.h / 2;
  SDL_WindowToScreen(list, &x, &y);
  Press(x, y);
  Release(x, y);
  RunUntilIdle();
  EXPECT_NE(list, SDL_GetFocus()) << "the list closes";
  EXPECT_EQ(Count("select state from ops where id = 2;"), 30);
  EXPECT_EQ(Count("select state from ops where id = 1;"), 30) << "other rows untouched";
  // A cell whose value has no label opens the list with nothing selected.
  panel::SqliteExec(getOperatelSqliteDB(), "update ops set state = 99 where id = 1;");
  Press(10 + 100, 10 + 10);
  Release(10 + 100, 10 + 10);
  RunUntilIdle();
  list = SDL_GetFocus();
  ASSERT_NE(list, 0u);
  ASSERT_EQ(TABLEEDITOR_LIST_ID, SDL_GetDlgCtrlID(list));
  EXPECT_LT(SDL_SendMessage(list, SDL_LB_GETCURSEL, 0, 0), 0);
  SDL_DestoryWindow(w);
  RunUntilIdle();
  CloseGroupTagString();
}
