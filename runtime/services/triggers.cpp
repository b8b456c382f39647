// Triggers: script snippets run when a watched register changes to one of
// a list of values, or periodically; and the script timer slots, counted
// down here. Started and stopped with the work thread, together with the
// runtime's script engine.
//
// Owns gHMITriggerDef (guarded by g_triggerMutex). Scripts are collected
// under the lock and evaluated after it is released.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "runtime/services/project_path.h"
#include "runtime/services/script_engine.h"
#include "runtime/services/timers.h"
#include "runtime/xml_util.h"

namespace {

enum TriggerKind { TRIGGER_VALUE = 0, TRIGGER_PERIODIC = 1 };

struct TriggerCase {
  uint32_t value = 0;
  std::string script;
};

struct HmiTrigger {
  int kind = -1;  // -1: not defined
  // Value switch.
  HmiAddress addr = 0;
  int bit = -1;
  int64_t last = -1;  // no value seen yet (distinct from every register value)
  std::vector<TriggerCase> cases;
  // Periodic.
  int countdown = 0;
  int period = 1000;
  std::string action;
};

std::mutex g_triggerMutex;
std::vector<HmiTrigger> gHMITriggerDef;
bool g_triggersLoaded = false;

int NumberAfter(const xmlNode *n, size_t from) {
  const char *name = panel::XmlName(n);
  return strlen(name) > from ? atoi(name + from) : -1;
}

HmiTrigger ReadTrigger(const xmlNode *e) {
  HmiTrigger t;
  t.kind = static_cast<int>(panel::XmlAttrInt(e, "type", 0));
  if (t.kind == TRIGGER_VALUE) {
    long cases = panel::XmlAttrInt(e, "swnum", 0);
    if (cases < 1) return t;
    if (cases > 1024) cases = 1024;
    std::string text = panel::XmlAttr(e, "addr");
    if (!text.empty()) t.bit = strtohmiaddr(text.c_str(), &t.addr);
    t.cases.resize(static_cast<size_t>(cases));
    panel::XmlForEachElement(e, [&](const xmlNode *c) {
      int n = NumberAfter(c, 2);
      if (n < 1 || n > cases) return;
      TriggerCase &k = t.cases[static_cast<size_t>(n - 1)];
      k.value = static_cast<uint32_t>(panel::XmlAttrInt(c, "value", 0));
      k.script = panel::XmlAttr(c, "cmd");
    });
  } else if (t.kind == TRIGGER_PERIODIC) {
    t.period = static_cast<int>(panel::XmlAttrInt(e, "timer", 1000));
    t.action = panel::XmlAttr(e, "action");
  }
  return t;
}

// Loads the definition; false when there is none worth a script engine.
bool LoadTriggersLocked() {
  std::string path = panel::ProjectFilePath(getTriggerDefPath());
  if (path.empty()) return false;
  panel::XmlDocPtr doc = panel::XmlLoadFile(path, true);
  const xmlNode *top = panel::XmlChild(panel::XmlRoot(doc), "triggers");
  long num = panel::XmlAttrInt(top, "num", 0);
  if (!top || num < 1) return false;
  if (num > 65535) num = 65535;
  gHMITriggerDef.assign(static_cast<size_t>(num), HmiTrigger{});
  panel::XmlForEachElement(top, [&](const xmlNode *e) {
    int n = NumberAfter(e, 7);
    if (n < 1 || n > num) return;
    gHMITriggerDef[static_cast<size_t>(n - 1)] = ReadTrigger(e);
  });
  return true;
}

}  // namespace

PANEL_EXTERN_C PANEL_API int InitHMITrigger(void) {
  {
    std::lock_guard<std::mutex> lock(g_triggerMutex);
    if (g_triggersLoaded) return 0;
    HMIScriptClearTimers();
    if (!LoadTriggersLocked()) return -1;
    g_triggersLoaded = true;
  }
  if (HMIScriptInit() == 0) HMIScriptStart();  // a missing or failing trigger.js leaves the engine usable
  return 1;
}

PANEL_EXTERN_C PANEL_API int CleanHMITrigger(void) {
  HMIScriptUninit();
  HMIScriptClearTimers();
  std::lock_guard<std::mutex> lock(g_triggerMutex);
  gHMITriggerDef.clear();
  gHMITriggerDef.shrink_to_fit();
  g_triggersLoaded = false;
  return 0;
}

PANEL_EXTERN_C PANEL_API int HMITriggerPeriodLoop(void) {
  int ran = HMIScriptRunTimers(HMI_WORK_PERIOD_MS);
  std::vector<std::string> due;
  {
    std::lock_guard<std::mutex> lock(g_triggerMutex);
    for (HmiTrigger &t : gHMITriggerDef) {
      if (t.kind != TRIGGER_VALUE || t.cases.empty()) continue;
      uint32_t v = GetRegisterIntValue(t.addr, t.bit);
      if (static_cast<int64_t>(v) == t.last) continue;
      for (const TriggerCase &k : t.cases)
        if (k.value == v && !k.script.empty()) due.push_back(k.script);
      t.last = v;
    }
    for (HmiTrigger &t : gHMITriggerDef) {
      if (t.kind != TRIGGER_PERIODIC || t.action.empty()) continue;
      if (t.countdown < 1) {
        due.push_back(t.action);
        t.countdown = t.period;
      } else {
        t.countdown -= HMI_WORK_PERIOD_MS;
      }
    }
  }
  for (const std::string &script : due) HMIEvaluateJavaAttrScript(script.c_str());
  return ran + static_cast<int>(due.size());
}
