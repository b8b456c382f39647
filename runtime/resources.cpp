// Project resources: the index file "resource.xml" and every question about
// the project it answers (pages, paths, images, colour groups, fonts,
// operation-record settings).
//
// Owns the parsed index document, the colour array and the loaded images.
// Never writes a project file. Texts handed out point into the document and
// live until PanelcoreCleanUp. A missing or malformed part of the index is
// reported once, naming the file and the element, and that part stays empty.
#include "runtime/resources.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/platform/seams.h"
#include "runtime/registers.h"
#include "runtime/resource_images.h"
#include "runtime/services/project_path.h"

namespace panel {

// The single parsed project record; the colour and image queries check it and give their empty
// result while it is null.
std::unique_ptr<ResourceRecord> g_resources;

namespace {

const char kIndexName[] = "resource.xml";

// Attribute text owned by the document (valid as long as the document), or
// null when absent.
const char *AttrRef(const xmlNode *node, const char *name) {
  if (!node) return nullptr;
  xmlAttr *a = xmlHasProp(const_cast<xmlNode *>(node), reinterpret_cast<const xmlChar *>(name));
  // An attribute that is present but has no text node, as in name="", reads as the empty string,
  // not as absent.
  if (!a || !a->children) return a ? "" : nullptr;
  if (a->children->type != XML_TEXT_NODE || a->children->next || !a->children->content) {
    // Entity references split the value; such values are not expected in a
    // generated project and are treated as absent.
    return nullptr;
  }
  return reinterpret_cast<const char *>(a->children->content);
}

// Every section lookup starts here, so with no record or no root the sections are looked up under
// a null root.
xmlNode *Root() { return g_resources ? g_resources->root : nullptr; }
xmlNode *Section(const char *name) { return XmlChild(Root(), name); }
const char *SectionPath(const char *name) { return AttrRef(Section(name), "path"); }

// The number a child's name carries from character `from` (0-based) on; -1
// when the name is too short or carries no number.
int NumberInName(const xmlNode *node, size_t from, const char *what) {
  const char *name = XmlName(node);
  size_t len = strlen(name);
  if (len <= from || name[from] < '0' || name[from] > '9') {
    fprintf(stderr, "\nWarning: %s: %s element <%s> carries no number; skipped\n", kIndexName, what, name);
    return -1;
  }
  // atoi stops at the first non-digit: "group3a" read from character 5 gives 3.
  return atoi(name + from);
}

}  // namespace

void LoadProjectIndex(ResourceRecord *rec) {
  rec->doc = XmlLoadFile(RootedPath(PROJECT_INDEX_FILE));
  // A missing or unparsable file leaves root null; the queries then find no sections.
  rec->root = XmlRoot(rec->doc);
  if (!rec->root) {
    fprintf(stderr, "\nError: %s: no project index; the project starts empty\n", kIndexName);
    return;
  }
  rec->image = XmlChild(rec->root, "image");
  static const char *const kExpected[] = {"image", "colorgroup", "mainpage"};
  for (const char *name : kExpected)
    if (!XmlChild(rec->root, name)) fprintf(stderr, "\nTip: %s: no <%s> element\n", kIndexName, name);
}

void UnloadWidgetImages(ResourceRecord *rec) {
  for (WidgetImageSlot &slot : rec->images) {
    if (slot.bitmap && ImageOps().unload) ImageOps().unload(slot.bitmap);
    // Resetting the slot clears the frame count, flags and colour key, so the next getWidgetImage
    // reads the index and loads the file again.
    slot = WidgetImageSlot{};
  }
}

}  // namespace panel

using panel::g_resources;
using panel::XmlChild;

/* ---- Colour groups ---------------------------------------------------------- */

