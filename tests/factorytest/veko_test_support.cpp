// Test helpers of the factory test tool. They never run a real command unless
// a test asks for it through CommandLog::status.
#include "tests/factorytest/veko_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "veko_platform.h"

namespace vekotest {

QString Root() { return VekoRoot(); }

QString Rooted(const QString& absPath) { return VekoRootedPath(absPath); }

void WriteRootFile(const QString& absPath, const QByteArray& bytes) {
  const QString path = Rooted(absPath);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

void RemoveRootFile(const QString& absPath) { QFile::remove(Rooted(absPath)); }

CommandLog::CommandLog() : status([](const QStringList&) { return 0; }) {
  m_previous = VekoSetCommandHook([this](const VekoCommandCall& call) {
    m_calls << call;
    if (reply) return reply(call);
    return VekoCommandResult::Exited(status(call.argv));
  });
}

QStringList CommandLog::Commands() const {
  QStringList joined;
  for (const VekoCommandCall& call : m_calls) joined << call.argv.join(QLatin1Char(' '));
  return joined;
}

QList<QStringList> CommandLog::Argvs() const {
  QList<QStringList> argvs;
  for (const VekoCommandCall& call : m_calls) argvs << call.argv;
  return argvs;
}

CommandLog::~CommandLog() { VekoSetCommandHook(m_previous); }

BoxAnswerer::BoxAnswerer(QStringList answers) : m_answers(std::move(answers)) {
  connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::Poll);
  m_timer.start(5);
}

void BoxAnswerer::Poll() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box || !box->isVisible()) return;
  m_seen << box->text();
  const QString answer = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
  for (QAbstractButton* button : box->buttons()) {
    if (answer.isEmpty() || button->text() == answer) {
      button->click();
      return;
    }
  }
  box->reject();  // no such button: close it so the test cannot hang
}

bool WaitFor(const std::function<bool()>& cond, int limitMs) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!cond()) {
    if (elapsed.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

void Settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

QVector<ColouredLine> ResultLines(QTextEdit* view) {
  QVector<ColouredLine> lines;
  for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.text().startsWith(QLatin1String("********")))
        lines.append({fragment.text(), fragment.charFormat().foreground().color()});
    }
  }
  return lines;
}

}  // namespace vekotest
