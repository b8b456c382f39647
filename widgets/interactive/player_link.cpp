// The shared-memory link to the media player (see player_link.h).
//
// Everything here runs on the GUI thread; the only other party is the
// player process, which reads the request once the flag is 'X' and clears
// the flag when it has taken it.
#include "widgets/interactive/player_link.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "runtime/platform/seams.h"
#include "runtime/services/screen_rest.h"

namespace media {

namespace {

constexpr uint32_t kDefaultKey = 0x61307E41u;
constexpr char kPending = 'X';

const char *const kNames[kCommandCount] = {
    "help", "quit", "open", "close", "set url", "play", "pause", "stop", "set speed", "set fspeed",
    "seek to", "show media info", "show duration", "show position", "switch audio", "set disprect", "loop",
    "set play speed", "set rotate", "play the last", "play the next", "resume play", "start record",
    "stop record", "setmute", "notmute", "setmark", "notmark", "capture"};

struct Request {
  int channel;
  std::string text;
  int64_t made;  // monotonic ms
};

struct VideoMark {
  bool marked = false;
  bool seenPlaying = false;  // a status check saw the channel playing since
};

struct Link {
  volatile unsigned char *block = nullptr;
  VideoMark video[kMaxChannel + 1];
  int refs = 0;
  std::deque<Request> queue;
  int dropped = 0;
  bool detachWhenEmpty = false;  // the last user left with requests queued
};
Link g_link;

int64_t NowMs() { return static_cast<int64_t>(PanelMonotonicMs()); }

bool BlockFree() { return g_link.block && g_link.block[0] == 0; }

void Write(const Request &r) {
  volatile unsigned char *b = g_link.block;
  b[1] = static_cast<unsigned char>(r.channel);
  const size_t n = std::min(r.text.size(), static_cast<size_t>(kTextBytes - 1));
  for (size_t i = 0; i < n; ++i) b[2 + i] = static_cast<unsigned char>(r.text[i]);
  b[2 + n] = 0;
  __sync_synchronize();  // the text is complete before the player sees the flag
  b[0] = kPending;
}

// The saver's pause flag follows the marks; a pause value the widget did not
// set is left alone.
void UpdateSaverPause() {
  bool any = false;
  for (const VideoMark &m : g_link.video) any = any || m.marked;
  if (any)
    gScreenRest.pause = kSaverVideoPause;
  else if (gScreenRest.pause == kSaverVideoPause)
    gScreenRest.pause = 0;
}

void MarkVideo(int channel, bool playing) {
  g_link.video[channel] = VideoMark{playing, false};
  UpdateSaverPause();
}

void NoteVideoRequest(int channel, int command) {
  switch (command) {
    case kPlay:
    case kResumePlay: MarkVideo(channel, true); break;
    case kPause:
    case kStop:
    case kClose:
    case kQuit: MarkVideo(channel, false); break;
    default: break;
  }
}

}  // namespace

const char *CommandName(int command) { return command >= 0 && command < kCommandCount ? kNames[command] : nullptr; }

uint32_t BlockKey() {
  const char *env = getenv("PANEL_MEDIA_SHM_KEY");
  return env && *env ? static_cast<uint32_t>(strtoul(env, nullptr, 16)) : kDefaultKey;
}

int Attach() {
  if (g_link.block) {
    ++g_link.refs;
    g_link.detachWhenEmpty = false;
    return 0;
  }
  const int id = shmget(static_cast<key_t>(BlockKey()), kBlockBytes, IPC_CREAT | 0600);
  if (id < 0) return -1;
  void *p = shmat(id, nullptr, 0);
  if (p == reinterpret_cast<void *>(-1)) return -1;
  g_link.block = static_cast<volatile unsigned char *>(p);
  g_link.refs = 1;
  return 0;
}

void DetachNow() {
  for (VideoMark &m : g_link.video) m = VideoMark{};  // no player link, no video
  UpdateSaverPause();
  shmdt(const_cast<unsigned char *>(g_link.block));
  g_link.block = nullptr;
  g_link.refs = 0;
  g_link.detachWhenEmpty = false;
}

void Detach() {
  if (!g_link.block) return;
  if (g_link.refs <= 0) {  // already left: give up what is still queued
    g_link.queue.clear();
    DetachNow();
    return;
  }
  if (--g_link.refs > 0) return;
  // Requests still queued (the last one is usually "close") are handed over
  // by later pumps; the block stays attached until they are gone.
  Pump();
  if (g_link.queue.empty())
    DetachNow();
  else
    g_link.detachWhenEmpty = true;
}

bool Attached() { return g_link.block != nullptr; }

int ClampChannel(int channel) { return std::clamp(channel, 0, kMaxChannel); }

int SendRequest(int channel, int command, const std::string &argument, bool screenClosedToo) {
  if (gScreenRest.screen_on == 0 && !screenClosedToo) return kScreenClosed;
  const char *name = CommandName(command);
  if (!g_link.block || !name) return kNoBlock;
  Request r{ClampChannel(channel), name, NowMs()};
  if (!argument.empty()) r.text += ":" + argument;
  NoteVideoRequest(r.channel, command);
  Pump();
  if (g_link.queue.empty() && BlockFree()) {
    Write(r);
    return kSent;
  }
  g_link.queue.push_back(std::move(r));
  return kQueued;
}

int Pump() {
  if (!g_link.block) return 0;
  const int64_t now = NowMs();
  while (!g_link.queue.empty()) {
    if (BlockFree()) {
      Write(g_link.queue.front());
      g_link.queue.pop_front();
      continue;  // the block is busy again; the rest wait
    }
    // The player has not taken the pending request: drop what waited too long.
    size_t before = g_link.queue.size();
    g_link.queue.erase(std::remove_if(g_link.queue.begin(), g_link.queue.end(),
                                      [now](const Request &q) { return now - q.made > kRequestTimeoutMs; }),
                       g_link.queue.end());
    const int gone = static_cast<int>(before - g_link.queue.size());
    if (gone > 0) {
      g_link.dropped += gone;
      fprintf(stderr, "\nWarning: media player: %d request(s) not taken within %d ms, dropped\n", gone,
              kRequestTimeoutMs);
    }
    break;
  }
  if (g_link.queue.empty() && g_link.detachWhenEmpty && g_link.refs <= 0) {
    DetachNow();
    return 0;
  }
  return static_cast<int>(g_link.queue.size());
}

int Queued() { return static_cast<int>(g_link.queue.size()); }

int TakeDropped() {
  const int n = g_link.dropped;
  g_link.dropped = 0;
  return n;
}

int ChannelStatus(int channel) {
  if (!g_link.block) return 0;
  return g_link.block[kStatusBase + 2 * ClampChannel(channel)];
}

void NoteChannelStatus(int channel, bool playing) {
  VideoMark &m = g_link.video[ClampChannel(channel)];
  if (!m.marked) return;
  if (playing)
    m.seenPlaying = true;
  else if (m.seenPlaying)
    MarkVideo(ClampChannel(channel), false);  // playback ended by itself
}

bool VideoMarked(int channel) { return g_link.video[ClampChannel(channel)].marked; }

}  // namespace media
