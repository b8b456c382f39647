// Root prefix of the test tool.
#include "veko_platform.h"

#include <QtGlobal>

QString VekoRoot() {
  QString root = QString::fromLocal8Bit(qgetenv("PANEL_ROOT"));
  while (root.endsWith(QLatin1Char('/'))) root.chop(1);
  return root;
}

QString VekoRootedPath(const QString& absPath) { return VekoRoot() + absPath; }
