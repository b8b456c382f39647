// The link to the external media player: a System V shared memory block
// (key 0x61307E41, 1048 bytes, mode 0600) attached once per process and
// reference-counted, holding one request at a time:
//
//   0      request flag: 0 free, 'X' pending
//   1      player channel of the request
//   2      request text, 1024 bytes: command name [":" argument]
//   1026+2c  playing status of channel c, written by the player
//
// Requests never make the caller wait for the player: a request that finds
// the block busy is queued, and Pump() (called from the widget's timer)
// hands queued requests over as the player frees the block. A request still
// queued one second after it was made is dropped and reported. Channels
// are clamped to the ones whose status byte lies inside the block.
//
// While video plays the screen saver's slide show holds still
// (gScreenRest.pause = kSaverVideoPause): a "play" or "resume play" request
// marks its channel as playing video; "pause", "stop", "close" and "quit"
// unmark it, and so does a status check that finds playback over once it
// had been seen running. The flag is cleared when no channel is marked.
//
// The environment variable PANEL_MEDIA_SHM_KEY (hexadecimal) replaces the
// key, so tests and a second panel on one machine can use their own block.
#pragma once

#include <stdint.h>

#include <string>

namespace media {

constexpr int kBlockBytes = 1048;
constexpr int kTextBytes = 1024;
constexpr int kStatusBase = 1026;
constexpr int kMaxChannel = (kBlockBytes - 1 - kStatusBase) / 2;  // 10
constexpr int kRequestTimeoutMs = 1000;
constexpr int kSaverVideoPause = 2;  // gScreenRest.pause while video plays

enum SendResult { kSent = 0, kQueued = 1, kScreenClosed = 2, kNoBlock = -1, kDropped = -2 };

// Command numbers of the player protocol.
enum Command {
  kHelp, kQuit, kOpen, kClose, kSetUrl, kPlay, kPause, kStop, kSetSpeed, kSetFSpeed, kSeekTo, kShowMediaInfo,
  kShowDuration, kShowPosition, kSwitchAudio, kSetDispRect, kLoop, kSetPlaySpeed, kSetRotate, kPlayLast, kPlayNext,
  kResumePlay, kStartRecord, kStopRecord, kSetMute, kNotMute, kSetMark, kNotMark, kCapture, kCommandCount
};
const char *CommandName(int command);

uint32_t BlockKey();
// Attaches (creating the block when needed); 0, or -1 without a block.
int Attach();
void Detach();
bool Attached();

// send_msg: the request for channel, or why not. Screen closed by the screen
// saver: kScreenClosed, nothing sent (unless screenClosedToo: the request
// that stops playback because the screen went dark).
int SendRequest(int channel, int command, const std::string &argument, bool screenClosedToo = false);
// Hands over the oldest queued request when the block is free and drops
// requests older than the timeout; returns the number still queued.
int Pump();
int Queued();
// Requests dropped since the last call.
int TakeDropped();
// Playing status byte of a channel (0 when there is no block).
int ChannelStatus(int channel);
// What a status check saw on channel: unmarks a marked channel whose
// playback was seen running and has now ended.
void NoteChannelStatus(int channel, bool playing);
// True while channel is marked as playing video.
bool VideoMarked(int channel);
int ClampChannel(int channel);

}  // namespace media
