// panelsim: runs a project folder on a PC the way the panel does.
//
//   panelsim [options] PROJECT_DIR
//
// Start: check the whole project (stop with FILE:LINE messages on any
// problem), lay it out under a scratch root (or --root), make a fresh
// operation database from the project's opera.sql, then SDL_InitDC,
// PanelcoreInit, InitPanelWidgets; create the main window, run the page
// scripts (the register image is restored by then), create one widget window
// per element of the first page (its first additional-data word is the
// element handle); run the message loop. Stop: destroy the windows,
// PanelWidgetsCleanUp, PanelcoreCleanUp, SDL_UnInitDC.
//
// Owns the process: options, the scratch root, the loop, the session clock
// and the order of start and stop. Timed work (session steps, screenshots,
// the end of --run-for, a stop of the runtime) runs from the message hook as
// well as from the main loop, so it goes on inside the modal loop of a
// dialog. Shell commands of the runtime (power, reboot, maintenance) are
// printed through the command hook and never executed.
#include <SDL.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/modbus_server.h"
#include "runtime/page_dialogs.h"
#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"
#include "runtime/widget_notify.h"
#include "runtime/work_thread.h"
#include "simulator/image_compare.h"
#include "simulator/page_model.h"
#include "simulator/page_script.h"
#include "simulator/page_view.h"
#include "simulator/png_writer.h"
#include "simulator/project_check.h"
#include "simulator/project_layout.h"
#include "simulator/seed_database.h"
#include "simulator/session.h"
#include "widgets/widget_framework.h"
#include "windowing/controls/sdl_controls.h"
#include "windowing/sdl_dc.h"
#include "windowing/sdl_idle.h"
#include "windowing/sdl_msgqueue.h"
#include "windowing/sdl_screen.h"
#include "windowing/sdl_window.h"

namespace fs = std::filesystem;
using panelsim::SimPage;

