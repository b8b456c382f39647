// Pictures: "picture" shows a built-in picture-group image ("mode" non-zero:
// picture group "picgroup", image "image"), the element's custom image or,
// for a ".gif" name, an animated GIF from /var/setting/hmi/ ("gif_mode" 0
// plays by the frame delays, 1 shows the frame regAddr selects, 2 shows it
// and then plays the number of loops "addr_loopf" reads, 3 selects and
// keeps looping). "hmisvg" shows a ".png" file from /var/setting/hmi/
// unscaled (its top-left part when it is larger than the widget), or a black
// frame without one.
//
// Owns the per-window record, the custom image, the PNG and the GIF frames.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "widgets/bit_widgets.h"
#include "widgets/display/display.h"
#include "widgets/display/display_paint.h"
#include "widgets/display/gif_frames.h"
#include "widgets/gauges/gauge_paint.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/sdl_bitmap.h"
#include "windowing/sdl_msgqueue.h"

namespace {

constexpr const char *kImageDir = "/var/setting/hmi/";

struct PictureRecord {
  int mode = 0;
  uintptr_t builtin = 0;        // picture-group image (not owned)
  uintptr_t custom = 0;         // custom image (owned)
  display::GifFrames gif;       // ".gif" file
  int frames = -1;              // GIF frames, -1 none
  int gifMode = 0;
  HmiAddress loopAddr = 0;
  int current = 0;              // GIF frame shown
  int loopsLeft = 0;            // mode 2: plays still to run
  bool restart = false;         // the selection register changed
};

bool EndsWith(const std::string &s, const char *suffix) {
  const size_t n = strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

int SelectedFrame(const PictureRecord *r, HtmlElement *element) {
  const uint32_t v = GetRegisterIntValue(HtmlElementRegAddr(element), -1);
  return r->frames > 0 && v < static_cast<uint32_t>(r->frames) ? static_cast<int>(v) : 0;
}

void ArmFrameTimer(HSDLWND hwnd, const PictureRecord *r) {
  if (r->frames <= 1) return;  // nothing to animate
  const int id = r->gifMode == 2 ? PICTURE_TIMER_LOOP : PICTURE_TIMER_FRAME;
  SDL_SetWinTimer(hwnd, id, std::max(10, r->gif.delay(r->current) * 10));
}

// (Re)starts the GIF mode: the selected frame and, where the mode plays,
// the animation from there.
void StartGif(HSDLWND hwnd, PictureRecord *r, HtmlElement *element) {
  SDL_RemoveWinTimer(hwnd, PICTURE_TIMER_FRAME);
  SDL_RemoveWinTimer(hwnd, PICTURE_TIMER_LOOP);
  if (r->frames <= 0) return;
  r->current = r->gifMode == 0 ? 0 : SelectedFrame(r, element);
  if (r->gifMode == 2) {
    const uint32_t loops = r->loopAddr ? GetRegisterIntValue(r->loopAddr, -1) : 0;
    r->loopsLeft = loops <= static_cast<uint32_t>(r->frames) ? static_cast<int>(loops) : 0;
    if (r->loopsLeft > 0) ArmFrameTimer(hwnd, r);
  } else if (r->gifMode != 1) {
    ArmFrameTimer(hwnd, r);
  }
}

void *CreatePicture(HSDLWND hwnd, HtmlElement *element) {
  auto *r = new (std::nothrow) PictureRecord;
  if (!r) return nullptr;
  r->mode = getWidgetIntParamValue(element, "mode");
  if (r->mode != 0) {
    r->builtin = getWidgetImage(getPicGroupBase(getWidgetIntParamValue(element, "picgroup")) +
                                getWidgetIntParamValue(element, "image"));
    return r;
  }
  const char *name = HostGetAttribute(element, HOST_ATTR_CUSTOM_IMAGE);
  if (!name || !*name) return r;
  if (!strstr(name, ".gif")) {
    r->custom = LoadWidgetCustorImage(name);
    return r;
  }
  r->gifMode = std::clamp(getWidgetIntParamValue(element, "gif_mode"), 0, 3);
  getWidgetAddrParam(element, "addr_loopf", &r->loopAddr);
  if (r->gif.Open(panel::RootedPath(std::string(kImageDir) + name))) r->frames = r->gif.count();
  StartGif(hwnd, r, element);
  return r;
}

void DestroyPicture(HSDLWND hwnd, void *record) {
  auto *r = static_cast<PictureRecord *>(record);
  SDL_RemoveWinTimer(hwnd, PICTURE_TIMER_FRAME);
  SDL_RemoveWinTimer(hwnd, PICTURE_TIMER_LOOP);
  if (r->custom) UnloadWidgetCustorImage(r->custom);
  delete r;  // closes the GIF
}

void PaintPicture(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<PictureRecord *>(record);
  const SDL_Rect rc = display::Client(hwnd);
  gauge::Backdrop(hdc, element);
  if (r->restart) {
    r->restart = false;
    StartGif(hwnd, r, element);
  }
  uintptr_t bmp = r->builtin ? r->builtin : r->custom;
  if (!bmp && r->frames > 0) bmp = r->gif.frame(std::clamp(r->current, 0, r->frames - 1));
  if (bmp) SDL_DrawBitmap(hdc, bmp, 0, 0, rc.w, rc.h);
}

SDL_LRESULT PictureMessage(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM, void *record) {
  auto *r = static_cast<PictureRecord *>(record);
  if (msgid != SDL_MSG_TIMER || (wp != PICTURE_TIMER_FRAME && wp != PICTURE_TIMER_LOOP) || r->frames <= 0) return -2;
  r->current = (r->current + 1) % r->frames;
  if (r->gifMode == 2 && r->current == 0 && --r->loopsLeft <= 0) {
    SDL_InvalidateRect(hwnd, nullptr, 0);
    return 0;
  }
  ArmFrameTimer(hwnd, r);
  SDL_InvalidateRect(hwnd, nullptr, 0);
  return 0;
}

// A change of the selection register restarts the GIF mode.
int PictureBound(void *record, HtmlElement *element, HmiAddress addr) {
  auto *r = static_cast<PictureRecord *>(record);
  if (addr != HtmlElementRegAddr(element) || addr == 0) return 0;
  r->restart = r->frames > 0;  // done by the repaint that follows
  return 1;
}

const HmiWidgetOps kPictureOps = {CreatePicture, DestroyPicture, PaintPicture, PictureBound, PictureMessage};

/* ---- PNG image ---------------------------------------------------------------- */

struct PngRecord {
  uintptr_t image = 0;
};

void *CreatePng(HSDLWND, HtmlElement *element) {
  auto *r = new (std::nothrow) PngRecord;
  if (!r) return nullptr;
  const char *name = HostGetAttribute(element, HOST_ATTR_CUSTOM_IMAGE);
  if (name && EndsWith(name, ".png")) r->image = SDL_LoadBitmapFile(panel::RootedPath(std::string(kImageDir) + name).c_str());
  return r;
}

void DestroyPng(HSDLWND, void *record) {
  auto *r = static_cast<PngRecord *>(record);
  if (r->image) SDL_UnLoadBitmap(r->image);
  delete r;
}

void PaintPng(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<PngRecord *>(record);
  const SDL_Rect rc = display::Client(hwnd);
  gauge::Backdrop(hdc, element);
  if (r->image) {
    // Unscaled: the image as it is, or its top-left part.
    const int w = std::min<int>(rc.w, SDL_GetBitmapWidth(r->image)), h = std::min<int>(rc.h, SDL_GetBitmapHeight(r->image));
    SDL_Rect src{0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
    SDL_Rect dst{0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
    if (w > 0 && h > 0) SDL_DrawBitmapPart(hdc, r->image, &src, &dst);
    return;
  }
  display::SetPen(hdc, 0xFF000000u, 1);
  SDL_Rectangle(hdc, 0, 0, rc.w - 1, rc.h - 1);
}

int NeverBound(void *, HtmlElement *, HmiAddress) { return 0; }

const HmiWidgetOps kPngOps = {CreatePng, DestroyPng, PaintPng, NeverBound, nullptr};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT HmiPictureControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kPictureOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterHmiPictureControl(void) {
  return RegisterHmiWidgetClass(HMI_PICTURE_CLASS, HmiPictureControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int HmiPictureControlCleanup(void) { return SDL_UnRegisterWindow(HMI_PICTURE_CLASS); }
PANEL_EXTERN_C PANEL_API SDL_LRESULT HmiSvgControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kPngOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterHmiSvgControl(void) {
  return RegisterHmiWidgetClass(HMI_SVG_CLASS, HmiSvgControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int HmiSvgControlCleanup(void) { return SDL_UnRegisterWindow(HMI_SVG_CLASS); }
