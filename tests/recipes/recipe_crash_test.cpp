// A process killed with SIGKILL while it appends, overwrites and deletes
// recipe records leaves a file that reads back whole: a 4-byte header and
// complete, self-consistent records, which the next start loads.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "runtime/services/service_hooks.h"
#include "tests/recipes/recipe_fixture.h"

using namespace paneltest;

namespace {

// Every record is consistent with itself: a == n, the float and the text
// derived from a. A torn record breaks one of these.
BreadRecord Consistent(int16_t a) {
  char text[9];
  snprintf(text, sizeof text, "r%07d", a);
  return RecipeTest::Rec(a, static_cast<float>(a) * 0.5f, text, static_cast<uint16_t>(a));
}

bool RecordConsistent(const char *r) {
  BreadRecord got;
  memcpy(&got.a, r, 2);
  return std::string(r, kBreadLen) == Consistent(got.a).Bytes();
}

}  // namespace

TEST_F(RecipeTest, killed_while_saving_leaves_a_readable_file) {
  for (int run = 0; run < 4; ++run) {
    // The child says when its first record is on file, so the kill always
    // lands while it edits, however slowly it starts (under emulation too).
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      if (PanelcoreInit() != 0) _exit(3);
      HMIStop();
      for (int16_t i = 1;; i = static_cast<int16_t>(i % 30000 + 1)) {
        FillBuffer(Consistent(i));
        Command(0, RECIPE_CMD_APPEND);
        if (i == 1) {
          const char one = 1;
          if (write(ready[1], &one, 1) != 1) _exit(4);
          close(ready[1]);
        }
        if (i % 3 == 0) Command(0, RECIPE_CMD_OVERWRITE);
        if (i % 5 == 0) Command(0, RECIPE_CMD_DELETE);
        if (i % 7 == 0) WritePseudo(0, RECIPE_ITEM_SELECT, static_cast<int16_t>(i % 4));
      }
    }
    close(ready[1]);
    char got = 0;
    const ssize_t n = read(ready[0], &got, 1);  // 0: the child ended before its first record
    close(ready[0]);
    if (n != 1) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      FAIL() << "run " << run << ": the editor never stored its first record";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150 + 70 * run));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the editor ended by itself: status " << status;
    std::string bytes = DataFile(0);
    ASSERT_GE(bytes.size(), 4u) << "run " << run;
    ASSERT_EQ((bytes.size() - 4) % kBreadLen, 0u) << "run " << run << ": a partial record";
    size_t records = (bytes.size() - 4) / kBreadLen;
    for (size_t i = 0; i < records; ++i)
      ASSERT_TRUE(RecordConsistent(bytes.data() + 4 + i * kBreadLen)) << "run " << run << " record " << i;
    // The runtime loads exactly these records.
    Start();
    EXPECT_EQ(GetRecipeDBRecordNumber(0), static_cast<int>(records));
    if (records) {
      EXPECT_TRUE(RecordConsistent(Buffer().data()));
    }
    Stop();
  }
}
