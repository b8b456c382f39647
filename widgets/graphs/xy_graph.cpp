// XY graph ("xygraph"): up to 16 channels of "datanum" points each, drawn
// as joined points across the plot. A channel's points come from
// "datanum" consecutive registers (mode 0), from one register read at each
// paint into a ring (mode 1), or from the history of a sample group.
//
// Owns the rings. Every point is limited to the channel's clamp range and
// to its value range; a channel whose range is empty is not drawn. Ranges
// may be read from registers at every paint; their address texts are kept
// whole, whatever their length. The ring holds numbers, so registers of every
// element size (up to 8-byte doubles) keep their values. A change of a range
// register in use or of a register a channel draws repaints the graph.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "runtime/platform/seams.h"
#include "runtime/services/sampling.h"
#include "widgets/gauges/gauge_paint.h"
#include "widgets/gauges/gauge_params.h"
#include "widgets/graphs/graph_math.h"
#include "widgets/graphs/graphs.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/sdl_msgqueue.h"

namespace {

constexpr int kAddrTextBytes = 64;   // room for any address text
constexpr int kMaxPoints = XYGRAPH_MAX_POINTS;
constexpr int kScaleTextWidth = 44;  // room left of the plot for the scale values
enum Source { kRegisters = 0, kSample = 1 };
enum RegisterMode { kConsecutive = 0, kRing = 1 };

struct XYChannel {
  double ymin = 0, ymax = 0;        // value range
  bool rangeFromRegisters = false;  // "ytype" 1
  HmiAddress yminAddr = 0, ymaxAddr = 0;
  uint32_t colour = 0;              // 0xAARRGGBB
  double clampMin = 0, clampMax = 0;  // "ch_min", "ch_max"
  int source = kRegisters;
  int group = 0;                    // sample group (0-based)
  HmiAddress reg = 0;               // "ch_reg"
  int mode = kConsecutive;
  std::vector<double> ring;         // mode 1: the values read, oldest overwritten
  int written = 0;                  // values written into the ring so far (saturates)
  int next = 0;                     // ring write position
};

struct XYRecord {
  uint32_t background = 0;
  int points = 0;
  bool sharedRange = true;          // "ynoshare" 0: channel 0's range for all
  int divisions = 0;
  uint32_t scaleColour = 0;
  bool scaleValues = false;
  int selected = 0;
  int periodMs = 0;                 // 0: no timer
  std::vector<XYChannel> channels;
};

// Address texts of the list `name`, each parsed whole (0 for an absent or bad item).
void ReadAddressTexts(HtmlElement *element, const char *name, HmiAddress *out, int count) {
  std::vector<char> texts(static_cast<size_t>(count) * kAddrTextBytes, 0);
  getWidgetArrayStrParam(element, name, texts.data(), kAddrTextBytes, count);
  for (int i = 0; i < count; ++i) {
    HmiAddress a = 0;
    const char *t = &texts[static_cast<size_t>(i) * kAddrTextBytes];
    out[i] = *t && strtohmiaddr(t, &a) >= -1 ? a : 0;
  }
}

void *Create(HSDLWND hwnd, HtmlElement *element) {
  auto *r = new (std::nothrow) XYRecord;
  if (!r) return nullptr;
  constexpr int N = XYGRAPH_MAX_CHANNELS;
  r->background = getWidgetU32ParamValue(element, "bkcolor") & 0xFFFFFF;
  const int count = std::clamp(getWidgetIntParamValue(element, "chnum"), 0, N);
  r->points = std::clamp(getWidgetIntParamValue(element, "datanum"), 0, kMaxPoints);
  r->sharedRange = getWidgetIntParamValue(element, "ynoshare") == 0;
  r->divisions = std::max(0, getWidgetIntParamValue(element, "scalenum"));
  r->scaleColour = getWidgetU32ParamValue(element, "scalecolor") & 0xFFFFFF;
  r->scaleValues = getWidgetIntParamValue(element, "scdatadis") != 0;
  const int refsec = getWidgetIntParamValue(element, "refsec");
  if (getWidgetIntParamValue(element, "refmode") == 0 && refsec > 0) r->periodMs = refsec * 1000;
  int ytype[N], ymin[N], ymax[N], chmin[N], chmax[N], datas[N], ids[N], regmode[N];
  uint32_t colours[N];
  HmiAddress yminAddr[N], ymaxAddr[N], regs[N];
  gauge::ReadInts(element, "ytype", ytype, N);
  gauge::ReadInts(element, "ymin", ymin, N);
  gauge::ReadInts(element, "ymax", ymax, N);
  gauge::ReadInts(element, "ch_min", chmin, N);
  gauge::ReadInts(element, "ch_max", chmax, N);
  gauge::ReadInts(element, "ch_datas", datas, N);
  gauge::ReadInts(element, "ch_id", ids, N);
  gauge::ReadInts(element, "ch_regmode", regmode, N);
  gauge::ReadWords(element, "ch_color", colours, N);
  ReadAddressTexts(element, "yminaddr", yminAddr, N);
  ReadAddressTexts(element, "ymaxaddr", ymaxAddr, N);
  ReadAddressTexts(element, "ch_reg", regs, N);
  r->channels.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    XYChannel &c = r->channels[static_cast<size_t>(i)];
    c.ymin = ymin[i];
    c.ymax = ymax[i];
    c.rangeFromRegisters = ytype[i] == 1;
    c.yminAddr = yminAddr[i];
    c.ymaxAddr = ymaxAddr[i];
    c.colour = colours[i];
    c.clampMin = chmin[i];
    c.clampMax = chmax[i];
    c.source = datas[i] == kSample ? kSample : kRegisters;
    c.group = ids[i] < 1 ? 0 : ids[i] - 1;
    c.reg = regs[i];
    c.mode = regmode[i] == kRing ? kRing : kConsecutive;
    if (c.source == kRegisters) c.ring.assign(static_cast<size_t>(r->points), 0.0);
  }
  if (r->periodMs > 0) SDL_SetWinTimer(hwnd, XYGRAPH_TIMER_REFRESH, r->periodMs);
  return r;
}

