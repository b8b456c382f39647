// The window-system test fixture: screen and queue per test, recording
// procedures, SDL input helpers and the run-until-idle loop.
#include "tests/windowing/window_fixture.h"

#include <algorithm>

namespace wintest {

// Class name that SetUp registers with RecordingCtrlProc and TearDown unregisters; Ctrl creates
// every control under it, so each control's messages pass through the recorder.
const char *const kRecClass = "TestRecorder";

// The function-local static gives one recorder to all tests in the process, so SetUp and TearDown
// both call Reset to keep one test's log and behaviours out of the next.
Recorder &Recorder::Get() {
  static Recorder r;
  return r;
}

namespace {

// A handle is only known after creation returns, so Main and Ctrl leave the behaviour in pending
// and pendingName, and the first SDL_MSG_INIT for an unknown handle copies them in. A handle
// already in the map keeps its entry. Windows with no entry are logged as "?" and answered with 0.
SDL_LRESULT Record(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  Recorder &r = Recorder::Get();
  if (msgid == SDL_MSG_INIT && !r.behaviours.count(hwnd)) {
    r.behaviours[hwnd] = r.pending;
    r.behaviours[hwnd].name = r.pendingName;
  }
  auto it = r.behaviours.find(hwnd);
  const std::string name = it == r.behaviours.end() ? "?" : it->second.name;
  // Codes listed in ignored, which is SDL_MSG_WANTKEY after Reset, are left out of the log but
  // still run the behaviour below.
  if (std::find(r.ignored.begin(), r.ignored.end(), msgid) == r.ignored.end())
    r.log.push_back(Rec{name, msgid, wp, lp});
  if (it == r.behaviours.end()) return 0;
  Behaviour b = it->second;  // copy: the handler may erase entries
  if (b.onMessage) b.onMessage(hwnd, msgid, wp, lp);
  // A createResult of -1 is what the failed-creation tests use to make creation return 0.
  if (msgid == SDL_MSG_WANTKEY) return b.wantKey ? 1 : 0;
  if (msgid == SDL_MSG_CREATE) return b.createResult;
  return -2;  // "use the default"
}

}  // namespace

// Only the recorder's answers to SDL_MSG_WANTKEY and SDL_MSG_CREATE are final; every other message
// is recorded and then handled by SDL_DefaultMainProc, so test windows otherwise act like ordinary
// main windows.
SDL_LRESULT RecordingMainProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  const int r = Record(hwnd, msgid, wp, lp);
  if (msgid == SDL_MSG_WANTKEY || msgid == SDL_MSG_CREATE) return r;
  return SDL_DefaultMainProc(hwnd, msgid, wp, lp);
}

// Same split as RecordingMainProc, but the fallback is SDL_DefaultControlProc.
SDL_LRESULT RecordingCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  const int r = Record(hwnd, msgid, wp, lp);
  if (msgid == SDL_MSG_WANTKEY || msgid == SDL_MSG_CREATE) return r;
  return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
}

// The recorder is reset before initialisation, so messages sent while SetUp creates nothing still
// start from an empty log.
void WindowTest::SetUp() {
  Recorder::Get().Reset();
  ASSERT_EQ(0, SDL_InitDC());
  SDLWNDCLASS cls{};
  cls.spClassName = kRecClass;
  cls.proc = RecordingCtrlProc;
  ASSERT_EQ(1, SDL_RegisterWindowClass(&cls));
}

void WindowTest::TearDown() {
  // Walks created_ newest first and skips handles that SDL_CheckHandleValidate rejects, such as
  // windows the test already destroyed.
  for (auto it = created_.rbegin(); it != created_.rend(); ++it)
    if (SDL_CheckHandleValidate(*it)) SDL_DestoryWindow(*it);
  CheckDestoryList();
  SDL_UnRegisterWindow(kRecClass);
  SDL_UnInitDC();
  Recorder::Get().Reset();
}

