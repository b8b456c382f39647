// Fixed system commands and the writable file areas.
//
// Case groups:
//  1. emc_run_cmd: the command text of every kind, removals by system call.
//  2. check_and_create_dir: the three areas, paths outside, refusals.
//  3. emc_run_cmd2: links inside the areas only.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/system_commands.h"
#include "tests/support/command_recorder.h"
#include "tests/support/temp_root.h"

namespace fs = std::filesystem;
using Commands = std::vector<std::string>;

namespace {

// Each test gets its own temporary root; root_.At maps a panel path such as /usr/local into it.
// commands_ holds the command texts handed to the shell runner, so a test can tell shell work
// apart from work done by direct system calls.
class SystemCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The four area folders must exist beforehand: check_and_create_dir("/var/setting/top.bin")
    // below creates nothing and still expects 1, and the wipes expect an existing folder to empty.
    for (const char *folder : {"/var/setting/hmi", "/usr/local", "/media/sdcard", "/extp/sqlite_db"}) {
      fs::create_directories(root_.At(folder));
    }
  }
  paneltest::TempRoot root_;
  paneltest::CommandRecorder commands_;
};

// ---- 1. emc_run_cmd ------------------------------------------------------------

TEST_F(SystemCommandsTest, ShellKindsGoThroughTheRunner) {
  // Each kind, its argument and the exact text it must produce; EMC_RAW passes its argument
  // through unchanged as the command.
  const struct {
    int kind;
    const char *arg;
    const char *text;
  } cases[] = {
      {EMC_REBOOT, nullptr, "reboot"},
      {EMC_POWEROFF, nullptr, "shutdown -h now"},
      {EMC_SYNC, nullptr, "sync"},
      {EMC_RAW, "date", "date"},
  };
  for (const auto &c : cases) {
    // Cleared per case so that each case must produce exactly one command.
    commands_.clear();
    EXPECT_EQ(0, emc_run_cmd(c.kind, c.arg));
    EXPECT_EQ((Commands{c.text}), commands_.commands());
  }
  commands_.clear();
  // A raw command without text, the kind 7 and a negative kind all return -1, and none of them
  // runs anything.
  EXPECT_EQ(-1, emc_run_cmd(EMC_RAW, nullptr));
  EXPECT_EQ(-1, emc_run_cmd(7, "x"));
  EXPECT_EQ(-1, emc_run_cmd(-1, "x"));
  EXPECT_TRUE(commands_.commands().empty());
}

// A wipe empties its own folder, including subfolders. It removes a link without entering it,
// leaves the other areas alone and runs no shell command.
TEST_F(SystemCommandsTest, WipesEmptyTheirFolderOnly) {
  root_.WriteFile("/var/setting/hmi/a.xml", "a");
  root_.WriteFile("/var/setting/hmi/sub/b.xml", "b");
  root_.WriteFile("/extp/sqlite_db/opera.db", "c");
  root_.WriteFile("/var/setting/system/local_modbus.dat", "d");
  const std::string outside = root_.path() + "-outside";
  fs::create_directories(outside);
  root_.WriteFile("/../" + fs::path(outside).filename().string() + "/keep", "k");
  fs::create_symlink(outside, root_.At("/var/setting/hmi/link"));

  EXPECT_EQ(0, emc_run_cmd(EMC_WIPE_PROJECT, nullptr));
  EXPECT_TRUE(fs::is_empty(root_.At("/var/setting/hmi")));
  EXPECT_TRUE(fs::exists(outside + "/keep")) << "the wipe followed a link";
  EXPECT_TRUE(root_.Exists("/extp/sqlite_db/opera.db"));
  EXPECT_EQ(0, emc_run_cmd(EMC_WIPE_DATABASES, nullptr));
  EXPECT_TRUE(fs::is_empty(root_.At("/extp/sqlite_db")));
  EXPECT_TRUE(root_.Exists("/var/setting/system/local_modbus.dat"));
  EXPECT_TRUE(commands_.commands().empty());
  // It lies outside root_, so the fixture does not remove it.
  fs::remove_all(outside);
}

