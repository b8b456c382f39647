// GIF frame lists against giflib's DGifSlurp, untrusted streams, the frame
// list functions, and the "playgif" control composing frames on the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/controls/control_fixture.h"
#include "tests/controls/gif_oracle.h"
#include "tests/support/fake_clock.h"
#include "windowing/controls/gif_decoder.h"
#include "windowing/controls/sdl_gif.h"

namespace {

using giftest::FrameSpec;
using giftest::GifSpec;

// Collects the frames by following next pointers from EbGetFirstGIFItem, so the vector has list
// order and is empty when the list has no first frame.
std::vector<PGIFBITMAPELEMENT> Frames(PGIFBITMAP g) {
  std::vector<PGIFBITMAPELEMENT> v;
  for (PGIFBITMAPELEMENT e = EbGetFirstGIFItem(g); e; e = e->next) v.push_back(e);
  return v;
}

// Every frame of the list equals giflib's frame: place, size, control
// data, colour table and every pixel index.
void ExpectSameAsGiflib(const std::vector<uint8_t> &bytes, const std::string &what) {
  SCOPED_TRACE(what);
  // giflib must read the bytes before the loader is judged, so a failed run here points at the
  // test's stream rather than at the loader.
  const giftest::Oracle o = giftest::DecodeWithGiflib(bytes);
  ASSERT_TRUE(o.ok) << "giflib reads the picture";
  PGIFBITMAP g = LoadMutiFrameGifFromMem(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_NE(nullptr, g);
  EXPECT_EQ(o.w, g->screen.Width);
  EXPECT_EQ(o.h, g->screen.Height);
  const std::vector<PGIFBITMAPELEMENT> mine = Frames(g);
  // The counts are asserted before the loop because o.frames[i] is indexed with the loader's frame
  // count.
  ASSERT_EQ(o.frames.size(), mine.size());
  EXPECT_EQ(static_cast<int>(mine.size()), g->count);
  // After loading, current must sit on the first frame, or be null when the list is empty.
  EXPECT_EQ(mine.empty() ? nullptr : mine[0], g->current) << "rewound";
  for (size_t i = 0; i < mine.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const giftest::OracleFrame &of = o.frames[i];
    const PGIFBITMAPELEMENT e = mine[i];
    EXPECT_EQ(i, e->index);
    EXPECT_EQ(of.left, e->left);
    EXPECT_EQ(of.top, e->top);
    EXPECT_EQ(of.w, e->width);
    EXPECT_EQ(of.h, e->height);
    // Control data is held to giflib's values only when giflib found a graphics control extension
    // for this frame.
    if (of.hasControl) {
      EXPECT_EQ(of.gcb.DisposalMode, e->ctrl.disposalMethod);
      EXPECT_EQ(of.gcb.DelayTime, e->ctrl.delayTime);
      EXPECT_EQ(of.gcb.TransparentColor != NO_TRANSPARENT_COLOR, e->ctrl.trsFlag != 0);
      // The index is compared even without transparency, so the loader must then store the same
      // "no colour" value that DecodeWithGiflib puts in before reading the extension.
      EXPECT_EQ(of.gcb.TransparentColor, e->ctrl.trsColorIndex);
    }
    SDL_Surface *s = SDL_GetBitmapSurface(e->Bitmap);
    ASSERT_NE(nullptr, s);
    // An 8-bit paletted surface keeps one table index per byte, which is what lets the bytes be
    // compared with giflib's raster directly.
    ASSERT_EQ(8, s->format->BitsPerPixel);
    ASSERT_EQ(of.w, s->w);
    ASSERT_EQ(of.h, s->h);
    const bool keyed = (s->flags & SDL_SRCCOLORKEY) != 0;
    // The colour key must be set exactly when giflib reports a transparent index; a frame without
    // a control block therefore has to be unkeyed.
    EXPECT_EQ(of.gcb.TransparentColor != NO_TRANSPARENT_COLOR, keyed);
    if (keyed) {
      EXPECT_EQ(static_cast<Uint32>(of.gcb.TransparentColor), s->format->colorkey);
    }
    const SDL_Color *pal = s->format->palette->colors;
    // Only the entries of the table that applies are compared; the rest of the 256-entry palette
    // is checked in PixelValuesPastTheTableReadPaddingAndGiflibAgrees.
    for (size_t c = 0; c < of.table.size(); ++c) {
      ASSERT_EQ(of.table[c].Red, pal[c].r) << "entry " << c;
      ASSERT_EQ(of.table[c].Green, pal[c].g) << "entry " << c;
      ASSERT_EQ(of.table[c].Blue, pal[c].b) << "entry " << c;
    }
    // Every differing pixel is counted, but only the first three are reported one by one, so a
    // wholly wrong frame of 64000 pixels still gives short output.
    int mismatches = 0;
    for (int y = 0; y < of.h; ++y)
      for (int x = 0; x < of.w; ++x) {
        // Rows are addressed through the pitch, since a surface row may hold more bytes than the
        // frame is wide.
        const Uint8 got = static_cast<Uint8 *>(s->pixels)[y * s->pitch + x];
        if (got != of.raster[static_cast<size_t>(y) * of.w + x] && ++mismatches <= 3)
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(got) << " vs giflib "
                        << int(of.raster[static_cast<size_t>(y) * of.w + x]);
      }
    EXPECT_EQ(0, mismatches);
  }
  EbMutiFrameGifClose(g);
}

class GifFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screen setting is put in the environment before SDL_InitDC and removed after
    // SDL_UnInitDC, so each test starts from the same 64x64x32 setup; start-up output on stderr is
    // captured and dropped.
    setenv("PANEL_SCREEN", "64x64x32", 1);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(0, SDL_InitDC());
    ::testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    SDL_UnInitDC();
    unsetenv("PANEL_SCREEN");
  }
  // Temporary directory for tests that need files on disk; FileLoadingAndScreenRecord writes a.gif
  // there.
  paneltest::TempRoot root_;
};

