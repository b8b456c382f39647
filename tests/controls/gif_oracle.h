// GIF test material: pictures written with giflib's encoder or byte by byte
// (for streams an encoder would never produce), and giflib's DGifSlurp as
// the independent decoder the frame lists are compared with.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace giftest {

struct FrameSpec {
  int left = 0, top = 0, w = 8, h = 8;
  bool interlace = false;
  int localBits = 0;  // 0: no local table
  bool control = true;
  int disposal = 0;
  int delay = 5;
  int transparent = -1;
  uint32_t seed = 1;
  int maxIndex = 0;  // pixel values below this (0: the table size)
};

struct GifSpec {
  int w = 16, h = 16;
  int globalBits = 2;  // 0: no global table
  std::vector<FrameSpec> frames;
};

// Table entry i of a table with seed s (bits).
inline GifColorType TableColor(int bits, int i, bool local) {
  GifColorType c;
  c.Red = static_cast<GifByteType>(i * 37 + bits * 11 + (local ? 101 : 0));
  c.Green = static_cast<GifByteType>(i * 91 + 7 + (local ? 13 : 0));
  c.Blue = static_cast<GifByteType>(i * 53 + 200 - bits);
  return c;
}

inline ColorMapObject *MakeTable(int bits, bool local) {
  std::vector<GifColorType> colors(1u << bits);
  for (int i = 0; i < (1 << bits); ++i) colors[i] = TableColor(bits, i, local);
  return GifMakeMapObject(1 << bits, colors.data());
}

// Row-order pixels of a frame: runs and noise mixed, so the LZW table
// gets both long strings and fresh entries.
inline std::vector<uint8_t> FramePixels(const FrameSpec &f, int tableSize) {
  const int limit = f.maxIndex > 0 ? f.maxIndex : tableSize;
  std::vector<uint8_t> px(static_cast<size_t>(f.w) * f.h);
  uint32_t s = f.seed * 2654435761u + 1;
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x) {
      s = s * 1103515245u + 12345u;
      const bool noise = ((y + static_cast<int>(f.seed)) % 3) == 0;
      const int v = noise ? static_cast<int>((s >> 16) % static_cast<uint32_t>(limit)) : (x / 5 + y) % limit;
      px[static_cast<size_t>(y) * f.w + x] = static_cast<uint8_t>(v);
    }
  return px;
}

