// Operation records saved on one thread while another runs the control
// commands and reads records back, as the user-interface and work threads
// do. Every record reaches the table; the cache never holds more than
// "maxrec"; nothing races (run under ThreadSanitizer).
#include <filesystem>
#include <thread>

#include "tests/services/services_fixture.h"

using namespace paneltest;

namespace {

class RecordThreads : public ServicesFixture {};

TEST_F(RecordThreads, saving_while_commands_and_reads_run) {
  OpRecSettings s;
  s.maxrec = 16;
  Start(s);
  std::filesystem::create_directories(root_.At("/media/usb"));
  Command(OPCMD_ENABLE);
  constexpr int kRecords = 150;
  std::thread ui([] {
    for (int i = 0; i < kRecords; ++i) EXPECT_EQ(SaveOperationInfo(1, 1, i, 1, 3), 0);
  });
  std::thread work([] {
    char buf[32];
    for (int i = 0; i < 100; ++i) {
      SetRegisterIntValue(kCtrlAddr, -1, i % 2 ? OPCMD_EXPORT_USB : OPCMD_ENABLE);
      OperationCtrlLoop();
      OperationCtrlLoop();
      EXPECT_LE(GetOperationRecordNumber(0), 16);
      GetOperationRecordInfo(i % 20, 1, OPFIELD_CONTROL, buf, sizeof buf);
      GetOperationRecordInfo(i % 16, 0, OPFIELD_DATE, buf, sizeof buf);
      CheckOpRecordChanged();
    }
  });
  ui.join();
  work.join();
  EXPECT_EQ(GetOperationRecordNumber(1), kRecords);
  EXPECT_EQ(GetOperationRecordNumber(0), 16);
  EXPECT_EQ(Sqlite3Cli("select count(distinct ctrlid) from operatable;"), std::vector<std::string>{"150"});
}

}  // namespace
