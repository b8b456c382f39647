// Reading samples back.
//
// 1. By time across the ring and the files, against the list of every
//    record taken, for several windows and buffer sizes; over files with
//    repeats, gaps and a clock step at the edges of the reader's time runs,
//    against a linear scan.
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

TEST_F(SampleTest, read_by_time_matches_a_linear_scan_at_run_edges_gaps_and_file_boundaries) {
  // Three files, oldest first. The reader locates a window by the time
  // ranges of runs of 1024 records, so the times put repeats, gaps and steps
  // on those runs' edges and on the files' edges:
  //  - A: 3000 records two seconds apart, the same time repeated across
  //    records 1020-1030 and 2040-2050, a gap of 1000 s after record 1500;
  //  - B: 50,000 records one second apart, starting at A's last time (a
  //    wide window is read in several pieces);
  //  - C: 1500 records whose clock went back by 300 s after record 700.
  struct File {
    uint32_t start;
    std::vector<uint32_t> times;
  };
  std::vector<File> files(3);
  uint32_t t = 2000000;
  for (int i = 0; i < 3000; ++i) {
    if (!((i > 1020 && i <= 1030) || (i > 2040 && i <= 2050))) t += 2;
    if (i == 1501) t += 1000;
    files[0].times.push_back(t);
  }
  t = files[0].times.back();
  for (int i = 0; i < 50000; ++i) files[1].times.push_back(t + static_cast<uint32_t>(i));
  t = files[1].times.back() + 5;
  for (int i = 0; i < 1500; ++i) files[2].times.push_back(i < 700 ? t + static_cast<uint32_t>(i) : t - 300 + i);
  std::vector<Rec> all;  // oldest first, file by file
  for (File &f : files) {
    f.start = f.times.front();
    std::string bytes;
    for (uint32_t time : f.times) {
      uint16_t v = static_cast<uint16_t>(all.size());
      bytes += Record(time, U16s({v}));
      all.push_back({time, v});
    }
    root_.WriteFile(std::string(kSdFolder) + "/" + FileNameOf(0, f.start), bytes);
  }
  ASSERT_LT(files[0].start, files[1].start);
  ASSERT_LT(files[1].start, files[2].start);
  Start(1, {{1, {{"raddr", AddrText(Local(LOCAL_4X_U16, 20))}, {"samptype", "1000"}, {"maxrec", "1000"},
                 {"history", "1"}}}});

  // The oracle: every file whose name's time is not after the window's end,
  // newest file first, each from its last record.
  auto linearScan = [&](uint32_t from, uint32_t to, size_t wanted) {
    std::vector<Rec> out;
    size_t end = all.size();
    for (size_t fi = files.size(); fi-- > 0;) {
      size_t begin = end - files[fi].times.size();
      if (files[fi].start <= to)
        for (size_t i = end; i-- > begin && out.size() < wanted;)
          if (all[i].time >= from && all[i].time <= to) out.push_back(all[i]);
      end = begin;
    }
    return out;
  };

  // Times at each run's and file's edges, the repeats, the gap and the step.
  std::vector<uint32_t> edges{0, 0xFFFFFFFFu};
  for (const File &f : files) {
    for (size_t i : {size_t{0}, size_t{699}, size_t{700}, size_t{1020}, size_t{1023}, size_t{1024}, size_t{1025},
                     size_t{1501}, size_t{2047}, size_t{2048}, f.times.size() - 1}) {
      if (i >= f.times.size()) continue;
      for (int d : {-1, 0, 1}) edges.push_back(f.times[i] + static_cast<uint32_t>(d));
    }
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  int reads = 0;
  for (size_t a = 0; a < edges.size(); ++a)
    for (size_t b = a; b < edges.size(); b += 3)
      for (size_t wanted : {size_t{1}, size_t{7}, size_t{1000}, size_t{60000}}) {
        const uint32_t from = edges[a], to = edges[b];
        std::vector<uint8_t> buf(wanted * 6);
        int n = HMIReadHistorySample(0, from, to, buf.data(), static_cast<int>(buf.size()));
        std::vector<Rec> got = Decode(buf, n), want = linearScan(from, to, wanted);
        ++reads;
        ASSERT_EQ(got.size(), want.size()) << from << ".." << to << " wanted " << wanted;
        for (size_t i = 0; i < got.size(); ++i)
          ASSERT_TRUE(got[i].time == want[i].time && got[i].value == want[i].value)
              << from << ".." << to << " wanted " << wanted << " record " << i << ": " << got[i].time << ":"
              << got[i].value << " instead of " << want[i].time << ":" << want[i].value;
      }
  EXPECT_GT(reads, 1000);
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
