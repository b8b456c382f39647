// The runtime's script engine: one Duktape heap with a byte limit, the
// execution-time limit of each evaluation, "trigger.js", and evaluation of
// snippets for triggers and timer slots.
//
// Owns the heap (m_javascript_rt), its context (m_javascript_cx) and the
// global object's heap pointer (m_global_hmi). All use is under g_engineMutex.
// The time limit is counted on the real monotonic clock: it guards the CPU,
// not a schedule, so the fake clock of the tests does not apply to it.
#include "runtime/services/script_engine.h"

#include <duktape.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_map>

#include "runtime/export/export_api.h"
#include "runtime/platform/seams.h"

extern "C" void panel_duk_set_timeout_hook(int (*hook)(void *udata));

namespace {

// Heap bookkeeping handed to Duktape as the heap's udata.
struct EngineBudget {
  size_t used = 0;
  size_t limit = SCRIPT_HEAP_LIMIT;
  std::atomic<bool> armed{false};    // an evaluation is running
  std::atomic<int64_t> deadlineUs{0};  // real monotonic microseconds
};

constexpr size_t kHeader = alignof(max_align_t) > sizeof(size_t) ? alignof(max_align_t) : sizeof(size_t);

std::mutex g_engineMutex;
EngineBudget g_budget;
std::atomic<int> g_timeLimitMs{SCRIPT_TIME_LIMIT_MS};
duk_context *m_javascript_rt = nullptr;  // the heap's first context
duk_context *m_javascript_cx = nullptr;  // the context scripts run in
void *m_global_hmi = nullptr;            // heap pointer of the global object
int gBranchCount = 0;
// Snippets run again and again (triggers, slots): compiled once, kept in
// the heap stash as "compiled"[n], found by their text.
std::unordered_map<std::string, duk_uarridx_t> g_compiled;
constexpr size_t kCompiledMax = 256;

int64_t RealNowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// ---- Allocation with a byte limit ------------------------------------------

void *BudgetAlloc(void *udata, duk_size_t size) {
  auto *b = static_cast<EngineBudget *>(udata);
  if (size == 0) return nullptr;
  if (b->used + size > b->limit) return nullptr;  // Duktape collects garbage and retries, then fails
  auto *p = static_cast<unsigned char *>(malloc(kHeader + size));
  if (!p) return nullptr;
  memcpy(p, &size, sizeof size);
  b->used += size;
  return p + kHeader;
}

void BudgetFree(void *udata, void *ptr) {
  if (!ptr) return;
  auto *b = static_cast<EngineBudget *>(udata);
  unsigned char *p = static_cast<unsigned char *>(ptr) - kHeader;
  size_t size;
  memcpy(&size, p, sizeof size);
  b->used -= size;
  free(p);
}

void *BudgetRealloc(void *udata, void *ptr, duk_size_t size) {
  if (!ptr) return BudgetAlloc(udata, size);
  if (size == 0) {
    BudgetFree(udata, ptr);
    return nullptr;
  }
  auto *b = static_cast<EngineBudget *>(udata);
  unsigned char *p = static_cast<unsigned char *>(ptr) - kHeader;
  size_t old;
  memcpy(&old, p, sizeof old);
  if (size > old && b->used + (size - old) > b->limit) return nullptr;
  auto *q = static_cast<unsigned char *>(realloc(p, kHeader + size));
  if (!q) return nullptr;
  memcpy(q, &size, sizeof size);
  b->used = b->used - old + size;
  return q + kHeader;
}

[[noreturn]] void EngineFatal(void *, const char *msg) {
  fprintf(stderr, "\nError: script engine fatal error: %s\n", msg ? msg : "?");
  abort();
}

// Asked by the engine every few thousand instructions.
int TimedOut(void *udata) {
  if (udata != &g_budget || !g_budget.armed.load(std::memory_order_acquire)) return 0;
  return RealNowUs() > g_budget.deadlineUs.load(std::memory_order_relaxed) ? 1 : 0;
}

// Keeps the engine's garbage collection going on long-running panels.
void myJsBranchCallback(duk_context *ctx) {
  if (++gBranchCount >= 1000) gBranchCount = 0;
  if ((gBranchCount & 0x3FFF) == 1) duk_gc(ctx, 0);
}

// Pushes the compiled program of text (from the cache when it was seen
// before); 0, or non-zero with the error on the stack.
int PushCompiled(duk_context *ctx, const char *text, size_t len, bool cache) {
  std::string key(text, len);
  auto it = cache ? g_compiled.find(key) : g_compiled.end();
  if (it != g_compiled.end()) {
    duk_push_heap_stash(ctx);
    duk_get_prop_string(ctx, -1, "compiled");
    duk_get_prop_index(ctx, -1, it->second);
    duk_remove(ctx, -2);
    duk_remove(ctx, -2);
    return 0;
  }
  int rc = duk_pcompile_lstring(ctx, 0, text, len);
  if (rc != 0 || !cache || g_compiled.size() >= kCompiledMax) return rc;
  duk_push_heap_stash(ctx);
  if (!duk_get_prop_string(ctx, -1, "compiled")) {
    duk_pop(ctx);
    duk_push_array(ctx);
    duk_dup_top(ctx);
    duk_put_prop_string(ctx, -3, "compiled");
  }
  const duk_uarridx_t index = static_cast<duk_uarridx_t>(g_compiled.size());
  duk_dup(ctx, -3);
  duk_put_prop_index(ctx, -2, index);
  duk_pop_2(ctx);
  g_compiled.emplace(std::move(key), index);
  return 0;
}

// Evaluates text in the global object under the time limit. 0 or -1.
int EvaluateLocked(const char *text, size_t len, const char *what, bool cache = true) {
  if (!m_javascript_cx) return -1;
  g_budget.deadlineUs.store(RealNowUs() + static_cast<int64_t>(g_timeLimitMs.load()) * 1000);
  g_budget.armed.store(true, std::memory_order_release);
  int rc = PushCompiled(m_javascript_cx, text, len, cache);
  if (rc == 0) rc = duk_pcall(m_javascript_cx, 0);
  g_budget.armed.store(false, std::memory_order_release);
  if (rc != 0) {
    fprintf(stderr, "\nError: script %s: %s\n", what, duk_safe_to_string(m_javascript_cx, -1));
    duk_pop(m_javascript_cx);
    return -1;
  }
  duk_pop(m_javascript_cx);
  myJsBranchCallback(m_javascript_cx);
  return 0;
}

}  // namespace

