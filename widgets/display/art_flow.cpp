// Pipe-flow art: horizontal pipes ("horiflow"), vertical pipes
// ("vertflow") and valves ("valveflow"). The pipe image (built-in 130 +
// "bmpindex", valves 160 + "bmpindex", or the element's custom image) is a
// vertical strip of frameNum frames; regAddr picks the frame. A pipe longer
// than its image is drawn from its two ends (two fifths each) and its middle
// fifth stretched between them. Over it either the caption or the liquid:
// while "addflow" (inverted by "reverse") reads 1 or more, the pipe's core
// is filled in the "lcolor" of that value and segments ("liquid": length,
// gap, 0 round or 1 arrow, period) in its "fcolor" move along the pipe in
// the direction "adddir" reads, one step per period.
//
// Owns the per-window record, the rotated image of a vertical pipe and a
// loaded custom image. Flow values beyond the colour lists use the last
// colour given.
#include <algorithm>
#include <new>

#include "runtime/panelcore.h"
#include "widgets/bit_widgets.h"
#include "widgets/display/display.h"
#include "widgets/display/display_paint.h"
#include "widgets/gauges/gauge_paint.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/sdl_bitmap.h"
#include "windowing/sdl_msgqueue.h"

namespace {

enum class Kind { Horizontal, Vertical, Valve };

constexpr uint32_t kDefaultLiquid = 0x2080F0, kDefaultSegment = 0xF0F8FF;

struct FlowRecord {
  Kind kind = Kind::Horizontal;
  HmiCaption caption{};
  HmiAddress dirAddr = 0, flowAddr = 0;
  int dirBit = -1, flowBit = -1;
  int reverse = 0;
  uint32_t lcolor[FLOW_MAX_COLORS] = {0};
  uint32_t fcolor[FLOW_MAX_COLORS] = {0};
  int lcount = 0, fcount = 0;
  int segment = 10, gap = 10, shape = 0, period = 200;  // "liquid"
  uintptr_t image = 0;        // strip as drawn (rotated for a vertical pipe)
  bool ownImage = false;      // image is ours to unload (rotated copy)
  uintptr_t custom = 0;       // loaded custom image, unloaded on destroy
  int frames = 1;
  int phase = 0;              // animation offset in pixels
  bool tick = false;          // the caption step is due
};

uint32_t PickColour(const uint32_t *list, int count, int flow, uint32_t fallback) {
  if (count <= 0) return fallback;
  return list[std::clamp(flow - 1, 0, count - 1)] & 0xFFFFFF;
}

void *Create(Kind kind, HSDLWND hwnd, HtmlElement *element) {
  auto *r = new (std::nothrow) FlowRecord;
  if (!r) return nullptr;
  r->kind = kind;
  getWidgetCaptionData(element, &r->caption);
  r->dirBit = getWidgetAddrParam(element, "adddir", &r->dirAddr);
  r->flowBit = getWidgetAddrParam(element, "addflow", &r->flowAddr);
  r->reverse = getreserved(element);
  r->lcount = std::max(0, getWidgetArrayU32Param(element, "lcolor", r->lcolor, FLOW_MAX_COLORS));
  r->fcount = std::max(0, getWidgetArrayU32Param(element, "fcolor", r->fcolor, FLOW_MAX_COLORS));
  int32_t liquid[4] = {10, 10, 0, 200};
  getWidgetArrayIntParam(element, "liquid", liquid, 4);
  r->segment = std::max(1, liquid[0]);
  r->gap = std::max(1, liquid[1]);
  r->shape = liquid[2] == 1 ? 1 : 0;
  r->period = std::max(30, liquid[3]);
  r->frames = std::max(1, static_cast<int>(HtmlElementFrameNum(element)));
  r->custom = bitwidget::CustomImage(element);
  const int base = kind == Kind::Valve ? FLOW_VALVE_IMAGE_BASE : FLOW_PIPE_IMAGE_BASE;
  uintptr_t source = r->custom ? r->custom : getWidgetImage(base + getWidgetIntParamValue(element, "bmpindex"));
  if (source && kind == Kind::Vertical) {
    r->image = SDL_CreateRotateBitmap(source, 90);
    r->ownImage = r->image != 0;
  } else {
    r->image = source;
  }
  if (r->caption.text && r->caption.speed > 0) SDL_SetWinTimer(hwnd, FLOW_TIMER_STEP, std::max(30, 1000 / r->caption.speed));
  else if (!r->caption.text) SDL_SetWinTimer(hwnd, FLOW_TIMER_STEP, r->period);
  return r;
}
void *CreateH(HSDLWND hwnd, HtmlElement *e) { return Create(Kind::Horizontal, hwnd, e); }
void *CreateV(HSDLWND hwnd, HtmlElement *e) { return Create(Kind::Vertical, hwnd, e); }
void *CreateValve(HSDLWND hwnd, HtmlElement *e) { return Create(Kind::Valve, hwnd, e); }

void Destroy(HSDLWND hwnd, void *record) {
  auto *r = static_cast<FlowRecord *>(record);
  SDL_RemoveWinTimer(hwnd, FLOW_TIMER_STEP);
  HmiCaptionRelease(&r->caption);
  if (r->ownImage && r->image) SDL_UnLoadBitmap(r->image);
  if (r->custom) UnloadWidgetCustorImage(r->custom);
  delete r;
}

bool Vertical(const FlowRecord *r) { return r->kind == Kind::Vertical; }

// Draws the frame of the strip along the pipe: ends of two fifths of the
// frame's length each, the middle fifth stretched over the rest.
void DrawPipe(HSDLDC hdc, const FlowRecord *r, int frame, const SDL_Rect &rc) {
  const int bw = SDL_GetBitmapWidth(r->image), bh = SDL_GetBitmapHeight(r->image);
  if (bw <= 0 || bh <= 0) return;
  const bool vert = Vertical(r);
  // Frame geometry in pipe terms: length along the pipe, thickness across.
  const int length = vert ? bh : bw;
  const int thick = std::max(1, (vert ? bw : bh) / r->frames);
  const int across0 = vert ? (r->frames - 1 - frame) * thick : frame * thick;  // rotation reverses the order
  const int pipeLen = vert ? rc.h : rc.w, pipeThick = vert ? rc.w : rc.h;
  auto part = [&](int srcAlong, int srcLen, int dstAlong, int dstLen) {
    if (srcLen <= 0 || dstLen <= 0) return;
    SDL_Rect src = vert ? SDL_Rect{static_cast<Sint16>(across0), static_cast<Sint16>(srcAlong),
                                   static_cast<Uint16>(thick), static_cast<Uint16>(srcLen)}
                        : SDL_Rect{static_cast<Sint16>(srcAlong), static_cast<Sint16>(across0),
                                   static_cast<Uint16>(srcLen), static_cast<Uint16>(thick)};
    SDL_Rect dst = vert ? SDL_Rect{0, static_cast<Sint16>(dstAlong), static_cast<Uint16>(pipeThick),
                                   static_cast<Uint16>(dstLen)}
                        : SDL_Rect{static_cast<Sint16>(dstAlong), 0, static_cast<Uint16>(dstLen),
                                   static_cast<Uint16>(pipeThick)};
    SDL_DrawBitmapPart(hdc, r->image, &src, &dst);
  };
  if (pipeLen <= length || length < 5) {
    part(0, length, 0, pipeLen);
    return;
  }
  const int end = length * 2 / 5;
  const int endDst = std::max(1, end * pipeThick / thick);  // scaled to the pipe's thickness
  const int endLen = std::min(endDst, pipeLen / 2);
  part(0, end, 0, endLen);
  part(end, length - 2 * end, endLen, pipeLen - 2 * endLen);
  part(length - end, end, pipeLen - endLen, endLen);
}

void DrawLiquid(HSDLDC hdc, const FlowRecord *r, int flow, bool backwards, const SDL_Rect &rc) {
  const bool vert = Vertical(r);
  const int pipeLen = vert ? rc.h : rc.w, pipeThick = vert ? rc.w : rc.h;
  const int core0 = pipeThick / 4, core = std::max(1, pipeThick - 2 * core0);
  auto box = [&](int along, int len, int a0, int alen, uint32_t rgb) {
    if (vert)
      display::Fill(hdc, a0, along, alen, len, 0xFF000000u | rgb);
    else
      display::Fill(hdc, along, a0, len, alen, 0xFF000000u | rgb);
  };
  box(0, pipeLen, core0, core, PickColour(r->lcolor, r->lcount, flow, kDefaultLiquid));
  const uint32_t seg = PickColour(r->fcolor, r->fcount, flow, kDefaultSegment);
  const int pitch = r->segment + r->gap;
  const int segThick = std::max(1, core / 2), segAcross = core0 + (core - segThick) / 2;
  const int shift = r->phase % pitch;
  for (int s = -pitch + shift; s < pipeLen; s += pitch) {
    const int at = backwards ? pipeLen - s - r->segment : s;
    const int a = std::max(0, at), e = std::min(pipeLen, at + r->segment);
    if (e <= a) continue;
    if (r->shape == 1) {
      // Arrow: a body and a point towards the flow.
      const int head = std::max(1, std::min(r->segment / 2, segThick));
      SDL_SetBrushColor(hdc, SDL_MapARGBPixelColor(0xFF000000u | seg));
      const int tip = backwards ? at : at + r->segment, base = backwards ? at + head : at + r->segment - head;
      const int bodyA = backwards ? base : at, bodyE = backwards ? at + r->segment : base;
      box(std::max(0, bodyA), std::min(pipeLen, bodyE) - std::max(0, bodyA), segAcross, segThick, seg);
      SDL_Point p[3];
      auto pt = [&](int along, int across) {
        return vert ? SDL_Point{static_cast<Sint16>(across), static_cast<Sint16>(along)}
                    : SDL_Point{static_cast<Sint16>(along), static_cast<Sint16>(across)};
      };
      p[0] = pt(base, core0);
      p[1] = pt(tip, core0 + core / 2);
      p[2] = pt(base, core0 + core - 1);
      SDL_FillPloygon(hdc, p, 3);
    } else {
      display::SetBrush(hdc, 0xFF000000u | seg);
      if (vert)
        SDL_FillRound(hdc, segAcross, a, segThick, e - a, segThick / 2);
      else
        SDL_FillRound(hdc, a, segAcross, e - a, segThick, segThick / 2);
    }
  }
}

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<FlowRecord *>(record);
  const SDL_Rect rc = display::Client(hwnd);
  gauge::Backdrop(hdc, element);
  const uint32_t value = bitwidget::ReadBit(HtmlElementRegAddr(element), HtmlElementBitIndex(element));
  const int frame = static_cast<int>(std::min<uint32_t>(value, static_cast<uint32_t>(r->frames - 1)));
  if (r->image) DrawPipe(hdc, r, frame, rc);
  if (r->caption.text) {
    const bool advance = r->tick && value >= 1 && r->frames == 1;
    drawWidgetCaption(element, hdc, &r->caption, hwnd, advance ? CAPTION_STEP_ADVANCE : CAPTION_STEP_NONE);
    r->tick = false;
    return;
  }
  uint32_t flow = r->flowAddr ? bitwidget::ReadBit(r->flowAddr, r->flowBit) : 0;
  if (r->reverse) flow = flow ? 0 : 1;
  if (flow >= 1) {
    const bool backwards = r->dirAddr && bitwidget::ReadBit(r->dirAddr, r->dirBit) != 0;
    DrawLiquid(hdc, r, static_cast<int>(std::min<uint32_t>(flow, FLOW_MAX_COLORS)), backwards, rc);
  }
}

SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM, void *record) {
  auto *r = static_cast<FlowRecord *>(record);
  if (msgid != SDL_MSG_TIMER || wp != FLOW_TIMER_STEP) return -2;
  if (r->caption.text) {
    r->tick = true;
    SDL_SetWinTimer(hwnd, FLOW_TIMER_STEP, std::max(30, 1000 / std::max<int>(1, r->caption.speed)));
  } else {
    r->phase = (r->phase + std::max(1, (r->segment + r->gap) / 4)) % (r->segment + r->gap);
    SDL_SetWinTimer(hwnd, FLOW_TIMER_STEP, r->period);
  }
  SDL_InvalidateRect(hwnd, nullptr, 0);
  return 0;
}

int IsBound(void *record, HtmlElement *element, HmiAddress addr) {
  auto *r = static_cast<FlowRecord *>(record);
  return addr == HtmlElementRegAddr(element) || (r->dirAddr && addr == r->dirAddr) ||
         (r->flowAddr && addr == r->flowAddr);
}

const HmiWidgetOps kHorizontal = {CreateH, Destroy, Paint, IsBound, Message};
const HmiWidgetOps kVertical = {CreateV, Destroy, Paint, IsBound, Message};
const HmiWidgetOps kValve = {CreateValve, Destroy, Paint, IsBound, Message};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT ArtFlowControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kHorizontal, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API SDL_LRESULT VertArtFlowControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kVertical, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API SDL_LRESULT ValveArtFlowControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kValve, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterArtFlowControl(void) {
  return RegisterHmiWidgetClass(HMI_HORIFLOW_CLASS, ArtFlowControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int ArtFlowControlCleanup(void) { return SDL_UnRegisterWindow(HMI_HORIFLOW_CLASS); }
PANEL_EXTERN_C PANEL_API int RegisterVertArtFlowControl(void) {
  return RegisterHmiWidgetClass(HMI_VERTFLOW_CLASS, VertArtFlowControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int VertArtFlowControlCleanup(void) { return SDL_UnRegisterWindow(HMI_VERTFLOW_CLASS); }
PANEL_EXTERN_C PANEL_API int RegisterValveArtFlowControl(void) {
  return RegisterHmiWidgetClass(HMI_VALVEFLOW_CLASS, ValveArtFlowControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int ValveArtFlowControlCleanup(void) { return SDL_UnRegisterWindow(HMI_VALVEFLOW_CLASS); }

// Keep in step with IsBound: the map delivers changes of these addresses.
extern const HmiFollowedParam kArtFlowFollowed[] = {{"adddir", 1, nullptr}, {"addflow", 1, nullptr}, {nullptr, 0, nullptr}};
