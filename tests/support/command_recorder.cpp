/*
 * Stands in for the runtime's command runner. The constructor saves the hook already installed and
 * installs Hook with this object as context; the destructor puts the saved hook back. Nested
 * recorders therefore must end in reverse order of creation. RealCommands clears the hook for its
 * lifetime. A mutex guards the recorded list and the canned output.
 */
#include "tests/support/command_recorder.h"

#include <algorithm>
#include <cstring>

namespace paneltest {

CommandRecorder::CommandRecorder(int status) : status_(status) {
  PanelGetCommandHook(&previous_, &previousCtx_);
  PanelSetCommandHook(&CommandRecorder::Hook, this);
}

CommandRecorder::~CommandRecorder() { PanelSetCommandHook(previous_, previousCtx_); }

int CommandRecorder::Hook(void *ctx, const char *text, char *output, size_t outputLen) {
  auto *self = static_cast<CommandRecorder *>(ctx);
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->commands_.emplace_back(text ? text : "");
  if (output && outputLen) {
    // Copies at most outputLen-1 bytes so the terminating NUL always fits.
    size_t n = std::min(outputLen - 1, self->output_.size());
    memcpy(output, self->output_.data(), n);
    output[n] = '\0';
  }
  return self->status_;
}

std::vector<std::string> CommandRecorder::commands() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return commands_;
}

void CommandRecorder::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  commands_.clear();
}

void CommandRecorder::setOutput(const std::string &output) {
  std::lock_guard<std::mutex> lock(mutex_);
  output_ = output;
}

RealCommands::RealCommands() {
  PanelGetCommandHook(&previous_, &previousCtx_);
  PanelSetCommandHook(nullptr, nullptr);
}

RealCommands::~RealCommands() { PanelSetCommandHook(previous_, previousCtx_); }

}  // namespace paneltest
