// The panel's fixed system commands (power, sync, wipes, links) and the rules
// for the file areas that outside tools may write into.
//
// Results: 0 (or 1 where noted) for success, -1 for failure.
#pragma once

#include "runtime/platform/panel_api.h"

enum EmcCommandKind {
  EMC_REBOOT = 0,       /* "reboot" */
  EMC_POWEROFF = 1,     /* "shutdown -h now" */
  EMC_SYNC = 2,         /* "sync" */
  EMC_RAW = 3,          /* a fixed command text chosen by the caller */
  EMC_WIPE_PROJECT = 4, /* remove everything under /var/setting/hmi/ */
  EMC_REMOVE_PATH = 5,  /* remove one path inside the writable file areas */
  EMC_WIPE_DATABASES = 6 /* remove everything under /extp/sqlite_db/ */
};

enum EmcCommand2Kind {
  EMC_LINK = 0 /* symbolic link: emc_run_cmd2(EMC_LINK, target, linkName) */
};

PANEL_BEGIN_DECLS
/* Runs command `kind`. Kinds 0-3 go through the command runner (callers pass
 * only fixed texts as kind 3); the removals 4-6 are done with system calls
 * under PANEL_ROOT, never through a shell. Kinds above 6 return -1. */
PANEL_API int emc_run_cmd(int kind, const char *arg);

/* Kind 0 makes linkName a symbolic link to target with symlink(2). The link
 * must land inside the writable file areas; a relative link name is taken
 * from the project folder "/var/setting/hmi/" under PANEL_ROOT. An absolute
 * target must name a path inside the areas (it is stored below PANEL_ROOT);
 * neither name may contain a ".." component. Other kinds: -1. */
PANEL_API int emc_run_cmd2(int kind, const char *target, const char *linkName);

/* Creates the missing folders of the file path `path` (a panel path such as
 * "/var/setting/hmi/img/a.png"; the last component is the file and is not
 * created). Result: 1 when every folder exists afterwards; 0 when the path
 * lies outside "/media/sdcard/", "/usr/local/" and "/var/setting/"; -1 when
 * it is refused (".." component, a folder resolving outside the areas, the
 * SD card not mounted) or a folder cannot be made. */
PANEL_API int check_and_create_dir(const char *path);
PANEL_END_DECLS

/* Space left free on a file system by every file written for an outside
 * tool (default 1 MiB); tests raise it to simulate a full card. */
PANEL_EXTERN_C PANEL_API void PanelSetFileAreaReserve(unsigned long long bytes);

#ifdef __cplusplus
#include <cstdint>
#include <string>

namespace panel {

// Largest size a file received into the area of panelPath may reach: the
// internal flash areas are small, the SD card holds at most a FAT file.
// 0 when the path lies in no area.
uint64_t WritableAreaFileCap(const std::string &panelPath);

// Bytes to keep free on the file system holding fd after a write.
uint64_t FileAreaReserve();

// True when panelPath starts with one of the writable areas, has something
// after it and contains no ".." component.
bool IsWritableAreaPath(const std::string &panelPath);

// True when realPath (a path on this machine, already below PANEL_ROOT) lies
// inside the real location of one of the writable areas.
bool RealPathInsideAreas(const std::string &realPath);

// For a file about to be opened for writing: creates its folders and checks
// that folders and, if it exists, the file itself resolve inside the areas.
// On success *hostPath is the path to open. False when refused.
bool PrepareWritableFile(const std::string &panelPath, std::string *hostPath);

}  // namespace panel
#endif
