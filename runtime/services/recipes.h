// Recipe databases: typed records kept in memory and in one file per
// database, the current-record buffer seen as registers of device 255, the
// pseudo-items 1020-1023, the status registers 3X 8,300-8,303, copies to and
// from bound registers, and import/export through USB storage.
//
// Every function may be called from any thread: the databases are guarded
// by one lock, and no pointer into a record ever leaves it. Names returned
// by the getters stay valid until CleanHMIRecipe.
//
// Results: 0 or a count for success, -1 for failure, unless stated.
#pragma once

#include <stddef.h>

#include "runtime/platform/panel_api.h"

#define RECIPE_DB_MAX 64
#define RECIPE_ITEM_COUNT 1020 /* items 0-1019 of the current record */
#define RECIPE_ITEM_RECORDS 1020 /* read: record count */
#define RECIPE_ITEM_SELECT 1021  /* read: current record; write: select */
#define RECIPE_ITEM_RESULT 1022  /* read: last result */
#define RECIPE_ITEM_COMMAND 1023 /* write: 1 append, 2 overwrite, 3 delete, 4 clear */
#define RECIPE_RECORD_MAX 65535  /* record numbers are 16-bit in the file */
#define RECIPE_FILE_PATTERN "rdb%03d.dat"
#define RECIPE_HEADER_BYTES 4

enum RecipeCommand { RECIPE_CMD_APPEND = 1, RECIPE_CMD_OVERWRITE = 2, RECIPE_CMD_DELETE = 3, RECIPE_CMD_CLEAR = 4 };
enum RecipeResult { RECIPE_DONE = 10, RECIPE_FAILED = 11, RECIPE_NOT_A_COMMAND = 12 };

/* Local status registers (3X). */
#define SYSREG_RECIPE_DB 8300
#define SYSREG_RECIPE_RECORD 8301
#define SYSREG_RECIPE_COMMAND 8302
#define SYSREG_RECIPE_COUNT 8303

PANEL_BEGIN_DECLS
/* 0 loaded or already loaded; -1 no usable definition file. */
PANEL_API int InitHMIRecipe(void);
PANEL_API int CleanHMIRecipe(void);
/* The register interface of 3X 8,300-8,303; one work cycle. */
PANEL_API int HMIRecipePeriodLoop(void);

/* Reads / writes the database file (0, or -1). */
PANEL_API int InitRecipeDBRecordData(int db);
PANEL_API int SaveRecipeDBRecordData(int db);

PANEL_API int GetRecipeDBNum(void);
PANEL_API int GetRecipeDBItemNum(int db);
PANEL_API const char *GetRecipeDBName(int db);
PANEL_API const char *GetRecipeDBItemName(int db, int item);
PANEL_API int GetRecipeDBRecordNumber(int db);

/* Register store entry points for device 255. Pseudo-items read as a 16-bit
 * value and return 2 (the bytes stored), so record 0 reads as a value. */
PANEL_API int GetRecipeDBItemData(int db, int item, void *buf, int len);
PANEL_API int SetRecipeDBItemData(int db, int item, const void *buf, int len);
PANEL_API int GetRecipeDBItemSize(int db, int item);
PANEL_API int GetRecipeDBItemDataType(int db, int item);

/* rec, or -1. Loads the record into the buffer; the file is not rewritten. */
PANEL_API int SetRecipeDBCurrentRecord(int db, int rec);
/* Formats item `item` of stored record `rec`; snprintf's result or -1. */
PANEL_API int GetRecipeDBItemPrintData(int db, int rec, int item, const char *fmt, char *dst, size_t n);
/* Record count once after a change of the current database, else -1. */
PANEL_API int CheckRecipeDbChanged(int db);

/* Copies record rec to the bound registers (0; -1 no such database). */
PANEL_API int RecipeSetValueToBind(int db, int rec);
/* Stores the bound registers into record rec and saves (0; -1 no such
 * database, record out of range or the file could not be written). */
PANEL_API int RecipeUpdateFromBind(int db, int rec);

/* 0; -1 no USB stick; -2 no such database, no records, file unreadable or
 * the copy could not be written. */
PANEL_API int ExportRdbData(int db);
/* 0; -1 no USB stick or source unreadable; -2 database number out of range,
 * layout mismatch or the file could not be written; -3 database not defined
 * or without a record buffer. */
PANEL_API int ImportRdbData(int db);
PANEL_END_DECLS
