// SDL_draw: the small pixel library under the drawing primitives. Curved
// shapes are computed from signed distances and written with a coverage
// alpha; lines and boxes are written directly.
//
// Colours are pixel values in the target surface's format. Points outside
// the surface are ignored. Every entry point starts out bound to an
// initialiser that binds them all on first use (Draw_Init).
#pragma once

#include "windowing/sdl_types.h"

PANEL_BEGIN_DECLS

typedef void (*Draw_PixelFn)(SDL_Surface *s, int x, int y, Uint32 color);
typedef void (*Draw_LineFn)(SDL_Surface *s, int x1, int y1, int x2, int y2, Uint32 color, Uint32 style, int width);
typedef void (*Draw_HLineFn)(SDL_Surface *s, int x0, int y, int x1, Uint32 color, Uint32 style, int width);
typedef void (*Draw_VLineFn)(SDL_Surface *s, int x, int y0, int y1, Uint32 color, Uint32 style, int width);
typedef void (*Draw_RectFn)(SDL_Surface *s, int x, int y, int w, int h, Uint32 color);
typedef void (*Draw_CircleFn)(SDL_Surface *s, int x0, int y0, int r, int width, Uint32 color);
typedef void (*Draw_FillCircleFn)(SDL_Surface *s, int x0, int y0, int r, Uint32 color);
typedef void (*Draw_EllipseFn)(SDL_Surface *s, int x0, int y0, int xr, int yr, int width, Uint32 color);
typedef void (*Draw_FillEllipseFn)(SDL_Surface *s, int x0, int y0, int xr, int yr, Uint32 color);
typedef void (*Draw_RoundFn)(SDL_Surface *s, int x0, int y0, int w, int h, int corner, int width, Uint32 color);
typedef void (*Draw_FillRoundFn)(SDL_Surface *s, int x0, int y0, int w, int h, int corner, Uint32 color);
typedef void (*Draw_ArcFn)(SDL_Surface *s, int x0, int y0, int r, float as, float ac, int width, Uint32 color);
typedef void (*Draw_FillSectorFn)(SDL_Surface *s, int x0, int y0, int r1, int r2, float as, float ac, Uint32 color);
typedef void (*Draw_FillPloygonFn)(SDL_Surface *s, const SDL_Point *points, int num, Uint32 color);

PANEL_API extern Draw_PixelFn Draw_Pixel;
PANEL_API extern Draw_LineFn Draw_Line;
PANEL_API extern Draw_CircleFn Draw_Circle;
PANEL_API extern Draw_FillCircleFn Draw_FillCircle;
PANEL_API extern Draw_HLineFn Draw_HLine;
PANEL_API extern Draw_VLineFn Draw_VLine;
PANEL_API extern Draw_RectFn Draw_Rect;
PANEL_API extern Draw_EllipseFn Draw_Ellipse;
PANEL_API extern Draw_FillEllipseFn Draw_FillEllipse;
PANEL_API extern Draw_RoundFn Draw_Round;
PANEL_API extern Draw_FillRoundFn Draw_FillRound;
PANEL_API extern Draw_ArcFn Draw_Arc;
PANEL_API extern Draw_FillSectorFn Draw_FillSector;
PANEL_API extern Draw_FillPloygonFn Draw_FillPloygon;

/* Binds the entry points for the video surface's depth. 0 on success;
 * -2 without a video surface, -1 for an unsupported depth (the entry points
 * then stay unbound and draw nothing). Never ends the process. */
PANEL_API int Draw_Init(void);

PANEL_END_DECLS
