/*
 * Helpers for tests that run panelsim as a child process and inspect its screenshots.
 * StartPanelsim forks and execs the build's bin/panelsim, through the emulator when ChildArgv adds
 * one, with stdout and stderr sent to a log. WaitPanelsim reaps the child, and RunPanelsim does
 * both with a default screen. DemoRun owns a scratch directory and the surfaces loaded from its
 * PNGs, freeing both when destroyed.
 */
#include "tests/support/demo_run.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <SDL_image.h>

#include "tests/support/child_program.h"

namespace paneltest {

pid_t StartPanelsim(const std::vector<std::string> &args, const std::string &log, const EnvList &env) {
  const char *build = getenv("PANEL_BUILD_DIR");
  std::vector<std::string> all{std::string(build ? build : ".") + "/bin/panelsim"};
  all.insert(all.end(), args.begin(), args.end());
  // The argument vector is finished before fork, so the child only redirects, adjusts its
  // environment and execs.
  all = ChildArgv(all);
  const pid_t pid = fork();
  if (pid == 0) {
    FILE *f = fopen(log.c_str(), "w");
    if (f) {
      dup2(fileno(f), 1);
      dup2(fileno(f), 2);
    }
    std::vector<char *> argv;
    for (auto &a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // DISPLAY is removed first, so an entry in env can still set it.
    unsetenv("DISPLAY");
    for (const auto &[name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    execv(all[0].c_str(), argv.data());
    // Reached only when execv fails; 127 is reported to the waiter as the exit status.
    _exit(127);
  }
  return pid;
}

int WaitPanelsim(pid_t pid) {
  int status = 0;
  if (pid < 0) return -1;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // A child killed by a signal is reported as 128 plus the signal number, so it is never confused
  // with an exit code of 0 to 127.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunPanelsim(const std::vector<std::string> &args, const std::string &log, const EnvList &env) {
  // The default screen comes first; a caller's PANEL_SCREEN comes later and wins, because setenv
  // overwrites.
  EnvList all{{"PANEL_SCREEN", "800x480x16"}};
  all.insert(all.end(), env.begin(), env.end());
  return WaitPanelsim(StartPanelsim(args, log, all));
}

int FreeLoopbackPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = -1;
  // The zeroed port asks the kernel for any free loopback port, which getsockname then reads back.
  if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

std::string ReadText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

uint32_t ShotPixel(const SDL_Surface *shot, int x, int y) {
  Uint32 v = 0;
  const Uint8 *p = static_cast<const Uint8 *>(shot->pixels) + y * shot->pitch + x * shot->format->BytesPerPixel;
  memcpy(&v, p, shot->format->BytesPerPixel);
  Uint8 r, g, b;
  SDL_GetRGB(v, shot->format, &r, &g, &b);
  // Returns the colour as 0xRRGGBB whatever the surface's pixel format.
  return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

// Colours are near when each of red, green and blue differs by at most 8.
bool NearRgb(uint32_t a, uint32_t b) {
  for (int s : {16, 8, 0})
    if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 8) return false;
  return true;
}

int CountNear(const SDL_Surface *shot, int x0, int y0, int w, int h, uint32_t rgb) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += NearRgb(ShotPixel(shot, x, y), rgb) ? 1 : 0;
  return n;
}

DemoRun::DemoRun(const std::string &tag)
    : dir_(std::filesystem::temp_directory_path() / (tag + "." + std::to_string(getpid()))) {
  std::filesystem::create_directories(dir_);
}

DemoRun::~DemoRun() {
  // IMG_Load may have returned null for a missing file, so null entries are skipped.
  for (SDL_Surface *s : shots_)
    if (s) SDL_FreeSurface(s);
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

int DemoRun::Panelsim(const std::vector<std::string> &args, const std::string &log, const EnvList &env) const {
  return RunPanelsim(args, File(log), env);
}

void DemoRun::Load(const std::vector<std::string> &pngs) {
  for (const std::string &name : pngs) shots_.push_back(IMG_Load(File(name).c_str()));
}

}  // namespace paneltest