namespace {

constexpr int kMsgSwitchPage = 0x8180;  // posted to the main window: wp = page
constexpr int kMsgShowDialog = 0x8181;  // posted to the main window: wp = page
constexpr int kMsgWake = 0x8182;        // posted by a register change: only wakes the loop
// Longest sleep of an idle loop. Register changes, messages, timers and
// session steps end it early; with a window, X events are looked at this
// often.
constexpr int kIdleSliceMs = 500;
constexpr int kIdleSliceWindowMs = 20;
constexpr int kShotSettleMs = 500;      // longest wait for a finished frame before a screenshot
constexpr int kPortWaitMs = 5000;       // longest wait for the Modbus server to listen
constexpr int kRepresentMs = 1000;      // with a window: the screen is pushed again this often (uncovered parts)

// Exit statuses.
constexpr int kExitBroken = 1;    // broken project or failed start
constexpr int kExitOptions = 2;   // bad options
constexpr int kExitMismatch = 3;  // a screenshot differs from its reference

struct Options {
  std::string project;
  std::string root;
  bool headless = false;
  bool check = false;
  long runForMs = -1;
  std::string screenshot;
  std::string expect;
  panelsim::Tolerance tolerance;
  panelsim::Session session;
  int modbusPort = 1502;
};

struct Sim {
  std::vector<std::unique_ptr<SimPage>> pages;
  HSDLWND main = 0;
  panelsim::PageView mainView;
  Options *opt = nullptr;
  uint64_t startMs = 0;
  bool quitRequested = false;  // --run-for over, session end, runtime stopped
  bool quit = false;           // the loops end (after the end screenshot)
  bool headless = true;
  bool runtimeSeen = false;  // the work thread was seen running
  int exitCode = 0;
  std::vector<panelsim::SessionStep> pendingShots;
  uint64_t shotsDueSince = 0;
  bool framePending = true;   // with a window: a frame was being painted at the last look
  uint64_t presentedMs = 0;   // with a window: when the screen was last pushed to it
  bool finalShotTaken = false;
} g;

void Usage(FILE *f) {
  fprintf(f,
          "usage: panelsim [options] PROJECT_DIR\n"
          "  --check            check the project (every problem as FILE:LINE: message) and exit\n"
          "  --root DIR         lay the project out under DIR (default: a scratch folder, removed at exit)\n"
          "  --headless         no window (SDL dummy driver); the default without DISPLAY\n"
          "  --run-for MS       exit after MS milliseconds\n"
          "  --screenshot FILE  write the screen as PNG to FILE when exiting\n"
          "  --expect REF.png   compare the --screenshot with REF.png; exit 3 and write FILE.diff.png when they differ\n"
          "  --tolerance C[,N]  colour channel difference C still equal, N pixels may differ (default 0,0)\n"
          "  --tap X,Y@MS       touch (press, release 60 ms later) at X,Y after MS milliseconds; repeatable\n"
          "  --press X,Y@MS / --release X,Y@MS / --hold X,Y@MS+DUR / --drag X1,Y1:X2,Y2@MS[+DUR]\n"
          "  --set ADDR=VALUE@MS  write a register     --shot FILE@MS  screenshot at MS\n"
          "  --session FILE     timed steps from FILE (docs/PAGES.md)\n"
          "  --modbus-port N    Modbus TCP port on 127.0.0.1 (default 1502, 0 = any free port)\n");
}

bool ParseOptions(int argc, char **argv, Options *o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> const char * {
      if (i + 1 >= argc) {
        fprintf(stderr, "panelsim: %s needs a value\n", a.c_str());
        return nullptr;
      }
      return argv[++i];
    };
    std::string error;
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      exit(0);
    } else if (a == "--headless") {
      o->headless = true;
    } else if (a == "--check") {
      o->check = true;
    } else if (a == "--root" || a == "--screenshot" || a == "--expect") {
      const char *v = next();
      if (!v) return false;
      (a == "--root" ? o->root : a == "--screenshot" ? o->screenshot : o->expect) = v;
    } else if (a == "--run-for") {
      const char *v = next();
      long ms = -1;
      if (!v || !panelsim::ParseNumber(v, &ms) || ms < 0) {
        fprintf(stderr, "panelsim: --run-for needs milliseconds\n");
        return false;
      }
      o->runForMs = ms;
    } else if (a == "--tolerance") {
      const char *v = next();
      int c = -1;
      long n = 0;
      char extra = 0;
      const int got = v ? sscanf(v, "%d,%ld%c", &c, &n, &extra) : 0;
      if ((got != 1 && got != 2) || c < 0 || c > 255 || n < 0) {
        fprintf(stderr, "panelsim: --tolerance needs CHANNEL[,PIXELS]\n");
        return false;
      }
      o->tolerance.channel = c;
      o->tolerance.pixels = n;
    } else if (a == "--tap" || a == "--press" || a == "--release" || a == "--hold" || a == "--drag" ||
               a == "--set" || a == "--shot") {
      const char *v = next();
      if (!v) return false;
      if (!o->session.AddOption(a, v, &error)) {
        fprintf(stderr, "panelsim: %s\n", error.c_str());
        return false;
      }
    } else if (a == "--session") {
      const char *v = next();
      if (!v) return false;
      if (!o->session.AddFile(v, &error)) {
        fprintf(stderr, "panelsim: %s\n", error.c_str());
        return false;
      }
    } else if (a == "--modbus-port") {
      const char *v = next();
      long p = -1;
      if (!v || !panelsim::ParseNumber(v, &p) || p < 0 || p > 65535) {
        fprintf(stderr, "panelsim: --modbus-port needs a port number 0-65535\n");
        return false;
      }
      o->modbusPort = static_cast<int>(p);
    } else if (!a.empty() && a[0] == '-') {
      fprintf(stderr, "panelsim: unknown option %s\n", a.c_str());
      return false;
    } else if (o->project.empty()) {
      o->project = a;
    } else {
      fprintf(stderr, "panelsim: only one PROJECT_DIR\n");
      return false;
    }
  }
  if (o->project.empty()) {
    Usage(stderr);
    return false;
  }
  if (!o->expect.empty() && o->screenshot.empty()) {
    fprintf(stderr, "panelsim: --expect needs --screenshot\n");
    return false;
  }
  return true;
}

// Shell commands of the runtime: shown, never run on the PC.
int PrintCommand(void *, const char *text, char *output, size_t outputLen) {
  printf("panelsim: command not run on the PC: %s\n", text ? text : "");
  fflush(stdout);
  if (output && outputLen) output[0] = '\0';
  return 0;
}

