// Our page files and the host operations over them.
//
// Owns every page and element record (the libraries only read them). Never
// touches a window: DrawNodeBkgByParent paints into the device context it is
// given, page switches go through the hooks main installs.
//
// Page file format (docs/PAGES.md): one statement per line, '#' starts a
// comment, words are separated by blanks, values with blanks are quoted.
//   page title="Plant" size=800x480 background=202830
//   script plant.js
//   box x=.. y=.. w=.. h=.. color=RRGGBB
//   label x=.. y=.. text="..." color=RRGGBB size=16
//   widget CLASS id=N rect=X,Y,W,H [addr=ADDR] [bit=N] [states=N] [frames=N]
//          [safe=ADDR] [safevalue=N] [font=PT] [color=RRGGBB] [bg=RRGGBB] [image=FILE]
//   param NAME [value=V] [text=T]      (belongs to the widget above)
#define HOSTIF_IMPLEMENTATION
#include "simulator/page_model.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "runtime/registers.h"
#include "windowing/sdl_dc.h"
#include "windowing/sdl_window.h"

namespace panelsim {

void (*gOnSwitchPage)(int page) = nullptr;
void (*gOnShowDialog)(int page) = nullptr;

namespace {

std::vector<SimPage *> g_pages;  // pages in number order
int g_current = 1;               // current page number

SimElement *Owner(HtmlElement *e) {
  SimElement *s = nullptr;
  if (e) memcpy(&s, e->hostReserved0, sizeof s);
  return s;
}
void SetOwner(SimElement *s) { memcpy(s->record.hostReserved0, &s, sizeof s); }

// Splits a line into words; "..." keeps blanks and takes \" and \\ escapes.
bool SplitWords(const std::string &line, std::vector<std::string> *words, std::string *problem) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] == '#') break;
    std::string w;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      if (line[i] == '"') {
        ++i;
        bool closed = false;
        while (i < line.size()) {
          if (line[i] == '\\' && i + 1 < line.size()) {
            w += line[i + 1];
            i += 2;
          } else if (line[i] == '"') {
            closed = true;
            ++i;
            break;
          } else {
            w += line[i++];
          }
        }
        if (!closed) {
          *problem = "unterminated quoted value";
          return false;
        }
      } else {
        w += line[i++];
      }
    }
    words->push_back(w);
  }
  return true;
}

struct Fields {
  std::map<std::string, std::string> kv;
  bool Has(const char *k) const { return kv.count(k) != 0; }
  std::string Get(const char *k, const char *def = "") const {
    auto it = kv.find(k);
    return it == kv.end() ? def : it->second;
  }
};

bool ParseInt(const std::string &s, long *out) {
  if (s.empty()) return false;
  char *end = nullptr;
  *out = strtol(s.c_str(), &end, 0);
  return end && *end == '\0';
}
bool ParseColor(const std::string &s, uint32_t *out) {
  if (s.empty() || s.size() > 8) return false;
  char *end = nullptr;
  *out = static_cast<uint32_t>(strtoul(s.c_str(), &end, 16)) & 0xFFFFFF;
  return end && *end == '\0';
}
bool ParseAddr(const std::string &s, uint32_t *addr, int *bit) {
  if (s.empty()) return false;
  const char c = s[0];
  if (!(c == 'x' || c == 'X' || (c >= '0' && c <= '9'))) return false;
  *bit = strtohmiaddr(s.c_str(), addr);
  return true;
}

class Parser {
 public:
  Parser(const std::string &path, int number) : path_(path) {
    page_ = std::make_unique<SimPage>();
    page_->number = number;
    page_->file = path;
  }

  std::unique_ptr<SimPage> Run(std::string *error) {
    std::ifstream in(path_);
    if (!in) return Fail(error, 0, "cannot open the page file");
    std::string line;
    int n = 0;
    bool sawPage = false;
    while (std::getline(in, line)) {
      ++n;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> words;
      std::string problem;
      if (!SplitWords(line, &words, &problem)) return Fail(error, n, problem);
      if (words.empty()) continue;
      Fields f;
      const std::string &kw = words[0];
      size_t first = 1;
      std::string cls;
      if (kw == "widget" || kw == "param" || kw == "script") {
        if (words.size() < 2) return Fail(error, n, "\"" + kw + "\" needs a name");
        cls = words[1];
        first = 2;
      }
      for (size_t i = first; i < words.size(); ++i) {
        const size_t eq = words[i].find('=');
        if (eq == std::string::npos || eq == 0) return Fail(error, n, "expected name=value, found \"" + words[i] + "\"");
        f.kv[words[i].substr(0, eq)] = words[i].substr(eq + 1);
      }
      std::string problem2;
      bool ok = true;
      if (kw == "page") {
        ok = Page(f, &problem2);
        sawPage = true;
      } else if (kw == "script") {
        page_->scriptFile = cls;
      } else if (kw == "box" || kw == "label") {
        ok = Decor(kw == "label", f, &problem2);
      } else if (kw == "widget") {
        ok = Widget(cls, f, n, &problem2);
      } else if (kw == "param") {
        ok = Param(cls, f, n, &problem2);
      } else {
        ok = false;
        problem2 = "unknown statement \"" + kw + "\"";
      }
      if (!ok) return Fail(error, n, problem2);
    }
    if (!sawPage) return Fail(error, n, "no \"page\" statement");
    return std::move(page_);
  }

