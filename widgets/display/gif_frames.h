// The frames of an animated picture, as the picture widget needs them:
// count, the bitmap and the display time of each frame.
//
// Each frame is kept as the whole picture it shows (logical screen size,
// 32-bit with per-pixel alpha): the GIF's frame list is composed once on
// opening, honouring each frame's position, transparent colour and disposal
// method, so showing any frame is one scaled draw and frames can be shown
// in any order (the widget jumps to the frame a register selects).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace display {

class GifFrames {
 public:
  GifFrames() = default;
  ~GifFrames() { Close(); }
  GifFrames(const GifFrames &) = delete;
  GifFrames &operator=(const GifFrames &) = delete;
  // Opens the file; false (and no frames) when it cannot be read.
  bool Open(const std::string &path);
  void Close();
  // Number of frames, -1 when the file has none.
  int count() const { return frames_.empty() ? -1 : static_cast<int>(frames_.size()); }
  // Bitmap of frame i (0 .. count - 1), else 0.
  uintptr_t frame(int i) const { return Valid(i) ? frames_[static_cast<size_t>(i)].bitmap : 0; }
  // Display time of frame i in hundredths of a second (at least 1).
  int delay(int i) const { return Valid(i) ? frames_[static_cast<size_t>(i)].delay : 10; }

 private:
  struct Frame {
    uintptr_t bitmap;  // owned
    int delay;
  };
  bool Valid(int i) const { return i >= 0 && static_cast<size_t>(i) < frames_.size(); }
  std::vector<Frame> frames_;
};

}  // namespace display
