// The "Hmicsv" and "Hmixlsx" script objects: a script creates a file on the
// USB stick, sets up the columns and sorting, runs exports into it and
// closes it. Both objects share the methods; only the sheet writer and a few
// limits differ.
//
// Owns one open export file per object (closed when replaced, on Close and
// when the object is collected). File names stay inside the stick's folder;
// every write and the close are checked and reported to the script.
#include <duktape.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>

#include "runtime/export/export_api.h"
#include "runtime/export/export_sources.h"
#include "runtime/export/export_text.h"
#include "runtime/export/script_args.h"
#include "runtime/export/sheet_writer.h"
#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"

namespace {

using namespace panel::exporting;

struct ExportObject {
  bool xlsx = false;
  std::unique_ptr<SheetWriter> writer;
  ExportSettings settings;
};

struct CsvObject : ExportObject {};
struct XlsxObject : ExportObject {
  XlsxObject() { xlsx = true; }
};

ExportObject *Self(duk_context *ctx) {
  // Both kinds keep an ExportObject-derived record under the same key.
  return PrivateOf<ExportObject>(ctx);
}

// The USB stick's folder under PANEL_ROOT, or empty when none is mounted.
std::string UsbFolder() {
  char folder[512] = "";
  if (getUdiskPath(folder, sizeof folder) != 0 || !folder[0]) return "";
  return panel::RootedPath(folder);
}

// Create(name): CSV 1 made / 0 failed / -1 no stick; XLSX undefined made.
duk_ret_t JsCreate(duk_context *ctx) {
  ExportObject *o = Self(ctx);
  if (!o) return PushInt(ctx, 0);
  o->writer.reset();  // an earlier file is finished, not leaked
  o->settings = ExportSettings{};
  std::string name;
  if (!TextArg(ctx, 0, &name)) return PushInt(ctx, 0);
  std::string folder = UsbFolder();
  if (folder.empty()) return PushInt(ctx, -1);
  std::string path = PathInFolder(folder, name);
  struct stat st;
  // A link or a device under that name could lead out of the stick.
  if (path.empty() || (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))) return PushInt(ctx, 0);
  if (o->xlsx) {
    std::string tmp = panel::RootedPath(EXPORT_XLSX_TEMP_FOLDER);
    if (stat(tmp.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) tmp.clear();
    o->writer = OpenXlsx(path, tmp);
    if (!o->writer) return PushInt(ctx, 0);
    return 0;
  }
  o->writer = OpenCsv(path);
  return PushInt(ctx, o->writer ? 1 : 0);
}

// Setup(count, list, limit, sortColumn, sortMode): 0 refused, else undefined.
duk_ret_t JsSetup(duk_context *ctx) {
  ExportObject *o = Self(ctx);
  if (!o) return PushInt(ctx, 0);
  std::string list;
  int count = IntArg(ctx, 0);
  if (count < 1 || !TextArg(ctx, 1, &list)) return PushInt(ctx, 0);
  size_t maxColumns = o->xlsx ? EXPORT_XLSX_MAX_COLUMNS : EXPORT_CSV_MAX_COLUMNS;
  if (!ApplySetup(count, list, IntArg(ctx, 2), IntArg(ctx, 3), IntArg(ctx, 4), maxColumns, &o->settings))
    return PushInt(ctx, 0);
  return 0;
}

// Rows go to the object's file; a failed write ends the export with 0.
RowSink SinkOf(ExportObject *o) {
  return [o](const std::vector<std::string> &cells) { return o->writer->Row(cells); };
}

// AlarmExport(low, high, mode, from, to): 1 written, 0 no file or a write failed.
duk_ret_t JsAlarmExport(duk_context *ctx) {
  ExportObject *o = Self(ctx);
  if (!o || !o->writer || o->writer->failed()) return PushInt(ctx, 0);
  AlarmQuery q;
  q.low = IntArg(ctx, 0);
  q.high = IntArg(ctx, 1);
  q.mode = IntArg(ctx, 2);
  q.from = TimeArg(ctx, 3);
  q.to = TimeArg(ctx, 4);
  return PushInt(ctx, ExportAlarms(o->settings, q, EXPORT_ALARM_MAX_ROWS, SinkOf(o)) ? 1 : 0);
}

// RecipeExport(formats, db): 1 written, 0 no file, no format text or a write failed.
duk_ret_t JsRecipeExport(duk_context *ctx) {
  ExportObject *o = Self(ctx);
  std::string formats;
  if (!o || !o->writer || o->writer->failed() || !TextArg(ctx, 0, &formats)) return PushInt(ctx, 0);
  return PushInt(ctx,
                 ExportRecipes(o->settings, formats, IntArg(ctx, 1), EXPORT_RECIPE_MAX_RECORDS, SinkOf(o)) ? 1 : 0);
}

// SampleExport(formats, from, to, keyChannel, keyValue): 1 written, else 0.
duk_ret_t JsSampleExport(duk_context *ctx) {
  ExportObject *o = Self(ctx);
  std::string formats;
  if (!o || !o->writer || o->writer->failed() || !TextArg(ctx, 0, &formats)) return PushInt(ctx, 0);
  SampleQuery q;
  q.from = TimeArg(ctx, 1);
  q.to = TimeArg(ctx, 2);
  q.keyChannel = IntArg(ctx, 3);
  double key = 0;
  NumArg(ctx, 4, &key);
  q.keyValue = key;
  SampleLayout layout = MakeSampleLayout(o->settings.columns, formats);
  if (o->xlsx) o->writer->SkipRow();  // the sample sheet's header sits in row 1
  bool ok = ExportSamples(o->settings, layout, q, o->xlsx ? EXPORT_XLSX_SAMPLE_BATCH : EXPORT_CSV_SAMPLE_BATCH,
                          true, SinkOf(o));
  return PushInt(ctx, ok ? 1 : 0);
}

// Close(): 1 when every write and the close succeeded and the file exists.
duk_ret_t JsClose(duk_context *ctx) {
  ExportObject *o = Self(ctx);
  if (!o || !o->writer) return PushInt(ctx, 0);
  bool ok = o->writer->Close();
  o->writer.reset();
  return PushInt(ctx, ok ? 1 : 0);
}

const duk_function_list_entry kExportMethods[] = {
    {"Create", JsCreate, 1},
    {"Setup", JsSetup, 5},
    {"AlarmExport", JsAlarmExport, 5},
    {"RecipeExport", JsRecipeExport, 2},
    {"SampleExport", JsSampleExport, 5},
    {"Close", JsClose, 0},
    {nullptr, nullptr, 0}};

}  // namespace

PANEL_EXTERN_C PANEL_API void *js_InitCSVFileClass(void *cx, void *obj) {
  return DefineObject<CsvObject>(static_cast<duk_context *>(cx), obj, "Hmicsv", kExportMethods);
}

PANEL_EXTERN_C PANEL_API void *js_InitXlsxFileClass(void *cx, void *obj) {
  return DefineObject<XlsxObject>(static_cast<duk_context *>(cx), obj, "Hmixlsx", kExportMethods);
}
