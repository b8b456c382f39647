// The screen: video start-up and shut-down, the off-screen drawing surface
// every window paints on, and its transfer to the video surface.
#pragma once

#include "windowing/sdl_types.h"

PANEL_BEGIN_DECLS

PANEL_API extern int gScreenRotate;
PANEL_API extern int gDefaultFontSize;

/* 0 on success, 2 when SDL does not start, -1 without video. */
PANEL_API int SDL_InitDC(void);
PANEL_API void SDL_UnInitDC(void);
PANEL_API int SDL_GetScreenInfo(int *w, int *h, int *bpp);
PANEL_API SDL_Surface *SDL_GetScreenSurface(void);
PANEL_API int SDL_GetDefaultFontSize(void);
PANEL_API int SDL_SetDefaultFontSize(int size);
PANEL_API void SDL_SwapDC(HSDLDC hdc);
PANEL_API void SDL_SwapDCEx(SDL_Surface *sur);
// The paint pass transfers only what paint and window DCs changed on the
// drawing surface. Code that changes it otherwise (a caret, a direct blit)
// reports the area here (drawing-surface coordinates; null: all of it) so
// the next transfer shows it. SDL_SwapDC itself always copies everything.
PANEL_API void SDL_AddScreenUpdate(const SDL_Rect *rc);
PANEL_API int SDL_ToggleFullScreen(void);
PANEL_API SDL_Surface *SDL_ConvertScreenFormat(SDL_Surface *sur);

/* Private surfaces of windows with SDL_WS_PRIVATESURFACE. */
PANEL_API SDL_Surface *SDL_CreatePrivateSurface(HSDLWND hwnd);
PANEL_API SDL_Surface *SDL_GetPrivateSurface(HSDLWND hwnd);
PANEL_API int SDL_DeletePrivateSurface(HSDLWND hwnd);

PANEL_END_DECLS
