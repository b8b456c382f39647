// The backlight level, sent to the panel's co-processor.
#pragma once

#include "runtime/platform/panel_api.h"

PANEL_BEGIN_DECLS
/* Sets the backlight to level (0-100). Sends a frame only when the level
 * differs from the last one sent; nothing after the port has failed.
 * Result 0 when the level is set (or already was), -1 otherwise. */
PANEL_API int setScreenBrightness(int level);
PANEL_END_DECLS

namespace panel {
// Forgets the last level and a failed port (runtime start and stop).
void ResetBacklight();
}  // namespace panel
