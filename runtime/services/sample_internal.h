// What the sampling files share inside libpanelcore: the group record, the
// table and its locks, and the file and ring helpers.
//
// Locks:
//  - g_sampleWorkMutex: held by each sampling pass and by a deletion, so a
//    deletion never meets a half-done pass (the pass only tries it).
//  - SampleGroup::ringMutex: guards the ring, its write index and the
//    "saved so far" marks; held while a record is stored and while a full
//    ring is appended to its file, and by readers while they copy the ring.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/registers.h"
#include "runtime/services/sampling.h"

namespace panel {
namespace sampling {

struct SampleFile {
  std::string name;    // "samp%03d%08x.dat"
  uint32_t startTime;  // time in the name
  uint64_t bytes;      // length when last listed, saved or rewritten
};

struct SampleGroup {
  int index = 0;                // 0-based group number
  bool triggered = false;       // "taddr" present
  int autoStop = 0;             // stored only
  int proj = 0;                 // stored only
  bool sampleNow = false;       // work state: take a record this cycle
  int lastTrigger = 0;          // work state: last trigger input
  HmiAddress source = 0;        // first register ("raddr")
  int sourceBit = -1;
  HmiAddress trigger = 0;       // trigger register ("taddr")
  int triggerBit = -1;
  HmiAddress caddr = 0;         // stored only
  int caddrBit = -1;
  HmiAddress pause = 0;         // stored only
  int pauseBit = -1;
  int storage = 0;              // 0 memory, 1 SD card, 2 USB stick, 3 folder
  std::string savePath;         // "savepath" (storage 3)
  int maxDay = 0;               // reported only
  int ringSize = 1;             // records in memory ("maxrec")
  int channels = 1;             // elements per record
  int elementSize = 1;          // bytes per element (1 for a bit source)
  int recordLength = 5;         // 4 + channels x elementSize
  int sampleType = 100;         // period in ms, or trigger kind 0-4
  int desc = 0;                 // symbol number of the title
  int maxFrame = 1000;          // blocks per file
  int periodCounter = 0;        // work state (ms)
  int blocksInFile = 0;         // blocks in the current file
  std::string folder;           // save folder as configured (not under the root); set once
  std::atomic<bool> folderKnown{false};  // folder is set (published after the string)
  std::string currentFile;      // name of the file being filled, empty: none
  // Under ringMutex:
  std::vector<uint8_t> ring;    // ringSize x recordLength bytes
  int writeIndex = 0;           // next record slot
  bool unsavedWrap = false;     // slots from writeIndex up hold records no file has
  std::string lastSavedFile;    // newest file name readers may see ("" none)
  uint64_t lastSavedBytes = 0;  // its length when last appended or rewritten
  std::mutex ringMutex;
  // The group's files, listed once and then kept up to date by every save,
  // rewrite and removal (the runtime is the only writer of its folder), so a
  // read does not list the folder. Under filesMutex (taken after ringMutex).
  // Copy on write: a reader keeps the list it got while a save publishes a
  // new one.
  std::mutex filesMutex;
  std::shared_ptr<const std::vector<SampleFile>> files;  // sorted by name; null: not listed yet

