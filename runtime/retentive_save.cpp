// Saving the retentive part of the local image when it changes.
//
// Offsets from 8,000 up (minus the status ranges cleared at every start)
// survive a restart, so every write that touches them, by any path, marks
// the image changed. A saver thread writes the image file (atomically,
// through SaveLocalModbus) at most once a second, counted from the last
// save (or the start): a change is on flash within a second of its write
// and a fast writer does not wear the flash. A clean stop saves what is
// pending.
//
// Invariants:
//  1. g_dirty is set after the bytes are in the image and cleared by
//     SaveLocalModbus before it copies the image, so no change is ever
//     marked saved without being in the copy that is written.
//  2. The saver thread never holds g_mutex while saving.
//  3. Time is the injectable monotonic clock: with the fake clock the
//     delay moves only when a test advances it.
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "runtime/local_image.h"
#include "runtime/platform/seams.h"

namespace panel {
namespace {

constexpr int kRetentiveFirst = 8000;
constexpr uint64_t kMinSaveIntervalMs = 1000;
constexpr uint64_t kClockPollMs = 20;  // how often a pending save looks at the clock

// Never destroyed: a host that exits without stopping the runtime must not
// block in the destructor of a condition variable the saver waits on.
std::mutex &g_mutex = *new std::mutex;  // guards everything below
std::condition_variable &g_wake = *new std::condition_variable;
bool g_dirty = false;
bool g_stopping = false;
uint64_t g_lastSaveMs = 0;
pthread_t g_saver{};
bool g_saverStarted = false;  // g_saver is joinable
std::atomic<unsigned> g_saveCount{0};

// Index ranges of an area that are cleared at start (not retentive).
bool Cleared(int type, int index) {
  if (type == LOCAL_0X_BIT) return index >= 8224 && index <= 8225;
  if (type & 1) return index >= 8224 && index <= 8287;  // 4X: device status
  return false;
}

bool TouchesRetentive(int type, int first, int span) {
  if (span <= 0) return false;
  const int last = std::min(first + span - 1, LOCAL_AREA_ELEMENTS - 1);
  for (int i = std::max(first, kRetentiveFirst); i <= last; ++i)
    if (!Cleared(type, i)) return true;
  return false;
}

void *SaverLoop(void *) {
  std::unique_lock<std::mutex> lock(g_mutex);
  while (!g_stopping) {
    if (!g_dirty) {
      g_wake.wait(lock, [] { return g_dirty || g_stopping; });
      continue;
    }
    const uint64_t now = PanelMonotonicMs();
    const uint64_t due = g_lastSaveMs + kMinSaveIntervalMs;
    if (now >= due) {
      lock.unlock();
      SaveLocalModbus();
      lock.lock();
      continue;
    }
    g_wake.wait_for(lock, std::chrono::milliseconds(std::min(due - now, kClockPollMs)));
  }
  return nullptr;
}

}  // namespace

void NoteLocalWrite(int type, int first, int span) {
  if (!TouchesRetentive(type, first, span)) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_dirty = true;
  g_wake.notify_one();
}

void NoteLocalImageSaving() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_dirty = false;
  g_lastSaveMs = PanelMonotonicMs();
}

void NoteLocalImageSaved() { g_saveCount.fetch_add(1, std::memory_order_release); }

// A plain thread handle (no destructor): a process that exits without
// stopping the runtime is not aborted at exit.
void StartRetentiveSaver() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_saverStarted) return;
  g_dirty = false;
  g_stopping = false;
  g_lastSaveMs = PanelMonotonicMs();
  g_saverStarted = PanelStartThread(&g_saver, "imagesave", 0, SaverLoop, nullptr) == 0;
}

void StopRetentiveSaver() {
  bool started;
  pthread_t saver;
  bool pending;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_stopping = true;
    started = g_saverStarted;
    saver = g_saver;
    g_saverStarted = false;
  }
  g_wake.notify_all();
  if (started) pthread_join(saver, nullptr);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    pending = g_dirty;
  }
  if (pending) SaveLocalModbus();  // a clean stop keeps every change
}

void FlushRetentiveImage() {
  bool pending;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    pending = g_dirty;
  }
  if (pending) SaveLocalModbus();
}

}  // namespace panel

PANEL_EXTERN_C PANEL_API unsigned PanelLocalImageSaveCount(void) {
  return panel::g_saveCount.load(std::memory_order_acquire);
}
