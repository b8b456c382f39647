// First standard controls.
//   1. Registration counts; resource bitmaps, present and missing.
//   2. bmpbutton: tables of pointer and key messages -> host notifications.
//   3. ebcheckbox: check box toggles; radio group order (6 from the one
//      unchecked, then 0 from the tapped one); a checked radio ignores taps.
//   4. ebstatic: click notification only with the notify style.
//   5. Paint: the check-mark cell for each state, or a substitute when the
//      strip is missing; captions fitting or not.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_root.h"
#include "windowing/controls/sdl_controls.h"

namespace {

// One recorded notification; equality compares only the id and the code.
struct Note {
  int id;
  int code;
  bool operator==(const Note &o) const { return id == o.id && code == o.code; }
};
// HostProc appends to this list for every control on the host, and the tests clear it before each
// step so a step sees only its own notifications.
std::vector<Note> g_notes;

SDL_LRESULT HostProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  // The notify message packs the control id into the high 16 bits of wp and the code into the low
  // 16 bits, so wp 0x00020006 is recorded as id 2, code 6.
  if (msgid == SDL_MSG_NOTIFY) g_notes.push_back(Note{static_cast<int>(wp >> 16), static_cast<int>(wp & 0xFFFF)});
  return SDL_DefaultMainProc(hwnd, msgid, wp, lp);
}

// A 112 x 14 strip whose cell k is filled with colour (20 k, 200 - 20 k, 7).
void WriteStrip(const paneltest::TempRoot &root) {
  // Eight 14 x 14 cells sit side by side; cell k has colour (20 k, 200 - 20 k, 7), so cell 3 is
  // (60, 140, 7) and no two cells share a colour.
  SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 112, 14, 24, 0xFF0000, 0xFF00, 0xFF, 0);
  for (int k = 0; k < 8; ++k) {
    SDL_Rect r{static_cast<Sint16>(k * 14), 0, 14, 14};
    SDL_FillRect(s, &r, SDL_MapRGB(s->format, static_cast<Uint8>(20 * k), static_cast<Uint8>(200 - 20 * k), 7));
  }
  // The path comes from the resource table entry for the check box strip; the file is first
  // created through the temp root and then overwritten by SDL_SaveBMP.
  const std::string path = root.At(gresourcebmp[SDL_RES_CHECKBOX]);
  root.WriteFile(gresourcebmp[SDL_RES_CHECKBOX], "");
  SDL_SaveBMP(s, path.c_str());
  SDL_FreeSurface(s);
}

