// The gauges and charts: pointer meter ("watchhand"), scale
// ("dynamicscale"), bar or ring gauge ("barchart"), pie chart ("piechart")
// and alarm bar ("alarmbar"). Display-only: none of them writes registers.
#pragma once

#include "runtime/platform/panel_api.h"
#include "windowing/sdl_types.h"

#define HMI_WATCHHAND_CLASS "watchhand"
#define HMI_DYNAMICSCALE_CLASS "dynamicscale"
#define HMI_BARCHART_CLASS "barchart"
#define HMI_PIECHART_CLASS "piechart"
#define HMI_ALARMBAR_CLASS "alarmbar"

/* Window timers. */
#define PIECHART_TIMER_POLL 1009
#define PIECHART_POLL_MS 800
#define ALARMBAR_TIMER_SCROLL 1001
#define ALARMBAR_TIMER_REFRESH 1002
#define ALARMBAR_REFRESH_MS 1000
#define ALARMBAR_WINDOW 255 /* alarms the bar's filter holds */

PANEL_BEGIN_DECLS

/* The addresses each class follows besides regAddr and safeAddr (the lists
 * of the widget address map; each kept beside its class's bound-address
 * test). */
struct HmiFollowedParam;
extern const struct HmiFollowedParam kWatchHandFollowed[];
extern const struct HmiFollowedParam kDynamicScaleFollowed[];
extern const struct HmiFollowedParam kBarChartFollowed[];
extern const struct HmiFollowedParam kPiechartFollowed[];
extern const struct HmiFollowedParam kAlarmBarFollowed[];

PANEL_API int RegisterWatchHandControl(void);
PANEL_API int WatchhandControlCleanup(void);
PANEL_API SDL_LRESULT WatchHandCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_API int RegisterDynamicScaleControl(void);
PANEL_API int DynamicScaleControlCleanup(void);
PANEL_API SDL_LRESULT DynamicScaleCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_API int RegisterBarChartControl(void);
PANEL_API int BarChartControlCleanup(void);
PANEL_API SDL_LRESULT BarChartCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_API int RegisterPiechartControl(void);
PANEL_API int PiechartControlCleanup(void);
PANEL_API SDL_LRESULT PiechartCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_API int RegisterAlarmBarControl(void);
PANEL_API int AlarmBarControlCleanup(void);
PANEL_API SDL_LRESULT AlarmBarControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_END_DECLS
