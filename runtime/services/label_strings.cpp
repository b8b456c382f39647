// Label groups: the state texts of multi-state widgets from "labeldef.xml",
// kept parsed for the runtime's lifetime and answered straight from the
// document (returned texts belong to it).
//
// Lookups compare attributes read with atoi and take the first match in
// document order. Never writes the document.
#include <cstdio>
#include <cstdlib>

#include "runtime/platform/seams.h"
#include "runtime/services/symbols.h"
#include "runtime/xml_util.h"

PANEL_API xmlDoc *gLabeldoc = nullptr;
PANEL_API xmlNode *gLabelRoot = nullptr;

namespace {

// Attribute text owned by the document, or null. The document is read with
// entities substituted, so a value is one text node.
const char *AttrRef(const xmlNode *node, const char *name) {
  if (!node) return nullptr;
  xmlAttr *a = xmlHasProp(const_cast<xmlNode *>(node), reinterpret_cast<const xmlChar *>(name));
  if (!a) return nullptr;
  if (!a->children) return "";
  if (a->children->type != XML_TEXT_NODE || a->children->next || !a->children->content) return nullptr;
  return reinterpret_cast<const char *>(a->children->content);
}

bool AttrIs(const xmlNode *node, const char *name, int wanted) {
  const char *v = AttrRef(node, name);
  return v && atoi(v) == wanted;
}

const xmlNode *Group(int groupId) {
  const xmlNode *found = nullptr;
  panel::XmlForEachElement(gLabelRoot, [&](const xmlNode *g) {
    if (!found && AttrIs(g, "id", groupId)) found = g;
  });
  return found;
}

}  // namespace

PANEL_EXTERN_C PANEL_API int InitGroupTagString(void) {
  if (gLabeldoc) CloseGroupTagString();
  const std::string path = panel::RootedPath(LABEL_DEF_FILE);
  gLabeldoc = xmlReadFile(path.c_str(), "utf8",
                          XML_PARSE_RECOVER | XML_PARSE_NOBLANKS | XML_PARSE_NOENT | XML_PARSE_NOERROR |
                              XML_PARSE_NOWARNING | XML_PARSE_NONET);
  if (!gLabeldoc) {
    fprintf(stderr, "\nWarning: InitGroupTagString>>>cannot read %s\n", path.c_str());
    return -1;
  }
  gLabelRoot = panel::XmlChild(xmlDocGetRootElement(gLabeldoc), "label");
  if (!gLabelRoot) {
    fprintf(stderr, "\nWarning: InitGroupTagString>>>%s has no label element\n", path.c_str());
    CloseGroupTagString();
    return -1;
  }
  fprintf(stderr, "InitGroupTagString>>>find label root\n");
  return 0;
}

PANEL_EXTERN_C PANEL_API const char *GetTagStringByID(int groupId, int value) {
  const xmlNode *state = nullptr;
  panel::XmlForEachElement(Group(groupId), [&](const xmlNode *s) {
    if (!state && AttrIs(s, "value", value)) state = s;
  });
  return AttrRef(state, "text");
}

PANEL_EXTERN_C PANEL_API const char *GetTagStringByIndex(int groupId, int index, int *valueOut) {
  if (index < 0 || index > 998) return nullptr;
  const xmlNode *state = panel::XmlNumberedChild(Group(groupId), "status%03d", index + 1);
  if (!state) return nullptr;
  const char *v = AttrRef(state, "value");
  if (v && valueOut) *valueOut = atoi(v);
  return AttrRef(state, "text");
}

PANEL_EXTERN_C PANEL_API int GetGroupTagStringNum(int groupId) {
  const char *v = AttrRef(Group(groupId), "num");
  return v ? atoi(v) : 0;
}

PANEL_EXTERN_C PANEL_API int CloseGroupTagString(void) {
  if (gLabeldoc) xmlFreeDoc(gLabeldoc);
  gLabeldoc = nullptr;
  gLabelRoot = nullptr;
  return 0;
}
