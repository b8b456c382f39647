// Recipe databases as seen by the register store (device 255).
#pragma once

#include "runtime/platform/panel_api.h"

PANEL_BEGIN_DECLS
PANEL_API int GetRecipeDBItemData(int db, int item, void *buf, int len);
PANEL_API int SetRecipeDBItemData(int db, int item, const void *buf, int len);
PANEL_API int GetRecipeDBItemSize(int db, int item);
PANEL_API int GetRecipeDBItemDataType(int db, int item);
PANEL_END_DECLS