class ControlTest : public ::testing::TestWithParam<int> {
 protected:
  // The strip has to be on disk before SDL_InitDC, because the init reports missing resource files
  // on stderr; that output is kept in log_, and the missing-resource test searches it.
  void Start(bool withStrip) {
    if (withStrip) WriteStrip(root_);
    const std::string screen = "320x240x" + std::to_string(GetParam());
    setenv("PANEL_SCREEN", screen.c_str(), 1);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(0, SDL_InitDC());
    log_ = ::testing::internal::GetCapturedStderr();
    // InitEbControl returns 1 here; registrations are counted, and the EbControlCleanUp in
    // TearDown releases this one.
    ASSERT_EQ(1, InitEbControl());
    SDL_Rect rc{0, 0, 320, 240};
    host_ = SDL_CreateMainWindow("host", HostProc, SDL_WS_VISIBLE, 0, &rc, nullptr);
    // Drops any notifications recorded while the host was being created.
    g_notes.clear();
  }
  void TearDown() override {
    if (host_) SDL_DestoryWindow(host_);
    CheckDestoryList();
    EbControlCleanUp();
    SDL_UnInitDC();
    unsetenv("PANEL_SCREEN");
  }
  // Every control is made visible as a child of the host, with a default size of 60 x 20.
  HSDLWND Make(const char *cls, const char *caption, DWORD style, int id, int x, int y, int w = 60, int h = 20,
               void *extra = nullptr) {
    SDL_Rect rc{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    HSDLWND c = SDL_CreateControl(cls, caption, style | SDL_WS_VISIBLE, 0, host_, id, &rc, extra);
    EXPECT_NE(0u, c) << cls;
    return c;
  }
  void RunUntilIdle() {
    SDL_MSG msg{};
    for (int i = 0; i < 1000 && SDL_GetMessage(host_, &msg) > 0; ++i) {
      SDL_TranslateMessage(&msg);
      SDL_DisptachMessage(&msg);
    }
  }
  Uint32 ScreenPixel(int x, int y) {
    SDL_Surface *s = SDL_GetScreenSurface();
    const int bpp = s->format->BytesPerPixel;
    Uint32 v = 0;
    // Copies exactly bytes-per-pixel bytes into a zeroed 32-bit value, so at 16 bpp the two unused
    // bytes stay zero.
    memcpy(&v, static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * bpp, static_cast<size_t>(bpp));
    return v;
  }
  SDL_Color ScreenRgb(int x, int y) {
    SDL_Color c{0, 0, 0, 0};
    SDL_GetRGB(ScreenPixel(x, y), SDL_GetScreenSurface()->format, &c.r, &c.g, &c.b);
    return c;
  }
  // What 0xRRGGBB looks like on this screen (rounded to its depth).
  SDL_Color Expected(Uint32 rgb) {
    // Maps the colour into the screen format and unpacks it again, so the expected value has the
    // same rounding as a drawn pixel; at 16 bpp, low bits of the channels are lost.
    SDL_PixelFormat *f = SDL_GetScreenSurface()->format;
    SDL_Color c{0, 0, 0, 0};
    SDL_GetRGB(SDL_MapRGB(f, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb)), f,
               &c.r, &c.g, &c.b);
    return c;
  }
  paneltest::TempRoot root_;
  std::string log_;
  HSDLWND host_ = 0;
};

TEST_P(ControlTest, RegistrationIsCounted) {
  Start(true);
  // A second InitEbControl adds a user, so the first cleanup returns 1 and leaves the classes
  // registered, as the successful create shows; the second cleanup returns 0 and removes them.
  EXPECT_EQ(1, InitEbControl());
  EXPECT_EQ(1, EbControlCleanUp()) << "one user left";
  EXPECT_NE(0u, Make("ebstatic", "x", 0, 1, 0, 0));
  EXPECT_EQ(0, EbControlCleanUp());
  SDL_Rect rc{0, 0, 10, 10};
  EXPECT_EQ(0u, SDL_CreateControl("ebstatic", "", 0, 0, host_, 2, &rc, nullptr)) << "classes removed";
  // Registers again so that the cleanup in TearDown has a user to release.
  EXPECT_EQ(1, InitEbControl());
}

TEST_P(ControlTest, MissingResourcesAreNamedAndControlsStillDraw) {
  Start(false);
  // Without the strip, the init log must name the check box file and say the control is drawn
  // without it.
  EXPECT_NE(std::string::npos, log_.find("checkbox14X112.bmp")) << log_;
  EXPECT_NE(std::string::npos, log_.find("drawn without it")) << log_;
  EXPECT_NE(std::string::npos, log_.find("caret.PNG")) << log_;
  EXPECT_EQ(0u, SDL_LoadBitmapResource(SDL_RES_CHECKBOX));
  // Both resource loads return 0 because nothing could be loaded.
  EXPECT_EQ(0u, SDL_LoadBitmapResource(6));
  const Uint32 bg = SDL_MapRGB(SDL_GetScreenSurface()->format, 0x12, 0x34, 0x56);
  SDL_FillRect(SDL_GetScreenSurface(), nullptr, bg);
  HSDLWND box = Make("ebcheckbox", "", SDL_BS_CHECKBOX, 5, 100, 100, 20, 20);
  SDL_SendMessage(box, SDL_BM_SETCHECK, 1, 0);
  RunUntilIdle();
  // Counts the pixels in the 20 x 20 box that differ from the uniform background; more than 20
  // means something was drawn in place of the strip cell.
  int changed = 0;
  for (int y = 100; y < 120; ++y)
    for (int x = 100; x < 120; ++x) changed += ScreenPixel(x, y) != bg;
  EXPECT_GT(changed, 20) << "a substitute box and mark were drawn";
}

