// The command runner: the only place that starts other programs. Production
// runs fixed command lines through /bin/sh and argument vectors through
// fork/exec; an installed hook (tests, the simulator on a PC) receives the
// command text instead and nothing is executed.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "runtime/platform/seams.h"

namespace {

std::mutex g_hookMutex;
PanelCommandHook g_hook = nullptr;
void *g_hookCtx = nullptr;

bool CallHook(const char *text, char *output, size_t outputLen, int *status) {
  PanelCommandHook hook;
  void *ctx;
  {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    hook = g_hook;
    ctx = g_hookCtx;
  }
  if (!hook) return false;
  *status = hook(ctx, text, output, outputLen);
  return true;
}

// Reads what the child writes on fd into output (bounded), discarding the rest
// so the child never blocks on a full pipe.
void DrainInto(int fd, char *output, size_t outputLen) {
  size_t used = 0;
  char chunk[256];
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (output && outputLen > 1 && used < outputLen - 1) {
      size_t take = std::min(static_cast<size_t>(got), outputLen - 1 - used);
      memcpy(output + used, chunk, take);
      used += take;
    }
  }
  if (output && outputLen > 0) output[used] = '\0';
}

int Spawn(const char *const argv[], char *output, size_t outputLen) {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) {
    close(pipeFd[0]);
    close(pipeFd[1]);
    return -1;
  }
  if (pid == 0) {
    dup2(pipeFd[1], STDOUT_FILENO);
    close(pipeFd[0]);
    close(pipeFd[1]);
    execvp(argv[0], const_cast<char *const *>(argv));
    _exit(127);
  }
  close(pipeFd[1]);
  DrainInto(pipeFd[0], output, outputLen);
  close(pipeFd[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

PANEL_EXTERN_C PANEL_API PanelCommandHook PanelSetCommandHook(PanelCommandHook hook, void *ctx) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  PanelCommandHook old = g_hook;
  g_hook = hook;
  g_hookCtx = ctx;
  return old;
}

PANEL_EXTERN_C PANEL_API void PanelGetCommandHook(PanelCommandHook *hook, void **ctx) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  if (hook) *hook = g_hook;
  if (ctx) *ctx = g_hookCtx;
}

PANEL_EXTERN_C PANEL_API int PanelRunCommand(const char *commandLine, char *output, size_t outputLen) {
  if (!commandLine) return -1;
  int status;
  if (CallHook(commandLine, output, outputLen, &status)) return status;
  const char *argv[] = {"/bin/sh", "-c", commandLine, nullptr};
  return Spawn(argv, output, outputLen);
}

PANEL_EXTERN_C PANEL_API int PanelRunArgv(const char *const argv[], char *output, size_t outputLen) {
  if (!argv || !argv[0]) return -1;
  std::string text;
  for (int i = 0; argv[i]; ++i) {
    if (i) text += ' ';
    text += argv[i];
  }
  int status;
  if (CallHook(text.c_str(), output, outputLen, &status)) return status;
  return Spawn(argv, output, outputLen);
}
