// The script timer slots and the global functions that fill them
// (setTimeout, clearTimeout, setInterval, clearInterval) and "mDelay".
//
// Owns m_gJSCommonTimer. A slot's code is copied out before it runs, and a
// generation number tells afterwards whether the code cleared, re-armed or
// replaced its own slot meanwhile: so a slot is never freed twice, never
// emptied under a running script and a re-arm from the code is kept.
#include <duktape.h>

#include <cmath>
#include <mutex>
#include <string>

#include "runtime/services/script_engine.h"

namespace {

struct ScriptTimerSlot {
  bool used = false;      // holds code
  int countdown = 0;      // ms until it runs
  int period = 0;         // reload value set by setTimeout / setInterval
  std::string code;
  unsigned generation = 0;  // changes with every set, clear or re-arm
};

std::mutex g_slotMutex;
ScriptTimerSlot m_gJSCommonTimer[SCRIPT_TIMER_SLOTS];
unsigned g_generation = 0;

// Argument i as a slot number 0-3, or -1.
int SlotArg(duk_context *ctx, duk_idx_t i) {
  if (duk_get_top(ctx) <= i || !duk_is_number(ctx, i)) return -1;
  double v = duk_get_number(ctx, i);
  if (!(v >= 0 && v < SCRIPT_TIMER_SLOTS) || v != std::floor(v)) return -1;
  return static_cast<int>(v);
}

// Argument i as milliseconds (numbers and numeric strings; others: false).
bool MsArg(duk_context *ctx, duk_idx_t i, int *ms) {
  if (duk_get_top(ctx) <= i) return false;
  if (!duk_is_number(ctx, i) && !duk_is_string(ctx, i)) return false;
  double v = duk_to_number(ctx, i);
  if (std::isnan(v)) return false;
  *ms = v < 0 ? 0 : (v > 2147483647.0 ? 2147483647 : static_cast<int>(v));
  return true;
}

duk_ret_t JsSetTimeout(duk_context *ctx) {
  int ms = 0;
  int slot = -1;
  if (duk_get_top(ctx) >= 2 && !duk_is_undefined(ctx, 0) && !duk_is_null(ctx, 0) && MsArg(ctx, 1, &ms)) {
    std::string code = duk_safe_to_string(ctx, 0);
    std::lock_guard<std::mutex> lock(g_slotMutex);
    for (int i = 0; i < SCRIPT_TIMER_SLOTS && slot < 0; ++i) {
      ScriptTimerSlot &s = m_gJSCommonTimer[i];
      if (s.used) continue;
      s.used = true;
      s.code = std::move(code);
      s.countdown = s.period = ms;
      s.generation = ++g_generation;
      slot = i;
    }
  }  // lock and copy released before the engine is touched again
  duk_push_int(ctx, slot);
  return 1;
}

duk_ret_t JsClearTimeout(duk_context *ctx) {
  int slot = SlotArg(ctx, 0);
  if (slot >= 0) {
    std::lock_guard<std::mutex> lock(g_slotMutex);
    ScriptTimerSlot &s = m_gJSCommonTimer[slot];
    s.used = false;
    s.code.clear();
    s.countdown = s.period = 0;
    s.generation = ++g_generation;
  }
  duk_push_boolean(ctx, slot >= 0);
  return 1;
}

duk_ret_t JsSetInterval(duk_context *ctx) {
  int slot = SlotArg(ctx, 0);
  int ms = 0;
  bool ok = slot >= 0 && MsArg(ctx, 1, &ms);
  if (ok) {
    std::lock_guard<std::mutex> lock(g_slotMutex);
    ScriptTimerSlot &s = m_gJSCommonTimer[slot];
    s.countdown = s.period = ms;
    s.generation = ++g_generation;
  }
  duk_push_boolean(ctx, ok);
  return 1;
}

duk_ret_t JsClearInterval(duk_context *ctx) {
  int slot = SlotArg(ctx, 0);
  if (slot >= 0) {
    std::lock_guard<std::mutex> lock(g_slotMutex);
    ScriptTimerSlot &s = m_gJSCommonTimer[slot];
    s.countdown = s.period;
    s.generation = ++g_generation;
  }
  duk_push_boolean(ctx, slot >= 0);
  return 1;
}

duk_ret_t JsDelay(duk_context *ctx) {
  if (duk_get_top(ctx) >= 1) panel::script::ScriptSleep(ctx, duk_to_number(ctx, 0));
  return 0;
}

}  // namespace

namespace panel {
namespace script {

void DefineTimerFunctions(duk_context *ctx) {
  static const duk_function_list_entry kWindowMethods[] = {
      {"mDelay", JsDelay, 1},           {"setTimeout", JsSetTimeout, 2},   {"clearTimeout", JsClearTimeout, 1},
      {"setInterval", JsSetInterval, 2}, {"clearInterval", JsClearInterval, 1}, {nullptr, nullptr, 0}};
  duk_push_global_object(ctx);
  duk_put_function_list(ctx, -1, kWindowMethods);
  duk_pop(ctx);
}

}  // namespace script
}  // namespace panel

PANEL_EXTERN_C PANEL_API void HMIScriptClearTimers(void) {
  std::lock_guard<std::mutex> lock(g_slotMutex);
  for (ScriptTimerSlot &s : m_gJSCommonTimer) {
    s = ScriptTimerSlot{};
    s.generation = ++g_generation;
  }
}

PANEL_EXTERN_C PANEL_API int HMIScriptRunTimers(int elapsedMs) {
  int ran = 0;
  for (int i = 0; i < SCRIPT_TIMER_SLOTS; ++i) {
    std::string code;
    unsigned generation;
    {
      std::lock_guard<std::mutex> lock(g_slotMutex);
      ScriptTimerSlot &s = m_gJSCommonTimer[i];
      if (!s.used) continue;
      if (s.countdown > 0) {
        s.countdown -= elapsedMs;
        continue;
      }
      code = s.code;
      generation = s.generation;
    }
    HMIEvaluateJavaAttrScript(code.c_str());
    ++ran;
    std::lock_guard<std::mutex> lock(g_slotMutex);
    ScriptTimerSlot &s = m_gJSCommonTimer[i];
    if (s.used && s.generation == generation) {  // untouched by its code: it ran once
      s.used = false;
      s.code.clear();
      s.countdown = s.period = 0;
      s.generation = ++g_generation;
    }
  }
  return ran;
}
