// Test helpers of the factory test tool. They never run a real command unless
// a test asks for it through CommandLog::status.
#include "tests/factorytest/veko_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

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

// Parent folders are created first, so a test can write a file at any depth without preparing the
// tree. Truncate replaces earlier content; if the file cannot be opened, nothing is written and
// nothing is reported.
void WriteRootFile(const QString& absPath, const QByteArray& bytes) {
  const QString path = Rooted(absPath);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

void RemoveRootFile(const QString& absPath) { QFile::remove(Rooted(absPath)); }

// status defaults to exit 0 for every argv. The hook captures this, so the log must stay alive
// while installed. Each call is recorded before it is answered, and reply, when set, takes
// precedence over status.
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

// Putting back the hook that was active before lets logs nest: destroying a test's own log returns
// control to the one main installed.
CommandLog::~CommandLog() { VekoSetCommandHook(m_previous); }

// The 5 ms timer only fires while an event loop turns, for example inside the box's own exec or
// during WaitFor.
BoxAnswerer::BoxAnswerer(QStringList answers) : m_answers(std::move(answers)) {
  connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::Poll);
  m_timer.start(5);
}

// Each visible modal box takes the next answer. Once the answers run out, the answer is empty and
// the box's first button is clicked. The box text is recorded even when no button matches.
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

// The condition is checked before any events run, so one that already holds returns true at once.
// The limit is checked only after a failed check. Deferred deletions are sent explicitly, because
// processEvents alone leaves deleteLater objects alive.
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

// Three rounds let events that were posted by handlers in the previous round run too, such as a
// deleteLater queued from a slot.
void Settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A failure at any step returns early, leaving a descriptor at -1 or m_linked false, so Ready()
// reports it.
PtyPeer::PtyPeer(const QString& absPath) : m_path(absPath) {
  m_master = posix_openpt(O_RDWR | O_NOCTTY);
  if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return;
  const char* slave = ptsname(m_master);
  if (!slave) return;
  m_slave = open(slave, O_RDWR | O_NOCTTY);
  if (m_slave < 0) return;
  termios mode{};
  if (tcgetattr(m_slave, &mode) == 0) {
    cfmakeraw(&mode);  // the test sees exactly the bytes written
    tcsetattr(m_slave, TCSANOW, &mode);
  }
  // Any old file at the path is removed first, because QFile::link refuses to replace an existing
  // name.
  RemoveRootFile(absPath);
  QDir().mkpath(QFileInfo(Rooted(absPath)).absolutePath());
  m_linked = QFile::link(QString::fromLocal8Bit(slave), Rooted(absPath));
}

// Only a link this peer created is removed. The slave is closed before the master.
PtyPeer::~PtyPeer() {
  if (m_linked) RemoveRootFile(m_path);
  if (m_slave >= 0) close(m_slave);
  if (m_master >= 0) close(m_master);
}

// Returns true only when one write call takes every byte; a short write counts as failure.
bool PtyPeer::Write(const QByteArray& bytes) {
  return ::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
}

// Each poll waits up to limitMs, so the limit applies to each quiet gap, not to the whole read.
// Reads of 256 bytes can overshoot: with count 4 and 10 bytes pending, all 10 are returned.
QByteArray PtyPeer::Read(int count, int limitMs) {
  QByteArray got;
  while (count < 0 || got.size() < count) {
    pollfd ready{m_master, POLLIN, 0};
    if (poll(&ready, 1, limitMs) <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(m_master, buffer, sizeof(buffer));
    if (n <= 0) break;
    got.append(buffer, static_cast<int>(n));
  }
  return got;
}

// Every fragment of every block is checked. A fragment is a run of one format, so only the run
// that begins with the stars is taken, with its foreground colour.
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