// Casts narrow x and y to Sint16 and w and h to Uint16. The first main window created becomes the
// default owner for RunUntilIdle. Failed creations are not added to created_.
HSDLWND WindowTest::Main(const std::string &name, int layer, int x, int y, int w, int h, DWORD style, Behaviour b) {
  Recorder &r = Recorder::Get();
  r.pendingName = name;
  r.pending = b;
  SDL_Rect rc{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
  HSDLWND hw = SDL_CreateMainWindow(name.c_str(), RecordingMainProc, style, layer, &rc, nullptr);
  if (hw) created_.push_back(hw);
  if (!loopOwner_) loopOwner_ = hw;
  return hw;
}

// Controls never change loopOwner_. The tests pass parent 0 to make topmost windows.
HSDLWND WindowTest::Ctrl(const std::string &name, HSDLWND parent, int x, int y, int w, int h, DWORD style,
                         Behaviour b, int id, DWORD exStyle) {
  Recorder &r = Recorder::Get();
  r.pendingName = name;
  r.pending = b;
  SDL_Rect rc{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
  HSDLWND hw = SDL_CreateControl(kRecClass, name.c_str(), style, exStyle, parent, id, &rc, nullptr);
  if (hw) created_.push_back(hw);
  return hw;
}

// Press only queues the SDL event, and nothing is dispatched until RunUntilIdle or a modal loop
// fetches it. A nonzero result from SDL_PushEvent fails the test.
void WindowTest::Press(int x, int y, int button) {
  SDL_Event ev{};
  ev.type = SDL_MOUSEBUTTONDOWN;
  ev.button.type = SDL_MOUSEBUTTONDOWN;
  ev.button.button = static_cast<Uint8>(button);
  ev.button.state = SDL_PRESSED;
  ev.button.x = static_cast<Uint16>(x);
  ev.button.y = static_cast<Uint16>(y);
  ASSERT_EQ(0, SDL_PushEvent(&ev));
}

void WindowTest::Release(int x, int y, int button) {
  SDL_Event ev{};
  ev.type = SDL_MOUSEBUTTONUP;
  ev.button.type = SDL_MOUSEBUTTONUP;
  ev.button.button = static_cast<Uint8>(button);
  ev.button.state = SDL_RELEASED;
  ev.button.x = static_cast<Uint16>(x);
  ev.button.y = static_cast<Uint16>(y);
  ASSERT_EQ(0, SDL_PushEvent(&ev));
}

void WindowTest::Move(int x, int y, int xrel, int yrel) {
  SDL_Event ev{};
  ev.type = SDL_MOUSEMOTION;
  ev.motion.type = SDL_MOUSEMOTION;
  ev.motion.x = static_cast<Uint16>(x);
  ev.motion.y = static_cast<Uint16>(y);
  ev.motion.xrel = static_cast<Sint16>(xrel);
  ev.motion.yrel = static_cast<Sint16>(yrel);
  ASSERT_EQ(0, SDL_PushEvent(&ev));
}

// mod is passed through as SDLMod without checks. With down false, a key-up event with state
// SDL_RELEASED is queued.
void WindowTest::Key(SDLKey sym, int mod, bool down) {
  SDL_Event ev{};
  ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  ev.key.type = ev.type;
  ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  ev.key.keysym.sym = sym;
  ev.key.keysym.mod = static_cast<SDLMod>(mod);
  ASSERT_EQ(0, SDL_PushEvent(&ev));
}

// Each turn reads SDL_GetMessage's result. 0 means quit and is recorded in quitSeen_. A positive
// result is translated and dispatched. A negative result means nothing is ready: events are pumped
// and peeked without removal, and an empty SDL queue ends the run. The 100000-turn guard stops a
// window that keeps feeding itself.
int WindowTest::RunUntilIdle(HSDLWND loopOwner) {
  HSDLWND owner = loopOwner ? loopOwner : loopOwner_;
  int dispatched = 0;
  for (int guard = 0; guard < 100000; ++guard) {
    SDL_MSG msg{};
    const int r = SDL_GetMessage(owner, &msg);
    if (r == 0) {
      quitSeen_ = true;
      return dispatched;
    }
    if (r > 0) {
      SDL_TranslateMessage(&msg);
      SDL_DisptachMessage(&msg);
      ++dispatched;
      continue;
    }
    SDL_Event ev;
    SDL_PumpEvents();
    if (SDL_PeepEvents(&ev, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) == 0) return dispatched;
  }
  ADD_FAILURE() << "loop never became idle";
  return dispatched;
}

// The result keeps only the window name and message code, so tests compare order without the
// parameters.
std::vector<std::pair<std::string, int>> WindowTest::Sequence() const {
  std::vector<std::pair<std::string, int>> out;
  for (const Rec &r : Recorder::Get().log) out.emplace_back(r.win, r.msg);
  return out;
}

}  // namespace wintest
