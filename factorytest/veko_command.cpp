// The command runner. Owns the one hook tests install. Never builds a shell
// line: argv[0] is the program and every other element reaches it as one
// argument, whatever characters it holds.
#include "veko_command.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

namespace {

// Read on every call, so a hook installed between two calls applies to the next one.
// VekoRunUnhooked never reads it.
VekoCommandHook g_commandHook;  // empty: commands really run

// Appends at most up to kVekoMaxCapturedOutput bytes. For example, with 1048570 bytes already
// held, a 20-byte chunk adds only its first 6, and later chunks add nothing; the sink still
// receives each chunk whole.
void Capture(VekoCommandResult* result, const QByteArray& chunk) {
  const int room = kVekoMaxCapturedOutput - result->output.size();
  if (room > 0) result->output.append(chunk.left(room));
}

// Stderr is merged into stdout, so both arrive in their real order. argv.first() needs an element,
// so callers reject an empty argv first.
void StartProcess(QProcess* process, const QStringList& argv) {
  process->setProcessChannelMode(QProcess::MergedChannels);
  process->setInputChannelMode(QProcess::ManagedInputChannel);
  process->start(argv.first(), argv.mid(1), QIODevice::ReadOnly);
}

}  // namespace

// A negative code counts as not started. Exited(-1) gives started false; Exited(0, "ok") gives
// Ok() true.
VekoCommandResult VekoCommandResult::Exited(int code, const QByteArray& output) {
  VekoCommandResult result;
  result.started = code >= 0;
  result.exitCode = code;
  result.output = output;
  return result;
}

VekoCommandResult VekoRunUnhooked(const QStringList& argv, int timeoutMs, const VekoOutputSink& sink) {
  VekoCommandResult result;
  if (argv.isEmpty() || argv.first().isEmpty()) return result;
  QProcess process;
  StartProcess(&process, argv);
  // Waits for the start without a limit; a program that fails to start leaves started false and
  // exitCode -1.
  if (!process.waitForStarted(-1)) return result;
  result.started = true;
  QElapsedTimer elapsed;
  elapsed.start();
  auto drain = [&] {
    const QByteArray chunk = process.readAll();
    if (chunk.isEmpty()) return;
    Capture(&result, chunk);
    if (sink) sink(chunk);
  };
  // Each round waits at most 1 s, or what is left of the limit. With timeoutMs 2500 and 2000 ms
  // elapsed, the wait is 500. With timeoutMs -1 it loops in 1 s rounds until the program ends.
  while (process.state() != QProcess::NotRunning) {
    int wait = 1000;
    if (timeoutMs >= 0) {
      const qint64 left = timeoutMs - elapsed.elapsed();
      if (left <= 0) {
        result.timedOut = true;
        // Killed and reaped before the loop ends; timedOut keeps exitCode at -1.
        process.kill();
        process.waitForFinished(-1);
        break;
      }
      wait = static_cast<int>(qMin<qint64>(left, wait));
    }
    process.waitForReadyRead(wait);
    drain();
  }
  // Picks up output that arrived between the last wait and the program's end.
  drain();
  // A crash or a timeout leaves exitCode at -1.
  if (!result.timedOut && process.exitStatus() == QProcess::NormalExit) result.exitCode = process.exitCode();
  return result;
}

int VekoRunCommandUnhooked(const QStringList& argv) {
  const VekoCommandResult result = VekoRunUnhooked(argv);
  return result.started && !result.timedOut ? result.exitCode : -1;
}

VekoCommandResult VekoRun(const QStringList& argv, int timeoutMs, const VekoOutputSink& sink) {
  if (argv.isEmpty()) return VekoCommandResult();
  if (g_commandHook) {
    // Only an empty argv skips the hook, so the hook also sees an empty program name. The canned
    // output reaches the sink as one chunk.
    VekoCommandResult result = g_commandHook({argv, VekoRunMode::Wait, timeoutMs});
    if (sink && !result.output.isEmpty()) sink(result.output);
    return result;
  }
  return VekoRunUnhooked(argv, timeoutMs, sink);
}

