// File transfer over the private function codes, with raw frames.
//
// Case groups:
//  1. Open, write at offsets (0 and 65,536 with 200 bytes), close: the file's
//     bytes and every reply byte; a new open or the device table's start
//     closes the file.
//  2. Path lengths: L = 0, 240, 241 for opening and closing.
//  3. Links: "a b", a link without a space, an existing name, names and
//     targets outside the areas.
//  4. Paths refused: "..", outside the areas, folders or files that resolve
//     through a link out of the areas, the SD card area while unmounted.
//  5. Sync action and writes without an open file.
//  6. Size caps per area and the free-space reserve.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/modbus_server.h"
#include "runtime/panelcore.h"
#include "runtime/system_commands.h"
#include "tests/modbus/modbus_test_util.h"

using namespace modbustest;
namespace fs = std::filesystem;

namespace {

const uint8_t kOk = 0x00;
const uint8_t kFailed = 0xFF;

class FileTransferTest : public ::testing::Test, protected ServerFixtureBase {
 protected:
  void SetUp() override {
    ASSERT_GT(port(), 0);
    raw_ = std::make_unique<RawClient>(port());
    ASSERT_TRUE(raw_->connected());
    ResetModbusFileTransfer();
  }
  void TearDown() override { ResetModbusFileTransfer(); }

  // Sends a file action and returns its result byte (after checking the
  // echoed action and extra bytes).
  uint8_t Action(uint8_t action, const std::string &data) {
    EXPECT_TRUE(raw_->Send(Frame(FileActionPdu(action, data, 0x3C))));
    Bytes pdu = PduOf(raw_->ReadFrame());
    EXPECT_EQ(4u, pdu.size());
    if (pdu.size() != 4) return 0xEE;
    EXPECT_EQ(0x64, pdu[0]);
    EXPECT_EQ(action, pdu[1]);
    EXPECT_EQ(0x3C, pdu[2]);
    return pdu[3];
  }

  // Sends a file write; returns the result byte after checking the echo.
  uint8_t Write(uint32_t offset, const Bytes &data) {
    EXPECT_TRUE(raw_->Send(Frame(FileWritePdu(offset, data, 0x77))));
    Bytes pdu = PduOf(raw_->ReadFrame());
    const Bytes request = FileWritePdu(offset, data, 0x77);
    EXPECT_EQ(7u, pdu.size());
    if (pdu.size() != 7) return 0xEE;
    EXPECT_EQ(Bytes(request.begin(), request.begin() + 6), Bytes(pdu.begin(), pdu.begin() + 6));
    return pdu[6];
  }

