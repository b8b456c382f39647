// Reading samples back.
//
// 1. By time across the ring and the files, against the list of every
//    record taken, for several windows and buffer sizes.
// 2. The tail rule: 120 wanted gives 100 by range, then only records sharing
//    the 100th record's time.
// 3. By value over two groups recorded in lockstep: the index list built for
//    the key group replays the same positions for the linked group.
#include <algorithm>
#include <cstdlib>

#include "tests/sampling/sample_fixture.h"

using namespace paneltest;

namespace {

struct Rec {
  uint32_t time;
  uint16_t value;
};

std::vector<Rec> Decode(const std::vector<uint8_t> &buf, int n, int len = 6) {
  std::vector<Rec> out;
  for (int i = 0; i < n; ++i) {
    Rec r;
    memcpy(&r.time, &buf[static_cast<size_t>(i * len)], 4);
    memcpy(&r.value, &buf[static_cast<size_t>(i * len + 4)], 2);
    out.push_back(r);
  }
  return out;
}

std::string Show(const std::vector<Rec> &v) {
  std::string s;
  for (const Rec &r : v) s += std::to_string(r.time % 100000) + ":" + std::to_string(r.value) + " ";
  return s;
}

}  // namespace

// ---- 1. By time ---------------------------------------------------------------

TEST_F(SampleTest, read_by_time_spans_ring_and_files) {
  Start(1, {{1, {{"raddr", AddrText(Local(LOCAL_4X_U16, 20))}, {"samptype", "1000"}, {"maxrec", "10"},
                 {"history", "1"}}}});
  std::vector<Rec> taken;  // newest last
  auto record = [&](int count) {
    for (int i = 0; i < count; ++i) {
      uint16_t v = static_cast<uint16_t>(taken.size());
      SetU16(20, v);
      for (int c = 0; c < 20; ++c) Cycle();
      taken.push_back({Now(), v});
    }
  };
  auto check = [&] {
    uint32_t first = taken.front().time, last = taken.back().time;
    struct Window {
      uint32_t from, to;
      int wanted;
    } windows[] = {{0, last, 100},          {0, last, 5},          {first + 3, first + 25, 100},
                   {first + 3, first + 25, 8}, {last - 3, last, 100}, {0, first + 4, 100},
                   {last + 1, last + 9, 100}, {first + 8, first + 12, 3}};
    for (const Window &w : windows) {
      std::vector<Rec> want;
      for (auto it = taken.rbegin(); it != taken.rend() && static_cast<int>(want.size()) < w.wanted; ++it)
        if (it->time >= w.from && it->time <= w.to) want.push_back(*it);
      std::vector<uint8_t> buf(static_cast<size_t>(w.wanted * 6));
      int n = HMIReadHistorySample(0, w.from, w.to, buf.data(), static_cast<int>(buf.size()));
      EXPECT_EQ(Show(Decode(buf, n)), Show(want))
          << "window " << w.from - first << ".." << static_cast<int64_t>(w.to) - first;
    }
    return last;
  };
  record(37);
  ASSERT_EQ(SdFiles().size(), 1u);  // three blocks in one file, seven records in the ring
  check();
  record(26);  // more blocks appended to the same file after it was read
  uint32_t last = check();
  EXPECT_EQ(HMIReadHistorySample(5, 0, last, nullptr, 0), -1);
}

TEST_F(SampleTest, read_by_time_finds_records_after_the_clock_went_back) {
  // 3000 records of one file: the second half was taken after the clock had
  // been set back by 500,000 s. (A file is considered only when its name's
  // time is not later than the window's end.)
  std::string file;
  for (uint32_t i = 0; i < 3000; ++i) {
    uint32_t t = i < 1500 ? 1000000 + i : 500000 + i;
    file += Record(t, U16s({static_cast<uint16_t>(i)}));
  }
  root_.WriteFile(std::string(kSdFolder) + "/" + FileNameOf(0, 1000000), file);
  Start(1, {{1, {{"raddr", AddrText(Local(LOCAL_4X_U16, 20))}, {"samptype", "1000"}, {"maxrec", "1000"},
                 {"history", "1"}}}});
  struct Window {
    uint32_t from, to;
    uint16_t newestValue;
    int count;
  } windows[] = {{1000100, 1000199, 199, 100}, {501600, 1000050, 2999, 1451}, {0, 1000099, 2999, 1600},
                 {0, 0xFFFFFFFFu, 2999, 3000}, {1001500, 0xFFFFFFFFu, 0, 0}};
  for (const Window &w : windows) {
    std::vector<uint8_t> buf(6 * 4000);
    int n = HMIReadHistorySample(0, w.from, w.to, buf.data(), static_cast<int>(buf.size()));
    ASSERT_EQ(n, w.count) << w.from;
    if (n > 0) {
      EXPECT_EQ(Decode(buf, 1)[0].value, w.newestValue) << w.from;
    }
  }
}

// ---- 2. Tail rule ------------------------------------------------------------------