std::string ExeLibDir(const char *argv0) {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  fs::path exe = n > 0 ? fs::path(std::string(buf, static_cast<size_t>(n))) : fs::absolute(argv0);
  // The build tree keeps bin/ and lib/ side by side; an installed panelsim
  // finds its plug-ins in the plug-in folder of the install layout.
  const fs::path built = exe.parent_path().parent_path() / "lib";
  const fs::path installed = (exe.parent_path() / PANELSIM_PLUGIN_RELDIR).lexically_normal();
  std::error_code ec;
  if (!fs::exists(built / "libsimdevice.so", ec) && fs::is_directory(installed, ec)) return installed.string();
  return built.string();
}

// The window system's resources of this build or installation.
std::string ExeResourceDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return (fs::path(std::string(buf, static_cast<size_t>(n))).parent_path().parent_path() / "share/VID_AR").string();
}

// A fixed port that another program holds is an error before anything
// starts (the server would only retry and warn).
bool PortFree(int port, std::string *error) {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return true;
  int one = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);  // as the server binds
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && listen(s, 1) == 0;
  if (!ok) *error = strerror(errno);
  close(s);
  return ok;
}

uint64_t Elapsed() { return PanelMonotonicMs() - g.startMs; }

void ShowPage(int number) {
  SimPage *page = panelsim::HostPageByNumber(number);
  if (!page) return;
  SetCurrentHMIPage(number);
  const int created = panelsim::FillPageView(&g.mainView, page, g.main);
  printf("panelsim: page %d \"%s\": %d widget windows\n", number, page->title.c_str(), created);
}

SDL_LRESULT MainProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  switch (msgid) {
    case MSG_HMI_GETVIEW:
      if (wp) *reinterpret_cast<HSDLWND *>(wp) = hwnd;
      return 0;
    case SDL_MSG_PAINT: {
      HSDLDC hdc = SDL_BeginPaint(hwnd);
      if (hdc) {
        if (g.mainView.page) panelsim::PaintPageDecor(hdc, *g.mainView.page);
        SDL_EndPaint(hdc, hwnd);
      }
      return 0;
    }
    case SDL_MSG_ERASEBKGND:
      return 0;
    case kMsgSwitchPage:
      ShowPage(static_cast<int>(wp));
      return 0;
    case kMsgShowDialog:
      displayDialog(static_cast<int>(wp));
      return 0;
    case kMsgWake:
      return 0;
    default:
      return SDL_DefaultMainProc(hwnd, msgid, wp, lp);
  }
}

// Any thread: a register change flagged a widget.
void WakeOnChange() {
  if (g.main) SDL_PostMessage(g.main, kMsgWake, 0, 0);
}

void OnSwitchPage(int page) { SDL_PostMessage(g.main, kMsgSwitchPage, static_cast<SDL_WPARAM>(page), 0); }
void OnShowDialog(int page) { SDL_PostMessage(g.main, kMsgShowDialog, static_cast<SDL_WPARAM>(page), 0); }

void PushPointer(Uint8 type, int x, int y) {
  SDL_Event ev{};
  ev.type = type;
  if (type == SDL_MOUSEMOTION) {
    ev.motion.type = type;
    ev.motion.state = SDL_BUTTON(SDL_BUTTON_LEFT);
    ev.motion.x = static_cast<Uint16>(x);
    ev.motion.y = static_cast<Uint16>(y);
  } else {
    ev.button.type = type;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.button.x = static_cast<Uint16>(x);
    ev.button.y = static_cast<Uint16>(y);
  }
  SDL_PushEvent(&ev);
}

// Writes the screen to file; with a reference, compares and counts a mismatch.
void TakeShot(const panelsim::SessionStep &shot) {
  std::string error;
  SDL_Surface *screen = SDL_GetScreenSurface();
  if (!screen || panelsim::WriteSurfacePng(screen, shot.file, &error) != 0) {
    fprintf(stderr, "panelsim: screenshot %s: %s\n", shot.file.c_str(), error.c_str());
    g.exitCode = kExitBroken;
    return;
  }
  printf("panelsim: screenshot %s at %llu ms\n", shot.file.c_str(), static_cast<unsigned long long>(Elapsed()));
  if (shot.ref.empty()) return;
  const std::string diff = panelsim::DiffFileFor(shot.file);
  const panelsim::CompareResult r = panelsim::CompareWithReference(screen, shot.ref, g.opt->tolerance, diff, &error);
  if (r.Match(g.opt->tolerance)) {
    printf("panelsim: %s matches %s (%ld pixels differ, largest channel difference %d)\n", shot.file.c_str(),
           shot.ref.c_str(), r.differing, r.worst);
    return;
  }
  if (!r.loaded || !r.sameSize)
    fprintf(stderr, "panelsim: %s does not match: %s\n", shot.file.c_str(), error.c_str());
  else
    fprintf(stderr, "panelsim: %s does not match %s: %ld pixels differ (largest channel difference %d); diff in %s\n",
            shot.file.c_str(), shot.ref.c_str(), r.differing, r.worst, diff.c_str());
  if (g.exitCode == 0) g.exitCode = kExitMismatch;
}

