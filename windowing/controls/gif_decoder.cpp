// GIF block parser and LZW decoder (see gif_decoder.h for the rules on
// untrusted input).
#include "windowing/controls/gif_decoder.h"

#include <cstring>
#include <memory>
#include <new>

namespace fenestra {
namespace gif {
namespace {

constexpr int kMaxCodes = 4096;  // 12-bit codes

class Reader {
 public:
  Reader(const uint8_t *d, size_t n) : d_(d), n_(n) {}
  // Written as n_ - pos_ so that a huge k cannot overflow pos_ + k. This relies on pos_ never
  // passing n_.
  bool Has(size_t k) const { return n_ - pos_ >= k; }
  bool AtEnd() const { return pos_ >= n_; }
  // Byte, Word and Take do no bounds checks of their own; every caller calls Has first.
  uint8_t Byte() { return d_[pos_++]; }
  int Word() {  // little-endian 16 bits
    const int v = d_[pos_] | (d_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
  }
  const uint8_t *Take(size_t k) {
    const uint8_t *p = d_ + pos_;
    pos_ += k;
    return p;
  }
  // Appends the data sub-blocks up to the terminator to out (when given).
  // False when the input ends first.
  bool SubBlocks(std::vector<uint8_t> *out) {
    for (;;) {
      if (!Has(1)) return false;
      // Each sub-block is a length byte followed by that many bytes; a length of zero ends the
      // run.
      const size_t k = Byte();
      if (k == 0) return true;
      if (!Has(k)) return false;
      const uint8_t *p = Take(k);
      if (out) out->insert(out->end(), p, p + k);
    }
  }

 private:
  const uint8_t *d_;
  size_t n_;
  size_t pos_ = 0;
};

// The caller must already have checked Has(entries * 3).
void ReadTable(Reader &r, int entries, Rgb *to) {
  const uint8_t *p = r.Take(static_cast<size_t>(entries) * 3);
  for (int i = 0; i < entries; ++i) to[i] = Rgb{p[3 * i], p[3 * i + 1], p[3 * i + 2]};
}

enum class Lzw { kOk, kBadCodeSize, kBadCode, kNoData };

// The LZW string table: entry i is the string of entry prefix[i] followed
// by suffix[i]; roots (below the clear code) are single bytes.
struct LzwTable {
  // prefix is the entry whose string comes before this one's last byte, and length is the string
  // length in bytes.
  uint16_t prefix[kMaxCodes];
  uint16_t length[kMaxCodes];
  uint8_t suffix[kMaxCodes];
  // first is the string's first byte. It supplies the new entry's last byte without walking the
  // chain.
  uint8_t first[kMaxCodes];
};

// Decodes the raster into out (count pixels, stream order). Pixels the
// stream does not supply keep the value already in out.
Lzw DecodeLzw(int minCodeSize, const std::vector<uint8_t> &data, uint8_t *out, size_t count, LzwTable &t) {
  // Pixel values are at most 8 bits: larger code sizes (and anything above
  // the 12-bit limit) cannot describe a picture.
  if (minCodeSize < 1 || minCodeSize > 8) return Lzw::kBadCodeSize;
  // For example, minCodeSize 2 gives clear 4, eoi 5, first free code 6, and a starting width of 3
  // bits.
  const int clear = 1 << minCodeSize, eoi = clear + 1;
  for (int i = 0; i < clear; ++i) {
    t.suffix[i] = static_cast<uint8_t>(i);
    t.first[i] = static_cast<uint8_t>(i);
    t.length[i] = 1;
  }
  int width = minCodeSize + 1, next = clear + 2, prev = -1;
  // bits holds unread input with the oldest bit lowest, because codes are packed from the low bits
  // of each byte.
  uint32_t bits = 0, mask = (1u << width) - 1;
  int nbits = 0;
  const uint8_t *in = data.data(), *const inEnd = in + data.size();
  size_t done = 0;
  bool any = false;
  while (done < count) {
    while (nbits < width) {
      // Input that runs out mid-raster is accepted once any pixel has been decoded. The remaining
      // pixels keep their prefilled value.
      if (in == inEnd) return any ? Lzw::kOk : Lzw::kNoData;
      bits |= static_cast<uint32_t>(*in++) << nbits;
      nbits += 8;
    }
    const int code = static_cast<int>(bits & mask);
    bits >>= width;
    nbits -= width;
    // Clear resets the width and next. Stale entries at or above next are rewritten before they
    // can be used again.
    if (code == clear) {
      width = minCodeSize + 1;
      mask = (1u << width) - 1;
      next = clear + 2;
      prev = -1;
      continue;
    }
    if (code == eoi) break;
    // The first code after a clear must be a root. It defines no entry.
    if (prev < 0) {
      if (code >= clear) return Lzw::kBadCode;  // nothing in the table yet
      out[done++] = static_cast<uint8_t>(code);
      prev = code;
      any = true;
      continue;
    }
    // A code equal to next is the entry being defined by this very code. It is valid only while
    // the table has room for it. Anything above next was never defined.
    if (code > next || (code == next && next >= kMaxCodes)) return Lzw::kBadCode;
    if (next < kMaxCodes) {  // the entry this code defines (none once full)
      t.prefix[next] = static_cast<uint16_t>(prev);
      // For an existing code, the new string is prev's string plus the first byte of code. For
      // code == next, it is prev's string plus prev's first byte.
      t.suffix[next] = code < next ? t.first[code] : t.first[prev];
      t.first[next] = t.first[prev];
      t.length[next] = static_cast<uint16_t>(t.length[prev] + 1);
    }
    // Emit the string of `code`, last byte first, cut at the raster end.
    const size_t len = t.length[code];
    int c = code;
    // When the whole string fits, it is written backwards from its last byte, following prefix
    // links down to the root.
    if (len <= count - done) {
      uint8_t *p = out + done + len - 1;
      while (c >= clear) {
        *p-- = t.suffix[c];
        c = t.prefix[c];
      }
      *p = static_cast<uint8_t>(c);
      done += len;
    } else {
      // When the string is cut, all links are still walked but only positions inside the raster
      // are written. For example, len 5 with 2 pixels left writes only k = 2 and k = 1, the
      // string's first two bytes. At k = 1, c is a root, whose suffix is the root itself.
      for (size_t k = len; k > 0; --k) {
        if (k <= count - done) out[done + k - 1] = t.suffix[c];
        c = t.prefix[c];
      }
      done = count;
    }
    any = true;
    if (next < kMaxCodes) {
      ++next;
      // The width grows once next reaches 1 << width, up to 12 bits. For example, with width 3,
      // reaching next 8 switches to 4 bits. At 4096 entries, no further entries are added.
      if (next == (1 << width) && width < 12) mask = (1u << ++width) - 1;
    }
    prev = code;
  }
  return any ? Lzw::kOk : Lzw::kNoData;
}

// Stream order to row order for the four interlace passes.
void Deinterlace(std::vector<uint8_t> &px, int w, int h) {
  std::vector<uint8_t> rows(px.size());
  // Passes take every 8th row from 0, every 8th from 4, every 4th from 2, then every 2nd from 1.
  // For h = 5, the stream rows land on rows 0, 4, 2, 1, 3.
  static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  size_t src = 0;
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < h; y += kStep[pass]) {
      memcpy(&rows[static_cast<size_t>(y) * w], &px[src], static_cast<size_t>(w));
      src += static_cast<size_t>(w);
    }
  px.swap(rows);
}

// Holds the last graphic control block until the next image takes it.
struct Control {
  bool present = false;
  int disposal = 0, delay = 0, transparent = -1;
  bool userInput = false, transparentFlag = false;
};

}  // namespace

Result Decode(const uint8_t *data, size_t len, const Limits &limits, FrameSink sink, void *context) {
  Result res;
  if (!data || len < 6 || memcmp(data, "GIF", 3) != 0) {
    res.status = Status::kNotGif;
    return res;
  }
  if (memcmp(data + 3, "87a", 3) != 0 && memcmp(data + 3, "89a", 3) != 0) {
    res.status = Status::kBadVersion;
    return res;
  }
  Reader r(data, len);
  r.Take(6);
  Screen &s = res.screen;
  memcpy(s.version, data + 3, 3);
  // From here, any early return reports kCorrupt until the screen descriptor and the global table
  // are fully read.
  res.status = Status::kCorrupt;
  if (!r.Has(7)) return res;
  s.width = r.Word();
  s.height = r.Word();
  const int packed = r.Byte();
  s.background = r.Byte();
  s.aspect = r.Byte();
  s.colorResolution = ((packed >> 4) & 7) + 1;
  if (packed & 0x80) {
    s.globalTable = true;
    // The low 3 bits n give 2 << n entries; for example, 7 gives 256 and 0 gives 2.
    s.bitPixel = 2 << (packed & 7);
    if (!r.Has(static_cast<size_t>(s.bitPixel) * 3)) return res;
    ReadTable(r, s.bitPixel, s.colors);
  }
  if (static_cast<uint64_t>(s.width) * static_cast<uint64_t>(s.height) > limits.maxFramePixels ||
      s.width > limits.maxSide || s.height > limits.maxSide) {
    res.status = Status::kTooLarge;
    return res;
  }
  res.status = Status::kOk;

  Control pending;
  size_t total = 0;
  int extentW = 0, extentH = 0;  // of the kept frames
  std::vector<uint8_t> lzw, scratch;  // scratch: the pixel buffer reused between frames
  // The code table is allocated once on the heap and reused for every frame. A failed allocation
  // is reported as kTooLarge.
  std::unique_ptr<LzwTable> table(new (std::nothrow) LzwTable);
  if (!table) {
    res.status = Status::kTooLarge;
    return res;
  }
  while (!r.AtEnd()) {
    const uint8_t kind = r.Byte();
    if (kind == ';') break;
    if (kind == '!') {
      if (!r.Has(1)) break;
      const uint8_t label = r.Byte();
      if (label == 0xF9) {
        lzw.clear();
        // The lzw buffer doubles as scratch for the control block's bytes. Fewer than 4 bytes
        // leave pending unchanged.
        if (!r.SubBlocks(&lzw)) break;
        if (lzw.size() >= 4) {
          // A control block with no image before the next one makes no frame.
          pending = Control{};
          pending.present = true;
          pending.disposal = (lzw[0] >> 2) & 7;
          pending.userInput = (lzw[0] & 2) != 0;
          pending.transparentFlag = (lzw[0] & 1) != 0;
          pending.delay = lzw[1] | (lzw[2] << 8);
          pending.transparent = pending.transparentFlag ? lzw[3] : -1;
        }
      } else if (!r.SubBlocks(nullptr)) {
        break;
      }
      continue;
    }
    if (kind != ',') {
      res.problems.push_back("load_gif: unknown block, rest of the file ignored");
      break;
    }
    if (!r.Has(9)) {
      res.problems.push_back("load_gif: eof on image data");
      break;
    }
    Frame f;
    // The frame takes the reusable buffer, and its capacity, from scratch.
    f.pixels.swap(scratch);
    // These nine bytes, four words and a packed byte, were checked by Has(9) above.
    int left = r.Word(), top = r.Word(), w = r.Word(), h = r.Word();
    const int ipacked = r.Byte();
    f.interlace = (ipacked & 0x40) != 0;
    if (ipacked & 0x80) {
      f.localTable = true;
      f.tableSize = 2 << (ipacked & 7);
      if (!r.Has(static_cast<size_t>(f.tableSize) * 3)) {
        res.problems.push_back("load_gif: eof on image data");
        break;
      }
      ReadTable(r, f.tableSize, f.palette);
    } else if (s.globalTable) {
      f.tableSize = s.bitPixel;
      // The whole 256-entry array is copied, so entries past the table stay zero and an index past
      // the table reads black.
      memcpy(f.palette, s.colors, sizeof f.palette);
    }
    if (!r.Has(1)) {
      res.problems.push_back("load_gif: eof on image data");
      break;
    }
    const int minCodeSize = r.Byte();
    lzw.clear();
    if (!r.SubBlocks(&lzw)) {
      res.problems.push_back("load_gif: eof on image data");
      break;
    }
    // The control block is used up by this image, even if the frame is dropped below.
    const Control ctl = pending;
    pending = Control{};
    if (w == 0 || h == 0) continue;  // no image data: no frame
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (pixels > limits.maxFramePixels || w > limits.maxSide || h > limits.maxSide) {
      res.problems.push_back("load_gif: image too large, frame dropped");
      continue;
    }
    // The raster is prefilled with the transparent index, or 0 without one, so pixels the stream
    // never supplies take that value.
    f.pixels.assign(pixels, static_cast<uint8_t>(ctl.transparent >= 0 ? ctl.transparent : 0));
    const Lzw lr = DecodeLzw(minCodeSize, lzw, f.pixels.data(), pixels, *table);
    // An image whose stream decodes no pixel is dropped without a problem line.
    if (lr == Lzw::kNoData) continue;
    if (lr != Lzw::kOk) {
      res.problems.push_back(lr == Lzw::kBadCodeSize ? "load_gif: bad code size, frame dropped"
                                                     : "load_gif: bad code in image data, frame dropped");
      continue;
    }
    if (f.interlace) Deinterlace(f.pixels, w, h);
    // Cut to the logical screen (a zero screen size does not cut).
    const int right = s.width > 0 && left + w > s.width ? s.width : left + w;
    const int bottom = s.height > 0 && top + h > s.height ? s.height : top + h;
    if (right <= left || bottom <= top) {
      res.problems.push_back("load_gif: frame outside the screen, dropped");
      continue;
    }
    if (right - left != w || bottom - top != h) {
      // Each kept row is copied from the start of its source row. Only the right and bottom parts
      // are ever cut; left and top stay as given.
      std::vector<uint8_t> cut(static_cast<size_t>(right - left) * static_cast<size_t>(bottom - top));
      for (int y = 0; y < bottom - top; ++y)
        memcpy(&cut[static_cast<size_t>(y) * (right - left)], &f.pixels[static_cast<size_t>(y) * w],
               static_cast<size_t>(right - left));
      f.pixels.swap(cut);
    }
    // The check is written as a subtraction so the sum cannot overflow. total never exceeds
    // maxTotalPixels.
    if (f.pixels.size() > limits.maxTotalPixels - total) {
      res.problems.push_back("load_gif: too many pixels, remaining frames dropped");
      break;
    }
    total += f.pixels.size();
    f.left = left;
    f.top = top;
    f.width = right - left;
    f.height = bottom - top;
    f.hasControl = ctl.present;
    f.disposal = ctl.disposal;
    f.userInput = ctl.userInput;
    f.transparentFlag = ctl.transparentFlag;
    f.delay = ctl.delay;
    f.transparentIndex = ctl.transparent;
    if (f.left + f.width > extentW) extentW = f.left + f.width;
    if (f.top + f.height > extentH) extentH = f.top + f.height;
    // Without a sink, the frame is moved into the result and scratch stays empty, so each frame
    // allocates its own buffer.
    if (!sink) {
      res.frames.push_back(std::move(f));
      continue;
    }
    const bool more = sink(context, s, f);
    // The buffer goes back to scratch for the next frame. The sink must already have copied what
    // it keeps.
    f.pixels.swap(scratch);
    // A false return ends decoding; frames already handed over stay with the sink.
    if (!more) break;
  }
  // A zero screen size takes the extent of the frames.
  if (s.width == 0) s.width = extentW;
  if (s.height == 0) s.height = extentH;
  return res;
}

}  // namespace gif
}  // namespace fenestra