// Removing /usr/local/app/old deletes that folder and keeps its parent. Each path in the loop is
// refused with -1: a file in the database area, a path that climbs out with .., the root, the
// empty string and the area folder itself.
TEST_F(SystemCommandsTest, RemovePathStaysInsideTheAreas) {
  root_.WriteFile("/usr/local/app/old/x", "x");
  root_.WriteFile("/extp/sqlite_db/opera.db", "db");
  EXPECT_EQ(0, emc_run_cmd(EMC_REMOVE_PATH, "/usr/local/app/old"));
  EXPECT_FALSE(root_.Exists("/usr/local/app/old"));
  EXPECT_TRUE(root_.Exists("/usr/local/app"));
  for (const char *path : {"/extp/sqlite_db/opera.db", "/usr/local/../../extp/sqlite_db", "/", "", "/usr/local/"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(-1, emc_run_cmd(EMC_REMOVE_PATH, path));
  }
  EXPECT_TRUE(root_.Exists("/extp/sqlite_db/opera.db"));
  EXPECT_TRUE(commands_.commands().empty());
}

// ---- 2. check_and_create_dir ---------------------------------------------------

TEST_F(SystemCommandsTest, CreatesMissingFoldersOfAFilePath) {
  // Every missing folder above the last component is created; the last component counts as a file
  // name and is not created.
  EXPECT_EQ(1, check_and_create_dir("/var/setting/hmi/a/b/c/file.png"));
  EXPECT_TRUE(fs::is_directory(root_.At("/var/setting/hmi/a/b/c")));
  EXPECT_FALSE(root_.Exists("/var/setting/hmi/a/b/c/file.png"));
  // A doubled slash is read as one slash, and a trailing slash makes y a folder to create.
  EXPECT_EQ(1, check_and_create_dir("/usr/local/x//y/"));
  EXPECT_TRUE(fs::is_directory(root_.At("/usr/local/x/y")));
  EXPECT_EQ(1, check_and_create_dir("/var/setting/top.bin"));
}

// The return value separates the cases. A path outside every area, or null, gives 0. A path inside
// an area gives -1 if it climbs out with .., runs through a link that leads outside, or runs
// through an existing plain file. In every refused case nothing is created.
TEST_F(SystemCommandsTest, PathsOutsideOrEscapingAreRefused) {
  EXPECT_EQ(0, check_and_create_dir("/etc/x/y"));
  EXPECT_EQ(0, check_and_create_dir("/tmp/x"));
  EXPECT_EQ(0, check_and_create_dir(nullptr));
  EXPECT_EQ(-1, check_and_create_dir("/var/setting/../x/y"));
  EXPECT_EQ(-1, check_and_create_dir("/var/setting/a/../../b/c"));
  EXPECT_FALSE(root_.Exists("/var/x"));
  EXPECT_FALSE(root_.Exists("/var/setting/a"));

  const std::string outside = root_.path() + "-outside";
  fs::create_directories(outside);
  fs::create_symlink(outside, root_.At("/usr/local/out"));
  EXPECT_EQ(-1, check_and_create_dir("/usr/local/out/made/file"));
  EXPECT_FALSE(fs::exists(outside + "/made"));
  root_.WriteFile("/usr/local/plain", "file, not folder");
  EXPECT_EQ(-1, check_and_create_dir("/usr/local/plain/file"));
  fs::remove_all(outside);
}

// The card area is refused until the mounts file under the temporary root lists a mount on
// /media/sdcard.
TEST_F(SystemCommandsTest, SdCardFoldersOnlyOnAMountedCard) {
  EXPECT_EQ(-1, check_and_create_dir("/media/sdcard/a/f"));
  EXPECT_FALSE(root_.Exists("/media/sdcard/a"));
  root_.WriteFile("/proc/mounts", "/dev/mmcblk0p1 /media/sdcard vfat rw 0 0\n");
  EXPECT_EQ(1, check_and_create_dir("/media/sdcard/a/f"));
  EXPECT_TRUE(fs::is_directory(root_.At("/media/sdcard/a")));
}

// ---- 3. emc_run_cmd2 ---------------------------------------------------------------

TEST_F(SystemCommandsTest, LinksAreMadeWithoutAShell) {
  // The link target is stored exactly as given, and a relative target is not resolved.
  EXPECT_EQ(0, emc_run_cmd2(EMC_LINK, "target file", "/var/setting/hmi/l1"));
  EXPECT_EQ("target file", fs::read_symlink(root_.At("/var/setting/hmi/l1")).string());
  // An absolute target is placed under the temporary root, and its shell characters stay part of
  // the name. No command is recorded, because the link is made by a direct call.
  EXPECT_EQ(0, emc_run_cmd2(EMC_LINK, "/usr/local/t; reboot", "/var/setting/hmi/l2"));
  EXPECT_EQ(root_.At("/usr/local/t; reboot"), fs::read_symlink(root_.At("/var/setting/hmi/l2")).string());
  EXPECT_TRUE(commands_.commands().empty());
  // Kind 1, a null target, a null link path and a link path ending in a slash each give -1 and
  // create no link.
  EXPECT_EQ(-1, emc_run_cmd2(1, "a", "/var/setting/hmi/l3"));
  EXPECT_EQ(-1, emc_run_cmd2(EMC_LINK, nullptr, "/var/setting/hmi/l3"));
  EXPECT_EQ(-1, emc_run_cmd2(EMC_LINK, "a", nullptr));
  EXPECT_EQ(-1, emc_run_cmd2(EMC_LINK, "a", "/var/setting/hmi/"));
  EXPECT_FALSE(root_.Exists("/var/setting/hmi/l3"));
}

}  // namespace