// Screenshots wait for a finished frame (no paint pending), at most kShotSettleMs.
void TakePendingShots(bool force) {
  if (g.pendingShots.empty()) return;
  if (!force && SDL_PaintPending() && Elapsed() < g.shotsDueSince + kShotSettleMs) return;
  for (const auto &s : g.pendingShots) TakeShot(s);
  g.pendingShots.clear();
}

// The run ends once the end screenshot (if any) has a finished frame.
void RequestQuit(const char *why) {
  if (g.quitRequested) return;
  g.quitRequested = true;
  if (why) printf("panelsim: %s\n", why);
}

// With a window: every finished frame goes to the window (the loop only
// copies it into SDL's video surface).
void PresentToWindow(uint64_t t) {
  if (g.headless) return;
  const bool pending = SDL_PaintPending() != 0;
  if ((g.framePending && !pending) || t >= g.presentedMs + kRepresentMs) {
    SDL_UpdateRect(SDL_GetVideoSurface(), 0, 0, 0, 0);
    g.presentedMs = t;
  }
  g.framePending = pending;
}

// Timed work of the session clock; called on every turn of any loop.
void Tick() {
  const uint64_t t = Elapsed();
  PresentToWindow(t);
  for (const panelsim::SessionStep &s : g.opt->session.TakeDue(t)) {
    switch (s.kind) {
      case panelsim::SessionStep::kPress: PushPointer(SDL_MOUSEBUTTONDOWN, s.x, s.y); break;
      case panelsim::SessionStep::kRelease: PushPointer(SDL_MOUSEBUTTONUP, s.x, s.y); break;
      case panelsim::SessionStep::kMove: PushPointer(SDL_MOUSEMOTION, s.x, s.y); break;
      case panelsim::SessionStep::kSet: {
        HmiAddress a = 0;
        const int bit = strtohmiaddr(s.addr.c_str(), &a);
        if (SetRegisterRealValue(a, bit, s.value) <= 0)
          fprintf(stderr, "panelsim: writing %g to %s failed\n", s.value, s.addr.c_str());
        break;
      }
      case panelsim::SessionStep::kShot:
        if (g.pendingShots.empty()) g.shotsDueSince = t;
        g.pendingShots.push_back(s);
        break;
      case panelsim::SessionStep::kEnd: RequestQuit("session ended"); break;
    }
  }
  TakePendingShots(false);
  if (g.opt->runForMs >= 0 && t >= static_cast<uint64_t>(g.opt->runForMs)) RequestQuit(nullptr);
  // A Modbus stop command stops the runtime's work thread: the simulator ends with it.
  const bool running = PanelWorkThreadRunning() != 0;
  if (running) g.runtimeSeen = true;
  if (g.runtimeSeen && !running) RequestQuit("the runtime was stopped; exiting");
  if (g.quitRequested && !g.quit) {
    // The end picture is the screen as the run ends, an open dialog included.
    if (!g.finalShotTaken && !g.opt->screenshot.empty()) {
      panelsim::SessionStep final;
      final.file = g.opt->screenshot;
      final.ref = g.opt->expect;
      if (g.pendingShots.empty()) g.shotsDueSince = t;
      g.pendingShots.push_back(final);
      g.finalShotTaken = true;
    }
    TakePendingShots(false);
    g.quit = g.pendingShots.empty();
  }
}

// Installed over the widgets' hook: the same hook, after the timed work.
// Inside a dialog's modal loop a quit ends that loop too.
void IdleWait();

int SimMessageHook(HSDLWND window, SDL_MSG *msg) {
  Tick();
  if (g_dialogIndex > 0) {  // a dialog's modal loop, which has no idle sleep of its own
    if (g.quit) {
      SDL_Event q{};
      q.type = SDL_QUIT;
      SDL_PushEvent(&q);
    } else {
      IdleWait();
    }
  }
  return HmiMessageHook(window, msg);
}

