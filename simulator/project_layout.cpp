// Project layout under the simulator's root.
//
// Owns the copy of the project under the root. Never writes into the
// project folder itself and never removes anything outside the root.
#include "simulator/project_layout.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "runtime/bus_plugin.h"
#include "runtime/widget_notify.h"
#include "simulator/png_writer.h"
#include "widgets/widget_framework.h"

namespace fs = std::filesystem;

namespace panelsim {

namespace {

// Each pair is a system font path and the name it gets under the root's fonts folder.
// LayOutProject copies a pair only when the source exists and the destination does not, so a font
// missing on this machine is skipped without an error and an existing copy is kept.
constexpr const char *kFonts[][2] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "REFSAN.TTF"},
    {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "wqy-microhei.ttc"},
};

// file is the copy under the root; shown is the name messages give.
bool PatchDeviceTable(const std::string &file, const std::string &shown, const std::string &libDir, std::string *error) {
  // A project without a device table has nothing to patch, so this counts as success.
  if (!fs::exists(file)) return true;
  std::ifstream in(file, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A size that is not a whole number of records is refused before any record is touched. For
  // example, with a record size R, a file of 2R+1 bytes fails here and the file is left as it was.
  if (data.size() % DEVICE_RECORD_BYTES != 0) {
    *error = shown + ": " + std::to_string(data.size()) + " bytes is not a whole number of " +
             std::to_string(DEVICE_RECORD_BYTES) + "-byte device records";
    return false;
  }
  for (size_t at = 0; at < data.size(); at += DEVICE_RECORD_BYTES) {
    // The name is read with strnlen bounded by the field size, so a name filling the whole field
    // without a terminating zero still stays inside its record.
    char *lib = &data[at + DEVICE_RECORD_LIBPATH];
    const std::string name(lib, strnlen(lib, DEVICE_RECORD_LIBPATH_BYTES));
    // Only relative names are rewritten: an empty name or one starting with '/' keeps its record
    // unchanged.
    if (name.empty() || name[0] == '/') continue;
    const std::string full = libDir + "/" + name;
    // The joined path must leave room for a terminating zero, so a path exactly as long as the
    // field is refused. Returning here skips the write, so records already patched in memory are
    // dropped and the file stays as it was.
    if (full.size() >= DEVICE_RECORD_LIBPATH_BYTES) {
      *error = shown + ": plug-in path " + full + " is too long";
      return false;
    }
    // The whole field is zeroed before the copy, so the new path is followed only by zero bytes.
    memset(lib, 0, DEVICE_RECORD_LIBPATH_BYTES);
    memcpy(lib, full.data(), full.size());
  }
  // Only the copy under the root is overwritten. The result is the stream state after the write.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

// The window system's resource bitmaps: a PC has none, so plain stand-ins
// are drawn here when the root lacks them (a 2x16 caret, the check box strip
// of 8 frames of 14x14, odd frames checked). Arrow buttons draw their own
// when their bitmaps are missing.
void PutPixel(SDL_Surface *s, int x, int y, Uint32 v) {
  // Pixels outside the surface are dropped. A row is pitch/4 pixels long because make creates
  // 32-bit surfaces and rows may be padded.
  if (x >= 0 && y >= 0 && x < s->w && y < s->h) static_cast<Uint32 *>(s->pixels)[y * (s->pitch / 4) + x] = v;
}

void WriteResourceStandIns(const fs::path &dir) {
  const auto make = [](int w, int h) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  };
  if (!fs::exists(dir / "checkbox14X112.bmp")) {
    SDL_Surface *s = make(14, 112);
    if (s) {
      SDL_FillRect(s, nullptr, 0xFFFFFF);
      // Frame f takes rows 14*f to 14*f+13. Its first and last rows and columns form the border.
      for (int f = 0; f < 8; ++f) {
        for (int i = 0; i < 14; ++i) {
          PutPixel(s, i, 14 * f, 0x404040);
          PutPixel(s, i, 14 * f + 13, 0x404040);
          PutPixel(s, 0, 14 * f + i, 0x404040);
          PutPixel(s, 13, 14 * f + i, 0x404040);
        }
        // Odd frames 1, 3, 5 and 7 get a filled 6x6 square at rows and columns 4 to 9.
        if (f % 2)
          for (int y = 4; y < 10; ++y)
            for (int x = 4; x < 10; ++x) PutPixel(s, x, 14 * f + y, 0x202020);
      }
      SDL_SaveBMP(s, (dir / "checkbox14X112.bmp").string().c_str());
      SDL_FreeSurface(s);
    }
  }
  if (!fs::exists(dir / "caret.PNG")) {
    SDL_Surface *s = make(2, 16);
    if (s) {
      SDL_FillRect(s, nullptr, 0x000000);
      std::string ignored;
      // Any error writing the caret is thrown away.
      WriteSurfacePng(s, (dir / "caret.PNG").string(), &ignored);
      SDL_FreeSurface(s);
    }
  }
}

// A zero address adds nothing. Otherwise the entry is the zeroed record with, in host byte order,
// the page truncated to 16 bits at offset 0, ctrlId at offset 4 and the address at offset 8.
void AddMapEntry(std::string *map, int page, int ctrlId, HmiAddress addr) {
  if (!addr) return;
  char b[WIDGET_ADDR_ENTRY_BYTES] = {0};
  const int16_t p = static_cast<int16_t>(page);
  const uint32_t c = static_cast<uint32_t>(ctrlId);
  memcpy(b, &p, 2);
  memcpy(b + 4, &c, 4);
  memcpy(b + 8, &addr, 4);
  map->append(b, sizeof b);
}

// The widget's first parameter named `name`, as the widget reads it.
const SimElement *ParamNamed(const SimElement &widget, const char *name) {
  // When several parameters share the name, the first one wins.
  for (auto &param : widget.params)
    if (param->name == name) return param.get();
  return nullptr;
}

}  // namespace