namespace panel {
namespace script {

void ScriptSleep(duk_hthread *ctx, double ms) {
  if (!(ms > 0)) return;
  if (ms > 86400000.0) ms = 86400000.0;
  duk_memory_functions funcs;
  duk_get_memory_functions(ctx, &funcs);
  if (funcs.udata != &g_budget || !g_budget.armed.load()) {
    PanelSleepMs(static_cast<unsigned>(ms));
    return;
  }
  // The runtime's engine: never sleep past the evaluation's deadline, and
  // end the script when the sleep reached it.
  double rest = static_cast<double>(g_budget.deadlineUs.load() - RealNowUs()) / 1000.0;
  if (ms <= rest) {
    PanelSleepMs(static_cast<unsigned>(ms));
    return;
  }
  if (rest > 0) PanelSleepMs(static_cast<unsigned>(rest) + 1);
  (void)duk_error(ctx, DUK_ERR_RANGE_ERROR, "execution timeout (sleep of %.0f ms)", ms);
}

}  // namespace script
}  // namespace panel

PANEL_EXTERN_C PANEL_API int HMIScriptSetTimeLimit(int ms) {
  return g_timeLimitMs.exchange(ms < 1 ? 1 : ms);
}

PANEL_EXTERN_C PANEL_API int HMIScriptInit(void) {
  std::lock_guard<std::mutex> lock(g_engineMutex);
  if (m_javascript_rt) return 0;
  panel_duk_set_timeout_hook(TimedOut);
  g_budget.used = 0;
  g_budget.armed = false;
  m_javascript_rt = duk_create_heap(BudgetAlloc, BudgetRealloc, BudgetFree, &g_budget, EngineFatal);
  if (!m_javascript_rt) {
    fprintf(stderr, "\nError: cannot create the script engine\n");
    return -1;
  }
  m_javascript_cx = m_javascript_rt;
  duk_push_global_object(m_javascript_cx);
  m_global_hmi = duk_get_heapptr(m_javascript_cx, -1);
  duk_pop(m_javascript_cx);
  panel::script::DefineTimerFunctions(m_javascript_cx);
  if (!js_InitRegisterClass(m_javascript_cx, m_global_hmi))
    fprintf(stderr, "\nWarning: script engine: no Hmiregs object\n");
  if (!js_InitHarupdfClass(m_javascript_cx, m_global_hmi))
    fprintf(stderr, "\nWarning: script engine: no pdf object\n");
  gBranchCount = 0;
  return 0;
}

PANEL_EXTERN_C PANEL_API int HMIScriptStart(void) {
  std::string text;
  {
    std::ifstream in(panel::RootedPath(SCRIPT_FILE), std::ios::binary);
    if (!in) return -1;
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
  }
  std::lock_guard<std::mutex> lock(g_engineMutex);
  return EvaluateLocked(text.data(), text.size(), "trigger.js", false);
}

PANEL_EXTERN_C PANEL_API int HMIEvaluateJavaAttrScript(const char *text) {
  if (!text) return -1;
  std::lock_guard<std::mutex> lock(g_engineMutex);
  return EvaluateLocked(text, strlen(text), "snippet");
}

PANEL_EXTERN_C PANEL_API int HMIEvaluateJavaAttrScriptUncached(const char *text) {
  if (!text) return -1;
  std::lock_guard<std::mutex> lock(g_engineMutex);
  return EvaluateLocked(text, strlen(text), "snippet", false);
}

PANEL_EXTERN_C PANEL_API int HMIScriptUninit(void) {
  std::lock_guard<std::mutex> lock(g_engineMutex);
  if (m_javascript_rt) duk_destroy_heap(m_javascript_rt);
  m_javascript_rt = nullptr;
  m_javascript_cx = nullptr;
  m_global_hmi = nullptr;
  g_compiled.clear();
  return 0;
}
