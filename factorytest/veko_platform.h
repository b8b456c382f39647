// The test tool's own seams. It links Qt only, so it cannot use the runtime's
// seams; these mirror them: every fixed path ("/etc/...", "/proc/...",
// "/dev/...") goes through VekoRootedPath, and every shell tool is started
// through VekoRunCommand, which tests replace with a recorder.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

// PANEL_ROOT without a trailing slash ("" when unset or "/"). Read on every
// call, so a test can point it at a temporary folder.
QString VekoRoot();
// VekoRoot() + absPath.
QString VekoRootedPath(const QString& absPath);

// Runs argv[0] with the remaining arguments, without a shell, and waits for
// it. Result: the exit status, or -1 when it could not be started or crashed.
int VekoRunCommand(const QStringList& argv);
// The same, ignoring any installed hook (tests that want a harmless tool such
// as "touch" to really run).
int VekoRunCommandUnhooked(const QStringList& argv);

// A hook sees every command instead of it being run, and returns its status.
using VekoCommandHook = std::function<int(const QStringList& argv)>;
// Installs hook (an empty one restores real execution); returns the previous.
VekoCommandHook VekoSetCommandHook(VekoCommandHook hook);
