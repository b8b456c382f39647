/* The execution-time check of the script engine: Duktape calls
 * panel_duk_exec_timeout(heap udata) every few thousand instructions; a
 * non-zero answer throws a RangeError that ends the running script. The
 * runtime installs the hook that decides; heaps it does not know (udata of
 * the host's heaps) are never stopped. */
#include <stddef.h>

typedef int (*PanelDukTimeoutHook)(void *udata);

static PanelDukTimeoutHook g_hook;

__attribute__((visibility("default"))) void panel_duk_set_timeout_hook(PanelDukTimeoutHook hook) {
  __atomic_store_n(&g_hook, hook, __ATOMIC_RELEASE);
}

__attribute__((visibility("default"))) int panel_duk_exec_timeout(void *udata) {
  PanelDukTimeoutHook hook = __atomic_load_n(&g_hook, __ATOMIC_ACQUIRE);
  return hook && udata ? hook(udata) : 0;
}
