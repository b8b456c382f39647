// Sampling (data logging): groups of consecutive registers recorded with a
// time stamp, periodically or on a trigger, into a ring in memory and then
// into data files; reading back by time and by value; deletion by value.
//
// A record is a 32-bit little-endian time (seconds) followed by the raw
// elements of the group's channels (one byte 0/1 for a bit source). Results:
// record counts, or -1 for a bad group, unless stated.
#pragma once

#include <stdint.h>

#include "runtime/platform/panel_api.h"

#define SAMPLE_INDEX_END (-99999) /* end mark of an index list */
#define SAMPLE_FILE_PATTERN "samp%03d%08x.dat"

PANEL_BEGIN_DECLS

/* 1 loaded, 0 already loaded, -1 no usable definition file. */
PANEL_API int InitHMISample(void);
PANEL_API int CleanHMISample(void);
/* One work cycle (50 ms): trigger checks and sampling of every group.
 * Returns the number of records taken. */
PANEL_API int HMISamplePeriodLoop(void);

/* Whole records of the ring, newest first, while they fit in len bytes.
 * Returns the bytes copied. */
PANEL_API int HMIReadSample(int group, void *buf, int len);
/* Records with from <= time <= to, newest first, ring then files, up to
 * buflen / record length of them. A wanted count ending in 20 (120, 220, ...)
 * takes the last 20 only while they share the time of the record before. */
PANEL_API int HMIReadHistorySample(int group, uint32_t from, uint32_t to, void *buf, int buflen);
/* Records whose first channel equals value (within 1e-5) and whose time is
 * not later than to (0: now). The call for keyGroup == group builds the index
 * list (allocated with malloc when *indexList is null; the caller frees it);
 * calls for linked groups replay it. */
PANEL_API int HMIReadHistorySampleByData(int keyGroup, int group, void *buf, int buflen, uint32_t to,
                                         int **indexList, double value);
/* Removes the records of group whose first channel equals value, and the
 * same positions of groups group+1 .. groupEnd-1; group < 0 clears all. */
PANEL_API int HMIDeleteSample(int group, int groupEnd, double value);
/* 1 once after a deletion changed the data, else 0. */
PANEL_API int CheckSampleChanged(void);
/* The first 8 bytes of a channel (two 32-bit words) as a number by type. */
PANEL_API double GetRealValue(uint32_t low, uint32_t high, int stdtype);

/* Accessors (bad group: 0, or -1 where noted). */
PANEL_API int HMIGetSampleDefNum(void);
PANEL_API int HMIGetSampleChannels(int g);
PANEL_API const char *HMIGetSampleDesc(int g);
PANEL_API int HMIGetSampleDatalength(int g);
PANEL_API const char *HMIGetSamplePath(int g);
PANEL_API int HMIGetMaxRealSamples(int g);
PANEL_API int HMIGetMaxHistoryDay(int g);
PANEL_API int HMIGetSampleChannelType(int g); /* -1 bad group */
PANEL_API int HMIGetSampleChannelSize(int g); /* -1 bad group */
PANEL_API int HMIGetSampletype(int g);        /* triggered flag; -1 bad group */

PANEL_END_DECLS
