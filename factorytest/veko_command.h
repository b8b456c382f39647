// The command runner: the only way the tool starts a program. Programs get
// an argument list and never a shell, so no text from a field, the air or a
// storage device can turn into shell syntax. Three ways to run:
//   - VekoRun: waits, with a time limit after which the program is killed;
//     captures stdout and stderr (merged) and can stream it to a callback.
//   - VekoCommand: the same without blocking; results arrive as signals from
//     the event loop, and deleting the object kills the program. Pages use it
//     for anything that may take long, so a page is never deleted while one
//     of its slots is still running.
//   - VekoStartDetached: starts and forgets (a player left to run).
// Tests install a hook that records every call and answers with canned
// results; nothing is then started.
#pragma once

#include <functional>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QProcess;
class QTimer;

enum class VekoRunMode { Wait, Async, Detached };

// One request, as the hook sees it.
struct VekoCommandCall {
  QStringList argv;  // program and arguments, exactly as they are passed
  VekoRunMode mode;
  int timeoutMs;     // -1: no limit
};

struct VekoCommandResult {
  bool started = false;   // the program could be started
  bool timedOut = false;  // it ran past its limit and was killed
  int exitCode = -1;      // its exit status when it ended by itself, else -1
  QByteArray output;      // stdout and stderr merged in arrival order (capped)

  bool Ok() const { return started && !timedOut && exitCode == 0; }
  static VekoCommandResult Exited(int code, const QByteArray& output = QByteArray());
};

constexpr int kVekoDefaultTimeoutMs = 30000;
// Captured output beyond this is dropped (streamed chunks still arrive).
constexpr int kVekoMaxCapturedOutput = 1 << 20;

using VekoOutputSink = std::function<void(const QByteArray& chunk)>;

// Runs argv[0] with the remaining arguments and waits for it, at most
// timeoutMs (then kills it). Each chunk of output also goes to sink.
VekoCommandResult VekoRun(const QStringList& argv, int timeoutMs = kVekoDefaultTimeoutMs,
                          const VekoOutputSink& sink = VekoOutputSink());
// VekoRun's exit status, or -1 when it did not start, crashed or timed out.
int VekoRunCommand(const QStringList& argv);
// Starts the program and returns without waiting. Result: it started.
bool VekoStartDetached(const QStringList& argv);

// The same, ignoring any installed hook (a test that wants a harmless tool
// such as "touch" or "printf" to really run).
VekoCommandResult VekoRunUnhooked(const QStringList& argv, int timeoutMs = kVekoDefaultTimeoutMs,
                                  const VekoOutputSink& sink = VekoOutputSink());
int VekoRunCommandUnhooked(const QStringList& argv);

// A hook sees every call instead of it being run and returns its result
// (for Async calls the result is delivered from the event loop; for Detached
// calls only `started` counts).
using VekoCommandHook = std::function<VekoCommandResult(const VekoCommandCall& call)>;
// Installs hook (an empty one restores real execution); returns the previous.
VekoCommandHook VekoSetCommandHook(VekoCommandHook hook);

// A program run without blocking the event loop. Owned by the page that
// started it: when the page goes, the program is killed and no signal is
// delivered to anyone.
class VekoCommand : public QObject {
  Q_OBJECT
 public:
  explicit VekoCommand(QObject* parent);
  ~VekoCommand() override;

  // Starts argv. Result: false (and nothing started) while a program is
  // still running. A program that cannot start still ends in finished().
  bool Start(const QStringList& argv, int timeoutMs = kVekoDefaultTimeoutMs);
  bool IsRunning() const { return m_running; }
  // The running program's process id, 0 when none runs (or under a hook).
  qint64 ProcessId() const;
  // Kills a running program; finished() follows with timedOut false.
  void Kill();

 signals:
  void output(const QByteArray& chunk);
  void finished(const VekoCommandResult& result);

 private:
  void OnReadyRead();
  void Finish();

  QProcess* m_process = nullptr;  // owned; the running program, if any
  QTimer* m_limit;                // kills the program at its time limit
  VekoCommandResult m_result;     // what the running program gave so far
  bool m_running = false;
};
