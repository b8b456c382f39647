// The work thread runs recipe commands through 3X 8,300-8,303 while the
// user-interface thread selects records, reads items and formats stored
// records: no data race, no use of a record array after it was reallocated,
// and every value read belongs to one whole record.
#include <atomic>
#include <thread>

#include "runtime/services/service_hooks.h"
#include "tests/recipes/recipe_fixture.h"

using namespace paneltest;

TEST_F(RecipeTest, work_thread_commands_and_ui_reads_never_tear) {
  Start();
  // The 8-byte text item is written whole, one letter repeated: a record or
  // a read that mixed two writes would hold two different letters.
  auto fill = [](int k) {
    char text[8];
    memset(text, 'a' + k % 26, sizeof text);
    SetRegisterValue(RecipeAddr(0, 2), 8, text, 8);
    SetRegisterIntValue(RecipeAddr(0, 0), -1, static_cast<uint32_t>(k));
  };
  auto uniform = [](const char *t) {
    for (int i = 1; i < 8; ++i)
      if (t[i] != t[0]) return false;
    return strlen(t) == 8;
  };
  for (int16_t i = 0; i < 8; ++i) {
    fill(i);
    Command(0, RECIPE_CMD_APPEND);
  }
  std::atomic<bool> stop{false};
  std::thread work([&] {
    for (int i = 0; i < 200; ++i) {
      SetLocal3X16Register(SYSREG_RECIPE_COMMAND, i % 3 == 2 ? RECIPE_CMD_DELETE : RECIPE_CMD_APPEND);
      HMIRecipePeriodLoop();
      SetLocal3X16Register(SYSREG_RECIPE_RECORD, static_cast<int>(i % 5));
      HMIRecipePeriodLoop();
    }
    stop = true;
  });
  int bad = 0, k = 8;
  while (!stop) {
    int count = GetRecipeDBRecordNumber(0);
    for (int rec = 0; rec < count + 2; ++rec) {
      char t[32] = {0};
      if (GetRecipeDBItemPrintData(0, rec, 2, "%s", t, sizeof t) > 0 && !uniform(t)) ++bad;
    }
    char now[9] = {0};
    GetRegisterValue(RecipeAddr(0, 2), 8, now, 8);
    if (!uniform(now)) ++bad;
    SetRecipeDBCurrentRecord(0, count / 2);
    fill(++k);
  }
  work.join();
  EXPECT_EQ(bad, 0);
  // The file and memory agree after all that.
  std::string file = DataFile(0);
  EXPECT_EQ((file.size() - 4) / kBreadLen, static_cast<size_t>(GetRecipeDBRecordNumber(0)));
}
