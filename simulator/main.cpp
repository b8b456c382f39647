// panelsim: runs a project folder on a PC the way the panel does.
//
//   panelsim [options] PROJECT_DIR
//
// Start: lay the project out under a scratch root (or --root), then
// SDL_InitDC, PanelcoreInit, InitPanelWidgets; create the main window of the
// current page and one widget window per element (its first additional-data
// word is the element handle); run the message loop. Stop: destroy the
// windows, PanelWidgetsCleanUp, PanelcoreCleanUp, SDL_UnInitDC.
//
// Owns the process: options, the scratch root, the loop and the order of
// start and stop. Shell commands of the runtime (power, reboot, maintenance)
// are printed through the command hook and never executed.
#include <SDL.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/modbus_server.h"
#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"
#include "runtime/widget_notify.h"
#include "simulator/page_model.h"
#include "simulator/page_script.h"
#include "simulator/png_writer.h"
#include "simulator/project_layout.h"
#include "widgets/widget_framework.h"
#include "windowing/sdl_bitmap.h"
#include "windowing/sdl_dc.h"
#include "windowing/sdl_font.h"
#include "windowing/sdl_msgqueue.h"
#include "windowing/sdl_screen.h"
#include "windowing/sdl_window.h"

namespace fs = std::filesystem;
using panelsim::SimElement;
using panelsim::SimPage;