 private:
  std::unique_ptr<SimPage> Fail(std::string *error, int line, const std::string &problem) {
    if (error) *error = path_ + ":" + std::to_string(line) + ": " + problem;
    return nullptr;
  }

  bool Page(const Fields &f, std::string *problem) {
    page_->title = f.Get("title", "page");
    if (f.Has("size")) {
      int w = 0, h = 0;
      if (sscanf(f.Get("size").c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 4096 || h > 4096) {
        *problem = "size must be WIDTHxHEIGHT (1-4096), found \"" + f.Get("size") + "\"";
        return false;
      }
      page_->width = w;
      page_->height = h;
    }
    if (f.Has("background") && !ParseColor(f.Get("background"), &page_->background)) {
      *problem = "background must be a colour RRGGBB";
      return false;
    }
    return true;
  }

  bool Rect(const Fields &f, int *x, int *y, int *w, int *h, std::string *problem) {
    long v[4];
    const char *names[4] = {"x", "y", "w", "h"};
    for (int i = 0; i < 4; ++i) {
      if (!ParseInt(f.Get(names[i]), &v[i])) {
        *problem = std::string("\"") + names[i] + "\" must be a number";
        return false;
      }
    }
    *x = static_cast<int>(v[0]);
    *y = static_cast<int>(v[1]);
    *w = static_cast<int>(v[2]);
    *h = static_cast<int>(v[3]);
    return true;
  }

  bool Decor(bool label, const Fields &f, std::string *problem) {
    PageDecor d;
    d.label = label;
    if (label) {
      long v = 0;
      if (!ParseInt(f.Get("x"), &v)) return (*problem = "\"x\" must be a number", false);
      d.x = static_cast<int>(v);
      if (!ParseInt(f.Get("y"), &v)) return (*problem = "\"y\" must be a number", false);
      d.y = static_cast<int>(v);
      d.text = f.Get("text");
      if (f.Has("size") && ParseInt(f.Get("size"), &v) && v > 0) d.points = static_cast<int>(v);
      d.color = 0xFFFFFF;
    } else if (!Rect(f, &d.x, &d.y, &d.w, &d.h, problem)) {
      return false;
    }
    if (f.Has("color") && !ParseColor(f.Get("color"), &d.color)) return (*problem = "color must be RRGGBB", false);
    page_->decor.push_back(d);
    return true;
  }

  bool Widget(const std::string &cls, const Fields &f, int line, std::string *problem) {
    auto e = std::make_unique<SimElement>();
    SetOwner(e.get());
    e->name = cls;
    e->line = line;
    e->record.page = &page_->record;
    e->record.bitIndex = -1;
    long v = 0;
    if (!ParseInt(f.Get("id"), &v) || v <= 0) return (*problem = "widget needs id=N (N > 0)", false);
    e->ctrlId = static_cast<int>(v);
    for (auto &other : page_->widgets)
      if (other->ctrlId == e->ctrlId) return (*problem = "id " + std::to_string(v) + " is used twice", false);
    if (sscanf(f.Get("rect").c_str(), "%d,%d,%d,%d", &e->x, &e->y, &e->w, &e->h) != 4 || e->w <= 0 || e->h <= 0)
      return (*problem = "widget needs rect=X,Y,W,H with W and H above 0", false);
    if (f.Has("addr")) {
      int bit = -1;
      if (!ParseAddr(f.Get("addr"), &e->record.regAddr, &bit))
        return (*problem = "addr \"" + f.Get("addr") + "\" is not a register address", false);
      e->record.bitIndex = static_cast<int16_t>(bit);
    }
    if (f.Has("bit")) {
      if (!ParseInt(f.Get("bit"), &v) || v < -1 || v > 31) return (*problem = "bit must be -1..31", false);
      e->record.bitIndex = static_cast<int16_t>(v);
    }
    if (f.Has("states")) {
      if (!ParseInt(f.Get("states"), &v) || v < 0 || v > 255) return (*problem = "states must be 0..255", false);
      e->record.stateNum = static_cast<int16_t>(v);
    }
    if (f.Has("frames")) {
      if (!ParseInt(f.Get("frames"), &v) || v < 0 || v > 255) return (*problem = "frames must be 0..255", false);
      e->record.frameNum = static_cast<int16_t>(v);
    }
    if (f.Has("safe")) {
      int bit = -1;
      if (!ParseAddr(f.Get("safe"), &e->record.safeAddr, &bit)) return (*problem = "safe is not a register address", false);
    }
    if (f.Has("safevalue") && ParseInt(f.Get("safevalue"), &v)) e->record.safeValue = static_cast<int16_t>(v);
    e->record.style = &e->style;
    if (f.Has("font") || f.Has("color")) {
      e->style.fontRecord = &e->fontRecord;
      e->fontRecord.textColor = 0xFFFFFF;
      if (f.Has("color") && !ParseColor(f.Get("color"), &e->fontRecord.textColor))
        return (*problem = "color must be RRGGBB", false);
      if (f.Has("font") && (!ParseInt(f.Get("font"), &v) || v <= 0 || v > 200))
        return (*problem = "font must be a point size 1-200", false);
      e->fontPoints = f.Has("font") ? static_cast<int>(v) : 0;
    }
    if (f.Has("bg")) {
      e->style.background = &e->background;
      if (!ParseColor(f.Get("bg"), &e->background.color)) return (*problem = "bg must be RRGGBB", false);
    }
    e->customImage = f.Get("image");
    page_->widgets.push_back(std::move(e));
    return true;
  }

  bool Param(const std::string &name, const Fields &f, int line, std::string *problem) {
    if (page_->widgets.empty()) return (*problem = "\"param\" before any \"widget\"", false);
    auto p = std::make_unique<SimElement>();
    SetOwner(p.get());
    p->name = name;
    p->line = line;
    p->record.page = &page_->record;
    p->record.bitIndex = -1;
    p->hasValue = f.Has("value");
    p->value = f.Get("value");
    p->hasText = f.Has("text");
    p->text = f.Get("text");
    page_->widgets.back()->params.push_back(std::move(p));
    return true;
  }

  std::string path_;
  std::unique_ptr<SimPage> page_;
};

}  // namespace

