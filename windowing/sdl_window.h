// The public API of the window system: window classes, the window tree,
// visibility and geometry, invalidation, focus, modal dialogs and the default
// procedures. Chief header: it pulls in the queue, region and screen APIs.
//
// Every call that takes a window from a caller validates the handle first;
// invalid handles change nothing.
#pragma once

#include "windowing/sdl_types.h"
#include "windowing/sdl_msgqueue.h"
#include "windowing/sdl_region.h"
#include "windowing/sdl_screen.h"
#include "windowing/sdl_dc.h"
#include "windowing/sdl_draw.h"

PANEL_BEGIN_DECLS

/* Handle validity. */
PANEL_API BOOL SDL_CheckHandleValidate(HSDLWND handle);
PANEL_API void SDL_SetHandleValidate(HSDLWND handle);

/* Classes. */
PANEL_API int SDL_RegisterWindowClass(const SDLWNDCLASS *cls);
// The name is matched against SDLWNDCLASS::spClassName, a case-sensitive key, so it must be
// spelled exactly as registered.
PANEL_API int SDL_UnRegisterWindow(const char *name);

/* Creation: the new handle, or 0. */
PANEL_API HSDLWND SDL_CreateMainWindow(const char *title, SDLWNDPROC proc, DWORD wndstyle, int layer,
                                       const SDL_Rect *rect, void *extra);
// The layer field selects one of the SDL_LAYER_COUNT (4) layers, 0 to 3. The caption is copied, so
// the caller's string may be released once this returns. An hfont of 0 gives the window the
// default font.
PANEL_API HSDLWND SDL_CreateMainWindowEx(const MAINWINCREATE *create);
// Takes the same parameters as SDL_CreateMainWindow.
PANEL_API HSDLWND SDL_CreateDialog(const char *title, SDLWNDPROC proc, DWORD wndstyle, int layer,
                                   const SDL_Rect *rect, void *extra);
// Creates a child of parent. The built-in scroll bar children already use ids SDL_IDC_HSCROLL and
// SDL_IDC_VSCROLL, so ctrlid values should stay clear of them when lookups by id must be unique.
PANEL_API HSDLWND SDL_CreateControl(const char *classname, const char *caption, DWORD dwStyle, DWORD dwExStyle,
                                    HSDLWND parent, int ctrlid, const SDL_Rect *rect, void *extra);
// Has the same parameters as SDL_CreateControl, except that the window is given by host instead of
// parent.
PANEL_API HSDLWND SDL_CreateCtrlWindow(const char *classname, const char *caption, DWORD dwStyle,
                                       DWORD dwExStyle, HSDLWND host, int ctrlid, const SDL_Rect *rect,
                                       void *extra);
PANEL_API HSDLWND SDL_CreateProcWindow(const char *title, SDLWNDPROC proc, DWORD dwStyle, DWORD dwExStyle,
                                       HSDLWND host, const SDL_Rect *rect, void *extra);

/* Destruction. */
PANEL_API int SDL_CloseWindow(HSDLWND hwnd);
PANEL_API int SDL_DestoryWindow(HSDLWND hwnd);
// Windows closed but not yet freed go on the list declared below. The list keeps its tail as well
// as its head, so a window can be appended without walking the chain.
PANEL_API void AddDestoryWindow(HSDLWND win);
/* Windows closed but not yet freed, chained through nextsibling. */
PANEL_API extern struct Inner_Window *gDestoryWindowListHead;
PANEL_API extern struct Inner_Window *gDestoryWindowListTail;
PANEL_API void CheckDestoryList(void);

/* Visibility and geometry. */
PANEL_API int SDL_ShowWindow(HSDLWND hwnd, int mshow);
// Geometry calls that take SDL_Rect use x, y, w and h. The ones below that take SDL_RECT use
// inclusive edges: a window at x 10 with w 20 has left 10 and right 29.
PANEL_API int SDL_HideUnpaintWindow(HSDLWND hwnd);
PANEL_API int SDL_MoveWindow(HSDLWND hwnd, int x, int y, int w, int h);
// The name is spelled as declared; callers must use it as it stands.
PANEL_API int SDL_ScorllWindow(HSDLWND hwnd, int dx, int dy);
PANEL_API int SDL_SetWindowOrder(HSDLWND hwnd, int zorder);
PANEL_API int SDL_GetWindowRect(HSDLWND hwnd, SDL_Rect *rect);
PANEL_API int SDL_GetWindowtRect(HSDLWND hwnd, SDL_Rect *rect);
PANEL_API int SDL_GetClientRect(HSDLWND hwnd, SDL_Rect *rect);
PANEL_API int SDL_GetFrameRect(HSDLWND hwnd, SDL_Rect *rect);
PANEL_API int SDL_SubClientRect(HSDLWND hwnd, SDL_Rect *rect);
// Converts the coordinates in place through the two pointers. SDL_WindowToScreen works the other
// way round.
PANEL_API int SDL_ScreenToWindow(HSDLWND hwnd, int *x, int *y);
PANEL_API int SDL_WindowToScreen(HSDLWND hwnd, int *x, int *y);
// SDL_Point is the struct from sdl_types.h, since SDL 1.2 has no point type of its own.
PANEL_API int SDL_DP2LP(HSDLWND hwnd, SDL_Point *pt);
PANEL_API int SDL_LP2DP(HSDLWND hwnd, SDL_Point *pt);
PANEL_API int GetWindowScreenRect(HSDLWND hwnd, SDL_RECT *rc);
PANEL_API int GetWindowMainRect(HSDLWND hwnd, SDL_RECT *rc);
PANEL_API int GetWindowVisualRect(HSDLWND hwnd, SDL_RECT *rc);
PANEL_API HSDLWND SDL_GetMainWindow(HSDLWND hwnd);
// The margin is reported as an inclusive SDL_RECT, not as an SDL_Rect.
PANEL_API int SDL_GetRemspaceInMainWindow(HSDLWND host, SDL_RECT *margin);
PANEL_API int SDL_GetWndVisible(HSDLWND wnd);
PANEL_API HSDLWND SDL_GetWndParent(HSDLWND wnd);