// Sleeps until work is due: a session step, the end of the run, a timer or
// message of the queue, or the next look at register changes and events.
void IdleWait() {
  if (g_widgetChanged || !g.pendingShots.empty()) return;
  uint64_t until = Elapsed() + (g.headless ? kIdleSliceMs : kIdleSliceWindowMs);
  until = std::min(until, g.opt->session.NextDueMs());
  if (g.opt->runForMs >= 0) until = std::min(until, static_cast<uint64_t>(g.opt->runForMs));
  const uint64_t now = Elapsed();
  if (until > now) SDL_WaitForWork(static_cast<int>(until - now));
}

void RunLoop() {
  SDL_MSG msg{};
  while (!g.quit) {
    const int r = SDL_GetMessage(g.main, &msg);
    if (r == 0) break;
    if (r > 0) {
      SDL_TranslateMessage(&msg);
      SDL_DisptachMessage(&msg);
    }
    Tick();
    if (r < 0 && !g.quit) IdleWait();
  }
}

// Page scripts run once the runtime has started and the main window exists:
// their top-level code sees the restored register image, so what it writes
// stays and shows on the widgets of the first page (created after it), and
// a switchPage of its own reaches the main window. False with *error set
// when a script cannot be read or fails while running.
bool StartPageScripts(std::string *error) {
  for (auto &p : g.pages) {
    p->record.scriptContext = panelsim::CreatePageScript(p->scriptFile, error);
    if (!p->record.scriptContext) return false;
  }
  return true;
}

