// Widget change flags. Placeholder until the widget address map lands.
#include "runtime/registers.h"

PANEL_EXTERN_C PANEL_API void SetWidgetAddrFlags(HmiAddress /*addr*/) {}