PANEL_EXTERN_C PANEL_API int initColorResource(void) {
  if (!g_resources) return -1;
  panel::ResourceRecord &r = *g_resources;
  r.colors.clear();
  // Old ranges are cleared first so a reload leaves no group pointing into the rebuilt colour
  // array.
  for (auto &g : r.groups) g = panel::ColorGroupSlot{};
  xmlNode *groups = XmlChild(r.root, "colorgroup");
  if (!groups) return 0;
  // 64-bit sums: "cnum" values add past a 32-bit long on the panel.
  int64_t total = 0;
  panel::XmlForEachElement(groups, [&](xmlNode *g) {
    long n = panel::XmlAttrInt(g, "cnum", 0);
    // The first pass only sizes the array and stops adding once the sum passes 65535, so a huge or
    // repeated cnum cannot grow it without bound. Groups skipped later still count here.
    if (n > 0 && total <= 0xFFFF) total += n;
  });
  if (total <= 0) return 0;
  if (total > 0xFFFF) {
    fprintf(stderr, "\nWarning: resource.xml: <colorgroup> declares %lld colours or more; only 65535 are kept\n",
            static_cast<long long>(total));
    total = 0xFFFF;
  }
  r.colors.assign(static_cast<size_t>(total), 0);
  int64_t running = 0;
  panel::XmlForEachElement(groups, [&](xmlNode *g) {
    int group = panel::NumberInName(g, 5, "colour group");
    int64_t cnum = panel::XmlAttrInt(g, "cnum", 0);
    // Groups with no number in range 1 to COLOR_GROUP_MAX, or with no positive cnum, get no block,
    // so group 0 is never filled.
    if (group < 1 || group > COLOR_GROUP_MAX || cnum <= 0) return;
    // The last group is cut to the slots that remain after the 65535 cap.
    if (cnum > total - running) cnum = total - running;
    panel::XmlForEachElement(g, [&](xmlNode *c) {
      int k = panel::NumberInName(c, 4, "colour");
      if (k <= 0 || !panel::XmlHasAttr(c, "value")) return;
      // Colour k is 1-based within its group's block. With group1 cnum 3 then group2 cnum 2,
      // group2 starts at 3 and its colour 2 lands at index 4. Colours past cnum are dropped, and
      // colours never listed stay 0.
      if (running + k > total || k > cnum) return;
      r.colors[static_cast<size_t>(running + k - 1)] = static_cast<uint32_t>(panel::XmlAttrHex(c, "value"));
    });
    r.groups[group].first = static_cast<uint16_t>(running);
    // Both values fit 16 bits because the array is capped at 65535.
    r.groups[group].count = static_cast<uint16_t>(cnum);
    running += cnum;
  });
  return 0;
}

PANEL_EXTERN_C PANEL_API uint32_t getWidgetGroupColor(int group, int index) {
  if (!g_resources || group < 0 || group > COLOR_GROUP_MAX || index < 0) return COLOR_GROUP_NONE;
  const panel::ColorGroupSlot &g = g_resources->groups[group];
  // Both the group's count and the array size bound the index; either miss gives COLOR_GROUP_NONE.
  if (index >= g.count) return COLOR_GROUP_NONE;
  size_t at = static_cast<size_t>(g.first) + static_cast<size_t>(index);
  return at < g_resources->colors.size() ? g_resources->colors[at] : COLOR_GROUP_NONE;
}

PANEL_EXTERN_C PANEL_API int getWidgetGroupColorNum(int group) {
  if (!g_resources || group < 0 || group > COLOR_GROUP_MAX) return 0;
  return g_resources->groups[group].count;
}

/* ---- Built-in images -------------------------------------------------------- */

PANEL_EXTERN_C PANEL_API uintptr_t getWidgetImage(int id) {
  if (id < 0 || id >= WIDGET_IMAGE_COUNT || !g_resources) return 0;
  panel::WidgetImageSlot &slot = g_resources->images[id];
  // Images load on first request and are then cached in the slot. A failed load leaves the slot
  // empty, so the next call tries again.
  if (slot.bitmap) return slot.bitmap;
  xmlNode *folder = g_resources->image;
  // The element is found by the numbered pattern img%04d from the image section.
  xmlNode *e = panel::XmlNumberedChild(folder, "img%04d", id);
  if (!e) return 0;
  const char *file = panel::AttrRef(e, "filename");
  const char *dir = panel::AttrRef(folder, "path");
  if (!file || !*file) {
    fprintf(stderr, "\nWarning: resource.xml: <%s> has no filename\n", panel::XmlName(e));
    return 0;
  }
  // Project paths name places on the panel: taken under PANEL_ROOT like every
  // fixed path; a relative image folder (or none) lies in the project folder.
  std::string path = panel::ProjectFilePath((std::string(dir && *dir ? dir : ".") + "/" + file).c_str());
  const PanelImageOps &ops = ImageOps();
  uintptr_t bmp = ops.load ? ops.load(path.c_str()) : 0;
  if (!bmp) return 0;
  slot.bitmap = bmp;
  long frames = panel::XmlAttrInt(e, "icon", 0);
  // The "icon" attribute gives the frame count, clamped to 0 to 255.
  slot.frames = static_cast<uint8_t>(frames < 0 ? 0 : (frames > 255 ? 255 : frames));
  if (panel::XmlHasAttr(e, "colorkey")) {
    slot.flags |= IMAGE_FLAG_COLORKEY;
    slot.colorKey = static_cast<uint32_t>(panel::XmlAttrHex(e, "colorkey"));
    // A colour key of 0 on a bitmap that is not 32-bit uses the top-left pixel as the key straight
    // away.
    if (slot.colorKey == 0 && ops.bitsPerPixel && ops.bitsPerPixel(bmp) != 32 && ops.setTopleftColorKey)
      ops.setTopleftColorKey(bmp);
  }
  return bmp;
}

