// Trend graph ("samplegraph"): the sampled history of up to 50 channels as
// curves over a time axis, newest at the right, refreshed every period.
//
// Channels come from sample groups block by block: channel 0 is the first
// channel of group "sid", and each group contributes all of its channels
// before the next group starts. Each group read keeps the newest `points`
// records (time span / period, at most graph::kMaxTrendPoints).
//
// Owns the group buffers and the layout. A channel whose range is empty is
// not drawn; with fewer than two points or records nothing is drawn for it.
// Timer 1001 re-reads the history; new records repaint the graph, otherwise
// only the clock text and the time labels are refreshed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "runtime/platform/seams.h"
#include "runtime/services/sampling.h"
#include "widgets/bit_widgets.h"
#include "widgets/gauges/gauge_paint.h"
#include "widgets/graphs/graph_math.h"
#include "widgets/graphs/graphs.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/sdl_msgqueue.h"

namespace {

constexpr int kGridLines = 11;      // value grid: 0 .. 10 tenths
constexpr int kTimeLines = 6;       // at most this many time lines
constexpr int kDotRadius = 4;       // markers of triggered groups
constexpr int kDefaultPeriodMs = 1000;
constexpr int kDefaultFontHeight = 16;
constexpr uint32_t kSystemText = 0x000000;
constexpr int kPlotCorner = 4;              // corner radius of the plot's box

// One sample group as the trend reads it.
struct GroupReader {
  int group = 0;
  int channels = 0;
  int recordLength = 0;
  int type = 0, size = 0;
  bool triggered = false;
  std::vector<uint8_t> buffer;  // newest record first
  int records = 0;
  uint32_t newest = 0;          // time of the newest record read
};

struct Channel {
  int reader = -1;              // index into readers
  int column = 0;               // channel within the group's record
  uint32_t colour = 0;
  double min = 0, max = 0;
  char name[SAMPLEGRAPH_NAME_BYTES] = {0};
};

struct TrendRecord {
  int period = kDefaultPeriodMs;
  int timeSpan = 0;
  int points = 0;
  std::vector<GroupReader> readers;
  std::vector<Channel> channels;
  int shown = 0;                // channel whose scale and name are shown
  bool rb = true;               // "R/B": periodic groups as lines (1) or triggered groups with markers (0)
  bool rangeByRegisters = false;
  HmiAddress channelAddr = 0, minAddr = 0, maxAddr = 0;
  uint32_t fill = 0, grid = 0, timeLabel = 0, valueLabel = 0;
  // Layout, made at the first paint.
  bool laidOut = false;
  int fontHeight = kDefaultFontHeight;
  SDL_Rect plot{}, timeText{}, timeLabels{}, nameBox{}, rbBox{};
};

// A box with rounded corners from plain fills and four quarter discs: the
// distance-rendered rounded box of the window system costs a pass over every
// pixel of the plot, at every repaint.
void FillRoundedBox(HSDLDC hdc, const SDL_Rect &b, int corner, uint32_t rgb) {
  const int k = std::min({corner, b.w / 2, b.h / 2});
  gauge::FillBox(hdc, b.x + k, b.y, b.w - 2 * k, b.h, rgb);
  gauge::FillBox(hdc, b.x, b.y + k, b.w, b.h - 2 * k, rgb);
  if (k <= 0) return;
  gauge::SetBrush(hdc, rgb);
  for (int cx : {b.x + k, b.x + b.w - 1 - k})
    for (int cy : {b.y + k, b.y + b.h - 1 - k}) SDL_FillCircle(hdc, cx, cy, 0, k);
}

uint32_t NowSeconds() { return static_cast<uint32_t>(PanelWallClockMs() / 1000); }

void ReadGroup(GroupReader &g, int points) {
  if (g.buffer.empty()) return;
  const int n = HMIReadHistorySample(g.group, 0, NowSeconds(), g.buffer.data(), static_cast<int>(g.buffer.size()));
  g.records = std::clamp(n, 0, points);
  g.newest = 0;
  if (g.records > 0) memcpy(&g.newest, g.buffer.data(), 4);
}

// The readers of the groups the channels need, and each channel's place.
void OpenReaders(TrendRecord *r, int firstGroup, int count) {
  int group = firstGroup;
  while (static_cast<int>(r->channels.size()) < count && group < HMIGetSampleDefNum() &&
         r->readers.size() < SAMPLEGRAPH_MAX_CHANNELS) {
    GroupReader g;
    g.group = group++;
    g.channels = HMIGetSampleChannels(g.group);
    g.recordLength = HMIGetSampleDatalength(g.group);
    g.type = HMIGetSampleChannelType(g.group);
    g.size = HMIGetSampleChannelSize(g.group);
    g.triggered = HMIGetSampletype(g.group) > 0;
    if (g.channels <= 0) continue;
    // A group without data length stays empty: its channels draw nothing.
    if (g.recordLength > 0 && r->points > 0) {
      try {
        g.buffer.assign(static_cast<size_t>(g.recordLength) * static_cast<size_t>(r->points), 0);
      } catch (const std::bad_alloc &) {
        g.buffer.clear();  // skipped: nothing drawn for this group
      }
    }
    ReadGroup(g, r->points);
    r->readers.push_back(std::move(g));
    for (int c = 0; c < r->readers.back().channels && static_cast<int>(r->channels.size()) < count; ++c) {
      Channel ch;
      ch.reader = static_cast<int>(r->readers.size()) - 1;
      ch.column = c;
      r->channels.push_back(ch);
    }
  }
  while (static_cast<int>(r->channels.size()) < count) r->channels.push_back(Channel{});  // no group: nothing drawn
}

void *Create(HSDLWND hwnd, HtmlElement *element) {
  auto *r = new (std::nothrow) TrendRecord;
  if (!r) return nullptr;
  const int count = std::clamp(getWidgetIntParamValue(element, "num"), 0, SAMPLEGRAPH_MAX_CHANNELS);
  r->period = getWidgetIntParamValue(element, "ms");
  if (r->period < 1) r->period = kDefaultPeriodMs;
  r->timeSpan = getWidgetIntParamValue(element, "time_span");
  r->points = graph::TrendPoints(r->timeSpan, r->period);
  const int sid = getWidgetIntParamValue(element, "sid");
  OpenReaders(r, sid < 1 ? 0 : sid - 1, count);
  std::vector<uint32_t> colours(SAMPLEGRAPH_MAX_CHANNELS, 0);
  std::vector<int32_t> mins(SAMPLEGRAPH_MAX_CHANNELS, 0), maxs(SAMPLEGRAPH_MAX_CHANNELS, 0);
  getWidgetArrayU32Param(element, "color", colours.data(), SAMPLEGRAPH_MAX_CHANNELS);
  getWidgetArrayIntParam(element, "minvalue", mins.data(), SAMPLEGRAPH_MAX_CHANNELS);
  getWidgetArrayIntParam(element, "maxvalue", maxs.data(), SAMPLEGRAPH_MAX_CHANNELS);
  std::vector<char> names(static_cast<size_t>(SAMPLEGRAPH_MAX_CHANNELS) * SAMPLEGRAPH_NAME_BYTES, 0);
  getWidgetArrayStrParam(element, "text", names.data(), SAMPLEGRAPH_NAME_BYTES, SAMPLEGRAPH_MAX_CHANNELS);
  for (size_t i = 0; i < r->channels.size(); ++i) {
    Channel &ch = r->channels[i];
    ch.colour = colours[i] & 0xFFFFFF;
    ch.min = mins[i];
    ch.max = maxs[i];
    memcpy(ch.name, &names[i * SAMPLEGRAPH_NAME_BYTES], SAMPLEGRAPH_NAME_BYTES - 1);
  }
  r->rangeByRegisters = getWidgetIntParamValue(element, "addr_enable") != 0;
  if (r->rangeByRegisters) {
    r->channelAddr = HtmlElementRegAddr(element);
    getWidgetAddrParam(element, "minaddr", &r->minAddr);
    getWidgetAddrParam(element, "maxaddr", &r->maxAddr);
  }
  r->fill = getWidgetU32ParamValue(element, "grid_fillcolor") & 0xFFFFFF;
  r->grid = getWidgetU32ParamValue(element, "grid_color") & 0xFFFFFF;
  uint32_t labels[2] = {0, 0};
  getWidgetArrayU32Param(element, "label_color", labels, 2);
  r->timeLabel = labels[0] & 0xFFFFFF;
  r->valueLabel = labels[1] & 0xFFFFFF;
  SDL_SetWinTimer(hwnd, SAMPLEGRAPH_TIMER_REFRESH, r->period);
  return r;
}

void Destroy(HSDLWND hwnd, void *record) {
  SDL_RemoveWinTimer(hwnd, SAMPLEGRAPH_TIMER_REFRESH);
  delete static_cast<TrendRecord *>(record);
}

void Layout(TrendRecord *r, const SDL_Rect &rc, HSDLFONT font) {
  const int fh = font ? std::max(8, SDL_GetFontHeight(font)) : kDefaultFontHeight;
  r->fontHeight = fh;
  const int left = 3 * fh, bottom = 2 * fh + 6;
  r->plot = SDL_Rect{static_cast<Sint16>(left), static_cast<Sint16>(fh / 2), static_cast<Uint16>(std::max(0, rc.w - left - 6)),
                     static_cast<Uint16>(std::max(0, rc.h - bottom - fh / 2))};
  r->timeText = SDL_Rect{0, static_cast<Sint16>(rc.h - fh), static_cast<Uint16>(rc.w), static_cast<Uint16>(fh)};
  r->timeLabels = SDL_Rect{0, static_cast<Sint16>(r->plot.y + r->plot.h + 1), static_cast<Uint16>(rc.w),
                           static_cast<Uint16>(std::max(0, rc.h - fh - (r->plot.y + r->plot.h + 1)))};
  r->nameBox = SDL_Rect{1, static_cast<Sint16>(r->plot.y + r->plot.h / 2 - fh / 2), static_cast<Uint16>(std::max(0, left - 4)),
                        static_cast<Uint16>(fh)};
  r->rbBox = SDL_Rect{1, static_cast<Sint16>(rc.h - fh), static_cast<Uint16>(std::max(0, 2 * fh)), static_cast<Uint16>(fh)};
  r->laidOut = true;
}

uint32_t NewestTime(const TrendRecord *r) {
  uint32_t t = 0;
  for (const GroupReader &g : r->readers) t = std::max(t, g.newest);
  return t;
}

void DrawCurves(HSDLDC hdc, const TrendRecord *r) {
  const SDL_Rect &p = r->plot;
  const int bottom = p.y + p.h - 1;
  std::vector<SDL_Point> line;
  for (const Channel &ch : r->channels) {
    if (ch.reader < 0 || !graph::DrawableRange(ch.min, ch.max) || r->points < 2) continue;
    const GroupReader &g = r->readers[static_cast<size_t>(ch.reader)];
    const int n = std::min(g.records, r->points);
    if (n < 2) continue;
    if (r->rb == g.triggered) continue;  // R/B 1: periodic groups; 0: triggered groups
    line.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const uint8_t *rec = g.buffer.data() + static_cast<size_t>(i) * static_cast<size_t>(g.recordLength);
      const double v = graph::SampleChannelValue(rec, g.recordLength, ch.column, g.size, g.type);
      line[static_cast<size_t>(i)] = SDL_Point{graph::TrendX(i, n, r->points, p.x, p.w - 1),
                                               graph::TrendY(v, ch.min, ch.max, bottom, p.h)};
    }
    gauge::SetPen(hdc, ch.colour, 1);
    SDL_DrawPloygon(hdc, line.data(), n);
    if (g.triggered) {
      gauge::SetBrush(hdc, ch.colour);
      for (const SDL_Point &pt : line) SDL_FillCircle(hdc, pt.x, pt.y, 0, kDotRadius);
    }
  }
}