TEST_F(GifFrameTest, EveryCodeSizeMatchesGiflib) {
  // Table sizes 2..256: minimum code sizes 2 to 8.
  for (int bits = 1; bits <= 8; ++bits) {
    // Odd sizes (61 x 47) keep rows from lining up with any power of two, and the seed changes
    // with bits so each table size gets different pixels.
    GifSpec spec;
    spec.w = 61;
    spec.h = 47;
    spec.globalBits = bits;
    FrameSpec f;
    f.w = 61;
    f.h = 47;
    f.seed = static_cast<uint32_t>(bits);
    spec.frames = {f};
    ExpectSameAsGiflib(giftest::EncodeWithGiflib(spec), "bits " + std::to_string(bits));
  }
}

TEST_F(GifFrameTest, InterlacedFramesOfEveryPassLayoutMatchGiflib) {
  // Heights 1..17 cover every combination of the four passes.
  for (int h = 1; h <= 17; ++h) {
    GifSpec spec;
    spec.w = 13;
    spec.h = 17;
    spec.globalBits = 3;
    FrameSpec f;
    f.w = 13;
    f.h = h;
    f.interlace = true;
    // Odd heights get a 32-entry local table and even heights use the 8-entry global one, so
    // interlaced frames are read with both table sources.
    f.localBits = (h % 2) ? 5 : 0;
    f.seed = static_cast<uint32_t>(h);
    spec.frames = {f};
    ExpectSameAsGiflib(giftest::EncodeWithGiflib(spec), "height " + std::to_string(h));
  }
}

TEST_F(GifFrameTest, AnimationWithLocalTablesTransparencyAndDisposalsMatchesGiflib) {
  GifSpec spec;
  spec.w = 40;
  spec.h = 30;
  spec.globalBits = 4;
  // Frame d starts at (3d, 2d) and is 40-4d by 29-2d, so even frame 3 ends at 37 x 29 inside the
  // 40 x 30 screen; odd frames are transparent on index 2, frame 2 has a 64-entry local table and
  // frame 3 is interlaced.
  for (int d = 0; d <= 3; ++d) {
    FrameSpec f;
    f.left = 3 * d;
    f.top = 2 * d;
    f.w = 40 - 3 * d - d;
    f.h = 30 - 2 * d - 1;
    f.disposal = d;
    f.delay = d * 7;
    f.transparent = d % 2 ? 2 : -1;
    f.localBits = d == 2 ? 6 : 0;
    f.interlace = d == 3;
    f.seed = 10u + static_cast<uint32_t>(d);
    spec.frames.push_back(f);
  }
  ExpectSameAsGiflib(giftest::EncodeWithGiflib(spec), "four disposals");
}

TEST_F(GifFrameTest, LargeNoisyFrameNeedingTableClearsMatchesGiflib) {
  // 64000 pixels on a 256-entry table, a third of the rows noise, give the encoder more distinct
  // strings than a 4096-entry code table holds.
  GifSpec spec;
  spec.w = 320;
  spec.h = 200;
  spec.globalBits = 8;
  FrameSpec f;
  f.w = 320;
  f.h = 200;
  f.seed = 3;
  spec.frames = {f};
  ExpectSameAsGiflib(giftest::EncodeWithGiflib(spec), "noise");
}

TEST_F(GifFrameTest, FullCodeTableWithoutClearMatchesGiflib) {
  // 9000 literal codes with no clear: the table fills at 4096 and decoding
  // goes on with 12-bit codes and no new entries.
  FrameSpec f;
  f.w = 100;
  f.h = 90;
  // The screen's global table has 1 << minCode entries, the same bound FramePixels uses, so every
  // literal is a valid index and stays below the clear code.
  for (int minCode : {2, 8}) {
    const std::vector<uint8_t> px = giftest::FramePixels(f, 1 << minCode);
    giftest::RawGif raw;
    raw.Header(100, 90, minCode);
    raw.Descriptor(0, 0, 100, 90);
    // LiteralCodes starts each code at the width the decoder is using: with code size 2 it begins
    // at 3 bits, and the width becomes 4 once the next free entry reaches 8.
    raw.Raster(minCode, giftest::LiteralCodes(minCode, px));
    raw.Trailer();
    ExpectSameAsGiflib(raw.b, "literal stream, code size " + std::to_string(minCode));
  }
}

// Damaged and hostile streams: what survives, and nothing read outside.
struct HostileCase {
  // Label shown through SCOPED_TRACE when a case fails.
  const char *name;
  std::vector<uint8_t> (*build)();
  // With -1 the loader must return null; otherwise it must return a list of exactly this many
  // frames.
  int frames;        // frames kept (-1: no list at all)
  // An empty string skips the check, because the loop looks only at the first character.
  const char *error; // expected on standard error ("" for no check)
};

// An 8 x 8 screen with a 4-entry table and one 2 x 1 frame: clear (4), literals 1 and 2, end (5),
// each 3 bits wide. Most cases append a broken second frame, so an expected count of 1 means the
// good frame is kept while the bad one is dropped.
std::vector<uint8_t> OneGoodFrame(giftest::RawGif &raw) {
  raw.Header(8, 8, 2);
  raw.Descriptor(0, 0, 2, 1);
  raw.Raster(2, {{4, 3}, {1, 3}, {2, 3}, {5, 3}});
  return raw.b;
}

