// The widgets with a small protocol of their own: the selector
// ("projectmenu"), the QR/Aztec code ("qrcode"), the dynamic drawing canvas
// ("dynamicdraw"), the data group ("datagroup") and the media player front
// end ("mediaplayer").
#pragma once

#include "runtime/platform/panel_api.h"
#include "windowing/sdl_types.h"

#define HMI_PROJECTMENU_CLASS "projectmenu"
#define HMI_QRCODE_CLASS "qrcode"
#define HMI_DYNAMICDRAW_CLASS "dynamicdraw"
#define HMI_DATAGROUP_CLASS "datagroup"
#define HMI_MEDIAPLAYER_CLASS "mediaplayer"

/* Selector children and notification to the host. */
#define SELECTOR_ID_EDIT 1001
#define SELECTOR_ID_BUTTON 1002
#define SELECTOR_ID_LIST 1003
#define SELECTOR_NOTIFY_CHOSEN 9
#define SELECTOR_MAX_ITEMS 64
#define SELECTOR_ITEM_BYTES 256

/* QR code. */
#define QRCODE_MAX_TEXT 1024
#define QRCODE_DEFAULT_TEXT "https://www.debian.org/"
#define QRCODE_TOO_LONG_TEXT "content too long!"

/* Timers. */
#define DYNAMICDRAW_TIMER 1001
#define DYNAMICDRAW_PERIOD_MS 500
#define DATAGROUP_TIMER 1001
#define DATAGROUP_PERIOD_MS 500
#define DATAGROUP_MAX_CHANNELS 8
#define DATAGROUP_MAX_POINTS 4096
#define MEDIA_TIMER_STATUS 1001
#define MEDIA_STATUS_MS 3000
#define MEDIA_TIMER_START 1002
#define MEDIA_START_MS 1000

PANEL_BEGIN_DECLS

PANEL_API int RegisterHmiProjectMenuControl(void);
PANEL_API int HmiProjectMenuControlCleanup(void);
PANEL_API SDL_LRESULT HMIComboxCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_API int RegisterQrcodeControl(void);
PANEL_API int QrcodeControlCleanup(void);
PANEL_API SDL_LRESULT QrcodeCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
/* The code of text as an 8-bit surface (1 module, 0 transparent); owned by
 * the caller. Null on failure. */
PANEL_API struct SDL_Surface *MakeQrencodeSurface(const char *text, int pattern, int level, uint32_t argb);

PANEL_API int RegisterDynamicDrawControl(void);
PANEL_API int DynamicDrawControlCleanup(void);
PANEL_API SDL_LRESULT DynamicDrawCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_API int RegisterDataGroupControl(void);
PANEL_API int DataGroupControlCleanup(void);
PANEL_API SDL_LRESULT DataGroupCtrlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_API int RegisterHmiMediaPlayerControl(void);
PANEL_API int HmiMediaPlayerControlCleanup(void);
PANEL_API SDL_LRESULT HmiMediaPlayerControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_END_DECLS

/* Address parameters the classes follow (the widget address map). */
extern const struct HmiFollowedParam kProjectMenuFollowed[];
