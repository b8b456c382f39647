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

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "runtime/registers.h"
#include "widgets/widget_framework.h"
#include "windowing/sdl_dc.h"
#include "windowing/sdl_window.h"

namespace panelsim {

// Hook that switchToPage calls after it has stored the new current page; while it is null, page
// switches only change the stored number.
void (*gOnSwitchPage)(int page) = nullptr;
// Hook that showDlgByMainWindow calls for a page known to exist; it never changes the current page
// number, and while it is null nothing else happens.
void (*gOnShowDialog)(int page) = nullptr;

// Uses base 0, so "0x10" gives 16 and a leading 0 reads as octal; the whole text must be consumed,
// so "12px" and the empty string fail.
bool ParseNumber(const std::string &s, long *out) {
  if (s.empty()) return false;
  char *end = nullptr;
  *out = strtol(s.c_str(), &end, 0);
  return end && *end == '\0';
}

// An address text: "x" and 1-8 hexadecimal digits, or decimal digits, then
// optionally "." and a bit number 0-31. A local register (device 0) must lie
// inside the local image.
bool ParseAddress(const std::string &s, uint32_t *addr, int *bit) {
  // Scans the leading digits, hexadecimal after an "x" and decimal otherwise, counting them to
  // check the length before strtohmiaddr decodes the text.
  size_t i = 0, digits = 0;
  const bool hex = !s.empty() && (s[0] == 'x' || s[0] == 'X');
  if (hex) ++i;
  while (i < s.size() && (hex ? isxdigit(static_cast<unsigned char>(s[i])) : isdigit(static_cast<unsigned char>(s[i])))) {
    ++i;
    ++digits;
  }
  // Only the hexadecimal form is limited to 8 digits; a decimal form may have any number of
  // digits.
  if (digits == 0 || (hex && digits > 8)) return false;
  if (i < s.size()) {
    // Anything after the digits must be "." and one or two characters; "x1A.3" passes with i at 3
    // and one character left, while "x1A." and "x1A.100" fail here.
    if (s[i] != '.' || i + 1 >= s.size() || s.size() - i - 1 > 2) return false;
    for (size_t k = i + 1; k < s.size(); ++k)
      if (!isdigit(static_cast<unsigned char>(s[k]))) return false;
    // Two digits still allow values up to 99, so "x1A.45" is rejected here.
    if (atoi(s.c_str() + i + 1) > 31) return false;
  }
  *bit = strtohmiaddr(s.c_str(), addr);
  // Only addresses that decode to device 0 are range-checked here; other devices pass with any
  // offset.
  if (HmiAddressDevice(*addr) == 0 && HmiAddressOffset(*addr) >= LOCAL_AREA_ELEMENTS) return false;
  return true;
}

// Uses "|" as the separator if the text contains one and "," otherwise; empty items are skipped,
// so "x10,,x20" yields two addresses and an empty text yields none but still succeeds.
bool ParseAddressList(const std::string &s, std::vector<uint32_t> *addrs) {
  const char sep = s.find('|') != std::string::npos ? '|' : ',';
  size_t from = 0;
  // The "<=" lets the final item after the last separator be read; after it, from becomes size + 1
  // and the loop ends.
  while (from <= s.size()) {
    size_t to = s.find(sep, from);
    if (to == std::string::npos) to = s.size();
    const std::string item = s.substr(from, to - from);
    uint32_t a = 0;
    // Any bit suffix on an item is accepted but not kept in the list.
    int bit = -1;
    if (!item.empty()) {
      if (!ParseAddress(item, &a, &bit)) return false;
      addrs->push_back(a);
    }
    from = to + 1;
  }
  return true;
}

namespace {

// Every lookup below scans this list and takes the first match, so none of them depends on its
// order.
std::vector<SimPage *> g_pages;  // pages in number order
// Changed only by switchToPage, and only to a page number found in g_pages.
int g_current = 1;               // current page number

// Reads back the SimElement pointer that SetOwner copied into the record's reserved bytes; a null
// element gives null.
SimElement *Owner(HtmlElement *e) {
  SimElement *s = nullptr;
  if (e) memcpy(&s, e->hostReserved0, sizeof s);
  return s;
}
// Stores the element's own address in its record, so it must be called on the element at its final
// address; the parser calls it on heap objects held by unique_ptr, whose address stays put when
// the pointer is moved.
void SetOwner(SimElement *s) { memcpy(s->record.hostReserved0, &s, sizeof s); }

// Splits a line into words; "..." keeps blanks and takes \" and \\ escapes.
bool SplitWords(const std::string &line, std::vector<std::string> *words, std::string *problem) {
  // "#" ends the line only at the start of a word, so in a#b the "#" stays part of the word.
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] == '#') break;
    std::string w;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      // A quote can start in the middle of a word, so text="Tank level" becomes the single word
      // text=Tank level, with the quotes removed.
      if (line[i] == '"') {
        ++i;
        bool closed = false;
        while (i < line.size()) {
          // A backslash copies the next character literally; a backslash as the very last
          // character is kept as is and leaves the quote unclosed.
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
    // A quoted empty value such as "" still produces a word, the empty string.
    words->push_back(w);
  }
  return true;
}

// Holds one statement's name=value pairs; a repeated name keeps its last value, and a name given
// as "x=" counts as present with an empty value.
struct Fields {
  std::map<std::string, std::string> kv;
  bool Has(const char *k) const { return kv.count(k) != 0; }
  std::string Get(const char *k, const char *def = "") const {
    auto it = kv.find(k);
    return it == kv.end() ? def : it->second;
  }
};

// Accepts up to 8 hexadecimal digits and keeps only the low 24 bits, so "FF112233" gives 0x112233.
bool ParseColor(const std::string &s, uint32_t *out) {
  if (s.empty() || s.size() > 8) return false;
  char *end = nullptr;
  *out = static_cast<uint32_t>(strtoul(s.c_str(), &end, 16)) & 0xFFFFFF;
  return end && *end == '\0';
}
// The names each statement takes; anything else is a typing mistake.
const std::map<std::string, std::vector<std::string>> kKeys = {
    {"page", {"title", "size", "background"}},
    {"script", {}},
    {"box", {"x", "y", "w", "h", "color"}},
    {"label", {"x", "y", "text", "color", "size"}},
    {"widget", {"id", "rect", "addr", "bit", "states", "frames", "safe", "safevalue", "font", "color", "bg", "image"}},
    {"param", {"value", "text"}},
};

// Reads the statements of one page file. Every bad statement is reported
// and skipped, so one run shows every problem of the file.
class Parser {
 public:
  // The page number and file are set before any line is read, so widgets created during Run can
  // point at this page's record.
  Parser(const std::string &path, int number, Problems *problems) : path_(path), problems_(problems) {
    page_ = std::make_unique<SimPage>();
    page_->number = number;
    page_->file = path;
  }

