// Taking samples and storing them.
//
// 1. Periodic groups: the period rounded up to 100 ms, counted in cycles.
// 2. Triggered groups: edge kinds, kinds that re-arm themselves, any change.
// 3. Exact file names and bytes; folder rules; an absent medium.
// 4. A restart continues the newest file unless it is full.
// 5. A torn block at the end of a file is ignored and cut off before the next
//    append; a short append (full disk) is cut back and reported.
#include <signal.h>
#include <sys/resource.h>

#include "tests/sampling/sample_fixture.h"
#include "tests/support/command_recorder.h"

using namespace paneltest;

namespace {

int RecordsInRing(int group) {
  std::vector<uint8_t> buf(65536);
  int bytes = HMIReadSample(group, buf.data(), static_cast<int>(buf.size()));
  return bytes / HMIGetSampleDatalength(group);
}

}  // namespace

// ---- 1. Periodic ---------------------------------------------------------------

TEST_F(SampleTest, periodic_groups_sample_every_period_rounded_to_100ms) {
  Start(3, {{1, {{"raddr", AddrText(Local(LOCAL_4X_U16, 10))}, {"samptype", "50"}, {"maxrec", "100"}}},
            {2, {{"raddr", AddrText(Local(LOCAL_4X_U16, 10))}, {"samptype", "250"}, {"maxrec", "100"}}},
            {3, {{"raddr", AddrText(Local(LOCAL_4X_U16, 10))}, {"samptype", "1000"}, {"maxrec", "100"}}}});
  for (int i = 0; i < 20; ++i) Cycle();
  EXPECT_EQ(RecordsInRing(0), 10);  // every 2 cycles
  EXPECT_EQ(RecordsInRing(1), 4);   // every 5 cycles
  EXPECT_EQ(RecordsInRing(2), 1);   // every 20 cycles
  EXPECT_EQ(HMIGetSampletype(0), 0);
  EXPECT_EQ(HMIGetSampleChannels(0), 1);
  EXPECT_EQ(HMIGetSampleDatalength(0), 6);
  EXPECT_EQ(HMIGetSampleChannelType(0), STD_UINT16);
  EXPECT_EQ(HMIGetSampleChannelSize(0), 2);
  EXPECT_EQ(HMIGetSampleChannelType(3), -1);
  EXPECT_EQ(HMIGetSampleDatalength(3), 0);
  EXPECT_EQ(InitHMISample(), 0);  // already loaded
}

// ---- 2. Triggered ----------------------------------------------------------------