std::unique_ptr<SimPage> LoadPageFile(const std::string &path, int number, std::string *error) {
  return Parser(path, number).Run(error);
}

void SetHostPages(std::vector<SimPage *> pages) { g_pages = std::move(pages); }
SimPage *HostPageByNumber(int number) {
  for (SimPage *p : g_pages)
    if (p->number == number) return p;
  return nullptr;
}
int HostCurrentPage() { return g_current; }

}  // namespace panelsim

using panelsim::SimElement;

/* ---- The nine host operations ------------------------------------------- */

PANEL_EXTERN_C HtmlElement *htmlGetElementsByName(HtmlElement *element, const char *name) {
  SimElement *e = panelsim::Owner(element);
  if (!e || !name) return nullptr;
  for (auto &p : e->params)
    if (p->name == name) return &p->record;
  return nullptr;
}

PANEL_EXTERN_C const char *getElementAttributebyID(HtmlElement *element, int id) {
  SimElement *e = panelsim::Owner(element);
  if (!e) return nullptr;
  if (id == HOST_ATTR_VALUE) return e->hasValue ? e->value.c_str() : nullptr;
  if (id == HOST_ATTR_CUSTOM_IMAGE) return e->customImage.empty() ? nullptr : e->customImage.c_str();
  return nullptr;
}

PANEL_EXTERN_C const char *GetDOMNodeTextChild(HtmlElement *element) {
  SimElement *e = panelsim::Owner(element);
  return e && e->hasText ? e->text.c_str() : nullptr;
}

PANEL_EXTERN_C void DrawNodeBkgByParent(uintptr_t hdc, HtmlElement *element) {
  SimElement *e = panelsim::Owner(element);
  if (!e || !hdc || !element->page) return;
  panelsim::SimPage *page = nullptr;
  for (int n = 1; (page = panelsim::HostPageByNumber(n)) != nullptr; ++n)
    if (&page->record == element->page) break;
  if (!page) return;
  SetBrushColor(hdc, 0xFF000000u | page->background);
  SDL_FillBox(hdc, 0, 0, e->w - 1, e->h - 1);
  // Boxes under the element, in the element's coordinates.
  for (const panelsim::PageDecor &d : page->decor) {
    if (d.label) continue;
    const int l = std::max(d.x, e->x) - e->x, t = std::max(d.y, e->y) - e->y;
    const int r = std::min(d.x + d.w, e->x + e->w) - e->x - 1, b = std::min(d.y + d.h, e->y + e->h) - e->y - 1;
    if (l > r || t > b) continue;
    SetBrushColor(hdc, 0xFF000000u | d.color);
    SDL_FillBox(hdc, l, t, r, b);
  }
}

PANEL_EXTERN_C int switchToPage(int page) {
  if (!panelsim::HostPageByNumber(page)) {
    fprintf(stderr, "\nWarning: switchToPage: no page %d\n", page);
    return panelsim::g_current;
  }
  panelsim::g_current = page;
  if (panelsim::gOnSwitchPage) panelsim::gOnSwitchPage(page);
  return page;
}

PANEL_EXTERN_C int showDlgByMainWindow(int page) {
  if (!panelsim::HostPageByNumber(page)) return -1;
  if (panelsim::gOnShowDialog) panelsim::gOnShowDialog(page);
  return page;
}

PANEL_EXTERN_C void *mycalloc(size_t n) { return calloc(n ? n : 1, 1); }