const HostileCase kHostile[] = {
    {"not a GIF", [] { return std::vector<uint8_t>{'P', 'N', 'G', '8', '9', 'a', 0, 0}; }, -1,
     "Err: File is not GIF \n"},
    {"unknown version",
     [] {
       giftest::RawGif raw;
       // The first three bytes still read "GIF", so only the version check can refuse this stream.
       raw.Header(4, 4, 1, "GIF90a");
       raw.Trailer();
       return raw.b;
     },
     -1, "Err:GIF's version is not know \n"},
    {"header cut inside the global table",
     [] {
       giftest::RawGif raw;
       raw.Header(4, 4, 8);
       // The header is 13 bytes and the 256-entry table another 768; keeping 113 bytes ends the
       // stream partway through the table.
       raw.b.resize(13 + 100);
       return raw.b;
     },
     -1, ""},
    {"code beyond the table",
     [] {
       giftest::RawGif raw;
       OneGoodFrame(raw);
       // A second, 4 x 4 frame whose third code (7) is not yet in the table; the first frame must
       // survive.
       raw.Descriptor(0, 0, 4, 4);
       raw.Raster(2, {{4, 3}, {1, 3}, {7, 3}, {5, 3}});  // 7 > next entry 6
       raw.Trailer();
       return raw.b;
     },
     1, "bad code"},
    {"first code after clear is a string",
     [] {
       giftest::RawGif raw;
       raw.Header(8, 8, 2);
       raw.Descriptor(0, 0, 4, 4);
       // Right after a clear no string has been defined, so code 6 has nothing to expand to; a
       // list is still returned, but with no frames.
       raw.Raster(2, {{4, 3}, {6, 3}, {5, 3}});
       raw.Trailer();
       return raw.b;
     },
     0, "bad code"},
    {"code size 12",
     [] {
       giftest::RawGif raw;
       OneGoodFrame(raw);
       raw.Descriptor(0, 0, 4, 4);
       // With code size 12 the clear code is 4096 and codes start 13 bits wide, past the 12-bit
       // limit on LZW codes in GIF.
       raw.Raster(12, {{4096, 13}, {1, 13}, {4097, 13}});
       raw.Trailer();
       return raw.b;
     },
     1, "bad code size"},
    {"frame outside the screen",
     [] {
       giftest::RawGif raw;
       OneGoodFrame(raw);
       // Left 30 on an 8-wide screen puts the whole frame off screen, unlike
       // PartlyOutsideFramesAreCutToTheScreen, where a frame is clipped and kept.
       raw.Descriptor(30, 2, 2, 1);
       raw.Raster(2, {{4, 3}, {1, 3}, {2, 3}, {5, 3}});
       raw.Trailer();
       return raw.b;
     },
     1, "outside"},
    {"frame of 65535 x 65535",
     [] {
       giftest::RawGif raw;
       OneGoodFrame(raw);
       // The size alone gets the frame refused; its data holds only one pixel.
       raw.Descriptor(0, 0, 65535, 65535);
       raw.Raster(2, {{4, 3}, {1, 3}, {5, 3}});
       raw.Trailer();
       return raw.b;
     },
     1, "too large"},
    {"frame of 20000 x 2 (a row too long for a surface)",
     [] {
       giftest::RawGif raw;
       OneGoodFrame(raw);
       // Bytes 6 and 7 are the screen width, low byte first: 0x4E20 is 20000. With the screen this
       // wide the whole load fails, whereas the next case, on the 8-wide screen, drops only the
       // wide image.
       raw.b[6] = 0x20;  // screen 20000 wide
       raw.b[7] = 0x4E;
       raw.Descriptor(0, 0, 20000, 2);
       raw.Raster(2, {{4, 3}, {1, 3}, {5, 3}});
       raw.Trailer();
       return raw.b;
     },
     -1, "too large"},
    {"image of 20000 x 2 on a small screen",
     [] {
       giftest::RawGif raw;
       OneGoodFrame(raw);
       raw.Descriptor(0, 0, 20000, 2);
       raw.Raster(2, {{4, 3}, {1, 3}, {5, 3}});
       raw.Trailer();
       return raw.b;
     },
     1, "too large"},
    {"screen of 65535 x 65535",
     [] {
       giftest::RawGif raw;
       // A screen of this size with no images must give no list; no message is checked.
       raw.Header(65535, 65535, 1);
       raw.Trailer();
       return raw.b;
     },
     -1, ""},
    {"control block without an image",
     [] {
       giftest::RawGif raw;
       OneGoodFrame(raw);
       // A control extension followed by the trailer with no image after it must not add a frame.
       raw.Control(2, 10, -1);
       raw.Trailer();
       return raw.b;
     },
     1, ""},
    {"empty image data",
     [] {
       giftest::RawGif raw;
       OneGoodFrame(raw);
       raw.Control(0, 10, -1);
       raw.Descriptor(0, 0, 3, 3);
       // Code size 2 followed at once by the block terminator: a descriptor with no LZW data at
       // all.
       raw.b.push_back(2);
       raw.b.push_back(0);
       raw.Trailer();
       return raw.b;
     },
     1, ""},
    {"zero-sized image",
     [] {
       giftest::RawGif raw;
       OneGoodFrame(raw);
       // A zero-width image is dropped without failing the load.
       raw.Descriptor(0, 0, 0, 5);
       raw.Raster(2, {{4, 3}, {5, 3}});
       raw.Trailer();
       return raw.b;
     },
     1, ""},
    {"file ends inside image data",
     [] {
       giftest::RawGif raw;
       OneGoodFrame(raw);
       raw.Descriptor(0, 0, 4, 4);
       // A sub-block that claims 40 bytes holds only 3 before the stream ends.
       raw.b.insert(raw.b.end(), {2, 40, 1, 2, 3});
       return raw.b;
     },
     1, "load_gif: eof on image data\n"},
    {"file ends inside an extension",
     [] {
       giftest::RawGif raw;
       OneGoodFrame(raw);
       // A comment extension (0x21 0xFE) whose 20-byte sub-block stops after one byte.
       raw.b.insert(raw.b.end(), {0x21, 0xFE, 20, 'a'});
       return raw.b;
     },
     1, ""},
    {"no trailer",
     [] {
       giftest::RawGif raw;
       // The stream ends after the first frame's block terminator, with no ';' after it.
       return OneGoodFrame(raw);
     },
     1, ""},
};

TEST_F(GifFrameTest, HostileStreamsAreRefusedCleanly) {
  for (const HostileCase &c : kHostile) {
    SCOPED_TRACE(c.name);
    // An exact-size heap copy, so a read past the end is caught by ASan.
    const std::vector<uint8_t> bytes = c.build();
    std::vector<uint8_t> exact(bytes);
    exact.shrink_to_fit();
    ::testing::internal::CaptureStderr();
    // Only the load runs under the capture, so err holds just the loader's messages for this case.
    PGIFBITMAP g = LoadMutiFrameGifFromMem(exact.data(), static_cast<int>(exact.size()));
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (c.frames < 0) {
      EXPECT_EQ(nullptr, g);
    } else {
      ASSERT_NE(nullptr, g);
      EXPECT_EQ(c.frames, g->count);
      EXPECT_EQ(c.frames, static_cast<int>(Frames(g).size()));
    }
    if (*c.error) {
      EXPECT_NE(std::string::npos, err.find(c.error)) << err;
    }
    // Also reached with a null list, which FrameListWalkInsertAndRestorePoint shows the close
    // function accepts.
    EbMutiFrameGifClose(g);
  }
}

