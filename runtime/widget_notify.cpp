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
//   5. Every 0 -> 1 change of a flag adds one to its page's pending count and
//      to the total, every 1 -> 0 change takes one off (both by exchange), so
//      the counts match the flags once no writer is between the two steps; a
//      writer in between sets g_widgetChanged after it (step 1), so the hook
//      looks again.
//
// The map is indexed at load: entries sorted by address (a register change
// costs a binary search, not a pass over the map) and per page in file order
// (the hook looks only at the current page's entries). With 10,000 entries
// the plain scans cost 50x (flagging) to 200x (an idle loop turn while other
// pages hold flags) more than the index (bench/widgets).
#include "runtime/widget_notify.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/platform/seams.h"
#include "runtime/window_link.h"

PANEL_API WidgetAddrEntry *g_widgetlist = nullptr;
PANEL_API int g_widgetnum = 0;
PANEL_API int g_widgetChanged = 0;

namespace {

// The map and its indexes; replaced whole by LoadWidgetAddrMap.
struct AddrMap {
  std::unique_ptr<WidgetAddrEntry[]> entries;         // owns g_widgetlist
  std::vector<std::pair<HmiAddress, int>> byAddr;     // sorted (address, entry)
  std::vector<int16_t> pages;                         // distinct pages, sorted
  std::vector<std::vector<int>> pageEntries;          // per page slot: entries in file order
  std::unique_ptr<int[]> pending;                     // per page slot: flagged entries
  int entrySlot(int i) const { return slotOf[static_cast<size_t>(i)]; }
  std::vector<int> slotOf;                            // entry -> page slot
  int total = 0;                                      // flagged entries in all
};
std::unique_ptr<AddrMap> g_map;

inline void SetAnyChanged(int v) { __atomic_store_n(&g_widgetChanged, v, __ATOMIC_SEQ_CST); }

std::atomic<WidgetChangeWaker> g_waker{nullptr};

// A writer's change: the host's waker runs when nothing was pending, so a
// GUI thread asleep until work is due hears of it at once.
inline void RaiseAnyChanged() {
  if (__atomic_exchange_n(&g_widgetChanged, 1, __ATOMIC_SEQ_CST) != 0) return;
  if (WidgetChangeWaker w = g_waker.load(std::memory_order_acquire)) w();
}
inline bool AnyChanged() { return __atomic_load_n(&g_widgetChanged, __ATOMIC_SEQ_CST) != 0; }
inline bool IsFlagged(const WidgetAddrEntry &e) { return __atomic_load_n(&e.changed, __ATOMIC_SEQ_CST) != 0; }

// Protocol step 5.
void MarkChanged(AddrMap &m, int i) {
  if (__atomic_exchange_n(&m.entries[i].changed, 1, __ATOMIC_SEQ_CST) != 0) return;
  __atomic_add_fetch(&m.pending[m.entrySlot(i)], 1, __ATOMIC_SEQ_CST);
  __atomic_add_fetch(&m.total, 1, __ATOMIC_SEQ_CST);
}
bool TakeFlag(AddrMap &m, int i) {
  if (__atomic_exchange_n(&m.entries[i].changed, 0, __ATOMIC_SEQ_CST) == 0) return false;
  __atomic_sub_fetch(&m.pending[m.entrySlot(i)], 1, __ATOMIC_SEQ_CST);
  __atomic_sub_fetch(&m.total, 1, __ATOMIC_SEQ_CST);
  return true;
}

int PageSlot(const AddrMap &m, int page) {
  auto it = std::lower_bound(m.pages.begin(), m.pages.end(), page);
  return it != m.pages.end() && *it == page ? static_cast<int>(it - m.pages.begin()) : -1;
}

uint32_t Le32(const unsigned char *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void BuildIndexes(AddrMap &m, int n) {
  m.byAddr.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    m.byAddr.emplace_back(m.entries[i].addr, i);
    m.pages.push_back(m.entries[i].page);
  }
  std::sort(m.byAddr.begin(), m.byAddr.end());
  std::sort(m.pages.begin(), m.pages.end());
  m.pages.erase(std::unique(m.pages.begin(), m.pages.end()), m.pages.end());
  m.pageEntries.resize(m.pages.size());
  m.pending.reset(new int[m.pages.size() + 1]());
  m.slotOf.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int slot = PageSlot(m, m.entries[i].page);
    m.slotOf[static_cast<size_t>(i)] = slot;
    m.pageEntries[static_cast<size_t>(slot)].push_back(i);
  }
}

