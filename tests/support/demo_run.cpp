#include "tests/support/demo_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/child_program.h"

namespace paneltest {

int RunPanelsim(const std::vector<std::string> &args, const std::string &log,
                const std::vector<std::pair<std::string, std::string>> &env) {
  const char *build = getenv("PANEL_BUILD_DIR");
  const pid_t pid = fork();
  if (pid == 0) {
    FILE *f = fopen(log.c_str(), "w");
    if (f) {
      dup2(fileno(f), 1);
      dup2(fileno(f), 2);
    }
    std::vector<std::string> all{std::string(build ? build : ".") + "/bin/panelsim"};
    all.insert(all.end(), args.begin(), args.end());
    all = ChildArgv(all);
    std::vector<char *> argv;
    for (auto &a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    unsetenv("DISPLAY");
    setenv("PANEL_SCREEN", "800x480x16", 1);
    for (const auto &[name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    execv(all[0].c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

uint32_t ShotPixel(const SDL_Surface *shot, int x, int y) {
  Uint32 v = 0;
  const Uint8 *p = static_cast<const Uint8 *>(shot->pixels) + y * shot->pitch + x * shot->format->BytesPerPixel;
  memcpy(&v, p, shot->format->BytesPerPixel);
  Uint8 r, g, b;
  SDL_GetRGB(v, shot->format, &r, &g, &b);
  return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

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

}  // namespace paneltest
