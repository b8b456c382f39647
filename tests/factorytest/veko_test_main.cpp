// main() of the factory test tool's tests: a temporary PANEL_ROOT with the
// folders the tool expects, a command log so nothing reboots or syncs this
// machine, the offscreen platform and the tool's resources and style sheet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "tests/factorytest/veko_test_support.h"
#include "veko_utility.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/vekotest-XXXXXX"));
  if (!root.isValid()) return 2;
  qputenv("PANEL_ROOT", root.path().toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", root.path().toLocal8Bit());  // private (0700), as Qt wants
  for (const char* dir : {"etc", "proc", "dev"}) QDir(root.path()).mkpath(QString::fromLatin1(dir));

  vekotest::CommandLog everyCommand;  // never runs anything
  QApplication app(argc, argv);
  Q_INIT_RESOURCE(VekoTest);
  VekoUtility::LoadStyleSheet();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
