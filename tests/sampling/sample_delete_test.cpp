// Deleting samples by value and clearing everything.
//
// 1. Records whose first channel equals the value leave the key group's ring
//    and files; the linked group loses the same positions and stays aligned.
// 2. A file shortened below whole blocks is closed; a block starting in
//    the second it is named after extends it (rewritten whole), also after
//    a restart: no block is lost.
// 3. A negative group clears rings and removes every file, without a shell.
#include "tests/sampling/sample_fixture.h"
#include "tests/support/command_recorder.h"

using namespace paneltest;

namespace {

// Every record of a group, newest first, as (time, first 4 channel bytes).
std::vector<std::pair<uint32_t, uint32_t>> All(int group) {
  int len = HMIGetSampleDatalength(group);
  std::vector<uint8_t> buf(static_cast<size_t>(len) * 1000);
  int n = HMIReadHistorySample(group, 0, 0xFFFFFFFFu, buf.data(), static_cast<int>(buf.size()));
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (int i = 0; i < n; ++i) {
    uint32_t t = 0, v = 0;
    memcpy(&t, &buf[static_cast<size_t>(i * len)], 4);
    memcpy(&v, &buf[static_cast<size_t>(i * len + 4)], static_cast<size_t>(std::min(4, len - 4)));
    out.push_back({t, v});
  }
  return out;
}

}  // namespace

class SampleDelete : public SampleTest {
 protected:
  void Record(int count) {
    for (int i = 0; i < count; ++i, ++serial_) {
      SetU16(20, static_cast<uint16_t>(serial_ % 3));
      uint32_t s = 1000 + static_cast<uint32_t>(serial_);
      SetRegisterValue(Local(LOCAL_4X_I32, 30), 1, &s, 4);
      for (int c = 0; c < 20; ++c) Cycle();
    }
  }
  void StartLinked() {
    Start(2, {{1, {{"raddr", AddrText(Local(LOCAL_4X_U16, 20))}, {"samptype", "1000"}, {"maxrec", "4"},
                   {"history", "1"}}},
              {2, {{"raddr", AddrText(Local(LOCAL_4X_I32, 30))}, {"samptype", "1000"}, {"maxrec", "4"},
                   {"history", "1"}}}});
  }
  int serial_ = 0;
};

TEST_F(SampleDelete, value_leaves_key_and_linked_groups_aligned) {
  CommandRecorder commands;
  StartLinked();
  Record(18);  // four blocks in a file per group, two records in each ring
  auto before = All(0);
  ASSERT_EQ(before.size(), 18u);
  EXPECT_EQ(CheckSampleChanged(), 0);
  EXPECT_EQ(HMIDeleteSample(0, 2, 1.0), 0);
  EXPECT_EQ(CheckSampleChanged(), 1);
  EXPECT_EQ(CheckSampleChanged(), 0);
  auto key = All(0), linked = All(1);
  ASSERT_EQ(key.size(), 12u);  // serials with s % 3 == 1 are gone
  ASSERT_EQ(linked.size(), key.size());
  for (size_t i = 0; i < key.size(); ++i) {
    EXPECT_NE(key[i].second, 1u);
    EXPECT_EQ(key[i].first, linked[i].first) << i;
    EXPECT_EQ((linked[i].second - 1000) % 3, key[i].second) << i;
  }
  // The shortened newest file is closed: the next block starts a new file.
  Record(6);
  auto names = SdFiles();
  ASSERT_EQ(names.size(), 4u);  // two files per group
  key = All(0);
  linked = All(1);
  ASSERT_EQ(key.size(), 18u);
  for (size_t i = 0; i < key.size(); ++i) EXPECT_EQ(key[i].first, linked[i].first) << i;
  EXPECT_TRUE(commands.commands().empty()) << "no shell is used";
}

// Four records every 400 ms: a block after a deletion starts in the second
// the shortened file is named after and extends that file; after a restart
// the next block starts a file of its own. Nothing is counted lost.
TEST_F(SampleDelete, sampling_in_the_same_second_after_a_deletion_loses_no_record) {
  Start(1, {{1, {{"raddr", AddrText(Local(LOCAL_4X_U16, 20))}, {"samptype", "100"}, {"maxrec", "4"},
                 {"history", "1"}}}});
  auto sample = [&](int records) {
    for (int i = 0; i < records; ++i, ++serial_) {
      SetU16(20, static_cast<uint16_t>(serial_ % 4));
      Cycle();
      Cycle();
    }
  };
  sample(8);  // two blocks, one file, all within the first second
  ASSERT_EQ(SdFiles().size(), 1u);
  ASSERT_EQ(HMIDeleteSample(0, 1, 3.0), 0);  // the file keeps 6 records
  ASSERT_EQ(All(0).size(), 6u);
  sample(4);  // a block whose first record (at 0.9 s) lies in the file's second
  EXPECT_EQ(SdFiles().size(), 1u);
  EXPECT_EQ(All(0).size(), 10u);
  std::string file = SdFile(0, static_cast<uint32_t>(strtoul(SdFiles()[0].c_str() + 7, nullptr, 16)));
  EXPECT_EQ(file.size(), 10u * 6);  // whole records, nothing torn
  Restart();
  sample(4);
  EXPECT_EQ(All(0).size(), 14u);
  EXPECT_EQ(SdFiles().size(), 2u);
  EXPECT_EQ(GetLocal3X16Register(SYSREG_SAMPLE_LOST_BLOCKS), 0);
}

// A block no file can take (its name is taken by a folder) is counted in
// the status register; its records stay readable from memory.
TEST_F(SampleDelete, a_block_that_cannot_be_stored_is_counted) {
  Start(1, {{1, {{"raddr", AddrText(Local(LOCAL_4X_U16, 20))}, {"samptype", "1000"}, {"maxrec", "4"},
                 {"history", "1"}}}});
  const uint32_t first = Now() + 1;  // the first record is taken a second from now
  std::filesystem::create_directories(root_.At(std::string(kSdFolder) + "/" + FileNameOf(0, first)));
  testing::internal::CaptureStderr();
  Record(4);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(GetLocal3X16Register(SYSREG_SAMPLE_LOST_BLOCKS), 1);
  EXPECT_NE(err.find("block not stored"), std::string::npos) << err;
  EXPECT_EQ(All(0).size(), 4u);
}

TEST_F(SampleDelete, negative_group_clears_everything) {
  CommandRecorder commands;
  StartLinked();
  Record(10);
  ASSERT_FALSE(SdFiles().empty());
  EXPECT_EQ(HMIDeleteSample(-1, 0, 0.0), 0);
  EXPECT_TRUE(SdFiles().empty());
  EXPECT_TRUE(All(0).empty());
  EXPECT_TRUE(All(1).empty());
  EXPECT_TRUE(commands.commands().empty());
  Record(4);  // sampling resumes from an empty ring
  EXPECT_EQ(All(0).size(), 4u);
  EXPECT_EQ(SdFiles().size(), 2u);
}

TEST(SampleDeleteWithoutGroups, reports_failure) { EXPECT_EQ(HMIDeleteSample(0, 1, 0.0), -1); }
