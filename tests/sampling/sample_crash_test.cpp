// A sampling process killed with SIGKILL while it appends blocks, restarted
// and killed again: afterwards every file still reads back aligned - each
// record's channels match its time stamp - and a restart appends after the
// last whole block.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/sampling/sample_fixture.h"

using namespace paneltest;

namespace {

constexpr int kWideChannels = 64;   // group 1: 64 x 32-bit, 4000-record ring (1 MB blocks)
constexpr int kWideRing = 4000;
constexpr int kNarrowChannels = 3;  // group 2: 3 x 16-bit, 1000-record ring (10 KB blocks)
constexpr int kWideLen = 4 + 4 * kWideChannels;
constexpr int kNarrowLen = 4 + 2 * kNarrowChannels;

uint32_t WideValue(uint32_t t, int c) { return t * 7u + static_cast<uint32_t>(c); }
uint16_t NarrowValue(uint32_t t, int c) { return static_cast<uint16_t>(t * 3u + static_cast<uint32_t>(c)); }

[[noreturn]] void SampleForever(int64_t wallStartMs) {
  static const HmiWorkStep kIdle[] = {{"idle", IdleStep}};
  PanelSetWorkCycleSteps(kIdle, 1);
  PanelClockUseFake(1, 1000000, wallStartMs);
  if (PanelcoreInit() != 0) _exit(3);
  for (;;) {
    PanelClockAdvanceMs(1000);
    uint32_t t = static_cast<uint32_t>(PanelWallClockMs() / 1000);
    uint32_t wide[kWideChannels];
    for (int c = 0; c < kWideChannels; ++c) wide[c] = WideValue(t, c);
    SetRegisterValue(Local(LOCAL_4X_I32, 0), kWideChannels, wide, sizeof wide);
    for (int c = 0; c < kNarrowChannels; ++c) SetLocal4X16Register(1000 + c, NarrowValue(t, c));
    HMISamplePeriodLoop();  // periodic 50 ms groups: one record each per call
  }
}

uint64_t FolderBytes(const std::string &folder) {
  uint64_t total = 0;
  std::error_code ec;
  for (auto &e : std::filesystem::directory_iterator(folder, ec)) total += e.file_size(ec);
  return total;
}

// Length of the newest file of the wide group (0 when none).
uint64_t WideFileBytes(const std::string &folder) {
  std::string newest;
  std::error_code ec;
  for (auto &e : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind("samp000", 0) == 0 && name > newest) newest = name;
  }
  struct stat st;
  return !newest.empty() && stat((folder + "/" + newest).c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Checks one file record by record; returns the records that count.
uint64_t CheckFile(const std::string &path, int recLen, int ringSize, bool wide, int *torn) {
  std::string bytes;
  {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return 0;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    fclose(f);
  }
  uint64_t block = static_cast<uint64_t>(recLen) * static_cast<uint64_t>(ringSize);
  if (bytes.size() % block != 0) ++*torn;
  uint64_t records = bytes.size() % static_cast<uint64_t>(recLen) == 0 ? bytes.size() / static_cast<uint64_t>(recLen)
                                                                       : bytes.size() / block * ringSize;
  uint32_t previous = 0;
  for (uint64_t i = 0; i < records; ++i) {
    const char *r = bytes.data() + i * static_cast<uint64_t>(recLen);
    uint32_t t;
    memcpy(&t, r, 4);
    EXPECT_GT(t, previous) << path << " record " << i;
    previous = t;
    for (int c = 0; c < (wide ? kWideChannels : kNarrowChannels); ++c) {
      if (wide) {
        uint32_t v;
        memcpy(&v, r + 4 + 4 * c, 4);
        if (v != WideValue(t, c)) {
          ADD_FAILURE() << path << " record " << i << " channel " << c << " misaligned";
          return records;
        }
      } else {
        uint16_t v;
        memcpy(&v, r + 4 + 2 * c, 2);
        if (v != NarrowValue(t, c)) {
          ADD_FAILURE() << path << " record " << i << " channel " << c << " misaligned";
          return records;
        }
      }
    }
  }
  return records;
}

}  // namespace

TEST(SampleCrash, killed_while_appending_every_file_still_reads_aligned) {
  TempRoot root;
  root.WriteFile(MOUNT_TABLE_FILE, "/dev/mmcblk0p1 /media/sdcard vfat rw 0 0\n");
  root.WriteFile(PROJECT_INDEX_FILE,
                 "<?xml version=\"1.0\"?><project><sampdef path=\"/var/setting/hmi/sampdef.xml\"/></project>");
  root.WriteFile("/var/setting/hmi/sampdef.xml",
                 SampleFileText(2, {{1, {{"raddr", AddrText(Local(LOCAL_4X_I32, 0))}, {"channels", "64"},
                                         {"samptype", "50"}, {"maxrec", "4000"}, {"history", "1"}}},
                                    {2, {{"raddr", AddrText(Local(LOCAL_4X_U16, 1000))}, {"channels", "3"},
                                         {"samptype", "50"}, {"maxrec", "1000"}, {"history", "1"}}}}));
  std::string folder = root.At("/media/sdcard/hmi");
  // Each run starts well after the last record of the one before (its fake
  // clock moves one second per record).
  const int64_t kRunSpacing = 5LL * 365 * 86400000;
  int64_t wall = 1767225600000LL;
  int torn = 0;
  for (int run = 0; run < 4; ++run) {
    uint64_t startBytes = FolderBytes(folder);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) SampleForever(wall + run * kRunSpacing);
    // Let it append a block, then kill it while the wide file is caught with
    // a partial block (or at the end of the wait when never caught).
    const uint64_t block = static_cast<uint64_t>(kWideLen) * kWideRing;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (FolderBytes(folder) < startBytes + block && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < deadline) {
      uint64_t size = WideFileBytes(folder);
      if (size % block != 0) break;
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the sampler ended by itself: status " << status;
  }
  uint64_t wideRecords = 0, narrowRecords = 0;
  int files = 0;
  for (auto &e : std::filesystem::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    ++files;
    if (name.rfind("samp000", 0) == 0) wideRecords += CheckFile(e.path().string(), kWideLen, kWideRing, true, &torn);
    else narrowRecords += CheckFile(e.path().string(), kNarrowLen, 1000, false, &torn);
  }
  EXPECT_GE(files, 2);
  EXPECT_GT(wideRecords, 0u);
  EXPECT_GT(narrowRecords, 0u);
  printf("files %d, torn tails seen %d, records %llu + %llu\n", files, torn,
         static_cast<unsigned long long>(wideRecords), static_cast<unsigned long long>(narrowRecords));
  // Through the runtime: every record read back by time is whole.
  static const HmiWorkStep kIdle[] = {{"idle", IdleStep}};
  PanelSetWorkCycleSteps(kIdle, 1);
  PanelClockUseFake(1, 1000000, wall + 5 * kRunSpacing);
  ASSERT_EQ(PanelcoreInit(), 0);
  std::vector<uint8_t> buf(static_cast<size_t>(kNarrowLen) * (narrowRecords + 7));
  int n = HMIReadHistorySample(1, 0, 0xFFFFFFFFu, buf.data(), static_cast<int>(buf.size()));
  EXPECT_EQ(static_cast<uint64_t>(n), narrowRecords);
  for (int i = 0; i < n; ++i) {
    uint32_t t;
    uint16_t v;
    memcpy(&t, &buf[static_cast<size_t>(i * kNarrowLen)], 4);
    memcpy(&v, &buf[static_cast<size_t>(i * kNarrowLen + 4)], 2);
    if (v != NarrowValue(t, 0)) {
      ADD_FAILURE() << "record " << i << " read back misaligned";
      break;
    }
  }
  EXPECT_EQ(PanelcoreCleanUp(), 0);
  PanelClockUseFake(0, 0, 0);
  PanelSetWorkCycleSteps(nullptr, 0);
}
