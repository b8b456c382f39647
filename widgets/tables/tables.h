// The table widgets: a fixed grid ("table") whose cells the page fills
// with other widgets, and the database table editor ("customtable") that
// shows, edits, inserts and deletes rows of an operation-database table.
#pragma once

#include "runtime/platform/panel_api.h"
#include "windowing/sdl_types.h"

#define HMI_GRIDTABLE_CLASS "table"
#define HMI_TABLEEDITOR_CLASS "customtable"

/* Child windows of the editor. */
#define TABLEEDITOR_EDIT_ID 2000
#define TABLEEDITOR_LIST_ID 2010
#define TABLEEDITOR_MAX_COLUMNS 64

/* Commands written to the editor's register (or sent as key-up). */
enum TableEditorCommand {
  TABLE_CMD_INSERT = 1,
  TABLE_CMD_DELETE = 2,
  TABLE_CMD_PAGE_UP = 4,
  TABLE_CMD_PAGE_DOWN = 5,
  TABLE_CMD_LEFT = 6,
  TABLE_CMD_RIGHT = 7,
  TABLE_CMD_FILL = 8
};

PANEL_BEGIN_DECLS

PANEL_API int RegisterGridTableControl(void);
PANEL_API int GridTableControlCleanup(void);
PANEL_API SDL_LRESULT GridTableControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
/* Rows of rowHeight that fit in height (the rest are not drawn). */
PANEL_API int CalculateValidRow(int rows, int rowHeight, int height);

PANEL_API int RegisterTableEditorControl(void);
PANEL_API int TableEditorControlCleanup(void);
PANEL_API SDL_LRESULT TableEditorControlProc(HSDLWND hwnd, int msgid, SDL_WPARAM wp, SDL_LPARAM lp);
/* The editor's scroll state, for inspection: vertical and horizontal
 * offsets in pixels, row count, selected data row (-1 none). 0, or -1 for
 * a window that is not an editor. */
PANEL_API int TableEditorState(HSDLWND hwnd, int *vOffset, int *hOffset, int *rows, int *selected);

PANEL_END_DECLS
