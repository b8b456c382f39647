// The resource record shared by the resource queries and the start/stop
// sequence (internal).
#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/panelcore.h"
#include "runtime/xml_util.h"

namespace panel {

struct WidgetImageSlot {
  uintptr_t bitmap = 0;   // loaded bitmap, 0 until first use
  uint8_t frames = 0;     // icon frames side by side
  uint8_t flags = 0;      // IMAGE_FLAG_COLORKEY
  uint32_t colorKey = 0;  // RGB key (0: top-left pixel)
};

struct ColorGroupSlot {
  uint16_t first = 0;  // index of its first colour in colors
  uint16_t count = 0;  // number of colours
};

struct CustomImage {
  uintptr_t bitmap = 0;  // may be 0 when the file did not load
  int refs = 0;          // users
  std::string name;      // file name as passed (at most 256 bytes kept)
};

struct ResourceRecord {
  WidgetImageSlot images[WIDGET_IMAGE_COUNT];   // built-in images 0-231
  ColorGroupSlot groups[COLOR_GROUP_MAX + 1];   // colour groups 1-58 (0 unused)
  std::vector<uint32_t> colors;                 // all groups one after the other
  XmlDocPtr doc;                                // parsed resource.xml
  xmlNode *root = nullptr;                      // its root element
  xmlNode *image = nullptr;                     // its "image" element
  std::vector<std::unique_ptr<CustomImage>> custom;  // newest first
};

// The record while the runtime is initialised, else null.
extern std::unique_ptr<ResourceRecord> g_resources;

// Loads resource.xml into rec (document, root, image element).
void LoadProjectIndex(ResourceRecord *rec);
// Unloads every built-in image.
void UnloadWidgetImages(ResourceRecord *rec);

}  // namespace panel
