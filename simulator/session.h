// Scripted sessions: timed touches, register writes and screenshots, from
// command-line options or a session file, run against the clock of the
// simulator's loop.
//
// Session file (one step per line, '#' starts a comment). A time cursor
// starts at 0 ms; each step happens at the cursor:
//   wait MS                 move the cursor on by MS
//   at MS                   set the cursor to MS
//   press X,Y / release X,Y touch down / up
//   tap X,Y                 press, release 60 ms later (cursor +60)
//   hold X,Y MS             press, release MS later (cursor +MS)
//   drag X1,Y1 X2,Y2 [MS]   press, move in steps, release at the end (default 300 ms; cursor +MS)
//   set ADDR VALUE          write a register ("x30000 75")
//   shot FILE [REF.png]     screenshot; with REF compared against it
//   end                     stop the simulator
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace panelsim {

struct SessionStep {
  enum Kind { kPress, kRelease, kMove, kSet, kShot, kEnd } kind = kPress;
  uint64_t atMs = 0;
  int x = 0, y = 0;          // touches
  std::string addr;          // kSet
  double value = 0;          // kSet
  std::string file, ref;     // kShot
};

constexpr int kTapMs = 60;
constexpr int kDragMs = 300;

class Session {
 public:
  // Option forms: X,Y@MS (tap, press, release); X,Y@MS+DUR (hold);
  // X1,Y1:X2,Y2@MS[+DUR] (drag); ADDR=VALUE@MS (set); FILE@MS (shot).
  // False with *error on a malformed value.
  bool AddOption(const std::string &option, const std::string &value, std::string *error);
  // Reads a session file; false with *error "FILE:LINE: problem".
  bool AddFile(const std::string &file, std::string *error);

  // The steps due at nowMs (in time order, each once).
  std::vector<SessionStep> TakeDue(uint64_t nowMs);
  // Time of the next step not yet taken; UINT64_MAX when none is left.
  uint64_t NextDueMs() const;
  bool Empty() const { return steps_.empty(); }

 private:
  void Add(SessionStep s);
  void AddTap(int x, int y, uint64_t at, uint64_t holdMs);
  void AddDrag(int x1, int y1, int x2, int y2, uint64_t at, uint64_t ms);

  std::vector<SessionStep> steps_;  // sorted by time, stable
  size_t next_ = 0;
};

}  // namespace panelsim
