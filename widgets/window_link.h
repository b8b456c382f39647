// The window-system calls of the widget library. They bind at load time to
// the window system the host loaded (no library names another as needed);
// each is weak, so programs that link the widget library without using the
// window system, such as the conversion and parameter tests, still link and load.
#pragma once

#include "windowing/sdl_dc.h"
#include "windowing/sdl_font.h"
#include "windowing/sdl_msgqueue.h"
#include "windowing/sdl_window.h"

#pragma weak gSdlSystemColor
#pragma weak SDL_GetSystemCursor
#pragma weak SDL_RegisterWindowClass
#pragma weak SDL_UnRegisterWindow
#pragma weak SDL_SetMessageHook
#pragma weak SDL_GetWindowAdditionalData
#pragma weak SDL_SetWindowAdditionalData2
#pragma weak SDL_GetWindowAdditionalData2
#pragma weak SDL_DefaultControlProc
#pragma weak SDL_BeginPaint
#pragma weak SDL_EndPaint
#pragma weak SDL_InvalidateRect
#pragma weak SDL_GetClientRect
#pragma weak SDL_GetWindowFont
#pragma weak SDL_CreateFont
#pragma weak SDL_DeleteFont
#pragma weak SDL_CreateTextBuffer
#pragma weak SDL_CreateTextBufferExt
#pragma weak SDL_SetBKMode
#pragma weak SDL_SetBrushColor
#pragma weak SDL_MapARGBPixelColor
#pragma weak SDL_FillRectEx
#pragma weak SDL_CreateControl
#pragma weak SDL_SendMessage
#pragma weak SDL_ShowWindow

namespace panel {
// True when the window system is loaded in this process.
inline bool WidgetWindowSystemPresent() {
  return &SDL_RegisterWindowClass != nullptr && &SDL_DefaultControlProc != nullptr && &gSdlSystemColor != nullptr;
}
}  // namespace panel
