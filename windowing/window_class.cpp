// The registry of window classes: a list, newest first, searched by exact
// name. Owns the registry entries and their name copies; never creates
// windows.
#include <cstdlib>
#include <cstring>

#include "windowing/window_class.h"

namespace {
// Head of a singly linked list; each registration is pushed at the head.
Inner_WndClass *gwndclasshead = nullptr;
}

PANEL_EXTERN_C PANEL_API int SDL_RegisterWindowClass(const SDLWNDCLASS *cls) {
  if (!cls || !cls->spClassName) return -1;
  // Registering a name that already exists returns 0 and keeps the first registration's fields.
  if (fenestra::FindWindowClass(cls->spClassName)) return 0;
  // calloc zeroes the entry, so any field not copied below starts as zero or null.
  auto *e = static_cast<Inner_WndClass *>(calloc(1, sizeof(Inner_WndClass)));
  if (!e) return -1;
  // The name is duplicated so the caller's string need not outlive the registration;
  // SDL_UnRegisterWindow frees it.
  e->szClassName = strdup(cls->spClassName);
  if (!e->szClassName) {
    free(e);
    return -1;
  }
  e->opMask = cls->opMask;
  e->dwStyle = cls->dwStyle;
  e->dwExStyle = cls->dwExStyle;
  e->hCursor = cls->hCursor;
  e->bkcolor = cls->bkcolor;
  e->fgcolor = cls->fgcolor;
  e->dwAddData = cls->dwAddData;
  e->proc = cls->proc;
  e->next = gwndclasshead;
  gwndclasshead = e;
  return 1;
}

PANEL_EXTERN_C PANEL_API int SDL_UnRegisterWindow(const char *name) {
  if (!name) return -1;
  // pp addresses the link that holds the current entry, so removing the head and removing an inner
  // entry are the same assignment.
  for (Inner_WndClass **pp = &gwndclasshead; *pp; pp = &(*pp)->next) {
    if (strcmp((*pp)->szClassName, name) != 0) continue;
    Inner_WndClass *e = *pp;
    *pp = e->next;
    free(e->szClassName);
    free(e);
    // Only the first match is removed; duplicates cannot exist because registration refuses them.
    return 0;
  }
  return -1;
}

namespace fenestra {

// Exact, case-sensitive match with strcmp. The entry returned is the registry's own, and
// SDL_UnRegisterWindow frees it.
const Inner_WndClass *FindWindowClass(const char *name) {
  if (!name) return nullptr;
  for (Inner_WndClass *e = gwndclasshead; e; e = e->next)
    if (strcmp(e->szClassName, name) == 0) return e;
  return nullptr;
}

}  // namespace fenestra
