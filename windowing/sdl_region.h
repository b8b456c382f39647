// Rectangle and region arithmetic, the four layers of main windows and the
// list of top-level (topmost) windows above them.
//
// SDL_RECT is inclusive on all sides; SDL's SDL_Rect (x, y, w, h) appears
// where callers pass positions and sizes.
#pragma once

#include "windowing/sdl_types.h"

PANEL_BEGIN_DECLS

#define SDL_LAYER_COUNT 4
#define SDL_ZWINDOW_SLOTS 20
#define SDL_ZWINDOW_MAX 19

/* Rectangle helpers. */
PANEL_API BOOL SDL_IsRECTEmpty(const SDL_RECT *rc);
PANEL_API void SDL_OffsetRECT(SDL_RECT *rc, int dx, int dy);
PANEL_API void SDL_InflateRect(SDL_Rect *rc, int dx, int dy);
PANEL_API BOOL SDL_EqualRectEx(const SDL_RECT *a, const SDL_RECT *b);
PANEL_API void SDL_NormalizeRectEx(SDL_RECT *rc);
PANEL_API BOOL SDL_IsCoveredEx(const SDL_RECT *a, const SDL_RECT *b);
PANEL_API BOOL SDL_IntersectRECT(SDL_RECT *dst, const SDL_RECT *a, const SDL_RECT *b);
PANEL_API BOOL SDL_IntersectRECT2(SDL_RECT *a, const SDL_RECT *b);
PANEL_API BOOL SDL_DoesIntersectEx(const SDL_RECT *a, const SDL_RECT *b);
PANEL_API BOOL SDL_DoesIntersectEx2(const SDL_RECT *a, const SDL_Rect *b);
PANEL_API void SDL_GetBoundRect(SDL_RECT *dst, const SDL_RECT *a, const SDL_RECT *b);
PANEL_API BOOL SDL_PtInRect(const SDL_Rect *rc, int x, int y);
PANEL_API int SDL_SubtractRectEx(SDL_RECT out[4], const SDL_RECT *a, const SDL_RECT *b);
PANEL_API int SDL_SubtractRect(SDL_RECT *a, const SDL_RECT *b);

/* Regions. */
PANEL_API int SDL_AddClipRect(CLIPRGN *rgn, SDL_RECT *rect);
PANEL_API void SDL_EmptyClipRect(INVRGN *rgn);
PANEL_API void SDL_LimitClipRect(CLIPRGN *rgn, const SDL_RECT *rect);
PANEL_API int SDL_IntersectClipRect(const CLIPRGN *rgn, const SDL_RECT *src, SDL_RECT *out, int num);
PANEL_API int SDL_DecClipRegion(PINVRGN dst, const SDL_RECT *src, PINVRGN cover);
PANEL_API int SDL_ClipCompare(const INVRGN *a, const INVRGN *b);

/* Layers of main windows (windows passed as HSDLWND of main windows). */
PANEL_API extern HSDLWND gLayerMainWindowArray[SDL_LAYER_COUNT];
PANEL_API void InitLayerArray(void);
PANEL_API int InertLayerMainWindow(int layer, HSDLWND win);
PANEL_API int RemoveLayerMainWindow(int layer, HSDLWND win);
PANEL_API void RecalcMainWindowRegion(void);
PANEL_API void InvalidateMainWindow(const SDL_Rect *rect, int layer);
PANEL_API HSDLWND CheckPtInLayer(int x, int y);
PANEL_API HSDLWND CheckLayerInvalidate(void);

/* Top-level (topmost) windows. */
PANEL_API extern HSDLWND gZWindowArray[SDL_ZWINDOW_SLOTS];
PANEL_API extern int gZWindowNum;
PANEL_API extern INVRGN gZWindowRegion;
PANEL_API void InitZOrder(void);
PANEL_API int InsertZWindow(HSDLWND win);
PANEL_API int RemoveZWindow(HSDLWND win);
PANEL_API int AdjustZWindowFirst(HSDLWND win);
PANEL_API PINVRGN refreshZWindowRegion(void);
PANEL_API void InvalidateZOrderWindow(const SDL_Rect *rect);
PANEL_API void MoveZorderWindow(HSDLWND win);
PANEL_API HSDLWND CheckPtInZOrder(int x, int y);
PANEL_API HSDLWND CheckZOrderInvalidate(void);

PANEL_END_DECLS