PANEL_EXTERN_C PANEL_API int setWidgetImageWithColorkey(int id) {
  if (id < 0 || id >= WIDGET_IMAGE_COUNT || !g_resources) return -1;
  panel::WidgetImageSlot &slot = g_resources->images[id];
  // Only an image that is already loaded and declares a colour key is affected; this never loads
  // the image.
  if (!(slot.flags & IMAGE_FLAG_COLORKEY) || !slot.bitmap) return 0;
  const PanelImageOps &ops = ImageOps();
  // A non-zero key is applied with IMAGE_COLORKEY_FLAG. A zero key falls back to the top-left
  // pixel, as at load time.
  if (slot.colorKey) return ops.setColorKey ? ops.setColorKey(slot.bitmap, IMAGE_COLORKEY_FLAG, slot.colorKey) : -1;
  return ops.setTopleftColorKey ? ops.setTopleftColorKey(slot.bitmap) : -1;
}

PANEL_EXTERN_C PANEL_API int setWidgetImageWithoutColorkey(int id) {
  if (id < 0 || id >= WIDGET_IMAGE_COUNT || !g_resources) return -1;
  panel::WidgetImageSlot &slot = g_resources->images[id];
  if (!(slot.flags & IMAGE_FLAG_COLORKEY) || !slot.bitmap) return 0;
  // Flag and key 0 clear the key, but the image keeps IMAGE_FLAG_COLORKEY, so a later call can set
  // it again.
  return ImageOps().setColorKey ? ImageOps().setColorKey(slot.bitmap, 0, 0) : -1;
}

PANEL_EXTERN_C PANEL_API int getWidgetImageFlags(int id) {
  if (id < 0 || id >= WIDGET_IMAGE_COUNT || !g_resources) return 0;
  return g_resources->images[id].flags;
}

PANEL_EXTERN_C PANEL_API uint32_t getWidgetImageCK(int id) {
  if (id < 0 || id >= WIDGET_IMAGE_COUNT || !g_resources) return 0;
  return g_resources->images[id].colorKey;
}

PANEL_EXTERN_C PANEL_API int getWidgetImageDim(int id, int *width, int *height) {
  if (id < 0 || id >= WIDGET_IMAGE_COUNT || !g_resources) return 0;
  const panel::WidgetImageSlot &slot = g_resources->images[id];
  if (!slot.bitmap) return 0;
  // A frame count of 0 would divide by zero: such an image is one frame.
  int frames = slot.frames ? slot.frames : 1;
  const PanelImageOps &ops = ImageOps();
  // The frames lie side by side: a 300-pixel bitmap with icon="3" reports a width of 100.
  if (width) *width = (ops.width ? ops.width(slot.bitmap) : 0) / frames;
  if (height) *height = ops.height ? ops.height(slot.bitmap) : 0;
  // Returns the stored count, which may be 0, not the 1 used for the division.
  return slot.frames;
}

/* ---- Custom images ---------------------------------------------------------- */

PANEL_EXTERN_C PANEL_API uintptr_t LoadWidgetCustorImage(const char *name) {
  if (!g_resources || !name || !*name) return 0;
  auto &list = g_resources->custom;
  // Names are compared on at most their first 256 characters, and the same length is stored.
  std::string key(name, strnlen(name, 256));
  for (auto &node : list) {
    if (node->name == key) {
      // A repeated name shares the loaded bitmap; each call adds a reference that
      // UnloadWidgetCustorImage must release.
      ++node->refs;
      return node->bitmap;
    }
  }
  std::string path = panel::ProjectFilePath(name);
  const PanelImageOps &ops = ImageOps();
  uintptr_t bmp = ops.load ? ops.load(path.c_str()) : 0;
  // Bitmaps that are not 32-bit use the top-left pixel as their colour key.
  if (bmp && ops.bitsPerPixel && ops.bitsPerPixel(bmp) != 32 && ops.setTopleftColorKey) ops.setTopleftColorKey(bmp);
  // A failed load is still recorded, with bitmap 0, so later calls for that name return 0 from the
  // list without loading again. Such an entry goes only through freeCustorImages.
  auto node = std::make_unique<panel::CustomImage>();
  node->bitmap = bmp;
  node->refs = 1;
  node->name = key;
  list.insert(list.begin(), std::move(node));
  return bmp;
}

