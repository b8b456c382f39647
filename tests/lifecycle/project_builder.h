// Builds project folders for tests: "resource.xml" from tables, the device
// table from device descriptions, the mount table and the co-processor port
// under the test's PANEL_ROOT.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/simdevice/sim_device.h"
#include "runtime/panelcore.h"
#include "tests/support/temp_root.h"

namespace paneltest {

struct PageDef {
  int number;
  const char *path;
  const char *rect;  // null: no attribute
  const char *title;
  int cached;
};

struct ColorGroupDef {
  std::string elementName;  // "group3"
  int cnum;
  std::vector<std::pair<std::string, std::string>> colors;  // element name, value
};

struct ImageDef {
  int id;
  const char *filename;
  int icon;
  const char *colorkey;  // null: no attribute
};

// One device of the device table.
struct DeviceDef {
  // An empty string copies no bytes, so the path field stays all zeros.
  std::string library;      // plug-in path ("" = none)
  int bus = 0;
  int mode = 1;
  uint32_t periodUs = 20000;
  uint32_t status = 0;
  bool noBus = false;
  int typeCount = 2;
};

// Falls back to the current directory when PANEL_BUILD_DIR is unset.
inline std::string SimDevicePath() {
  const char *dir = getenv("PANEL_BUILD_DIR");
  return std::string(dir ? dir : ".") + "/lib/libsimdevice.so";
}

inline std::string DeviceRecord(const DeviceDef &d) {
  // The record starts all zeros, with station 1. Type descriptors are written only up to
  // DEVICE_MAX_TYPES, even when typeCount is larger. Type 0 gets standard type 3 and 16 bits;
  // every later type gets 11 and 8.
  std::string r(DEVICE_RECORD_BYTES, '\0');
  r[DEVICE_RECORD_STATION] = 1;
  // The count byte stores typeCount truncated to a char, so it can claim more types than
  // descriptors were written.
  r[DEVICE_RECORD_TYPECOUNT] = static_cast<char>(d.typeCount);
  for (int t = 0; t < d.typeCount && t < DEVICE_MAX_TYPES; ++t) {
    r[DEVICE_RECORD_TYPES + DEVICE_TYPE_DESC_BYTES * t + DEVICE_TYPE_DESC_STDTYPE] = t == 0 ? 3 : 11;
    r[DEVICE_RECORD_TYPES + DEVICE_TYPE_DESC_BYTES * t + DEVICE_TYPE_DESC_BITS] = t == 0 ? 16 : 8;
  }
  r[SIM_RECORD_BUS] = static_cast<char>(d.bus);
  r[SIM_RECORD_MODE] = static_cast<char>(d.mode);
  r[SIM_RECORD_FLAGS] = d.noBus ? SIM_FLAG_NO_BUS : 0;
  // Period and status are copied as 4 raw bytes in host byte order.
  memcpy(&r[SIM_RECORD_PERIOD_US], &d.periodUs, 4);
  memcpy(&r[SIM_RECORD_STATUS], &d.status, 4);
  // At most DEVICE_RECORD_LIBPATH_BYTES - 1 bytes are copied, so the path field always keeps a
  // terminating zero; longer paths are cut short.
  memcpy(&r[DEVICE_RECORD_LIBPATH], d.library.data(), std::min<size_t>(d.library.size(), DEVICE_RECORD_LIBPATH_BYTES - 1));
  return r;
}

// Device 0 (the local image) is added in front of devices.
inline void WriteDeviceTable(const TempRoot &root, const std::vector<DeviceDef> &devices, size_t extraBytes = 0) {
  // A default DeviceDef names no library, so device 0 loads no plug-in.
  std::string file = DeviceRecord(DeviceDef{});
  for (const DeviceDef &d : devices) file += DeviceRecord(d);
  // Trailing bytes use 0x7F instead of zeros, so tests can append a partial record after the last
  // device.
  file += std::string(extraBytes, '\x7F');
  root.WriteFile(DEVICE_TABLE_FILE, file);
}

class IndexBuilder {
 public:
  // Each page becomes an element named after its number, for example 1 gives "page001". Attribute
  // values are inserted as given, without escaping.
  IndexBuilder &Pages(const std::vector<PageDef> &pages, int num) {
    body_ += "<mainpage num=\"" + std::to_string(num) + "\">";
    for (const PageDef &p : pages) {
      char name[16];
      snprintf(name, sizeof name, "page%03d", p.number);
      body_ += std::string("<") + name + " path=\"" + p.path + "\" cached=\"" + std::to_string(p.cached) + "\"";
      if (p.rect) body_ += std::string(" rect=\"") + p.rect + "\"";
      if (p.title) body_ += std::string(" title=\"") + p.title + "\"";
      body_ += "/>";
    }
    body_ += "</mainpage>";
    return *this;
  }
  IndexBuilder &ColorGroups(const std::vector<ColorGroupDef> &groups) {
    body_ += "<colorgroup>";
    for (const ColorGroupDef &g : groups) {
      body_ += "<" + g.elementName + " cnum=\"" + std::to_string(g.cnum) + "\">";
      for (auto &c : g.colors) body_ += "<" + c.first + " value=\"" + c.second + "\"/>";
      body_ += "</" + g.elementName + ">";
    }
    body_ += "</colorgroup>";
    return *this;
  }
  IndexBuilder &Images(const char *folder, const std::vector<ImageDef> &images) {
    body_ += std::string("<image path=\"") + folder + "\">";
    for (const ImageDef &i : images) {
      char name[16];
      // Image ids are padded to four digits, for example 7 gives "img0007".
      snprintf(name, sizeof name, "img%04d", i.id);
      body_ += std::string("<") + name + " filename=\"" + i.filename + "\" icon=\"" + std::to_string(i.icon) + "\"";
      if (i.colorkey) body_ += std::string(" colorkey=\"") + i.colorkey + "\"";
      body_ += "/>";
    }
    body_ += "</image>";
    return *this;
  }
  IndexBuilder &Raw(const std::string &xml) {
    body_ += xml;
    return *this;
  }
  // The sections appear in the order the builder methods were called, wrapped in a project element
  // after the XML declaration.
  std::string Text() const { return "<?xml version=\"1.0\" encoding=\"utf-8\"?><project>" + body_ + "</project>"; }
  void WriteTo(const TempRoot &root) const { root.WriteFile(PROJECT_INDEX_FILE, Text()); }

 private:
  std::string body_;
};

}  // namespace paneltest
