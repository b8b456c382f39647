// The widget classes of this library: one registration table, the entry
// points that register and unregister all of them, and the class record
// every widget class shares.
//
// Owns the table. Never creates a window. Adding a class is one row: its
// register function (which calls RegisterHmiWidgetClass with its name,
// procedure and background entry), its clean-up function and the list of
// addresses it follows, kept in the class's own file beside its bound-address
// test.
#include <cstdio>
#include <cstring>

#include "runtime/registers.h"
#include "runtime/widget_notify.h"
#include "widgets/bit_widgets.h"
#include "widgets/display/display.h"
#include "widgets/gauges/gauges.h"
#include "widgets/graphs/graphs.h"
#include "widgets/interactive/interactive.h"
#include "widgets/input/hmi_input.h"
#include "widgets/lists/lists.h"
#include "widgets/tables/tables.h"
#include "widgets/widget_framework.h"
#include "widgets/window_link.h"
#include "windowing/sdl_msgqueue.h"

namespace {

// A row of the class table. Every loop over the table stops at the first row whose name is null,
// so the terminating row must stay last and no real row may have a null name.
struct WidgetClassRow {
  const char *name;       // class name, as the host's elements name it
  // InitPanelWidgets calls this once per row, in table order. A negative result only prints a
  // warning, and the remaining rows are still registered.
  int (*registerFn)(void);
  // PanelWidgetsCleanUp calls this for every row in table order and ignores its result.
  int (*cleanupFn)(void);
  // HmiWidgetFollowedParams reports a null list as an empty list ended by a null name. Several
  // rows may share one list, as the three flow classes share kArtFlowFollowed.
  const HmiFollowedParam *followed = nullptr;  // addresses the class follows; null = none beyond regAddr/safeAddr
};

// Registration order. The widget families add their rows here as they land.
const WidgetClassRow kWidgetClasses[] = {
    {HMI_INDLIGHT_CLASS, RegisterIndlightControl, IndlightControlCleanup},
    {HMI_MULTINDLIGHT_CLASS, RegisterMultIndlightControl, MultIndlightControlCleanup},
    {HMI_MULTSWITCH_CLASS, RegisterMultiHmiSwitchControl, HmiMultiSwitchControlCleanup, kHmiSwitchFollowed},
    {HMI_SWITCH_CLASS, RegisterHmiSwitchControl, HmiSwitchControlCleanup, kHmiSwitchFollowed},
    {HMI_BUTTON_CLASS, RegisterHmiButtonControl, HmiButtonControlCleanup, kHmiButtonFollowed},
    {HMI_SLIDER_CLASS, RegisterSlideSwitchControl, SlideSwitchControlCleanup, kHmiSliderFollowed},
    {HMI_XYGRAPH_CLASS, RegisterXYGraphControl, XYGraphControlCleanup, kXYGraphFollowed},
    {HMI_PIECHART_CLASS, RegisterPiechartControl, PiechartControlCleanup, kPiechartFollowed},
    {HMI_DYNAMICSCALE_CLASS, RegisterDynamicScaleControl, DynamicScaleControlCleanup, kDynamicScaleFollowed},
    {HMI_ALARMBAR_CLASS, RegisterAlarmBarControl, AlarmBarControlCleanup, kAlarmBarFollowed},
    {HMI_BARCHART_CLASS, RegisterBarChartControl, BarChartControlCleanup, kBarChartFollowed},
    {HMI_WATCHHAND_CLASS, RegisterWatchHandControl, WatchhandControlCleanup, kWatchHandFollowed},
    {HMI_SAMPLEGRAPH_CLASS, RegisterSampleGraphControl, SampleGraphControlCleanup, kSampleGraphFollowed},
    {HMI_QRCODE_CLASS, RegisterQrcodeControl, QrcodeControlCleanup},
    {HMI_DATAGROUP_CLASS, RegisterDataGroupControl, DataGroupControlCleanup},
    {HMI_CLOCK_CLASS, RegisterHmiClockControl, HmiClockControlCleanup},
    {HMI_DYNAMICDRAW_CLASS, RegisterDynamicDrawControl, DynamicDrawControlCleanup},
    {HMI_PROJECTMENU_CLASS, RegisterHmiProjectMenuControl, HmiProjectMenuControlCleanup, kProjectMenuFollowed},
    {HMI_TEXT_CLASS, RegisterHmiTextControl, HmiTextControlCleanup},
    {HMI_MULTTEXT_CLASS, RegisterMultTextControl, HmiMultTextControlCleanup},
    {HMI_PICTURE_CLASS, RegisterHmiPictureControl, HmiPictureControlCleanup},
    {HMI_HORIFLOW_CLASS, RegisterArtFlowControl, ArtFlowControlCleanup, kArtFlowFollowed},
    {HMI_VERTFLOW_CLASS, RegisterVertArtFlowControl, VertArtFlowControlCleanup, kArtFlowFollowed},
    {HMI_VALVEFLOW_CLASS, RegisterValveArtFlowControl, ValveArtFlowControlCleanup, kArtFlowFollowed},
    {HMI_DATETIME_CLASS, RegisterHmiDateTimeControl, HmiDateTimeControlCleanup, kDateTimeFollowed},
    {HMI_SVG_CLASS, RegisterHmiSvgControl, HmiSvgControlCleanup},
    {HMI_MEDIAPLAYER_CLASS, RegisterHmiMediaPlayerControl, HmiMediaPlayerControlCleanup},
    {HMI_LINE_CLASS, RegisterHmiLineControl, HmiLineControlCleanup},
    {HMI_INPUTNUM_CLASS, RegisterHmiInputNumControl, HmiInputNumControlCleanup, kInputNumFollowed},
    {HMI_INPUTABC_CLASS, RegisterHmiInputAbcControl, HmiInputAbcControlCleanup, kInputAbcFollowed},
    {HMI_LISTVIEW_CLASS, RegisterHmiListViewControl, HmiListViewControlCleanup},
    {HMI_LISTVIEW_SAMPLE_CLASS, RegisterHmiListViewSampleControl, HmiListViewSampleControlCleanup},
    {HMI_LISTVIEW_ALARM_CLASS, RegisterHmiListViewAlarmControl, HmiListViewAlarmControlCleanup},
    {HMI_LISTVIEW_EVENT_CLASS, RegisterHmiListViewEventControl, HmiListViewEventControlCleanup},
    {HMI_LISTVIEW_RECIPE_CLASS, RegisterHmiListViewRecipeControl, HmiListViewRecipeControlCleanup},
    {HMI_LISTVIEW_OPSAVE_CLASS, RegisterHmiListViewOpsaveControl, HmiListViewOpsaveControlCleanup},
    {HMI_GRIDTABLE_CLASS, RegisterGridTableControl, GridTableControlCleanup},
    {HMI_TABLEEDITOR_CLASS, RegisterTableEditorControl, TableEditorControlCleanup},
    {nullptr, nullptr, nullptr},  // end of table
};

}  // namespace