bool LayOutProject(const LayoutOptions &opt, const std::vector<std::unique_ptr<SimPage>> &pages, std::string *error) {
  std::error_code ec;
  const fs::path hmi = fs::path(opt.root) / "var/setting/hmi";
  for (const char *d : {"var/setting/hmi", "var/setting/system", "extp/sqlite_db", "usr/share/VID_AR/fonts",
                        "usr/share/VID_AR/res"})
    fs::create_directories(fs::path(opt.root) / d, ec);
  // overwrite_existing refreshes a reused root with the project's current files. Files under hmi
  // that the project no longer has are left in place.
  fs::copy(opt.projectDir, hmi, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) {
    *error = opt.projectDir + ": copying to " + hmi.string() + " failed: " + ec.message();
    return {};
  }
  if (!PatchDeviceTable((hmi / "devices_node.dat").string(), opt.projectDir + "/devices_node.dat", opt.libDir, error))
    return {};
  for (auto &f : kFonts) {
    const fs::path dest = fs::path(opt.root) / "usr/share/VID_AR/fonts" / f[1];
    if (fs::exists(f[0]) && !fs::exists(dest)) fs::copy_file(f[0], dest, ec);
  }
  // Resources the build generates (cursor sheet) sit beside its lib folder.
  const fs::path built =
      opt.resourceDir.empty() ? fs::path(opt.libDir).parent_path() / "share/VID_AR" : fs::path(opt.resourceDir);
  if (fs::is_directory(built, ec))
    fs::copy(built, fs::path(opt.root) / "usr/share/VID_AR", fs::copy_options::recursive | fs::copy_options::skip_existing,
             ec);
  WriteResourceStandIns(fs::path(opt.root) / "usr/share/VID_AR");
  // The map is built from the pages LoadProject read, not from the copied files.
  const std::string map = BuildWidgetAddrMap(pages);
  std::ofstream out(hmi / "adctrl.map", std::ios::binary | std::ios::trunc);
  out.write(map.data(), static_cast<std::streamsize>(map.size()));
  if (!out) {
    *error = (hmi / "adctrl.map").string() + ": cannot be written";
    return false;
  }
  return true;
}

// Entries are built per widget in page order: regAddr, safeAddr, then the elements of each
// followed parameter of its class. Duplicate addresses are not removed.
std::string BuildWidgetAddrMap(const std::vector<std::unique_ptr<SimPage>> &pages) {
  std::string map;
  for (auto &p : pages)
    for (auto &w : p->widgets) {
      AddMapEntry(&map, p->number, w->ctrlId, w->record.regAddr);
      AddMapEntry(&map, p->number, w->ctrlId, w->record.safeAddr);
      // A null list means the class follows nothing. Otherwise the list ends at the entry whose
      // name is null.
      for (const HmiFollowedParam *fp = HmiWidgetFollowedParams(w->name.c_str()); fp && fp->name; ++fp) {
        std::vector<uint32_t> firsts;
        // The regAddr entry uses the widget's own regAddr. Any other entry reads its named
        // parameter as an address list, and a missing parameter or one without a value contributes
        // nothing.
        if (strcmp(fp->name, HMI_FOLLOWED_REGADDR) == 0) {
          if (w->record.regAddr) firsts.push_back(w->record.regAddr);
        } else if (const SimElement *param = ParamNamed(*w, fp->name); param && param->hasValue) {
          ParseAddressList(param->value, &firsts);
        }
        int count = fp->values;
        if (fp->countParam) {
          const SimElement *n = ParamNamed(*w, fp->countParam);
          // The count is clamped to 0..fp->values. For example, with values 4, a count parameter
          // of "2" maps elements 0 and 1 of each first address, and "9" maps 4. A missing
          // parameter, or one with non-numeric text (atoi gives 0), maps none.
          count = std::clamp(n && n->hasValue ? atoi(n->value.c_str()) : 0, 0, fp->values);
        }
        for (uint32_t a : firsts)
          for (int k = 0; k < count; ++k) AddMapEntry(&map, p->number, w->ctrlId, HmiFollowedElement(a, k));
      }
    }
  return map;
}

}  // namespace panelsim
