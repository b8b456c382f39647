// Alarm conditions: the evaluation pass the work thread runs every 50 ms and
// the eight condition kinds that decide when an alarm rises or clears.
//
// Owns nothing but the decision. The actions of a rise or a clear (notify,
// beeper, counters, list, history) are alarm_actions.cpp's.
//
// An alarm's life (flag bits of AlarmNode::flags):
//
//   inactive --condition holds--> active      (rise: onProcessALarm(a, 1))
//   active   --condition gone---> inactive    (clear: onProcessALarm(a, 0))
//   active   --manual reset-----> inactive + RESETHOLD
//   inactive + RESETHOLD --condition holds, hold not over--> inactive + RESETHOLD
//
// Invariants:
//  1. Only the pass (under g_alarmStateMutex) and a manual reset change ACTIVE.
//  2. Band arithmetic is 64-bit: k +/- a tolerance never wraps.
//  3. A bit number selects one bit of up to 64 read bits; beyond it reads 0.
#include <cstring>

#include "runtime/services/alarm_internal.h"

namespace {

using panel::alarms::gAlarmNodes;

bool Active(const AlarmNode *a) { return (a->flags & ALARM_FLAG_ACTIVE) != 0; }

// Applies a decision: 1 rise, -1 clear, 0 nothing. A rise the reset hold
// refuses reports 0.
int Apply(AlarmNode *a, int decision) {
  if (decision > 0) {
    a->flags |= ALARM_FLAG_ACTIVE;
    return onProcessALarm(a, 1) < 0 ? 0 : 1;
  }
  if (decision < 0) {
    a->flags &= static_cast<uint16_t>(~ALARM_FLAG_ACTIVE);
    onProcessALarm(a, 0);
    return -1;
  }
  return 0;
}

// Edge kinds remember the input; the first input seen only primes them, so
// a source that is already on at start does not count as an edge.
int Edge(AlarmNode *a, int64_t v, bool rising) {
  bool last = (a->flags & ALARM_FLAG_LASTINPUT) != 0;
  bool on = v != 0;
  int decision = 0;
  if (a->primed) {
    bool riseEdge = rising ? (!last && on) : (last && !on);
    bool clearEdge = rising ? (last && !on) : (!last && on);
    if (!Active(a) && riseEdge) decision = 1;
    else if (Active(a) && clearEdge) decision = -1;
  }
  a->primed = true;
  if (on) a->flags |= ALARM_FLAG_LASTINPUT;
  else a->flags &= static_cast<uint16_t>(~ALARM_FLAG_LASTINPUT);
  return Apply(a, decision);
}

// Up to 8 bytes of one element, little-endian, zero-extended. False when the
// read failed.
bool ReadRaw(HmiAddress addr, uint64_t *raw) {
  unsigned char buf[8] = {0};
  if (GetRegisterValue(addr, 1, buf, sizeof buf) <= 0) return false;
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | buf[i];
  *raw = v;
  return true;
}

int64_t MaskBit(uint64_t raw, int bit) { return bit < 64 ? static_cast<int64_t>(raw & (uint64_t{1} << bit)) : 0; }

// One alarm of the pass: 1 rose, -1 cleared, 0 nothing or skipped.
int CheckOne(AlarmNode *a) {
  uint64_t raw = 0;
  if (!ReadRaw(a->source, &raw)) return 0;
  // The low 32 bits are the value (a float register compares by its bits).
  int64_t v = static_cast<int32_t>(static_cast<uint32_t>(raw));
  if (a->sourceBit >= 0) v = MaskBit(raw, a->sourceBit);
  int64_t k = a->compareValue;
  if (a->flags & ALARM_FLAG_CMPREG) {
    uint64_t craw = 0;
    if (!ReadRaw(a->compare, &craw)) return 0;
    k = a->compareBit >= 0 ? MaskBit(craw, a->compareBit) : static_cast<int32_t>(static_cast<uint32_t>(craw));
  }
  bool numeric = a->sourceBit < 0 && GetRegisterStandardType(a->source) != STD_BOOL;
  if (numeric) {
    switch (a->trigger) {
      case 0: return onTriggerEqu(a, v, k);
      case 1: return onTriggerLess(a, v, k);
      case 2: return onTriggerGreater(a, v, k);
      case 3: return onTriggerNotEqu(a, v, k);
      default: return 0;
    }
  }
  switch (a->trigger) {
    case 0: return onLogicTurnON(a, v);
    case 1: return onLogicTurnOFF(a, v);
    case 2: return onLogicStateON(a, v);
    case 3: return onLogicStateOFF(a, v);
    default: return 0;
  }
}

}  // namespace

PANEL_EXTERN_C PANEL_API int onTriggerEqu(AlarmNode *a, int64_t v, int64_t k) {
  if (!a) return 0;
  int64_t t = a->trigTolerance, u = a->releaseTolerance;
  if (!Active(a)) return Apply(a, (v >= k - t && v <= k + t) ? 1 : 0);
  return Apply(a, (v < k - u || v > k + u) ? -1 : 0);
}

PANEL_EXTERN_C PANEL_API int onTriggerNotEqu(AlarmNode *a, int64_t v, int64_t k) {
  if (!a) return 0;
  int64_t t = a->trigTolerance, u = a->releaseTolerance;
  if (!Active(a)) return Apply(a, (v < k - t || v > k + t) ? 1 : 0);
  return Apply(a, (v >= k - u && v <= k + u) ? -1 : 0);
}

PANEL_EXTERN_C PANEL_API int onTriggerGreater(AlarmNode *a, int64_t v, int64_t k) {
  if (!a) return 0;
  if (!Active(a)) return Apply(a, v > k ? 1 : 0);
  return Apply(a, v <= k ? -1 : 0);
}

PANEL_EXTERN_C PANEL_API int onTriggerLess(AlarmNode *a, int64_t v, int64_t k) {
  if (!a) return 0;
  if (!Active(a)) return Apply(a, v < k ? 1 : 0);
  return Apply(a, v >= k ? -1 : 0);
}

PANEL_EXTERN_C PANEL_API int onLogicTurnON(AlarmNode *a, int64_t v) { return a ? Edge(a, v, true) : 0; }
PANEL_EXTERN_C PANEL_API int onLogicTurnOFF(AlarmNode *a, int64_t v) { return a ? Edge(a, v, false) : 0; }

PANEL_EXTERN_C PANEL_API int onLogicStateON(AlarmNode *a, int64_t v) {
  if (!a) return 0;
  if (!Active(a)) return Apply(a, v != 0 ? 1 : 0);
  return Apply(a, v == 0 ? -1 : 0);
}

PANEL_EXTERN_C PANEL_API int onLogicStateOFF(AlarmNode *a, int64_t v) {
  if (!a) return 0;
  if (!Active(a)) return Apply(a, v == 0 ? 1 : 0);
  return Apply(a, v != 0 ? -1 : 0);
}

PANEL_EXTERN_C PANEL_API int AlarmLoopCheck(void) {
  std::lock_guard<std::mutex> state(panel::alarms::g_alarmStateMutex);
  if (gAlarmNodes.size() < 2) return 0;
  panel::alarms::BeginPassRows();
  int changes = 0;
  // Slots no definition named stay silent (a zeroed slot would watch 1X 0).
  for (size_t n = 1; n < gAlarmNodes.size(); ++n) {
    AlarmNode *a = &gAlarmNodes[n];
    if (a->defined && CheckOne(a) != 0) ++changes;
  }
  panel::alarms::CommitPassRows();
  return changes;
}