TEST_P(ControlTest, CheckCellForEachState) {
  Start(true);
  ASSERT_NE(0u, SDL_LoadBitmapResource(SDL_RES_CHECKBOX));
  // Each case picks the strip cell from the kind, the checked flag and hover; the two radio cases
  // cover cells 4 and 7.
  struct CellCaseDef {
    DWORD kind;
    bool checked, hover;
    int cell;
  } cases[] = {{SDL_BS_CHECKBOX, false, false, 0}, {SDL_BS_CHECKBOX, false, true, 1}, {SDL_BS_CHECKBOX, true, false, 2},
               {SDL_BS_CHECKBOX, true, true, 3},   {SDL_BS_RADIO, false, false, 4},    {SDL_BS_RADIO, true, true, 7}};
  int id = 10;
  for (const CellCaseDef &c : cases) {
    HSDLWND w = Make("ebcheckbox", "", c.kind, ++id, 10, 10, 30, 20);
    // BM_SETSTATE takes the checked flag as wp; hover is set by sending a mouse-enter message.
    SDL_SendMessage(w, SDL_BM_SETSTATE, c.checked, 0);
    if (c.hover) SDL_SendMessage(w, SDL_MSG_MOUSE_ENTER, 0, 0);
    RunUntilIdle();
    // No caption: the cell is centred: x = 10 + (30 - 14) / 2, y = 10 + 3.
    const Uint32 want = SDL_MapRGB(SDL_GetScreenSurface()->format, static_cast<Uint8>(20 * c.cell),
                                   static_cast<Uint8>(200 - 20 * c.cell), 7);
    // Probes the centre of the cell and its opposite corners (18, 13) and (31, 26), so a cell
    // shifted by one pixel or taken from the wrong slot fails.
    EXPECT_EQ(want, ScreenPixel(18 + 7, 13 + 7)) << "cell " << c.cell;
    EXPECT_EQ(want, ScreenPixel(18, 13)) << "cell " << c.cell;
    EXPECT_EQ(want, ScreenPixel(18 + 13, 13 + 13)) << "cell " << c.cell;
    // Each control is destroyed and the loop is run before the next one is made at the same place.
    SDL_DestoryWindow(w);
    RunUntilIdle();
  }
}

// One scenario: input lists (message, wp) pairs sent in order, codes lists the notification codes
// the host must see in that order, and finalStatus is what BM_GETSTATE returns afterwards.
struct ButtonCaseDef {
  const char *what;
  std::vector<std::pair<int, SDL_WPARAM>> input;
  std::vector<int> codes;
  DWORD finalStatus;
};