  size_t BlockBytes() const { return static_cast<size_t>(ringSize) * static_cast<size_t>(recordLength); }
};

extern std::vector<std::unique_ptr<SampleGroup>> gHMISampleDef;
extern std::mutex g_sampleWorkMutex;
extern std::atomic<int> bSampleStop;
extern std::atomic<int> g_sampleChanged;

inline SampleGroup *Group(int g) {
  if (g < 0 || g >= static_cast<int>(gHMISampleDef.size())) return nullptr;
  return gHMISampleDef[static_cast<size_t>(g)].get();
}

uint32_t NowSeconds();
inline uint32_t RecordTime(const uint8_t *rec) {
  return static_cast<uint32_t>(rec[0]) | static_cast<uint32_t>(rec[1]) << 8 | static_cast<uint32_t>(rec[2]) << 16 |
         static_cast<uint32_t>(rec[3]) << 24;
}
// The first channel of a record as a number (at most 8 bytes, never past it).
double FirstChannelValue(const SampleGroup &g, const uint8_t *rec);

// ---- Files (sample_files.cpp) ----------------------------------------------

// The folder under PANEL_ROOT ("" when not known).
std::string RootedFolder(const SampleGroup &g);
// Finds and creates the save folder when not known yet; then continues the
// newest file there. False when the medium is absent (or storage 0).
bool PrepareFolder(SampleGroup &g);
// The group's files whose time is not later than notAfter, sorted by name
// (from the group's file list; the folder is listed on first use only).
std::vector<SampleFile> ListFiles(SampleGroup &g, uint32_t notAfter);
// The whole list as it is now (sorted by name, so by start time).
std::shared_ptr<const std::vector<SampleFile>> FileList(SampleGroup &g);
// Lists the folder again at the next ListFiles.
void ForgetFileList(SampleGroup &g);
// Appends the block (the whole ring) to the current file, starting a new one
// when needed. Caller holds ringMutex. False when nothing was stored.
bool saveSampleToFile(SampleGroup &g, const uint8_t *block);
// Records of a file that are whole and trustworthy, for a file of
// fileBytes: all records when the length is a whole number of records (a
// deletion may leave fewer than a block), else the whole blocks only (the
// tail is a torn append).
uint64_t ValidRecords(const SampleGroup &g, uint64_t fileBytes);
// Rewrites a file with the given records (atomically) or removes it when
// there are none. False on failure.
bool RewriteFile(SampleGroup &g, const std::string &name, const std::vector<uint8_t> &records);
// Reads the valid records of a file (at most limitBytes of it).
bool ReadWholeFile(const SampleGroup &g, const std::string &name, uint64_t limitBytes, std::vector<uint8_t> *out);
// Removes every file of the group (no shell).
void RemoveAllFiles(SampleGroup &g);
// Where a file of the group is (under PANEL_ROOT).
std::string SampleFilePath(const SampleGroup &g, const std::string &name);

// Reads one file's records from the newest backwards in large chunks.
class BackwardReader {
 public:
  // path: SampleFilePath of the file. limitBytes: how much of the file to
  // use (its known length). Reads are
  // sized by the records the caller still wants (SetWanted), so a read of
  // a few records does not fetch a large chunk.
  BackwardReader(const SampleGroup &g, const std::string &path, uint64_t limitBytes);
  // exact: read no more than that many records back from the next one
  // asked for (the caller knows where its window starts); otherwise each
  // read grows to twice the last one.
  void SetWanted(uint64_t records, bool exact = false) {
    wanted_ = records;
    exact_ = exact;
  }
  ~BackwardReader();
  BackwardReader(const BackwardReader &) = delete;
  BackwardReader &operator=(const BackwardReader &) = delete;
  uint64_t count() const { return count_; }
  // Record i (0 = oldest) or null when unreadable.
  const uint8_t *Record(uint64_t i);
  // Records *first to i, contiguous (record *first at the result), with
  // *first not below lowest; null when unreadable.
  const uint8_t *Run(uint64_t i, uint64_t lowest, uint64_t *first);

 private:
  int fd_ = -1;
  size_t recLen_;
  uint64_t count_ = 0;
  // Records read; grown as needed and never cleared first (a vector would
  // zero every byte before each read fills it).
  std::unique_ptr<uint8_t[]> chunk_;
  size_t chunkRoom_ = 0;  // bytes chunk_ holds
  uint64_t chunkFirst_ = 0;  // first record held in chunk_
  uint64_t chunkCount_ = 0;
  uint64_t wanted_ = UINT64_MAX;
  bool exact_ = false;
};

// Time range of each run of kTimeChunkRecords records of a file, so a read
// by time can skip runs with no record in its window without assuming the
// clock never went back. Cached per file and extended as blocks are
// appended; thread-safe.
constexpr uint64_t kTimeChunkRecords = 1024;
struct TimeChunk {
  uint32_t minTime;
  uint32_t maxTime;
  bool ordered;  // times never decrease within the run (a clock that did not go back)
};
struct FileTimes {
  std::vector<TimeChunk> chunks;  // one per kTimeChunkRecords records, oldest first
  // Times never decrease over the whole file: minTime and maxTime rise from
  // chunk to chunk, so a time is located by a binary search over chunks.
  bool ordered = true;
};
// Shared and never changed once handed out (a later call may hand out a
// new one); null when the file cannot be read.
std::shared_ptr<const FileTimes> FileTimeChunks(const SampleGroup &g, const std::string &path,
                                                              uint64_t limitBytes);
// Forgets every cached range (clean-up, deletion).
void ForgetTimeChunks();

// ---- Reading (sample_read.cpp) ----------------------------------------------
// The ring records readers may see, newest first, with their positions, and
// the newest file (and its length) that belongs to the same moment.
struct RingSnapshot {
  std::vector<uint8_t> records;
  std::vector<int> positions;
  std::string lastFile;
  uint64_t lastFileBytes = 0;
};
RingSnapshot TakeSnapshot(SampleGroup &g);

}  // namespace sampling
}  // namespace panel

PANEL_BEGIN_DECLS
PANEL_API const char *GetSymbolByID(int id);
PANEL_END_DECLS
