// The command runner and the clock seam.
//   1. Real runs (harmless tools only): captured and streamed output, each
//      argument reaching the program as one argument whatever it holds, exit
//      status, a program that cannot start, the time limit killing a program.
//   2. Detached starts.
//   3. VekoCommand: output and result arrive from the event loop; deleting it
//      kills the program; the time limit; one program at a time.
//   4. The hook: records argv and mode, answers with canned output (also
//      streamed), and for asynchronous calls answers only from the event loop.
//   5. The fake clock: stands still, records a time set.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>

#include "tests/factorytest/veko_test_support.h"
#include "veko_clock.h"
#include "veko_command.h"

using vekotest::CommandLog;
using vekotest::WaitFor;

namespace {

// Lets the real runner work for the length of a test.
class RealCommands {
 public:
  // Swaps in an empty hook and keeps the one before it, so VekoRun starts real programs. The
  // destructor puts the previous hook back.
  RealCommands() : m_previous(VekoSetCommandHook({})) {}
  ~RealCommands() { VekoSetCommandHook(m_previous); }

 private:
  VekoCommandHook m_previous;
};

// Each of these would be split, expanded or run by a shell. The empty string must still arrive as
// its own argument, giving "[]".
const QStringList kHostile = {"a b", "; rm -rf /tmp/x", "$(reboot)", "`id`", "'\"", "line\nbreak", "*", ""};

// 1 ---------------------------------------------------------------------------
TEST(Runner, passes_each_argument_as_it_is_and_captures_the_output) {
  RealCommands real;
  for (const QString& argument : kHostile) {
    // printf echoes the argument between brackets, so any change to it shows up in the output,
    // compared as UTF-8 bytes.
    const VekoCommandResult result = VekoRun({"printf", "[%s]", argument}, 5000);
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(result.output, "[" + argument.toUtf8() + "]");
  }
}

TEST(Runner, streams_output_while_the_program_runs_and_merges_stderr) {
  RealCommands real;
  QByteArray streamed;
  const VekoCommandResult result =
      VekoRun({"sh", "-c", "printf one; printf two >&2; exit 3"}, 5000, [&](const QByteArray& chunk) { streamed += chunk; });
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_FALSE(result.Ok());
  EXPECT_EQ(result.output, "onetwo");
  EXPECT_EQ(streamed, result.output);
}

TEST(Runner, reports_programs_that_do_not_start_or_run_too_long) {
  RealCommands real;
  const VekoCommandResult missing = VekoRun({"/nonexistent/tool"}, 5000);
  EXPECT_FALSE(missing.started);
  // VekoRunCommand reports a program that cannot start as -1. An empty argv never starts.
  EXPECT_EQ(VekoRunCommand({"/nonexistent/tool"}), -1);
  EXPECT_FALSE(VekoRun({}, 5000).started);

  // The 2000 ms limit is far below the 30 s sleep, so the limit must kill the program. The result
  // then gives exitCode -1 and keeps the output written before the kill.
  const VekoCommandResult slow = VekoRun({"sh", "-c", "printf early; exec sleep 30"}, 2000);
  EXPECT_TRUE(slow.started);
  EXPECT_TRUE(slow.timedOut);
  EXPECT_EQ(slow.exitCode, -1);
  EXPECT_EQ(slow.output, "early");  // what came before the kill is kept
  EXPECT_FALSE(slow.Ok());
}

// 2 ---------------------------------------------------------------------------
TEST(Runner, starts_detached_programs_without_waiting) {
  RealCommands real;
  // The space in the name checks that touch receives it as one argument. WaitFor is needed because
  // a detached start returns before the program has run.
  const QString file = vekotest::Rooted("/etc/detached marker");
  EXPECT_TRUE(VekoStartDetached({"touch", file}));
  EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(file); }));
  QFile::remove(file);
  EXPECT_FALSE(VekoStartDetached({"/nonexistent/tool"}));
}

// 3 ---------------------------------------------------------------------------
TEST(AsyncCommand, delivers_output_and_result_from_the_event_loop) {
  RealCommands real;
  VekoCommand command(nullptr);
  QByteArray streamed;
  QList<VekoCommandResult> results;
  QObject::connect(&command, &VekoCommand::output, [&](const QByteArray& chunk) { streamed += chunk; });
  QObject::connect(&command, &VekoCommand::finished, [&](const VekoCommandResult& r) { results << r; });
  // A second Start while a program runs is refused. finished is never emitted inside Start, only
  // later from the event loop.
  ASSERT_TRUE(command.Start({"printf", "%s", "$(x) y"}, 5000));
  EXPECT_FALSE(command.Start({"true"}));  // one program at a time
  EXPECT_TRUE(results.isEmpty());
  ASSERT_TRUE(WaitFor([&] { return !results.isEmpty(); }));
  EXPECT_TRUE(results[0].Ok());
  EXPECT_EQ(results[0].output, "$(x) y");
  EXPECT_EQ(streamed, "$(x) y");
  EXPECT_FALSE(command.IsRunning());

  results.clear();
  // The same object can start again once finished. A start failure also arrives through finished,
  // with started false.
  ASSERT_TRUE(command.Start({"/nonexistent/tool"}));
  ASSERT_TRUE(WaitFor([&] { return !results.isEmpty(); }));
  EXPECT_FALSE(results[0].started);

  results.clear();
  ASSERT_TRUE(command.Start({"sleep", "30"}, 200));
  ASSERT_TRUE(WaitFor([&] { return !results.isEmpty(); }));
  EXPECT_TRUE(results[0].timedOut);
  EXPECT_FALSE(results[0].Ok());
}