TEST_F(GifFrameTest, PixelValuesPastTheTableReadPaddingAndGiflibAgrees) {
  // A two-colour table with code size 8 and values up to 255.
  FrameSpec f;
  f.w = 30;
  f.h = 9;
  // maxIndex 256 lets pixel values reach 255 although the header below gives a 2-entry global
  // table.
  f.maxIndex = 256;
  const std::vector<uint8_t> px = giftest::FramePixels(f, 256);
  giftest::RawGif raw;
  raw.Header(30, 9, 1);
  raw.Descriptor(0, 0, 30, 9);
  raw.Raster(8, giftest::LiteralCodes(8, px));
  raw.Trailer();
  ExpectSameAsGiflib(raw.b, "indices past a 2-entry table");
  PGIFBITMAP g = LoadMutiFrameGifFromMem(raw.b.data(), static_cast<int>(raw.b.size()));
  ASSERT_NE(nullptr, g);
  const SDL_Color *pal = SDL_GetBitmapSurface(g->first->Bitmap)->format->palette->colors;
  // Palette entries past the 2 colours of the stream's table must come out black.
  for (int i = 2; i < 256; ++i) EXPECT_EQ(0, pal[i].r | pal[i].g | pal[i].b) << i;
  EbMutiFrameGifClose(g);
}

TEST_F(GifFrameTest, PartlyOutsideFramesAreCutToTheScreen) {
  GifSpec spec;
  spec.w = 20;
  spec.h = 10;
  spec.globalBits = 4;
  FrameSpec f;
  // Frame (15,6) of 12 x 7 on a 20 x 10 screen: 20 - 15 = 5 columns and 10 - 6 = 4 rows are
  // visible, hence the expected 5 x 4.
  f.left = 15;
  f.top = 6;
  f.w = 12;
  f.h = 7;
  spec.frames = {f};
  const std::vector<uint8_t> bytes = giftest::EncodeWithGiflib(spec);
  const giftest::Oracle o = giftest::DecodeWithGiflib(bytes);
  ASSERT_TRUE(o.ok);
  ::testing::internal::CaptureStderr();
  PGIFBITMAP g = LoadMutiFrameGifFromMem(bytes.data(), static_cast<int>(bytes.size()));
  ::testing::internal::GetCapturedStderr();
  ASSERT_NE(nullptr, g);
  ASSERT_EQ(1, g->count);
  EXPECT_EQ(5, g->first->width);
  EXPECT_EQ(4, g->first->height);
  SDL_Surface *s = SDL_GetBitmapSurface(g->first->Bitmap);
  // Each kept pixel must equal the top-left 5 x 4 part of giflib's raster, read with giflib's row
  // stride of 12.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(o.frames[0].raster[static_cast<size_t>(y) * 12 + x], static_cast<Uint8 *>(s->pixels)[y * s->pitch + x]);
  EbMutiFrameGifClose(g);
}

TEST_F(GifFrameTest, FileLoadingAndScreenRecord) {
  GifSpec spec;
  spec.w = 9;
  spec.h = 7;
  spec.globalBits = 2;
  FrameSpec f;
  f.w = 9;
  f.h = 7;
  f.delay = 25;
  f.transparent = 1;
  // Both frames have delay 25 and transparent index 1, and the loader's screen record is expected
  // to repeat these values.
  spec.frames = {f, f};
  const std::vector<uint8_t> bytes = giftest::EncodeWithGiflib(spec);
  const std::string path = root_.path() + "/a.gif";
  FILE *out = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, out);
  fwrite(bytes.data(), 1, bytes.size(), out);
  fclose(out);
  PGIFBITMAP g = LoadMutiFrameGifFromFile(path.c_str());
  ASSERT_NE(nullptr, g);
  // EncodeWithGiflib asks giflib for the 89a version, so the stored version must be "89a".
  EXPECT_STREQ("89a", g->screen.version);
  EXPECT_TRUE(g->screen.gColorTable);
  // A 2-bit global table has 4 entries, and 4 is what the record's BitPixel must hold here.
  EXPECT_EQ(4, g->screen.BitPixel);
  EXPECT_EQ(25, g->delaytime);
  EXPECT_EQ(25, g->screen.delayTime);
  EXPECT_EQ(1, g->screen.transparent);
  EXPECT_EQ(2, g->count);
  EbMutiFrameGifClose(g);
  // A missing file, a null path and a null buffer each give null rather than a list.
  EXPECT_EQ(nullptr, LoadMutiFrameGifFromFile((root_.path() + "/missing.gif").c_str()));
  EXPECT_EQ(nullptr, LoadMutiFrameGifFromFile(nullptr));
  EXPECT_EQ(nullptr, LoadMutiFrameGifFromMem(nullptr, 10));
}

HSDLBITMAP SolidBitmap(int w, int h) {
  // A 32-bit surface whose pixels are never filled; the list-walk test only needs distinct
  // bitmaps.
  return SDL_CreateBitmapFromSurface(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0));
}

