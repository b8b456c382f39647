// Widget change flags: the widget address map, the flags register writers
// set in it from any thread, and the GUI-thread hook that drains them into
// MSG_HMI_REGCHANGED messages, one per loop turn.
//
// Owns the map (loaded once, replaced only by the next load while no writer
// runs). Never reads registers and never paints.
//
// Flag protocol (the hook never loses a change):
//   1. A writer sets an entry's flag, then sets g_widgetChanged (both atomic,
//      sequentially consistent).
//   2. The hook clears g_widgetChanged before it scans, so a writer that sets
//      a flag behind the scan position also sets g_widgetChanged again.
//   3. The hook takes a flag with an atomic exchange (cleared before it is
//      acted on): a write landing after the exchange sets the flag anew and
//      yields another message.
//   4. When the hook leaves flags behind (other pages, or it stopped after
//      one message) it sets g_widgetChanged again.
#include "runtime/widget_notify.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "runtime/platform/seams.h"
#include "runtime/window_link.h"

PANEL_API WidgetAddrEntry *g_widgetlist = nullptr;
PANEL_API int g_widgetnum = 0;
PANEL_API int g_widgetChanged = 0;

namespace {

std::unique_ptr<WidgetAddrEntry[]> g_map;  // owns g_widgetlist

inline void MarkChanged(WidgetAddrEntry &e) { __atomic_store_n(&e.changed, 1, __ATOMIC_SEQ_CST); }
inline bool TakeFlag(WidgetAddrEntry &e) { return __atomic_exchange_n(&e.changed, 0, __ATOMIC_SEQ_CST) != 0; }
inline bool IsFlagged(const WidgetAddrEntry &e) { return __atomic_load_n(&e.changed, __ATOMIC_SEQ_CST) != 0; }
inline void SetAnyChanged(int v) { __atomic_store_n(&g_widgetChanged, v, __ATOMIC_SEQ_CST); }
inline bool AnyChanged() { return __atomic_load_n(&g_widgetChanged, __ATOMIC_SEQ_CST) != 0; }

uint32_t Le32(const unsigned char *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Flags every entry that pred accepts; sets g_widgetChanged when any was.
template <typename Pred>
void FlagWhere(Pred pred) {
  WidgetAddrEntry *list = g_widgetlist;
  const int n = g_widgetnum;
  if (!list) return;
  bool any = false;
  for (int i = 0; i < n; ++i) {
    if (pred(list[i])) {
      MarkChanged(list[i]);
      any = true;
    }
  }
  if (any) SetAnyChanged(1);
}

}  // namespace

PANEL_EXTERN_C PANEL_API int LoadWidgetAddrMap(void) {
  FreeWidgetAddrMap();
  const std::string path = panel::RootedPath(WIDGET_ADDR_MAP_FILE);
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) {
    fprintf(stderr, "\nWarning: no widget address map %s: widgets are not told of register changes\n", path.c_str());
    return -1;
  }
  std::vector<unsigned char> bytes;
  unsigned char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  fclose(f);
  const size_t n = bytes.size() / WIDGET_ADDR_ENTRY_BYTES;  // a trailing partial record is ignored
  std::unique_ptr<WidgetAddrEntry[]> map(new WidgetAddrEntry[n ? n : 1]());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char *p = &bytes[i * WIDGET_ADDR_ENTRY_BYTES];
    map[i].page = static_cast<int16_t>(p[0] | p[1] << 8);
    map[i].changed = 0;  // flags live only in memory
    map[i].ctrlId = Le32(p + 4);
    map[i].addr = Le32(p + 8);
  }
  g_map = std::move(map);
  g_widgetlist = g_map.get();
  g_widgetnum = static_cast<int>(n);
  SetAnyChanged(0);
  return static_cast<int>(n);
}

PANEL_EXTERN_C PANEL_API int FreeWidgetAddrMap(void) {
  g_widgetlist = nullptr;
  g_widgetnum = 0;
  g_map.reset();
  SetAnyChanged(0);
  return 0;
}

PANEL_EXTERN_C PANEL_API void SetWidgetAddrFlags(HmiAddress addr) {
  FlagWhere([addr](const WidgetAddrEntry &e) { return e.addr == addr; });
}

PANEL_EXTERN_C PANEL_API void SetWidgetAddrFlags2(int db) {
  FlagWhere([db](const WidgetAddrEntry &e) {
    return HmiAddressDevice(e.addr) == HMI_DEVICE_RECIPE && static_cast<int>(HmiRecipeDb(e.addr)) == db;
  });
}

PANEL_EXTERN_C PANEL_API void SetWidgetAddrFlagsSafe(void) {
  const int cur = GetCurrentHMIPage();
  const int old = GetOldHMIPage();
  FlagWhere([cur, old](const WidgetAddrEntry &e) {
    return HmiAddressType(e.addr) == HMI_SAFE_LEVEL_TYPE && (e.page == cur || e.page == old);
  });
}

PANEL_EXTERN_C PANEL_API int HmiMessageHook(HSDLWND window, SDL_MSG *msg) {
  WidgetAddrEntry *list = g_widgetlist;
  const int n = g_widgetnum;
  if (!list || !msg || !AnyChanged() || !panel::WindowSystemPresent()) return -1;
  HSDLWND view = 0;
  SDL_SendMessage(window, MSG_HMI_GETVIEW, reinterpret_cast<SDL_WPARAM>(&view), 0);
  if (!view) return -1;

  SetAnyChanged(0);  // protocol step 2
  const int page = GetCurrentHMIPage();
  int left = 0;
  for (int i = 0; i < n; ++i) {
    WidgetAddrEntry &e = list[i];
    if (!IsFlagged(e)) continue;
    if (e.page != page) {
      ++left;  // stays flagged until its page is current
      continue;
    }
    if (!TakeFlag(e)) continue;  // another scan took it meanwhile
    HSDLWND target = SDL_GetWindowByCtrlID(view, static_cast<int>(e.ctrlId));
    if (!target) {
      ++left;
      continue;
    }
    *msg = SDL_MSG{MSG_HMI_REGCHANGED, target, static_cast<SDL_WPARAM>(e.addr), static_cast<SDL_LPARAM>(page)};
    SetAnyChanged(1);  // more may follow; the next call finds out
    return 1;
  }
  if (left) SetAnyChanged(1);
  return -1;
}

PANEL_EXTERN_C PANEL_API int SendAddrFunctionKey(HSDLWND window, HmiAddress addr, int key, uint32_t flags) {
  WidgetAddrEntry *list = g_widgetlist;
  const int n = g_widgetnum;
  if (!list) return -1;
  if (!panel::WindowSystemPresent()) return 0;
  const unsigned long state = (flags & 0xFFFEu) | ((flags & 1u) ? 0x80000000UL : 0UL);
  const HSDLWND parent = SDL_GetWndParent(window);
  const int page = GetCurrentHMIPage();
  int reached = 0;
  for (int i = 0; i < n; ++i) {
    const WidgetAddrEntry &e = list[i];
    if (e.page != page || e.addr != addr) continue;
    HSDLWND target = parent ? SDL_GetWindowByCtrlID(parent, static_cast<int>(e.ctrlId)) : 0;
    if (!target || target == window) continue;
    SDL_SendVirtualKey(target, key, state);
    ++reached;
  }
  return reached;
}