TEST(AsyncCommand, deleting_it_kills_the_program_and_says_nothing) {
  RealCommands real;
  // Created on the heap so it can be deleted while its program still runs.
  auto* command = new VekoCommand(nullptr);
  bool heard = false;
  QObject::connect(command, &VekoCommand::finished, [&](const VekoCommandResult&) { heard = true; });
  ASSERT_TRUE(command->Start({"sleep", "30"}));
  // The process id is only known once the program has started, so the test waits for it.
  ASSERT_TRUE(WaitFor([&] { return command->ProcessId() > 0; }));
  const pid_t pid = static_cast<pid_t>(command->ProcessId());
  delete command;  // reaps the program before it returns
  // kill with signal 0 succeeds even for an unreaped zombie, so -1 here shows the process is gone
  // and reaped.
  EXPECT_EQ(kill(pid, 0), -1);
  // Runs the event loop so any queued finished signal would be delivered and caught.
  vekotest::Settle();
  EXPECT_FALSE(heard);
}

// 4 ---------------------------------------------------------------------------
TEST(CommandHook, records_calls_and_answers_with_canned_output) {
  CommandLog log;
  // While log lives, its hook answers every call. ping gets exit code 0 and anything else 1, both
  // with the same canned output, which is also streamed.
  log.reply = [](const VekoCommandCall& call) {
    return VekoCommandResult::Exited(call.argv.first() == "ping" ? 0 : 1, "64 bytes: ttl=64\n");
  };
  QByteArray streamed;
  const VekoCommandResult result =
      VekoRun({"ping", "-c", "2", "host"}, 1234, [&](const QByteArray& chunk) { streamed += chunk; });
  EXPECT_TRUE(result.Ok());
  EXPECT_EQ(result.output, "64 bytes: ttl=64\n");
  EXPECT_EQ(streamed, result.output);
  EXPECT_TRUE(VekoStartDetached({"player", "x y.wav"}));

  VekoCommand command(nullptr);
  QList<VekoCommandResult> results;
  QObject::connect(&command, &VekoCommand::finished, [&](const VekoCommandResult& r) { results << r; });
  ASSERT_TRUE(command.Start({"tool", "arg"}, 99));
  EXPECT_TRUE(results.isEmpty());  // never inside Start
  ASSERT_TRUE(WaitFor([&] { return !results.isEmpty(); }));
  EXPECT_EQ(results[0].exitCode, 1);

  // Calls are logged in order with argv kept item by item, together with their mode and time
  // limit.
  const QList<VekoCommandCall> calls = log.Calls();
  ASSERT_EQ(calls.size(), 3);
  EXPECT_EQ(calls[0].argv, QStringList({"ping", "-c", "2", "host"}));
  EXPECT_EQ(calls[0].mode, VekoRunMode::Wait);
  EXPECT_EQ(calls[0].timeoutMs, 1234);
  EXPECT_EQ(calls[1].argv, QStringList({"player", "x y.wav"}));
  EXPECT_EQ(calls[1].mode, VekoRunMode::Detached);
  EXPECT_EQ(calls[2].mode, VekoRunMode::Async);
  EXPECT_EQ(calls[2].timeoutMs, 99);
}

TEST(CommandHook, a_deleted_command_gets_no_canned_answer) {
  CommandLog log;
  bool heard = false;
  auto* command = new VekoCommand(nullptr);
  QObject::connect(command, &VekoCommand::finished, [&](const VekoCommandResult&) { heard = true; });
  // The call reaches the hook and is logged, but the command is deleted before the event loop
  // could deliver a canned answer.
  command->Start({"ping", "x"});
  delete command;
  vekotest::Settle();
  EXPECT_FALSE(heard);
  // Commands lists each call's argv joined by spaces.
  EXPECT_EQ(log.Commands(), QStringList({"ping x"}));
}

// 5 ---------------------------------------------------------------------------
TEST(Clock, fake_stands_still_and_records_what_is_set) {
  const QDateTime start(QDate(2022, 10, 18), QTime(9, 30, 5));
  // The fake clock returns the given time until it is set again.
  VekoClockUseFake(start);
  EXPECT_EQ(VekoNow(), start);
  // Running the event loop does not advance the fake time.
  vekotest::Settle();
  EXPECT_EQ(VekoNow(), start);
  const QDateTime set(QDate(2023, 1, 2), QTime(3, 4, 5));
  // Setting the time succeeds on the fake clock, moves its current time and is recorded instead of
  // reaching the system.
  EXPECT_TRUE(VekoSetSystemTime(set));
  EXPECT_EQ(VekoNow(), set);
  EXPECT_EQ(VekoFakeClockSets(), QList<QDateTime>({set}));
  // An invalid QDateTime is refused.
  EXPECT_FALSE(VekoSetSystemTime(QDateTime()));
  VekoClockUseReal();
  // Back on the real clock, VekoNow must be within five seconds of the system clock.
  EXPECT_LT(qAbs(VekoNow().secsTo(QDateTime::currentDateTime())), 5);
}

}  // namespace
