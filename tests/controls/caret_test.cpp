// The caret, checked pixel by pixel on the drawing surface at 16 and 32 bpp:
//   1. show / hide / blink / move restore exactly what was under the caret;
//      the shown image is background XOR caret image;
//   2. a caret that would leave the surface is refused and stays put;
//   3. without a caret image a two-column bar is drawn (inverted pixels);
//   4. a blink reaches the video surface through the loop even when no
//      window has anything to paint.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_root.h"
#include "windowing/sdl_caret.h"
#include "windowing/sdl_window.h"

namespace {

// Reads one raw pixel: the row starts pitch bytes per line into the buffer, then the value is read
// as 16 bits when the format has two bytes per pixel and as 32 bits otherwise, which covers the
// two depths the suite runs at.
Uint32 Pixel(SDL_Surface *s, int x, int y) {
  const Uint8 *row = static_cast<Uint8 *>(s->pixels) + y * s->pitch;
  return s->format->BytesPerPixel == 2 ? reinterpret_cast<const Uint16 *>(row)[x]
                                       : reinterpret_cast<const Uint32 *>(row)[x];
}

// Every pixel of the surface, to compare whole frames.
std::vector<Uint32> Snapshot(SDL_Surface *s) {
  // Pixels are stored row by row, so pixel (x, y) is at index y * w + x; the tests index it as y *
  // 160 + x, which holds only for the 160-wide screen set up below.
  std::vector<Uint32> v;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) v.push_back(Pixel(s, x, y));
  return v;
}

// Each test runs once per depth in the parameter list; SetUp writes the depth into PANEL_SCREEN
// before SDL_InitDC, so a parameter of 16 gives the string "160x120x16".
class CaretTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    setenv("PANEL_SCREEN", (std::string("160x120x") + std::to_string(GetParam())).c_str(), 1);
    ::testing::internal::CaptureStderr();
    // The init's stderr is captured and thrown away, which keeps its messages out of the test
    // output.
    ASSERT_EQ(0, SDL_InitDC());
    ::testing::internal::GetCapturedStderr();
    SDL_Rect rc{0, 0, 160, 120};
    host_ = SDL_CreateMainWindow("host", SDL_DefaultMainProc, SDL_WS_VISIBLE, 0, &rc, nullptr);
    ASSERT_NE(0u, host_);
    RunUntilIdle();  // first paint and frame transfer
    screen_ = SDL_GetScreenSurface();
    // Stops the test if the screen did not come up at the requested depth, because every expected
    // value below is compared in the screen's own pixel format.
    ASSERT_EQ(GetParam(), screen_->format->BitsPerPixel);
    // A background where every pixel differs from its neighbours.
    for (int y = 0; y < screen_->h; ++y)
      for (int x = 0; x < screen_->w; ++x) {
        // Channel values wrap at 256 through the casts, so pixel (40, 60) gets (280 mod 256 = 24,
        // 300 mod 256 = 44, 100); the fill runs after the first paint, so the snapshots start from
        // this pattern.
        SDL_Rect p{static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
        SDL_FillRect(screen_, &p,
                     SDL_MapRGB(screen_->format, static_cast<Uint8>(x * 7), static_cast<Uint8>(y * 5),
                                static_cast<Uint8>(x + y)));
      }
  }
  void TearDown() override {
    // Undoes SetUp in reverse order and unsets PANEL_SCREEN, so the next parameter starts from its
    // own setting.
    if (host_) SDL_DestoryWindow(host_);
    CheckDestoryList();
    SDL_UnInitDC();
    unsetenv("PANEL_SCREEN");
  }
  void RunUntilIdle() {
    SDL_MSG msg{};
    // Stops when SDL_GetMessage returns zero or less, or after 1000 messages, so a loop that keeps
    // posting cannot hang the test.
    for (int i = 0; i < 1000 && SDL_GetMessage(host_, &msg) > 0; ++i) {
      SDL_TranslateMessage(&msg);
      SDL_DisptachMessage(&msg);
    }
  }
  // A w x h caret image file in one colour.
  std::string WriteImage(int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    // A 24-bit surface with explicit red, green and blue masks, filled with the one colour and
    // saved as a BMP.
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
    // Creates the file through the temp root and takes its full path from At; SDL_SaveBMP then
    // writes the image to that path.
    root_.WriteFile("/caret.bmp", "");
    const std::string path = root_.At("/caret.bmp");
    SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
  }
  paneltest::TempRoot root_;
  // Zero means there is no window, and TearDown destroys only a non-zero handle.
  HSDLWND host_ = 0;
  SDL_Surface *screen_ = nullptr;
};

