// The test tool's root prefix. The tool links Qt only, so it cannot use the
// runtime's seams; this mirrors PANEL_ROOT: every fixed path ("/etc/...",
// "/proc/...", "/dev/...") goes through VekoRootedPath. The other seams are
// veko_command.h (programs), veko_clock.h (time) and veko_can_socket.h.
#pragma once

#include <QString>

#include "veko_command.h"

// PANEL_ROOT without a trailing slash ("" when unset or "/"). Read on every
// call, so a test can point it at a temporary folder.
QString VekoRoot();
// VekoRoot() + absPath.
QString VekoRootedPath(const QString& absPath);
