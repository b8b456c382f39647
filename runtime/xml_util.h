// Small helpers over libxml2 shared by every reader of project XML files:
// loading with a clear message, finding named children, reading attributes
// as text or numbers. Header-only so each library can use it.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace panel {

struct XmlDocDeleter {
  void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocDeleter>;

// Parses an XML file with recovery and without blank nodes. A missing or
// unreadable file gives null and, unless quiet, one line naming the file.
inline XmlDocPtr XmlLoadFile(const std::string &path, bool quiet = false) {
  xmlDoc *doc = xmlReadFile(path.c_str(), "utf8",
                            XML_PARSE_RECOVER | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                XML_PARSE_NONET);
  if (!doc && !quiet) fprintf(stderr, "\nWarning: cannot read XML file %s\n", path.c_str());
  return XmlDocPtr(doc);
}

inline xmlNode *XmlRoot(const XmlDocPtr &doc) { return doc ? xmlDocGetRootElement(doc.get()) : nullptr; }

// First element child of node whose name equals name (null when absent).
inline xmlNode *XmlChild(const xmlNode *node, const char *name) {
  if (!node) return nullptr;
  for (xmlNode *c = node->children; c; c = c->next) {
    if (c->type == XML_ELEMENT_NODE && c->name && strcmp(reinterpret_cast<const char *>(c->name), name) == 0)
      return c;
  }
  return nullptr;
}

// Child named by a printf pattern with one number ("page%03d", 7 -> "page007").
inline xmlNode *XmlNumberedChild(const xmlNode *node, const char *pattern, int number) {
  char name[64];
  snprintf(name, sizeof name, pattern, number);
  return XmlChild(node, name);
}

// Calls fn(child) for each element child in document order.
template <typename Fn>
void XmlForEachElement(const xmlNode *node, Fn fn) {
  if (!node) return;
  for (xmlNode *c = node->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) fn(c);
}

inline const char *XmlName(const xmlNode *node) {
  return node && node->name ? reinterpret_cast<const char *>(node->name) : "";
}

inline bool XmlHasAttr(const xmlNode *node, const char *attr) {
  return node && xmlHasProp(const_cast<xmlNode *>(node), reinterpret_cast<const xmlChar *>(attr)) != nullptr;
}

// Attribute text; fallback when absent.
inline std::string XmlAttr(const xmlNode *node, const char *attr, const std::string &fallback = std::string()) {
  if (!node) return fallback;
  xmlChar *v = xmlGetProp(const_cast<xmlNode *>(node), reinterpret_cast<const xmlChar *>(attr));
  if (!v) return fallback;
  std::string s(reinterpret_cast<const char *>(v));
  xmlFree(v);
  return s;
}

// Attribute read as a decimal integer (atoi rules); fallback when absent.
inline long XmlAttrInt(const xmlNode *node, const char *attr, long fallback = 0) {
  if (!XmlHasAttr(node, attr)) return fallback;
  return strtol(XmlAttr(node, attr).c_str(), nullptr, 10);
}

// Attribute read as hexadecimal (with or without 0x); fallback when absent.
inline unsigned long XmlAttrHex(const xmlNode *node, const char *attr, unsigned long fallback = 0) {
  if (!XmlHasAttr(node, attr)) return fallback;
  return strtoul(XmlAttr(node, attr).c_str(), nullptr, 16);
}

inline double XmlAttrDouble(const xmlNode *node, const char *attr, double fallback = 0.0) {
  if (!XmlHasAttr(node, attr)) return fallback;
  return strtod(XmlAttr(node, attr).c_str(), nullptr);
}

}  // namespace panel
