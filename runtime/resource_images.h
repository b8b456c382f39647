// Bitmap access used by the project resources. The window system's bitmap
// calls sit behind this small table so the resources can be tested with
// fake bitmaps and keep working while no bitmap support is loaded.
#pragma once

#include <stdint.h>

#include "runtime/platform/panel_api.h"

typedef struct PanelImageOps {
  uintptr_t (*load)(const char *path);                     /* 0 on failure */
  void (*unload)(uintptr_t bitmap);
  int (*width)(uintptr_t bitmap);
  int (*height)(uintptr_t bitmap);
  int (*bitsPerPixel)(uintptr_t bitmap);
  int (*setColorKey)(uintptr_t bitmap, uint32_t flag, uint32_t key);
  int (*setTopleftColorKey)(uintptr_t bitmap);
} PanelImageOps;

#define IMAGE_COLORKEY_FLAG 0x1000u

PANEL_BEGIN_DECLS
/* Replaces the bitmap calls (tests); null restores the window system's. */
PANEL_API void PanelSetImageOps(const PanelImageOps *ops);
PANEL_END_DECLS

/* The table in use (never null; each slot may be null). */
const PanelImageOps &ImageOps(void);