PANEL_EXTERN_C PANEL_API int UnloadWidgetCustorImage(uintptr_t bitmap) {
  if (!g_resources || !bitmap) return -1;
  auto &list = g_resources->custom;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it)->bitmap != bitmap) continue;
    // While other references remain this gives -1 and keeps the bitmap. The last release unloads
    // it and returns 0.
    if (--(*it)->refs >= 1) return -1;
    if (ImageOps().unload) ImageOps().unload(bitmap);
    list.erase(it);
    return 0;
  }
  return -1;
}

PANEL_EXTERN_C PANEL_API uintptr_t getWidgetCustorImage(const char *name) {
  if (!g_resources || !name) return 0;
  std::string key(name, strnlen(name, 256));
  // Looks a name up without adding a reference.
  for (auto &node : g_resources->custom)
    if (node->name == key) return node->bitmap;
  return 0;
}

PANEL_EXTERN_C PANEL_API int freeCustorImages(void) {
  if (!g_resources) return 0;
  // Unloads every entry whatever its reference count, so bitmaps handed out earlier become
  // invalid.
  for (auto &node : g_resources->custom)
    if (node->bitmap && ImageOps().unload) ImageOps().unload(node->bitmap);
  g_resources->custom.clear();
  return 0;
}

/* ---- Fonts and picture groups ---------------------------------------------- */

PANEL_EXTERN_C PANEL_API int getPicGroupBase(int n) {
  xmlNode *group = panel::Section("picgroup");
  if (!group || n < 0) return 0;
  int skipped = 0;
  for (xmlNode *c = group->children; c; c = c->next) {
    if (!c->name) continue;
    if (c->type != XML_ELEMENT_NODE) continue;
    // n counts element children from 0; text and other nodes are skipped.
    if (skipped++ < n) continue;
    const char *base = panel::AttrRef(c, "base");
    // An element without "base" gives 0, the same as a base of 0.
    return base ? atoi(base) : 0;
  }
  return 0;
}

PANEL_EXTERN_C PANEL_API const char *getFontFileByFamily(const char *family) {
  if (!family) return nullptr;
  xmlNode *fonts = panel::Section("fonts");
  if (!fonts) return nullptr;
  for (xmlNode *c = fonts->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    const char *f = panel::AttrRef(c, "family");
    // The first exact family match wins, even if it has no filename, in which case the result is
    // null.
    if (f && strcmp(f, family) == 0) return panel::AttrRef(c, "filename");
  }
  return nullptr;
}

/* ---- Pages ------------------------------------------------------------------ */

namespace {
// Pages are found by the numbered pattern page%03d under the mainpage section.
xmlNode *Page(int n) { return panel::XmlNumberedChild(panel::Section("mainpage"), "page%03d", n); }
}  // namespace

PANEL_EXTERN_C PANEL_API int getMainPageNum(void) {
  xmlNode *pages = panel::Section("mainpage");
  if (!pages || !panel::XmlHasAttr(pages, "num")) return -1;
  // Returns -1 when the section or its "num" attribute is absent.
  return static_cast<int>(panel::XmlAttrInt(pages, "num", -1));
}

PANEL_EXTERN_C PANEL_API const char *getMainPagePath(int n) { return panel::AttrRef(Page(n), "path"); }
PANEL_EXTERN_C PANEL_API const char *getMainPageTitle(int n) { return panel::AttrRef(Page(n), "title"); }
PANEL_EXTERN_C PANEL_API int getMainPageCached(int n) {
  const char *v = panel::AttrRef(Page(n), "cached");
  return v ? atoi(v) : 0;
}

// "x,y,w,h": four decimal numbers, each followed by one separator character
// (the last by the end of the text).
PANEL_EXTERN_C PANEL_API int getMainPageRect(int n, SDL_Rect *rect) {
  xmlNode *page = Page(n);
  const char *text = panel::AttrRef(page, "rect");
  if (!text) return -1;
  long v[4];
  const char *p = text;
  for (int i = 0; i < 4; ++i) {
    char *end = nullptr;
    // strtol skips leading spaces, so "10, 20,300,200" still gives x 10, y 20, w 300, h 200.
    v[i] = strtol(p, &end, 10);
    if (end == p) {
      fprintf(stderr, "\nWarning: resource.xml: <%s> rect \"%s\" is not four numbers\n", panel::XmlName(page), text);
      return -1;
    }
    if (i < 3) {
      if (*end == '\0') {
        fprintf(stderr, "\nWarning: resource.xml: <%s> rect \"%s\" is not four numbers\n", panel::XmlName(page),
                text);
        return -1;
      }
      // Exactly one character after each of the first three numbers is skipped, whatever it is.
      // Text after the fourth number is ignored.
      p = end + 1;
    }
  }
  if (rect) {
    rect->x = static_cast<Sint16>(v[0]);
    rect->y = static_cast<Sint16>(v[1]);
    rect->w = static_cast<Uint16>(v[2]);
    rect->h = static_cast<Uint16>(v[3]);
  }
  // Gives 1 on success even when rect is null, so a caller can just test that the text is valid.
  return 1;
}

