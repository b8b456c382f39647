// Session steps: parsing of the option and file forms and the due list.
//
// Owns the steps. Never touches SDL or the runtime: the loop runs what
// TakeDue returns.
#include "simulator/session.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "simulator/page_model.h"

namespace panelsim {

namespace {

// A drag makes ms/20 moves, with at least one. The default 300 ms drag makes 15 moves.
constexpr int kDragStepMs = 20;  // one pointer move per step of a drag

// The %c catches trailing text, so "10,20x" converts three items and fails. Negative coordinates
// and coordinates of 65536 or more are refused.
bool Point(const std::string &s, int *x, int *y) {
  char extra = 0;
  return sscanf(s.c_str(), "%d,%d%c", x, y, &extra) == 2 && *x >= 0 && *y >= 0 && *x < 65536 && *y < 65536;
}

// ParseNumber decides which forms are accepted. Negative values are refused.
bool Millis(const std::string &s, uint64_t *ms) {
  long v = 0;
  if (!ParseNumber(s, &v) || v < 0) return false;
  *ms = static_cast<uint64_t>(v);
  return true;
}

// "WHAT@MS" or "WHAT@MS+DUR"
bool SplitAt(const std::string &v, std::string *what, uint64_t *at, uint64_t *dur, bool *hasDur) {
  // The last '@' splits the value, so WHAT may itself contain '@'. The duration follows the first
  // '+' after it. For example, "10,20@500+200" gives what "10,20", at 500 and dur 200.
  const size_t a = v.rfind('@');
  if (a == std::string::npos) return false;
  *what = v.substr(0, a);
  std::string when = v.substr(a + 1);
  const size_t plus = when.find('+');
  *hasDur = plus != std::string::npos;
  if (*hasDur && !Millis(when.substr(plus + 1), dur)) return false;
  return Millis(*hasDur ? when.substr(0, plus) : when, at);
}

// The whole string must be a finite number. "75" passes, while "75x", "" and infinities or NaN
// fail.
bool ParseValue(const std::string &s, double *v) {
  if (s.empty()) return false;
  char *end = nullptr;
  *v = strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(*v);
}

}  // namespace

// The search starts at next_, so a new step never lands before steps already taken. A step whose
// time has passed is returned by the next TakeDue. upper_bound places it after every step with the
// same time, so equal times run in the order they were added.
void Session::Add(SessionStep s) {
  auto pos = std::upper_bound(steps_.begin() + static_cast<std::ptrdiff_t>(next_), steps_.end(), s.atMs,
                              [](uint64_t t, const SessionStep &x) { return t < x.atMs; });
  steps_.insert(pos, std::move(s));
}

// With holdMs 0, the press and release share a time, and the press still comes first because Add
// is stable.
void Session::AddTap(int x, int y, uint64_t at, uint64_t holdMs) {
  SessionStep s;
  s.kind = SessionStep::kPress;
  s.x = x;
  s.y = y;
  s.atMs = at;
  Add(s);
  s.kind = SessionStep::kRelease;
  s.atMs = at + holdMs;
  Add(s);
}

void Session::AddDrag(int x1, int y1, int x2, int y2, uint64_t at, uint64_t ms) {
  SessionStep s;
  s.kind = SessionStep::kPress;
  s.x = x1;
  s.y = y1;
  s.atMs = at;
  Add(s);
  // Coordinates use 64-bit products and truncating division. Tracing 0,0 to 100,0 over 300 ms:
  // move 1 is at x=6 at 20 ms, and move 15 is at x=100 at 300 ms. The last move shares the
  // release's time and precedes it.
  const uint64_t steps = std::max<uint64_t>(1, ms / kDragStepMs);
  for (uint64_t i = 1; i <= steps; ++i) {
    s.kind = SessionStep::kMove;
    s.x = x1 + static_cast<int>((x2 - x1) * static_cast<int64_t>(i) / static_cast<int64_t>(steps));
    s.y = y1 + static_cast<int>((y2 - y1) * static_cast<int64_t>(i) / static_cast<int64_t>(steps));
    s.atMs = at + ms * i / steps;
    Add(s);
  }
  s.kind = SessionStep::kRelease;
  s.x = x2;
  s.y = y2;
  s.atMs = at + ms;
  Add(s);
}

bool Session::AddOption(const std::string &option, const std::string &value, std::string *error) {
  std::string what;
  uint64_t at = 0, dur = 0;
  bool hasDur = false;
  auto fail = [&](const char *form) {
    *error = option + " needs " + form + ", found \"" + value + "\"";
    return false;
  };
  if (option == "--tap" || option == "--press" || option == "--release" || option == "--hold") {
    const char *form = option == "--hold" ? "X,Y@MS+DURATION" : "X,Y@MS";
    int x = 0, y = 0;
    // hasDur must match --hold, so "--tap 1,2@0+5" and "--hold 1,2@0" are both rejected.
    if (!SplitAt(value, &what, &at, &dur, &hasDur) || !Point(what, &x, &y) || hasDur != (option == "--hold"))
      return fail(form);
    if (option == "--tap" || option == "--hold") {
      // Option steps carry absolute times and move no cursor. A tap holds for kTapMs.
      AddTap(x, y, at, option == "--tap" ? kTapMs : dur);
    } else {
      SessionStep s;
      s.kind = option == "--press" ? SessionStep::kPress : SessionStep::kRelease;
      s.x = x;
      s.y = y;
      s.atMs = at;
      Add(s);
    }
    return true;
  }
  if (option == "--drag") {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const size_t colon = value.find(':');
    if (!SplitAt(value, &what, &at, &dur, &hasDur) || colon == std::string::npos || !Point(what.substr(0, colon), &x1, &y1) ||
        !Point(what.substr(colon + 1), &x2, &y2))
      return fail("X1,Y1:X2,Y2@MS[+DURATION]");
    AddDrag(x1, y1, x2, y2, at, hasDur ? dur : kDragMs);
    return true;
  }
  if (option == "--set") {
    SessionStep s;
    const size_t eq = value.find('=');
    uint32_t addr = 0;
    int bit = -1;
    // The address is parsed only to validate it. The step keeps the text, and the parsed addr and
    // bit are discarded.
    if (!SplitAt(value, &what, &at, &dur, &hasDur) || hasDur || eq == std::string::npos ||
        !ParseAddress(what.substr(0, eq), &addr, &bit) || !ParseValue(what.substr(eq + 1), &s.value))
      return fail("ADDR=VALUE@MS");
    s.kind = SessionStep::kSet;
    s.addr = what.substr(0, eq);
    s.atMs = at;
    Add(s);
    return true;
  }
  if (option == "--shot") {
    // A shot given as an option has no reference image.
    if (!SplitAt(value, &what, &at, &dur, &hasDur) || hasDur || what.empty()) return fail("FILE@MS");
    SessionStep s;
    s.kind = SessionStep::kShot;
    s.file = what;
    s.atMs = at;
    Add(s);
    return true;
  }
  *error = "unknown session option " + option;
  return false;
}

bool Session::AddFile(const std::string &file, std::string *error) {
  std::ifstream in(file);
  if (!in) {
    *error = file + ": cannot read the session file";
    return false;
  }
  std::string line;
  int n = 0;
  // Each file's cursor starts at 0, so the steps of several files, and of options, interleave by
  // time.
  uint64_t cursor = 0;
  while (std::getline(in, line)) {
    ++n;
    const size_t hash = line.find('#');
    // Everything from the first '#' is cut before the words are split, so no word can contain '#'.
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    auto fail = [&](const std::string &problem) {
      *error = file + ":" + std::to_string(n) + ": " + problem;
      return false;
    };
    const std::string &kw = w[0];
    int x = 0, y = 0, x2 = 0, y2 = 0;
    uint64_t ms = 0;
    if (kw == "wait" || kw == "at") {
      if (w.size() != 2 || !Millis(w[1], &ms)) return fail(kw + " needs milliseconds");
      // at may move the cursor backwards. Steps added later still sort into time order.
      cursor = kw == "wait" ? cursor + ms : ms;
    } else if (kw == "press" || kw == "release") {
      if (w.size() != 2 || !Point(w[1], &x, &y)) return fail(kw + " needs X,Y");
      SessionStep s;
      s.kind = kw == "press" ? SessionStep::kPress : SessionStep::kRelease;
      s.x = x;
      s.y = y;
      s.atMs = cursor;
      // press, release, set, shot and end leave the cursor where it is, so consecutive ones share
      // a time and run in file order.
      Add(s);
    } else if (kw == "tap") {
      if (w.size() != 2 || !Point(w[1], &x, &y)) return fail("tap needs X,Y");
      AddTap(x, y, cursor, kTapMs);
      cursor += kTapMs;
    } else if (kw == "hold") {
      if (w.size() != 3 || !Point(w[1], &x, &y) || !Millis(w[2], &ms)) return fail("hold needs X,Y MS");
      AddTap(x, y, cursor, ms);
      cursor += ms;
    } else if (kw == "drag") {
      ms = kDragMs;
      if (w.size() < 3 || w.size() > 4 || !Point(w[1], &x, &y) || !Point(w[2], &x2, &y2) ||
          (w.size() == 4 && !Millis(w[3], &ms)))
        return fail("drag needs X1,Y1 X2,Y2 [MS]");
      AddDrag(x, y, x2, y2, cursor, ms);
      cursor += ms;
    } else if (kw == "set") {
      SessionStep s;
      uint32_t addr = 0;
      int bit = -1;
      if (w.size() != 3 || !ParseAddress(w[1], &addr, &bit) || !ParseValue(w[2], &s.value))
        return fail("set needs ADDR VALUE");
      s.kind = SessionStep::kSet;
      s.addr = w[1];
      s.atMs = cursor;
      Add(s);
    } else if (kw == "shot") {
      if (w.size() < 2 || w.size() > 3) return fail("shot needs FILE [REFERENCE]");
      SessionStep s;
      s.kind = SessionStep::kShot;
      s.file = w[1];
      if (w.size() == 3) s.ref = w[2];
      s.atMs = cursor;
      Add(s);
    } else if (kw == "end") {
      if (w.size() != 1) return fail("end takes nothing");
      SessionStep s;
      s.kind = SessionStep::kEnd;
      s.atMs = cursor;
      Add(s);
    } else {
      return fail("unknown step \"" + kw + "\"");
    }
  }
  return true;
}

// next_ advances past each step returned, so each step is returned only once. steps_ keeps them,
// so Empty stays false afterwards. With steps at 0, 60 and 300 ms, nowMs 100 returns the first
// two.
std::vector<SessionStep> Session::TakeDue(uint64_t nowMs) {
  std::vector<SessionStep> due;
  while (next_ < steps_.size() && steps_[next_].atMs <= nowMs) due.push_back(steps_[next_++]);
  return due;
}

uint64_t Session::NextDueMs() const { return next_ < steps_.size() ? steps_[next_].atMs : UINT64_MAX; }

}  // namespace panelsim
