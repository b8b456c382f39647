// The widget test harness (see widget_harness.h).
#include "tests/widgets/widget_harness.h"

#include <SDL.h>

#include <cstring>
#include <filesystem>

#include "runtime/panelcore.h"
#include "runtime/resource_images.h"
#include "runtime/widget_notify.h"
#include "widgets/widget_framework.h"
#include "windowing/sdl_dc.h"
#include "windowing/sdl_font.h"
#include "windowing/sdl_msgqueue.h"
#include "windowing/sdl_screen.h"

namespace widgettest {

namespace {

// Path of the test font. Font() first looks the family up by this path, and loads it under the
// name "test" only when no family is registered for it.
constexpr const char *kTestFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Bitmaps for the project resources while the window system has no bitmap
// loader: a record whose first field is the surface, loaded with SDL_LoadBMP.
struct TestBitmap {
  // The record owns this surface. UnloadBmp frees the surface and then the record.
  SDL_Surface *surface;
};
// The handle is the record's address stored as an integer. It is 0 when SDL_LoadBMP fails, so a
// missing or unreadable file gives a null handle rather than an error.
uintptr_t LoadBmp(const char *path) {
  SDL_Surface *s = SDL_LoadBMP(path);
  return s ? reinterpret_cast<uintptr_t>(new TestBitmap{s}) : 0;
}
// A null handle is ignored, which matches the 0 that LoadBmp returns on failure.
void UnloadBmp(uintptr_t b) {
  auto *t = reinterpret_cast<TestBitmap *>(b);
  if (!t) return;
  SDL_FreeSurface(t->surface);
  delete t;
}
// The size and depth queries answer 0 for a null handle instead of dereferencing it.
int BmpW(uintptr_t b) { return b ? reinterpret_cast<TestBitmap *>(b)->surface->w : 0; }
int BmpH(uintptr_t b) { return b ? reinterpret_cast<TestBitmap *>(b)->surface->h : 0; }
int BmpBpp(uintptr_t b) { return b ? reinterpret_cast<TestBitmap *>(b)->surface->format->BitsPerPixel : 0; }
// The entries follow the order of PanelImageOps; the two trailing operations are left null.
const PanelImageOps kBmpOps = {LoadBmp, UnloadBmp, BmpW, BmpH, BmpBpp, nullptr, nullptr};

// The page's main window: answers the hook's question for the page view
// with itself, so widgets are found among its children by control id.
SDL_LRESULT PageProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  // wp carries the address of an HSDLWND to fill. With a null wp the message falls through to the
  // default procedure like any other.
  if (msgid == MSG_HMI_GETVIEW && wp) {
    *reinterpret_cast<HSDLWND *>(wp) = hwnd;
    return 0;
  }
  return SDL_DefaultMainProc(hwnd, msgid, wp, lp);
}

// Puts a left-button event on SDL's queue, where RunUntilIdle later pumps it into the window
// system. Coordinates are cast to Uint16, so callers pass non-negative screen positions.
void PushButton(Uint8 type, int x, int y) {
  SDL_Event ev{};
  ev.type = type;
  ev.button.type = type;
  ev.button.button = SDL_BUTTON_LEFT;
  ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  ev.button.x = static_cast<Uint16>(x);
  ev.button.y = static_cast<Uint16>(y);
  SDL_PushEvent(&ev);
}

}  // namespace

