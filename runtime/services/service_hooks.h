// The data services as the runtime's start, stop and work cycle see them:
// one Init/Clean pair per service and one function per work cycle. Each
// service defines these in its own file; the lifecycle only calls them.
#pragma once

#include "runtime/platform/panel_api.h"

PANEL_BEGIN_DECLS

/* Start (in PanelcoreInit order). */
PANEL_API int LoadWidgetAddrMap(void);
PANEL_API int InitSymbolTable(void);
PANEL_API int InitGroupTagString(void);
PANEL_API int InitAlarmDefineTable(void);
PANEL_API int InitHMIRecipe(void);
PANEL_API int InitHMISample(void);
PANEL_API int InitOperationRecord(void);
PANEL_API int InitMqttClient(void);
PANEL_API int InitHMITimer(void);
PANEL_API int InitHMIGesture(void);
PANEL_API int InitHMIScreenRest(void);

/* Stop (in PanelcoreCleanUp order). */
PANEL_API int CleanAlarmDefineTable(void);
PANEL_API int DestoryMqttClient(void);
PANEL_API int CloseSymbolTable(void);
PANEL_API int CloseGroupTagString(void);
PANEL_API int CleanHMIRecipe(void);
PANEL_API int CleanHMISample(void);
PANEL_API int CleanOperationRecord(void);
PANEL_API int CleanTimerDefine(void);
PANEL_API int CleanHMIGesture(void);
PANEL_API int CleanHMIScreenRest(void);

/* Work thread: at its start, every 50 ms cycle (in this order), at its end. */
PANEL_API int InitHMITrigger(void);
PANEL_API int InitDefaultUser(void);
PANEL_API int HMISamplePeriodLoop(void);
PANEL_API int OperationCtrlLoop(void);
PANEL_API int UserManagerLoop(void);
PANEL_API int HmiDebugCmdLoop(void);
PANEL_API int AlarmLoopCheck(void);
PANEL_API int HMITimerPeriodLoop(void);
PANEL_API int HMITriggerPeriodLoop(void);
PANEL_API int HMIRecipePeriodLoop(void);
PANEL_API int CleanHMITrigger(void);

/* Modbus server: forget the file being received. */
PANEL_API int ResetModbusFileTransfer(void);

PANEL_END_DECLS