TEST_P(ControlTest, ButtonNotifications) {
  Start(true);
  // For example, a tap gives codes 2 then 0 and ends in the hover state, leaving before the
  // release gives 2 then 3 and ends at status 0, and a release without a press or an unhandled key
  // gives nothing.
  const ButtonCaseDef cases[] = {
      {"tap", {{SDL_MSG_MOUSE_ENTER, 0}, {SDL_MSG_MOUSE_LDOWN, 0}, {SDL_MSG_MOUSE_LEFTUP, 0}}, {2, 0}, SDL_BST_HOVER},
      {"pressed then left before release",
       {{SDL_MSG_MOUSE_ENTER, 0}, {SDL_MSG_MOUSE_LDOWN, 0}, {SDL_MSG_MOUSE_LEAVE, 0}, {SDL_MSG_MOUSE_LEFTUP, 0}},
       {2, 3},
       0},
      {"release without press", {{SDL_MSG_MOUSE_LEFTUP, 0}}, {}, 0},
      {"space key", {{SDL_MSG_KEY_DOWN, SDLK_SPACE}, {SDL_MSG_KEY_UP, SDLK_SPACE}}, {2, 0}, 0},
      {"return key", {{SDL_MSG_KEY_DOWN, SDLK_RETURN}, {SDL_MSG_KEY_UP, SDLK_RETURN}}, {2, 0}, 0},
      {"other key", {{SDL_MSG_KEY_DOWN, 'a'}, {SDL_MSG_KEY_UP, 'a'}}, {}, 0},
      {"focus", {{SDL_MSG_SETFOCUS, 0}}, {6}, SDL_BST_FOCUS},
      {"focus and loss", {{SDL_MSG_SETFOCUS, 0}, {SDL_MSG_MOUSE_LDOWN, 0}, {SDL_MSG_KILLFOCUS, 0}}, {6, 2, 7}, 0},
  };
  int id = 40;
  // Every case runs on each of the three kinds, each time on a fresh button with its own id, so a
  // note from one button cannot be taken for another's.
  for (DWORD kind : {SDL_BS_PUSH, SDL_BS_FLAT, SDL_BS_IMAGE}) {
    for (const ButtonCaseDef &c : cases) {
      HSDLWND b = Make("bmpbutton", "OK", kind, ++id, 5, 5);
      g_notes.clear();
      for (auto &m : c.input) SDL_SendMessage(b, m.first, m.second, 0);
      std::vector<Note> want;
      for (int code : c.codes) want.push_back(Note{id, code});
      EXPECT_EQ(want, g_notes) << c.what << " kind " << kind;
      EXPECT_EQ(static_cast<int>(c.finalStatus), SDL_SendMessage(b, SDL_BM_GETSTATE, 0, 0)) << c.what;
      // Every kind answers 1 to SDL_MSG_WANTKEY.
      EXPECT_EQ(1, SDL_SendMessage(b, SDL_MSG_WANTKEY, 0, 0));
      RunUntilIdle();  // paints every kind once
      SDL_DestoryWindow(b);
    }
  }
}

TEST_P(ControlTest, ButtonStateAndColours) {
  Start(true);
  HSDLWND b = Make("bmpbutton", "OK", SDL_BS_PUSH, 7, 5, 5);
  // wp 1 sets the pushed state directly, and nothing is notified.
  SDL_SendMessage(b, SDL_BM_SETSTATE, 1, 0);
  EXPECT_EQ(SDL_BST_PUSHED, SDL_SendMessage(b, SDL_BM_GETSTATE, 0, 0));
  EXPECT_TRUE(g_notes.empty()) << "setting the state notifies nothing";
  // SETTEXTCOLOR returns the colour it replaces, and lp picks which text colour is set: the one
  // for lp 0 starts at gSdlPixelColor[16] and the one for lp 2 at gSdlPixelColor[8]. GETTEXTCOLOR
  // with lp 0 then returns the 0x1234 set first.
  EXPECT_EQ(static_cast<int>(gSdlPixelColor[16]), SDL_SendMessage(b, SDL_BM_SETTEXTCOLOR, 0x1234, 0));
  EXPECT_EQ(static_cast<int>(gSdlPixelColor[8]), SDL_SendMessage(b, SDL_BM_SETTEXTCOLOR, 0x5678, 2));
  EXPECT_EQ(0x1234, SDL_SendMessage(b, SDL_BM_GETTEXTCOLOR, 0, 0));
  RunUntilIdle();
}