// Writes the project files into the temporary root first, then installs the BMP ops and starts the
// DC layer, runtime and widgets, and creates the main window last. Each image id becomes a file
// and an index element: id 7 gives "img0007.bmp" and <img0007 filename="img0007.bmp" icon="1"/>.
void WidgetHarness::Start(const HarnessProject &project) {
  std::string index = "<?xml version=\"1.0\"?><project><image path=\"/var/setting/hmi/img\">";
  for (const ImageDef &img : project.images) {
    char name[32];
    snprintf(name, sizeof name, "img%04d", img.id);
    std::string file = std::string(name) + ".bmp";
    index += std::string("<") + name + " filename=\"" + file + "\" icon=\"1\"/>";
    // create_directories does nothing when the directory already exists, so repeating it for each
    // image is harmless.
    std::filesystem::create_directories(root_.At("/var/setting/hmi/img"));
    // A 24-bit surface. img.rgb is 0xRRGGBB, so 0x336699 fills with red 0x33, green 0x66 and blue
    // 0x99, mapped through the surface's own format.
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, img.w, img.h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, (img.rgb >> 16) & 0xFF, (img.rgb >> 8) & 0xFF, img.rgb & 0xFF));
    SDL_SaveBMP(s, root_.At("/var/setting/hmi/img/" + file).c_str());
    SDL_FreeSurface(s);
  }
  index += "</image>" + project.extraIndex + "</project>";
  root_.WriteFile(PROJECT_INDEX_FILE, index);
  std::string map;
  for (const MapEntry &m : project.map) {
    // One fixed-size record per entry, in host byte order: the page as 16 bits at offset 0, bytes
    // 2 and 3 zero, the control id at 4, the address at 8, and any remaining bytes zero.
    char b[WIDGET_ADDR_ENTRY_BYTES] = {0};
    int16_t page = static_cast<int16_t>(m.page);
    uint32_t ctrl = static_cast<uint32_t>(m.ctrlId);
    memcpy(b, &page, 2);
    memcpy(b + 4, &ctrl, 4);
    memcpy(b + 8, &m.addr, 4);
    map.append(b, sizeof b);
  }
  // With no entries, no map file is written at all rather than an empty one.
  if (!map.empty()) root_.WriteFile(WIDGET_ADDR_MAP_FILE, map);

  PanelSetImageOps(&kBmpOps);
  ASSERT_EQ(SDL_InitDC(), 0);
  ASSERT_EQ(PanelcoreInit(), 0);
  HMIStop();  // no work thread: tests drive the runtime's steps themselves
  ASSERT_EQ(InitPanelWidgets(), 0);
  // An ASSERT_* failure returns from Start early, so started_ stays false and TearDown skips
  // cleaning up what never started.
  started_ = true;
  SetCurrentHMIPage(1);
  page_ = host_.AddPage(nullptr);
  int w = 0, h = 0, bpp = 0;
  SDL_GetScreenInfo(&w, &h, &bpp);
  SDL_Rect rc{0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
  main_ = SDL_CreateMainWindow("page", PageProc, SDL_WS_VISIBLE, 0, &rc, nullptr);
  ASSERT_NE(main_, 0u);
  SDL_SetWindowBKColor(main_, SDL_Color{0, 0, 0, 255});
  // Invalidating the whole window and draining the loop paints the black background before the
  // test draws anything itself.
  SDL_InvalidateRect(main_, nullptr, 1);
  RunUntilIdle();
}

void WidgetHarness::TearDown() {
  if (!started_) return;
  // The handle is checked first because a test may already have destroyed the main window.
  if (main_ && SDL_CheckHandleValidate(main_)) SDL_DestoryWindow(main_);
  CheckDestoryList();
  // Fonts are deleted before the font engine is closed. Clearing the list ensures each one is
  // deleted only once.
  for (HSDLFONT f : fonts_) SDL_DeleteFont(f);
  fonts_.clear();
  if (fontFamily_ >= 0) SDL_UnInitFont();
  fontFamily_ = -1;
  PanelWidgetsCleanUp();
  PanelcoreCleanUp();
  SDL_UnInitDC();
  // The image ops are reset only after the runtime that used them has been cleaned up.
  PanelSetImageOps(nullptr);
  started_ = false;
}

// Opens the font engine lazily on the first call and caches the family id in fontFamily_. Each
// created font is kept for TearDown; 0 is returned when the engine or the family cannot be opened.
HSDLFONT WidgetHarness::Font(int points) {
  if (fontFamily_ < 0) {
    // The screen start does not open the font engine yet; the harness does.
    if (SDL_InitFont() != 0) return 0;
    fontFamily_ = SDL_GetFontFamilyID(kTestFont);
    if (fontFamily_ < 0) fontFamily_ = SDL_LoadFontFamily(SDL_FTTF, 1, "test", kTestFont);
  }
  HSDLFONT f = fontFamily_ >= 0 ? SDL_CreateFont(fontFamily_, points, 0, 0) : 0;
  if (f) fonts_.push_back(f);
  return f;
}

