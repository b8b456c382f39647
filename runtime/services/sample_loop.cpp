// The sampling pass of the work thread: trigger checks, taking records into
// each group's ring and handing a full ring to its file.
//
// Owns the work state of the groups (period counters, trigger inputs, the
// write index). Never reads records back (sample_read.cpp does).
//
//   periodic:  counter += 50 ms; counter >= period  -> sample now
//   triggered: kinds 0,1 on 0->1, kinds 2,3 on 1->0, kind 4 on any change;
//              after the record kind 0 writes 0 and kind 2 writes 1 back to
//              the trigger, so they re-arm themselves.
#include <cstring>

#include "runtime/panelcore.h"
#include "runtime/services/sample_internal.h"

namespace {

using panel::sampling::SampleGroup;

int TriggerInput(const SampleGroup &g) {
  if (g.triggerBit >= 0) return GetRegisterBitValue(g.trigger, g.triggerBit) ? 1 : 0;
  unsigned char buf[8] = {0};
  if (GetRegisterValue(g.trigger, 1, buf, sizeof buf) <= 0) return 0;
  for (unsigned char b : buf)
    if (b) return 1;
  return 0;
}

void WriteTrigger(const SampleGroup &g, int value) {
  if (g.triggerBit >= 0) {
    SetRegisterBitValue(g.trigger, g.triggerBit, value);
    return;
  }
  unsigned char buf[8] = {0};
  buf[0] = static_cast<unsigned char>(value);
  int size = GetRegisterElementSize(g.trigger);
  SetRegisterValue(g.trigger, 1, buf, size < 1 ? 1 : (size > 8 ? 8 : size));
}

void HMISampleCheck(SampleGroup &g) {
  if (!g.triggered) {
    g.periodCounter += HMI_WORK_PERIOD_MS;
    if (g.periodCounter >= g.sampleType) {
      g.periodCounter = 0;
      g.sampleNow = true;
    }
    return;
  }
  int in = TriggerInput(g);
  switch (g.sampleType) {
    case 0:
    case 1:
      if (g.lastTrigger == 0 && in == 1) g.sampleNow = true;
      break;
    case 2:
    case 3:
      if (g.lastTrigger == 1 && in == 0) g.sampleNow = true;
      break;
    case 4:
      if (in != g.lastTrigger) g.sampleNow = true;
      break;
    default: break;
  }
  g.lastTrigger = in;
}

// Takes one record; a full ring goes to the file (storage 1-3).
void HMISampleRealRecord(SampleGroup &g, uint32_t now) {
  std::vector<uint8_t> rec(static_cast<size_t>(g.recordLength), 0);
  memcpy(rec.data(), &now, 4);
  if (g.sourceBit >= 0) rec[4] = GetRegisterBitValue(g.source, g.sourceBit) ? 1 : 0;
  else GetRegisterValue(g.source, g.channels, rec.data() + 4, g.recordLength - 4);
  std::lock_guard<std::mutex> lock(g.ringMutex);
  memcpy(g.ring.data() + static_cast<size_t>(g.writeIndex) * rec.size(), rec.data(), rec.size());
  if (++g.writeIndex < g.ringSize) return;
  g.writeIndex = 0;
  // Until a file holds them, the previous ring's records stay readable.
  g.unsavedWrap = g.storage == 0 || !panel::sampling::saveSampleToFile(g, g.ring.data());
}

bool HMISampData(SampleGroup &g, uint32_t now) {
  if (!g.sampleNow) return false;
  HMISampleRealRecord(g, now);
  if (g.triggered && g.sampleType == 0) {
    WriteTrigger(g, 0);
    g.lastTrigger = 0;
  } else if (g.triggered && g.sampleType == 2) {
    WriteTrigger(g, 1);
    g.lastTrigger = 1;
  }
  g.sampleNow = false;
  return true;
}

}  // namespace

PANEL_EXTERN_C PANEL_API int HMISamplePeriodLoop(void) {
  if (panel::sampling::bSampleStop.load()) return 0;
  // A deletion holds the lock for its whole run: this cycle is skipped.
  std::unique_lock<std::mutex> work(panel::sampling::g_sampleWorkMutex, std::try_to_lock);
  if (!work.owns_lock()) return 0;
  uint32_t now = panel::sampling::NowSeconds();  // one time stamp for every group of the pass
  int taken = 0;
  for (auto &g : panel::sampling::gHMISampleDef) {
    HMISampleCheck(*g);
    if (HMISampData(*g, now)) ++taken;
  }
  return taken;
}
