// What the operation records and users take from other services: symbol
// texts, the refresh of level-protected widgets, and the resource lock.
#pragma once

#include "runtime/panelcore.h"
#include "runtime/services/symbols.h"
#include "runtime/widget_notify.h"

namespace panel {

// Symbol text, null when the symbol table has none.
inline const char *OperationSymbol(int id) { return GetSymbolByID(id); }

// Marks the level-protected widgets of the current and previous page.
inline void RefreshSafeWidgets() { SetWidgetAddrFlagsSafe(); }

// The resource lock for a scope.
struct ResourceGuard {
  ResourceGuard() { lockPanelcore(); }
  ~ResourceGuard() { unlockPanelcore(); }
  ResourceGuard(const ResourceGuard &) = delete;
  ResourceGuard &operator=(const ResourceGuard &) = delete;
};

}  // namespace panel