TEST_F(GifFrameTest, FrameListWalkInsertAndRestorePoint) {
  // Each list function is called with null and must return null or 0 or do nothing.
  EXPECT_EQ(nullptr, EbGetFirstGIFItem(nullptr));
  EXPECT_EQ(nullptr, EbGetNextGIFItem(nullptr));
  EXPECT_EQ(nullptr, EbInsertGIFItem(nullptr, nullptr));
  EXPECT_EQ(0u, EbGetCurrentGIFBmp(nullptr));
  EbMutiFrameGifRewind(nullptr);
  EbMutiFrameGifClose(nullptr);

  // A new screen has an empty list, so the count is 0 and there is no current frame.
  PGIFBITMAP g = CreateEmptyGifScreen(50, 40, 32, 0x00FF00);
  ASSERT_NE(nullptr, g);
  EXPECT_EQ(50, g->screen.Width);
  EXPECT_EQ(0, g->count);
  EXPECT_EQ(nullptr, EbGetCurrentGIFItem(g));
  // Disposals 1, 2, 3 appended; then one inserted after frame 0.
  std::vector<PGIFBITMAPELEMENT> made;
  for (int d : {1, 2, 3}) {
    GifElementInfo info{};
    // Index -1 appends at the end; the flags value 0x3 checks that only bit 0 is stored.
    info.index = -1;
    info.flags = 0x3;
    info.Bitmap = SolidBitmap(5, 5);
    info.disposalMethod = d;
    info.delayTime = d;
    made.push_back(EbInsertGIFItem(g, &info));
  }
  EXPECT_EQ(made[0], g->current) << "the first frame becomes current";
  EXPECT_EQ(1, made[0]->flags) << "only flag bit 0 is kept";
  GifElementInfo mid{};
  // Index 0 places the new frame after frame 0, so it becomes frame 1.
  mid.index = 0;
  mid.Bitmap = SolidBitmap(3, 3);
  mid.disposalMethod = 2;
  PGIFBITMAPELEMENT inserted = EbInsertGIFItem(g, &mid);
  GifElementInfo far{};
  // An index past the end appends, and every frame is then renumbered 0 to 4 in list order.
  far.index = 99;
  far.Bitmap = SolidBitmap(3, 3);
  far.disposalMethod = 0;
  PGIFBITMAPELEMENT last = EbInsertGIFItem(g, &far);
  const std::vector<PGIFBITMAPELEMENT> want = {made[0], inserted, made[1], made[2], last};
  EXPECT_EQ(want, Frames(g));
  EXPECT_EQ(5, g->count);
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(i, want[i]->index);

  // EbGetNextGIFItem and EbGetNextGIFBmp each move current one step and return the new frame or
  // its bitmap, so after three calls current is made[2].
  EXPECT_EQ(inserted, EbGetNextGIFItem(g));
  EXPECT_EQ(made[1]->Bitmap, EbGetNextGIFBmp(g));
  EXPECT_EQ(made[2], EbGetNextGIFItem(g));
  // From frame 3 (disposal 3) back: frame 2 (2) and 1 (2) are skipped,
  // frame 0 has disposal 1.
  EXPECT_EQ(made[0], EbGetPrevRestoreGIFItem(g));
  EXPECT_EQ(last, EbGetNextGIFItem(g));
  EXPECT_EQ(last, EbGetPrevRestoreGIFItem(g)) << "disposal 0 restores to itself";
  // At the end of the list the step returns null, and current stays on the last frame.
  EXPECT_EQ(nullptr, EbGetNextGIFItem(g)) << "end of the list";
  EXPECT_EQ(last, EbGetCurrentGIFItem(g));
  // EbSetPrevGIFItem moves current back one frame and returns it; on the first frame it returns
  // null.
  EXPECT_EQ(made[2], EbSetPrevGIFItem(g));
  EbMutiFrameGifRewind(g);
  EXPECT_EQ(made[0], EbGetCurrentGIFItem(g));
  EXPECT_EQ(nullptr, EbSetPrevGIFItem(g));
  EbMutiFrameGifClose(g);
}

}  // namespace

namespace {

// The picture a GIF player shows after each frame, built from giflib's
// frames by the format's rules: transparent pixels keep what is under
// them; disposal 2 clears the frame's area to the background, 3 brings
// back what was there before the frame; a new round starts clear.
class ReferencePlayer {
 public:
  // The reference opens showing frame 0 on a background-coloured canvas; the Oracle is held by
  // reference and must outlive the player.
  ReferencePlayer(const giftest::Oracle &o, int w, int h, SDL_Color bk) : o_(o), w_(w), h_(h), bk_(bk) {
    Clear();
    Draw(0);
  }
  void Next() {
    const giftest::OracleFrame &f = o_.frames[shown_];
    // The shown frame's disposal is applied before the next frame is drawn; disposals 0 and 1
    // leave the canvas as it is.
    if (f.gcb.DisposalMode == 2) Fill(f.left, f.top, f.w, f.h);
    if (f.gcb.DisposalMode == 3) canvas_ = saved_;
    const size_t next = (shown_ + 1) % o_.frames.size();
    // When the player wraps to frame 0 the canvas is cleared, so a new round does not inherit the
    // end of the last one.
    if (next == 0) Clear();
    Draw(next);
  }
  SDL_Color At(int x, int y) const { return canvas_[static_cast<size_t>(y) * w_ + x]; }
  size_t shown() const { return shown_; }

 private:
  void Clear() { canvas_.assign(static_cast<size_t>(w_) * h_, bk_); }
  void Fill(int l, int t, int w, int h) {
    // The cleared area is clipped at the canvas edges.
    for (int y = t; y < t + h && y < h_; ++y)
      for (int x = l; x < l + w && x < w_; ++x) canvas_[static_cast<size_t>(y) * w_ + x] = bk_;
  }
  void Draw(size_t i) {
    shown_ = i;
    const giftest::OracleFrame &f = o_.frames[i];
    // The canvas is saved before a disposal-3 frame draws, so Next can bring back exactly what was
    // under it.
    if (f.gcb.DisposalMode == 3) saved_ = canvas_;
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x) {
        const int v = f.raster[static_cast<size_t>(y) * f.w + x];
        if (v == f.gcb.TransparentColor || f.left + x >= w_ || f.top + y >= h_) continue;
        SDL_Color c{};
        // Indices past the table draw black, matching the zeroed palette entries the loader gives
        // those indices.
        if (v < static_cast<int>(f.table.size())) {
          c.r = f.table[v].Red;
          c.g = f.table[v].Green;
          c.b = f.table[v].Blue;
        }
        canvas_[static_cast<size_t>(f.top + y) * w_ + f.left + x] = c;
      }
  }
  const giftest::Oracle &o_;
  int w_, h_;
  SDL_Color bk_;
  size_t shown_ = 0;
  std::vector<SDL_Color> canvas_, saved_;
};

class PlayGifTest : public ::testing::Test, public controltest::ScreenFixture {
 protected:
  // Each test gets a 32-bit screen through the shared fixture and stops it in TearDown.
  void SetUp() override { StartScreen(32); }
  void TearDown() override { StopScreen(); }

