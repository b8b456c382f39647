// Reading samples back: the ring alone, by time across ring and files, and
// by value with an index list that replays the same positions for linked
// groups.
//
// Owns no state. Never writes a file or the ring. The ring is copied under
// its lock, together with the name and length of the newest file at that
// moment, so a reader never sees a torn record and never counts a block
// twice (once in the ring and again in a file saved meanwhile).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "runtime/services/sample_internal.h"

namespace panel {
namespace sampling {

RingSnapshot TakeSnapshot(SampleGroup &g) {
  RingSnapshot s;
  size_t len = static_cast<size_t>(g.recordLength);
  std::lock_guard<std::mutex> lock(g.ringMutex);
  auto take = [&](int pos) {
    const uint8_t *rec = g.ring.data() + static_cast<size_t>(pos) * len;
    s.records.insert(s.records.end(), rec, rec + len);
    s.positions.push_back(pos);
  };
  for (int pos = g.writeIndex - 1; pos >= 0; --pos) take(pos);
  if (g.unsavedWrap)
    for (int pos = g.ringSize - 1; pos >= g.writeIndex; --pos) take(pos);
  s.lastFile = g.lastSavedFile;
  s.lastFileBytes = g.lastSavedBytes;
  return s;
}

}  // namespace sampling
}  // namespace panel

namespace {

using namespace panel::sampling;

constexpr double kValueTolerance = 1e-5;

// Copies one record; the usual short lengths are copied inline (a read of
// a thousand records spends most of its time here).
inline void CopyRecord(uint8_t *to, const uint8_t *from, size_t n) {
  switch (n) {
    case 5: memcpy(to, from, 5); return;
    case 6: memcpy(to, from, 6); return;
    case 8: memcpy(to, from, 8); return;
    case 10: memcpy(to, from, 10); return;
    case 12: memcpy(to, from, 12); return;
    default: memcpy(to, from, n); return;
  }
}

// Copies m records of N bytes, newest first: the last of the run at src
// first. A fixed N lets the compiler copy each record in place.
// Records shorter than 8 bytes move as one 8-byte word each: the extra
// bytes land in the next slot, which the next record then overwrites. The
// first record (newest: nothing of the run after it to read) and the last
// (nothing of the buffer after it to write) are copied exactly.
template <size_t N>
void CopyReversed(uint8_t *out, const uint8_t *src, size_t n, size_t m) {
  const uint8_t *rec = src + (n - 1) * N;
  if (N >= 8 || m < 3) {
    for (size_t k = 0; k < m; ++k, out += N, rec -= N) memcpy(out, rec, N);
    return;
  }
  memcpy(out, rec, N);
  out += N;
  rec -= N;
  for (size_t k = 1; k + 1 < m; ++k, out += N, rec -= N) {
    uint64_t word;
    memcpy(&word, rec, 8);
    memcpy(out, &word, 8);
  }
  memcpy(out, rec, N);
}

// Takes records into the caller's buffer. A wanted count ending in 20 (above
// 20) switches on the tail rule: after wanted - 20 records, only records
// with the time of the last one taken are added, and the first candidate
// with another time ends the read.
class Taker {
 public:
  Taker(void *buf, size_t recLen, int wanted)
      : out_(static_cast<uint8_t *>(buf)), recLen_(recLen), wanted_(wanted),
        tail_(wanted > 20 && wanted % 100 == 20) {}
  // Offers a candidate; false when the read is over.
  bool Offer(const uint8_t *rec) {
    if (taken_ >= wanted_) return false;
    uint32_t t = RecordTime(rec);
    if (boundarySet_ && t != boundaryTime_) return false;
    CopyRecord(out_ + static_cast<size_t>(taken_) * recLen_, rec, recLen_);
    ++taken_;
    if (tail_ && !boundarySet_ && taken_ == wanted_ - 20) {
      boundarySet_ = true;
      boundaryTime_ = t;
    }
    return taken_ < wanted_;
  }
  // Offers a run of n records, oldest first, that all lie in the window;
  // takes them newest first. False when the read is over.
  bool OfferRun(const uint8_t *recs, size_t n) {
    if (n == 0) return taken_ < wanted_;
    if (tail_) {  // record by record: the tail rule may end the read inside the run
      for (size_t k = n; k-- > 0;)
        if (!Offer(recs + k * recLen_)) return false;
      return taken_ < wanted_;
    }
    const size_t m = std::min(n, static_cast<size_t>(wanted_ - taken_));
    uint8_t *out = out_ + static_cast<size_t>(taken_) * recLen_;
    switch (recLen_) {
      case 5: CopyReversed<5>(out, recs, n, m); break;
      case 6: CopyReversed<6>(out, recs, n, m); break;
      case 8: CopyReversed<8>(out, recs, n, m); break;
      case 10: CopyReversed<10>(out, recs, n, m); break;
      case 12: CopyReversed<12>(out, recs, n, m); break;
      default:
        for (size_t k = 0; k < m; ++k) memcpy(out + k * recLen_, recs + (n - 1 - k) * recLen_, recLen_);
    }
    taken_ += static_cast<int>(m);
    return taken_ < wanted_;
  }
  int taken() const { return taken_; }