// Checks the name, the procedure and the background index before anything else, so gSdlSystemColor
// is never indexed outside 0..SDL_SYSCOLOR_COUNT-1. It returns -1 for bad arguments or a missing
// window system, and otherwise passes on SDL_RegisterWindowClass's result.
PANEL_EXTERN_C PANEL_API int RegisterHmiWidgetClass(const char *name, SDLWNDPROC proc, int bkIndex) {
  if (!name || !proc || bkIndex < 0 || bkIndex >= SDL_SYSCOLOR_COUNT) return -1;
  if (!panel::WidgetWindowSystemPresent()) return -1;
  // Value-initialised, so any class field not assigned below starts at zero.
  SDLWNDCLASS cls{};
  cls.spClassName = name;
  cls.opMask = 0;
  cls.dwStyle = 0;
  cls.dwExStyle = 0;
  cls.hCursor = SDL_GetSystemCursor(WIDGET_CURSOR);
  // The background comes from the caller's entry, such as WIDGET_BK_GRAPH (15) for graph classes.
  // The cursor and foreground are the same fixed entries for every class.
  cls.bkcolor = gSdlSystemColor[bkIndex];
  cls.fgcolor = gSdlSystemColor[WIDGET_FG_COLOR];
  cls.proc = proc;
  cls.dwAddData = 0;
  return SDL_RegisterWindowClass(&cls);
}

// Counts offsets in units of one element. A local register type whose elements are 4 bytes steps 2
// per element, so k = 3 from offset 10 gives 16. On other devices, or with 2-byte elements, the
// step is 1 and the same call gives 13.
PANEL_EXTERN_C PANEL_API HmiAddress HmiFollowedElement(HmiAddress first, int k) {
  const unsigned dev = HmiAddressDevice(first), type = HmiAddressType(first);
  unsigned step = 1;
  // Only local types from LOCAL_3X_U16 upward are sized by their element. Every other type and
  // device keeps a step of one.
  if (dev == HMI_DEVICE_LOCAL && type >= LOCAL_3X_U16) {
    const int bytes = GetLocalRegisterElementSize(static_cast<int>(type));
    // Halves the byte size into a count of words. A size of 2 or less, including a zero or
    // negative lookup result, falls back to a step of one.
    step = bytes > 2 ? static_cast<unsigned>(bytes / 2) : 1;
  }
  // The device and type are kept from `first`; only the offset moves.
  return HmiMakeAddress(dev, type, HmiAddressOffset(first) + static_cast<unsigned>(k) * step);
}

// Searches the table by name with strcmp. A null or unknown name yields null, and a known class
// without a list yields kNone, so callers can tell "no such class" from "no addresses beyond
// regAddr/safeAddr".
PANEL_EXTERN_C PANEL_API const HmiFollowedParam *HmiWidgetFollowedParams(const char *name) {
  // Static, so the pointer returned for a class without a list stays valid after the call.
  static const HmiFollowedParam kNone[] = {{nullptr, 0, nullptr}};
  if (!name) return nullptr;
  for (const WidgetClassRow *row = kWidgetClasses; row->name; ++row)
    if (strcmp(row->name, name) == 0) return row->followed ? row->followed : kNone;
  return nullptr;
}

// Returns -1 only when no window system is loaded. Otherwise it returns 0 even if some or all
// classes failed to register, since those failures are only warned about.
PANEL_EXTERN_C PANEL_API int InitPanelWidgets(void) {
  if (!panel::WidgetWindowSystemPresent()) {
    fprintf(stderr, "\nError: InitPanelWidgets>>> no window system loaded\n");
    return -1;
  }
  for (const WidgetClassRow *row = kWidgetClasses; row->name; ++row)
    if (row->registerFn() < 0) fprintf(stderr, "\nWarning: widget class \"%s\" not registered\n", row->name);
  // The message hook is set only after every row has been tried.
  SDL_SetMessageHook(HmiMessageHook);
  return 0;
}

// Calls every clean-up function in table order whatever each returns. It returns -1 only when no
// window system is present.
PANEL_EXTERN_C PANEL_API int PanelWidgetsCleanUp(void) {
  if (!panel::WidgetWindowSystemPresent()) return -1;
  for (const WidgetClassRow *row = kWidgetClasses; row->name; ++row) row->cleanupFn();
  return 0;
}
