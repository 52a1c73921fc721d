#pragma once
// Other processes in a test: zolPell run as a program, and a child copy of the test
// executable killed while it works (to show what a crash leaves behind).
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace zolTest {

// The zolPell program of this build.
QString zolPellProgram();

// Runs `program` with `args` and the variables of `env` added to this process's
// environment; stdout and stderr go to `output`. Returns its exit status, -1 when it did
// not end normally; a program that is not built or does not end within `timeoutMs`
// (it is then killed) adds a test failure.
int runProgram(const QString& program, const QStringList& args, QString& output,
               const QProcessEnvironment& env = {}, int timeoutMs = 120000);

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

}  // namespace zolTest