  // Returns null only when the file cannot be opened; otherwise it returns the page even when
  // problems were reported, leaving the caller to check Problems.
  std::unique_ptr<SimPage> Run() {
    std::ifstream in(path_);
    if (!in) return nullptr;
    std::string line;
    int n = 0;
    bool sawPage = false;
    while (std::getline(in, line)) {
      ++n;
      // Drops the carriage return of lines ending in CR LF, so such lines parse like plain LF
      // ones.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> words;
      std::string problem;
      if (!SplitWords(line, &words, &problem)) {
        Report(n, problem);
        continue;
      }
      if (words.empty()) continue;
      const std::string &kw = words[0];
      auto keys = kKeys.find(kw);
      if (keys == kKeys.end()) {
        Report(n, "unknown statement \"" + kw + "\"");
        continue;
      }
      Fields f;
      size_t first = 1;
      std::string name;
      // These statements take a bare name as their second word before the name=value pairs.
      if (kw == "widget" || kw == "param" || kw == "script") {
        if (words.size() < 2 || words[1].find('=') != std::string::npos) {
          Report(n, "\"" + kw + "\" needs a name");
          continue;
        }
        name = words[1];
        first = 2;
      }
      bool ok = true;
      // An unknown key is reported and ends the loop through ok; a word without "=" is reported
      // and ends it at once, so each bad statement gives one report.
      for (size_t i = first; i < words.size() && ok; ++i) {
        const size_t eq = words[i].find('=');
        if (eq == std::string::npos || eq == 0) {
          Report(n, "expected name=value, found \"" + words[i] + "\"");
          ok = false;
          break;
        }
        const std::string key = words[i].substr(0, eq);
        if (std::find(keys->second.begin(), keys->second.end(), key) == keys->second.end()) {
          Report(n, "\"" + kw + "\" takes no \"" + key + "\"");
          ok = false;
        }
        f.kv[key] = words[i].substr(eq + 1);
      }
      if (!ok) continue;
      if (kw == "page") {
        // The comma expression sets the problem text and yields false in one step.
        if (sawPage) ok = (problem = "a second \"page\" statement", false);
        else if (!page_->widgets.empty() || !page_->decor.empty()) ok = (problem = "\"page\" must come first", false);
        else ok = Page(f, &problem);
        // Set even when Page fails, so a later page statement is reported as a second one rather
        // than checked again.
        sawPage = true;
      } else if (kw == "script") {
        // A later script statement replaces an earlier one.
        page_->scriptFile = name;
        page_->scriptLine = n;
      } else if (kw == "box" || kw == "label") {
        ok = Decor(kw == "label", f, &problem);
      } else if (kw == "widget") {
        ok = Widget(name, f, n, &problem);
      } else if (kw == "param") {
        ok = Param(name, f, n, &problem);
      }
      if (!ok) Report(n, problem);
    }
    if (!sawPage) Report(n ? 1 : 0, "no \"page\" statement");
    // Checked after all lines, against the final page size: with size=800x480, rect=700,0,120,40
    // ends at 820 and is reported.
    for (auto &w : page_->widgets)
      if (w->x < 0 || w->y < 0 || w->x + w->w > page_->width || w->y + w->h > page_->height)
        Report(w->line, "widget id " + std::to_string(w->ctrlId) + " at " + std::to_string(w->x) + "," +
                            std::to_string(w->y) + " size " + std::to_string(w->w) + "x" + std::to_string(w->h) +
                            " lies outside its page (" + std::to_string(page_->width) + "x" +
                            std::to_string(page_->height) + ")");
    return std::move(page_);
  }

