// Helpers of the factory test tool's tests: the temporary root, the command
// recorder, answering message boxes and waiting on the event loop.
#pragma once

#include <functional>
#include <ostream>

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include "veko_command.h"

class QTextEdit;

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace vekotest {

// The temporary folder PANEL_ROOT points at for the whole test program.
QString Root();
// Root() + absPath.
QString Rooted(const QString& absPath);
// Writes (or removes, for a null text) a file under the root.
void WriteRootFile(const QString& absPath, const QByteArray& bytes);
void RemoveRootFile(const QString& absPath);

// Records every command instead of running it (test_main installs one for
// the whole program). A test that wants its own view creates one; it takes
// over until destroyed. reply, when set, gives each call's canned result;
// otherwise status gives its exit status (by default 0; -1: did not start).
class CommandLog {
 public:
  CommandLog();
  ~CommandLog();
  CommandLog(const CommandLog&) = delete;
  CommandLog& operator=(const CommandLog&) = delete;

  QStringList Commands() const;  // argv joined by spaces, for short checks
  QList<QStringList> Argvs() const;  // argv exactly as passed
  QList<VekoCommandCall> Calls() const { return m_calls; }
  void Clear() { m_calls.clear(); }
  // What a command returns; may run it for real (VekoRunCommandUnhooked).
  std::function<int(const QStringList&)> status;
  std::function<VekoCommandResult(const VekoCommandCall&)> reply;

 private:
  QList<VekoCommandCall> m_calls;
  VekoCommandHook m_previous;
};

// Answers the modal message boxes that come up while it lives, one answer
// (button text) per box in order; it notes each box's text.
class BoxAnswerer : public QObject {
 public:
  explicit BoxAnswerer(QStringList answers);
  QStringList Seen() const { return m_seen; }

 private:
  void Poll();
  QStringList m_answers;
  QStringList m_seen;
  QTimer m_timer;
};

// Runs the event loop (deferred deletions included) until cond holds or a
// generous limit passes. Result: cond().
bool WaitFor(const std::function<bool()>& cond, int limitMs = 10000);
// Lets pending events and deferred deletions run.
void Settle();

// A pseudo-terminal standing in for a serial device: the device path under
// the root is a link to the terminal's slave side; the test talks to the
// master side. The peer keeps the slave open too, so the terminal stays up
// while the tool opens and closes it.
class PtyPeer {
 public:
  explicit PtyPeer(const QString& absPath);
  ~PtyPeer();
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  bool Ready() const { return m_master >= 0 && m_slave >= 0 && m_linked; }
  // Sends bytes to whoever has the device open.
  bool Write(const QByteArray& bytes);
  // What the tool wrote: reads until count bytes arrived or limitMs passed
  // without more (count < 0: whatever arrives within limitMs).
  QByteArray Read(int count, int limitMs = 3000);

 private:
  QString m_path;
  int m_master = -1;
  int m_slave = -1;
  bool m_linked = false;
};

// One coloured result line of a report view.
struct ColouredLine {
  QString text;
  QColor colour;
};
// The lines of a view that start with "********", with their colour.
QVector<ColouredLine> ResultLines(QTextEdit* view);

}  // namespace vekotest
