// Script objects of the export subsystem, installable in any Duktape
// context of the process: "Hmicsv" and "Hmixlsx" (alarm, recipe and sample
// history to a file on the USB stick) and "pdf" (reports).
//
// cx is a duk_context*; obj a Duktape heap pointer or null for the global
// object. Each returns the new object's heap pointer, or null.
#pragma once

#include "runtime/platform/panel_api.h"

#define EXPORT_CSV_MAX_COLUMNS 100
#define EXPORT_XLSX_MAX_COLUMNS 1000
#define EXPORT_ALARM_MAX_ROWS 10000
#define EXPORT_RECIPE_MAX_RECORDS 1000
#define EXPORT_CSV_SAMPLE_BATCH 10000
#define EXPORT_XLSX_SAMPLE_BATCH 1000
#define EXPORT_XLSX_TEMP_FOLDER "/usr/temp/"

PANEL_BEGIN_DECLS
PANEL_API void *js_InitCSVFileClass(void *cx, void *obj);
PANEL_API void *js_InitXlsxFileClass(void *cx, void *obj);
PANEL_API void *js_InitHarupdfClass(void *cx, void *obj);
PANEL_END_DECLS
