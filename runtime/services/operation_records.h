// Operation records and users: the logging of operator actions (memory cache
// and the "operatable" table), the control-register commands, the text
// export, and the user table behind the user registers 3X 8,200-8,220.
//
// Results follow the runtime's convention (0 or a count for success, -1 for
// failure) except where a function states its own codes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/platform/panel_api.h"
#include "runtime/registers.h"

struct sqlite3;

/* User registers (3X). */
#define USERREG_LEVEL 8200      /* level of the logged-in user */
#define USERREG_ADD_LEVEL 8201  /* level for a user to be added */
#define USERREG_NAME 8202       /* 12 words: user name, 24 bytes */
#define USERREG_PASSWORD 8214   /* 6 words: password, 12 bytes */
#define USERREG_COMMAND 8220    /* low byte command, high byte result */
#define USER_NAME_BYTES 24
#define USER_PASSWORD_BYTES 12
#define USER_DEFAULT_LEVEL 6

/* User commands (low byte of 3X 8,220) and their results (high byte). */
#define USERCMD_ADD 1
#define USERCMD_LOGIN 2
#define USERCMD_DELETE 10
#define USERRES_DONE 1
#define USERRES_NOT_PERMITTED 2
#define USERRES_LOGIN_FAILED 4
#define USERRES_EXISTS 5
#define USERRES_ADDED 6

/* Control register commands and results. */
#define OPCMD_CLEAR 1
#define OPCMD_EXPORT_USB 2
#define OPCMD_EXPORT_SD 3
#define OPCMD_EXPORT_USB_CLEAR 4
#define OPCMD_EXPORT_SD_CLEAR 5
#define OPCMD_ENABLE 6
#define OPCMD_DISABLE 7
#define OPRES_DONE 0x100
#define OPRES_NOT_A_COMMAND 0x300
#define OPRES_NO_FILE 0x400

#define OPERATION_LOG_FILE "operationlog.txt"

/* Fields of GetOperationRecordInfo. */
enum OperationRecordField {
  OPFIELD_DATE = 0,
  OPFIELD_TIME = 1,
  OPFIELD_USER = 2,
  OPFIELD_ADDRESS = 3,
  OPFIELD_DESCRIPTION = 4,
  OPFIELD_TYPE = 5,
  OPFIELD_PAGE = 6,
  OPFIELD_CONTROL = 7
};

PANEL_BEGIN_DECLS

/* Operation records. */
PANEL_API int InitOperationRecord(void);
PANEL_API int CleanOperationRecord(void);
PANEL_API int SaveOperationInfo(HmiAddress addr, int page, int ctrlId, int descId, int opType);
PANEL_API int GetOperationRecordNumber(int source);
PANEL_API int GetOperationRecordInfo(int index, int source, int field, char *buf, int len);
PANEL_API int CheckOpRecordChanged(void);
PANEL_API int ResetOpRecordChanged(void);
PANEL_API int OperationCtrlLoop(void);
/* Writes the cache as "<folder>/operationlog.txt"; OPRES_DONE or OPRES_NO_FILE. */
PANEL_API int savelocaltoext(const char *folder);

/* Users. Names and passwords are compared exactly as stored. */
PANEL_API int InitDefaultUser(void);
PANEL_API int UserManagerLoop(void);
/* The user's level, or -1 when name and password match no user. */
PANEL_API int muser_login(const char *name, const char *password);
/* Back to the default user ("Guest", level 6); level-protected widgets are
 * re-checked. */
PANEL_API int muser_logout(void);
/* 0 added, 1 the name exists, -1 failure. */
PANEL_API int museradd_user(int level, const char *name, const char *password);
/* 0 after the delete ran, -1 failure. */
PANEL_API int muser_unreg(const char *name);
/* 1 when name and old password match no user, else 0 after the update. */
PANEL_API int SetuserPwd(const char *name, const char *oldPassword, const char *newPassword);

/* The table layout this runtime reads and writes, created when missing. */
PANEL_API int EnsureOperationTables(struct sqlite3 *db);

PANEL_END_DECLS
