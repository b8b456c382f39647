// Platform seams: the one place where the libraries meet the file system
// root, the shell, the clock, thread scheduling and fixed ports. Every module
// goes through these so tests can redirect, record or fake them.
//
// All functions are exported from libpanelcore; the window system and the
// widgets call them by name like any other runtime function.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <pthread.h>

#include "runtime/platform/panel_api.h"

PANEL_BEGIN_DECLS

/* ---- Root prefix ---------------------------------------------------------
 * Every fixed absolute path ("/var/setting/...", "/extp/sqlite_db/...",
 * "/usr/share/VID_AR/", "/proc/mounts", "/dev/ttyS1") is taken relative to
 * PANEL_ROOT (default "/"). */

/* The root without a trailing slash ("" for "/"). Read once from the
 * environment; PanelSetRoot() replaces it (tests, simulator). */
PANEL_API const char *PanelRoot(void);
PANEL_API void PanelSetRoot(const char *root);
/* Writes root + absPath into out (at most n bytes, always terminated).
 * Result: the length written, or -1 when it did not fit. */
PANEL_API int PanelRootedPath(const char *absPath, char *out, size_t n);

/* ---- Command runner ------------------------------------------------------
 * Shell commands of the panel ("sync", "reboot", "shutdown -h now", ...)
 * run only through here. Production runs them with /bin/sh; tests and the
 * simulator install a hook that records or prints them instead.
 * Callers never paste outside text into a command line: anything that
 * carries data from a request or a file uses PanelRunArgv (no shell). */
typedef int (*PanelCommandHook)(void *ctx, const char *commandText, char *output, size_t outputLen);

/* Runs a fixed command line; up to outputLen-1 bytes of its output land in
 * output (may be NULL). Result: the exit status, or -1 when it could not run. */
PANEL_API int PanelRunCommand(const char *commandLine, char *output, size_t outputLen);
/* Runs argv[0] with arguments, without a shell. The hook sees the arguments
 * joined by single spaces. */
PANEL_API int PanelRunArgv(const char *const argv[], char *output, size_t outputLen);
/* Installs a hook (NULL restores real execution). Returns the previous one. */
PANEL_API PanelCommandHook PanelSetCommandHook(PanelCommandHook hook, void *ctx);
/* The hook installed now and its context (either pointer may be NULL). */
PANEL_API void PanelGetCommandHook(PanelCommandHook *hook, void **ctx);

/* ---- Clock ---------------------------------------------------------------
 * Monotonic milliseconds for timers and intervals, wall-clock seconds for
 * time stamps. A fake clock can be installed; time then moves only when the
 * test advances it. */
PANEL_API uint64_t PanelMonotonicMs(void);
PANEL_API int64_t PanelWallClockMs(void);
PANEL_API void PanelClockUseFake(int enable, uint64_t monotonicMs, int64_t wallMs);
PANEL_API void PanelClockAdvanceMs(uint64_t ms);
PANEL_API int PanelClockIsFake(void);
/* Sets the wall clock to ms since the epoch. With the fake clock installed
 * only the fake wall clock moves. Otherwise, with a command hook installed
 * (tests, the simulator) the machine's clock is never touched: the hook
 * receives the text "settimeofday <seconds>". Else settimeofday(2).
 * Result 0 or -1. */
PANEL_API int PanelSetWallClockMs(int64_t ms);
/* Sleeps for real, whatever clock is installed (threads pace themselves). */
PANEL_API void PanelSleepMs(unsigned ms);

/* ---- Threads -------------------------------------------------------------
 * Starts a thread with real-time FIFO priority rtPriority (0 = normal
 * scheduling). When the system refuses real-time scheduling the thread is
 * started with normal scheduling instead. Result 0 or -1. */
PANEL_API int PanelStartThread(pthread_t *thread, const char *name, int rtPriority,
                               void *(*fn)(void *), void *arg);

/* ---- Fixed ports ---------------------------------------------------------
 * The Modbus TCP port: PANEL_MODBUS_PORT, default 1502 (0 lets the system
 * pick a free port; the server then publishes the port it bound). */
PANEL_API int PanelModbusPort(void);

/* ---- Files ---------------------------------------------------------------
 * Writes data to path atomically: a temporary file beside it, written,
 * fsync'ed and renamed over the old one, then the folder synced. A crash at
 * any moment leaves either the old or the new contents. Result 0 or -1. */
PANEL_API int PanelWriteFileAtomic(const char *path, const void *data, size_t len);

PANEL_END_DECLS

#ifdef __cplusplus
#include <string>
namespace panel {
// root + absPath as a std::string (inline: callable from every library).
inline std::string RootedPath(const std::string &absPath) { return std::string(PanelRoot()) + absPath; }
}  // namespace panel
#endif