  HSDLWND MakePlayer(const std::vector<uint8_t> &bytes, DWORD style, int x, int y, int w, int h) {
    // The data block is kept in the fixture so the address given to Make stays valid; it points
    // into the caller's bytes, which each test keeps alive.
    data_ = PLAYGIFDATA{SDL_PLAYGIF_MEMORY, static_cast<int>(bytes.size()), reinterpret_cast<const char *>(bytes.data())};
    // Control id 7 is the id whose notifications controltest::CodesFrom(7) reads back.
    return Make("playgif", "", style, 7, x, y, w, h, &data_);
  }
  // The tests expect -1 here when the control has no picture.
  int FrameIndex(HSDLWND p) { return static_cast<int>(SDL_SendMessage(p, SDL_GIFM_GETFRAMEINDEX, 0, 0)); }
  int Mismatches(const ReferencePlayer &ref, int x0, int y0, int w, int h) {
    int bad = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const SDL_Color c = ref.At(x, y);
        // Each reference colour is mapped into the screen's pixel format before it is compared
        // with the screen.
        if (ScreenPixel(x0 + x, y0 + y) != Map(c.r, c.g, c.b)) ++bad;
      }
    return bad;
  }
  PLAYGIFDATA data_{};
};

GifSpec EveryDisposal() {
  GifSpec spec;
  spec.w = 40;
  spec.h = 30;
  spec.globalBits = 3;
  // Delays in hundredths; the 0 on frame 1 checks the player's minimum in
  // DelaysInHundredthsAndZeroDelayPlaysAtTheDefault.
  const int delays[4] = {10, 0, 3, 1};
  for (int d = 0; d <= 3; ++d) {
    FrameSpec f;
    // Frame d sits at (4d, 3d) with size 24 x 18, so frame 3 ends at 36 x 27 on the 40 x 30
    // screen; its transparent index is 1 + d, and frame 2 has a 16-entry local table.
    f.left = 4 * d;
    f.top = 3 * d;
    f.w = 24;
    f.h = 18;
    f.disposal = d;
    f.delay = delays[d];
    f.transparent = 1 + d;
    f.localBits = d == 2 ? 4 : 0;
    f.seed = 20u + static_cast<uint32_t>(d);
    spec.frames.push_back(f);
  }
  // A small last frame shows what "restore to previous" left around it.
  FrameSpec tail;
  // The tail frame has the default control: disposal 0, delay 5 and no transparency.
  tail.left = 2;
  tail.top = 2;
  tail.w = 5;
  tail.h = 4;
  tail.seed = 30;
  spec.frames.push_back(tail);
  return spec;
}

TEST_F(PlayGifTest, EveryFrameOnScreenMatchesAReferenceComposedFromGiflib) {
  paneltest::FakeClock clock;
  const std::vector<uint8_t> bytes = giftest::EncodeWithGiflib(EveryDisposal());
  const giftest::Oracle o = giftest::DecodeWithGiflib(bytes);
  ASSERT_TRUE(o.ok);
  HSDLWND p = MakePlayer(bytes, SDL_GIFS_AUTOPLAY, 30, 20, 40, 30);
  RunUntilIdle();
  ReferencePlayer ref(o, 40, 30, SDL_GetWindowBKColor(p));
  EXPECT_EQ(0, Mismatches(ref, 30, 20, 40, 30)) << "first frame";
  // Two rounds: every disposal method, and the restart after the last.
  for (int step = 1; step <= 11; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    clock.Advance(1000);
    RunUntilIdle();
    ref.Next();
    // Asserted so that a control out of step with the reference ends the loop before pixel
    // mismatches pile up.
    ASSERT_EQ(static_cast<int>(ref.shown()), FrameIndex(p));
    EXPECT_EQ(0, Mismatches(ref, 30, 20, 40, 30));
  }
  // A repaint shows the same composed picture.
  SDL_InvalidateRect(p, nullptr, TRUE);
  RunUntilIdle();
  EXPECT_EQ(0, Mismatches(ref, 30, 20, 40, 30)) << "after a repaint";
}

TEST_F(PlayGifTest, DelaysInHundredthsAndZeroDelayPlaysAtTheDefault) {
  paneltest::FakeClock clock;
  const std::vector<uint8_t> bytes = giftest::EncodeWithGiflib(EveryDisposal());
  HSDLWND p = MakePlayer(bytes, SDL_GIFS_AUTOPLAY, 0, 0, 40, 30);
  RunUntilIdle();
  // The first frame's delay, reported in hundredths.
  EXPECT_EQ(10, SDL_SendMessage(p, SDL_GIFM_GETDELAYTIME, 0, 0));
  // Delays 10, 0, 3, 1 hundredths: shown 100, 100 (minimum), 30, 100 ms.
  const int shownMs[4] = {100, 100, 30, 100};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    ASSERT_EQ(i, FrameIndex(p));
    // Each frame must still be shown 1 ms before its time and be replaced at its time.
    clock.Advance(static_cast<uint64_t>(shownMs[i] - 1));
    RunUntilIdle();
    EXPECT_EQ(i, FrameIndex(p)) << "still shown 1 ms before its time";
    clock.Advance(1);
    RunUntilIdle();
  }
  EXPECT_EQ(4, FrameIndex(p));
  // After the stop, a further second of clock time must not move the control from the tail frame.
  SDL_SendMessage(p, SDL_GIFM_STOP, 0, 0);
  clock.Advance(1000);
  RunUntilIdle();
  EXPECT_EQ(4, FrameIndex(p)) << "stopped";
}

TEST_F(PlayGifTest, FrameCountModePlaysExactlyTheAskedFrames) {
  paneltest::FakeClock clock;
  const std::vector<uint8_t> bytes = giftest::EncodeWithGiflib(EveryDisposal());
  // With the frame-count style, autoplay is expected to wait until SDL_GIFM_PLAYFRAMES asks for
  // frames.
  HSDLWND p = MakePlayer(bytes, SDL_GIFS_AUTOPLAY | SDL_GIFS_FRAMECOUNT, 0, 0, 40, 30);
  RunUntilIdle();
  clock.Advance(1000);
  RunUntilIdle();
  EXPECT_EQ(0, FrameIndex(p)) << "nothing asked yet";
  // lParam 3 asks for three frames: the control must move 1, 2, 3 and then hold on frame 3.
  SDL_SendMessage(p, SDL_GIFM_PLAYFRAMES, 0, 3);
  std::vector<int> seen;
  for (int i = 0; i < 8; ++i) {
    clock.Advance(1000);
    RunUntilIdle();
    seen.push_back(FrameIndex(p));
  }
  EXPECT_EQ((std::vector<int>{1, 2, 3, 3, 3, 3, 3, 3}), seen);
}

