// Shared fixture of the window-system tests: a headless screen and desktop
// queue per test, a fake clock, a recording window procedure with per-window
// behaviours, SDL input helpers and a "run the loop until idle" helper.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/fake_clock.h"
#include "windowing/sdl_window.h"

namespace wintest {

struct Rec {
  std::string win;  // name given to the window by the test
  int msg;          // message code
  SDL_WPARAM wp;
  SDL_LPARAM lp;
};

// What a recorded window does besides recording.
struct Behaviour {
  std::string name;
  bool wantKey = false;
  int createResult = 0;
  std::function<void(HSDLWND, int, SDL_WPARAM, SDL_LPARAM)> onMessage;  // after recording
};

class Recorder {
 public:
  static Recorder &Get();
  void Reset() {
    log.clear();
    behaviours.clear();
    ignored = {SDL_MSG_WANTKEY};
  }
  std::vector<Rec> log;
  std::map<HSDLWND, Behaviour> behaviours;
  std::vector<int> ignored;
  std::string pendingName;  // name for a window being created (before its handle is known)
  Behaviour pending;
};

SDL_LRESULT RecordingMainProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
SDL_LRESULT RecordingCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
extern const char *const kRecClass;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates windows under a name; the recorder knows them from SDL_MSG_INIT on.
  HSDLWND Main(const std::string &name, int layer, int x, int y, int w, int h, DWORD style = SDL_WS_VISIBLE,
               Behaviour b = {});
  HSDLWND Ctrl(const std::string &name, HSDLWND parent, int x, int y, int w, int h, DWORD style = SDL_WS_VISIBLE,
               Behaviour b = {}, int id = 0, DWORD exStyle = 0);
  Behaviour &B(HSDLWND w) { return Recorder::Get().behaviours[w]; }

  // Input.
  void Press(int x, int y, int button = SDL_BUTTON_LEFT);
  void Release(int x, int y, int button = SDL_BUTTON_LEFT);
  void Move(int x, int y, int xrel = 0, int yrel = 0);
  void Key(SDLKey sym, int mod, bool down = true);
  void Advance(uint64_t ms) { clock_.Advance(ms); }

  // Runs turns until the loop reports nothing to do and no SDL event waits.
  // Returns the number of messages dispatched; stops early on a quit.
  int RunUntilIdle(HSDLWND loopOwner = 0);
  std::vector<std::pair<std::string, int>> Sequence() const;
  void ClearLog() { Recorder::Get().log.clear(); }

  paneltest::FakeClock clock_;
  HSDLWND loopOwner_ = 0;
  std::vector<HSDLWND> created_;
  bool quitSeen_ = false;
};

}  // namespace wintest
