// The platform seams: root prefix, command runner, clock, threads, port,
// atomic file writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/platform/seams.h"
#include "tests/support/command_recorder.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_root.h"

namespace paneltest {
namespace {

// The expected paths hold only while the TempRoot folder is the panel root, so root must stay
// alive until the last check.
TEST(RootPrefix, PrefixesFixedPaths) {
  TempRoot root;
  char out[512];
  ASSERT_GT(PanelRootedPath("/var/setting/hmi/resource.xml", out, sizeof out), 0);
  EXPECT_EQ(std::string(out), root.path() + "/var/setting/hmi/resource.xml");
  EXPECT_EQ(panel::RootedPath("/proc/mounts"), root.path() + "/proc/mounts");
  char tiny[8];
  // An 8-byte buffer cannot hold the rooted path, so the call returns -1 and leaves an empty
  // string rather than a cut path.
  EXPECT_EQ(PanelRootedPath("/var/setting/hmi/resource.xml", tiny, sizeof tiny), -1);
  EXPECT_STREQ(tiny, "");
}

TEST(RootPrefix, SlashMeansNoPrefix) {
  // The root is process-wide, so it is saved here and set back at the end for the tests that
  // follow.
  std::string before = PanelRoot();
  PanelSetRoot("/");
  EXPECT_EQ(panel::RootedPath("/etc/x"), "/etc/x");
  // Trailing slashes are dropped: "/tmp/a//" joined with "/etc/x" gives "/tmp/a/etc/x", with one
  // separator.
  PanelSetRoot("/tmp/a//");
  EXPECT_EQ(panel::RootedPath("/etc/x"), "/tmp/a/etc/x");
  PanelSetRoot(before.c_str());
}

// A thread may still hold the root it read when the root changes or the
// process exits; that text must stay as it was.
TEST(RootPrefix, ARootHandedOutStaysValid) {
  std::string before = PanelRoot();
  PanelSetRoot("/tmp/first");
  const char *first = PanelRoot();
  PanelSetRoot("/tmp/second/");
  EXPECT_STREQ(first, "/tmp/first");
  EXPECT_STREQ(PanelRoot(), "/tmp/second");
  PanelSetRoot("/tmp/first");
  // This compares pointers, not text: setting a root equal to one set earlier hands back that same
  // stored string.
  EXPECT_EQ(PanelRoot(), first) << "a root set again is the same text";
  PanelSetRoot(before.c_str());
}

TEST(CommandRunner, RecorderSeesCommandsAndNothingRuns) {
  TempRoot root;
  // The recorder answers 3 as the exit status of each command; the missing marker file shows that
  // no shell ran.
  CommandRecorder rec(3);
  std::string marker = root.At("/made-by-shell");
  std::string line = "touch " + marker;
  EXPECT_EQ(PanelRunCommand(line.c_str(), nullptr, 0), 3);
  const char *argv[] = {"reboot", "-f", nullptr};
  // Argument lists are recorded joined by spaces, here "reboot -f".
  EXPECT_EQ(PanelRunArgv(argv, nullptr, 0), 3);
  EXPECT_EQ(rec.commands(), (std::vector<std::string>{line, "reboot -f"}));
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(CommandRunner, NestedRecordersRestoreTheOuterOne) {
  CommandRecorder outer;
  {
    CommandRecorder inner;
    PanelRunCommand("sync", nullptr, 0);
    EXPECT_EQ(inner.commands().size(), 1u);
  }
  // Once the inner recorder is gone, commands reach the outer one again, which sees only this
  // second "sync".
  PanelRunCommand("sync", nullptr, 0);
  EXPECT_EQ(outer.commands().size(), 1u);
}

TEST(CommandRunner, RealExecutionCapturesBoundedOutput) {
  RealCommands real;
  char out[6];
  // A 6-byte buffer keeps 5 characters and a NUL, so "hello world" becomes "hello"; the result is
  // the command's exit status, 4.
  EXPECT_EQ(PanelRunCommand("echo hello world; exit 4", out, sizeof out), 4);
  EXPECT_STREQ(out, "hello");
}

TEST(CommandRunner, ArgvIsNeverInterpretedByAShell) {
  TempRoot root;
  RealCommands real;
  std::string marker = root.At("/pwned");
  std::string hostile = "x; touch " + marker;
  const char *argv[] = {"echo", hostile.c_str(), nullptr};
  char out[256];
  EXPECT_EQ(PanelRunArgv(argv, out, sizeof out), 0);
  // The whole hostile text arrives as one argument, so echo prints it back unchanged with a
  // newline.
  EXPECT_EQ(std::string(out), hostile + "\n");
  EXPECT_FALSE(std::filesystem::exists(marker));
  const char *missing[] = {"/nonexistent/tool", nullptr};
  // A program that cannot be started gives 127.
  EXPECT_EQ(PanelRunArgv(missing, nullptr, 0), 127);
}

TEST(Clock, FakeClockMovesOnlyWhenAdvanced) {
  // The monotonic clock starts at 5000 ms and the wall clock at 1000 ms; sleeping moves neither,
  // and Advance(250) moves both, to 5250 and 1250.
  FakeClock clock(5000, 1000);
  EXPECT_EQ(PanelMonotonicMs(), 5000u);
  PanelSleepMs(2);
  EXPECT_EQ(PanelMonotonicMs(), 5000u);
  clock.Advance(250);
  EXPECT_EQ(PanelMonotonicMs(), 5250u);
  EXPECT_EQ(PanelWallClockMs(), 1250);
}

TEST(Clock, SettingTheWallClockNeverTouchesTheMachineInTests) {
  {
    FakeClock clock(5000, 1000);
    ASSERT_EQ(0, PanelSetWallClockMs(1715000000123LL));
    EXPECT_EQ(1715000000123LL, PanelWallClockMs());
    EXPECT_EQ(5000u, PanelMonotonicMs()) << "only the wall clock moves";
  }
  CommandRecorder recorder;
  // With no fake clock but a recorder, the change becomes a command in whole seconds:
  // 1715000000123 ms gives 1715000000, dropping the 123 ms.
  ASSERT_EQ(0, PanelSetWallClockMs(1715000000123LL));
  EXPECT_EQ(std::vector<std::string>{"settimeofday 1715000000"}, recorder.commands());
}

TEST(Clock, RealClockIsMonotonic) {
  // This needs every FakeClock from earlier tests to be gone.
  ASSERT_FALSE(PanelClockIsFake());
  uint64_t a = PanelMonotonicMs();
  PanelSleepMs(3);
  EXPECT_GE(PanelMonotonicMs(), a + 3);
}

TEST(Threads, StartsWithOrWithoutRealTimePriority) {
  std::atomic<int> ran{0};
  auto body = [](void *arg) -> void * {
    static_cast<std::atomic<int> *>(arg)->fetch_add(1);
    return nullptr;
  };
  pthread_t rt, normal;
  ASSERT_EQ(PanelStartThread(&rt, "rt-thread-with-a-long-name", 90, body, &ran), 0);
  ASSERT_EQ(PanelStartThread(&normal, "normal", 0, body, &ran), 0);
  pthread_join(rt, nullptr);
  pthread_join(normal, nullptr);
  // Each thread runs the body once, so both joins leave the count at 2.
  EXPECT_EQ(ran.load(), 2);
}

TEST(Ports, ModbusPortFromEnvironment) {
  unsetenv("PANEL_MODBUS_PORT");
  // With no variable set, the port is 1502; 0 is accepted, while 70000 and "12ab" fall back to
  // 1502.
  EXPECT_EQ(PanelModbusPort(), 1502);
  setenv("PANEL_MODBUS_PORT", "0", 1);
  EXPECT_EQ(PanelModbusPort(), 0);
  setenv("PANEL_MODBUS_PORT", "15020", 1);
  EXPECT_EQ(PanelModbusPort(), 15020);
  setenv("PANEL_MODBUS_PORT", "70000", 1);
  EXPECT_EQ(PanelModbusPort(), 1502);
  setenv("PANEL_MODBUS_PORT", "12ab", 1);
  EXPECT_EQ(PanelModbusPort(), 1502);
  unsetenv("PANEL_MODBUS_PORT");
}

TEST(AtomicFile, ReplacesContentsAndLeavesNoTemporary) {
  TempRoot root;
  root.WriteFile("/data/f.bin", "old contents");
  std::string path = root.At("/data/f.bin");
  ASSERT_EQ(PanelWriteFileAtomic(path.c_str(), "new", 3), 0);
  EXPECT_EQ(root.ReadFile("/data/f.bin"), "new");
  // No ".tmp" file may be left next to the target after a successful write.
  EXPECT_FALSE(root.Exists("/data/f.bin.tmp"));
}

TEST(AtomicFile, FailureKeepsTheOldFile) {
  TempRoot root;
  root.WriteFile("/ro/f.bin", "old");
  std::string dir = root.At("/ro");
  // A read-only folder stops any new file from being made in it; the mode is set back before the
  // checks so the folder can be removed.
  chmod(dir.c_str(), 0555);
  std::string path = root.At("/ro/f.bin");
  bool privileged = geteuid() == 0;  // root ignores folder permissions
  int rc = PanelWriteFileAtomic(path.c_str(), "new", 3);
  chmod(dir.c_str(), 0755);
  if (!privileged) {
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(root.ReadFile("/ro/f.bin"), "old");
  }
  std::string missing = root.At("/no/such/folder/f.bin");
  // A missing parent folder also gives -1.
  EXPECT_EQ(PanelWriteFileAtomic(missing.c_str(), "x", 1), -1);
}

}  // namespace
}  // namespace paneltest