TEST_F(SampleTest, tail_rule_keeps_the_last_20_on_the_100th_records_time) {
  // Three records per second (samptype 300 ms would round differently: use
  // a trigger of kind 4 toggled every cycle and a second per three cycles).
  Start(1, {{1, {{"raddr", AddrText(Local(LOCAL_4X_U16, 20))}, {"taddr", AddrText(Local(LOCAL_0X_BIT, 3))},
                 {"samptype", "4"}, {"maxrec", "16"}, {"history", "1"}}}});
  std::vector<Rec> taken;
  for (int i = 0; i < 150; ++i) {
    if (i % 3 == 0) clock_.Advance(1000);
    SetU16(20, static_cast<uint16_t>(i));
    SetLocal0XRegister(3, i % 2 == 0);
    ASSERT_EQ(HMISamplePeriodLoop(), 1);
    taken.push_back({Now(), static_cast<uint16_t>(i)});
  }
  std::vector<Rec> newest(taken.rbegin(), taken.rend());
  for (int wanted : {120, 220, 20, 121}) {
    std::vector<Rec> want;
    bool tail = wanted > 20 && wanted % 100 == 20;
    for (const Rec &r : newest) {
      if (static_cast<int>(want.size()) == wanted) break;
      if (tail && static_cast<int>(want.size()) >= wanted - 20 && r.time != want[static_cast<size_t>(wanted - 21)].time) break;
      want.push_back(r);
    }
    if (wanted == 120) {
      ASSERT_GE(want.size(), 100u);
      EXPECT_LE(want.size(), 102u);
    }
    std::vector<uint8_t> buf(static_cast<size_t>(wanted * 6));
    int n = HMIReadHistorySample(0, 0, Now(), buf.data(), static_cast<int>(buf.size()));
    EXPECT_EQ(Show(Decode(buf, n)), Show(want)) << "wanted " << wanted;
  }
}

// ---- 3. By value ----------------------------------------------------------------------

TEST_F(SampleTest, read_by_value_replays_positions_for_linked_groups) {
  // Group 1 records a key (i % 3) and group 2 a 32-bit serial 1000 + i, both
  // every second; rings of 5 records, so most records are in files.
  Start(3, {{1, {{"raddr", AddrText(Local(LOCAL_4X_U16, 20))}, {"samptype", "1000"}, {"maxrec", "5"},
                 {"history", "1"}}},
            {2, {{"raddr", AddrText(Local(LOCAL_4X_I32, 30))}, {"samptype", "1000"}, {"maxrec", "5"},
                 {"history", "1"}, {"maxframe", "1000"}}},
            {3, {{"raddr", AddrText(Local(LOCAL_4X_STRING, 40))}, {"channels", "8"}, {"samptype", "1000"}}}});
  uint32_t t0 = Now();
  for (int i = 0; i < 23; ++i) {
    SetU16(20, static_cast<uint16_t>(i % 3));
    uint32_t serial = 1000 + static_cast<uint32_t>(i);
    SetRegisterValue(Local(LOCAL_4X_I32, 30), 1, &serial, 4);
    for (int c = 0; c < 20; ++c) Cycle();
  }
  int *index = nullptr;
  std::vector<uint8_t> other(50 * 8);
  EXPECT_EQ(HMIReadHistorySampleByData(0, 1, other.data(), 400, 0, &index, 1.0), -1) << "no index list yet";
  EXPECT_EQ(HMIReadHistorySampleByData(2, 2, other.data(), 400, 0, &index, 1.0), -1) << "string key";
  std::vector<uint8_t> key(50 * 6);
  int n = HMIReadHistorySampleByData(0, 0, key.data(), 300, 0, &index, 1.0);
  ASSERT_NE(index, nullptr);
  // i % 3 == 1 for i = 1, 4, ..., 22: eight records, newest first.
  ASSERT_EQ(n, 8);
  std::vector<Rec> k = Decode(key, n);
  for (int j = 0; j < n; ++j) {
    EXPECT_EQ(k[static_cast<size_t>(j)].value, 1);
    EXPECT_EQ(k[static_cast<size_t>(j)].time, t0 + 1 + static_cast<uint32_t>(22 - 3 * j));
  }
  // The list: 1 record in memory (i = 22 at ring slot 2), then file markers.
  EXPECT_EQ(index[0], 1);
  EXPECT_EQ(index[1], 2);
  EXPECT_LT(index[2], 0);
  int m = HMIReadHistorySampleByData(0, 1, other.data(), static_cast<int>(other.size()), 0, &index, 1.0);
  ASSERT_EQ(m, n);
  for (int j = 0; j < m; ++j) {
    uint32_t time, serial;
    memcpy(&time, &other[static_cast<size_t>(8 * j)], 4);
    memcpy(&serial, &other[static_cast<size_t>(8 * j + 4)], 4);
    EXPECT_EQ(time, k[static_cast<size_t>(j)].time) << j;
    EXPECT_EQ(serial, 1000 + (time - t0 - 1)) << j;
  }
  // A limit in time: only records up to t0 + 10.
  n = HMIReadHistorySampleByData(0, 0, key.data(), 300, t0 + 10, &index, 1.0);
  EXPECT_EQ(n, 3);  // i = 1, 4, 7
  m = HMIReadHistorySampleByData(0, 1, other.data(), static_cast<int>(other.size()), t0 + 10, &index, 1.0);
  EXPECT_EQ(m, 3);
  free(index);
}
