// Widget visibility by safe register and by user level.
//   1. Paint check (getWidgetSafeGroup): safe register value and user level
//      tables -> shown or hidden.
//   2. Change message (showBySafeAddr): the same tables through the change
//      path, plus changes of other addresses leaving the widget alone.
#include "hostif/host_page_engine.h"
#include "runtime/panelcore.h"
#include "tests/notify/notify_fixture.h"

namespace notifytest {
namespace {

constexpr HmiAddress kSafe = 0x00030064;  // 4X 100 (16-bit)
constexpr HmiAddress kSafe32 = 0x00050010; // 4X 32-bit element 16

struct SafeCaseDef {
  const char *what;
  HmiAddress safe;
  int expected;
  uint32_t regValue;  // written to the safe register (register cases)
  int userLevel;      // 3X 8,200
  bool visible;
};

const SafeCaseDef kCases[] = {
    {"no safe address", 0, 0, 0, 6, true},
    {"register holds the value", kSafe, 5, 5, 6, true},
    {"register holds another value", kSafe, 5, 4, 6, false},
    {"16-bit 0xFFFF is -1", kSafe, -1, 0xFFFF, 6, true},
    {"32-bit 0x10001 is not 1", kSafe32, 1, 0x10001, 6, false},
    {"32-bit -1 is -1", kSafe32, -1, 0xFFFFFFFF, 6, true},
    {"level 0 asks for nothing", 0x00FF0000, 0, 0, 6, true},
    {"level 3 hidden from user level 6", 0x00FF0003, 0, 0, 6, false},
    {"level 3 shown to user level 3", 0x00FF0003, 0, 0, 3, true},
    {"level 6 shown to user level 1", 0x00FF0006, 0, 0, 1, true},
    {"marker with device byte too", 0xFFFF0002, 0, 0, 5, false},
};

class SafeTable : public NotifyTest, public ::testing::WithParamInterface<SafeCaseDef> {
 protected:
  void SetUp() override {
    NotifyTest::SetUp();
    ASSERT_EQ(0, InitLocalModbus());
  }
  void TearDown() override {
    DestoryLocalModbus();
    NotifyTest::TearDown();
  }
};

HtmlElement ElementFor(const SafeCaseDef &c) {
  HtmlElement e{};
  e.safeAddr = c.safe;
  e.safeValue = static_cast<int16_t>(c.expected);
  return e;
}

TEST_P(SafeTable, PaintCheckHidesOrKeeps) {
  const SafeCaseDef &c = GetParam();
  MakePage({11});
  HtmlElement e = ElementFor(c);
  if (c.safe && HmiAddressType(c.safe) != HMI_SAFE_LEVEL_TYPE) SetRegisterIntValue(c.safe, -1, c.regValue);
  SetLocal3X16Register(SYSREG_USER_LEVEL, c.userLevel);
  EXPECT_EQ(c.visible ? 1 : 0, getWidgetSafeGroup(&e, Widget(11)));
  EXPECT_EQ(c.visible ? 1 : 0, SDL_GetWndVisible(Widget(11)) ? 1 : 0);
}

TEST_P(SafeTable, ChangeMessageShowsOrHides) {
  const SafeCaseDef &c = GetParam();
  MakePage({11});
  HtmlElement e = ElementFor(c);
  HSDLWND w = Widget(11);
  SDL_SetWindowAdditionalData(w, &e);
  if (c.safe && HmiAddressType(c.safe) != HMI_SAFE_LEVEL_TYPE) SetRegisterIntValue(c.safe, -1, c.regValue);
  SetLocal3X16Register(SYSREG_USER_LEVEL, c.userLevel);
  // A change of some other address leaves the widget as it is.
  SDL_ShowWindow(w, 2);
  if (c.safe == 0 || HmiAddressType(c.safe) != HMI_SAFE_LEVEL_TYPE) {
    showBySafeAddr(w, 0x00030001);
    EXPECT_FALSE(SDL_GetWndVisible(w));
  }
  showBySafeAddr(w, c.safe);
  const bool expectVisible = c.safe == 0 ? false : c.visible;  // no safe address: nothing changes
  EXPECT_EQ(expectVisible, SDL_GetWndVisible(w) != 0);
  SDL_SetWindowAdditionalData(w, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, SafeTable, ::testing::ValuesIn(kCases), [](const auto &info) {
  std::string n = info.param.what;
  for (char &ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

}  // namespace
}  // namespace notifytest