void FormatClock(char *out, size_t size) {
  const time_t now = static_cast<time_t>(NowSeconds());
  struct tm tm{};
  localtime_r(&now, &tm);
  snprintf(out, size, "%02d:%02d:%02d %d-%d-%d", tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900, tm.tm_mon + 1,
           tm.tm_mday);
}

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *element, void *record) {
  auto *r = static_cast<TrendRecord *>(record);
  SDL_Rect rc{0, 0, 0, 0};
  SDL_GetClientRect(hwnd, &rc);
  HSDLFONT font = MyGetFont(hwnd);
  if (!r->laidOut) Layout(r, rc, font);
  const SDL_Rect &p = r->plot;
  const int bottom = p.y + p.h - 1;
  // Borders around the plot in the element's background colour, then the plot.
  gauge::FillBox(hdc, 0, 0, rc.w, rc.h, HtmlElementBkColor(element, 0xFFFFFF) & 0xFFFFFF);
  FillRoundedBox(hdc, p, kPlotCorner, r->fill);
  // Value grid and labels of the shown channel.
  const Channel *shown = r->channels.empty() ? nullptr : &r->channels[static_cast<size_t>(r->shown)];
  gauge::SetPen(hdc, r->grid, 1);
  char text[96];
  for (int i = 0; i < kGridLines; ++i) {
    const int y = bottom - i * (p.h - 1) / (kGridLines - 1);
    gauge::Line(hdc, p.x, y, p.x + p.w - 1, y);
    if (shown) {
      snprintf(text, sizeof text, "%.0f", shown->min + i * (shown->max - shown->min) / (kGridLines - 1));
      gauge::DrawTextAt(hdc, font, text, r->valueLabel, p.x - 2, y, gauge::Align::End, gauge::Align::Centre);
    }
  }
  // Time grid on the records' own time axis (one period per point, the
  // newest record where the curves put it): lines a whole number of minutes
  // apart from the next full minute after the newest record, as many of the
  // six as fall on the plot.
  const uint32_t newest = NewestTime(r);
  int records = 0;
  for (const GroupReader &g : r->readers) records = std::max(records, std::min(g.records, r->points));
  if (newest > 0 && records > 0 && r->points >= 2) {
    const double spanSeconds = static_cast<double>(r->points) * r->period / 1000.0;
    const int stepSeconds = (static_cast<int>(spanSeconds / 60.0 / kTimeLines) + 1) * 60;
    const double pixelsPerSecond = (p.w - 1) / ((r->points - 1) * (r->period / 1000.0));
    const int newestX = graph::TrendX(0, records, r->points, p.x, p.w - 1);
    const uint32_t firstLine = (newest / 60 + 1) * 60;
    for (int k = 0, drawn = 0; drawn < kTimeLines && k < kTimeLines + 2; ++k) {
      const int64_t t = static_cast<int64_t>(firstLine) - static_cast<int64_t>(k) * stepSeconds;
      const int x = graph::ToPixel(newestX + (t - static_cast<int64_t>(newest)) * pixelsPerSecond);
      if (x > p.x + p.w - 1) continue;  // beyond the plot's right edge
      if (x < p.x || t < 0) break;
      ++drawn;
      gauge::SetPen(hdc, r->grid, 1);
      gauge::Line(hdc, x, p.y, x, bottom);
      const time_t tt = static_cast<time_t>(t);
      struct tm tm{};
      localtime_r(&tt, &tm);
      snprintf(text, sizeof text, "%02d:%02d", tm.tm_hour, tm.tm_min);
      gauge::DrawTextAt(hdc, font, text, r->timeLabel, x, r->timeLabels.y, gauge::Align::Centre, gauge::Align::Start);
    }
  }
  DrawCurves(hdc, r);
  // The channel's name, the clock text and the "R/B" box.
  if (shown && shown->name[0]) {
    gauge::DrawTextAt(hdc, font, shown->name, HtmlElementTextColor(element, kSystemText), r->nameBox.x + r->nameBox.w / 2, r->nameBox.y + r->nameBox.h / 2,
                      gauge::Align::Centre, gauge::Align::Centre);
    gauge::SetPen(hdc, HtmlElementTextColor(element, kSystemText), 1);
    SDL_DrawRect(hdc, &r->nameBox);
  }
  FormatClock(text, sizeof text);
  gauge::DrawTextAt(hdc, font, text, r->timeLabel, rc.w / 2, r->timeText.y, gauge::Align::Centre, gauge::Align::Start);
  const uint32_t ink = HtmlElementTextColor(element, kSystemText);
  gauge::DrawTextAt(hdc, font, "R/B", r->rb ? ink : r->timeLabel, r->rbBox.x + r->rbBox.w / 2, r->rbBox.y,
                    gauge::Align::Centre, gauge::Align::Start);
  gauge::SetPen(hdc, ink, 1);
  SDL_DrawRect(hdc, &r->rbBox);
  if (font) SDL_DeleteFont(font);
}

