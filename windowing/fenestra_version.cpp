// Version of the window system library.
#include "runtime/platform/panel_api.h"

PANEL_EXTERN_C PANEL_API const char *SDL_FenestraVersion(void) { return "1.0"; }
