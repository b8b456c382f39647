// Deleting samples by value: from the rings and the files of a group and of
// the groups linked to it (recorded in lockstep), and clearing everything.
//
// Owns the change flag readers poll. Runs under the resource lock with the
// sampling pass held off (g_sampleWorkMutex). Files are rewritten through a
// temporary file and a rename, or unlinked when empty; no shell is used.
#include <cmath>
#include <cstring>

#include "runtime/panelcore.h"
#include "runtime/services/sample_internal.h"

namespace {

using namespace panel::sampling;

constexpr double kValueTolerance = 1e-5;

// Drops the records at the given positions (ascending) from a run of records.
void DropPositions(std::vector<uint8_t> *records, size_t recLen, const std::vector<size_t> &positions) {
  if (positions.empty()) return;
  size_t n = records->size() / recLen, next = 0, keep = 0;
  for (size_t i = 0; i < n; ++i) {
    if (next < positions.size() && positions[next] == i) {
      ++next;
      continue;
    }
    if (keep != i) memmove(records->data() + keep * recLen, records->data() + i * recLen, recLen);
    ++keep;
  }
  records->resize(keep * recLen);
}

// Ring: only the records a reader sees in order 0 .. writeIndex - 1.
void DropFromRing(SampleGroup &g, const std::vector<size_t> &positions) {
  std::lock_guard<std::mutex> lock(g.ringMutex);
  size_t len = static_cast<size_t>(g.recordLength);
  std::vector<uint8_t> live(g.ring.begin(), g.ring.begin() + static_cast<long>(g.writeIndex * len));
  std::vector<size_t> mine;
  for (size_t p : positions)
    if (p < static_cast<size_t>(g.writeIndex)) mine.push_back(p);
  DropPositions(&live, len, mine);
  std::fill(g.ring.begin(), g.ring.begin() + static_cast<long>(g.writeIndex * len), 0);
  std::copy(live.begin(), live.end(), g.ring.begin());
  g.writeIndex = static_cast<int>(live.size() / len);
}

// Rewrites one file without the given positions; keeps the group's marks.
void RewriteWithout(SampleGroup &g, const SampleFile &file, const std::vector<size_t> *positions,
                    std::vector<uint8_t> records, bool newest) {
  size_t len = static_cast<size_t>(g.recordLength);
  if (positions) DropPositions(&records, len, *positions);
  if (!RewriteFile(g, file.name, records)) return;
  std::lock_guard<std::mutex> lock(g.ringMutex);
  uint64_t count = records.size() / len;
  if (file.name == g.lastSavedFile) g.lastSavedBytes = records.size();
  if (newest && file.name == g.currentFile) {
    // A file that is no longer whole blocks is closed: the next block
    // starts a new file (or, under the same name, extends this one whole).
    bool whole = count % static_cast<uint64_t>(g.ringSize) == 0 && count > 0;
    g.blocksInFile = whole ? static_cast<int>(count / static_cast<uint64_t>(g.ringSize)) : g.maxFrame;
    if (count == 0) g.currentFile.clear();
  }
  if (count == 0 && file.name == g.lastSavedFile) {
    std::vector<SampleFile> left = ListFiles(g, 0xFFFFFFFFu);
    g.lastSavedFile = left.empty() ? std::string() : left.back().name;
    g.lastSavedBytes = 0;
    if (!left.empty()) {
      std::vector<uint8_t> bytes;
      if (ReadWholeFile(g, left.back().name, UINT64_MAX, &bytes)) g.lastSavedBytes = bytes.size();
    }
  }
}

// The k-th newest file of the key group and of each linked
// group lose the same record positions.
void HMIDeleteHistory(SampleGroup &key, const std::vector<SampleGroup *> &linked, double value) {
  std::vector<SampleFile> keyFiles = ListFiles(key, 0xFFFFFFFFu);
  std::vector<std::vector<SampleFile>> linkedFiles;
  for (SampleGroup *l : linked) linkedFiles.push_back(ListFiles(*l, 0xFFFFFFFFu));
  size_t len = static_cast<size_t>(key.recordLength);
  for (size_t rank = 0; rank < keyFiles.size(); ++rank) {
    const SampleFile &kf = keyFiles[keyFiles.size() - 1 - rank];
    std::vector<uint8_t> records;
    if (!ReadWholeFile(key, kf.name, UINT64_MAX, &records)) continue;
    std::vector<size_t> positions;
    for (size_t i = 0; i < records.size() / len; ++i)
      if (std::fabs(FirstChannelValue(key, records.data() + i * len) - value) < kValueTolerance) positions.push_back(i);
    if (positions.empty()) continue;
    RewriteWithout(key, kf, &positions, std::move(records), rank == 0);
    for (size_t l = 0; l < linked.size(); ++l) {
      const std::vector<SampleFile> &files = linkedFiles[l];
      if (rank >= files.size()) continue;
      const SampleFile &lf = files[files.size() - 1 - rank];
      std::vector<uint8_t> theirs;
      if (ReadWholeFile(*linked[l], lf.name, UINT64_MAX, &theirs))
        RewriteWithout(*linked[l], lf, &positions, std::move(theirs), rank == 0);
    }
  }
}

void ClearGroup(SampleGroup &g) {
  {
    std::lock_guard<std::mutex> lock(g.ringMutex);
    std::fill(g.ring.begin(), g.ring.end(), 0);
    g.writeIndex = 0;
    g.unsavedWrap = false;
    g.blocksInFile = 0;
    g.currentFile.clear();
    g.lastSavedFile.clear();
    g.lastSavedBytes = 0;
  }
  g.periodCounter = 0;
  g.sampleNow = false;
  RemoveAllFiles(g);
}

}  // namespace

PANEL_EXTERN_C PANEL_API int HMIDeleteSample(int group, int groupEnd, double value) {
  if (gHMISampleDef.empty()) return -1;
  lockPanelcore();
  bSampleStop = 1;
  {
    std::lock_guard<std::mutex> work(g_sampleWorkMutex);
    if (group < 0) {
      for (auto &g : gHMISampleDef) ClearGroup(*g);
    } else if (SampleGroup *key = Group(group)) {
      std::vector<SampleGroup *> linked;
      for (int l = group + 1; l < groupEnd; ++l)
        if (SampleGroup *lg = Group(l)) linked.push_back(lg);
      std::vector<size_t> positions;
      {
        std::lock_guard<std::mutex> lock(key->ringMutex);
        size_t len = static_cast<size_t>(key->recordLength);
        for (int i = 0; i < key->writeIndex; ++i)
          if (std::fabs(FirstChannelValue(*key, key->ring.data() + static_cast<size_t>(i) * len) - value) <
              kValueTolerance)
            positions.push_back(static_cast<size_t>(i));
      }
      DropFromRing(*key, positions);
      for (SampleGroup *l : linked) DropFromRing(*l, positions);
      HMIDeleteHistory(*key, linked, value);
    }
  }
  ForgetTimeChunks();
  bSampleStop = 0;
  g_sampleChanged = 1;
  unlockPanelcore();
  return 0;
}

PANEL_EXTERN_C PANEL_API int CheckSampleChanged(void) { return g_sampleChanged.exchange(0) ? 1 : 0; }