/* Attributes. */
PANEL_API SDL_Color SDL_SetWindowBKColor(HSDLWND hwnd, SDL_Color c);
PANEL_API SDL_Color SDL_SetWindowFGColor(HSDLWND hwnd, SDL_Color c);
PANEL_API SDL_Color SDL_GetWindowBKColor(HSDLWND hwnd);
PANEL_API SDL_Color SDL_GetWindowFGColor(HSDLWND hwnd);
PANEL_API HSDLFONT SDL_GetWindowFont(HSDLWND hwnd);
PANEL_API int SDL_SetWindowFont(HSDLWND hwnd, HSDLFONT font);
PANEL_API int SDL_SetWindowCaption(HSDLWND hwnd, const char *caption);
PANEL_API const char *SDL_GetWindowCaption(HSDLWND hwnd);
PANEL_API int SDL_SetWindowText(HSDLWND hwnd, const char *str);
// Returns SDL_LRESULT rather than a char pointer because SDL_MSG_GETTEXT answers with an address,
// and the result type is pointer-sized.
PANEL_API SDL_LRESULT SDL_GetWindowText(HSDLWND hwnd);
// Of wndstyle, the low 16 bits belong to the control classes, and the SDL_WS_* bits sit above
// them. A mask therefore chooses which of the two groups a call may change.
PANEL_API int SDL_SetWindowStyle(HSDLWND wnd, DWORD mask, DWORD style);
PANEL_API DWORD SDL_GetWindowStyle(HSDLWND wnd);
PANEL_API DWORD SDL_GetWindowStyle2(HSDLWND wnd);
PANEL_API DWORD SDL_IncludeWindowStyle(HSDLWND wnd, DWORD bits);
PANEL_API DWORD SDL_ExcludeWindowStyle(HSDLWND wnd, DWORD bits);
PANEL_API void *SDL_SetWindowAdditionalData(HSDLWND hwnd, void *data);
PANEL_API void *SDL_GetWindowAdditionalData(HSDLWND hwnd);
PANEL_API void *SDL_SetWindowAdditionalData2(HSDLWND hwnd, void *data);
PANEL_API void *SDL_GetWindowAdditionalData2(HSDLWND hwnd);
PANEL_API int SDL_GetDlgCtrlID(HSDLWND hwnd);
PANEL_API HSDLWND SDL_GetWindowByCtrlID(HSDLWND parent, int id);
PANEL_API int SDL_SetHostWindow(HSDLWND hwnd, HSDLWND host);
PANEL_API void SDL_WindowInit(void);

/* Invalidation. rect in window coordinates, NULL = the whole window. */
PANEL_API int SDL_InvalidateRect(HSDLWND hwnd, const SDL_Rect *rect, BOOL berase);

/* Notification and focus. */
PANEL_API int SDL_NotifyParent(HSDLWND wnd, int id, int code);
// Same as SDL_NotifyParent, with an extra data pointer for the parent.
PANEL_API int SDL_NotifyParentEx(HSDLWND wnd, int id, int code, void *data);
PANEL_API int SDL_SetFocus(HSDLWND hwnd);
PANEL_API HSDLWND SDL_GetFocus(void);
// The callback receives each candidate window together with its control id.
typedef int (*SDL_EXCLUDE_FUNC)(HSDLWND wnd, int ctrlid);
PANEL_API int SDL_ExcludeOtherSameControls(HSDLWND hWnd, DWORD typemask, SDL_EXCLUDE_FUNC func);
PANEL_API int SDL_ExcludeOtherSameControlsByID(HSDLWND hWnd, DWORD typemask, SDL_EXCLUDE_FUNC func);

/* Modal dialogs. */
typedef int (*SDL_MODAL_CHECK_FUNC)(HSDLWND hwnd);
PANEL_API int SDL_DialogDoModal(HSDLWND hwnd);
// SDL_DialogDoModal without a check callback. This variant also takes funccheck, which has the
// SDL_MODAL_CHECK_FUNC type declared above.
PANEL_API int SDL_DialogDoCheckModal(HSDLWND hwnd, SDL_MODAL_CHECK_FUNC funccheck);
PANEL_API int SDL_EndDialog(HSDLWND hwnd, int type);

/* Default procedures. */
PANEL_API SDL_LRESULT SDL_DefaultMainProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
// Each default procedure has the SDLWNDPROC signature, so it can be passed wherever a window
// procedure is expected.
PANEL_API SDL_LRESULT SDL_DefaultControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API SDL_LRESULT SDL_DefaultDesktopProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);

PANEL_END_DECLS
