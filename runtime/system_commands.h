// The panel's fixed system commands (power, sync, wipes, links).
#pragma once

#include "runtime/platform/panel_api.h"

enum EmcCommandKind {
  EMC_REBOOT = 0,       /* "reboot" */
  EMC_POWEROFF = 1,     /* "shutdown -h now" */
  EMC_SYNC = 2,         /* "sync" */
  EMC_RAW = 3,          /* a fixed command text chosen by the caller */
  EMC_WIPE_PROJECT = 4, /* remove everything under /var/setting/hmi/ */
  EMC_REMOVE_PATH = 5,  /* remove one path (below PANEL_ROOT) */
  EMC_WIPE_DATABASES = 6 /* remove everything under /extp/sqlite_db/ */
};

PANEL_BEGIN_DECLS
/* Runs command `kind`. Kinds 0-3 go through the command runner; the
 * removals 4-6 are done with system calls under PANEL_ROOT, never through a
 * shell. Kinds above 6 return -1. */
PANEL_API int emc_run_cmd(int kind, const char *arg);
PANEL_END_DECLS
