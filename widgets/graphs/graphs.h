// The graphs: the trend chart of sampled history ("samplegraph") and the
// XY curve graph ("xygraph").
#pragma once

#include "runtime/platform/panel_api.h"
#include "windowing/sdl_types.h"

#define HMI_SAMPLEGRAPH_CLASS "samplegraph"
#define HMI_XYGRAPH_CLASS "xygraph"

/* Window timers. */
#define SAMPLEGRAPH_TIMER_REFRESH 1001
#define XYGRAPH_TIMER_REFRESH 1001

#define SAMPLEGRAPH_MAX_CHANNELS 50
#define SAMPLEGRAPH_NAME_BYTES 256
#define XYGRAPH_MAX_CHANNELS 16
#define XYGRAPH_MAX_POINTS 8192 /* points per channel */

PANEL_BEGIN_DECLS

/* The addresses each class follows besides regAddr and safeAddr (the lists
 * of the widget address map; each kept beside its class's bound-address
 * test). */
struct HmiFollowedParam;
extern const struct HmiFollowedParam kSampleGraphFollowed[];
extern const struct HmiFollowedParam kXYGraphFollowed[];

PANEL_API int RegisterSampleGraphControl(void);
PANEL_API int SampleGraphControlCleanup(void);
PANEL_API SDL_LRESULT SampleGraphCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_API int RegisterXYGraphControl(void);
PANEL_API int XYGraphControlCleanup(void);
PANEL_API SDL_LRESULT XYGraphCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_END_DECLS