void Destroy(HSDLWND hwnd, void *record) {
  SDL_RemoveWinTimer(hwnd, XYGRAPH_TIMER_REFRESH);
  delete static_cast<XYRecord *>(record);
}

// The points of a channel, oldest first.
std::vector<double> ChannelValues(XYRecord *r, XYChannel &c) {
  std::vector<double> v;
  if (r->points <= 0) return v;
  if (c.source == kSample) {
    const int length = HMIGetSampleDatalength(c.group);
    if (length <= 0) return v;
    std::vector<uint8_t> buf(static_cast<size_t>(length) * static_cast<size_t>(r->points), 0);
    const int n = HMIReadHistorySample(c.group, 0, static_cast<uint32_t>(PanelWallClockMs() / 1000), buf.data(),
                                       static_cast<int>(buf.size()));
    const int type = HMIGetSampleChannelType(c.group), size = HMIGetSampleChannelSize(c.group);
    for (int i = std::min(n, r->points) - 1; i >= 0; --i)  // records come newest first
      v.push_back(graph::SampleChannelValue(&buf[static_cast<size_t>(i) * static_cast<size_t>(length)], length, 0, size, type));
    return v;
  }
  if (c.mode == kConsecutive) {
    v.assign(static_cast<size_t>(r->points), 0.0);
    if (gauge::ReadNumbers(c.reg, v.data(), r->points) == 0) v.clear();
    return v;
  }
  // Ring: one value per paint; once full the oldest is drawn first.
  c.ring[static_cast<size_t>(c.next)] = gauge::ReadNumber(c.reg);
  c.next = (c.next + 1) % r->points;
  c.written = std::min(c.written + 1, r->points);
  const int start = c.written < r->points ? 0 : c.next;
  for (int k = 0; k < c.written; ++k) v.push_back(c.ring[static_cast<size_t>((start + k) % r->points)]);
  return v;
}

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<XYRecord *>(record);
  SDL_Rect rc{0, 0, 0, 0};
  SDL_GetClientRect(hwnd, &rc);
  if (r->background)
    gauge::FillBox(hdc, 0, 0, rc.w, rc.h, r->background);
  else
    gauge::Backdrop(hdc, element);
  for (XYChannel &c : r->channels)
    if (c.rangeFromRegisters) {
      c.ymin = gauge::ReadNumber(c.yminAddr);
      c.ymax = gauge::ReadNumber(c.ymaxAddr);
    }
  if (r->sharedRange && !r->channels.empty())
    for (XYChannel &c : r->channels) {
      c.ymin = r->channels[0].ymin;
      c.ymax = r->channels[0].ymax;
    }
  const int left = r->scaleValues ? kScaleTextWidth : 1;
  const SDL_Rect plot{static_cast<Sint16>(left), 1, static_cast<Uint16>(std::max(0, rc.w - left - 2)),
                      static_cast<Uint16>(std::max(0, rc.h - 3))};
  // Scale: evenly spaced divisions both ways, with the selected channel's values.
  HSDLFONT font = r->scaleValues ? MyGetFont(hwnd) : 0;
  if (r->divisions > 0) {
    gauge::SetPen(hdc, r->scaleColour, 1);
    for (int i = 0; i <= r->divisions; ++i) {
      const int y = plot.y + i * (plot.h - 1) / r->divisions, x = plot.x + i * (plot.w - 1) / r->divisions;
      gauge::Line(hdc, plot.x, y, plot.x + plot.w - 1, y);
      gauge::Line(hdc, x, plot.y, x, plot.y + plot.h - 1);
      if (font && !r->channels.empty()) {
        const XYChannel &s = r->channels[static_cast<size_t>(r->selected % static_cast<int>(r->channels.size()))];
        char text[32];
        snprintf(text, sizeof text, "%g", s.ymax - i * (s.ymax - s.ymin) / r->divisions);
        gauge::DrawTextAt(hdc, font, text, r->scaleColour, plot.x - 2, y, gauge::Align::End, gauge::Align::Centre);
      }
    }
  }
  if (font) SDL_DeleteFont(font);
  std::vector<SDL_Point> line;
  for (XYChannel &c : r->channels) {
    std::vector<double> values = ChannelValues(r, c);  // read even when not drawn: the ring keeps turning
    if (!graph::DrawableRange(c.ymin, c.ymax) || values.empty()) continue;
    line.clear();
    const int count = static_cast<int>(values.size());
    for (int k = 0; k < count; ++k) {
      const double v = gauge::Clamp(gauge::Clamp(values[static_cast<size_t>(k)], c.clampMin, c.clampMax), c.ymin, c.ymax);
      // A ring not yet full spreads its values over the whole width of `points`.
      const int span = c.source == kRegisters && c.mode == kRing ? r->points : count;
      line.push_back(SDL_Point{graph::XYX(k, span, plot.x, plot.w - 1), graph::XYY(v, c.ymin, c.ymax, plot.y, plot.h)});
    }
    gauge::SetPen(hdc, c.colour & 0xFFFFFF, 1);
    gauge::SetBrush(hdc, c.colour & 0xFFFFFF);
    if (line.size() >= 2)
      SDL_DrawPloygon(hdc, line.data(), static_cast<int>(line.size()));
    else
      SDL_FillBox(hdc, line[0].x, line[0].y, line[0].x, line[0].y);
  }
}

SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM /*lp*/, void *record) {
  auto *r = static_cast<XYRecord *>(record);
  if (msgid == SDL_MSG_TIMER && wp == XYGRAPH_TIMER_REFRESH) {
    SDL_InvalidateRect(hwnd, nullptr, 1);
    if (r->periodMs > 0) SDL_SetWinTimer(hwnd, XYGRAPH_TIMER_REFRESH, r->periodMs);
    return 0;
  }
  if (msgid == SDL_MSG_MOUSE_LDBLCLK && r->scaleValues && !r->channels.empty()) {
    r->selected = (r->selected + 1) % static_cast<int>(r->channels.size());
    SDL_InvalidateRect(hwnd, nullptr, 1);
    return 0;
  }
  return -2;
}

// Whether `addr` is one of the `count` elements from `first`.
bool AmongElements(HmiAddress first, int count, HmiAddress addr) {
  if (!first || count <= 0 || (addr & 0xFFFF0000u) != (first & 0xFFFF0000u)) return false;
  const unsigned step = HmiAddressOffset(HmiFollowedElement(first, 1)) - HmiAddressOffset(first);
  const unsigned d = HmiAddressOffset(addr) - HmiAddressOffset(first);
  return HmiAddressOffset(addr) >= HmiAddressOffset(first) && step > 0 && d % step == 0 &&
         d / step < static_cast<unsigned>(count);
}

// Keep in step with kXYGraphFollowed: the range registers in use (channel 0's
// alone when the range is shared) and every register a channel draws.
int IsBound(void *record, HtmlElement * /*element*/, HmiAddress addr) {
  auto *r = static_cast<XYRecord *>(record);
  if (!addr) return 0;
  for (size_t i = 0; i < r->channels.size(); ++i) {
    const XYChannel &c = r->channels[i];
    if (c.rangeFromRegisters && (i == 0 || !r->sharedRange) && (addr == c.yminAddr || addr == c.ymaxAddr)) return 1;
    if (c.source == kRegisters && AmongElements(c.reg, c.mode == kConsecutive ? r->points : 1, addr)) return 1;
  }
  return 0;
}

const HmiWidgetOps kOps = {Create, Destroy, Paint, IsBound, Message};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT XYGraphCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterXYGraphControl(void) {
  return RegisterHmiWidgetClass(HMI_XYGRAPH_CLASS, XYGraphCtrlProc, WIDGET_BK_GRAPH);
}
PANEL_EXTERN_C PANEL_API int XYGraphControlCleanup(void) { return SDL_UnRegisterWindow(HMI_XYGRAPH_CLASS); }

extern const HmiFollowedParam kXYGraphFollowed[] = {
    {"yminaddr", 1, nullptr}, {"ymaxaddr", 1, nullptr}, {"ch_reg", XYGRAPH_MAX_POINTS, "datanum"}, {nullptr, 0, nullptr}};