TEST_P(CaretTest, ShowHideBlinkMoveRestoreTheBackground) {
  const std::string file = WriteImage(3, 5, 0, 255, 0);  // stretched to 6 x 10
  HSDLCARET caret = SDL_CreateCaret(host_, file.c_str(), 6, 10);
  ASSERT_NE(0u, caret);
  const std::vector<Uint32> before = Snapshot(screen_);
  const Uint32 green = SDL_MapRGB(screen_->format, 0, 255, 0);

  // SetCaretPosition returns 1 on success; a new caret starts hidden, so nothing on the screen may
  // change yet.
  ASSERT_EQ(1, SDL_SetCaretPosition(caret, 20, 30));
  EXPECT_EQ(before, Snapshot(screen_)) << "placing a hidden caret draws nothing";
  EXPECT_EQ(1, SDL_ShowCaret(caret));
  EXPECT_EQ(0, SDL_ShowCaret(caret)) << "already shown";
  // The position is the caret's top-left corner: the 6 columns 20..25 and the 10 rows 30..39 show
  // background XOR green, while the row above and the column to the right stay unchanged.
  for (int y = 30; y < 40; ++y)
    for (int x = 20; x < 26; ++x)
      ASSERT_EQ(before[y * 160 + x] ^ green, Pixel(screen_, x, y)) << x << "," << y;
  EXPECT_EQ(before[29 * 160 + 20], Pixel(screen_, 20, 29));
  EXPECT_EQ(before[30 * 160 + 26], Pixel(screen_, 26, 30));
  const std::vector<Uint32> shown = Snapshot(screen_);
  // Changing the hot spot returns -1 while the caret is shown, and 0 once it is hidden, as checked
  // further down.
  EXPECT_EQ(-1, SDL_SetCaretHotXY(caret, 1, 1)) << "refused while visible";

  // Each blink toggles the caret: the first restores the background exactly and the second draws
  // the caret again.
  EXPECT_EQ(1, SDL_BlinkCaret(caret));
  EXPECT_EQ(before, Snapshot(screen_)) << "blink off";
  EXPECT_EQ(1, SDL_BlinkCaret(caret));
  EXPECT_EQ(shown, Snapshot(screen_)) << "two blinks leave it as before the first";

  // The new area 23..28 x 33..42 overlaps the old one in 23..25 x 33..39; those pixels must be
  // XORed only once, so the old image has to come off before the new one is drawn.
  ASSERT_EQ(1, SDL_SetCaretPosition(caret, 23, 33));  // overlapping move
  EXPECT_EQ(1, SDL_SetCaretPosition(caret, 23, 33)) << "unchanged";
  for (int y = 33; y < 43; ++y)
    for (int x = 23; x < 29; ++x) ASSERT_EQ(before[y * 160 + x] ^ green, Pixel(screen_, x, y));
  EXPECT_EQ(before[30 * 160 + 20], Pixel(screen_, 20, 30)) << "old place restored";

  // Each refused move returns 0: 155 + 6 = 161 is past the 160 width, x = -1 is left of the
  // surface, and 111 + 10 = 121 is past the 120 height.
  EXPECT_EQ(0, SDL_SetCaretPosition(caret, 155, 33)) << "right edge beyond the surface";
  EXPECT_EQ(0, SDL_SetCaretPosition(caret, -1, 33));
  EXPECT_EQ(0, SDL_SetCaretPosition(caret, 10, 111));
  EXPECT_EQ(before[33 * 160 + 23] ^ green, Pixel(screen_, 23, 33)) << "refused moves leave it";
  // 154 + 6 = 160 and 110 + 10 = 120 end exactly on the surface edges, which still fits.
  EXPECT_EQ(1, SDL_SetCaretPosition(caret, 154, 110)) << "exactly at the corner fits";

  EXPECT_EQ(1, SDL_HideCaret(caret));
  EXPECT_EQ(0, SDL_HideCaret(caret)) << "already hidden";
  EXPECT_EQ(0, SDL_BlinkCaret(caret)) << "a hidden caret does not blink";
  EXPECT_EQ(before, Snapshot(screen_));
  // With hot spot (2, 3), the position (12, 13) puts the top-left corner at (10, 10).
  EXPECT_EQ(0, SDL_SetCaretHotXY(caret, 2, 3));
  ASSERT_EQ(1, SDL_SetCaretPosition(caret, 12, 13));
  EXPECT_EQ(1, SDL_ShowCaret(caret));
  EXPECT_EQ(before[10 * 160 + 10] ^ green, Pixel(screen_, 10, 10)) << "hot spot subtracted";
  // The hot spot (2, 3) still applies, so the 4 x 20 caret covers 40..43 x 40..59: (43, 59) is its
  // last pixel and (44, 40) lies just to its right.
  EXPECT_EQ(1, SDL_SetCaretPositionEx(caret, 42, 43, 4, 20));
  EXPECT_EQ(before[59 * 160 + 43] ^ green, Pixel(screen_, 43, 59)) << "resized";
  EXPECT_EQ(before[40 * 160 + 44], Pixel(screen_, 44, 40));
  SDL_HideCaret(caret);
  EXPECT_EQ(before, Snapshot(screen_));
  SDL_DestoryCaret(caret);
}

