// Widget change flags. Placeholder until the widget address map lands.
#include "runtime/widget_notify.h"

PANEL_EXTERN_C PANEL_API void SetWidgetAddrFlags(HmiAddress /*addr*/) {}
