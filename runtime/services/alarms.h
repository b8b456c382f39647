// Alarms: the definitions table, the per-cycle check, the in-memory list of
// the last 100 events, the history table and the filters alarm widgets read.
//
// Results: 0 (or a count) for success, -1 for failure, unless stated.
// Times are seconds since the epoch. Filters belong to the caller and are
// freed with ReleaseFilter; everything else is owned by the runtime.
#pragma once

#include <stdint.h>

#include "runtime/platform/panel_api.h"

#define ALARM_LIST_SIZE 100          /* in-memory events kept */
#define ALARM_DUPLICATE_WINDOW 86400 /* seconds an unreset entry blocks a new one */

/* Definition flags. */
#define ALARM_FLAG_HISTORY 0x0001    /* write history rows */
#define ALARM_FLAG_CMPREG 0x0002     /* compare with a register, not a constant */
#define ALARM_FLAG_ACTIVE 0x0004     /* alarm is active now */
#define ALARM_FLAG_LASTINPUT 0x0008  /* last logic input (edge kinds) */
#define ALARM_FLAG_NOTION 0x0010     /* notify register gets 1 on rise */
#define ALARM_FLAG_NOTIRESET 0x0020  /* notify register gets 0 on clear */
#define ALARM_FLAG_RESETHOLD 0x0040  /* manual reset holds off a new rise */

/* Event entry state bits. */
#define ALARM_STATE_CONFIRMED 0x0001
#define ALARM_STATE_RESET 0x0002

/* One alarm event (16 bytes): the same layout in the list and in filters. */
typedef struct AlarmEvent {
  uint32_t occurTime;   /* when the alarm rose */
  uint16_t alarmId;     /* alarm number */
  uint16_t state;       /* ALARM_STATE_* */
  uint32_t confirmTime; /* 0 until confirmed */
  uint32_t resetTime;   /* 0 until reset */
} AlarmEvent;

/* A filter over the list (modes 0-5) or the history table (modes 6 and up). */
typedef struct AlarmFilter {
  int count;            /* entries found */
  int mode;             /* selection, see FilterAndSortAlarm */
  int low;              /* range low (alarm type or number) */
  int high;             /* range high */
  int order;            /* 0 newest first, otherwise oldest first */
  int capacity;         /* entries the filter holds at most */
  int offset;           /* matches skipped before the first entry */
  uint32_t timeFrom;    /* 0: no lower bound */
  uint32_t timeTo;      /* 0: no upper bound */
  uint64_t seenChange;  /* alarm change sequence this filter reflects */
  AlarmEvent *entries;  /* capacity entries, count of them valid */
} AlarmFilter;

/* The definition record of one alarm (opaque outside the runtime). */
struct AlarmNode;

PANEL_BEGIN_DECLS

/* Load (returns the number of slots, "num" + 1) and free the definitions. */
PANEL_API int InitAlarmDefineTable(void);
PANEL_API int CleanAlarmDefineTable(void);
/* One evaluation pass; the work thread calls it every 50 ms. Returns the
 * number of alarms that rose or cleared. */
PANEL_API int AlarmLoopCheck(void);

/* Condition kinds: 1 rose, -1 cleared, 0 nothing. value and compare are the
 * register values as read (signed 32-bit, or a masked bit). */
PANEL_API int onTriggerEqu(struct AlarmNode *alarm, int64_t value, int64_t compare);
PANEL_API int onTriggerLess(struct AlarmNode *alarm, int64_t value, int64_t compare);
PANEL_API int onTriggerGreater(struct AlarmNode *alarm, int64_t value, int64_t compare);
PANEL_API int onTriggerNotEqu(struct AlarmNode *alarm, int64_t value, int64_t compare);
PANEL_API int onLogicTurnON(struct AlarmNode *alarm, int64_t value);
PANEL_API int onLogicTurnOFF(struct AlarmNode *alarm, int64_t value);
PANEL_API int onLogicStateON(struct AlarmNode *alarm, int64_t value);
PANEL_API int onLogicStateOFF(struct AlarmNode *alarm, int64_t value);
/* The actions of a rise (rising 1) or a clear (0); -1 when a rise is held off. */
PANEL_API int onProcessALarm(struct AlarmNode *alarm, int rising);

/* Definitions by number (null outside the table or for an undefined slot),
 * the number of slots, and an alarm's ALARM_FLAG_* word (-1 outside). */
PANEL_API struct AlarmNode *getAlarmNode(int id);
PANEL_API int getAlarmNodeNum(void);
PANEL_API int getAlarmStateFlags(int id);

/* Filters. capacity in *count; *count receives the entries found. */
PANEL_API AlarmFilter *FilterAndSortAlarm(int low, int high, int order, int mode, uint32_t from, uint32_t to,
                                          int offset, int *count);
/* Re-runs when an alarm changed since this filter's last run: the count, or
 * -1 when nothing changed. */
PANEL_API int RefreshFilter(AlarmFilter *filter);
/* New parameters; re-runs when they differ or an alarm changed. The count
 * when an entry changed, else -1. */
PANEL_API int RefreshFilter2(AlarmFilter *filter, int low, int high, int order, int mode, int offset);
PANEL_API void ReleaseFilter(AlarmFilter *filter);

/* Entry accessors: index outside the filter gives 0 (or -1 where noted). */
PANEL_API int getAlarmFilterRecordNum(AlarmFilter *filter);
PANEL_API uint32_t getOcurrAlarmTime(AlarmFilter *filter, int i);
PANEL_API uint32_t getConfirmTime(AlarmFilter *filter, int i);
PANEL_API uint32_t getResetTime(AlarmFilter *filter, int i);
PANEL_API int getOcurrAlarmID(AlarmFilter *filter, int i); /* -1 outside */
PANEL_API int getOcurrAlarmType(AlarmFilter *filter, int i);
PANEL_API int getOcurrAlarmConfirm(AlarmFilter *filter, int i);
PANEL_API const char *getOcurrAlarmText(AlarmFilter *filter, int i);
PANEL_API uint32_t getOcurrAlarmTimes(AlarmFilter *filter, int i);
PANEL_API uint32_t getOcurrAlarmDuration(AlarmFilter *filter, int i);

/* Confirm / manually reset the alarm of entry i; remove entry i (returns the
 * list position removed, or -1). */
PANEL_API int setOcurrAlarmConfirmed(AlarmFilter *filter, int i);
PANEL_API int resetOcurrAlarm(AlarmFilter *filter, int i);
PANEL_API int deleteAlarmRecord(AlarmFilter *filter, int i);

/* Events counted since start (rises and clears). */
PANEL_API uint32_t getAlarmEventCount(void);

PANEL_END_DECLS
