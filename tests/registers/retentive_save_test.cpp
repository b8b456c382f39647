// Retentive values reach the image file whatever path wrote them: a table
// of write paths checked after a clean stop and after the writing process
// was killed, saves coalesced to one a second (fake clock), writes outside
// the retentive ranges never written to flash.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "tests/registers/register_fixture.h"
#include "tests/support/fake_clock.h"

namespace paneltest {
namespace {

bool WaitFor(const std::function<bool()> &pred) {
  for (int i = 0; i < 10000 && !pred(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return pred();
}

struct WritePath {
  const char *name;
  std::function<void()> write;   // stores a known value at a retentive offset
  std::function<bool()> check;   // reads it back after the restart
};

std::vector<WritePath> WritePaths() {
  return {
      {"SetRegisterValue 4X 8,500",
       [] {
         uint16_t v = 0xBEEF;
         SetRegisterValue(Local(LOCAL_4X_U16, 8500), 1, &v, 2);
       },
       [] { return GetLocal4X16Register(8500) == 0xBEEF; }},
      {"SetRegisterRealValue float 4X 8,600",
       [] { SetRegisterRealValue(Local(LOCAL_4X_FLOAT, 8600), -1, 2.5); },
       [] { return GetRegisterRealValue(Local(LOCAL_4X_FLOAT, 8600), -1) == 2.5; }},
      {"SetRegisterStringValue 4X 8,700",
       [] { SetRegisterStringValue(Local(LOCAL_4X_STRING, 8700), -1, "kept"); },
       [] {
         char text[5] = {0};
         GetRegisterValue(Local(LOCAL_4X_STRING, 8700), 4, text, 4);
         return std::string(text) == "kept";
       }},
      {"SetRegisterBitValue coil 0X 8,300",
       [] { SetRegisterBitValue(Local(LOCAL_0X_BIT, 8300), 0, 1); },
       [] { return GetLocal0XRegister(8300) == 1; }},
      {"SetRegisterValueExt 3X 8,400",
       [] {
         uint16_t v = 77;
         SetRegisterValueExt(0, LOCAL_3X_U16, 8400, 1, &v, 2);
       },
       [] { return GetLocal3X16Register(8400) == 77; }},
      {"SetLocal4X16Register 4X 10,000",
       [] { SetLocal4X16Register(10000, 4242); },
       [] { return GetLocal4X16Register(10000) == 4242; }},
      {"SetLocal3XBufferRegister 3X 8,250",
       [] { SetLocal3XBufferRegister(8250, "abcd", 4); },
       [] {
         char b[4];
         GetLocal3XBufferRegister(8250, b, 4);
         return memcmp(b, "abcd", 4) == 0;
       }},
  };
}

class RetentiveSave : public ::testing::Test {
 protected:
  TempRoot root_;
  CommandRecorder commands_;
};

TEST_F(RetentiveSave, every_write_path_survives_a_clean_stop) {
  for (const WritePath &p : WritePaths()) {
    SCOPED_TRACE(p.name);
    ASSERT_EQ(InitLocalModbus(), 0);
    p.write();
    DestoryLocalModbus();  // well inside the save delay: the stop saves
    ASSERT_EQ(InitLocalModbus(), 0);
    EXPECT_TRUE(p.check());
    DestoryLocalModbus();
  }
}

// The writer is a child process that is killed (SIGKILL, no clean-up) as
// soon as it has seen its save; the next start must find the value.
TEST_F(RetentiveSave, every_write_path_survives_a_kill_after_its_save_delay) {
  for (const WritePath &p : WritePaths()) {
    SCOPED_TRACE(p.name);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      FakeClock clock;
      if (InitLocalModbus() != 0) _exit(2);
      unsigned before = PanelLocalImageSaveCount();
      p.write();
      clock.Advance(1000);  // the longest a change waits
      if (!WaitFor([&] { return PanelLocalImageSaveCount() > before; })) _exit(3);
      char ok = 'S';
      if (write(fds[1], &ok, 1) != 1) _exit(4);
      for (;;) pause();
    }
    close(fds[1]);
    struct pollfd pfd = {fds[0], POLLIN, 0};
    char got = 0;
    bool saved = poll(&pfd, 1, 20000) == 1 && read(fds[0], &got, 1) == 1 && got == 'S';
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(saved) << "child status " << status;
    ASSERT_EQ(InitLocalModbus(), 0);
    EXPECT_TRUE(p.check());
    DestoryLocalModbus();
  }
}

TEST_F(RetentiveSave, a_fast_writer_is_saved_at_most_once_a_second) {
  FakeClock clock;
  ASSERT_EQ(InitLocalModbus(), 0);
  const unsigned start = PanelLocalImageSaveCount();
  for (int i = 0; i < 200; ++i) SetLocal4X16Register(8500, i);
  EXPECT_EQ(PanelLocalImageSaveCount(), start);  // the clock has not moved
  clock.Advance(1000);
  ASSERT_TRUE(WaitFor([&] { return PanelLocalImageSaveCount() == start + 1; }));
  for (int i = 200; i < 400; ++i) SetLocal4X16Register(8500, i);
  clock.Advance(999);
  for (int i = 400; i < 500; ++i) SetLocal4X16Register(8500, i);
  clock.Advance(1);
  ASSERT_TRUE(WaitFor([&] { return PanelLocalImageSaveCount() == start + 2; }));
  std::string saved = root_.ReadFile(LOCAL_MODBUS_FILE);
  ASSERT_EQ(saved.size(), static_cast<size_t>(LOCAL_IMAGE_BYTES));
  uint16_t w;
  memcpy(&w, saved.data() + LOCAL_4X_BYTE_OFFSET + 2 * 8500, 2);
  EXPECT_EQ(w, 499);
  DestoryLocalModbus();
  EXPECT_EQ(PanelLocalImageSaveCount(), start + 2);  // nothing was pending at the stop
}

TEST_F(RetentiveSave, writes_outside_the_retentive_ranges_never_write_the_file) {
  ASSERT_EQ(InitLocalModbus(), 0);
  SetLocal4X16Register(100, 1);
  SetLocal4X16Register(8230, 2);  // device status: cleared at every start
  SetLocal0XRegister(8225, 1);    // SD card flag: cleared at every start
  uint16_t v = 3;
  SetRegisterValue(Local(LOCAL_3X_U16, 7999), 1, &v, 2);
  DestoryLocalModbus();
  EXPECT_FALSE(root_.Exists(LOCAL_MODBUS_FILE));
}

}  // namespace
}  // namespace paneltest