bool Inside(const SDL_Rect &b, int x, int y) { return x >= b.x && y >= b.y && x < b.x + b.w && y < b.y + b.h; }

SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM /*lp*/, void *record) {
  auto *r = static_cast<TrendRecord *>(record);
  if (msgid == SDL_MSG_TIMER && wp == SAMPLEGRAPH_TIMER_REFRESH) {
    const uint32_t before = NewestTime(r);
    int recordsBefore = 0;
    for (GroupReader &g : r->readers) {
      recordsBefore += g.records;
      ReadGroup(g, r->points);
    }
    int recordsAfter = 0;
    for (const GroupReader &g : r->readers) recordsAfter += g.records;
    if (NewestTime(r) != before || recordsAfter != recordsBefore) {
      SDL_InvalidateRect(hwnd, nullptr, 1);  // new records: the curves move
    } else if (r->laidOut) {
      SDL_InvalidateRect(hwnd, &r->timeText, 1);
      SDL_InvalidateRect(hwnd, &r->timeLabels, 1);
    }
    SDL_SetWinTimer(hwnd, SAMPLEGRAPH_TIMER_REFRESH, r->period);
    return 0;
  }
  if (msgid == SDL_MSG_MOUSE_LDBLCLK && r->laidOut) {
    int x, y;
    bitwidget::PointerPos(hwnd, wp, &x, &y);
    if (Inside(r->nameBox, x, y) && !r->channels.empty()) {
      r->shown = (r->shown + 1) % static_cast<int>(r->channels.size());
      SDL_InvalidateRect(hwnd, nullptr, 1);
    } else if (Inside(r->rbBox, x, y)) {
      r->rb = !r->rb;
      SDL_InvalidateRect(hwnd, nullptr, 1);
    }
    return 0;
  }
  return -2;
}

