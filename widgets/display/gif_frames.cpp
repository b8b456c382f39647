// First-frame GIF decoding through the window system's image loader (see
// gif_frames.h).
#include "widgets/display/gif_frames.h"

#include "windowing/sdl_bitmap.h"

namespace display {

bool GifFrames::Open(const std::string &path) {
  Close();
  frame_ = SDL_LoadBitmapFile(path.c_str());
  return frame_ != 0;
}

void GifFrames::Close() {
  if (frame_) SDL_UnLoadBitmap(frame_);
  frame_ = 0;
}

}  // namespace display
