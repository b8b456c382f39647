// The display widgets: static and register-chosen text ("hmitext",
// "multtext"), the clock ("hmiclock"), the date-time field editor
// ("datetime"), pictures ("picture"), PNG images ("hmisvg"), lines
// ("hmiline") and the pipe-flow art ("horiflow", "vertflow", "valveflow").
#pragma once

#include "runtime/platform/panel_api.h"
#include "windowing/sdl_types.h"

#define HMI_TEXT_CLASS "hmitext"
#define HMI_MULTTEXT_CLASS "multtext"
#define HMI_CLOCK_CLASS "hmiclock"
#define HMI_DATETIME_CLASS "datetime"
#define HMI_PICTURE_CLASS "picture"
#define HMI_SVG_CLASS "hmisvg"
#define HMI_LINE_CLASS "hmiline"
#define HMI_HORIFLOW_CLASS "horiflow"
#define HMI_VERTFLOW_CLASS "vertflow"
#define HMI_VALVEFLOW_CLASS "valveflow"

/* Window timers. */
#define TEXT_TIMER_BLINK 1000
#define CLOCK_TIMER_TICK 1005
#define CLOCK_TICK_MS 1000
#define DATETIME_TIMER_REPEAT 4112
#define DATETIME_REPEAT_MS 200
#define PICTURE_TIMER_FRAME 1001
#define PICTURE_TIMER_LOOP 1002
#define FLOW_TIMER_STEP 1001

/* Date-time editor child controls. */
#define DATETIME_ID_YEAR 1005
#define DATETIME_ID_MONTH 1006
#define DATETIME_ID_DAY 1007
#define DATETIME_ID_HOUR 1008
#define DATETIME_ID_MINUTE 1009
#define DATETIME_ID_SECOND 1010
#define DATETIME_ID_PLUS 1011
#define DATETIME_ID_MINUS 1012
/* Values below this are not a plausible date (about 1971). */
#define DATETIME_MIN_PLAUSIBLE 31507200
/* Function key that sets the real-time clock from the editor's register. */
#define DATETIME_KEY_SET_CLOCK 35

/* Built-in image bases of the pipes and valves. */
#define FLOW_PIPE_IMAGE_BASE 130
#define FLOW_VALVE_IMAGE_BASE 160
#define FLOW_MAX_COLORS 10

PANEL_BEGIN_DECLS

PANEL_API int RegisterHmiTextControl(void);
PANEL_API int HmiTextControlCleanup(void);
PANEL_API int RegisterMultTextControl(void);
PANEL_API int HmiMultTextControlCleanup(void);
PANEL_API SDL_LRESULT HmiTextControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API SDL_LRESULT HmiMultTextControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_API int RegisterHmiClockControl(void);
PANEL_API int HmiClockControlCleanup(void);
PANEL_API SDL_LRESULT HmiClockControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_API int RegisterHmiDateTimeControl(void);
PANEL_API int HmiDateTimeControlCleanup(void);
PANEL_API SDL_LRESULT HmiDateTimeControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_API int RegisterHmiPictureControl(void);
PANEL_API int HmiPictureControlCleanup(void);
PANEL_API SDL_LRESULT HmiPictureControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API int RegisterHmiSvgControl(void);
PANEL_API int HmiSvgControlCleanup(void);
PANEL_API SDL_LRESULT HmiSvgControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_API int RegisterHmiLineControl(void);
PANEL_API int HmiLineControlCleanup(void);
PANEL_API SDL_LRESULT HmiLineCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_API int RegisterArtFlowControl(void);
PANEL_API int ArtFlowControlCleanup(void);
PANEL_API SDL_LRESULT ArtFlowControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API int RegisterVertArtFlowControl(void);
PANEL_API int VertArtFlowControlCleanup(void);
PANEL_API SDL_LRESULT VertArtFlowControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API int RegisterValveArtFlowControl(void);
PANEL_API int ValveArtFlowControlCleanup(void);
PANEL_API SDL_LRESULT ValveArtFlowControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_END_DECLS

/* Address parameters the classes follow (the widget address map). */
extern const struct HmiFollowedParam kArtFlowFollowed[];
extern const struct HmiFollowedParam kDateTimeFollowed[];