 private:
  void Report(int line, const std::string &problem) { problems_->Add(path_, line, problem); }

  bool Page(const Fields &f, std::string *problem) {
    page_->title = f.Get("title", "page");
    if (f.Has("size")) {
      int w = 0, h = 0;
      char extra = 0;
      // The trailing %c makes sscanf return 3 when anything follows the height, so "800x480px"
      // fails; a size that is not given keeps SimPage's defaults.
      if (sscanf(f.Get("size").c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w <= 0 || h <= 0 || w > 4096 || h > 4096) {
        *problem = "size must be WIDTHxHEIGHT (1-4096), found \"" + f.Get("size") + "\"";
        return false;
      }
      page_->width = w;
      page_->height = h;
    }
    if (f.Has("background") && !ParseColor(f.Get("background"), &page_->background)) {
      *problem = "background must be a colour RRGGBB, found \"" + f.Get("background") + "\"";
      return false;
    }
    return true;
  }

  bool Number(const Fields &f, const char *name, long *v, std::string *problem) {
    if (!ParseNumber(f.Get(name), v)) {
      *problem = std::string("\"") + name + "\" must be a number, found \"" + f.Get(name) + "\"";
      return false;
    }
    return true;
  }

  // Labels read only x and y, so their w and h stay 0; boxes need all four numbers.
  bool Decor(bool label, const Fields &f, std::string *problem) {
    PageDecor d;
    d.label = label;
    long v[4] = {0, 0, 0, 0};
    const char *names[4] = {"x", "y", "w", "h"};
    for (int i = 0; i < (label ? 2 : 4); ++i)
      if (!Number(f, names[i], &v[i], problem)) return false;
    d.x = static_cast<int>(v[0]);
    d.y = static_cast<int>(v[1]);
    d.w = static_cast<int>(v[2]);
    d.h = static_cast<int>(v[3]);
    if (label) {
      d.text = f.Get("text");
      // Labels default to white text; boxes keep the colour PageDecor starts with unless color= is
      // given.
      d.color = 0xFFFFFF;
      long size = 0;
      if (f.Has("size")) {
        if (!Number(f, "size", &size, problem)) return false;
        if (size <= 0 || size > 200) return (*problem = "size must be a point size 1-200", false);
        d.points = static_cast<int>(size);
      }
    }
    if (f.Has("color") && !ParseColor(f.Get("color"), &d.color))
      return (*problem = "color must be RRGGBB, found \"" + f.Get("color") + "\"", false);
    page_->decor.push_back(d);
    return true;
  }

  bool Address(const Fields &f, const char *name, uint32_t *addr, int *bit, std::string *problem) {
    if (!ParseAddress(f.Get(name), addr, bit)) {
      *problem = std::string(name) + " \"" + f.Get(name) + "\" is not a register address";
      return false;
    }
    return true;
  }

  bool Widget(const std::string &cls, const Fields &f, int line, std::string *problem) {
    auto e = std::make_unique<SimElement>();
    // Linked before any check, so the record can be traced back to its SimElement once the element
    // is stored.
    SetOwner(e.get());
    e->name = cls;
    e->line = line;
    e->record.page = &page_->record;
    // -1 means no bit is selected unless addr= or bit= gives one.
    e->record.bitIndex = -1;
    long v = 0;
    // A class is known only when HmiWidgetFollowedParams returns a list for it.
    if (!HmiWidgetFollowedParams(cls.c_str())) return (*problem = "unknown widget class \"" + cls + "\"", false);
    if (!ParseNumber(f.Get("id"), &v) || v <= 0) return (*problem = "widget needs id=N (N > 0)", false);
    e->ctrlId = static_cast<int>(v);
    for (auto &other : page_->widgets)
      if (other->ctrlId == e->ctrlId)
        return (*problem = "id " + std::to_string(v) + " is used twice (first on line " + std::to_string(other->line) +
                           ")",
                false);
    char extra = 0;
    if (sscanf(f.Get("rect").c_str(), "%d,%d,%d,%d%c", &e->x, &e->y, &e->w, &e->h, &extra) != 4 || e->w <= 0 ||
        e->h <= 0)
      return (*problem = "widget needs rect=X,Y,W,H with W and H above 0, found \"" + f.Get("rect") + "\"", false);
    // A bit suffix on addr sets bitIndex; bit= is handled after it and wins, so addr=x10.3 bit=5
    // gives 5.
    if (f.Has("addr")) {
      int bit = -1;
      if (!Address(f, "addr", &e->record.regAddr, &bit, problem)) return false;
      e->record.bitIndex = static_cast<int16_t>(bit);
    }
    if (f.Has("bit")) {
      if (!Number(f, "bit", &v, problem)) return false;
      if (v < -1 || v > 31) return (*problem = "bit must be -1..31", false);
      e->record.bitIndex = static_cast<int16_t>(v);
    }
    if (f.Has("states")) {
      if (!Number(f, "states", &v, problem)) return false;
      if (v < 0 || v > 255) return (*problem = "states must be 0..255", false);
      e->record.stateNum = static_cast<int16_t>(v);
    }
    if (f.Has("frames")) {
      if (!Number(f, "frames", &v, problem)) return false;
      if (v < 0 || v > 255) return (*problem = "frames must be 0..255", false);
      e->record.frameNum = static_cast<int16_t>(v);
    }
    // Any bit suffix on the safe address is accepted but not kept.
    if (f.Has("safe")) {
      int bit = -1;
      if (!Address(f, "safe", &e->record.safeAddr, &bit, problem)) return false;
    }
    if (f.Has("safevalue")) {
      if (!Number(f, "safevalue", &v, problem)) return false;
      if (v < -32768 || v > 32767) return (*problem = "safevalue must be -32768..32767", false);
      e->record.safeValue = static_cast<int16_t>(v);
    }
    // The style always points at the element's own style; the font record and background are
    // linked only when their keys are given.
    e->record.style = &e->style;
    if (f.Has("font") || f.Has("color")) {
      e->style.fontRecord = &e->fontRecord;
      e->fontRecord.textColor = 0xFFFFFF;
      if (f.Has("color") && !ParseColor(f.Get("color"), &e->fontRecord.textColor))
        return (*problem = "color must be RRGGBB, found \"" + f.Get("color") + "\"", false);
      if (f.Has("font")) {
        if (!Number(f, "font", &v, problem)) return false;
        if (v <= 0 || v > 200) return (*problem = "font must be a point size 1-200", false);
      }
      // At this point v holds the font size, because font is the last number parsed into v in this
      // block; without font= the points are 0.
      e->fontPoints = f.Has("font") ? static_cast<int>(v) : 0;
    }
    if (f.Has("bg")) {
      e->style.background = &e->background;
      if (!ParseColor(f.Get("bg"), &e->background.color))
        return (*problem = "bg must be RRGGBB, found \"" + f.Get("bg") + "\"", false);
    }
    // Left empty when image= is absent, which getElementAttributebyID turns into null.
    e->customImage = f.Get("image");
    page_->widgets.push_back(std::move(e));
    return true;
  }

  bool Param(const std::string &name, const Fields &f, int line, std::string *problem) {
    // A param always belongs to the most recent widget, so it must follow one.
    if (page_->widgets.empty()) return (*problem = "\"param\" before any \"widget\"", false);
    auto p = std::make_unique<SimElement>();
    SetOwner(p.get());
    p->name = name;
    p->line = line;
    p->record.page = &page_->record;
    p->record.bitIndex = -1;
    // hasValue separates value="" from no value at all; hasText does the same for text.
    p->hasValue = f.Has("value");
    p->value = f.Get("value");
    p->hasText = f.Has("text");
    p->text = f.Get("text");
    SimElement *widget = page_->widgets.back().get();
    // Parameters the class follows as addresses must be addresses.
    if (p->hasValue)
      for (const HmiFollowedParam *fp = HmiWidgetFollowedParams(widget->name.c_str()); fp && fp->name; ++fp) {
        std::vector<uint32_t> addrs;
        if (name == fp->name && !ParseAddressList(p->value, &addrs))
          return (*problem = name + " \"" + p->value + "\" is not a register address", false);
      }
    widget->params.push_back(std::move(p));
    return true;
  }

  std::string path_;
  Problems *problems_;
  std::unique_ptr<SimPage> page_;
};

}  // namespace

// The returned page owns its widgets and params; problems go to the given collector.
std::unique_ptr<SimPage> LoadPageFile(const std::string &path, int number, Problems *problems) {
  return Parser(path, number, problems).Run();
}

// Replaces the whole list; the pages must stay alive while they are listed, since only pointers
// are kept.
void SetHostPages(std::vector<SimPage *> pages) { g_pages = std::move(pages); }
SimPage *HostPageByNumber(int number) {
  for (SimPage *p : g_pages)
    if (p->number == number) return p;
  return nullptr;
}
SimPage *HostPageByPath(const std::string &indexPath) {
  for (SimPage *p : g_pages)
    if (p->indexPath == indexPath) return p;
  return nullptr;
}
// Maps a record back to its page by address, as DrawNodeBkgByParent needs.
SimPage *HostPageOfRecord(const HostPage *record) {
  for (SimPage *p : g_pages)
    if (&p->record == record) return p;
  return nullptr;
}
int HostCurrentPage() { return g_current; }

}  // namespace panelsim