TEST_F(SampleTest, trigger_kinds_sample_on_their_edges) {
  struct Case {
    int kind;
    std::vector<int> inputs;      // trigger coil before each cycle (-1: leave as is)
    std::vector<int> samples;     // records after each cycle
    std::vector<int> coilAfter;   // coil after each cycle
  } cases[] = {
      // Kind 0: samples on 0->1 and writes 0 back, so each set samples again.
      {0, {1, -1, 1, -1}, {1, 1, 2, 2}, {0, 0, 0, 0}},
      // Kind 1: rising edge, the coil stays.
      {1, {1, 1, 0, 1}, {1, 1, 1, 2}, {1, 1, 0, 1}},
      // Kind 2: samples on 1->0 and writes 1 back.
      {2, {1, 0, -1, 0}, {0, 1, 1, 2}, {1, 1, 1, 1}},
      // Kind 3: falling edge, the coil stays.
      {3, {1, 0, 0, 1}, {0, 1, 1, 1}, {1, 0, 0, 1}},
      // Kind 4: any change.
      {4, {1, 1, 0, 0}, {1, 1, 2, 2}, {1, 1, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    Start(1, {{1,
               {{"raddr", AddrText(Local(LOCAL_4X_U16, 10))}, {"taddr", AddrText(Local(LOCAL_0X_BIT, 5))},
                {"samptype", std::to_string(c.kind)}, {"maxrec", "10"}}}});
    EXPECT_EQ(HMIGetSampletype(0), 1);
    for (size_t i = 0; i < c.inputs.size(); ++i) {
      if (c.inputs[i] >= 0) SetLocal0XRegister(5, c.inputs[i]);
      Cycle();
      EXPECT_EQ(RecordsInRing(0), c.samples[i]) << "cycle " << i;
      EXPECT_EQ(GetLocal0XRegister(5), c.coilAfter[i]) << "cycle " << i;
    }
    Stop();
  }
}

TEST_F(SampleTest, bit_source_records_one_byte) {
  Start(1, {{1, {{"raddr", AddrText(Local(LOCAL_4X_U16, 10), 3)}, {"samptype", "100"}, {"maxrec", "4"}}}});
  SetU16(10, 0x0008);
  Cycle();
  Cycle();
  SetU16(10, 0x0004);
  Cycle();
  Cycle();
  EXPECT_EQ(HMIGetSampleDatalength(0), 5);
  uint8_t buf[20];
  ASSERT_EQ(HMIReadSample(0, buf, sizeof buf), 10);
  EXPECT_EQ(buf[4], 0);  // newest first
  EXPECT_EQ(buf[9], 1);
  EXPECT_EQ(HMIReadSample(0, buf, 4), 0) << "a buffer smaller than one record gets nothing";
}

// ---- 3. Files ---------------------------------------------------------------------

TEST_F(SampleTest, full_ring_becomes_a_block_of_the_named_file) {
  CommandRecorder commands;
  Start(1, {{1, {{"raddr", AddrText(Local(LOCAL_4X_U16, 20))}, {"channels", "2"}, {"samptype", "1000"},
                 {"maxrec", "10"}, {"history", "1"}}}});
  EXPECT_STREQ(HMIGetSamplePath(0), kSdFolder);
  std::string expected;
  uint32_t first = 0;
  for (int i = 0; i < 20; ++i) {
    SetU16(20, static_cast<uint16_t>(100 + i));
    SetU16(21, static_cast<uint16_t>(0xA000 + i));
    for (int c = 0; c < 20; ++c) Cycle();  // one record per second
    if (i == 0) first = Now();
    expected += Record(Now(), U16s({static_cast<uint16_t>(100 + i), static_cast<uint16_t>(0xA000 + i)}));
    if (i == 9) {
      EXPECT_EQ(SdFiles(), std::vector<std::string>{FileNameOf(0, first)});
      EXPECT_EQ(SdFile(0, first), expected);
    }
  }
  EXPECT_EQ(SdFiles(), std::vector<std::string>{FileNameOf(0, first)});
  EXPECT_EQ(SdFile(0, first), expected) << "the second block is appended to the same file";
  EXPECT_TRUE(commands.commands().empty()) << "no shell is used";
}

TEST_F(SampleTest, folder_rules_per_storage) {
  root_.WriteFile(MOUNT_TABLE_FILE, "/dev/mmcblk0p1 /media/sdcard vfat rw 0 0\n");  // no USB stick
  Start(3, {{1, {{"raddr", AddrText(Local(LOCAL_4X_U16, 20))}, {"samptype", "100"}, {"maxrec", "2"},
                 {"history", "3"}, {"savepath", "/data/log/"}}},
            {2, {{"raddr", AddrText(Local(LOCAL_4X_U16, 20))}, {"samptype", "100"}, {"maxrec", "2"},
                 {"history", "2"}}},
            {3, {{"raddr", AddrText(Local(LOCAL_4X_U16, 20))}, {"samptype", "100"}, {"maxrec", "2"},
                 {"history", "0"}}}});
  EXPECT_STREQ(HMIGetSamplePath(0), "/data/log");
  EXPECT_EQ(HMIGetSamplePath(1), nullptr);
  EXPECT_EQ(HMIGetSamplePath(2), nullptr);
  for (int i = 0; i < 6; ++i) Cycle();  // three records each: one full ring
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_.At("/data/log")),
                          std::filesystem::directory_iterator()),
            1)
      << "storage 3 writes into savepath";
  // Without the medium, or in memory only, the wrapped ring stays readable:
  // the newest record, then the one before the wrap.
  uint8_t buf[64];
  for (int g = 1; g <= 2; ++g) {
    ASSERT_EQ(HMIReadSample(g, buf, sizeof buf), 2 * 6);
    uint32_t t0, t1;
    memcpy(&t0, buf, 4);
    memcpy(&t1, buf + 6, 4);
    EXPECT_EQ(t0, Now());
    EXPECT_EQ(t1 + 0, t0) << "both taken within the same second";
    EXPECT_EQ(HMIReadHistorySample(g, 0, Now(), buf, sizeof buf), 2);
  }
  // The stick appears: the next full ring is saved there.
  root_.WriteFile(MOUNT_TABLE_FILE, "/dev/sda1 /media/usb vfat rw 0 0\n");
  for (int i = 0; i < 2; ++i) Cycle();
  EXPECT_STREQ(HMIGetSamplePath(1), "/media/usb/hmi");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_.At("/media/usb/hmi")),
                          std::filesystem::directory_iterator()),
            1);
}

// ---- 4. Restart ----------------------------------------------------------------------

TEST_F(SampleTest, restart_continues_the_newest_file_unless_it_is_full) {
  // Ring of 1 record of 6 bytes: a block is one record, a file 1000 blocks.
  std::vector<GroupDef> defs{
      {1, {{"raddr", AddrText(Local(LOCAL_4X_U16, 20))}, {"samptype", "100"}, {"maxrec", "1"}, {"history", "1"}}},
      {2, {{"raddr", AddrText(Local(LOCAL_4X_U16, 20))}, {"samptype", "100"}, {"maxrec", "1"}, {"history", "1"}}}};
  uint32_t now = Now();
  std::string partial, full;
  for (int i = 0; i < 5; ++i) partial += Record(now - 100 + static_cast<uint32_t>(i), U16s({1}));
  for (int i = 0; i < 1000; ++i) full += Record(now - 2000 + static_cast<uint32_t>(i), U16s({2}));
  root_.WriteFile(std::string(kSdFolder) + "/" + FileNameOf(0, now - 100), partial);
  root_.WriteFile(std::string(kSdFolder) + "/" + FileNameOf(0, now - 300), U16s({9, 9, 9}));  // older: ignored
  root_.WriteFile(std::string(kSdFolder) + "/" + FileNameOf(1, now - 2000), full);
  root_.WriteFile(std::string(kSdFolder) + "/" + FileNameOf(1, now + 5000), "future");  // later than now: ignored
  Start(2, defs);
  SetU16(20, 7);
  Cycle();
  Cycle();
  EXPECT_EQ(SdFile(0, now - 100), partial + Record(Now(), U16s({7}))) << "the newest file grows";
  EXPECT_EQ(SdFile(1, now - 2000), full) << "a full file is not touched";
  EXPECT_EQ(SdFile(1, Now()), Record(Now(), U16s({7}))) << "a new file starts";
}

