// Media player front end ("mediaplayer"): a light grey box in which an
// external player process shows video; the widget drives the player
// through the shared-memory link (player_link.h). On creation it prepares
// the player ("open", "set rotate", "set disprect", "set url") for the
// first address ("urlpath0", or the first file of that directory), at
// once or one second later with "autoplay" or a delayed channel (above 3),
// and "autoplay" starts playing. A double click picks the address of the
// quadrant touched; key codes 1-16 are the control buttons; the status
// timer stops playback while the screen saver has the screen dark and
// resumes it afterwards. While it plays video the screen saver's slide
// show holds still (the link keeps the saver's pause flag).
//
// Owns the per-window record and one reference to the link. Requests the
// busy player cannot take yet wait in the link's queue, handed over by a
// short timer, so the GUI thread never waits for the player.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "runtime/registers.h"
#include "runtime/services/screen_rest.h"
#include "widgets/bit_widgets.h"
#include "widgets/display/display_paint.h"
#include "widgets/interactive/interactive.h"
#include "widgets/interactive/player_link.h"
#include "widgets/widget_framework.h"
#include "widgets/widget_params.h"
#include "windowing/sdl_msgqueue.h"

namespace {

constexpr int kTimerPump = 1003;
constexpr int kPumpMs = 10;
constexpr int kUrlSlots = 4;
constexpr uint32_t kBoxRgb = 0xEEEEEE, kFrameRgb = 0x808080;

struct MediaRecord {
  int autoplay = 0;
  int channel = 0;
  int playmode = 0;
  HmiAddress caddr = 0, paddr = 0;
  std::string url[kUrlSlots];
  std::vector<std::string> playlist;
  size_t listIndex = 0;
  std::string current;       // address playing or prepared
  int rotate = 0;            // SDL_SCREEN_ROTATE
  bool interrupted = false;  // stopped by the screen saver
  bool linked = false;
};

bool StartsWith(const std::string &s, const char *p) { return s.compare(0, strlen(p), p) == 0; }

// Streams and capture sources are taken as they are; files must exist.
bool Acceptable(const std::string &url) {
  struct stat st{};
  return StartsWith(url, "rtsp") || StartsWith(url, "usbc") || (!url.empty() && stat(url.c_str(), &st) == 0);
}

std::vector<std::string> PlayList(const std::string &first) {
  std::vector<std::string> list;
  std::error_code ec;
  if (!first.empty() && std::filesystem::is_directory(first, ec)) {
    for (const auto &e : std::filesystem::directory_iterator(first, ec))
      if (e.is_regular_file(ec)) list.push_back(e.path().string());
    std::sort(list.begin(), list.end());
  } else if (!first.empty()) {
    list.push_back(first);
  }
  return list;
}

void Keep(HSDLWND hwnd) {
  if (media::Queued() > 0) SDL_SetWinTimer(hwnd, kTimerPump, kPumpMs);
}

int Send(HSDLWND hwnd, const MediaRecord *r, int command, const std::string &arg = std::string(),
         bool screenClosedToo = false) {
  const int rc = media::SendRequest(r->channel, command, arg, screenClosedToo);
  Keep(hwnd);
  return rc;
}

// setUrl: -1 for an address that names nothing playable.
int SetUrl(HSDLWND hwnd, MediaRecord *r, const std::string &url) {
  if (!Acceptable(url)) return -1;
  r->current = url;
  return Send(hwnd, r, media::kSetUrl, url);
}

void Prepare(HSDLWND hwnd, MediaRecord *r, const std::string &url) {
  SDL_Rect rc = display::Client(hwnd);
  int x = 0, y = 0;
  SDL_WindowToScreen(hwnd, &x, &y);
  int w = rc.w, h = rc.h;
  if (r->rotate == 90 || r->rotate == 270) std::swap(w, h);
  Send(hwnd, r, media::kOpen);
  Send(hwnd, r, media::kSetRotate, std::to_string(r->rotate));
  char rect[64];
  snprintf(rect, sizeof rect, "%d %d %d %d", x, y, w, h);
  Send(hwnd, r, media::kSetDispRect, rect);
  SetUrl(hwnd, r, url);
}

void Start(HSDLWND hwnd, MediaRecord *r) {
  Send(hwnd, r, media::kSetPlaySpeed, "1");
  Send(hwnd, r, media::kPlay);
}

bool Playing(const MediaRecord *r) { return media::ChannelStatus(r->channel) != 0; }

void *Create(HSDLWND hwnd, HtmlElement *element) {
  auto *r = new (std::nothrow) MediaRecord;
  if (!r) return nullptr;
  r->autoplay = getWidgetIntParamValue(element, "autoplay");
  r->channel = getWidgetIntParamValue(element, "channel");
  r->playmode = getWidgetIntParamValue(element, "playmode");
  getWidgetAddrParam(element, "caddr", &r->caddr);
  getWidgetAddrParam(element, "paddr", &r->paddr);
  for (int i = 0; i < kUrlSlots; ++i) {
    const std::string name = "urlpath" + std::to_string(i);
    const char *v = getWidgetParamString(element, name.c_str());
    if (v) r->url[i].assign(v, strnlen(v, 255));
  }
  const char *rot = getenv("SDL_SCREEN_ROTATE");
  r->rotate = rot ? atoi(rot) : 0;
  r->playlist = PlayList(r->url[0]);
  r->current = r->playlist.empty() ? r->url[0] : r->playlist[0];
  if (r->caddr) SetRegisterIntValue(r->caddr, -1, 100);
  if (r->paddr) SetRegisterIntValue(r->paddr, -1, static_cast<uint32_t>(-1));
  r->linked = media::Attach() == 0;
  if (r->autoplay == 1 || r->channel > 3) {
    SDL_SetWinTimer(hwnd, MEDIA_TIMER_START, MEDIA_START_MS);
  } else {
    Prepare(hwnd, r, r->current);
  }
  SDL_SetWinTimer(hwnd, MEDIA_TIMER_STATUS, MEDIA_STATUS_MS);
  return r;
}

void Destroy(HSDLWND hwnd, void *record) {
  auto *r = static_cast<MediaRecord *>(record);
  SDL_RemoveWinTimer(hwnd, MEDIA_TIMER_STATUS);
  SDL_RemoveWinTimer(hwnd, MEDIA_TIMER_START);
  SDL_RemoveWinTimer(hwnd, kTimerPump);
  if (r->linked) {
    media::SendRequest(r->channel, media::kClose, std::string());
    media::Pump();
    media::Detach();
  }
  delete r;
}

void Paint(HSDLWND hwnd, HSDLDC hdc, HtmlElement *, void *) {
  const SDL_Rect rc = display::Client(hwnd);
  display::Fill(hdc, 0, 0, rc.w, rc.h, 0xFF000000u | kBoxRgb);
  display::SetPen(hdc, 0xFF000000u | kFrameRgb, 1);
  SDL_Rectangle(hdc, 0, 0, rc.w - 1, rc.h - 1);
}

// changeMediaPlayer: stop, prepare with url, play.
void Change(HSDLWND hwnd, MediaRecord *r, const std::string &url) {
  Send(hwnd, r, media::kStop);
  Prepare(hwnd, r, url);
  Start(hwnd, r);
}

void StepList(HSDLWND hwnd, MediaRecord *r, int delta) {
  if (r->playlist.empty()) return;
  const size_t n = r->playlist.size();
  r->listIndex = (r->listIndex + n + (delta < 0 ? n - 1 : 1)) % n;
  Send(hwnd, r, media::kStop);
  SetUrl(hwnd, r, r->playlist[r->listIndex]);
  Send(hwnd, r, media::kPlay);
}

void Control(HSDLWND hwnd, MediaRecord *r, int code) {
  switch (code) {
    case 1: Send(hwnd, r, Playing(r) ? media::kPause : media::kPlay); break;
    case 2: Send(hwnd, r, media::kPause); break;
    case 3: Send(hwnd, r, media::kSetPlaySpeed, "4"); break;
    case 4: Send(hwnd, r, media::kResumePlay); break;
    case 5: case 6: case 7: Send(hwnd, r, media::kLoop, std::to_string(code - 5)); break;
    case 8: case 9: case 10: case 11: case 12: Send(hwnd, r, media::kStartRecord, r->url[2]); break;
    case 13: Send(hwnd, r, media::kStopRecord); break;
    case 14: Send(hwnd, r, media::kCapture, r->url[1]); break;
    case 15: StepList(hwnd, r, -1); break;
    case 16: StepList(hwnd, r, +1); break;
    default: break;
  }
}

void StatusTick(HSDLWND hwnd, MediaRecord *r) {
  media::NoteChannelStatus(r->channel, Playing(r));
  if (gScreenRest.screen_on == 0) {
    if (Playing(r) && !r->interrupted) {
      Send(hwnd, r, media::kStop, std::string(), true);
      r->interrupted = true;
    }
  } else if (r->interrupted) {
    r->interrupted = false;
    Prepare(hwnd, r, r->current);
    Start(hwnd, r);
  }
}

SDL_LRESULT Message(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM, void *record) {
  auto *r = static_cast<MediaRecord *>(record);
  switch (msgid) {
    case SDL_MSG_TIMER:
      if (wp == kTimerPump) {
        media::Pump();
        Keep(hwnd);
      } else if (wp == MEDIA_TIMER_START) {
        Prepare(hwnd, r, r->current);
        if (r->autoplay == 1) Start(hwnd, r);
      } else if (wp == MEDIA_TIMER_STATUS) {
        StatusTick(hwnd, r);
        SDL_SetWinTimer(hwnd, MEDIA_TIMER_STATUS, MEDIA_STATUS_MS);
      } else {
        return -2;
      }
      return 0;
    case SDL_MSG_MOUSE_LDBLCLK: {
      int x = 0, y = 0;
      bitwidget::PointerPos(hwnd, wp, &x, &y);
      const SDL_Rect rc = display::Client(hwnd);
      const bool right = x >= rc.w / 2, bottom = y >= rc.h / 2;
      const std::string url = !bottom ? (right ? r->url[1] : r->current) : (right ? r->url[3] : r->url[2]);
      Change(hwnd, r, url);
      return 0;
    }
    case SDL_MSG_KEY_UP:
      Control(hwnd, r, static_cast<int>(wp));
      return 0;
    default: return -2;
  }
}

int NeverBound(void *, HtmlElement *, HmiAddress) { return 0; }

const HmiWidgetOps kOps = {Create, Destroy, Paint, NeverBound, Message};

}  // namespace

PANEL_EXTERN_C PANEL_API SDL_LRESULT HmiMediaPlayerControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  return HmiWidgetDispatch(&kOps, hwnd, msgid, wp, lp);
}
PANEL_EXTERN_C PANEL_API int RegisterHmiMediaPlayerControl(void) {
  return RegisterHmiWidgetClass(HMI_MEDIAPLAYER_CLASS, HmiMediaPlayerControlProc, WIDGET_BK_NORMAL);
}
PANEL_EXTERN_C PANEL_API int HmiMediaPlayerControlCleanup(void) { return SDL_UnRegisterWindow(HMI_MEDIAPLAYER_CLASS); }