  std::unique_ptr<RawClient> raw_;
};

// ---- 1. Open, write, close ------------------------------------------------------

TEST_F(FileTransferTest, OpenWriteAtOffsetsAndClose) {
  for (uint8_t openAction : {0, 1, 2}) {
    SCOPED_TRACE(static_cast<int>(openAction));
    const std::string path = "/var/setting/hmi/upload/deep/f" + std::to_string(openAction) + ".bin";
    ASSERT_EQ(kOk, Action(openAction, path));
    EXPECT_EQ(5, Write(0, {'h', 'e', 'l', 'l', 'o'}));
    Bytes block(200);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(0xC8, Write(0x00010000, block));
    ASSERT_EQ(kOk, Action(3, ""));
    EXPECT_EQ(kFailed, Write(0, {'x'})) << "closed file still written";

    const std::string bytes = root().ReadFile(path);
    ASSERT_EQ(65536u + 200u, bytes.size());
    EXPECT_EQ("hello", bytes.substr(0, 5));
    EXPECT_EQ(std::string(65536 - 5, '\0'), bytes.substr(5, 65536 - 5));
    EXPECT_EQ(std::string(block.begin(), block.end()), bytes.substr(65536));
  }
}

TEST_F(FileTransferTest, NewOpenClosesThePreviousFileAndTruncates) {
  root().WriteFile("/usr/local/app/old.txt", "previous contents");
  ASSERT_EQ(kOk, Action(0, "/usr/local/app/a.txt"));
  EXPECT_EQ(3, Write(0, {'A', 'A', 'A'}));
  ASSERT_EQ(kOk, Action(0, std::string("/usr/local/app/old.txt\0\0", 24)));  // register padding
  EXPECT_EQ(2, Write(0, {'B', 'B'}));
  ASSERT_EQ(kOk, Action(3, ""));
  EXPECT_EQ("AAA", root().ReadFile("/usr/local/app/a.txt"));
  EXPECT_EQ("BB", root().ReadFile("/usr/local/app/old.txt"));
}

TEST_F(FileTransferTest, OpenFileSurvivesReconnection) {
  ASSERT_EQ(kOk, Action(0, "/var/setting/keep.bin"));
  raw_ = std::make_unique<RawClient>(port());
  ASSERT_TRUE(raw_->connected());
  EXPECT_EQ(4, Write(2, {1, 2, 3, 4}));
  ASSERT_EQ(kOk, Action(3, ""));
  EXPECT_EQ(std::string("\0\0\1\2\3\4", 6), root().ReadFile("/var/setting/keep.bin"));
}

TEST_F(FileTransferTest, DeviceTableStartForgetsTheFileBeingReceived) {
  ASSERT_EQ(kOk, Action(0, "/var/setting/hmi/partial.bin"));
  EXPECT_EQ(1, Write(0, {'p'}));
  ASSERT_EQ(0, InitHMIReg());
  EXPECT_EQ(kFailed, Write(1, {'q'}));
  DestoryHMIReg();
  EXPECT_EQ("p", root().ReadFile("/var/setting/hmi/partial.bin"));
}

// ---- 2. Path lengths --------------------------------------------------------------

TEST_F(FileTransferTest, PathLengthLimits) {
  std::string at240 = "/var/setting/hmi/";
  at240 += std::string(240 - at240.size(), 'n');
  ASSERT_EQ(240u, at240.size());
  const std::string at241 = at240 + "n";

  EXPECT_EQ(kFailed, Action(0, ""));     // L = 0
  EXPECT_EQ(kFailed, Action(0, at241));  // L = 241
  EXPECT_EQ(kFailed, Action(2, at241));
  EXPECT_EQ(kOk, Action(3, at241));      // closing ignores the data
  EXPECT_FALSE(root().Exists(at241));
  EXPECT_EQ(kOk, Action(1, at240));
  EXPECT_EQ(1, Write(0, {'z'}));
  EXPECT_EQ(kOk, Action(3, ""));
  EXPECT_EQ("z", root().ReadFile(at240));
}

// ---- 3. Links -------------------------------------------------------------------------

// A relative link name lands in the project folder wherever the process's
// working folder is (here outside every area).
TEST_F(FileTransferTest, LinkNamesTargetThenLinkRelativeToTheProjectFolder) {
  const std::string folder = root().At("/var/setting/hmi");
  char previous[PATH_MAX];
  ASSERT_NE(nullptr, getcwd(previous, sizeof previous));
  ASSERT_EQ(0, chdir(root().path().c_str()));
  commands().clear();
  const uint8_t result = Action(4, "a b");
  const uint8_t nested = Action(4, "a sub/c");  // folder missing: refused
  ASSERT_EQ(0, chdir(previous));
  EXPECT_EQ(kOk, result);
  EXPECT_EQ(kFailed, nested);
  std::error_code ec;
  EXPECT_TRUE(fs::is_symlink(folder + "/b", ec));
  EXPECT_EQ("a", fs::read_symlink(folder + "/b", ec).string());
  EXPECT_FALSE(fs::exists(root().path() + "/b", ec));
  EXPECT_EQ((std::vector<std::string>{"sync"}), commands().commands());
}

TEST_F(FileTransferTest, AbsoluteLinkStaysBelowTheRoot) {
  root().WriteFile("/usr/local/fonts/x.ttf", "font");
  EXPECT_EQ(kOk, Action(4, "/usr/local/fonts/x.ttf /var/setting/hmi/font.ttf"));
  EXPECT_EQ("font", root().ReadFile("/var/setting/hmi/font.ttf"));
  EXPECT_EQ(root().At("/usr/local/fonts/x.ttf"), fs::read_symlink(root().At("/var/setting/hmi/font.ttf")).string());
}

struct LinkCase {
  const char *name;
  std::string data;
};

TEST_F(FileTransferTest, RefusedLinksReportFailureAndMakeNothing) {
  root().WriteFile("/var/setting/hmi/exists", "x");
  const LinkCase cases[] = {
      {"no space", "/var/setting/hmi/nospace"},
      {"empty link name", "/var/setting/hmi/a "},
      {"link name outside the areas", "/var/setting/hmi/a /etc/evil"},
      {"link name climbs out", "/var/setting/hmi/a /var/setting/../../evil"},
      {"target outside the areas", "/etc/passwd /var/setting/hmi/passwd"},
      {"relative target climbs out", "../../../etc/passwd /var/setting/hmi/up"},
      {"name already taken", "/var/setting/hmi/a /var/setting/hmi/exists"},
      {"folder of the link missing", "/var/setting/hmi/a /var/setting/none/b"},
  };
  commands().clear();
  for (const LinkCase &lc : cases) {
    SCOPED_TRACE(lc.name);
    EXPECT_EQ(kFailed, Action(4, lc.data));
  }
  EXPECT_FALSE(root().Exists("/etc/evil"));
  EXPECT_FALSE(fs::is_symlink(root().At("/var/setting/hmi/passwd")));
  EXPECT_FALSE(fs::is_symlink(root().At("/var/setting/hmi/up")));
  EXPECT_EQ("x", root().ReadFile("/var/setting/hmi/exists"));
  EXPECT_TRUE(commands().commands().empty()) << "sync after a refused link";
}

// ---- 4. Paths refused -----------------------------------------------------------------

TEST_F(FileTransferTest, PathsLeavingTheAreasAreRefused) {
  // A folder outside the panel root that links try to reach.
  const std::string outside = root().path() + "-outside";
  fs::create_directories(outside);
  fs::create_symlink(outside, root().At("/var/setting/escape"));
  fs::create_symlink(outside + "/victim", root().At("/var/setting/hmi/victim"));
  {
    std::FILE *f = std::fopen((outside + "/victim").c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs("original", f);
    std::fclose(f);
  }
  const char *const refused[] = {
      "/var/setting/../../../tmp/evil",
      "/var/setting/hmi/../../../etc/evil",
      "/usr/local/..",
      "/etc/passwd",
      "/tmp/evil",
      "var/setting/hmi/relative",
      "/var/settingX/evil",
      "/var/setting/",
      "/var/setting/escape/evil",
      "/var/setting/escape/sub/evil",
      "/var/setting/hmi/victim",
  };
  for (const char *path : refused) {
    SCOPED_TRACE(path);
    EXPECT_EQ(kFailed, Action(0, path));
    EXPECT_EQ(kFailed, Write(0, {'!'})) << "a refused open left a file open";
  }
  EXPECT_FALSE(fs::exists(outside + "/evil"));
  EXPECT_FALSE(fs::exists(outside + "/sub"));
  std::ifstream in(outside + "/victim");
  std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ("original", contents);
  fs::remove_all(outside);
}

TEST_F(FileTransferTest, LinksInsideTheAreasAreFollowed) {
  fs::create_directories(root().At("/usr/local/data"));
  fs::create_symlink(root().At("/usr/local/data"), root().At("/var/setting/data"));
  EXPECT_EQ(kOk, Action(0, "/var/setting/data/sub/f.bin"));
  EXPECT_EQ(2, Write(0, {'o', 'k'}));
  EXPECT_EQ(kOk, Action(3, ""));
  EXPECT_EQ("ok", root().ReadFile("/usr/local/data/sub/f.bin"));
}

TEST_F(FileTransferTest, SdCardAreaOnlyWhileTheCardIsMounted) {
  EXPECT_EQ(kFailed, Action(0, "/media/sdcard/logs/a.csv"));
  EXPECT_FALSE(root().Exists("/media/sdcard/logs"));
  root().WriteFile("/proc/mounts",
                   "/dev/root / ext4 rw 0 0\n/dev/mmcblk0p1 /media/sdcard vfat rw,relatime 0 0\n");
  EXPECT_EQ(kOk, Action(0, "/media/sdcard/logs/a.csv"));
  EXPECT_EQ(3, Write(0, {'1', ',', '2'}));
  EXPECT_EQ(kOk, Action(3, ""));
  EXPECT_EQ("1,2", root().ReadFile("/media/sdcard/logs/a.csv"));
}

// ---- 6. Caps and free space ---------------------------------------------------

// Each area caps the size a received file may reach; a write that would
// pass it is refused whole (0xFF) and the file keeps its size.
TEST_F(FileTransferTest, WritesStopAtTheCapOfTheirArea) {
  struct CapCase {
    const char *path;
    uint64_t cap;
  } cases[] = {
      {"/var/setting/hmi/big.bin", 64ull << 20},
      {"/usr/local/big.bin", 256ull << 20},
  };
  for (const CapCase &c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(kOk, Action(0, c.path));
    const Bytes fifteen(15, 0x42);
    EXPECT_EQ(15, Write(static_cast<uint32_t>(c.cap - 15), fifteen));  // ends exactly at the cap
    EXPECT_EQ(kFailed, Write(static_cast<uint32_t>(c.cap - 14), fifteen));
    EXPECT_EQ(kFailed, Write(0xFFFFFFF0u, fifteen));
    EXPECT_EQ(kOk, Action(3, ""));
    EXPECT_EQ(c.cap, fs::file_size(root().At(c.path)));
    fs::remove(root().At(c.path));
  }
}

// A write that would leave less than the reserve free is refused; one that
// rewrites bytes already in the file needs no space and goes through.
TEST_F(FileTransferTest, WritesNeedFreeSpaceBeyondTheReserve) {
  ASSERT_EQ(kOk, Action(0, "/var/setting/hmi/data.bin"));
  EXPECT_EQ(100, Write(0, Bytes(100, 1)));
  PanelSetFileAreaReserve(~0ull >> 1);  // more than any disk holds: "full"
  EXPECT_EQ(kFailed, Write(100, Bytes(10, 2)));
  EXPECT_EQ(10, Write(50, Bytes(10, 3)));
  PanelSetFileAreaReserve(1 << 20);
  EXPECT_EQ(10, Write(100, Bytes(10, 4)));
  EXPECT_EQ(kOk, Action(3, ""));
  EXPECT_EQ(110u, fs::file_size(root().At("/var/setting/hmi/data.bin")));
}

// ---- 5. Sync, unknown actions, writes without a file ----------------------------------

TEST_F(FileTransferTest, SyncActionUnknownActionsAndWritesWithoutAFile) {
  commands().clear();
  EXPECT_EQ(kOk, Action(5, "/var/setting/hmi/x"));
  EXPECT_EQ((std::vector<std::string>{"sync", "sync"}), commands().commands());
  for (uint8_t action : {6, 7, 0x63, 0xFF}) EXPECT_EQ(kFailed, Action(action, "/var/setting/hmi/x"));
  EXPECT_EQ(kFailed, Write(0, {1, 2, 3}));
  EXPECT_FALSE(root().Exists("/var/setting/hmi/x"));
}

}  // namespace
