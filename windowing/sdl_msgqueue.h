// The desktop message queue and the event loop: posting, sending and
// notifying, window timers, input state (capture, focus, input-method and
// status-bar windows) and the loop SDL_GetMessage / SDL_TranslateMessage /
// SDL_DisptachMessage.
//
// Threads other than the GUI thread may call only SDL_PostMessage,
// SDL_FastPostMessage, SDL_SendNotifyMessage, SDL_SetWinTimer and
// SDL_RemoveWinTimer. Everything else belongs to the GUI thread.
#pragma once

#include "windowing/sdl_types.h"

PANEL_BEGIN_DECLS

/* Process-wide state other libraries read. */
PANEL_API extern HSDLMSGQUEUE gmsgqueue;
PANEL_API extern HSDLWND gh_ImeInputWindow;
PANEL_API extern HSDLWND gh_StatusBarWindow;
PANEL_API extern HSDLWND gh_prevOpWindow;
PANEL_API extern SDL_MESSAGE_HOOK_FUNC gh_MessageHook;
PANEL_API extern const unsigned char ShiftCapsMap[128];

/* Queue life cycle. */
PANEL_API HSDLMSGQUEUE CreateSDLMsgQueue(int maxmsg, SDL_MSGQUEUE_DESTORYFUNC df);
PANEL_API int InitSDLDesktopMsgqueue(int maxmsg, SDL_MSGQUEUE_DESTORYFUNC df, int x, int y, int w, int h);
PANEL_API void ReleaseSDLMsgQueue(HSDLMSGQUEUE q);
PANEL_API void CloseSDLMsgQueue(HSDLMSGQUEUE q);
PANEL_API void CloseDesktopMsgQueue(void);
PANEL_API int SDL_PickoutNotifyMessagge(HSDLWND hwnd);
PANEL_API HSDLMSGQUEUE SDL_GetDesktopMsgqueue(void);
/* The desktop pseudo-window embedded in the queue (never a valid HSDLWND). */
PANEL_API struct Inner_MainWindow *GetSDLDesktop(void);
PANEL_API void SDL_LockDesktop(void);
PANEL_API void SDL_UnlockDesktop(void);

/* Sending. */
PANEL_API SDL_LRESULT SDL_SendMessage(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API int SDL_PostMessage(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API int SDL_FastPostMessage(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API int SDL_SendNotifyMessage(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
PANEL_API int SDL_PostQuitMessage(HSDLWND hwnd);
PANEL_API int SDL_PeekMessage(HSDLWND hwnd, SDL_MSG *msg);

/* Receiving. GetMessage: 1 message ready, 0 end the loop, -1 nothing ready. */
PANEL_API int SDL_GetMessage(HSDLWND hwnd, SDL_MSG *msg);
PANEL_API int SDL_GetOwnerMessage(HSDLWND hwnd, SDL_MSG *msg);
PANEL_API int SDL_TranslateMessage(SDL_MSG *msg);
PANEL_API int SDL_DisptachMessage(SDL_MSG *msg);

/* Input state. */
PANEL_API int SDL_SetCapture(HSDLWND hwnd);
PANEL_API HSDLWND SDL_GetCapture(void);
PANEL_API int SDL_ReleaseCapture(HSDLWND hwnd);
PANEL_API int SDL_SetActiveWindow(HSDLWND hwnd);
PANEL_API void SDL_GetMousePosition(int *mx, int *my);
PANEL_API int SDL_SetMessageHook(SDL_MESSAGE_HOOK_FUNC hook);
PANEL_API HSDLWND SDL_RegisterStatusBar(HSDLWND bar);
PANEL_API HSDLWND SDL_RegisterIMEWindow(HSDLWND ime);
PANEL_API void SDL_UnRegisterIMEWindow(HSDLWND ime);
PANEL_API int SDL_SetIMETargetWindow(HSDLWND target);
PANEL_API int SDL_SendKeyMessage(int msgid, unsigned key, unsigned state);
PANEL_API int SDL_SendVirtualKey(HSDLWND hwnd, int key, unsigned long state);

/* One-shot window timers (times from the monotonic clock seam). */
PANEL_API int SDL_SetWinTimer(HSDLWND hwnd, int timerid, int interval);
PANEL_API int SDL_RemoveWinTimer(HSDLWND hwnd, int timerid);
PANEL_API int SDL_RemoveWinTimer_(HSDLWND hwnd, int timerid);

PANEL_END_DECLS