HSDLWND WidgetHarness::CreateWidget(const char *className, HtmlElement *element, int ctrlId, int x, int y, int w,
                                    int h) {
  // The position is relative to main_'s client area. x and y keep their sign as Sint16, while w
  // and h must be non-negative.
  SDL_Rect rc{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
  return SDL_CreateControl(className, "", SDL_WS_VISIBLE, 0, main_, ctrlId, &rc, element);
}

void WidgetHarness::Press(int x, int y) { PushButton(SDL_MOUSEBUTTONDOWN, x, y); }
void WidgetHarness::Release(int x, int y) { PushButton(SDL_MOUSEBUTTONUP, x, y); }

// SDL_GetMessage returns 0 when nothing is queued and a positive value for a message to dispatch.
// A negative value means the window queue is empty but SDL events may be waiting, so they are
// pumped and the loop continues only if one is peeked. The guard turns an endless stream of
// messages into a test failure.
int WidgetHarness::RunUntilIdle() {
  int dispatched = 0;
  for (int guard = 0; guard < 100000; ++guard) {
    SDL_MSG msg{};
    const int r = SDL_GetMessage(main_, &msg);
    if (r == 0) return dispatched;
    if (r > 0) {
      SDL_TranslateMessage(&msg);
      SDL_DisptachMessage(&msg);
      ++dispatched;
      continue;
    }
    SDL_Event ev;
    SDL_PumpEvents();
    if (SDL_PeepEvents(&ev, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) == 0) return dispatched;
  }
  ADD_FAILURE() << "loop never became idle";
  return dispatched;
}

uint32_t WidgetHarness::Pixel(int x, int y) const {
  SDL_Surface *s = SDL_GetScreenSurface();
  // Points off the surface, or a missing surface, give 0xFFFFFFFF. No 0xRRGGBB colour equals it,
  // because those keep the top byte 0.
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0xFFFFFFFFu;
  const int bpp = s->format->BytesPerPixel;
  const Uint8 *p = static_cast<const Uint8 *>(s->pixels) + y * s->pitch + x * bpp;
  Uint32 v = 0;
  switch (bpp) {
    case 2: v = *reinterpret_cast<const Uint16 *>(p); break;
    case 4: v = *reinterpret_cast<const Uint32 *>(p); break;
    // Other depths are copied byte by byte into the low-address bytes of v.
    default: memcpy(&v, p, static_cast<size_t>(bpp)); break;
  }
  Uint8 r, g, b;
  SDL_GetRGB(v, s->format, &r, &g, &b);
  // For example, r 0x33, g 0x66 and b 0x99 give 0x336699.
  return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

SDL_Rect WidgetHarness::Differing(const SDL_Rect &area, uint32_t background) const {
  // These sentinels let the first differing pixel set all four bounds; r stays -1 when no pixel
  // differs.
  int l = 1 << 30, t = 1 << 30, r = -1, b = -1;
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x)
      if (Pixel(x, y) != background) {
        l = std::min(l, x);
        t = std::min(t, y);
        r = std::max(r, x);
        b = std::max(b, y);
      }
  if (r < 0) return SDL_Rect{0, 0, 0, 0};
  // The bounds are inclusive, so differing pixels at x 3..5 give x 3 and w 3.
  return SDL_Rect{static_cast<Sint16>(l), static_cast<Sint16>(t), static_cast<Uint16>(r - l + 1),
                  static_cast<Uint16>(b - t + 1)};
}

int WidgetHarness::CountColor(const SDL_Rect &area, uint32_t rgb) const {
  int n = 0;
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x) n += Pixel(x, y) == rgb;
  return n;
}

}  // namespace widgettest
