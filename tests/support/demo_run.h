// Running a demo project through the build's panelsim and reading its
// screenshot back, for the tests that check a demo by picture.
#pragma once

#include <SDL.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace paneltest {

using EnvList = std::vector<std::pair<std::string, std::string>>;

// Starts the build's panelsim with args (through the emulator in a cross
// build) with no X display, stdout and stderr in the file log; env holds
// extra variables for the child. Result: its process id (-1 on failure).
pid_t StartPanelsim(const std::vector<std::string> &args, const std::string &log, const EnvList &env = {});
// Waits for a started panelsim: its exit status, 128 + signal when killed.
int WaitPanelsim(pid_t pid);
// Runs panelsim to its end on an 800 x 480 16-bit screen (as above).
int RunPanelsim(const std::vector<std::string> &args, const std::string &log, const EnvList &env = {});

// A TCP port on 127.0.0.1 free at the moment of asking (-1 when none).
int FreeLoopbackPort();
// The whole text of a file ("" when missing).
std::string ReadText(const std::string &path);

// The pixel at (x, y) of a loaded screenshot as 0xRRGGBB.
uint32_t ShotPixel(const SDL_Surface *shot, int x, int y);
// Same colour within the 16-bit screen's steps (8 per channel).
bool NearRgb(uint32_t a, uint32_t b);
// Pixels of the w x h area at (x0, y0) near rgb.
int CountNear(const SDL_Surface *shot, int x0, int y0, int w, int h, uint32_t rgb);

// The panelsim runs of one demo test suite: a scratch folder (tag.PID under
// the temporary directory) holding their logs and screenshots, and the
// screenshots loaded once for the suite's pixel checks.
class DemoRun {
 public:
  explicit DemoRun(const std::string &tag);
  ~DemoRun();  // frees the pictures and removes the folder
  DemoRun(const DemoRun &) = delete;
  DemoRun &operator=(const DemoRun &) = delete;

  const std::filesystem::path &dir() const { return dir_; }
  // A file of the folder, as a path panelsim can be given.
  std::string File(const std::string &name) const { return (dir_ / name).string(); }
  // The whole text of a file of the folder ("" when missing).
  std::string Read(const std::string &name) const { return ReadText(File(name)); }
  // RunPanelsim with its output in the folder's file `log`.
  int Panelsim(const std::vector<std::string> &args, const std::string &log = "log.txt", const EnvList &env = {}) const;
  // Loads these screenshots of the folder, in order (null where missing).
  void Load(const std::vector<std::string> &pngs);
  const SDL_Surface *Shot(size_t i = 0) const { return i < shots_.size() ? shots_[i] : nullptr; }
  uint32_t Pixel(int x, int y, size_t i = 0) const { return ShotPixel(shots_[i], x, y); }
  int Count(int x0, int y0, int w, int h, uint32_t rgb, size_t i = 0) const {
    return CountNear(shots_[i], x0, y0, w, h, rgb);
  }

 private:
  std::filesystem::path dir_;
  std::vector<SDL_Surface *> shots_;
};

}  // namespace paneltest