int Stop(int code, const std::string &root, bool scratch) {
  if (scratch) fs::remove_all(root);
  return code;
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  if (!ParseOptions(argc, argv, &o)) return kExitOptions;
  setvbuf(stdout, nullptr, _IOLBF, 0);
  g.opt = &o;

  // ---- Check the whole project; nothing starts for a broken one ----
  panelsim::Problems problems;
  g.pages = panelsim::LoadProject(o.project, &problems);
  if (!problems.Empty() || g.pages.empty()) {
    problems.Print(stderr);
    fprintf(stderr, "panelsim: broken project: %zu problem%s\n", problems.Count(), problems.Count() == 1 ? "" : "s");
    return kExitBroken;
  }
  if (o.check) {
    printf("panelsim: %s: %zu pages, no problems\n", o.project.c_str(), g.pages.size());
    return 0;
  }
  std::string error;
  if (o.modbusPort != 0 && !PortFree(o.modbusPort, &error)) {
    fprintf(stderr, "\nError: Modbus TCP port %d on 127.0.0.1 cannot be bound: %s\n", o.modbusPort, error.c_str());
    return kExitBroken;
  }

  // ---- Lay the project out ----
  bool scratch = false;
  if (o.root.empty()) {
    char tmpl[] = "/tmp/panelsim.XXXXXX";
    if (!mkdtemp(tmpl)) {
      perror("panelsim: scratch root");
      return kExitBroken;
    }
    o.root = tmpl;
    scratch = true;
  }
  o.root = fs::absolute(o.root).string();
  panelsim::LayoutOptions lo{o.project, o.root, ExeLibDir(argv[0]), ExeResourceDir()};
  if (!panelsim::LayOutProject(lo, g.pages, &error)) {
    fprintf(stderr, "panelsim: %s\n", error.c_str());
    return Stop(kExitBroken, o.root, scratch);
  }
  printf("panelsim: project %s laid out under %s (%zu pages)\n", o.project.c_str(), o.root.c_str(), g.pages.size());
  bool seeded = false;
  const std::string seed = (fs::path(o.project) / panelsim::kSeedSqlFile).string();
  const std::string operationDb = o.root + OPERATION_DB_FILE;
  if (!panelsim::SeedDatabase(seed, operationDb, &seeded, &error)) {
    fprintf(stderr, "panelsim: broken project: %s\n", error.c_str());
    return Stop(kExitBroken, o.root, scratch);
  }
  if (seeded) printf("panelsim: operation database %s made from %s\n", operationDb.c_str(), seed.c_str());
  PanelSetRoot(o.root.c_str());
  PanelSetCommandHook(PrintCommand, nullptr);
  setenv("PANEL_MODBUS_PORT", std::to_string(o.modbusPort).c_str(), 1);
  const bool headless = o.headless || !getenv("DISPLAY") || !*getenv("DISPLAY");
  if (headless) setenv("SDL_VIDEODRIVER", "dummy", 1);
  else setenv("PANEL_WINDOW_FRAME", "1", 1);  // a framed window on the desktop
  g.headless = headless;
  if (!getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  SimPage *first = g.pages.front().get();
  if (!getenv("PANEL_SCREEN"))
    setenv("PANEL_SCREEN", (std::to_string(first->width) + "x" + std::to_string(first->height) + "x32").c_str(), 1);

  std::vector<SimPage *> hostPages;
  for (auto &p : g.pages) hostPages.push_back(p.get());
  panelsim::SetHostPages(hostPages);
  panelsim::gOnSwitchPage = OnSwitchPage;
  panelsim::gOnShowDialog = OnShowDialog;

  // ---- Start, in order ----
  if (SDL_InitDC() != 0) {
    fprintf(stderr, "panelsim: SDL_InitDC failed (video driver %s)\n", headless ? "dummy" : "x11");
    return Stop(kExitBroken, o.root, scratch);
  }
  int sw = 0, sh = 0, bpp = 0;
  SDL_GetScreenInfo(&sw, &sh, &bpp);
  if (!headless) SDL_WM_SetCaption(("panelsim - " + first->title).c_str(), "panelsim");
  printf("panelsim: SDL_InitDC: screen %dx%dx%d, %s\n", sw, sh, bpp, headless ? "headless (dummy driver)" : "window on X11");
  if (!panelsim::LoadFontFamilies()) fprintf(stderr, "\nWarning: no font family could be loaded; text is not drawn\n");
  if (PanelcoreInit() != 0) fprintf(stderr, "panelsim: PanelcoreInit reported a failure; going on\n");
  g.runtimeSeen = PanelWorkThreadRunning() != 0;  // a stop from now on ends the simulator
  int port = 0;
  for (uint64_t t0 = PanelMonotonicMs(); (port = modbus_tcp_bound_port()) <= 0 && PanelMonotonicMs() - t0 < kPortWaitMs;)
    SDL_Delay(2);
  bool started = port > 0;
  if (!started)
    fprintf(stderr, "\nError: the Modbus TCP server did not listen on 127.0.0.1:%d within %d ms\n", o.modbusPort,
            kPortWaitMs);
  else
    printf("panelsim: PanelcoreInit: runtime started; Modbus TCP on 127.0.0.1:%d\n", port);
  InitEbControl();  // the standard controls widgets create (the disabled icon's static control, ...)
  InitPanelWidgets();
  panelsim::RegisterPageViewClass();
  SDL_SetMessageHook(SimMessageHook);
  printf("panelsim: InitPanelWidgets: widget classes registered\n");

  SDL_Rect rc{0, 0, static_cast<Uint16>(sw), static_cast<Uint16>(sh)};
  g.main = started ? SDL_CreateMainWindow(first->title.c_str(), MainProc, SDL_WS_VISIBLE, 0, &rc, nullptr) : 0;
  if (started && !g.main) fprintf(stderr, "panelsim: the main window could not be created\n");
  bool scriptsRan = false;
  if (g.main) {
    scriptsRan = StartPageScripts(&error);
    if (!scriptsRan) fprintf(stderr, "panelsim: broken project: %s\n", error.c_str());
  }
  if (scriptsRan) {
    ShowPage(first->number);
    printf("panelsim: running%s\n", o.runForMs >= 0 ? (" for " + std::to_string(o.runForMs) + " ms").c_str() : "");
    g.startMs = PanelMonotonicMs();
    SetWidgetChangeWaker(WakeOnChange);
    RunLoop();
    SetWidgetChangeWaker(nullptr);
    RequestQuit(nullptr);  // the loop may also end by a quit event (window closed)
    Tick();
    TakePendingShots(true);
  }
  int rcExit = scriptsRan ? g.exitCode : kExitBroken;

  // ---- Stop, in order ----
  panelsim::ClearPageView(&g.mainView);
  if (g.main && SDL_CheckHandleValidate(g.main)) SDL_DestoryWindow(g.main);
  CheckDestoryList();
  SDL_SetMessageHook(HmiMessageHook);
  panelsim::UnregisterPageViewClass();
  PanelWidgetsCleanUp();
  EbControlCleanUp();
  PanelcoreCleanUp();
  panelsim::ReleaseFonts();
  SDL_UnInitDC();
  for (auto &p : g.pages) panelsim::DestroyPageScript(p->record.scriptContext);
  printf("panelsim: stopped\n");
  return Stop(rcExit, o.root, scratch);
}
