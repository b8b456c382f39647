// Root prefix and command runner of the test tool. Owns the one hook that
// tests install; never builds a shell line from data (arguments are passed
// to the program as they are).
#include "veko_platform.h"

#include <QProcess>
#include <QtGlobal>

namespace {
VekoCommandHook g_commandHook;  // empty: commands really run
}

QString VekoRoot() {
  QString root = QString::fromLocal8Bit(qgetenv("PANEL_ROOT"));
  while (root.endsWith(QLatin1Char('/'))) root.chop(1);
  return root;
}

QString VekoRootedPath(const QString& absPath) { return VekoRoot() + absPath; }

int VekoRunCommandUnhooked(const QStringList& argv) {
  if (argv.isEmpty()) return -1;
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(argv.first(), argv.mid(1));
  if (!process.waitForStarted(-1)) return -1;
  process.waitForFinished(-1);
  if (process.exitStatus() != QProcess::NormalExit) return -1;
  return process.exitCode();
}

int VekoRunCommand(const QStringList& argv) {
  if (argv.isEmpty()) return -1;
  if (g_commandHook) return g_commandHook(argv);
  return VekoRunCommandUnhooked(argv);
}

VekoCommandHook VekoSetCommandHook(VekoCommandHook hook) {
  VekoCommandHook previous = std::move(g_commandHook);
  g_commandHook = std::move(hook);
  return previous;
}