// With the last SDL_CreateCaretEx argument set to 1, the shown pixels equal the caret colour
// itself instead of background XOR colour, and a blink is refused with 0.
TEST_P(CaretTest, OpaqueCaretDoesNotBlink) {
  const std::string file = WriteImage(4, 8, 255, 0, 0);
  HSDLCARET caret = SDL_CreateCaretEx(host_, file.c_str(), 4, 8, 1);
  ASSERT_NE(0u, caret);
  const std::vector<Uint32> before = Snapshot(screen_);
  SDL_SetCaretPosition(caret, 50, 50);
  EXPECT_EQ(1, SDL_ShowCaret(caret));
  // (53, 57) is the last pixel of the 4 x 8 caret placed at (50, 50).
  EXPECT_EQ(SDL_MapRGB(screen_->format, 255, 0, 0), Pixel(screen_, 53, 57));
  EXPECT_EQ(0, SDL_BlinkCaret(caret));
  // With an enlarge of 3, the red reaches (47, 47), three pixels up and to the left of the caret's
  // corner.
  EXPECT_EQ(0, SDL_SetCaretEnlarge(caret, 50, 50, 4, 8, 3));
  EXPECT_EQ(SDL_MapRGB(screen_->format, 255, 0, 0), Pixel(screen_, 47, 47)) << "enlarged over the area";
  SDL_HideCaret(caret);
  EXPECT_EQ(before, Snapshot(screen_)) << "hiding removes the caret and the enlarge effect";
  SDL_DestoryCaret(caret);
}

TEST_P(CaretTest, MissingImageGivesADrawnBar) {
  // All bits are set for the pixel width, so XOR with this value inverts a pixel at either depth.
  const Uint32 ones = GetParam() == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  // A null name and a path that does not exist must both fall back to the drawn bar.
  for (const char *file : {static_cast<const char *>(nullptr), "/no/such/caret.bmp"}) {
    HSDLCARET caret = SDL_CreateCaret(host_, file, 6, 12);
    ASSERT_NE(0u, caret);
    const std::vector<Uint32> before = Snapshot(screen_);
    SDL_SetCaretPosition(caret, 70, 40);
    SDL_ShowCaret(caret);
    for (int y = 40; y < 52; ++y) {
      // The bar is two columns wide whatever width was asked for: columns 70 and 71 are inverted
      // over the 12 rows 40..51, and column 72 keeps its old value.
      EXPECT_EQ(before[y * 160 + 70] ^ ones, Pixel(screen_, 70, y));
      EXPECT_EQ(before[y * 160 + 71] ^ ones, Pixel(screen_, 71, y));
      EXPECT_EQ(before[y * 160 + 72], Pixel(screen_, 72, y));
    }
    SDL_HideCaret(caret);
    EXPECT_EQ(before, Snapshot(screen_));
    SDL_DestoryCaret(caret);
  }
  // A zero width and a zero window handle are both refused, and each returns a zero handle.
  EXPECT_EQ(0u, SDL_CreateCaret(host_, nullptr, 0, 12));
  EXPECT_EQ(0u, SDL_CreateCaret(0, nullptr, 6, 12));
}

TEST_P(CaretTest, BlinkReachesTheScreenWithoutPaint) {
  HSDLCARET caret = SDL_CreateCaret(host_, nullptr, 6, 12);
  ASSERT_NE(0u, caret);
  RunUntilIdle();
  // The video surface is a different surface from the screen surface the caret draws on; the loop
  // copies frames from the screen surface to it.
  SDL_Surface *video = SDL_GetVideoSurface();
  ASSERT_NE(nullptr, video);
  SDL_SetCaretPosition(caret, 10, 10);
  SDL_ShowCaret(caret);
  const Uint32 on = Pixel(screen_, 10, 10);
  RunUntilIdle();
  EXPECT_EQ(on, Pixel(video, 10, 10)) << "shown caret transferred";
  SDL_BlinkCaret(caret);
  const Uint32 off = Pixel(screen_, 10, 10);
  // This guards the final check: if the blink left this pixel unchanged, a match on the video
  // surface would prove nothing.
  ASSERT_NE(on, off);
  RunUntilIdle();
  EXPECT_EQ(off, Pixel(video, 10, 10)) << "blink transferred";
  SDL_DestoryCaret(caret);
}

INSTANTIATE_TEST_SUITE_P(Depths, CaretTest, ::testing::Values(16, 32));

}  // namespace