// Keep in step with kSampleGraphFollowed. A new minimum or maximum for the
// channel regAddr names (1-based).
int IsBound(void *record, HtmlElement * /*element*/, HmiAddress addr) {
  auto *r = static_cast<TrendRecord *>(record);
  if (!r->rangeByRegisters || !addr || (addr != r->minAddr && addr != r->maxAddr)) return 0;
  const double channel = GetRegValueByType(r->channelAddr);
  if (!(channel >= 1 && channel <= static_cast<double>(r->channels.size()))) return 0;
  Channel &ch = r->channels[static_cast<size_t>(channel) - 1];
  const double raw = GetRegValueByType(addr);
  if (!std::isfinite(raw)) return 0;
  const double v = std::trunc(raw);
  if (addr == r->minAddr) ch.min = v;
  if (addr == r->maxAddr) ch.max = v;
  return 1;
}

const HmiWidgetOps kOps = {Create, Destroy, Paint, IsBound, Message};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT SampleGraphCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterSampleGraphControl(void) {
  return RegisterHmiWidgetClass(HMI_SAMPLEGRAPH_CLASS, SampleGraphCtrlProc, WIDGET_BK_GRAPH);
}
PANEL_EXTERN_C PANEL_API int SampleGraphControlCleanup(void) { return SDL_UnRegisterWindow(HMI_SAMPLEGRAPH_CLASS); }

extern const HmiFollowedParam kSampleGraphFollowed[] = {{"minaddr", 1, nullptr}, {"maxaddr", 1, nullptr}, {nullptr, 0, nullptr}};
