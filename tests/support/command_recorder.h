// Records every command the runtime asks the command runner to run, instead
// of running it. test_main installs one for the whole test program; a test
// that wants its own view creates a CommandRecorder, which takes over until
// it is destroyed and then hands back to the one before.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "runtime/platform/seams.h"

namespace paneltest {

class CommandRecorder {
 public:
  explicit CommandRecorder(int status = 0);
  ~CommandRecorder();
  CommandRecorder(const CommandRecorder &) = delete;
  CommandRecorder &operator=(const CommandRecorder &) = delete;

  std::vector<std::string> commands() const;
  void clear();
  // Output handed back for the next commands (e.g. what "df" would print).
  void setOutput(const std::string &output);

 private:
  static int Hook(void *ctx, const char *text, char *output, size_t outputLen);
  mutable std::mutex mutex_;
  std::vector<std::string> commands_;
  std::string output_;
  int status_;
  PanelCommandHook previous_ = nullptr;
  void *previousCtx_ = nullptr;
};

// Allows real execution for its lifetime (for tests of the runner itself).
class RealCommands {
 public:
  RealCommands();
  ~RealCommands();
  RealCommands(const RealCommands &) = delete;
  RealCommands &operator=(const RealCommands &) = delete;

 private:
  PanelCommandHook previous_ = nullptr;
  void *previousCtx_ = nullptr;
};

}  // namespace paneltest