using panelsim::SimElement;

/* ---- The nine host operations ------------------------------------------- */

PANEL_EXTERN_C HtmlElement *htmlGetElementsByName(HtmlElement *element, const char *name) {
  // Searches only the params attached to this element and returns the record of the first one with
  // that name.
  SimElement *e = panelsim::Owner(element);
  if (!e || !name) return nullptr;
  for (auto &p : e->params)
    if (p->name == name) return &p->record;
  return nullptr;
}

PANEL_EXTERN_C const char *getElementAttributebyID(HtmlElement *element, int id) {
  SimElement *e = panelsim::Owner(element);
  if (!e) return nullptr;
  // An element that has a value returns it even when it is empty; any other attribute id gives
  // null.
  if (id == HOST_ATTR_VALUE) return e->hasValue ? e->value.c_str() : nullptr;
  if (id == HOST_ATTR_CUSTOM_IMAGE) return e->customImage.empty() ? nullptr : e->customImage.c_str();
  return nullptr;
}

PANEL_EXTERN_C const char *GetDOMNodeTextChild(HtmlElement *element) {
  SimElement *e = panelsim::Owner(element);
  return e && e->hasText ? e->text.c_str() : nullptr;
}

// Fills the whole element with the page background, then repaints each box part that lies under
// it; labels are not painted.
PANEL_EXTERN_C void DrawNodeBkgByParent(uintptr_t hdc, HtmlElement *element) {
  SimElement *e = panelsim::Owner(element);
  if (!e || !hdc || !element->page) return;
  panelsim::SimPage *page = panelsim::HostPageOfRecord(element->page);
  if (!page) return;
  SetBrushColor(hdc, 0xFF000000u | page->background);
  // Corners are inclusive, hence w - 1 and h - 1.
  SDL_FillBox(hdc, 0, 0, e->w - 1, e->h - 1);
  // Boxes under the element, in the element's coordinates.
  for (const panelsim::PageDecor &d : page->decor) {
    if (d.label) continue;
    // Clips each box to the element and shifts it to the element's corner: with the element at
    // 100,50 sized 40x20 and a box at 120,40 sized 100x20, this gives 20,0 to 39,9.
    const int l = std::max(d.x, e->x) - e->x, t = std::max(d.y, e->y) - e->y;
    const int r = std::min(d.x + d.w, e->x + e->w) - e->x - 1, b = std::min(d.y + d.h, e->y + e->h) - e->y - 1;
    // Boxes that do not overlap the element give an empty range and are skipped.
    if (l > r || t > b) continue;
    SetBrushColor(hdc, 0xFF000000u | d.color);
    SDL_FillBox(hdc, l, t, r, b);
  }
}

// An unknown page prints a warning and returns the current page unchanged, without calling the
// hook.
PANEL_EXTERN_C int switchToPage(int page) {
  if (!panelsim::HostPageByNumber(page)) {
    fprintf(stderr, "\nWarning: switchToPage: no page %d\n", page);
    return panelsim::g_current;
  }
  panelsim::g_current = page;
  if (panelsim::gOnSwitchPage) panelsim::gOnSwitchPage(page);
  return page;
}

// Returns -1 for an unknown page; the current page number stays as it is.
PANEL_EXTERN_C int showDlgByMainWindow(int page) {
  if (!panelsim::HostPageByNumber(page)) return -1;
  if (panelsim::gOnShowDialog) panelsim::gOnShowDialog(page);
  return page;
}

// A zero-size request still asks for one zeroed byte.
PANEL_EXTERN_C void *mycalloc(size_t n) { return calloc(n ? n : 1, 1); }