// ---- 5. Torn blocks and failed appends -------------------------------------------------

TEST_F(SampleTest, torn_block_is_ignored_and_cut_before_the_next_append) {
  std::vector<GroupDef> defs{{1, {{"raddr", AddrText(Local(LOCAL_4X_U16, 20))}, {"samptype", "100"},
                                  {"maxrec", "3"}, {"history", "1"}}}};
  uint32_t t0 = Now() - 50;
  std::string blocks;
  for (int i = 0; i < 6; ++i) blocks += Record(t0 + static_cast<uint32_t>(i), U16s({static_cast<uint16_t>(i)}));
  std::string torn = Record(t0 + 6, U16s({6})) + std::string("\x07\x00\x00", 3);  // 1.5 records of a block
  root_.WriteFile(std::string(kSdFolder) + "/" + FileNameOf(0, t0), blocks + torn);
  Start(1, defs);
  uint8_t buf[600];
  int n = HMIReadHistorySample(0, 0, Now(), buf, sizeof buf);
  ASSERT_EQ(n, 6) << "only whole blocks count";
  for (int i = 0; i < 6; ++i) EXPECT_EQ(buf[6 * i + 4], 5 - i) << "records stay aligned";
  SetU16(20, 42);
  for (int i = 0; i < 6; ++i) Cycle();  // three records: one block
  std::string file = SdFile(0, t0);
  ASSERT_EQ(file.size(), 9u * 6) << "the torn part is cut, one block appended";
  EXPECT_EQ(file.substr(0, blocks.size()), blocks);
  for (int i = 6; i < 9; ++i) EXPECT_EQ(static_cast<uint8_t>(file[6 * i + 4]), 42);
}

TEST_F(SampleTest, short_append_is_cut_back_and_the_next_block_starts_a_new_file) {
  std::vector<GroupDef> defs{{1, {{"raddr", AddrText(Local(LOCAL_4X_U16, 20))}, {"samptype", "1000"},
                                  {"maxrec", "100"}, {"history", "1"}}}};
  Start(1, defs);
  auto fill = [&](uint16_t v) {
    SetU16(20, v);
    for (int i = 0; i < 100 * 20; ++i) Cycle();  // 100 records, one per second
  };
  fill(1);
  std::vector<std::string> files = SdFiles();
  ASSERT_EQ(files.size(), 1u);
  std::string path = root_.At(std::string(kSdFolder) + "/" + files[0]);
  EXPECT_EQ(std::filesystem::file_size(path), 600u);
  // A full disk: writes stop 300 bytes past the end of the file.
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 900;
  signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  fill(2);
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(std::filesystem::file_size(path), 600u) << "the half-written block is cut back";
  fill(3);
  files = SdFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(std::filesystem::file_size(path), 600u);
  std::string second = root_.ReadFile(std::string(kSdFolder) + "/" + files[1]);
  ASSERT_EQ(second.size(), 600u);
  EXPECT_EQ(static_cast<uint8_t>(second[4]), 3);
}

// Past January 2038 (the panel's 32-bit build uses a 64-bit time_t): a
// record carries the unsigned 32-bit time of 2040-01-01 and reads back by
// time, also from its file.
TEST_F(SampleTest, records_taken_in_2040_carry_their_time) {
  const uint32_t y2040 = 2208988800u;  // 2040-01-01 00:00:00 UTC
  PanelClockUseFake(1, 1000000, static_cast<int64_t>(y2040) * 1000);
  Start(1, {{1, {{"raddr", AddrText(Local(LOCAL_4X_U16, 10))}, {"samptype", "1000"}, {"maxrec", "2"},
                 {"history", "1"}}}});
  for (int i = 0; i < 40; ++i) Cycle();  // two records: one block in a file
  ASSERT_EQ(SdFiles().size(), 1u);
  EXPECT_EQ(SdFiles()[0], FileNameOf(0, y2040 + 1));
  uint8_t buf[12];
  ASSERT_EQ(HMIReadHistorySample(0, y2040, y2040 + 2, buf, sizeof buf), 2);
  uint32_t newest;
  memcpy(&newest, buf, 4);
  EXPECT_EQ(newest, y2040 + 2);
}