// Flags every entry that pred accepts (a pass over the map: for the rare
// flagging calls that are not by address); sets g_widgetChanged when any was.
template <typename Pred>
void FlagWhere(Pred pred) {
  AddrMap *m = g_map.get();
  if (!m) return;
  bool any = false;
  for (int i = 0; i < g_widgetnum; ++i) {
    if (pred(m->entries[i])) {
      MarkChanged(*m, i);
      any = true;
    }
  }
  if (any) RaiseAnyChanged();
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
  auto map = std::make_unique<AddrMap>();
  map->entries.reset(new WidgetAddrEntry[n ? n : 1]());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char *p = &bytes[i * WIDGET_ADDR_ENTRY_BYTES];
    WidgetAddrEntry &e = map->entries[i];
    e.page = static_cast<int16_t>(p[0] | p[1] << 8);
    e.changed = 0;  // flags live only in memory
    e.ctrlId = Le32(p + 4);
    e.addr = Le32(p + 8);
  }
  BuildIndexes(*map, static_cast<int>(n));
  g_map = std::move(map);
  g_widgetlist = g_map->entries.get();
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

PANEL_EXTERN_C PANEL_API void SetWidgetChangeWaker(WidgetChangeWaker waker) {
  g_waker.store(waker, std::memory_order_release);
}

PANEL_EXTERN_C PANEL_API void SetWidgetAddrFlags(HmiAddress addr) {
  AddrMap *m = g_map.get();
  if (!m) return;
  auto it = std::lower_bound(m->byAddr.begin(), m->byAddr.end(), std::make_pair(addr, -1));
  bool any = false;
  for (; it != m->byAddr.end() && it->first == addr; ++it) {
    MarkChanged(*m, it->second);
    any = true;
  }
  if (any) RaiseAnyChanged();
}

void SetWidgetAddrFlagsRange(HmiAddress first, HmiAddress last) {
  AddrMap *m = g_map.get();
  if (!m || first > last) return;
  auto it = std::lower_bound(m->byAddr.begin(), m->byAddr.end(), std::make_pair(first, -1));
  bool any = false;
  for (; it != m->byAddr.end() && it->first <= last; ++it) {
    MarkChanged(*m, it->second);
    any = true;
  }
  if (any) RaiseAnyChanged();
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
  AddrMap *m = g_map.get();
  if (!m || !msg || !AnyChanged() || !panel::WindowSystemPresent()) return -1;
  HSDLWND view = 0;
  SDL_SendMessage(window, MSG_HMI_GETVIEW, reinterpret_cast<SDL_WPARAM>(&view), 0);
  if (!view) return -1;

  SetAnyChanged(0);  // protocol step 2
  const int page = GetCurrentHMIPage();
  const int slot = PageSlot(*m, page);
  int dropped = 0;  // flagged entries of this page without a window
  if (slot >= 0 && __atomic_load_n(&m->pending[slot], __ATOMIC_SEQ_CST) > 0) {
    for (int i : m->pageEntries[static_cast<size_t>(slot)]) {
      WidgetAddrEntry &e = m->entries[i];
      if (!IsFlagged(e) || !TakeFlag(*m, i)) continue;
      HSDLWND target = SDL_GetWindowByCtrlID(view, static_cast<int>(e.ctrlId));
      if (!target) {
        ++dropped;
        continue;
      }
      *msg = SDL_MSG{MSG_HMI_REGCHANGED, target, static_cast<SDL_WPARAM>(e.addr), static_cast<SDL_LPARAM>(page)};
      SetAnyChanged(1);  // more may follow; the next call finds out
      return 1;
    }
  }
  // Flags of other pages stay until their page is current (step 4).
  if (dropped || __atomic_load_n(&m->total, __ATOMIC_SEQ_CST) > 0) SetAnyChanged(1);
  return -1;
}

PANEL_EXTERN_C PANEL_API int SendAddrFunctionKey(HSDLWND window, HmiAddress addr, int key, uint32_t flags) {
  AddrMap *m = g_map.get();
  if (!m) return -1;
  if (!panel::WindowSystemPresent()) return 0;
  const unsigned long state = (flags & 0xFFFEu) | ((flags & 1u) ? 0x80000000UL : 0UL);
  const HSDLWND parent = SDL_GetWndParent(window);
  const int page = GetCurrentHMIPage();
  const int slot = PageSlot(*m, page);
  if (slot < 0) return 0;
  int reached = 0;
  for (int i : m->pageEntries[static_cast<size_t>(slot)]) {
    const WidgetAddrEntry &e = m->entries[i];
    if (e.addr != addr) continue;
    HSDLWND target = parent ? SDL_GetWindowByCtrlID(parent, static_cast<int>(e.ctrlId)) : 0;
    if (!target || target == window) continue;
    SDL_SendVirtualKey(target, key, state);
    ++reached;
  }
  return reached;
}
