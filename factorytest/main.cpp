// Program start of the factory test tool: style sheet, translator, main window.
#include <cstdio>

#include <QApplication>

#include "body_widget.h"
#include "veko_tester.h"
#include "veko_translator.h"
#include "veko_utility.h"

int main(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0) {
      fputs(VekoUtility::Usage(), stdout);
      return 0;
    }
  }
  // Text fields use the on-screen keyboard; there is no keyboard at the line.
  qputenv("QT_IM_MODULE", QByteArrayLiteral("qtvirtualkeyboard"));
  QApplication app(argc, argv);
  Q_INIT_RESOURCE(VekoTest);  // the bundle lives in a static library

  VekoUtility::LoadStyleSheet();

  VekoTranslator::GetTranslator();

  VekoTester window(nullptr);
  g_mainwnd = &window;
  if (const int page = VekoUtility::StartPageFromArguments(QCoreApplication::arguments()))
    window.OpenPage(page);
  window.show();
  const int status = app.exec();
  g_mainwnd = nullptr;
  return status;
}
