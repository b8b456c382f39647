// Fake bitmaps for the resource tests: a file "W H BPP" under PANEL_ROOT
// loads as a bitmap of that size and depth; colour-key calls are counted.
#pragma once

#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "runtime/resource_images.h"

namespace paneltest {

// The runtime sees each fake bitmap only as a handle: the address of a heap FakeBitmap.
struct FakeBitmap {
  std::string path;
  int w = 0, h = 0, bpp = 32;
  int keyCalls = 0;       // setColorKey calls
  uint32_t lastFlag = 0, lastKey = 0;
  int topleftCalls = 0;   // setTopleftColorKey calls
};

class FakeImages {
 public:
  // The static callbacks reach this object through self_, so only one FakeImages may exist at a
  // time. A second one would take over the hooks and self_.
  FakeImages() {
    self_ = this;
    PanelSetImageOps(&kOps);
  }
  ~FakeImages() {
    PanelSetImageOps(nullptr);
    self_ = nullptr;
  }
  size_t live() const { return live_.size(); }
  int loads() const { return loads_; }
  static FakeBitmap *Of(uintptr_t b) { return reinterpret_cast<FakeBitmap *>(b); }

 private:
  // Reads three integers from the file. If any is missing, Load returns handle 0 and creates
  // nothing. Each successful load is tracked in live_ until Unload.
  static uintptr_t Load(const char *path) {
    std::ifstream in(path);
    FakeBitmap b;
    if (!(in >> b.w >> b.h >> b.bpp)) return 0;
    b.path = path;
    auto *p = new FakeBitmap(b);
    self_->live_.insert(p);
    ++self_->loads_;
    return reinterpret_cast<uintptr_t>(p);
  }
  static void Unload(uintptr_t b) {
    // The entry is erased from live_ before the object is freed, so live() counts only bitmaps
    // that have not been unloaded.
    self_->live_.erase(Of(b));
    delete Of(b);
  }
  static int Width(uintptr_t b) { return Of(b)->w; }
  static int Height(uintptr_t b) { return Of(b)->h; }
  static int Bpp(uintptr_t b) { return Of(b)->bpp; }
  static int Key(uintptr_t b, uint32_t flag, uint32_t key) {
    ++Of(b)->keyCalls;
    Of(b)->lastFlag = flag;
    Of(b)->lastKey = key;
    return 0;
  }
  static int Topleft(uintptr_t b) {
    ++Of(b)->topleftCalls;
    return 0;
  }
  static inline FakeImages *self_ = nullptr;
  static constexpr PanelImageOps kOps = {Load, Unload, Width, Height, Bpp, Key, Topleft};
  std::set<FakeBitmap *> live_;
  int loads_ = 0;
};

}  // namespace paneltest
