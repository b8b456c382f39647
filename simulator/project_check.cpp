// Project check: the index "resource.xml", the pages and dialogs it names,
// their scripts and pictures, and the definition files (alarms, samples,
// recipes, timers, triggers, labels, symbols, gestures, screen saver, MQTT,
// keypad, trigger script) and the SQL text that seeds the operation database.
//
// Owns nothing past the call. Paths the project gives as panel paths
// ("/var/setting/hmi/...") are looked up in the project folder, where the
// simulator will put them.
#include "simulator/project_check.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>

#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "runtime/xml_util.h"
#include "simulator/page_script.h"
#include "simulator/seed_database.h"

namespace fs = std::filesystem;

namespace panelsim {

namespace {

// Index sections whose "path" names a definition file of the project.
constexpr const char *kDefinitionSections[] = {"timerdef",   "triggerpath", "recipedef",   "alarmdef", "sampdef",
                                               "gesturedef", "screensaver", "keyboard"};
// Definition files the runtime reads by fixed name when they are present.
constexpr const char *kFixedFiles[] = {"labeldef.xml", "mqttdef.xml", "js/trigger.js"};

// A project path as the panel names it, mapped into the project folder.
std::string InProject(const std::string &projectDir, const std::string &path) {
  // The prefix includes the slash, so a path under PROJECT_FOLDER, such as PROJECT_FOLDER
  // "/pages/p1.xml", becomes projectDir "/pages/p1.xml". Other absolute paths are kept as given,
  // and relative paths are taken from projectDir.
  const std::string prefix = std::string(PROJECT_FOLDER) + "/";
  if (path.compare(0, prefix.size(), prefix) == 0) return projectDir + "/" + path.substr(prefix.size());
  if (!path.empty() && path[0] == '/') return path;
  return projectDir + "/" + path;
}

// Strict parse (no recovery): the first error with its line.
panel::XmlDocPtr ParseStrict(const std::string &file, Problems *problems) {
  // Resetting makes the error read after a failed parse belong to this parse. NOERROR and
  // NOWARNING stop libxml2 from printing, NONET blocks network loads and BIG_LINES keeps line
  // numbers past 65535.
  xmlResetLastError();
  xmlDoc *doc = xmlReadFile(file.c_str(), nullptr,
                            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES);
  if (!doc) {
    const xmlError *e = xmlGetLastError();
    // Only the first line of libxml2's message is kept, so the problem stays on one line.
    std::string what = e && e->message ? std::string(e->message, strcspn(e->message, "\n")) : "unreadable";
    problems->Add(file, e ? e->line : 0, "not well-formed XML (" + what + ")");
  }
  return panel::XmlDocPtr(doc);
}

// Case-insensitive substring match, so "ReadAddr", "CTRLADDR" and any other name merely containing
// "addr" all count.
bool LooksLikeAddressAttr(const char *name) {
  std::string n(name);
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
  return n.find("addr") != std::string::npos;
}

// Every attribute named like an address ("addr", "readaddr", "ctrladdr"...)
// must hold an address text.
void CheckAddressAttrs(const std::string &file, xmlNode *node, Problems *problems) {
  // Walks each sibling and recurses into its children, so every element of the tree is checked;
  // empty values are allowed.
  for (xmlNode *c = node; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    for (xmlAttr *a = c->properties; a; a = a->next) {
      const char *name = reinterpret_cast<const char *>(a->name);
      if (!LooksLikeAddressAttr(name)) continue;
      const std::string value = panel::XmlAttr(c, name);
      HmiAddress addr = 0;
      int bit = -1;
      if (!value.empty() && !ParseAddress(value, &addr, &bit))
        problems->Add(file, static_cast<int>(xmlGetLineNo(c)),
                      std::string("<") + panel::XmlName(c) + "> " + name + " \"" + value + "\" is not a register address");
    }
    CheckAddressAttrs(file, c->children, problems);
  }
}

// Only .js and .xml files are checked; any other extension passes without a check.
void CheckDefinitionFile(const std::string &file, Problems *problems) {
  const std::string ext = fs::path(file).extension().string();
  if (ext == ".js") {
    CheckPageScript(file, problems);
  } else if (ext == ".xml") {
    panel::XmlDocPtr doc = ParseStrict(file, problems);
    if (doc) CheckAddressAttrs(file, panel::XmlRoot(doc), problems);
  }
}

// "x,y,w,h" with four whole numbers.
bool ParseRect(const std::string &text, int v[4]) {
  // The trailing %c catches text after the fourth number: "1,2,3,4x" makes sscanf return 5 and
  // fails. Width and height must be positive, while x and y may be negative.
  char extra = 0;
  return sscanf(text.c_str(), "%d,%d,%d,%d%c", &v[0], &v[1], &v[2], &v[3], &extra) == 4 && v[2] > 0 && v[3] > 0;
}

// Pictures are resolved with InProject, so relative names are taken from the project folder rather
// than the page file's folder.
void CheckPictures(const std::string &projectDir, const SimPage &page, Problems *problems) {
  for (auto &w : page.widgets) {
    if (w->customImage.empty()) continue;
    if (!fs::is_regular_file(InProject(projectDir, w->customImage)))
      problems->Add(page.file, w->line, "picture \"" + w->customImage + "\" is missing");
  }
}

void CheckImages(const std::string &index, const std::string &projectDir, xmlNode *image, Problems *problems) {
  // Relative filenames are taken from the <image> path, which defaults to PROJECT_FOLDER mapped
  // into the project; absolute filenames are mapped directly.
  const std::string folder = InProject(projectDir, panel::XmlAttr(image, "path", PROJECT_FOLDER));
  for (xmlNode *c = image->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    const std::string file = panel::XmlAttr(c, "filename");
    const int line = static_cast<int>(xmlGetLineNo(c));
    if (file.empty()) {
      problems->Add(index, line, std::string("<") + panel::XmlName(c) + "> has no filename");
    } else if (!fs::is_regular_file(file[0] == '/' ? InProject(projectDir, file) : folder + "/" + file)) {
      problems->Add(index, line, "picture \"" + file + "\" is missing");
    }
  }
}

void CheckPages(const std::string &index, const std::string &projectDir, xmlNode *mainpage,
                std::vector<std::unique_ptr<SimPage>> *pages, Problems *problems) {
  // Keeps the first line each page number appears on for the duplicate message.
  std::map<int, int> seen;  // page number -> line
  // num is only checked for being a non-negative number, not for naming a listed page.
  if (panel::XmlHasAttr(mainpage, "num")) {
    long n = 0;
    if (!ParseNumber(panel::XmlAttr(mainpage, "num"), &n) || n < 0)
      problems->Add(index, static_cast<int>(xmlGetLineNo(mainpage)),
                    "<mainpage> num \"" + panel::XmlAttr(mainpage, "num") + "\" must be a number");
  }
  for (xmlNode *c = mainpage->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    const char *name = panel::XmlName(c);
    const int line = static_cast<int>(xmlGetLineNo(c));
    long number = 0;
    // The element name must be "page" followed by a positive number as ParseNumber reads it, so
    // "page001" gives page 1 and "page000" is rejected.
    if (strncmp(name, "page", 4) != 0 || !ParseNumber(name + 4, &number) || number <= 0) {
      problems->Add(index, line, std::string("<") + name + "> is not a page (page001, page002, ...)");
      continue;
    }
    const int n = static_cast<int>(number);
    // A duplicate is reported and skipped, so the first entry with that number wins.
    if (seen.count(n)) {
      problems->Add(index, line, "page " + std::to_string(n) + " is named twice (first on line " +
                                     std::to_string(seen[n]) + ")");
      continue;
    }
    seen[n] = line;
    const std::string path = panel::XmlAttr(c, "path");
    if (path.empty()) {
      problems->Add(index, line, std::string("<") + name + "> has no path");
      continue;
    }
    int rect[4] = {0, 0, 0, 0};
    const bool hasRect = panel::XmlHasAttr(c, "rect");
    // A bad rect is reported, but the page still loads and counts as having a rect.
    if (hasRect && !ParseRect(panel::XmlAttr(c, "rect"), rect))
      problems->Add(index, line, "rect \"" + panel::XmlAttr(c, "rect") + "\" must be X,Y,WIDTH,HEIGHT");
    if (panel::XmlHasAttr(c, "cached")) {
      long cached = 0;
      if (!ParseNumber(panel::XmlAttr(c, "cached"), &cached))
        problems->Add(index, line, "cached \"" + panel::XmlAttr(c, "cached") + "\" must be a number");
    }
    const std::string file = InProject(projectDir, path);
    if (!fs::is_regular_file(file)) {
      problems->Add(index, line, "page file \"" + path + "\" is missing");
      continue;
    }
    // LoadPageFile adds the page file's own problems; null comes back only when the file cannot be
    // opened.
    std::unique_ptr<SimPage> page = LoadPageFile(file, n, problems);
    if (!page) {
      problems->Add(index, line, "page file \"" + path + "\" cannot be read");
      continue;
    }
    page->indexPath = path;
    page->hasRect = hasRect;
    // Only the size is compared: rect "0,0,400,300" on an 800x480 page is reported.
    if (hasRect && rect[2] > 0 && (rect[2] != page->width || rect[3] != page->height))
      problems->Add(index, line, "rect size " + std::to_string(rect[2]) + "x" + std::to_string(rect[3]) +
                                     " differs from the page's size " + std::to_string(page->width) + "x" +
                                     std::to_string(page->height));
    if (!page->scriptFile.empty()) {
      // Unlike pictures, the script name is relative to the page file's folder; scriptFile is
      // replaced by the resolved path, which is the one kept with the page.
      page->scriptFile = (fs::path(file).parent_path() / page->scriptFile).string();
      if (!fs::is_regular_file(page->scriptFile))
        problems->Add(file, page->scriptLine, "page script \"" + page->scriptFile + "\" is missing");
      else
        CheckPageScript(page->scriptFile, problems);
    }
    CheckPictures(projectDir, *page, problems);
    pages->push_back(std::move(page));
  }
  // seen holds only well-named, non-duplicate numbers, so a <mainpage> whose children are all
  // malformed also gets this problem.
  if (seen.empty()) problems->Add(index, static_cast<int>(xmlGetLineNo(mainpage)), "<mainpage> names no page");
}

// Page commands in widget parameters ("sw:N", "dialog:N", "closedlg:N")
// must name a page of the index; a page opened as a dialog needs its rect.
void CheckPageCommands(const std::vector<std::unique_ptr<SimPage>> &pages, Problems *problems) {
  // Linear search of the loaded pages by number; pages that failed to load are not found.
  auto find = [&](long n) -> const SimPage * {
    for (auto &p : pages)
      if (p->number == n) return p.get();
    return nullptr;
  };
  for (auto &page : pages)
    for (auto &w : page->widgets)
      for (auto &param : w->params)
        for (const std::string *text : {&param->value, &param->text}) {
          for (const char *prefix : {"sw:", "dialog:", "closedlg:"}) {
            const size_t len = strlen(prefix);
            if (text->compare(0, len, prefix) != 0) continue;
            long n = 0;
            // "sw:3" looks up page 3; a number that does not parse or names no loaded page is
            // reported. Only "dialog:" also needs the target's rect.
            const SimPage *target = ParseNumber(text->substr(len), &n) ? find(n) : nullptr;
            if (!target)
              problems->Add(page->file, param->line, "\"" + *text + "\" names no page of the project index");
            else if (strcmp(prefix, "dialog:") == 0 && !target->hasRect)
              problems->Add(page->file, param->line,
                            "\"" + *text + "\": page " + std::to_string(n) + " has no rect in the project index");
          }
        }
}

}  // namespace

// Checks run in order: index, pages, images, definition sections, symbol files, fixed files and
// seed SQL, then the pages are sorted and their page commands checked. Pages that loaded are
// returned even when problems were found; the result is empty only after an early failure. The
// error_code overloads keep filesystem errors from throwing.
std::vector<std::unique_ptr<SimPage>> LoadProject(const std::string &projectDir, Problems *problems) {
  std::vector<std::unique_ptr<SimPage>> pages;
  std::error_code ec;
  if (!fs::is_directory(projectDir, ec)) {
    problems->Add(projectDir, 0, "not a project folder");
    return pages;
  }
  const std::string index = projectDir + "/resource.xml";
  // Without the index nothing else can be checked, so the empty list is returned.
  if (!fs::exists(index)) {
    problems->Add(index, 0, "missing (every project needs its index resource.xml)");
    return pages;
  }
  panel::XmlDocPtr doc = ParseStrict(index, problems);
  // ParseStrict has already reported the parse error.
  if (!doc) return pages;
  xmlNode *root = panel::XmlRoot(doc);
  xmlNode *mainpage = panel::XmlChild(root, "mainpage");
  if (!mainpage)
    problems->Add(index, root ? static_cast<int>(xmlGetLineNo(root)) : 0,
                  "no pages (<mainpage> needs at least one <page001 path=\"...\"/>)");
  else
    CheckPages(index, projectDir, mainpage, &pages, problems);
  if (xmlNode *image = panel::XmlChild(root, "image")) CheckImages(index, projectDir, image, problems);
  for (const char *section : kDefinitionSections) {
    xmlNode *s = panel::XmlChild(root, section);
    if (!s || !panel::XmlHasAttr(s, "path")) continue;
    const std::string path = panel::XmlAttr(s, "path");
    const std::string file = InProject(projectDir, path);
    // A section path naming a folder is accepted without any check.
    if (fs::is_directory(file, ec)) continue;
    if (!fs::is_regular_file(file, ec))
      problems->Add(index, static_cast<int>(xmlGetLineNo(s)), std::string("<") + section + "> file \"" + path +
                                                                  "\" is missing");
    else
      CheckDefinitionFile(file, problems);
  }
  if (xmlNode *symb = panel::XmlChild(root, "symbdef")) {
    for (xmlNode *c = symb->children; c; c = c->next) {
      // Each child with a path names one symbol file; children without a path are ignored.
      if (c->type != XML_ELEMENT_NODE || !panel::XmlHasAttr(c, "path")) continue;
      const std::string path = panel::XmlAttr(c, "path");
      const std::string file = InProject(projectDir, path);
      if (!fs::is_regular_file(file, ec))
        problems->Add(index, static_cast<int>(xmlGetLineNo(c)), "symbol file \"" + path + "\" is missing");
      else
        CheckDefinitionFile(file, problems);
    }
  }
  // Fixed files are optional: one that is absent is not reported.
  for (const char *fixed : kFixedFiles) {
    const std::string file = projectDir + "/" + fixed;
    if (fs::is_regular_file(file, ec)) CheckDefinitionFile(file, problems);
  }
  const std::string seed = projectDir + "/" + kSeedSqlFile;
  if (fs::is_regular_file(seed, ec)) CheckSeedSql(seed, problems);
  // Pages come out in number order whatever the index order, so page002 listed after page005 still
  // comes first.
  std::sort(pages.begin(), pages.end(), [](const auto &a, const auto &b) { return a->number < b->number; });
  CheckPageCommands(pages, problems);
  return pages;
}

}  // namespace panelsim
