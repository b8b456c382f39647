// Page views and the fonts they draw with.
//
// Owns the widget windows of every page view, the page-view control class
// and the logical fonts handed to element styles (one per point size, kept
// until ReleaseFonts). GUI thread only.
#include "simulator/page_view.h"

#include <unistd.h>

#include <cstdio>
#include <map>

#include "runtime/platform/seams.h"
#include "windowing/sdl_bitmap.h"
#include "windowing/sdl_dc.h"
#include "windowing/sdl_font.h"
#include "windowing/sdl_msgqueue.h"
#include "windowing/sdl_window.h"

namespace panelsim {

namespace {

constexpr const char *kPageViewClass = "mmviewctrl";
// The panel's faces: the main face holds every script (Chinese included);
// the window system pairs the ASCII face with it for ASCII characters.
constexpr const char *kMainFace = "/usr/share/VID_AR/fonts/wqy-microhei.ttc";
constexpr const char *kAsciiFace = SDL_ASCII_FONT_FILE;

int g_family = -1;
std::map<int, HSDLFONT> g_fonts;              // point size -> font
std::map<HSDLWND, PageView> g_dialogViews;    // page-view controls and what they show

void DrawLabel(HSDLDC hdc, const PageDecor &d) {
  HSDLFONT f = FontOfSize(d.points);
  if (!f) return;
  SDL_Color c{static_cast<Uint8>(d.color >> 16), static_cast<Uint8>(d.color >> 8), static_cast<Uint8>(d.color), 255};
  HSDLBITMAP bmp = SDL_CreateTextBitmap(f, d.text.c_str(), c);
  if (bmp) {
    SDL_DrawBitmap(hdc, bmp, d.x, d.y, SDL_GetBitmapWidth(bmp), SDL_GetBitmapHeight(bmp));
    SDL_UnLoadBitmap(bmp);
  }
}

SDL_LRESULT PageViewProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp) {
  switch (msgid) {
    case SDL_MSG_CREATE: {
      // The window's text (wp) is the page's path as the project index names it.
      PageView &view = g_dialogViews[hwnd];
      const char *path = reinterpret_cast<const char *>(wp);
      SimPage *page = path ? HostPageByPath(path) : nullptr;
      if (!page) {
        fprintf(stderr, "\nError: page view: no page \"%s\"\n", path ? path : "");
        return 0;
      }
      FillPageView(&view, page, hwnd);
      printf("panelsim: dialog page %d \"%s\": %zu widget windows\n", page->number, page->title.c_str(),
             view.widgets.size());
      return 0;
    }
    case SDL_MSG_PAINT: {
      PageView &view = g_dialogViews[hwnd];
      HSDLDC hdc = SDL_BeginPaint(hwnd);
      if (hdc) {
        if (view.page) PaintPageDecor(hdc, *view.page);
        SDL_EndPaint(hdc, hwnd);
      }
      return 0;
    }
    case SDL_MSG_ERASEBKGND:
      return 0;
    case SDL_MSG_DESTROY: {
      auto it = g_dialogViews.find(hwnd);
      if (it != g_dialogViews.end()) {
        ClearPageView(&it->second);
        g_dialogViews.erase(it);
      }
      return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
    }
    default:
      return SDL_DefaultControlProc(hwnd, msgid, wp, lp);
  }
}

}  // namespace

int FillPageView(PageView *view, SimPage *page, HSDLWND parent) {
  ClearPageView(view);
  view->page = page;
  view->parent = parent;
  for (auto &w : page->widgets) {
    w->fontRecord.font = static_cast<uintptr_t>(FontOfSize(w->fontPoints));
    SDL_Rect rc{static_cast<Sint16>(w->x), static_cast<Sint16>(w->y), static_cast<Uint16>(w->w),
                static_cast<Uint16>(w->h)};
    HSDLWND h = SDL_CreateControl(w->name.c_str(), "", SDL_WS_VISIBLE, 0, parent, w->ctrlId, &rc, Handle(w.get()));
    if (!h) {
      fprintf(stderr, "\nError: %s:%d: widget class \"%s\" could not create its window\n", page->file.c_str(),
              w->line, w->name.c_str());
      continue;
    }
    view->widgets.push_back(h);
  }
  SDL_InvalidateRect(parent, nullptr, 1);
  return static_cast<int>(view->widgets.size());
}

void ClearPageView(PageView *view) {
  for (HSDLWND w : view->widgets)
    if (SDL_CheckHandleValidate(w)) SDL_DestoryWindow(w);
  view->widgets.clear();
  view->page = nullptr;
}

void PaintPageDecor(HSDLDC hdc, const SimPage &page) {
  SetBrushColor(hdc, 0xFF000000u | page.background);
  SDL_FillBox(hdc, 0, 0, page.width - 1, page.height - 1);
  for (const auto &d : page.decor) {
    if (d.label) continue;
    SetBrushColor(hdc, 0xFF000000u | d.color);
    SDL_FillBox(hdc, d.x, d.y, d.x + d.w - 1, d.y + d.h - 1);
  }
  for (const auto &d : page.decor)
    if (d.label) DrawLabel(hdc, d);
}

bool LoadFontFamilies() {
  if (SDL_InitFont() != 0) return false;
  // The family names the panel's path; the window system opens it under PANEL_ROOT.
  const char *face = kMainFace;
  char rooted[4096];
  if (PanelRootedPath(face, rooted, sizeof rooted) < 0 || access(rooted, R_OK) != 0) {
    fprintf(stderr, "\nWarning: font %s is missing; only Latin text will show (scripts/install-fonts.sh)\n", face);
    face = kAsciiFace;
  }
  g_family = SDL_LoadFontFamily(SDL_FTTF, 1, "main", face);
  return g_family >= 0;
}

HSDLFONT FontOfSize(int points) {
  if (g_family < 0 || points <= 0) return 0;
  auto it = g_fonts.find(points);
  if (it != g_fonts.end()) return it->second;
  HSDLFONT f = SDL_CreateFont(g_family, points, 0, 0);
  if (f) g_fonts[points] = f;
  return f;
}

void ReleaseFonts() {
  for (auto &f : g_fonts) SDL_DeleteFont(f.second);
  g_fonts.clear();
  if (g_family >= 0) SDL_UnInitFont();
  g_family = -1;
}

int RegisterPageViewClass() {
  SDLWNDCLASS cls{};
  cls.spClassName = kPageViewClass;
  cls.proc = PageViewProc;
  cls.bkcolor = SDL_Color{0, 0, 0, 255};
  cls.fgcolor = SDL_Color{255, 255, 255, 255};
  return SDL_RegisterWindowClass(&cls);
}

void UnregisterPageViewClass() { SDL_UnRegisterWindow(kPageViewClass); }

}  // namespace panelsim
