// The symbol table: one text per symbol number, from the symbol file of the
// language chosen by 4X 9,002 (the path comes from the project index).
//
// Owns gHmiSymbol and its texts. Texts are kept byte for byte as the XML
// reader delivers them (UTF-8), never cut or converted.
//
// Memory grows with the entries, never with the numbers: gHmiSymbol is the
// array indexed by number for 0 up to "num" while that stays within a few
// times the entry count (nSymbolNum always says how many elements it has,
// so a reader of the array never runs past it); numbers above the array
// live in a sorted side table. A symbol numbered 1,999,999,999 costs one
// entry, not 16 GB.
#include "runtime/services/symbols.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/services/project_path.h"
#include "runtime/xml_util.h"

PANEL_API char **gHmiSymbol = nullptr;
PANEL_API int nSymbolNum = 0;

namespace {

int g_declared = 0;  // "num" of the loaded file
// Numbers at or above nSymbolNum that have an entry, sorted by number.
std::vector<std::pair<long, char *>> g_sparse;

// The child's symbol number (from its name's third character on), or -1.
long ChildNumber(const xmlNode *child) {
  const char *name = panel::XmlName(child);
  if (strlen(name) <= 2) return -1;
  return strtol(name + 2, nullptr, 10);
}

}  // namespace

PANEL_EXTERN_C PANEL_API int InitSymbolTable(void) {
  if (gHmiSymbol) return -1;
  const char *rel = getSymbolPath();
  if (!rel || !*rel) return -1;
  // Project paths are absolute; a relative one lies in the project folder.
  const std::string path = panel::ProjectFilePath(rel);
  fprintf(stderr, "InitSymbolTable>>>path=%s\n", path.c_str());
  panel::XmlDocPtr doc = panel::XmlLoadFile(path);
  const xmlNode *symbol = panel::XmlChild(panel::XmlRoot(doc), "symbol");
  long num = panel::XmlAttrInt(symbol, "num", 0);
  if (num <= 0) return -1;
  if (num > INT_MAX - 1) num = INT_MAX - 1;

  // Entries with a number in range, first one of a number wins.
  std::vector<std::pair<long, const xmlNode *>> entries;
  panel::XmlForEachElement(symbol, [&](const xmlNode *c) {
    const long id = ChildNumber(c);
    if (id >= 1 && id <= num && panel::XmlHasAttr(c, "value")) entries.push_back({id, c});
  });
  std::stable_sort(entries.begin(), entries.end(),
                   [](const std::pair<long, const xmlNode *> &a, const std::pair<long, const xmlNode *> &b) {
                     return a.first < b.first;
                   });
  // The array runs to "num" when that is at most a few times the entries.
  const long denseLimit = 4 * static_cast<long>(entries.size()) + 1024;
  const long last = std::min(num, denseLimit);
  char **table = static_cast<char **>(calloc(static_cast<size_t>(last) + 1, sizeof(char *)));
  if (!table) return -1;
  std::vector<std::pair<long, char *>> sparse;
  long previous = 0;
  for (const auto &e : entries) {
    if (e.first == previous) continue;  // a duplicate number: the first one stays
    previous = e.first;
    char *text = strdup(panel::XmlAttr(e.second, "value").c_str());
    if (e.first <= last) table[e.first] = text;
    else sparse.push_back({e.first, text});
  }
  gHmiSymbol = table;
  g_sparse = std::move(sparse);
  g_declared = static_cast<int>(num);
  nSymbolNum = static_cast<int>(last) + 1;
  return nSymbolNum;
}

PANEL_EXTERN_C PANEL_API const char *GetSymbolByID(int id) {
  if (!gHmiSymbol || id < 1 || id > g_declared) return " ";
  if (id < nSymbolNum) return gHmiSymbol[id];
  auto it = std::lower_bound(g_sparse.begin(), g_sparse.end(), static_cast<long>(id),
                             [](const std::pair<long, char *> &e, long n) { return e.first < n; });
  return it != g_sparse.end() && it->first == id ? it->second : nullptr;
}

PANEL_EXTERN_C PANEL_API int CloseSymbolTable(void) {
  if (gHmiSymbol) {
    for (int i = 0; i < nSymbolNum; ++i) free(gHmiSymbol[i]);
    free(gHmiSymbol);
  }
  for (auto &e : g_sparse) free(e.second);
  g_sparse.clear();
  gHmiSymbol = nullptr;
  g_declared = 0;
  nSymbolNum = 0;
  return 0;
}

PANEL_EXTERN_C PANEL_API int GetSymbolRefID(const char *text) {
  if (!text || text[0] != 'I' || !text[1]) return -1;
  long id = 0;
  for (const char *p = text + 1; *p; ++p) {
    if (*p < '0' || *p > '9') return -1;
    if (id < INT_MAX / 10) id = id * 10 + (*p - '0');
    else id = INT_MAX;  // out of every table's range
  }
  return static_cast<int>(id);
}

PANEL_EXTERN_C PANEL_API const char *GetSymbolTextOrSelf(const char *text, const char *fallback) {
  const int id = GetSymbolRefID(text);
  if (id < 0) return text;
  const char *s = GetSymbolByID(id);
  return s ? s : (fallback ? fallback : text);
}