TEST_F(PlayGifTest, TapStepsOneFrameAndNotifies) {
  GifSpec spec;
  spec.w = 10;
  spec.h = 10;
  FrameSpec f;
  f.w = 10;
  f.h = 10;
  spec.frames = {f, f};
  const std::vector<uint8_t> bytes = giftest::EncodeWithGiflib(spec);
  // Two identical frames, so each tap steps forward and the third tap wraps to frame 0 and then to
  // 1.
  HSDLWND p = MakePlayer(bytes, SDL_GIFS_TAPSTEP, 0, 0, 10, 10);
  RunUntilIdle();
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    SDL_SendMessage(p, SDL_MSG_MOUSE_LCLICK, controltest::Pos(5, 5), 0);
    seen.push_back(FrameIndex(p));
  }
  EXPECT_EQ((std::vector<int>{1, 0, 1}), seen);
  // Every tap must send SDL_GIFN_TAPPED to control 7, and the control must not ask for keys.
  EXPECT_EQ((std::vector<int>{SDL_GIFN_TAPPED, SDL_GIFN_TAPPED, SDL_GIFN_TAPPED}), controltest::CodesFrom(7));
  EXPECT_EQ(0, SDL_SendMessage(p, SDL_MSG_WANTKEY, 0, 0));
}

TEST_F(PlayGifTest, FocusPlayRunsOnlyWhileFocused) {
  paneltest::FakeClock clock;
  const std::vector<uint8_t> bytes = giftest::EncodeWithGiflib(EveryDisposal());
  HSDLWND p = MakePlayer(bytes, SDL_GIFS_FOCUSPLAY, 0, 0, 40, 30);
  RunUntilIdle();
  clock.Advance(1000);
  RunUntilIdle();
  EXPECT_EQ(0, FrameIndex(p)) << "not focused";
  // Focus arrives as a message; play is expected to run only between it and SDL_MSG_KILLFOCUS, and
  // each change is notified.
  SDL_SendMessage(p, SDL_MSG_SETFOCUS, 0, 0);
  RunUntilIdle();
  clock.Advance(1000);
  RunUntilIdle();
  EXPECT_EQ(1, FrameIndex(p));
  SDL_SendMessage(p, SDL_MSG_KILLFOCUS, 0, 0);
  clock.Advance(1000);
  RunUntilIdle();
  EXPECT_EQ(1, FrameIndex(p)) << "stopped by the focus loss";
  EXPECT_EQ((std::vector<int>{SDL_GIFN_SETFOCUS, SDL_GIFN_KILLFOCUS}), controltest::CodesFrom(7));
}

TEST_F(PlayGifTest, DataThatIsNotAGifGivesAQuietControl) {
  paneltest::FakeClock clock;
  // A valid signature followed by a single byte: too short for a screen descriptor.
  const std::vector<uint8_t> junk = {'G', 'I', 'F', '8', '9', 'a', 1};
  ::testing::internal::CaptureStderr();
  HSDLWND p = MakePlayer(junk, SDL_GIFS_AUTOPLAY, 0, 0, 20, 20);
  RunUntilIdle();
  SDL_SendMessage(p, SDL_GIFM_START, 0, 0);
  clock.Advance(1000);
  RunUntilIdle();
  ::testing::internal::GetCapturedStderr();
  // Neither autoplay nor SDL_GIFM_START may play when no picture loaded.
  EXPECT_EQ(-1, FrameIndex(p));
  // Loading a good picture later plays it.
  const std::vector<uint8_t> bytes = giftest::EncodeWithGiflib(EveryDisposal());
  PLAYGIFDATA d{SDL_PLAYGIF_MEMORY, static_cast<int>(bytes.size()), reinterpret_cast<const char *>(bytes.data())};
  // SDL_GIFM_LOAD returns 0 on success, starts at frame 0, and the autoplay style from creation
  // still applies.
  EXPECT_EQ(0, SDL_SendMessage(p, SDL_GIFM_LOAD, 0, reinterpret_cast<SDL_LPARAM>(&d)));
  RunUntilIdle();
  EXPECT_EQ(0, FrameIndex(p));
  clock.Advance(1000);
  RunUntilIdle();
  EXPECT_EQ(1, FrameIndex(p));
}

}  // namespace

