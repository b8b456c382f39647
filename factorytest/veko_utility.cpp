// Screen size, the application style sheet and the "status" property it
// reads. Stateless.
#include "veko_utility.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace VekoUtility {

QSize GetMainWindowSize() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().size() : QSize(800, 480);
}

void SetStatus(QWidget* widget, const char* status) {
  widget->setProperty("status", QString::fromLatin1(status));
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

bool LoadStyleSheet() {
  QFile style(QStringLiteral(":/qss/style.qss"));
  if (!style.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = style.readAll();
  const int nul = bytes.indexOf('\0');
  qApp->setStyleSheet(QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul)));
  style.close();
  return true;
}

int StartPageFromArguments(const QStringList& arguments) {
  QString value;
  for (int i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == QLatin1String("--page") && i + 1 < arguments.size())
      value = arguments[i + 1];
    else if (arguments[i].startsWith(QLatin1String("--page=")))
      value = arguments[i].mid(7);
  }
  bool ok = false;
  const int id = value.toInt(&ok);
  return ok && id > 0 ? id : 0;
}

}  // namespace VekoUtility