namespace {

constexpr int kMsgSwitchPage = 0x8180;  // posted to the main window: wp = page
constexpr int kTapHoldMs = 60;          // press-to-release time of an injected tap

struct Tap {
  int x, y;
  unsigned atMs;
  bool pressed = false, released = false;
};

struct Options {
  std::string project;
  std::string root;
  bool headless = false;
  long runForMs = -1;
  std::string screenshot;
  std::vector<Tap> taps;
  int modbusPort = 1502;
};

struct Sim {
  std::vector<std::unique_ptr<SimPage>> pages;
  SimPage *current = nullptr;
  HSDLWND main = 0;
  int fontFamily = -1;
  std::vector<HSDLFONT> fonts;             // fonts of element styles
  std::vector<HSDLWND> widgets;            // widget windows of the current page
  bool quit = false;
} g;

void Usage(FILE *f) {
  fprintf(f,
          "usage: panelsim [options] PROJECT_DIR\n"
          "  --root DIR         lay the project out under DIR (default: a scratch folder, removed at exit)\n"
          "  --headless         no window (SDL dummy driver); the default without DISPLAY\n"
          "  --run-for MS       exit after MS milliseconds\n"
          "  --screenshot FILE  write the screen as PNG to FILE when exiting\n"
          "  --tap X,Y@MS       touch (press and release) at X,Y after MS milliseconds; repeatable\n"
          "  --modbus-port N    Modbus TCP port on 127.0.0.1 (default 1502, 0 = any free port)\n");
}

bool ParseOptions(int argc, char **argv, Options *o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&](const char *what) -> const char * {
      if (i + 1 >= argc) {
        fprintf(stderr, "panelsim: %s needs a value\n", what);
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      exit(0);
    } else if (a == "--headless") {
      o->headless = true;
    } else if (a == "--root") {
      const char *v = next("--root");
      if (!v) return false;
      o->root = v;
    } else if (a == "--run-for") {
      const char *v = next("--run-for");
      char *end = nullptr;
      if (!v || (o->runForMs = strtol(v, &end, 10), *end != '\0') || o->runForMs < 0) {
        fprintf(stderr, "panelsim: --run-for needs milliseconds\n");
        return false;
      }
    } else if (a == "--screenshot") {
      const char *v = next("--screenshot");
      if (!v) return false;
      o->screenshot = v;
    } else if (a == "--tap") {
      const char *v = next("--tap");
      Tap t{};
      if (!v || sscanf(v, "%d,%d@%u", &t.x, &t.y, &t.atMs) != 3 || t.x < 0 || t.y < 0) {
        fprintf(stderr, "panelsim: --tap needs X,Y@MS\n");
        return false;
      }
      o->taps.push_back(t);
    } else if (a == "--modbus-port") {
      const char *v = next("--modbus-port");
      char *end = nullptr;
      long p = v ? strtol(v, &end, 10) : -1;
      if (!v || *end != '\0' || p < 0 || p > 65535) {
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

HSDLFONT FontOfSize(int points) {
  if (g.fontFamily < 0 || points <= 0) return 0;
  HSDLFONT f = SDL_CreateFont(g.fontFamily, points, 0, 0);
  if (f) g.fonts.push_back(f);
  return f;
}

void DrawLabel(HSDLDC hdc, const panelsim::PageDecor &d) {
  HSDLFONT f = FontOfSize(d.points);
  if (!f) return;
  SDL_Color c{static_cast<Uint8>(d.color >> 16), static_cast<Uint8>(d.color >> 8), static_cast<Uint8>(d.color), 255};
  HSDLBITMAP bmp = SDL_CreateTextBitmap(f, d.text.c_str(), c);
  if (bmp) {
    SDL_DrawBitmap(hdc, bmp, d.x, d.y, SDL_GetBitmapWidth(bmp), SDL_GetBitmapHeight(bmp));
    SDL_UnLoadBitmap(bmp);
  }
}

void PaintPage(HSDLWND hwnd) {
  HSDLDC hdc = SDL_BeginPaint(hwnd);
  if (!hdc) return;
  if (g.current) {
    SetBrushColor(hdc, 0xFF000000u | g.current->background);
    SDL_FillBox(hdc, 0, 0, g.current->width - 1, g.current->height - 1);
    for (const auto &d : g.current->decor) {
      if (d.label) continue;
      SetBrushColor(hdc, 0xFF000000u | d.color);
      SDL_FillBox(hdc, d.x, d.y, d.x + d.w - 1, d.y + d.h - 1);
    }
    for (const auto &d : g.current->decor)
      if (d.label) DrawLabel(hdc, d);
  }
  SDL_EndPaint(hdc, hwnd);
}

void ShowPage(int number);

SDL_LRESULT MainProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  switch (msgid) {
    case MSG_HMI_GETVIEW:
      if (wp) *reinterpret_cast<HSDLWND *>(wp) = hwnd;
      return 0;
    case SDL_MSG_PAINT:
      PaintPage(hwnd);
      return 0;
    case SDL_MSG_ERASEBKGND:
      return 0;
    case kMsgSwitchPage:
      ShowPage(static_cast<int>(wp));
      return 0;
    default:
      return SDL_DefaultMainProc(hwnd, msgid, wp, lp);
  }
}

void DestroyWidgets() {
  for (HSDLWND w : g.widgets)
    if (SDL_CheckHandleValidate(w)) SDL_DestoryWindow(w);
  g.widgets.clear();
  CheckDestoryList();
}

// One widget window per element of the page, the element handle as its first
// additional-data word.
void ShowPage(int number) {
  SimPage *page = panelsim::HostPageByNumber(number);
  if (!page) return;
  DestroyWidgets();
  g.current = page;
  SetCurrentHMIPage(number);
  int created = 0;
  for (auto &w : page->widgets) {
    w->fontRecord.font = static_cast<uintptr_t>(FontOfSize(w->fontPoints));
    SDL_Rect rc{static_cast<Sint16>(w->x), static_cast<Sint16>(w->y), static_cast<Uint16>(w->w),
                static_cast<Uint16>(w->h)};
    HSDLWND h = SDL_CreateControl(w->name.c_str(), "", SDL_WS_VISIBLE, 0, g.main, w->ctrlId, &rc,
                                  panelsim::Handle(w.get()));
    if (!h) {
      fprintf(stderr, "\nWarning: %s:%d: no widget class \"%s\"; element skipped\n", page->file.c_str(), w->line,
              w->name.c_str());
      continue;
    }
    g.widgets.push_back(h);
    ++created;
  }
  SDL_InvalidateRect(g.main, nullptr, 1);
  printf("panelsim: page %d \"%s\": %d widget windows\n", number, page->title.c_str(), created);
  fflush(stdout);
}

void OnSwitchPage(int page) { SDL_PostMessage(g.main, kMsgSwitchPage, static_cast<SDL_WPARAM>(page), 0); }
void OnShowDialog(int page) {
  printf("panelsim: page %d opened as a dialog is shown as a page in the simulator\n", page);
  OnSwitchPage(page);
}

void PushButton(Uint8 type, int x, int y) {
  SDL_Event ev{};
  ev.type = type;
  ev.button.type = type;
  ev.button.button = SDL_BUTTON_LEFT;
  ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  ev.button.x = static_cast<Uint16>(x);
  ev.button.y = static_cast<Uint16>(y);
  SDL_PushEvent(&ev);
}

void RunLoop(const Options &o, std::vector<Tap> &taps) {
  const uint64_t start = PanelMonotonicMs();
  SDL_MSG msg{};
  while (!g.quit) {
    const uint64_t t = PanelMonotonicMs() - start;
    if (o.runForMs >= 0 && t >= static_cast<uint64_t>(o.runForMs)) break;
    for (Tap &tap : taps) {
      if (!tap.pressed && t >= tap.atMs) {
        PushButton(SDL_MOUSEBUTTONDOWN, tap.x, tap.y);
        tap.pressed = true;
      } else if (tap.pressed && !tap.released && t >= tap.atMs + kTapHoldMs) {
        PushButton(SDL_MOUSEBUTTONUP, tap.x, tap.y);
        tap.released = true;
      }
    }
    const int r = SDL_GetMessage(g.main, &msg);
    if (r == 0) break;
    if (r > 0) {
      SDL_TranslateMessage(&msg);
      SDL_DisptachMessage(&msg);
    } else {
      SDL_Delay(4);
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  if (!ParseOptions(argc, argv, &o)) return 2;
  setvbuf(stdout, nullptr, _IOLBF, 0);

  // ---- Lay the project out ----
  bool scratch = false;
  if (o.root.empty()) {
    char tmpl[] = "/tmp/panelsim.XXXXXX";
    if (!mkdtemp(tmpl)) {
      perror("panelsim: scratch root");
      return 1;
    }
    o.root = tmpl;
    scratch = true;
  }
  o.root = fs::absolute(o.root).string();
  panelsim::LayoutOptions lo{o.project, o.root, ExeLibDir(argv[0]), ExeResourceDir()};
  std::string error;
  g.pages = panelsim::LayOutProject(lo, &error);
  if (g.pages.empty()) {
    fprintf(stderr, "panelsim: broken project: %s\n", error.c_str());
    if (scratch) fs::remove_all(o.root);
    return 1;
  }
  printf("panelsim: project %s laid out under %s (%zu pages)\n", o.project.c_str(), o.root.c_str(), g.pages.size());
  PanelSetRoot(o.root.c_str());
  PanelSetCommandHook(PrintCommand, nullptr);
  setenv("PANEL_MODBUS_PORT", std::to_string(o.modbusPort).c_str(), 1);
  const bool headless = o.headless || !getenv("DISPLAY") || !*getenv("DISPLAY");
  if (headless) setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (!getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  SimPage *first = g.pages.front().get();
  if (!getenv("PANEL_SCREEN"))
    setenv("PANEL_SCREEN", (std::to_string(first->width) + "x" + std::to_string(first->height) + "x32").c_str(), 1);

  // Scripts before the windows: a broken script is a broken project.
  std::vector<SimPage *> hostPages;
  for (auto &p : g.pages) {
    p->record.scriptContext = panelsim::CreatePageScript(p->scriptFile, &error);
    if (!p->record.scriptContext) {
      fprintf(stderr, "panelsim: broken project: %s\n", error.c_str());
      return 1;
    }
    hostPages.push_back(p.get());
  }
  panelsim::SetHostPages(hostPages);
  panelsim::gOnSwitchPage = OnSwitchPage;
  panelsim::gOnShowDialog = OnShowDialog;

  // ---- Start, in order ----
  if (SDL_InitDC() != 0) {
    fprintf(stderr, "panelsim: SDL_InitDC failed (video driver %s)\n", headless ? "dummy" : "x11");
    return 1;
  }
  int sw = 0, sh = 0, bpp = 0;
  SDL_GetScreenInfo(&sw, &sh, &bpp);
  printf("panelsim: SDL_InitDC: screen %dx%dx%d, %s\n", sw, sh, bpp, headless ? "headless (dummy driver)" : "window on X11");
  if (SDL_InitFont() == 0) {
    const std::string font = o.root + "/usr/share/VID_AR/fonts/REFSAN.TTF";
    g.fontFamily = SDL_LoadFontFamily(SDL_FTTF, 1, "REFSAN", font.c_str());
  }
  if (PanelcoreInit() != 0) fprintf(stderr, "panelsim: PanelcoreInit reported a failure; going on\n");
  const int port = modbus_tcp_bound_port();
  printf("panelsim: PanelcoreInit: runtime started; Modbus TCP on 127.0.0.1:%d\n", port > 0 ? port : o.modbusPort);
  InitPanelWidgets();
  printf("panelsim: InitPanelWidgets: widget classes registered\n");

  SDL_Rect rc{0, 0, static_cast<Uint16>(sw), static_cast<Uint16>(sh)};
  g.main = SDL_CreateMainWindow(first->title.c_str(), MainProc, SDL_WS_VISIBLE, 0, &rc, nullptr);
  if (!g.main) {
    fprintf(stderr, "panelsim: the main window could not be created\n");
  } else {
    ShowPage(first->number);
    printf("panelsim: running%s\n", o.runForMs >= 0 ? (" for " + std::to_string(o.runForMs) + " ms").c_str() : "");
    RunLoop(o, o.taps);
  }

  int rcExit = 0;
  if (!o.screenshot.empty()) {
    if (panelsim::WriteSurfacePng(SDL_GetScreenSurface(), o.screenshot, &error) == 0)
      printf("panelsim: screenshot %s\n", o.screenshot.c_str());
    else {
      fprintf(stderr, "panelsim: screenshot: %s\n", error.c_str());
      rcExit = 1;
    }
  }

  // ---- Stop, in order ----
  DestroyWidgets();
  if (g.main && SDL_CheckHandleValidate(g.main)) SDL_DestoryWindow(g.main);
  CheckDestoryList();
  for (HSDLFONT f : g.fonts) SDL_DeleteFont(f);
  g.fonts.clear();
  PanelWidgetsCleanUp();
  PanelcoreCleanUp();
  if (g.fontFamily >= 0) SDL_UnInitFont();
  SDL_UnInitDC();
  for (auto &p : g.pages) panelsim::DestroyPageScript(p->record.scriptContext);
  printf("panelsim: stopped\n");
  if (scratch) fs::remove_all(o.root);
  return rcExit;
}
