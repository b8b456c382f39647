// What the alarm files share inside libpanelcore: the definition record, the
// table, the state lock and the hand-offs between evaluation, the event store
// and the filters.
//
// Lock order (never the other way round):
//   g_alarmStateMutex (alarm work state)  ->  lockPanelcore (list + history)
// The evaluation pass holds the state lock for the whole pass; confirm and
// reset from the user-interface thread take it for their step.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/registers.h"
#include "runtime/services/alarms.h"

struct AlarmNode {
  bool defined = false;        // a definition element named this number
  uint32_t number = 0;         // alarm number 1..num
  int16_t type = 0;            // alarm class ("type"), used by filters
  int16_t text = 0;            // symbol number of the text ("atext")
  uint8_t proj = 0;            // stored only
  uint8_t trigger = 0;         // condition kind 0-3
  int8_t retriggerDelay = 0;   // seconds a manual reset holds off a rise ("tritime")
  uint8_t beep = 0;            // beeper on while active
  uint8_t confirm = 0;         // needs confirmation
  HmiAddress source = 0;       // watched register
  int sourceBit = -1;          // its bit, -1 none
  HmiAddress notify = 0;       // written on rise / clear (0 none)
  int notifyBit = -1;
  HmiAddress counter = 0;      // incremented on each rise (0 none)
  HmiAddress duration = 0;     // accumulates active seconds (0 none)
  HmiAddress compare = 0;      // compare register (with ALARM_FLAG_CMPREG)
  int compareBit = -1;
  int32_t compareValue = 0;    // constant ("cmpvalue")
  int16_t trigTolerance = 0;   // band while inactive ("tritol")
  int16_t releaseTolerance = 0;// band while active ("untri")
  std::string email;           // stored only
  uint16_t flags = 0;          // ALARM_FLAG_*
  uint32_t confirmTime = 0;    // seconds
  uint32_t resetTime = 0;      // seconds
  uint32_t occurTime = 0;      // seconds
  bool primed = false;         // edge kinds: an input has been seen since start
  bool beeping = false;        // this alarm holds the beeper on
};

namespace panel {
namespace alarms {

// The table, indexed by alarm number (slot 0 unused). Resized only by
// Init/Clean, which run while no other thread uses alarms.
extern std::vector<AlarmNode> gAlarmNodes;
extern std::mutex g_alarmStateMutex;  // guards the work-state fields of every node

// Change sequence: bumped on every change of the list, history or an
// alarm's state; each filter remembers the value it last reflected.
extern std::atomic<uint64_t> g_alarmChangeSeq;
inline void NoteChange() { g_alarmChangeSeq.fetch_add(1, std::memory_order_acq_rel); }

uint32_t NowSeconds();

inline AlarmNode *Node(int id) {
  if (id <= 0 || id >= static_cast<int>(gAlarmNodes.size())) return nullptr;
  AlarmNode *n = &gAlarmNodes[static_cast<size_t>(id)];
  return n->defined ? n : nullptr;
}

// ---- Event store (alarm_store.cpp) ----------------------------------------
// Creates the history tables when missing and switches the database to WAL.
void PrepareHistory();
// Empties the in-memory list.
void ResetEventList();
// A rise: appends an entry unless the duplicate rule forbids it. Takes the
// resource lock. Returns 1 when an entry was added.
int AddEvent(AlarmNode *alarm);
// Confirm (confirm true) or reset of the alarm's newest entry; the node's
// time is stored and the history row written. Takes the resource lock.
int modifyAlarmRecord(AlarmNode *alarm, bool confirm);
// The manual reset's history row. Takes the resource lock.
void WriteManualResetRow(AlarmNode *alarm);
// Between these two calls history rows are queued and then written in one
// transaction (the evaluation pass); outside, each row is written at once.
void BeginPassRows();
void CommitPassRows();
// Copies the list (under the resource lock, which the caller holds).
std::vector<AlarmEvent> EventListLocked();
// Removes the list entry with this number and time; its position or -1.
// The caller holds the resource lock.
int RemoveEventLocked(uint16_t alarmId, uint32_t occurTime);

// ---- Actions (alarm_actions.cpp) -------------------------------------------
// Lets go of the beeper for this alarm (stops it when no alarm holds it).
void ReleaseBeeper(AlarmNode *alarm);
// Stops the beeper if any alarm held it (clean-up).
void ReleaseAllBeepers();
// Starts the event count (g_lastAlarmOcurrTime) from 0.
void ResetEventCount();
// Writes 0 to the notify register (bit or element).
void ClearNotify(AlarmNode *alarm);
// Reads one element of a register as an unsigned value (0 when unreadable or
// without an address).
uint32_t ReadElementValue(HmiAddress addr);

}  // namespace alarms
}  // namespace panel

PANEL_BEGIN_DECLS
/* The symbol table's lookup (texts of alarm numbers and group titles). */
PANEL_API const char *GetSymbolByID(int id);
PANEL_END_DECLS
