// libpanelcore's start and stop, project resources, databases, beeper and
// the runtime threads: the functions the host and the widgets call.
//
// Results: 0 (or a count) for success, -1 for failure, unless stated.
// Path and page getters return text owned by the project index document:
// valid until PanelcoreCleanUp, never freed by the caller.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/platform/panel_api.h"
#include "runtime/registers.h"

struct sqlite3;
struct SDL_Rect;

#define PROJECT_FOLDER "/var/setting/hmi"
#define PROJECT_INDEX_FILE "/var/setting/hmi/resource.xml"
#define OPERATION_DB_FILE "/extp/sqlite_db/opera.db"
#define EXTRA_DB_FILE "/extp/sqlite_db/extra.db"
#define MOUNT_TABLE_FILE "/proc/mounts"
#define COPROCESSOR_PORT "/dev/ttyS1"

#define WIDGET_IMAGE_COUNT 232   /* built-in images 0-231 */
#define COLOR_GROUP_MAX 58       /* colour groups 1-58 */
#define COLOR_GROUP_NONE 0xFF00FF00u
#define IMAGE_FLAG_COLORKEY 0x01 /* image element has a "colorkey" attribute */

/* System registers kept by the runtime threads. */
#define SYSREG_USB_MOUNTED 8224     /* 0X */
#define SYSREG_SD_MOUNTED 8225      /* 0X */
#define SYSREG_DEBUG_TRIGGER 8226   /* 0X */
#define SYSREG_DEVICE_STATUS 8223   /* 4X 8,223 + device, devices 1-64 */
#define SYSREG_DEVICE_STATUS_COUNT 64
#define SYSREG_USER_NAME 8202       /* 3X, 24 bytes */
#define SYSREG_LANGUAGE 9002        /* 4X */
#define SYSREG_SAMPLE_LOST_BLOCKS 8310 /* 3X: sample blocks no file could take (16-bit count, wraps) */

#define HMI_WORK_PERIOD_MS 50
#define DEVICE_STATUS_PERIOD_MS 2000

PANEL_BEGIN_DECLS

/* ---- Start, stop, lock ---- */
PANEL_API int PanelcoreInit(void);
PANEL_API int PanelcoreCleanUp(void);
PANEL_API void lockPanelcore(void);
PANEL_API void unlockPanelcore(void);

/* ---- Databases ---- */
PANEL_API struct sqlite3 *getOperatelSqliteDB(void);
PANEL_API struct sqlite3 *getAlarmSqliteDB(void);
PANEL_API struct sqlite3 *getSampleSqliteDB(void);
PANEL_API int getOperateDBFirstRecordIntValue(const char *sql);
PANEL_API int ExecOperateDBSql(const char *sql);

/* ---- Images and colours ---- */
PANEL_API int initColorResource(void);
PANEL_API uintptr_t getWidgetImage(int id);
PANEL_API int setWidgetImageWithColorkey(int id);
PANEL_API int setWidgetImageWithoutColorkey(int id);
PANEL_API int getWidgetImageFlags(int id);
PANEL_API uint32_t getWidgetImageCK(int id);
PANEL_API int getWidgetImageDim(int id, int *width, int *height);
PANEL_API uintptr_t LoadWidgetCustorImage(const char *name);
PANEL_API int UnloadWidgetCustorImage(uintptr_t bitmap);
PANEL_API uintptr_t getWidgetCustorImage(const char *name);
PANEL_API int freeCustorImages(void);
PANEL_API uint32_t getWidgetGroupColor(int group, int index);
PANEL_API int getWidgetGroupColorNum(int group);
PANEL_API int getPicGroupBase(int n);
PANEL_API const char *getFontFileByFamily(const char *family);

/* ---- Pages and paths ---- */
PANEL_API int getMainPageNum(void);
PANEL_API const char *getMainPagePath(int n);
PANEL_API const char *getMainPageTitle(int n);
PANEL_API int getMainPageCached(int n);
PANEL_API int getMainPageRect(int n, struct SDL_Rect *rect);
PANEL_API const char *getSymbolPath(void);
PANEL_API const char *getTimerDefPath(void);
PANEL_API const char *getTriggerDefPath(void);
PANEL_API const char *getRecipeDefPath(void);
PANEL_API const char *getAlarmDefPath(void);
PANEL_API const char *getSampleDefPath(void);
PANEL_API const char *getAlarmDatPath(void);
PANEL_API const char *getRecipeDatPath(void);
PANEL_API const char *getGestureDefPath(void);
PANEL_API const char *getScreenRestDefPath(void);
PANEL_API const char *getKeyboardLayoutPath(void);
PANEL_API const char *getImageFolderPath(void);
PANEL_API const char *getUSBFilePath(void);
PANEL_API const char *getSDCARDFilePath(void);
PANEL_API const char *getExternOperationPath(void);
PANEL_API const char *getLocalOperationPath(void);
PANEL_API int getMaxOperationRecordNum(void);
PANEL_API int getOperationCtrlAddr(HmiAddress *addrOut);
PANEL_API const char *getOperationCtrlMethod(void);
/* Mount points of the USB stick and the SD card, from the mount table. */
PANEL_API int getUdiskPath(char *buf, int len);
PANEL_API int getsdcardPath(char *buf, int len);

/* ---- Beeper and user helpers ---- */
PANEL_API int playBeepAudio(void);
PANEL_API int stopBeepAudio(void);
PANEL_API int playBeepTask(int ms);
PANEL_API int playBeepByThread(int ms);
PANEL_API int getUserName(char *buf, int len);
PANEL_API int getCurrentUserID(void);
PANEL_API const char *getUserPasswd(void);

/* ---- Runtime threads and bus devices ---- */
PANEL_API extern int gDeviceNodeNumber;
PANEL_API int InitHMIReg(void);
PANEL_API int DestoryHMIReg(void);
PANEL_API int HMIStop(void);
PANEL_API int InitHmiWorkThread(void);
PANEL_API int check_device_status(void);
PANEL_API int check_sdcard_mounted(void);
PANEL_API int RegisterBusDevice(int bus, int mode, uintptr_t deviceHandle, const struct BusDeviceOps *ops,
                                int periodUs);
PANEL_API int UnRegisterBusDevice(int bus, int mode, uintptr_t deviceHandle);
PANEL_API void *findSharePlugin(const char *path);

PANEL_END_DECLS
