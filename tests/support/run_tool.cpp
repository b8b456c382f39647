/*
 * Spawns a tool directly with posix_spawn, gathers its output through a pipe until end of file,
 * and only then reaps it for its exit status. SqliteTool is one such call for sqlite3, whose
 * stderr messages land in the text because stderrToo defaults to true.
 */
#include "tests/support/run_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char **environ;

namespace paneltest {

std::string RunTool(const std::vector<std::string> &argv, int *status, bool stderrToo) {
  if (status) *status = -1;
  if (argv.empty()) return "";
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stdin is /dev/null, so a tool that reads input sees end of file instead of
  // blocking the test.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  if (stderrToo)
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  // Copied so that cargs can point at writable buffers, as posix_spawn takes char *.
  std::vector<std::string> args = argv;
  std::vector<char *> cargs;
  for (std::string &a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, cargs[0], &actions, nullptr, cargs.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Without closing the parent's write end, read would never see end of file and the loop would
  // hang.
  close(fds[1]);
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n > 0) out.append(buf, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR) break;
  }
  close(fds[0]);
  if (rc != 0) return "cannot start " + argv[0];
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal also reports -1.
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

std::string SqliteTool(const std::string &db, const std::string &sql, const std::string &separator) {
  return RunTool({"/usr/bin/sqlite3", "-batch", "-list", "-separator", separator, db, sql});
}

}  // namespace paneltest
