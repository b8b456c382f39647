// Alarm actions: what a rise or a clear does outside the alarm itself - the
// notify register, the beeper, the counter and duration registers - and the
// hand-off of the event to the list and history (alarm_store.cpp).
//
// Owns the beeper's hold count. Never decides whether an alarm rises
// (alarm_conditions.cpp does) and never touches SQL.
//
// Invariants:
//  1. The beeper sounds while at least one alarm with "beep" holds it: each
//     alarm holds it at most once (AlarmNode::beeping), so one alarm clearing
//     or being reset never silences another.
//  2. Counter and duration sums are 64-bit and saturate at the element's
//     largest value instead of wrapping.
#include <cstring>

#include "runtime/panelcore.h"
#include "runtime/services/alarm_internal.h"

namespace {

int g_beepHolders = 0;        // alarms holding the beeper (under the state lock)
uint32_t g_alarmEvents = 0;   // rises and clears counted (g_lastAlarmOcurrTime)

int ElementBytes(HmiAddress addr) {
  int size = GetRegisterElementSize(addr);
  if (size < 1) size = 1;
  return size > 8 ? 8 : size;
}

// Writes v into one element, raw little-endian.
void WriteElementValue(HmiAddress addr, uint64_t v) {
  unsigned char buf[8] = {0};
  int size = ElementBytes(addr);
  for (int i = 0; i < size; ++i) buf[i] = static_cast<unsigned char>(v >> (8 * i));
  SetRegisterValue(addr, 1, buf, size);
}

uint64_t ElementMax(HmiAddress addr) {
  int size = ElementBytes(addr);
  if (size > 4) size = 4;  // counts and durations are 32-bit values
  return size >= 4 ? 0xFFFFFFFFull : ((uint64_t{1} << (8 * size)) - 1);
}

// Adds delta to one element, saturating at its largest value.
void AddToElement(HmiAddress addr, uint64_t delta) {
  uint64_t sum = static_cast<uint64_t>(panel::alarms::ReadElementValue(addr)) + delta;
  uint64_t max = ElementMax(addr);
  WriteElementValue(addr, sum > max ? max : sum);
}

void WriteNotify(AlarmNode *a, int value) {
  if (a->notify == 0) return;
  if (a->notifyBit >= 0) SetRegisterBitValue(a->notify, a->notifyBit, value);
  else WriteElementValue(a->notify, static_cast<uint64_t>(value));
}

void HoldBeeper(AlarmNode *a) {
  if (a->beeping) return;
  a->beeping = true;
  if (g_beepHolders++ == 0) playBeepAudio();
}

void Rise(AlarmNode *a, uint32_t now) {
  WriteNotify(a, (a->flags & ALARM_FLAG_NOTION) ? 1 : 0);
  if (a->beep) HoldBeeper(a);
  a->confirmTime = 0;
  a->resetTime = 0;
  a->occurTime = now;
  panel::alarms::AddEvent(a);
  ++g_alarmEvents;
  if (a->counter) AddToElement(a->counter, 1);
}

void Clear(AlarmNode *a, uint32_t now) {
  if (a->flags & ALARM_FLAG_NOTIRESET) WriteNotify(a, 0);
  if (a->beep) panel::alarms::ReleaseBeeper(a);
  panel::alarms::modifyAlarmRecord(a, false);
  ++g_alarmEvents;
  if (a->duration) {
    int64_t active = static_cast<int64_t>(now) - static_cast<int64_t>(a->occurTime);
    AddToElement(a->duration, active > 0 ? static_cast<uint64_t>(active) : 0);
  }
}

}  // namespace

namespace panel {
namespace alarms {

uint32_t ReadElementValue(HmiAddress addr) {
  if (addr == 0) return 0;
  unsigned char buf[8] = {0};
  if (GetRegisterValue(addr, 1, buf, ElementBytes(addr)) <= 0) return 0;
  uint32_t v;
  memcpy(&v, buf, sizeof v);
  return v;
}

void ReleaseBeeper(AlarmNode *a) {
  if (!a->beeping) return;
  a->beeping = false;
  if (--g_beepHolders == 0) stopBeepAudio();
}

void ReleaseAllBeepers() {
  for (AlarmNode &a : gAlarmNodes) a.beeping = false;
  if (g_beepHolders > 0) stopBeepAudio();
  g_beepHolders = 0;
}

void ClearNotify(AlarmNode *a) { WriteNotify(a, 0); }

void ResetEventCount() { g_alarmEvents = 0; }

}  // namespace alarms
}  // namespace panel

// The caller holds the state lock (the pass, or a manual reset).
PANEL_EXTERN_C PANEL_API int onProcessALarm(AlarmNode *a, int rising) {
  if (!a) return -1;
  panel::alarms::NoteChange();
  uint32_t now = panel::alarms::NowSeconds();
  if (!rising) {
    Clear(a, now);
    return 0;
  }
  if (a->flags & ALARM_FLAG_RESETHOLD) {
    int64_t since = static_cast<int64_t>(now) - static_cast<int64_t>(a->resetTime);
    if (since < a->retriggerDelay) {
      a->flags &= static_cast<uint16_t>(~ALARM_FLAG_ACTIVE);
      return -1;
    }
  }
  a->flags &= static_cast<uint16_t>(~ALARM_FLAG_RESETHOLD);
  Rise(a, now);
  return 0;
}

PANEL_EXTERN_C PANEL_API uint32_t getAlarmEventCount(void) {
  std::lock_guard<std::mutex> state(panel::alarms::g_alarmStateMutex);
  return g_alarmEvents;
}
