#pragma once
// Other processes in a test: zolPell run as a program, and a child copy of the test
// executable killed while it works (to show what a crash leaves behind).
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace zolTest {

// The zolPell program of this build.
QString zolPellProgram();

// Runs `program` with `args` and the variables of `env` added to this process's
// environment; stdout and stderr go to `output`. Returns its exit status, -1 when it did
// not end normally; a program that is not built or does not end within `timeoutMs`
// (it is then killed) adds a test failure.
int runProgram(const QString& program, const QStringList& args, QString& output,
               const QProcessEnvironment& env = {}, int timeoutMs = 120000);

// The number of a process of this machine that has ended (it ran and was waited for): what
// a file naming a process that died holds.
qint64 deadProcessId();

// Runs one statement on the SQLite database `dbFile` of a site a program works on, with
// no connection of this process left open afterwards; a query's first column as trimmed
// texts. A statement that fails adds a test failure.
QStringList sqliteColumn(const QString& dbFile, const QString& statement);

// Starts this test executable again running only the test `childTest` (which skips itself
// unless the parent's variables of `env` are set), waits until its output holds `signal`,
// lets it go on for `graceMs`, then kills it (SIGKILL). True when the child was killed
// while still running; otherwise a test failure is added. `output` receives what the
// child wrote.
bool killChildAt(const QString& childTest, const QProcessEnvironment& env, const QByteArray& signal, int graceMs,
                 QByteArray& output);

// What became of a program started to be killed at a point of its work.
enum class KillOutcome {
    Killed,  // killed (SIGKILL) while still running, once the point was reached
    Ended,   // it ended before the point was seen; `exitCode` holds its status
    Stuck,   // neither within the guard (it is killed; a test failure is added)
};
// Starts `program` as runProgram does and watches it: as soon as `reached()` holds (asked
// every couple of milliseconds, never by a clock of the work's own) the program is killed
// with SIGKILL, so nothing of it runs after the point. `guardMs` only bounds the wait.
KillOutcome killProgramWhen(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                            const std::function<bool()>& reached, QString& output, int* exitCode = nullptr,
                            int guardMs = 240000);

// Starts `program` as runProgram does and, as soon as `reached()` holds (asked as
// killProgramWhen asks it), sends it `signal` (SIGTERM, SIGINT, SIGHUP) and waits for it to
// end. True when the signal went to the running program; `exitCode` is then its status (-1
// when the signal ended it). A program that ends before the point, or does not end
// within `guardMs` (it is then killed), adds a test failure.
bool signalProgramWhen(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                       const std::function<bool()>& reached, int signal, QString& output, int& exitCode,
                       int guardMs = 240000);

}  // namespace zolTest
