// Screen saver state and the two calls the window system's loop makes.
// Until the screen saver itself lands, the screen never rests: the timeout
// stays off, the periodic check does nothing and no input is swallowed.
#include "runtime/services/screen_rest.h"

PANEL_API ScreenRestInfo gScreenRest = {1, 0, -1, 0, 600, 100, 0, nullptr};

PANEL_EXTERN_C PANEL_API int screenRestProcess(int /*force*/) { return 0; }

PANEL_EXTERN_C PANEL_API int wakeupScreen(void) { return 0; }
