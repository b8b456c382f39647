// The engine output of the input-method windows (internal): composed text
// and passed-through characters go to the input-method target window.
#pragma once

#include "windowing/controls/ime_engine_internal.h"
#include "windowing/controls/sdl_ime.h"

#include <memory>

namespace fenestra::ime {

// A table by path: an absolute path is taken under the root.
// Null (with a warning) when it does not load.
std::shared_ptr<const HzTable> LoadRootedTable(const char *path);
// Sets the window the input method writes to.
void SetTarget(HSDLWND target);

class TargetOutput : public ImeOutput {
 public:
  void WriteMsg(const char *bytes, size_t len, bool doubleByte) override {
    __mg_ime_writemsg(bytes, static_cast<int>(len), 0, doubleByte ? 1 : 0);
  }
  void OutChar(unsigned char c) override { __mg_ime_outchar(c, 0); }
};

}  // namespace fenestra::ime
