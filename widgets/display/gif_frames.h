// The frames of an animated picture, as the picture widget needs them:
// count, the bitmap and the display time of each frame.
//
// This build decodes only the first frame of a GIF (through the window
// system's image loader); the animation calls work on that single frame.
#pragma once

#include <stdint.h>

#include <string>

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
  int count() const { return frame_ ? 1 : -1; }
  // Bitmap of frame i (0 .. count - 1), else 0.
  uintptr_t frame(int i) const { return i == 0 ? frame_ : 0; }
  // Display time of frame i in hundredths of a second (at least 1).
  int delay(int) const { return 10; }

 private:
  uintptr_t frame_ = 0;
};

}  // namespace display
