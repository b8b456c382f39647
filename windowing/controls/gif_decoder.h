// GIF87a / GIF89a decoding into plain frames of palette indices, with no
// window-system types, so the frame list, the tests and the fuzz target
// share one decoder.
//
// The input is untrusted. Every length is checked before it is read; LZW
// codes beyond the table, minimum code sizes above 8 (no pixel value has
// more bits, and codes stay within 12 bits) and rasters larger than the
// pixel budget refuse the frame (or the file); a full code table keeps
// decoding without new entries; pixel values past
// the colour table read padding, never memory outside it; frames are cut to
// the logical screen. A graphic control block with no image after it makes
// no frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fenestra {
namespace gif {

struct Rgb {
  uint8_t r, g, b;
};

struct Frame {
  int left = 0, top = 0;        // on the logical screen, after cutting
  int width = 0, height = 0;    // after cutting
  bool interlace = false;
  bool hasControl = false;      // a graphic control block preceded the image
  int disposal = 0;             // bits 2-4 of the control block
  bool userInput = false;
  bool transparentFlag = false;
  int delay = 0;                // hundredths of a second, as stored
  int transparentIndex = -1;
  bool localTable = false;
  int tableSize = 0;            // entries of the table that applies (0: none)
  Rgb palette[256] = {};        // the table that applies, padded with black
  std::vector<uint8_t> pixels;  // width x height palette indices, row order
};

struct Screen {
  int width = 0, height = 0;
  bool globalTable = false;
  int colorResolution = 0;
  int bitPixel = 0;  // entries of the global table
  int background = 0;
  int aspect = 0;
  Rgb colors[256] = {};
  char version[4] = {};
};

enum class Status {
  kOk,
  kNotGif,      // no "GIF" signature
  kBadVersion,  // neither 87a nor 89a
  kCorrupt,     // the stream ended inside a header or a table
  kTooLarge,    // the screen or the frames exceed the pixel budget
};

struct Limits {
  // Longest side of the screen or of an image: a row of a 32-bit surface
  // must fit SDL's 16-bit pitch.
  int maxSide = 16383;
  // Largest raster of one image (cut or not) and of the logical screen.
  size_t maxFramePixels = 4096u * 4096u;
  // Pixels kept over all frames together.
  size_t maxTotalPixels = 64u * 1024u * 1024u;
};

struct Result {
  Status status = Status::kNotGif;
  Screen screen;
  std::vector<Frame> frames;
  // One line per frame that was dropped or damaged ("load_gif: ...").
  std::vector<std::string> problems;
};

// Takes each decoded frame as it is made; false stops decoding (the frame
// is then counted as not kept). The frame's pixel buffer is reused for the
// next frame, so a sink keeps what it needs by copying.
using FrameSink = bool (*)(void *context, const Screen &screen, const Frame &frame);

// Decodes the whole picture. With a sink, frames go to it one by one and
// Result::frames stays empty (only one frame's pixels are held at a time).
Result Decode(const uint8_t *data, size_t len, const Limits &limits = Limits(), FrameSink sink = nullptr,
              void *context = nullptr);

}  // namespace gif
}  // namespace fenestra
