// Links from the operation records and users to services that may be absent
// from a build (symbols, the widget address map): weak references, so a
// missing service reads as "no text" / "nothing to refresh".
#pragma once

#include "runtime/platform/panel_api.h"

PANEL_BEGIN_DECLS
PANEL_API const char *GetSymbolByID(int id) __attribute__((weak));
PANEL_API void SetWidgetAddrFlagsSafe(void) __attribute__((weak));
PANEL_END_DECLS

namespace panel {

// Symbol text, null when the symbol table has none.
inline const char *OperationSymbol(int id) { return GetSymbolByID ? GetSymbolByID(id) : nullptr; }

// Marks the level-protected widgets of the current and previous page.
inline void RefreshSafeWidgets() {
  if (SetWidgetAddrFlagsSafe) SetWidgetAddrFlagsSafe();
}

// The resource lock for a scope.
struct ResourceGuard {
  ResourceGuard();
  ~ResourceGuard();
  ResourceGuard(const ResourceGuard &) = delete;
  ResourceGuard &operator=(const ResourceGuard &) = delete;
};

}  // namespace panel
