// Recipe databases. Placeholder until recipes land: no database exists.
#include "runtime/services/recipes.h"

PANEL_EXTERN_C PANEL_API int GetRecipeDBItemData(int, int, void *, int) { return 0; }
PANEL_EXTERN_C PANEL_API int SetRecipeDBItemData(int, int, const void *, int) { return 0; }
PANEL_EXTERN_C PANEL_API int GetRecipeDBItemSize(int, int) { return 0; }
PANEL_EXTERN_C PANEL_API int GetRecipeDBItemDataType(int, int) { return -1; }
