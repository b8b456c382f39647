// Alarm definitions: reads the project's alarm file into the table indexed
// by alarm number, and frees it.
//
// Owns the table's shape (gAlarmNodes). Never evaluates a condition and
// never touches the list or the history rows (alarm_store.cpp does).
#include <libxml/parser.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/services/alarm_internal.h"
#include "runtime/services/project_path.h"
#include "runtime/xml_util.h"

namespace panel {
namespace alarms {

// Indexed by alarm number: slot 0 stays unused, so a table for N alarms holds N + 1 nodes.
std::vector<AlarmNode> gAlarmNodes;
std::mutex g_alarmStateMutex;
// Filters compare their seenChange against this sequence to tell whether they must re-run.
std::atomic<uint64_t> g_alarmChangeSeq{1};

// Whole seconds of the wall clock, for example 12,999 ms gives 12; a clock at or before zero gives
// 0.
uint32_t NowSeconds() {
  int64_t ms = PanelWallClockMs();
  return ms <= 0 ? 0u : static_cast<uint32_t>(ms / 1000);
}

}  // namespace alarms
}  // namespace panel

namespace {

using panel::alarms::gAlarmNodes;

int AttrInt(const xmlNode *n, const char *name) { return static_cast<int>(panel::XmlAttrInt(n, name, 0)); }

// Address text with its bit ("x3012C.5"); a missing attribute gives 0 and no bit.
HmiAddress AttrAddress(const xmlNode *n, const char *name, int *bit) {
  *bit = -1;
  if (!panel::XmlHasAttr(n, name)) return 0;
  std::string text = panel::XmlAttr(n, name);
  HmiAddress a = 0;
  *bit = strtohmiaddr(text.c_str(), &a);
  return a;
}

// Marks the slot defined, so AlarmLoopCheck evaluates it; an element whose number is out of range
// never reaches here and stays silent.
void ReadDefinition(const xmlNode *e, AlarmNode *a) {
  a->defined = true;
  a->type = static_cast<int16_t>(AttrInt(e, "type"));
  a->text = static_cast<int16_t>(AttrInt(e, "atext"));
  a->proj = static_cast<uint8_t>(AttrInt(e, "proj"));
  a->trigger = static_cast<uint8_t>(AttrInt(e, "trigger"));
  a->retriggerDelay = static_cast<int8_t>(AttrInt(e, "tritime"));
  a->beep = static_cast<uint8_t>(AttrInt(e, "beep"));
  a->confirm = static_cast<uint8_t>(AttrInt(e, "confirm"));
  a->source = AttrAddress(e, "raddr", &a->sourceBit);
  a->notify = AttrAddress(e, "naddr", &a->notifyBit);
  // Counter and duration addresses are read as plain hex numbers, not as address text, so they
  // carry no bit number.
  a->counter = static_cast<HmiAddress>(panel::XmlAttrHex(e, "caddr", 0));
  a->duration = static_cast<HmiAddress>(panel::XmlAttrHex(e, "taddr", 0));
  a->compare = AttrAddress(e, "cmpaddr", &a->compareBit);
  a->compareValue = AttrInt(e, "cmpvalue");
  a->trigTolerance = static_cast<int16_t>(AttrInt(e, "tritol"));
  a->releaseTolerance = static_cast<int16_t>(AttrInt(e, "untri"));
  a->email = panel::XmlAttr(e, "email");
  uint16_t f = 0;
  if (AttrInt(e, "history") != 0) f |= ALARM_FLAG_HISTORY;
  // A nonzero compare address makes CheckOne read that register instead of cmpvalue.
  if (a->compare != 0) f |= ALARM_FLAG_CMPREG;
  if (AttrInt(e, "notion") > 0) f |= ALARM_FLAG_NOTION;
  if (AttrInt(e, "notireset") > 0) f |= ALARM_FLAG_NOTIRESET;
  a->flags = f;
}

}  // namespace

PANEL_EXTERN_C PANEL_API int InitAlarmDefineTable(void) {
  std::lock_guard<std::mutex> state(panel::alarms::g_alarmStateMutex);
  // A loaded table must be freed with CleanAlarmDefineTable before another load.
  if (!gAlarmNodes.empty()) return -1;
  std::string path = panel::ProjectFilePath(getAlarmDefPath());
  if (path.empty()) return -1;
  panel::XmlDocPtr doc = panel::XmlLoadFile(path);
  xmlNode *alarm = panel::XmlChild(panel::XmlRoot(doc), "alarm");
  if (!doc) return -1;
  // A missing alarm element or num gives one unused slot, and AlarmLoopCheck then returns at once.
  long num = alarm ? panel::XmlAttrInt(alarm, "num", 0) : 0;
  if (num < 0) num = 0;
  if (num > 0xFFFF) num = 0xFFFF;  // entries carry the number in 16 bits
  gAlarmNodes.assign(static_cast<size_t>(num) + 1, AlarmNode{});
  panel::XmlForEachElement(alarm, [&](xmlNode *e) {
    const char *name = panel::XmlName(e);
    // The alarm number is the text after the fifth character of the element name; shorter names
    // are skipped, and a repeated number lets the later element overwrite the earlier one.
    if (strlen(name) <= 5) return;
    long n = atol(name + 5);
    if (n < 1 || n > num) return;
    AlarmNode &a = gAlarmNodes[static_cast<size_t>(n)];
    a.number = static_cast<uint32_t>(n);
    ReadDefinition(e, &a);
  });
  panel::alarms::ResetEventList();
  panel::alarms::ResetEventCount();
  panel::alarms::PrepareHistory();
  // Moving the change sequence makes every open filter re-run against the new table.
  panel::alarms::NoteChange();
  // Returns num + 1, counting slot 0.
  return static_cast<int>(gAlarmNodes.size());
}

PANEL_EXTERN_C PANEL_API int CleanAlarmDefineTable(void) {
  std::lock_guard<std::mutex> state(panel::alarms::g_alarmStateMutex);
  // Runs before the clear because it walks gAlarmNodes to drop each node's beeper hold.
  panel::alarms::ReleaseAllBeepers();
  gAlarmNodes.clear();
  gAlarmNodes.shrink_to_fit();
  panel::alarms::ResetEventList();
  panel::alarms::NoteChange();
  return 0;
}

PANEL_EXTERN_C PANEL_API AlarmNode *getAlarmNode(int id) { return panel::alarms::Node(id); }

// Includes the unused slot 0.
PANEL_EXTERN_C PANEL_API int getAlarmNodeNum(void) { return static_cast<int>(gAlarmNodes.size()); }

PANEL_EXTERN_C PANEL_API int getAlarmStateFlags(int id) {
  std::lock_guard<std::mutex> state(panel::alarms::g_alarmStateMutex);
  AlarmNode *a = panel::alarms::Node(id);
  // -1 when the id names no node.
  return a ? a->flags : -1;
}
