// The widget classes of this library: one registration table, the entry
// points that register and unregister all of them, and the class record
// every widget class shares.
//
// Owns the table. Never creates a window. Adding a class is one row: its
// register function (which calls RegisterHmiWidgetClass with its name,
// procedure and background entry) and its clean-up function.
#include <cstdio>

#include "runtime/widget_notify.h"
#include "widgets/bit_widgets.h"
#include "widgets/gauges/gauges.h"
#include "widgets/graphs/graphs.h"
#include "widgets/tables/tables.h"
#include "widgets/widget_framework.h"
#include "widgets/window_link.h"
#include "windowing/sdl_msgqueue.h"

namespace {

struct WidgetClassRow {
  const char *name;       // class name, as the host's elements name it
  int (*registerFn)(void);
  int (*cleanupFn)(void);
};

// Registration order. The widget families add their rows here as they land.
const WidgetClassRow kWidgetClasses[] = {
    {HMI_INDLIGHT_CLASS, RegisterHmiIndLightControl, HmiIndLightControlCleanup},
    {HMI_MULTINDLIGHT_CLASS, RegisterHmiMultIndLightControl, HmiMultIndLightControlCleanup},
    {HMI_SWITCH_CLASS, RegisterHmiSwitchControl, HmiSwitchControlCleanup},
    {HMI_MULTSWITCH_CLASS, RegisterHmiMultSwitchControl, HmiMultSwitchControlCleanup},
    {HMI_BUTTON_CLASS, RegisterHmiButtonControl, HmiButtonControlCleanup},
    {HMI_SLIDER_CLASS, RegisterHmiSlideSwitchControl, HmiSlideSwitchControlCleanup},
    {HMI_XYGRAPH_CLASS, RegisterXYGraphControl, XYGraphControlCleanup},
    {HMI_PIECHART_CLASS, RegisterPiechartControl, PiechartControlCleanup},
    {HMI_DYNAMICSCALE_CLASS, RegisterDynamicScaleControl, DynamicScaleControlCleanup},
    {HMI_ALARMBAR_CLASS, RegisterAlarmBarControl, AlarmBarControlCleanup},
    {HMI_BARCHART_CLASS, RegisterBarChartControl, BarChartControlCleanup},
    {HMI_WATCHHAND_CLASS, RegisterWatchHandControl, WatchhandControlCleanup},
    {HMI_SAMPLEGRAPH_CLASS, RegisterSampleGraphControl, SampleGraphControlCleanup},
    {HMI_GRIDTABLE_CLASS, RegisterGridTableControl, GridTableControlCleanup},
    {HMI_TABLEEDITOR_CLASS, RegisterTableEditorControl, TableEditorControlCleanup},
    {nullptr, nullptr, nullptr},  // end of table
};

}  // namespace

PANEL_EXTERN_C PANEL_API int RegisterHmiWidgetClass(const char *name, SDLWNDPROC proc, int bkIndex) {
  if (!name || !proc || bkIndex < 0 || bkIndex >= SDL_SYSCOLOR_COUNT) return -1;
  if (!panel::WidgetWindowSystemPresent()) return -1;
  SDLWNDCLASS cls{};
  cls.spClassName = name;
  cls.opMask = 0;
  cls.dwStyle = 0;
  cls.dwExStyle = 0;
  cls.hCursor = SDL_GetSystemCursor(WIDGET_CURSOR);
  cls.bkcolor = gSdlSystemColor[bkIndex];
  cls.fgcolor = gSdlSystemColor[WIDGET_FG_COLOR];
  cls.proc = proc;
  cls.dwAddData = 0;
  return SDL_RegisterWindowClass(&cls);
}

PANEL_EXTERN_C PANEL_API int InitPanelWidgets(void) {
  if (!panel::WidgetWindowSystemPresent()) {
    fprintf(stderr, "\nError: InitPanelWidgets>>> no window system loaded\n");
    return -1;
  }
  for (const WidgetClassRow *row = kWidgetClasses; row->name; ++row)
    if (row->registerFn() < 0) fprintf(stderr, "\nWarning: widget class \"%s\" not registered\n", row->name);
  SDL_SetMessageHook(HmiMessageHook);
  return 0;
}

PANEL_EXTERN_C PANEL_API int PanelWidgetsCleanUp(void) {
  if (!panel::WidgetWindowSystemPresent()) return -1;
  for (const WidgetClassRow *row = kWidgetClasses; row->name; ++row) row->cleanupFn();
  return 0;
}
