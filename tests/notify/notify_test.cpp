// The widget address map and the message hook.
//   1. Tables: map rows, current page, widget windows and flagged addresses
//      -> the exact sequence of hook messages and what stays flagged.
//   2. The three flagging calls (by address, by recipe database, security
//      level widgets of the current and previous page).
//   3. Through the real loop: a register write reaches the widget's procedure.
//   4. Function keys to the other widgets bound to an address.
#include <tuple>

#include "tests/notify/notify_fixture.h"

namespace notifytest {
namespace {

constexpr HmiAddress A = 0x00030010;  // 4X 16
constexpr HmiAddress B = 0x00030011;  // 4X 17
constexpr HmiAddress C = 0x00010005;  // 0X 5

// One expected hook message: the widget that gets it and the address carried in wp. lp is always
// the case's page.
struct Expect {
  uint32_t ctrlId;
  HmiAddress addr;
};

// One table case: the map rows, the current page, the control ids that get windows, the addresses
// flagged in call order, the expected messages in order and the entries left flagged.
struct HookCaseDef {
  const char *name;
  std::vector<MapRow> map;
  int page;
  std::vector<uint32_t> windows;
  std::vector<HmiAddress> flagged;
  std::vector<Expect> messages;
  std::vector<int> stillFlagged;  // entry indexes flagged after draining
};

// Messages follow map order, not flagging order: B is flagged before A, yet 11 (A) comes first. A
// flagged entry of another page keeps its flag. An entry whose window is missing loses its flag
// without a message.
const HookCaseDef kHookCases[] = {
    {"two entries on the page give two messages in file order",
     {{1, 11, A}, {1, 12, B}}, 1, {11, 12}, {B, A}, {{11, A}, {12, B}}, {}},
    {"an entry of another page stays flagged",
     {{2, 11, A}, {1, 12, A}}, 1, {11, 12}, {A}, {{12, A}}, {0}},
    {"a flagged entry without a window is dropped",
     {{1, 99, A}, {1, 12, B}}, 1, {12}, {A, B}, {{12, B}}, {}},
    {"two widgets bound to one address both hear of it",
     {{1, 11, A}, {1, 12, A}, {1, 13, C}}, 1, {11, 12, 13}, {A}, {{11, A}, {12, A}}, {}},
    {"an address nobody is bound to flags nothing",
     {{1, 11, A}}, 1, {11}, {C}, {}, {}},
    {"nothing flagged gives nothing",
     {{1, 11, A}}, 1, {11}, {}, {}, {}},
    {"a negative page number is a page like any other",
     {{-1, 11, A}, {1, 12, A}}, -1, {11, 12}, {A}, {{11, A}}, {1}},
};

class HookTable : public NotifyTest, public ::testing::WithParamInterface<HookCaseDef> {};

TEST_P(HookTable, ProducesTheExpectedMessages) {
  const HookCaseDef &c = GetParam();
  WriteMap(c.map);
  ASSERT_EQ(static_cast<int>(c.map.size()), LoadWidgetAddrMap());
  SetCurrentHMIPage(c.page);
  HSDLWND page = MakePage(c.windows);
  for (HmiAddress a : c.flagged) SetWidgetAddrFlags(a);
  std::vector<Got> got = Drain(page);
  std::vector<Got> want;
  for (const Expect &e : c.messages)
    want.push_back(Got{e.ctrlId, MSG_HMI_REGCHANGED, e.addr, static_cast<SDL_LPARAM>(c.page)});
  EXPECT_EQ(want, got);
  std::vector<int> flagged;
  for (int i = 0; i < g_widgetnum; ++i)
    if (g_widgetlist[i].changed) flagged.push_back(i);
  EXPECT_EQ(c.stillFlagged, flagged);
  // One more call settles g_widgetChanged for what is left.
  SDL_MSG msg{};
  // This call finds nothing to deliver, returns -1 and leaves g_widgetChanged at 1 only if flags
  // remain, as in the other-page and negative-page cases.
  EXPECT_EQ(-1, HmiMessageHook(page, &msg));
  EXPECT_EQ(c.stillFlagged.empty() ? 0 : 1, g_widgetChanged) << "after a call that found nothing to deliver";
}

INSTANTIATE_TEST_SUITE_P(Cases, HookTable, ::testing::ValuesIn(kHookCases),
                         [](const auto &info) {
                           std::string n = info.param.name;
                           for (char &ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// SetUp freed the map and root_ holds no map file, so the hook, the function keys and the load all
// answer -1.
TEST_F(NotifyTest, WithoutAMapTheHookAndFunctionKeysAnswerMinusOne) {
  HSDLWND page = MakePage({11});
  SetWidgetAddrFlags(A);
  SDL_MSG msg{};
  EXPECT_EQ(-1, HmiMessageHook(page, &msg));
  EXPECT_EQ(-1, SendAddrFunctionKey(Widget(11), A, 13, 1));
  EXPECT_EQ(-1, LoadWidgetAddrMap()) << "no map file";
}

// Without a view the hook finds no widget, and the entry keeps its flag instead of losing it.
TEST_F(NotifyTest, APageWithoutAViewGetsNothingAndKeepsItsFlags) {
  WriteMap({{1, 11, A}});
  ASSERT_EQ(1, LoadWidgetAddrMap());
  SetCurrentHMIPage(1);
  HSDLWND page = MakePage({11}, /*withView=*/false);
  SetWidgetAddrFlags(A);
  EXPECT_TRUE(Drain(page).empty());
  EXPECT_EQ(1, g_widgetlist[0].changed);
}

// The flag survives the page change and is delivered with lp 2 once page 2 is current.
TEST_F(NotifyTest, AnEntryOfAnotherPageIsDeliveredOnceItsPageIsCurrent) {
  WriteMap({{2, 11, A}});
  ASSERT_EQ(1, LoadWidgetAddrMap());
  SetCurrentHMIPage(1);
  HSDLWND page = MakePage({11});
  SetWidgetAddrFlags(A);
  EXPECT_TRUE(Drain(page).empty());
  SetCurrentHMIPage(2);
  EXPECT_EQ((std::vector<Got>{{11, MSG_HMI_REGCHANGED, A, 2}}), Drain(page));
}

int g_wakes = 0;
void CountWake() { ++g_wakes; }

// The waker runs once per pending period: on the first flag while nothing
// was pending, again only after the hook has taken everything; never for a
// change no widget follows.
TEST_F(NotifyTest, WakerRunsWhenAChangeBecomesPending) {
  WriteMap({{1, 11, A}, {1, 12, B}});
  ASSERT_EQ(2, LoadWidgetAddrMap());
  SetCurrentHMIPage(1);
  HSDLWND page = MakePage({11, 12});
  g_wakes = 0;
  SetWidgetChangeWaker(CountWake);
  // Address 4X 77 is in no map entry, so flagging it wakes nothing.
  SetWidgetAddrFlags(HmiMakeAddress(0, 3, 77));
  EXPECT_EQ(0, g_wakes);
  SetWidgetAddrFlags(A);
  SetWidgetAddrFlags(B);
  // Three flags in one pending period give a single wake.
  SetWidgetAddrFlags(A);
  EXPECT_EQ(1, g_wakes);
  EXPECT_EQ(2u, Drain(page).size());
  // Drain took everything, so this flag starts a new period and wakes again.
  SetWidgetAddrFlags(B);
  EXPECT_EQ(2, g_wakes);
  // With the waker cleared, flagging still works and the count stays at 2.
  SetWidgetChangeWaker(nullptr);
  Drain(page);
  SetWidgetAddrFlags(A);
  EXPECT_EQ(2, g_wakes);
}

TEST_F(NotifyTest, ATrailingPartialRecordIsIgnored) {
  // Seven trailing bytes are less than one 12-byte record and are ignored; the second entry still
  // starts unflagged.
  root_.WriteFile(WIDGET_ADDR_MAP_FILE, MapBytes({{1, 11, A}, {1, 12, B}}) + std::string(7, '\x55'));
  EXPECT_EQ(2, LoadWidgetAddrMap());
  EXPECT_EQ(11u, g_widgetlist[0].ctrlId);
  EXPECT_EQ(B, g_widgetlist[1].addr);
  EXPECT_EQ(0, g_widgetlist[1].changed);
}

// The flagging call for database 3 marks entries on device 255 whose offset above bit 10 is 3,
// whatever their page or type. For example, (3 << 10) | 1 is 3073. The local entry has the same
// offset but is on device 0, so it stays clear.
TEST_F(NotifyTest, RecipeDatabaseFlagsOnlyThatDatabasesItems) {
  const HmiAddress db3item1 = HmiMakeAddress(255, 0, (3u << 10) | 1);
  const HmiAddress db3item9 = HmiMakeAddress(255, 2, (3u << 10) | 9);
  const HmiAddress db4item1 = HmiMakeAddress(255, 0, (4u << 10) | 1);
  const HmiAddress local3 = HmiMakeAddress(0, 3, (3u << 10) | 1);  // same offset, not the recipe device
  WriteMap({{1, 11, db3item1}, {1, 12, db4item1}, {2, 13, db3item9}, {1, 14, local3}});
  ASSERT_EQ(4, LoadWidgetAddrMap());
  SetWidgetAddrFlags2(3);
  EXPECT_EQ((std::vector<int>{1, 0, 1, 0}),
            (std::vector<int>{g_widgetlist[0].changed, g_widgetlist[1].changed, g_widgetlist[2].changed,
                              g_widgetlist[3].changed}));
  EXPECT_EQ(1, g_widgetChanged);
}

// Page 5 is current and page 4 previous. Only the level entries on those pages are flagged: page
// 6's level entry and page 5's plain address are not.
TEST_F(NotifyTest, LoginRefreshFlagsLevelWidgetsOfTheCurrentAndPreviousPage) {
  const HmiAddress level3 = 0x00FF0003;
  WriteMap({{4, 11, level3}, {5, 12, level3}, {6, 13, level3}, {5, 14, A}});
  ASSERT_EQ(4, LoadWidgetAddrMap());
  SetCurrentHMIPage(4);
  SetCurrentHMIPage(5);  // previous 4
  SetWidgetAddrFlagsSafe();
  EXPECT_EQ((std::vector<int>{1, 1, 0, 0}),
            (std::vector<int>{g_widgetlist[0].changed, g_widgetlist[1].changed, g_widgetlist[2].changed,
                              g_widgetlist[3].changed}));
}

// Words 16-17 of 4X written: every widget whose element overlaps them is
// told, whatever type it reads the words as; nothing outside is.
TEST_F(NotifyTest, AWriteOfSeveralRegistersFlagsEveryWidgetItCovers) {
  struct Probe {
    HmiAddress addr;
    int flagged;
  } probes[] = {
      {HmiMakeAddress(0, LOCAL_4X_U16, 16), 1},    {HmiMakeAddress(0, LOCAL_4X_U16, 17), 1},
      {HmiMakeAddress(0, LOCAL_4X_FLOAT, 15), 1},  {HmiMakeAddress(0, LOCAL_4X_DOUBLE, 13), 1},
      {HmiMakeAddress(0, LOCAL_4X_STRING, 17), 1}, {HmiMakeAddress(0, LOCAL_4X_DOUBLE, 12), 0},
      {HmiMakeAddress(0, LOCAL_4X_U16, 18), 0},    {HmiMakeAddress(0, LOCAL_4X_U16, 15), 0},
      {HmiMakeAddress(0, LOCAL_3X_U16, 16), 0},    {HmiMakeAddress(0, LOCAL_0X_BIT, 16), 0},
  };
  std::vector<MapRow> rows;
  for (size_t i = 0; i < sizeof probes / sizeof probes[0]; ++i)
    rows.push_back({1, static_cast<uint32_t>(11 + i), probes[i].addr});
  WriteMap(rows);
  ASSERT_EQ(static_cast<int>(rows.size()), LoadWidgetAddrMap());
  // Words 16 and 17 of 4X are written. As the expectations imply, a float at 15 covers 15 and 16
  // and a double at 13 covers 13 to 16, so both are flagged. A double at 12 ends at 15 and is not.
  // Entries of 3X or 0X at offset 16 are other areas.
  notify_register_changed(0, LOCAL_4X_U16, 16, 2);
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(probes[i].flagged, g_widgetlist[i].changed) << "entry " << i << " address " << std::hex << probes[i].addr;
}

TEST_F(NotifyTest, CoilWritesFlagEveryCoilTheyCover) {
  WriteMap({{1, 11, HmiMakeAddress(0, LOCAL_0X_BIT, 5)}, {1, 12, HmiMakeAddress(0, LOCAL_0X_BIT, 7)},
            {1, 13, HmiMakeAddress(0, LOCAL_0X_BIT, 8)}});
  ASSERT_EQ(3, LoadWidgetAddrMap());
  // Three coils from 5 cover 5, 6 and 7, and coil 8 is past the end.
  notify_register_changed(0, LOCAL_0X_BIT, 5, 3);
  EXPECT_EQ(1, g_widgetlist[0].changed);
  EXPECT_EQ(1, g_widgetlist[1].changed);
  EXPECT_EQ(0, g_widgetlist[2].changed);
}

// The hook is installed into the real message loop, and 50 turns of get, translate and dispatch
// bring the hook message to widget 12's procedure.
TEST_F(NotifyTest, TheLoopDeliversTheHookMessageToTheWidget) {
  WriteMap({{1, 11, A}, {1, 12, B}});
  ASSERT_EQ(2, LoadWidgetAddrMap());
  SetCurrentHMIPage(1);
  HSDLWND page = MakePage({11, 12});
  SDL_SetMessageHook(HmiMessageHook);
  SetWidgetAddrFlags(B);
  SDL_MSG msg{};
  for (int turns = 0; turns < 50; ++turns) {
    const int r = SDL_GetMessage(page, &msg);
    if (r > 0) {
      SDL_TranslateMessage(&msg);
      SDL_DisptachMessage(&msg);
    }
  }
  // Removed before asserting, so that a failed expectation cannot leave the hook installed.
  SDL_SetMessageHook(nullptr);
  std::vector<Got> regchanged;
  for (const Got &g : Log())
    if (g.msg == MSG_HMI_REGCHANGED) regchanged.push_back(g);
  EXPECT_EQ((std::vector<Got>{{12, MSG_HMI_REGCHANGED, B, 1}}), regchanged);
}

// Entry 11 is the sender and is skipped, 13 is bound to B, 14 is on page 2 and 99 has no window,
// so only widget 12 gets the key.
TEST_F(NotifyTest, FunctionKeysReachTheOtherWidgetsBoundToTheAddress) {
  WriteMap({{1, 11, A}, {1, 12, A}, {1, 13, B}, {2, 14, A}, {1, 99, A}});
  ASSERT_EQ(5, LoadWidgetAddrMap());
  SetCurrentHMIPage(1);
  MakePage({11, 12, 13, 14});
  struct KeyCaseDef {
    uint32_t flags;
    int msg;
    SDL_LPARAM state;
  } cases[] = {{1, SDL_MSG_KEY_DOWN, 0}, {0, SDL_MSG_KEY_UP, 0}, {0x2001, SDL_MSG_KEY_DOWN, 0x2000},
               {0xFFFF0006, SDL_MSG_KEY_UP, 0x0006}};
  for (const KeyCaseDef &k : cases) {
    Log().clear();
    EXPECT_EQ(1, SendAddrFunctionKey(Widget(11), A, 13, k.flags)) << "only 12: 11 is the sender, 14 on page 2";
    std::vector<Got> keys;
    for (const Got &g : Log())
      if (g.msg == SDL_MSG_KEY_DOWN || g.msg == SDL_MSG_KEY_UP) keys.push_back(g);
    EXPECT_EQ((std::vector<Got>{{12, k.msg, 13, k.state}}), keys) << "flags " << std::hex << k.flags;
  }
}

}  // namespace
}  // namespace notifytest
