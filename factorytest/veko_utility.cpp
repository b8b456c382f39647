// Screen size, the application style sheet and the "status" property it
// reads. Stateless.
#include "veko_utility.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "veko_translator.h"

namespace VekoUtility {

// Falls back to 800x480 only when Qt reports no primary screen.
QSize GetMainWindowSize() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().size() : QSize(800, 480);
}

// Style-sheet rules that select on a property are matched at polish time. Without the unpolish and
// polish, a changed "status" would keep the old look until the widget was polished again.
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
  // Text after the first NUL byte is ignored. A file with no NUL byte is used whole.
  const int nul = bytes.indexOf('\0');
  qApp->setStyleSheet(QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul)));
  style.close();
  return true;
}

int StartPageFromArguments(const QStringList& arguments) {
  QString value;
  // Index 0 is skipped as the program name. The last "--page" wins, so "--page 3 --page=5" gives
  // 5. A trailing "--page" with no value is ignored, and a non-number, 0 or a negative id gives 0.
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

const char* Usage() {
  return "Usage: VekoTest [--page <id>]\n"
         "  --page <id>, --page=<id>  start on page <id> instead of the home page:\n"
         "      1 home, 2 basic hardware, 3 serial port, 4 database, 5 production test,\n"
         "      6 Wi-Fi, 7 voice, 8 CAN, 9 remote desktop (VNC), 10 camera\n"
         "  --help                    show this text\n";
}

QLabel* FormLabel(const QString& text, int minWidth, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // The layout gives a label at least its size hint, which is measured in
  // the polished (style-sheet) font; the minimum only widens short texts.
  label->setMinimumSize(minWidth, 30);
  // The minimum, the maximum and the Fixed vertical policy together pin the height at 30. The
  // Minimum horizontal policy lets the label grow past its hint but never shrink below it.
  label->setMaximumHeight(30);
  label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  return label;
}

void StyleMessageBox(QMessageBox* box) {
  box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  box->setStyleSheet(QStringLiteral(
      "QMessageBox{background-color:rgb(195, 195, 195);} "
      "QLabel#qt_msgbox_label{min-width:300px; min-height:100px; font-size:24px;} "
      "QPushButton{min-width:120px; min-height:56px; font-size:24px;}"));
}

void ShowInformation(QWidget* parent, const QString& title, const QString& text) {
  // The QPointer turns null if parent deletes the box while exec() is running. The delete below
  // then acts on null and does nothing.
  QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
  box->button(QMessageBox::Ok)->setText(VekoTranslator::Translate(QStringLiteral("Label_1010003")));
  StyleMessageBox(box);
  box->exec();
  delete box;
}

bool AskConfirmation(const QString& text) {
  // Only the Yes button returns true. Closing the box any other way counts as a refusal.
  QMessageBox question(QMessageBox::Question, QString(), text, QMessageBox::Yes | QMessageBox::No);
  question.button(QMessageBox::Yes)->setText(VekoTranslator::Translate(QStringLiteral("Label_1010003")));
  question.button(QMessageBox::No)->setText(VekoTranslator::Translate(QStringLiteral("Label_1010004")));
  StyleMessageBox(&question);
  return question.exec() == QMessageBox::Yes;
}

}  // namespace VekoUtility