int VekoRunCommand(const QStringList& argv) {
  const VekoCommandResult result = VekoRun(argv);
  return result.started && !result.timedOut ? result.exitCode : -1;
}

bool VekoStartDetached(const QStringList& argv) {
  if (argv.isEmpty() || argv.first().isEmpty()) return false;
  if (g_commandHook) return g_commandHook({argv, VekoRunMode::Detached, -1}).started;
  return QProcess::startDetached(argv.first(), argv.mid(1));
}

VekoCommandHook VekoSetCommandHook(VekoCommandHook hook) {
  VekoCommandHook previous = std::move(g_commandHook);
  g_commandHook = std::move(hook);
  return previous;
}

// The limit only kills the program; the kill then arrives as QProcess::finished, which runs Finish
// with timedOut already set.
VekoCommand::VekoCommand(QObject* parent) : QObject(parent), m_limit(new QTimer(this)) {
  m_limit->setSingleShot(true);
  connect(m_limit, &QTimer::timeout, this, [this] {
    if (!m_process) return;
    m_result.timedOut = true;
    m_process->kill();
  });
}

VekoCommand::~VekoCommand() {
  if (!m_process) return;
  // Nobody is left to hear about it: stop the program and reap it here.
  m_process->disconnect(this);
  m_process->kill();
  m_process->waitForFinished(-1);
  delete m_process;
}

bool VekoCommand::Start(const QStringList& argv, int timeoutMs) {
  if (m_running) return false;
  m_running = true;
  m_result = VekoCommandResult();
  if (argv.isEmpty() || argv.first().isEmpty()) {
    // Even a request that cannot start ends in finished, on the next event-loop turn, with a
    // default result.
    QTimer::singleShot(0, this, [this] { Finish(); });
    return true;
  }
  if (g_commandHook) {
    // m_process stays null under a hook, so ProcessId gives 0 and Kill does nothing.
    m_result = g_commandHook({argv, VekoRunMode::Async, timeoutMs});
    // Delivered from the event loop, as a real program's result would be.
    QTimer::singleShot(0, this, [this] {
      if (!m_result.output.isEmpty()) emit output(m_result.output);
      Finish();
    });
    return true;
  }
  m_process = new QProcess();
  connect(m_process, &QProcess::readyRead, this, &VekoCommand::OnReadyRead);
  // A program that fails to start never emits finished, so the FailedToStart error is what ends
  // that run.
  connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, [this] { Finish(); });
  connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) Finish();
  });
  connect(m_process, &QProcess::started, this, [this] { m_result.started = true; });
  // Started before the process, so the limit also covers start-up.
  if (timeoutMs >= 0) m_limit->start(timeoutMs);
  StartProcess(m_process, argv);
  return true;
}

qint64 VekoCommand::ProcessId() const { return m_process ? m_process->processId() : 0; }

void VekoCommand::Kill() {
  if (m_process) m_process->kill();
}

void VekoCommand::OnReadyRead() {
  if (!m_process) return;
  const QByteArray chunk = m_process->readAll();
  if (chunk.isEmpty()) return;
  Capture(&m_result, chunk);
  emit output(chunk);
}

void VekoCommand::Finish() {
  m_limit->stop();
  if (m_process) {
    OnReadyRead();
    // An exit code is taken only from a program that started, ran within its limit and exited
    // normally. A program stopped by Kill ends as a crash and keeps -1.
    if (m_result.started && !m_result.timedOut && m_process->state() == QProcess::NotRunning &&
        m_process->exitStatus() == QProcess::NormalExit && m_process->error() != QProcess::FailedToStart)
      m_result.exitCode = m_process->exitCode();
    m_process->disconnect(this);
    m_process->deleteLater();  // we may be inside one of its signals
    m_process = nullptr;
  }
  m_running = false;
  // Copied first because m_running is already false, so a receiver may call Start again or delete
  // this object.
  const VekoCommandResult result = m_result;
  emit finished(result);  // the receiver may delete this object: nothing after
}