TEST_P(ControlTest, RadioGroupOrder) {
  Start(true);
  // r1 has SDL_WS_GROUP and starts a group with r2 and r3; other starts the next group, so it
  // stays checked through every step.
  HSDLWND r1 = Make("ebcheckbox", "one", SDL_BS_RADIO | SDL_WS_GROUP, 1, 0, 0);
  HSDLWND r2 = Make("ebcheckbox", "two", SDL_BS_RADIO, 2, 0, 20);
  HSDLWND r3 = Make("ebcheckbox", "three", SDL_BS_RADIO, 3, 0, 40);
  HSDLWND other = Make("ebcheckbox", "next group", SDL_BS_RADIO | SDL_WS_GROUP, 4, 0, 60);
  HSDLWND cb = Make("ebcheckbox", "box", SDL_BS_CHECKBOX, 5, 0, 80);
  SDL_SendMessage(other, SDL_BM_SETCHECK, 1, 0);
  // For each tap: the notes expected in order, and the check state of r1, r2, r3, other and cb
  // afterwards.
  struct Step {
    HSDLWND tap;
    std::vector<Note> notes;
    std::vector<int> checked;  // r1, r2, r3, other, cb
  } steps[] = {
      {r2, {{2, 0}}, {0, 1, 0, 1, 0}},
      {r3, {{2, 6}, {3, 0}}, {0, 0, 1, 1, 0}},
      {r3, {}, {0, 0, 1, 1, 0}},
      {r1, {{3, 6}, {1, 0}}, {1, 0, 0, 1, 0}},
      {cb, {{5, 0}}, {1, 0, 0, 1, 1}},
      {cb, {{5, 0}}, {1, 0, 0, 1, 0}},
  };
  // When a tap moves the check, the radio losing it sends 6 before the tapped one sends 0, so
  // tapping r3 gives (2, 6) then (3, 0); tapping the already checked r3 gives nothing, and each cb
  // tap toggles it and sends 0.
  for (const Step &s : steps) {
    g_notes.clear();
    // Here a tap is only the left-button-up message.
    SDL_SendMessage(s.tap, SDL_MSG_MOUSE_LEFTUP, 0, 0);
    EXPECT_EQ(s.notes, g_notes);
    std::vector<int> checked;
    for (HSDLWND w : {r1, r2, r3, other, cb}) checked.push_back(SDL_SendMessage(w, SDL_BM_GETCHECK, 0, 0));
    EXPECT_EQ(s.checked, checked);
  }
  g_notes.clear();
  // Only the radio reports the double click, with code 5; the check box sends nothing.
  SDL_SendMessage(r1, SDL_MSG_MOUSE_LDBLCLK, 0, 0);
  SDL_SendMessage(cb, SDL_MSG_MOUSE_LDBLCLK, 0, 0);
  EXPECT_EQ((std::vector<Note>{{1, 5}}), g_notes);
  // '+' checks the box, '-' unchecks it, and '=' leaves it checked when it starts unchecked.
  SDL_SendMessage(cb, SDL_MSG_CHAR, '+', 0);
  EXPECT_EQ(1, SDL_SendMessage(cb, SDL_BM_GETCHECK, 0, 0));
  SDL_SendMessage(cb, SDL_MSG_CHAR, '-', 0);
  EXPECT_EQ(0, SDL_SendMessage(cb, SDL_BM_GETCHECK, 0, 0));
  SDL_SendMessage(cb, SDL_MSG_CHAR, '=', 0);
  EXPECT_EQ(1, SDL_SendMessage(cb, SDL_BM_GETCHECK, 0, 0));
  RunUntilIdle();
}

TEST_P(ControlTest, StaticClickOnlyWithNotifyStyle) {
  Start(true);
  HSDLWND plain = Make("ebstatic", "plain", 0, 1, 0, 0);
  HSDLWND notify = Make("ebstatic", "notify", SDL_SS_NOTIFY | SDL_SS_CENTER, 2, 0, 30);
  HSDLWND wide = Make("ebstatic", "a caption far wider than its control", SDL_SS_GROUPBOX, 3, 0, 60, 20, 40);
  for (HSDLWND w : {plain, notify}) {
    SDL_SendMessage(w, SDL_MSG_MOUSE_LDOWN, 0, 0);
    SDL_SendMessage(w, SDL_MSG_MOUSE_LDBLCLK, 0, 0);
  }
  // Only the control with SDL_SS_NOTIFY notifies: 4 for the press, then 1 for the double click.
  EXPECT_EQ((std::vector<Note>{{2, 4}, {2, 1}}), g_notes);
  // Returns the replaced colour, gSdlPixelColor[16] by default, and the new value reads back as
  // set.
  EXPECT_EQ(static_cast<int>(gSdlPixelColor[16]), SDL_SendMessage(plain, SDL_STM_SETTEXTCOLOR, 0xABCDEF, 0));
  EXPECT_EQ(0xABCDEF, SDL_SendMessage(plain, SDL_STM_GETTEXTCOLOR, 0, 0));
  (void)wide;
  // The loop paints the group box whose caption is too wide, but nothing about the result is
  // checked.
  RunUntilIdle();
}