namespace {

HSDLBITMAP Solid(int w, int h, Uint8 r, Uint8 g, Uint8 b) {
  SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
  return SDL_CreateBitmapFromSurface(s);
}

TEST_F(PlayGifTest, InsertedFramesAreStretchedIntoTheirRectangles) {
  // A null data block creates the control with no picture, so frames can only come from
  // SDL_GIFM_INSERTFRAME.
  PLAYGIFDATA empty{0, 0, nullptr};
  HSDLWND p = Make("playgif", "", SDL_GIFS_TAPSTEP, 7, 50, 50, 40, 40, &empty);
  EXPECT_EQ(-1, FrameIndex(p));
  GifElementInfo a{};
  a.index = -1;
  a.Bitmap = Solid(10, 10, 255, 0, 0);
  // Frame a's 10 x 10 bitmap is given a 20 x 20 rectangle at (0,0), which covers screen 50 to 69.
  a.width = a.height = 20;
  GifElementInfo b{};
  b.index = -1;
  b.Bitmap = Solid(5, 5, 0, 0, 255);
  b.left = b.top = 10;
  // Frame b's 5 x 5 bitmap is stretched over 30 x 30 from (10,10), which covers screen 60 to 89,
  // and disposal 2 clears that area when frame b is left.
  b.width = b.height = 30;
  b.disposalMethod = 2;
  ASSERT_NE(0, SDL_SendMessage(p, SDL_GIFM_INSERTFRAME, 0, reinterpret_cast<SDL_LPARAM>(&a)));
  ASSERT_NE(0, SDL_SendMessage(p, SDL_GIFM_INSERTFRAME, 0, reinterpret_cast<SDL_LPARAM>(&b)));
  SDL_InvalidateRect(p, nullptr, TRUE);
  RunUntilIdle();
  const SDL_Color bk = SDL_GetWindowBKColor(p);
  const Uint32 red = Map(255, 0, 0), blue = Map(0, 0, 255), back = Map(bk.r, bk.g, bk.b);
  EXPECT_EQ(red, ScreenPixel(50, 50));
  EXPECT_EQ(red, ScreenPixel(69, 69)) << "10 x 10 stretched to 20 x 20";
  EXPECT_EQ(back, ScreenPixel(70, 70));
  SDL_SendMessage(p, SDL_MSG_MOUSE_LCLICK, controltest::Pos(60, 60), 0);
  EXPECT_EQ(1, FrameIndex(p));
  EXPECT_EQ(red, ScreenPixel(55, 55)) << "kept under the second frame";
  EXPECT_EQ(blue, ScreenPixel(60, 60));
  EXPECT_EQ(blue, ScreenPixel(89, 89)) << "5 x 5 stretched to 30 x 30";
  SDL_SendMessage(p, SDL_MSG_MOUSE_LCLICK, controltest::Pos(60, 60), 0);
  EXPECT_EQ(0, FrameIndex(p));
  // Back on frame 0, the part of frame b outside red's area shows background, and the red frame is
  // drawn again.
  EXPECT_EQ(back, ScreenPixel(85, 85)) << "the second frame disposed to the background";
  EXPECT_EQ(red, ScreenPixel(60, 60));
}

TEST_F(PlayGifTest, KeptBackgroundShowsThroughTransparentPixels) {
  // Something drawn under where the control comes.
  RunUntilIdle();
  SDL_Rect under{90, 90, 40, 40};
  // The fill is drawn before the control exists, so only a kept background can show it through
  // transparent pixels.
  SDL_FillRect(SDL_GetScreenSurface(), &under, Map(10, 200, 30));
  GifSpec spec;
  spec.w = 20;
  spec.h = 20;
  spec.globalBits = 1;
  FrameSpec f;
  f.w = 20;
  f.h = 20;
  f.transparent = 0;
  spec.frames = {f};
  const std::vector<uint8_t> bytes = giftest::EncodeWithGiflib(spec);
  const giftest::Oracle o = giftest::DecodeWithGiflib(bytes);
  ASSERT_TRUE(o.ok);
  HSDLWND p = MakePlayer(bytes, SDL_GIFS_KEEPBACKGROUND, 100, 100, 20, 20);
  RunUntilIdle();
  // 95,95 lies outside the control, which shows the fill itself is still on the screen.
  ASSERT_EQ(Map(10, 200, 30), ScreenPixel(95, 95));
  int through = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const int v = o.frames[0].raster[static_cast<size_t>(y) * 20 + x];
      const GifColorType &c = o.frames[0].table[static_cast<size_t>(v)];
      // Transparent index 0 must show the green fill, and every other index must show its table
      // colour.
      const Uint32 want = v == 0 ? Map(10, 200, 30) : Map(c.Red, c.Green, c.Blue);
      EXPECT_EQ(want, ScreenPixel(100 + x, 100 + y)) << x << "," << y;
      through += v == 0;
    }
  EXPECT_GT(through, 0);
  EXPECT_NE(0u, static_cast<PLAYGIFCTRLDATA *>(SDL_GetWindowAdditionalData2(p))->bkimage) << "background kept";
}

}  // namespace

namespace {

TEST_F(PlayGifTest, CallerDisposalsRestoreTheBackgroundAndTheFirstFrame) {
  PLAYGIFDATA empty{0, 0, nullptr};
  HSDLWND p = Make("playgif", "", SDL_GIFS_TAPSTEP, 7, 0, 0, 30, 30, &empty);
  struct Item {
    int x, y, size, disposal;
    Uint8 r, g, b;
  };
  // Red covers the window with disposal 0; blue at (10,10) uses disposal 5; green at (0,0) uses
  // disposal 4; white at (25,25) uses disposal 0.
  const Item items[] = {{0, 0, 30, 0, 255, 0, 0}, {10, 10, 10, 5, 0, 0, 255}, {0, 0, 5, 4, 0, 255, 0},
                        {25, 25, 5, 0, 255, 255, 255}};
  for (const Item &it : items) {
    GifElementInfo info{};
    info.index = -1;
    info.Bitmap = Solid(it.size, it.size, it.r, it.g, it.b);
    info.left = it.x;
    info.top = it.y;
    info.disposalMethod = it.disposal;
    ASSERT_NE(0, SDL_SendMessage(p, SDL_GIFM_INSERTFRAME, 0, reinterpret_cast<SDL_LPARAM>(&info)));
  }
  SDL_InvalidateRect(p, nullptr, TRUE);
  RunUntilIdle();
  const SDL_Color bk = SDL_GetWindowBKColor(p);
  const Uint32 red = Map(255, 0, 0), blue = Map(0, 0, 255), green = Map(0, 255, 0), white = Map(255, 255, 255),
               back = Map(bk.r, bk.g, bk.b);
  auto tap = [&] { SDL_SendMessage(p, SDL_MSG_MOUSE_LCLICK, controltest::Pos(5, 5), 0); };
  tap();
  // The first tap shows blue over the red first frame.
  EXPECT_EQ(blue, ScreenPixel(15, 15));
  EXPECT_EQ(red, ScreenPixel(2, 2));
  tap();  // disposal 5: background under the frame, then the first frame
  EXPECT_EQ(red, ScreenPixel(15, 15));
  EXPECT_EQ(green, ScreenPixel(2, 2));
  tap();  // disposal 4: the whole background
  EXPECT_EQ(back, ScreenPixel(2, 2));
  // After disposal 4 the first frame is not drawn again, so the area blue covered also shows
  // background.
  EXPECT_EQ(back, ScreenPixel(15, 15));
  EXPECT_EQ(white, ScreenPixel(27, 27));
}

}  // namespace
