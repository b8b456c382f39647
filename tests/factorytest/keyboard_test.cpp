// The on-screen keyboard: its input-context plug-in is found, and its panel
// (the QML the plug-in shows when a text field gets the focus) loads with
// every module it imports. A missing QML module shows up here as a load
// error naming it, not as a keyboard that silently never appears.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QTemporaryDir>

namespace {

TEST(VirtualKeyboard, input_context_plugin_is_installed) {
  const QDir plugins(QLibraryInfo::location(QLibraryInfo::PluginsPath) + "/platforminputcontexts");
  EXPECT_FALSE(plugins.entryList({"libqtvirtualkeyboardplugin.so"}, QDir::Files).isEmpty()) << plugins.path().toStdString();
}

TEST(VirtualKeyboard, panel_loads_with_all_its_imports) {
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(
      "import QtQuick 2.0\n"
      "import QtQuick.Layouts 1.0\n"
      "import QtQuick.Window 2.2\n"
      "import QtQml 2.14\n"
      "import QtMultimedia 5.0\n"
      "import QtQuick.VirtualKeyboard 2.3\n"
      "import QtQuick.VirtualKeyboard.Styles 2.1\n"
      "import QtQuick.VirtualKeyboard.Settings 2.2\n"
      "Item { width: 800; height: 480; InputPanel { id: panel; width: parent.width } }\n",
      QUrl("qrc:/keyboard_probe.qml"));
  QScopedPointer<QObject> object(component.create());
  EXPECT_TRUE(component.errors().isEmpty()) << component.errorString().toStdString();
  EXPECT_NE(object.data(), nullptr);
}

}  // namespace

// Its own main(): the keyboard's input context must be chosen before the
// application exists, as the tool does, and no other test wants it.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  qputenv("QT_IM_MODULE", QByteArrayLiteral("qtvirtualkeyboard"));
  QTemporaryDir runtime;  // private (0700), as Qt wants
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
