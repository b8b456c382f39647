// The runtime's own script engine (Duktape, shared with the host program)
// for page-independent scripts: "js/trigger.js", trigger snippets and the
// script timer slots; and the "Hmiregs" object, which any script context of
// the process can install with js_InitRegisterClass.
//
// The engine is one heap with a 4 MiB limit and an execution-time limit per
// evaluation: a script that runs longer is stopped with an error, so the
// work cycle keeps its pace. Evaluations are serialised by the engine lock.
//
// Results: 0 for success, -1 for failure, unless stated.
#pragma once

#include "runtime/platform/panel_api.h"

#define SCRIPT_HEAP_LIMIT 0x400000     /* bytes */
#define SCRIPT_TIME_LIMIT_MS 1000      /* default execution-time limit */
#define SCRIPT_TIMER_SLOTS 4
#define SCRIPT_FILE "/var/setting/hmi/js/trigger.js"
#define SCRIPT_STRING_MAX 102400       /* longest string GetReg reads */

PANEL_BEGIN_DECLS
/* Creates the heap, the global object and its functions, and "Hmiregs". */
PANEL_API int HMIScriptInit(void);
/* Evaluates SCRIPT_FILE in the global object. */
PANEL_API int HMIScriptStart(void);
/* Snippets are compiled once and kept (up to 256 texts) for their next run. */
PANEL_API int HMIEvaluateJavaAttrScript(const char *text);
/* The same, compiled every time (one-off texts; the benchmark's baseline). */
PANEL_API int HMIEvaluateJavaAttrScriptUncached(const char *text);
PANEL_API int HMIScriptUninit(void);
/* Sets the execution-time limit (ms, at least 1); returns the previous one. */
PANEL_API int HMIScriptSetTimeLimit(int ms);

/* Installs the "Hmiregs" object as property of obj in the Duktape context
 * cx (a duk_context*); obj is a Duktape heap pointer (duk_get_heapptr) or
 * null for the global object. Returns the new object's heap pointer (kept
 * alive by its property), or null. */
PANEL_API void *js_InitRegisterClass(void *cx, void *obj);

/* Script timer slots (setTimeout and siblings), run by the trigger pass:
 * every slot holding code whose countdown has run out is evaluated once and
 * emptied unless its code re-armed or replaced it meanwhile; the others
 * count down by elapsedMs. Returns the number of scripts run. */
PANEL_API int HMIScriptRunTimers(int elapsedMs);
/* Empties all four slots. */
PANEL_API void HMIScriptClearTimers(void);
PANEL_END_DECLS

#ifdef __cplusplus
#include <cstddef>
#include <string>
#include <vector>

struct duk_hthread;

namespace panel {
namespace script {

// The four global timer functions and "mDelay" on the global object of ctx.
void DefineTimerFunctions(duk_hthread *ctx);
// Sleeps ms, cut short to the rest of the running evaluation's time limit
// when ctx belongs to the runtime's engine (so a sleep cannot outlast it).
void ScriptSleep(duk_hthread *ctx, double ms);

// Statistics over the values of one sample channel: 0 smallest, 1 largest,
// 2 mean, 3 population variance. False for an empty list or another mode.
PANEL_API bool Statistics(int mode, const double *values, size_t count, double *result);
// analysisData's reading of the sampled values of (group, channel), newest
// first, at most `limit` records. False for a bad group or channel.
bool ReadChannelValues(int group, int channel, size_t limit, std::string *error, std::vector<double> *out);

}  // namespace script
}  // namespace panel
#endif
