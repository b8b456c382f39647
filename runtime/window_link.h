// The window-system calls libpanelcore makes (dialogs, the message hook,
// widget visibility). They bind at load time to whatever window system the
// host loaded; every one is weak so libpanelcore still loads without it, and
// the entry points that need it check WindowSystemPresent() first.
#pragma once

#include "windowing/sdl_window.h"

#pragma weak SDL_SendMessage
#pragma weak SDL_GetWindowByCtrlID
#pragma weak SDL_GetWndParent
#pragma weak SDL_SendVirtualKey
#pragma weak SDL_CreateDialog
#pragma weak SDL_CreateControl
#pragma weak SDL_DialogDoCheckModal
#pragma weak SDL_DestoryWindow
#pragma weak SDL_GetClientRect
#pragma weak SDL_ShowWindow
#pragma weak SDL_HideUnpaintWindow
#pragma weak SDL_InvalidateRect
#pragma weak SDL_GetWindowAdditionalData
#pragma weak SDL_DefaultMainProc
#pragma weak SDL_CheckHandleValidate

namespace panel {
// True when the window system is loaded in this process.
inline bool WindowSystemPresent() { return &SDL_SendMessage != nullptr && &SDL_CreateDialog != nullptr; }
}  // namespace panel
