// A started runtime with a generated sampling file, an SD card in the mount
// table, the fake clock and an idle work cycle: each test drives
// HMISamplePeriodLoop itself.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "runtime/services/sampling.h"
#include "runtime/work_thread.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_root.h"

namespace paneltest {

// Builds an address on device 0 from a local type and an element offset.
inline HmiAddress Local(int type, int offset) {
  return HmiMakeAddress(0, static_cast<unsigned>(type), static_cast<unsigned>(offset));
}
// Formats "x" plus uppercase hex and an optional ".bit", so address 0x1F with bit 3 gives "x1F.3";
// this is the form the definition attributes take.
inline std::string AddrText(HmiAddress a, int bit = -1) {
  char buf[32];
  if (bit >= 0) snprintf(buf, sizeof buf, "x%X.%d", a, bit);
  else snprintf(buf, sizeof buf, "x%X", a);
  return buf;
}

// number becomes the element name samp<number>, and attrs are written as attributes in map key
// order.
struct GroupDef {
  int number;  // 1-based
  std::map<std::string, std::string> attrs;
};

// num is the defined-group count that Start later checks with HMIGetSampleDefNum.
inline std::string SampleFileText(int num, const std::vector<GroupDef> &defs) {
  std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><sampledef num=\"" + std::to_string(num) + "\">";
  for (const GroupDef &d : defs) {
    s += "<samp" + std::to_string(d.number);
    for (auto &kv : d.attrs) s += " " + kv.first + "=\"" + kv.second + "\"";
    s += "/>";
  }
  return s + "</sampledef></root>";
}

// The only work-cycle step, so no other work runs between the test's own sampling passes.
inline int IdleStep() { return 0; }

inline std::string FileNameOf(int group, uint32_t start) {
  char name[40];
  snprintf(name, sizeof name, SAMPLE_FILE_PATTERN, group, start);
  return name;
}

// One record as bytes: time then raw channel bytes.
inline std::string Record(uint32_t time, const std::string &channels) {
  // The time is copied in host byte order, ahead of the channel bytes.
  return std::string(reinterpret_cast<const char *>(&time), 4) + channels;
}
inline std::string U16s(std::initializer_list<uint16_t> v) {
  std::string s;
  for (uint16_t x : v) s.append(reinterpret_cast<const char *>(&x), 2);
  return s;
}

class SampleTest : public ::testing::Test {
 protected:
  static constexpr const char *kSampleFile = "/var/setting/hmi/sampdef.xml";
  static constexpr const char *kSdFolder = "/media/sdcard/hmi";

  // The idle step and the SD mount line must exist before Start, since PanelcoreInit runs there.
  void SetUp() override {
    static const HmiWorkStep kIdle[] = {{"idle", IdleStep}};
    PanelSetWorkCycleSteps(kIdle, 1);
    root_.WriteFile(MOUNT_TABLE_FILE, "/dev/mmcblk0p1 /media/sdcard vfat rw 0 0\n");
  }
  void TearDown() override {
    Stop();
    PanelSetWorkCycleSteps(nullptr, 0);
  }

  // started_ is set only after a successful init, so a failed init is never cleaned up. A failed
  // ASSERT leaves only this helper, not the test.
  void Start(int num, const std::vector<GroupDef> &defs) {
    root_.WriteFile(PROJECT_INDEX_FILE, std::string("<?xml version=\"1.0\"?><project><sampdef path=\"") +
                                            kSampleFile + "\"/></project>");
    root_.WriteFile(kSampleFile, SampleFileText(num, defs));
    ASSERT_EQ(PanelcoreInit(), 0);
    started_ = true;
    ASSERT_EQ(HMIGetSampleDefNum(), num);
  }
  void Stop() {
    if (started_) {
      EXPECT_EQ(PanelcoreCleanUp(), 0);
    }
    started_ = false;
  }
  // Stops and starts again with the same project (a restart).
  void Restart() {
    // started_ and the files on disk are kept, so records saved before the restart stay readable.
    ASSERT_EQ(PanelcoreCleanUp(), 0);
    ASSERT_EQ(PanelcoreInit(), 0);
  }

  uint32_t Now() const { return static_cast<uint32_t>(PanelWallClockMs() / 1000); }
  // One 50 ms cycle.
  int Cycle() {
    clock_.Advance(50);
    return HMISamplePeriodLoop();
  }
  void SetU16(int offset, uint16_t v) { SetLocal4X16Register(offset, v); }

  std::string SdFile(int group, uint32_t start) const {
    return root_.ReadFile(std::string(kSdFolder) + "/" + FileNameOf(group, start));
  }
  // Names in the SD card folder, sorted.
  std::vector<std::string> SdFiles() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto &e : std::filesystem::directory_iterator(root_.At(kSdFolder), ec))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  TempRoot root_;
  FakeClock clock_;
  bool started_ = false;
};

}  // namespace paneltest
