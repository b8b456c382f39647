// The screen saver: after `timeout` seconds without input the backlight is
// dimmed to the rest brightness and the configured pictures are shown full
// screen one after the other, `duration` seconds each; the next input wakes
// the screen. The window system's loop drives it (screenRestProcess every
// sixteenth poll, wakeupScreen on every press and release); the media
// widget pauses the slide show through gScreenRest.pause.
//
//   awake (screen_on 1) --no input for timeout s--> resting (screen_on 0)
//   resting --every duration s, unless paused--> next picture, rest backlight
//   resting --input--> awake (backlight 100, windows drawn again)
//
// Invariants:
//  1. At most one picture is held in memory: the one on the screen. It is
//     loaded when shown and freed when the next is shown or the screen
//     wakes; gScreenRest.pics has one slot per configured picture, all null
//     but that one.
//  2. With no pictures the saver only dims: the slide index is never taken
//     modulo a zero count.
//  3. Time is the clock seam's monotonic milliseconds (32-bit like SDL's
//     ticks; differences are taken unsigned, so a wrap does no harm).
// GUI thread only.
#include "runtime/services/screen_rest.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/services/backlight.h"
#include "runtime/services/project_path.h"
#include "runtime/services/service_hooks.h"
#include "runtime/xml_util.h"
#include "windowing/sdl_bitmap.h"
#include "windowing/sdl_screen.h"

// The window system, bound at load time; absent in programs without it.
#pragma weak SDL_SwapDCEx
#pragma weak SDL_LoadSurfaceFile
#pragma weak SDL_ConvertScreenFormat

PANEL_API ScreenRestInfo gScreenRest = {1, 0, -1, 0, 600, 100, 0, nullptr};

namespace panel {
namespace {

constexpr int kMaxPictures = 100;
constexpr int kMinTimeout = 10;
constexpr int kMaxSeconds = 1000000;
constexpr int kMinDuration = 5;
constexpr int kDefaultDuration = 600;
constexpr int kFullBrightness = 100;
constexpr int kNoPictureBrightnessLimit = 80;
constexpr int kTimeoutInvalid = -2;
constexpr int kTimeoutNoPictures = -3;
constexpr uint32_t kRestSlackMs = 3;

std::vector<std::string> g_picturePaths;  // configured pictures that exist
std::vector<SDL_Surface *> g_pictureSlots; // invariant 1; gScreenRest.pics
int g_pictureIndex = 0;                    // next picture to show
uint32_t g_lastPictureMs = 0;              // when the last picture was shown

uint32_t NowMs() { return static_cast<uint32_t>(PanelMonotonicMs()); }
uint32_t DurationMs() { return static_cast<uint32_t>(gScreenRest.duration) * 1000u; }

void FreeShownPicture() {
  for (SDL_Surface *&s : g_pictureSlots) {
    if (s) SDL_FreeSurface(s);
    s = nullptr;
  }
}

SDL_Surface *LoadPicture(const std::string &path) {
  if (!SDL_LoadSurfaceFile || !SDL_ConvertScreenFormat) return nullptr;
  SDL_Surface *s = SDL_LoadSurfaceFile(path.c_str(), 0);
  return s ? SDL_ConvertScreenFormat(s) : nullptr;
}

// Shows picture `index` full screen, loading it now (invariant 1). A picture
// that no longer loads leaves the screen as it is.
void ShowPicture(int index) {
  FreeShownPicture();
  SDL_Surface *s = LoadPicture(g_picturePaths[static_cast<size_t>(index)]);
  if (!s) {
    fprintf(stderr, "\nError: screen rest picture %s does not load\n", g_picturePaths[static_cast<size_t>(index)].c_str());
    return;
  }
  g_pictureSlots[static_cast<size_t>(index)] = s;
  if (SDL_SwapDCEx) SDL_SwapDCEx(s);
}

void ShowNextPicture() {
  const int count = static_cast<int>(g_picturePaths.size());
  if (count == 0) return;  // invariant 2
  if (g_pictureIndex >= count) g_pictureIndex = 0;
  ShowPicture(g_pictureIndex);
  g_pictureIndex = (g_pictureIndex + 1) % count;
}

void ReadPictures(const xmlNode *saver) {
  XmlForEachElement(saver, [](const xmlNode *child) {
    if (g_picturePaths.size() >= static_cast<size_t>(kMaxPictures)) return;
    const std::string name = XmlAttr(child, "path");
    if (name.empty()) return;
    const std::string path = RootedPath(std::string(PROJECT_FOLDER "/") + name);
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      fprintf(stderr, "\nError: screen rest picture %s is missing\n", path.c_str());
      return;
    }
    g_picturePaths.push_back(path);
  });
  g_pictureSlots.assign(g_picturePaths.size(), nullptr);
  gScreenRest.picnum = static_cast<int>(g_picturePaths.size());
  gScreenRest.pics = g_pictureSlots.empty() ? nullptr : g_pictureSlots.data();
}

void PrintState() {
  fprintf(stderr, "\nTip: InitHMIScreenRest over\n");
  fprintf(stderr, "gScreenRest.screen_on is %d\n", gScreenRest.screen_on);
  fprintf(stderr, "gScreenRest.pause is %d\n", gScreenRest.pause);
  fprintf(stderr, "gScreenRest.timeout is %ds\n", gScreenRest.timeout);
  fprintf(stderr, "gScreenRest.brightness is %d\n", gScreenRest.brightness);
  fprintf(stderr, "gScreenRest.lastOperationT is %ums\n", gScreenRest.lastOperationT);
  fprintf(stderr, "gScreenRest.duration is %ds\n", gScreenRest.duration);
  fprintf(stderr, "gScreenRest.pics is 0x%zx\n", reinterpret_cast<size_t>(gScreenRest.pics));
  fprintf(stderr, "%d screen rest picture loaded\n", gScreenRest.picnum);
}

}  // namespace
}  // namespace panel