// Window element colours (0xAARRGGBB) reach the screen through its pixel
// format: the frame pens and the fill of a push button, at each depth.
TEST_P(ControlTest, FrameColoursGoThroughThePixelFormat) {
  Start(true);
  // The button covers 40..99 x 40..69; the frame probes sit at x = 45, away from the corners.
  HSDLWND b = Make("bmpbutton", "", SDL_BS_PUSH, 3, 40, 40, 60, 30);
  RunUntilIdle();
  struct {
    const char *what;
    int x, y;
    Uint32 rgb;
  } cases[] = {
      {"black outer top-left line", 40 + 5, 40, 0x000000},   {"white inner top-left line", 40 + 5, 41, 0xFFFFFF},
      {"dark grey bottom line", 40 + 5, 40 + 29, 0x3F3F3F}, {"light grey inner bottom line", 40 + 5, 40 + 28, 0xC0C0C0},
      {"white fill", 40 + 30, 40 + 5, 0xFFFFFF},
  };
  for (const auto &c : cases) {
    // Colours are compared after unpacking, with both sides rounded to the depth.
    const SDL_Color got = ScreenRgb(c.x, c.y), want = Expected(c.rgb);
    EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b)
        << c.what << ": rgb(" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ")";
  }
  // The helpers directly, with a fill colour of their own.
  HSDLDC dc = SDL_GetDC(host_);
  // Fill colours are 0xAARRGGBB, so 0xFF336699 fills the frame 150..199 x 100..139 with rgb
  // 0x336699; its left edge is dark grey and its right edge white.
  Draw3DThinFrameEx(dc, host_, 150, 100, 199, 139, 0x10, 0xFF336699u);
  // The flat frame covers 210..259 with fill 0xCE2418 and has a dark grey left edge.
  DrawFlatControlFrameEx(dc, host_, 210, 100, 259, 139, 0, 0x11, 0xFFCE2418u);
  SDL_ReleaseDC(dc);
  struct {
    int x, y;
    Uint32 rgb;
  } direct[] = {{170, 120, 0x336699}, {150, 120, 0x3F3F3F}, {199, 120, 0xFFFFFF}, {230, 120, 0xCE2418}, {210, 120, 0x3F3F3F}};
  for (const auto &c : direct) {
    const SDL_Color got = ScreenRgb(c.x, c.y), want = Expected(c.rgb);
    EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b)
        << c.x << "," << c.y << ": rgb(" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ")";
  }
  (void)b;
}

INSTANTIATE_TEST_SUITE_P(Depths, ControlTest, ::testing::Values(16, 32));

// From the cases: a 40 x 10 rect in 100 x 20 with alignment 1 lands at (29, 4); alignment 2 gives
// x = 10 + 100 - 40 - 1 = 69, and alignment 0 keeps y at 10; a size larger than the rect leaves
// the rect unchanged; the full width of 50 keeps x at 5, and alignment 2 gives y = 5 + 50 - 10 - 1
// = 44.
TEST(AlignRect, ShrinksAndPlaces) {
  struct {
    SDL_Rect in;
    int w, h, ax, ay;
    SDL_Rect out;
  } cases[] = {{{0, 0, 100, 20}, 40, 10, 1, 1, {29, 4, 40, 10}},
               {{10, 10, 100, 20}, 40, 10, 2, 0, {69, 10, 40, 10}},
               {{0, 0, 30, 20}, 40, 30, 1, 1, {0, 0, 30, 20}},
               {{5, 5, 50, 50}, 50, 10, 1, 2, {5, 44, 50, 10}}};
  for (auto &c : cases) {
    SDL_Rect r = c.in;
    // Returns 0 for each of these cases.
    EXPECT_EQ(0, SDL_AlignRect(&r, c.w, c.h, c.ax, c.ay));
    EXPECT_EQ(c.out.x, r.x);
    EXPECT_EQ(c.out.y, r.y);
    EXPECT_EQ(c.out.w, r.w);
    EXPECT_EQ(c.out.h, r.h);
  }
}

}  // namespace