/* ---- Paths ------------------------------------------------------------------ */

PANEL_EXTERN_C PANEL_API const char *getSymbolPath(void) {
  xmlNode *symb = panel::Section("symbdef");
  if (!symb) return nullptr;
  long languages = panel::XmlAttrInt(symb, "num", 0);
  // The language comes from the 4x system register; 0 or a value past "num" uses the section's own
  // path.
  int lang = GetLocal4X16Register(SYSREG_LANGUAGE);
  if (languages > 1 && lang >= 1 && lang <= languages) {
    const char *p = panel::AttrRef(panel::XmlNumberedChild(symb, "lang%03d", lang), "path");
    // A language child that is missing or has no path also falls back to the section path.
    if (p) return p;
  }
  return panel::AttrRef(symb, "path");
}

PANEL_EXTERN_C PANEL_API const char *getTimerDefPath(void) { return panel::SectionPath("timerdef"); }
PANEL_EXTERN_C PANEL_API const char *getTriggerDefPath(void) { return panel::SectionPath("triggerpath"); }
PANEL_EXTERN_C PANEL_API const char *getRecipeDefPath(void) { return panel::SectionPath("recipedef"); }
PANEL_EXTERN_C PANEL_API const char *getAlarmDefPath(void) { return panel::SectionPath("alarmdef"); }
PANEL_EXTERN_C PANEL_API const char *getSampleDefPath(void) { return panel::SectionPath("sampdef"); }
PANEL_EXTERN_C PANEL_API const char *getAlarmDatPath(void) { return panel::SectionPath("eventdat"); }
PANEL_EXTERN_C PANEL_API const char *getRecipeDatPath(void) { return panel::SectionPath("recipedat"); }
PANEL_EXTERN_C PANEL_API const char *getGestureDefPath(void) { return panel::SectionPath("gesturedef"); }
PANEL_EXTERN_C PANEL_API const char *getScreenRestDefPath(void) { return panel::SectionPath("screensaver"); }
PANEL_EXTERN_C PANEL_API const char *getKeyboardLayoutPath(void) { return panel::SectionPath("keyboard"); }
PANEL_EXTERN_C PANEL_API const char *getImageFolderPath(void) { return panel::SectionPath("image"); }

PANEL_EXTERN_C PANEL_API const char *getUSBFilePath(void) {
  const char *p = panel::SectionPath("usbpath");
  // A project that names no USB path gets the fixed mount point.
  return p ? p : "/media/usb";
}

PANEL_EXTERN_C PANEL_API const char *getSDCARDFilePath(void) {
  const char *p = panel::SectionPath("sdpath");
  return p ? p : "/media/sdcard";
}

namespace {
xmlNode *OpRec(const char *child) { return XmlChild(panel::Section("oprec"), child); }
}  // namespace

PANEL_EXTERN_C PANEL_API const char *getExternOperationPath(void) { return panel::AttrRef(OpRec("extdisk"), "path"); }
PANEL_EXTERN_C PANEL_API const char *getLocalOperationPath(void) { return panel::AttrRef(OpRec("local"), "path"); }
PANEL_EXTERN_C PANEL_API int getMaxOperationRecordNum(void) {
  const char *v = panel::AttrRef(OpRec("maxrec"), "value");
  return v ? atoi(v) : 0;
}
PANEL_EXTERN_C PANEL_API int getOperationCtrlAddr(HmiAddress *addrOut) {
  xmlNode *e = OpRec("ctrladdr");
  const char *v = panel::AttrRef(e, "value");
  // AttrRef accepts a null node, so the element's existence is checked after the value is read.
  if (!e) return -1;
  HmiAddress addr = 0;
  int bit = v ? strtohmiaddr(v, &addr) : -1;
  if (addrOut) *addrOut = addr;
  // With no value the address comes out as 0 and the result is -1. Otherwise the bit comes from
  // strtohmiaddr: "x10.3" gives address 0x10 and 3.
  return bit;
}
PANEL_EXTERN_C PANEL_API const char *getOperationCtrlMethod(void) { return panel::AttrRef(OpRec("method"), "value"); }