using namespace panel;

PANEL_EXTERN_C PANEL_API int setScreenTimeout(int seconds) {
  if (seconds > 0 && (seconds < kMinTimeout || seconds > kMaxSeconds)) seconds = kTimeoutInvalid;
  gScreenRest.timeout = seconds;
  fprintf(stderr, "\nNote: screen timeout set %d now.\n", seconds);
  wakeupScreen();
  return 0;
}

PANEL_EXTERN_C PANEL_API int CleanHMIScreenRest(void) {
  setScreenTimeout(-1);  // wakes a resting screen first
  FreeShownPicture();
  g_picturePaths.clear();
  g_pictureSlots.clear();
  g_pictureIndex = 0;
  gScreenRest.screen_on = 1;
  gScreenRest.pause = 0;
  gScreenRest.brightness = kFullBrightness;
  gScreenRest.duration = kDefaultDuration;
  gScreenRest.picnum = 0;
  gScreenRest.pics = nullptr;
  ResetBacklight();
  return 0;
}

PANEL_EXTERN_C PANEL_API int InitHMIScreenRest(void) {
  CleanHMIScreenRest();
  const char *name = getScreenRestDefPath();
  if (!name || !*name) {
    fprintf(stderr, "\nError: !path in getScreenRestDoc\n");
    return 0;
  }
  XmlDocPtr doc = XmlLoadFile(ProjectFilePath(name), true);
  if (!doc) {
    fprintf(stderr, "\nError: !doc in getScreenRestDoc\n");
    return 0;
  }
  const xmlNode *root = XmlRoot(doc);
  if (!root) {
    fprintf(stderr, "\nError: !root in InitHMIScreenRest\n");
    return 1;
  }
  const xmlNode *saver = nullptr;
  XmlForEachElement(root, [&saver](const xmlNode *c) {
    if (!saver) saver = c;
  });
  if (!saver || std::string(XmlName(saver)) != "screensaver") return 0;
  setScreenTimeout(static_cast<int>(std::clamp<long>(XmlAttrInt(saver, "expired", -1), -1, kMaxSeconds + 1L)));
  gScreenRest.brightness = static_cast<int>(std::clamp<long>(XmlAttrInt(saver, "brightness", kFullBrightness), 0,
                                                             kFullBrightness));
  gScreenRest.duration =
      static_cast<int>(std::clamp<long>(XmlAttrInt(saver, "duration", kDefaultDuration), kMinDuration, kMaxSeconds));
  ReadPictures(saver);
  if (gScreenRest.picnum == 0 && gScreenRest.brightness > kNoPictureBrightnessLimit)
    gScreenRest.timeout = kTimeoutNoPictures;  // nothing to show and barely darker: never rest
  PrintState();
  return 0;
}

PANEL_EXTERN_C PANEL_API int wakeupScreen(void) {
  int woke = 0;
  if (!gScreenRest.screen_on) {
    gScreenRest.screen_on = 1;
    FreeShownPicture();
    setScreenBrightness(kFullBrightness);
    if (SDL_SwapDCEx) SDL_SwapDCEx(nullptr);  // the windows as they were
    woke = 1;
  }
  gScreenRest.lastOperationT = NowMs();
  fprintf(stderr, "\nupdate lastOperationT: %ums\n", gScreenRest.lastOperationT);
  return woke;
}

PANEL_EXTERN_C PANEL_API int screenRestProcess(int force) {
  const uint32_t now = NowMs();
  if (gScreenRest.screen_on && gScreenRest.timeout > 0 &&
      now - gScreenRest.lastOperationT + kRestSlackMs >= static_cast<uint32_t>(gScreenRest.timeout) * 1000u) {
    gScreenRest.screen_on = 0;
    g_pictureIndex = 0;
    g_lastPictureMs = now - DurationMs();  // the first picture shows at once
    fprintf(stderr, "\nScreenRest: before enter rest.\n");
  }
  if (!gScreenRest.screen_on && !gScreenRest.pause && now - g_lastPictureMs >= DurationMs()) {
    setScreenBrightness(gScreenRest.brightness);
    ShowNextPicture();
    g_lastPictureMs = now;
    fprintf(stderr, "\nScreenRest: resting.\n");
  }
  if (force && !gScreenRest.screen_on && !g_picturePaths.empty()) {
    const int count = static_cast<int>(g_picturePaths.size());
    ShowPicture((g_pictureIndex + count - 1) % count);
    fprintf(stderr, "\nEnter scrrest force.\n");
  }
  return 0;
}