 private:
  uint8_t *out_;
  size_t recLen_;
  int wanted_;
  bool tail_;
  int taken_ = 0;
  bool boundarySet_ = false;
  uint32_t boundaryTime_ = 0;
};

bool VisibleFile(const RingSnapshot &snap, const SampleFile &f, uint64_t *limit) {
  if (snap.lastFile.empty() || f.name > snap.lastFile) return false;  // saved after the ring was copied
  *limit = f.name == snap.lastFile ? snap.lastFileBytes : f.bytes;
  return true;
}

// A time window a scan may use to skip runs of file records.
struct TimeWindow {
  uint32_t from, to;
};

// First record of run[0, n) (oldest first, times never decreasing) whose
// time is above t (after == true) or not below t (after == false).
size_t FirstPast(const uint8_t *run, size_t n, size_t len, uint32_t t, bool after) {
  size_t lo = 0, hi = n;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    uint32_t m = RecordTime(run + mid * len);
    if (after ? m <= t : m < t) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// Reads the records in the window of a file whose times never decrease
// (chunks cover all its records), newest first, handing runs oldest first
// to inWindow. The chunks' time ranges bound where the window starts and
// ends to within one chunk each, so only the newest `left` records of the
// window (plus at most a chunk of uncertainty at either end) are read, in
// one read when they fit. False when inWindow stopped the read or the file
// could not be read.
template <typename Run>
bool ReadOrderedFile(BackwardReader &reader, const std::vector<TimeChunk> &chunks, const TimeWindow &window,
                     size_t len, uint64_t left, Run inWindow) {
  const uint64_t count = reader.count();
  const uint64_t k = kTimeChunkRecords;
  // The window ends (one past its last record) in [endLo, endHi].
  const size_t ce = static_cast<size_t>(
      std::upper_bound(chunks.begin(), chunks.end(), window.to,
                       [](uint32_t t, const TimeChunk &c) { return t < c.minTime; }) -
      chunks.begin());
  if (ce == 0) return true;  // every record is after the window
  const uint64_t endHi = std::min<uint64_t>(count, ce * k);
  const uint64_t endLo = chunks[ce - 1].maxTime <= window.to ? endHi : (ce - 1) * k + 1;
  // The window starts at or after startLo.
  const size_t cs = static_cast<size_t>(
      std::partition_point(chunks.begin(), chunks.end(), [&](const TimeChunk &c) { return c.maxTime < window.from; }) -
      chunks.begin());
  const uint64_t startLo = cs * k;
  if (startLo >= endHi) return true;  // every record is before or after the window
  const uint64_t want = std::max<uint64_t>(left, 1);
  const uint64_t lowest = std::max(startLo, endLo > want ? endLo - want : 0);
  constexpr uint64_t kMostBytes = 256 * 1024;  // one read's size for a wide window
  const uint64_t most = std::max<uint64_t>(kMostBytes / len, 1);
  for (uint64_t i = endHi; i > lowest;) {
    reader.SetWanted(std::min(i - lowest, most), true);
    uint64_t first = 0;
    const uint8_t *run = reader.Run(i - 1, lowest, &first);
    if (!run) return false;  // unreadable (cut meanwhile): the read ends here, as for any file
    const size_t n = static_cast<size_t>(i - first);
    const size_t end = FirstPast(run, n, len, window.to, true);
    const size_t start = FirstPast(run, end, len, window.from, false);
    if (!inWindow(run + start * len, end - start)) return false;
    if (start > 0) return true;  // records before the window: none older is in it
    i = first;
  }
  return true;
}

// Visits the ring copy, then the first fileCount files newest to oldest,
// each from its last record; fn(record, file number or -1, position)
// returns false to stop. wanted sizes the first file read. With a window,
// runs of records that all lie outside it are skipped unread (fn would have
// passed over each of them), and the records in it of a run whose times
// rise are handed to inWindow(records oldest first, count) at once (false:
// stop).
// left() says how many records the caller still takes, so a run that lies
// wholly before the window's end is read only that far back.
template <typename Fn, typename Run, typename Left>
void ScanNewestFirst(SampleGroup &g, const RingSnapshot &snap, const std::vector<SampleFile> &files,
                     size_t fileCount, const TimeWindow *window, uint64_t wanted, Fn fn, Run inWindow,
                     Left left) {
  size_t len = static_cast<size_t>(g.recordLength);
  for (size_t k = 0; k < snap.positions.size(); ++k)
    if (!fn(snap.records.data() + k * len, -1, static_cast<int64_t>(snap.positions[k]))) return;
  std::string path;
  for (int fi = static_cast<int>(std::min(fileCount, files.size())) - 1; fi >= 0; --fi) {
    uint64_t limit = 0;
    const std::string &name = files[static_cast<size_t>(fi)].name;
    if (!VisibleFile(snap, files[static_cast<size_t>(fi)], &limit)) continue;
    if (path.empty()) path = SampleFilePath(g, name);
    path.replace(path.size() - name.size(), name.size(), name);  // names all have one length
    BackwardReader reader(g, path, limit);
    reader.SetWanted(wanted);
    std::shared_ptr<const FileTimes> times;
    if (window) times = FileTimeChunks(g, path, limit);
    static const std::vector<TimeChunk> kNone;
    const std::vector<TimeChunk> &chunks = times ? times->chunks : kNone;
    if (times && times->ordered && chunks.size() * kTimeChunkRecords >= reader.count()) {
      if (!ReadOrderedFile(reader, chunks, *window, len, left(), inWindow)) return;
      continue;
    }
    // i: one past the next record to visit. Each pass stays inside one
    // time chunk and walks a run of records already read, in a tight loop.
    for (uint64_t i = reader.count(); i > 0;) {
      const uint64_t c = (i - 1) / kTimeChunkRecords;
      const uint64_t chunkStart = c * kTimeChunkRecords;
      if (c < chunks.size() && (chunks[c].maxTime < window->from || chunks[c].minTime > window->to)) {
        i = chunkStart;  // nothing of this run lies in the window
        continue;
      }
      const bool ordered = c < chunks.size() && chunks[c].ordered;
      if (ordered) {
        // The whole run, searched below; only the newest left() records of a
        // run that ends inside the window.
        const uint64_t rest = i - chunkStart;
        reader.SetWanted(
            chunks[c].maxTime <= window->to ? std::min<uint64_t>(rest, std::max<uint64_t>(left(), 1)) : rest, true);
      }
      uint64_t first = 0;
      const uint8_t *run = reader.Run(i - 1, chunkStart, &first);
      if (!run) return;
      if (ordered) {
        // Times rise along the run: skip the records after the window's end
        // at once, and stop at the first one before its start.
        uint64_t lo = first, hi = i;
        while (lo < hi) {
          uint64_t mid = lo + (hi - lo) / 2;
          if (RecordTime(run + (mid - first) * len) <= window->to) lo = mid + 1;
          else hi = mid;
        }
        const uint64_t end = lo;  // one past the last record not after the window
        hi = end;
        lo = first;
        while (lo < hi) {  // the first record not before the window
          uint64_t mid = lo + (hi - lo) / 2;
          if (RecordTime(run + (mid - first) * len) < window->from) lo = mid + 1;
          else hi = mid;
        }
        if (!inWindow(run + (lo - first) * len, static_cast<size_t>(end - lo))) return;
        reader.SetWanted(wanted);
        i = lo > first ? chunkStart : first;  // records before the window end the ordered run
        continue;
      }
      for (uint64_t j = i; j-- > first;)
        if (!fn(run + (j - first) * len, fi, static_cast<int64_t>(j))) return;
      i = first;
    }
  }
}

bool StringSource(const SampleGroup &g) {
  return g.sourceBit < 0 && GetRegisterStandardType(g.source) == STD_STRING;
}

int ReadKeyByValue(SampleGroup &g, void *buf, int buflen, uint32_t limit, int **indexList, double value) {
  int wanted = buflen / g.recordLength;
  std::vector<int> list{0};
  int memory = 0, lastMarker = -1;
  if (wanted > 0) {
    RingSnapshot snap = TakeSnapshot(g);
    std::vector<SampleFile> files = ListFiles(g, limit);
    Taker taker(buf, static_cast<size_t>(g.recordLength), wanted);
    ScanNewestFirst(g, snap, files, files.size(), nullptr, static_cast<uint64_t>(wanted), [&](const uint8_t *rec, int file, int64_t pos) {
      if (RecordTime(rec) > limit || std::fabs(FirstChannelValue(g, rec) - value) >= kValueTolerance) return true;
      int before = taker.taken();
      bool more = taker.Offer(rec);
      if (taker.taken() == before) return more;
      if (file < 0) {
        ++memory;
      } else if (file != lastMarker) {
        list.push_back(~file);
        lastMarker = file;
      }
      list.push_back(static_cast<int>(pos));
      return more;
    }, [](const uint8_t *, size_t) { return true; }, [] { return UINT64_MAX; });
    list[0] = memory;
    list.push_back(SAMPLE_INDEX_END);
    void *grown = realloc(*indexList, list.size() * sizeof(int));
    if (!grown) return -1;
    *indexList = static_cast<int *>(grown);
    memcpy(*indexList, list.data(), list.size() * sizeof(int));
    return taker.taken();
  }
  list.push_back(SAMPLE_INDEX_END);
  void *grown = realloc(*indexList, list.size() * sizeof(int));
  if (!grown) return -1;
  *indexList = static_cast<int *>(grown);
  memcpy(*indexList, list.data(), list.size() * sizeof(int));
  return 0;
}

int ReplayIndexList(SampleGroup &g, void *buf, int buflen, uint32_t limit, const int *list) {
  size_t len = static_cast<size_t>(g.recordLength);
  int room = buflen / g.recordLength;
  auto *out = static_cast<uint8_t *>(buf);
  int taken = 0;
  int memory = list[0];
  size_t i = 1;
  {
    std::lock_guard<std::mutex> lock(g.ringMutex);
    for (int k = 0; k < memory; ++k, ++i) {
      int pos = list[i];
      if (pos < 0 || pos >= g.ringSize || taken >= room) continue;
      memcpy(out + static_cast<size_t>(taken++) * len, g.ring.data() + static_cast<size_t>(pos) * len, len);
    }
  }
  std::vector<SampleFile> files = ListFiles(g, limit);
  while (list[i] != SAMPLE_INDEX_END && taken < room) {
    int marker = list[i];
    if (marker >= 0) break;  // positions without a file: malformed list
    int file = ~marker;
    if (file >= static_cast<int>(files.size())) break;
    BackwardReader reader(g, SampleFilePath(g, files[static_cast<size_t>(file)].name),
                          files[static_cast<size_t>(file)].bytes);
    for (++i; list[i] >= 0; ++i) {
      if (taken >= room) break;
      const uint8_t *rec = reader.Record(static_cast<uint64_t>(list[i]));
      if (rec) memcpy(out + static_cast<size_t>(taken++) * len, rec, len);
    }
  }
  return taken;
}

}  // namespace

PANEL_EXTERN_C PANEL_API int HMIReadSample(int group, void *buf, int len) {
  SampleGroup *g = Group(group);
  if (!g || !buf || len <= 0) return 0;
  RingSnapshot snap = TakeSnapshot(*g);
  size_t recLen = static_cast<size_t>(g->recordLength);
  size_t n = std::min(snap.positions.size(), static_cast<size_t>(len) / recLen);
  if (n > 0) memcpy(buf, snap.records.data(), n * recLen);
  return static_cast<int>(n * recLen);
}

PANEL_EXTERN_C PANEL_API int HMIReadHistorySample(int group, uint32_t from, uint32_t to, void *buf, int buflen) {
  SampleGroup *g = Group(group);
  if (!g) return -1;
  if (!buf || buflen <= 0) return 0;
  int wanted = buflen / g->recordLength;
  if (wanted <= 0) return 0;
  RingSnapshot snap = TakeSnapshot(*g);
  // Files are sorted by their start time: those starting after `to` end the list.
  std::shared_ptr<const std::vector<SampleFile>> files = FileList(*g);
  size_t count = 0;
  while (count < files->size() && (*files)[count].startTime <= to) ++count;
  Taker taker(buf, static_cast<size_t>(g->recordLength), wanted);
  TimeWindow window{from, to};
  ScanNewestFirst(
      *g, snap, *files, count, &window, static_cast<uint64_t>(wanted),
      [&](const uint8_t *rec, int, int64_t) {
        uint32_t t = RecordTime(rec);
        if (t < from || t > to) return true;
        return taker.Offer(rec);
      },
      [&](const uint8_t *recs, size_t n) { return taker.OfferRun(recs, n); },
      [&] { return static_cast<uint64_t>(wanted - taker.taken()); });
  return taker.taken();
}

PANEL_EXTERN_C PANEL_API int HMIReadHistorySampleByData(int keyGroup, int group, void *buf, int buflen, uint32_t to,
                                                        int **indexList, double value) {
  SampleGroup *key = Group(keyGroup);
  SampleGroup *g = Group(group);
  if (!key || !g || !indexList || StringSource(*key)) return -1;
  if (!buf || buflen < 0) buflen = 0;
  uint32_t limit = to ? to : NowSeconds();
  if (keyGroup == group) return ReadKeyByValue(*g, buf, buflen, limit, indexList, value);
  if (!*indexList) return -1;
  if (!buf) return 0;
  return ReplayIndexList(*g, buf, buflen, limit, *indexList);
}
