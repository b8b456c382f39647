// Screen size and the "status" property used by the style sheet. Stateless.
#include "veko_utility.h"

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

}  // namespace VekoUtility
