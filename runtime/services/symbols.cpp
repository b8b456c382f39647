// The symbol table: one text per symbol number, from the symbol file of the
// language chosen by 4X 9,002 (the path comes from the project index).
//
// Owns gHmiSymbol and its texts. Texts are kept byte for byte as the XML
// reader delivers them (UTF-8), never cut or converted. The table is sized by
// the highest number actually present, so a "num" far beyond the entries
// costs nothing and every lookup stays inside the table.
#include "runtime/services/symbols.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/services/project_path.h"
#include "runtime/xml_util.h"

PANEL_API char **gHmiSymbol = nullptr;
PANEL_API int nSymbolNum = 0;

namespace {

int g_declared = 0;   // "num" of the loaded file
int g_tableSize = 0;  // entries allocated in gHmiSymbol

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

  long highest = 0;
  panel::XmlForEachElement(symbol, [&](const xmlNode *c) {
    const long id = ChildNumber(c);
    if (id >= 1 && id <= num && id > highest) highest = id;
  });
  const int size = static_cast<int>(highest) + 1;
  char **table = static_cast<char **>(calloc(static_cast<size_t>(size), sizeof(char *)));
  if (!table) return -1;
  panel::XmlForEachElement(symbol, [&](const xmlNode *c) {
    const long id = ChildNumber(c);
    if (id < 1 || id > num || table[id] || !panel::XmlHasAttr(c, "value")) return;  // first one wins
    table[id] = strdup(panel::XmlAttr(c, "value").c_str());
  });
  gHmiSymbol = table;
  g_tableSize = size;
  g_declared = static_cast<int>(num);
  nSymbolNum = static_cast<int>(num) + 1;
  return nSymbolNum;
}

PANEL_EXTERN_C PANEL_API const char *GetSymbolByID(int id) {
  if (!gHmiSymbol || id < 1 || id > g_declared) return " ";
  return id < g_tableSize ? gHmiSymbol[id] : nullptr;
}

PANEL_EXTERN_C PANEL_API int CloseSymbolTable(void) {
  if (gHmiSymbol) {
    for (int i = 0; i < g_tableSize; ++i) free(gHmiSymbol[i]);
    free(gHmiSymbol);
  }
  gHmiSymbol = nullptr;
  g_tableSize = 0;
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
