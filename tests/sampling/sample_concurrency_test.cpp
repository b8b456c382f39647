// A reader on another thread while the sampling pass writes the ring and
// appends blocks: every record read is whole (its channels agree with its
// time) and no record is seen twice.
#include <atomic>
#include <set>
#include <thread>

#include "tests/sampling/sample_fixture.h"

using namespace paneltest;

TEST_F(SampleTest, reader_never_sees_torn_or_doubled_records) {
  // 16 channels that all hold the record's serial; rings of 7 saved to files.
  Start(1, {{1, {{"raddr", AddrText(Local(LOCAL_4X_I32, 0))}, {"channels", "16"}, {"samptype", "100"},
                 {"maxrec", "7"}, {"history", "1"}}}});
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    std::vector<uint8_t> buf(68 * 200);
    while (!stop) {
      int n = HMIReadHistorySample(0, 0, 0xFFFFFFFFu, buf.data(), static_cast<int>(buf.size()));
      std::set<uint32_t> seen;
      for (int i = 0; i < n; ++i) {
        const uint8_t *r = &buf[static_cast<size_t>(68 * i)];
        uint32_t first;
        memcpy(&first, r + 4, 4);
        for (int c = 1; c < 16; ++c)
          if (memcmp(r + 4, r + 4 + 4 * c, 4) != 0) ++bad;
        if (!seen.insert(first).second) ++bad;
      }
      uint8_t ring[68 * 7];
      n = HMIReadSample(0, ring, sizeof ring) / 68;
      for (int i = 0; i < n; ++i)
        for (int c = 1; c < 16; ++c)
          if (memcmp(ring + 68 * i + 4, ring + 68 * i + 4 + 4 * c, 4) != 0) ++bad;
    }
  });
  for (uint32_t serial = 1; serial <= 300; ++serial) {
    uint32_t v[16];
    for (uint32_t &x : v) x = serial;
    SetRegisterValue(Local(LOCAL_4X_I32, 0), 16, v, sizeof v);
    Cycle();
    Cycle();
    clock_.Advance(1000);
  }
  stop = true;
  reader.join();
  EXPECT_EQ(bad.load(), 0);
}
