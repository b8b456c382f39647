// libpanelcore's start and stop sequence, the resource lock and the three
// database connections.
//
// Owns the order in which every part of the runtime starts and stops. Never
// leaves a thread running past PanelcoreCleanUp and never frees anything a
// running thread may still use: threads are stopped (flag + join) first.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "runtime/bus_devices.h"
#include "runtime/maintenance.h"
#include "runtime/panelcore.h"
#include "runtime/platform/seams.h"
#include "runtime/registers.h"
#include "runtime/resources.h"
#include "runtime/services/service_hooks.h"
#include "runtime/sqlite_util.h"
#include "runtime/work_thread.h"

namespace {

// The resource lock exists for the life of the process, so a service that
// locks before start or after stop never meets a destroyed mutex.
std::mutex g_resourceMutex;
std::mutex g_lifecycleMutex;  // PanelcoreInit / PanelcoreCleanUp against each other

panel::SqliteDb g_operatedb;  // opera.db: operation records, users, alarm history
panel::SqliteDb g_alarmdb;    // extra.db, first connection
panel::SqliteDb g_sampledb;   // extra.db, second connection

void OpenDatabases() {
  g_operatedb.Close();
  g_alarmdb.Close();
  g_sampledb.Close();
  std::error_code ec;
  std::filesystem::create_directories(panel::RootedPath("/extp/sqlite_db"), ec);
  g_operatedb.Open(panel::RootedPath(OPERATION_DB_FILE));
  g_alarmdb.Open(panel::RootedPath(EXTRA_DB_FILE));
  g_sampledb.Open(panel::RootedPath(EXTRA_DB_FILE));
}

}  // namespace

PANEL_EXTERN_C PANEL_API void lockPanelcore(void) { g_resourceMutex.lock(); }
PANEL_EXTERN_C PANEL_API void unlockPanelcore(void) { g_resourceMutex.unlock(); }

PANEL_EXTERN_C PANEL_API int PanelcoreInit(void) {
  std::lock_guard<std::mutex> lifecycle(g_lifecycleMutex);
  if (panel::g_resources) return -1;
  panel::g_resources = std::make_unique<panel::ResourceRecord>();
  panel::LoadProjectIndex(panel::g_resources.get());
  OpenDatabases();
  LoadWidgetAddrMap();
  initColorResource();
  InitLocalModbus();
  ResetDeviceStatusTimer();
  InitHMIReg();
  InitSymbolTable();
  InitGroupTagString();
  InitAlarmDefineTable();
  InitHMIRecipe();
  InitHMISample();
  InitOperationRecord();
  // The work thread starts here but waits for the services below, so no
  // cycle runs a timer or gesture before its table exists.
  SetHmiWorkGate(false);
  InitHmiWorkThread();
  InitMqttClient();
  InitHMITimer();
  InitHMIGesture();
  InitHMIScreenRest();
  SetHmiWorkGate(true);
  return 0;
}

PANEL_EXTERN_C PANEL_API int PanelcoreCleanUp(void) {
  std::lock_guard<std::mutex> lifecycle(g_lifecycleMutex);
  if (!panel::g_resources) return -1;
  SetHmiWorkGate(true);
  DestoryHMIReg();
  CleanAlarmDefineTable();
  panel::ResourceRecord &r = *panel::g_resources;
  r.image = nullptr;
  r.root = nullptr;
  r.doc.reset();
  r.colors.clear();
  r.colors.shrink_to_fit();
  DestoryMqttClient();
  CloseSymbolTable();
  CloseGroupTagString();
  CleanHMIRecipe();
  CleanHMISample();
  CleanOperationRecord();
  CleanTimerDefine();
  CleanHMIGesture();
  CleanHMIScreenRest();
  CloseMaintenanceCommands();
  freeCustorImages();
  panel::UnloadWidgetImages(&r);  // built-in images are released as well
  DestoryLocalModbus();
  g_operatedb.Close();
  g_alarmdb.Close();
  g_sampledb.Close();
  panel::g_resources.reset();
  return 0;
}

/* ---- Databases ---------------------------------------------------------------- */

PANEL_EXTERN_C PANEL_API sqlite3 *getOperatelSqliteDB(void) { return g_operatedb.get(); }
PANEL_EXTERN_C PANEL_API sqlite3 *getAlarmSqliteDB(void) { return g_alarmdb.get(); }
PANEL_EXTERN_C PANEL_API sqlite3 *getSampleSqliteDB(void) { return g_sampledb.get(); }

PANEL_EXTERN_C PANEL_API int getOperateDBFirstRecordIntValue(const char *sql) {
  panel::SqliteStmt st(g_operatedb.get(), sql);
  if (!st.Step()) return -1;
  return atoi(st.ColumnText(0).c_str());
}

PANEL_EXTERN_C PANEL_API int ExecOperateDBSql(const char *sql) { return panel::SqliteExec(g_operatedb.get(), sql); }

/* ---- User helpers ------------------------------------------------------------- */

PANEL_EXTERN_C PANEL_API int getCurrentUserID(void) { return 0; }
PANEL_EXTERN_C PANEL_API const char *getUserPasswd(void) { return nullptr; }