inline int WriteToVector(GifFileType *gif, const GifByteType *data, int n) {
  auto *out = static_cast<std::vector<uint8_t> *>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

// giflib's encoder keeps a copy of an image's local table that neither the
// next image without one nor closing frees.
inline void ReleaseImageTable(GifFileType *gif) {
  if (gif->Image.ColorMap) GifFreeMapObject(gif->Image.ColorMap);
  gif->Image.ColorMap = nullptr;
}

// The picture encoded by giflib (interlaced frames get their rows in pass
// order, as the format wants them).
inline std::vector<uint8_t> EncodeWithGiflib(const GifSpec &spec) {
  std::vector<uint8_t> out;
  int err = 0;
  GifFileType *gif = EGifOpen(&out, WriteToVector, &err);
  if (!gif) return out;
  EGifSetGifVersion(gif, true);
  ColorMapObject *global = spec.globalBits ? MakeTable(spec.globalBits, false) : nullptr;
  EGifPutScreenDesc(gif, spec.w, spec.h, 8, 0, global);
  for (const FrameSpec &f : spec.frames) {
    if (f.control) {
      GraphicsControlBlock gcb{};
      gcb.DisposalMode = f.disposal;
      gcb.UserInputFlag = false;
      gcb.DelayTime = f.delay;
      gcb.TransparentColor = f.transparent;
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    ColorMapObject *local = f.localBits ? MakeTable(f.localBits, true) : nullptr;
    ReleaseImageTable(gif);
    EGifPutImageDesc(gif, f.left, f.top, f.w, f.h, f.interlace, local);
    const int table = f.localBits ? (1 << f.localBits) : (1 << spec.globalBits);
    std::vector<uint8_t> px = FramePixels(f, table);
    if (f.interlace) {
      static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
      for (int p = 0; p < 4; ++p)
        for (int y = kStart[p]; y < f.h; y += kStep[p]) EGifPutLine(gif, &px[static_cast<size_t>(y) * f.w], f.w);
    } else {
      EGifPutLine(gif, px.data(), f.w * f.h);
    }
    if (local) GifFreeMapObject(local);
  }
  ReleaseImageTable(gif);
  EGifCloseFile(gif, &err);
  if (global) GifFreeMapObject(global);
  return out;
}

struct Source {
  const std::vector<uint8_t> *bytes;
  size_t pos;
};

inline int ReadFromVector(GifFileType *gif, GifByteType *to, int n) {
  auto *src = static_cast<Source *>(gif->UserData);
  const size_t left = src->bytes->size() - src->pos;
  const size_t k = static_cast<size_t>(n) < left ? static_cast<size_t>(n) : left;
  memcpy(to, src->bytes->data() + src->pos, k);
  src->pos += k;
  return static_cast<int>(k);
}

struct OracleFrame {
  int left, top, w, h;
  std::vector<GifColorType> table;  // the table that applies
  std::vector<uint8_t> raster;      // row order
  bool hasControl;
  GraphicsControlBlock gcb;
};

struct Oracle {
  bool ok = false;
  int w = 0, h = 0;
  std::vector<OracleFrame> frames;
};

inline Oracle DecodeWithGiflib(const std::vector<uint8_t> &bytes) {
  Oracle o;
  Source src{&bytes, 0};
  int err = 0;
  GifFileType *gif = DGifOpen(&src, ReadFromVector, &err);
  if (!gif) return o;
  if (DGifSlurp(gif) == GIF_OK) {
    o.ok = true;
    o.w = gif->SWidth;
    o.h = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage &si = gif->SavedImages[i];
      OracleFrame f;
      f.left = si.ImageDesc.Left;
      f.top = si.ImageDesc.Top;
      f.w = si.ImageDesc.Width;
      f.h = si.ImageDesc.Height;
      const ColorMapObject *map = si.ImageDesc.ColorMap ? si.ImageDesc.ColorMap : gif->SColorMap;
      if (map) f.table.assign(map->Colors, map->Colors + map->ColorCount);
      f.raster.assign(si.RasterBits, si.RasterBits + static_cast<size_t>(f.w) * f.h);
      f.gcb = GraphicsControlBlock{};
      f.gcb.TransparentColor = NO_TRANSPARENT_COLOR;
      f.hasControl = DGifSavedExtensionToGCB(gif, i, &f.gcb) == GIF_OK;
      o.frames.push_back(std::move(f));
    }
  }
  DGifCloseFile(gif, &err);
  return o;
}

// Byte-level writer for streams no encoder makes.
struct RawGif {
  std::vector<uint8_t> b;
  void Header(int w, int h, int globalBits, const char *version = "GIF89a") {
    b.insert(b.end(), version, version + 6);
    Word(w);
    Word(h);
    b.push_back(static_cast<uint8_t>(globalBits ? (0x80 | 0x70 | (globalBits - 1)) : 0x70));
    b.push_back(0);
    b.push_back(0);
    for (int i = 0; globalBits && i < (1 << globalBits); ++i) {
      const GifColorType c = TableColor(globalBits, i, false);
      b.insert(b.end(), {c.Red, c.Green, c.Blue});
    }
  }
  void Word(int v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  void Control(int disposal, int delay, int transparent) {
    b.insert(b.end(), {0x21, 0xF9, 4, static_cast<uint8_t>((disposal << 2) | (transparent >= 0 ? 1 : 0))});
    Word(delay);
    b.push_back(static_cast<uint8_t>(transparent >= 0 ? transparent : 0));
    b.push_back(0);
  }
  void Descriptor(int l, int t, int w, int h, int flags = 0) {
    b.push_back(',');
    Word(l);
    Word(t);
    Word(w);
    Word(h);
    b.push_back(static_cast<uint8_t>(flags));
  }
  // Codes packed least significant bit first, each with its own width, as
  // sub-blocks of at most 255 bytes.
  void Raster(int minCodeSize, const std::vector<std::pair<int, int>> &codes) {
    b.push_back(static_cast<uint8_t>(minCodeSize));
    std::vector<uint8_t> data;
    uint32_t acc = 0;
    int n = 0;
    for (const auto &cw : codes) {
      acc |= static_cast<uint32_t>(cw.first) << n;
      n += cw.second;
      while (n >= 8) {
        data.push_back(static_cast<uint8_t>(acc));
        acc >>= 8;
        n -= 8;
      }
    }
    if (n > 0) data.push_back(static_cast<uint8_t>(acc));
    for (size_t i = 0; i < data.size(); i += 255) {
      const size_t k = data.size() - i < 255 ? data.size() - i : 255;
      b.push_back(static_cast<uint8_t>(k));
      b.insert(b.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + k));
    }
    b.push_back(0);
  }
  void Trailer() { b.push_back(';'); }
};

// Codes that send every pixel as a literal and never clear, so the table
// fills to 4096 entries and stays full: the widths follow the decoder.
inline std::vector<std::pair<int, int>> LiteralCodes(int minCodeSize, const std::vector<uint8_t> &px) {
  std::vector<std::pair<int, int>> codes;
  const int clear = 1 << minCodeSize;
  int width = minCodeSize + 1, next = clear + 2;
  codes.push_back({clear, width});
  bool first = true;
  for (uint8_t v : px) {
    codes.push_back({v, width});
    if (!first && next < 4096) {
      ++next;
      if (next == (1 << width) && width < 12) ++width;
    }
    first = false;
  }
  codes.push_back({clear + 1, width});
  return codes;
}

}  // namespace giftest
