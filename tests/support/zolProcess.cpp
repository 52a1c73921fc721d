/*
 * Runs outside processes for tests through QProcess and ends them at a chosen moment. Two helpers
 * build the environment, in a fixed order: withOwnTemp adds a temporary folder to the caller's
 * variables, then withSystem lays the result over this process's environment. runProgram simply
 * waits for the end, while killChildAt watches the child's output, and killProgramWhen and
 * signalProgramWhen share startWatched and then poll a condition of the caller. Output is
 * collected during the waits and once more after the end, so the last words of a killed process
 * are kept. Trouble is reported as a non-fatal test failure plus a return value, so callers must
 * check the latter.
 */
#include "zolProcess.h"

#include "zolTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/types.h>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace zolTest {

namespace {

// The caller's variables are inserted last, so they win over inherited ones of the same name. The
// merge is needed because QProcess hands the child the environment it is given instead of this
// process's. The system part is read anew at each call, so a settings folder that freshSettings
// has just put into XDG_CONFIG_HOME reaches the child too.
QProcessEnvironment withSystem(const QProcessEnvironment& env) {
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys()) all.insert(key, env.value(key));
    return all;
}

// Sets `p` up to run `program` with `args`, `env` added, stdout and stderr merged.
void prepare(QProcess& p, const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    p.setProcessEnvironment(withSystem(env));
    p.setProgram(program);
    p.setArguments(args);
    p.setProcessChannelMode(QProcess::MergedChannels);
}

// A killed process cleans nothing up: what it makes in the temporary folder (its settings,
// its sites) goes into `temp`, which the caller removes.
QProcessEnvironment withOwnTemp(const QProcessEnvironment& env, const QTemporaryDir& temp) {
    QProcessEnvironment out = env;
    // Only a TMPDIR in the caller's own variables is respected. One inherited from the system is
    // overridden, because withSystem lays this result over it.
    if (!out.contains(QStringLiteral("TMPDIR")) && temp.isValid()) out.insert(QStringLiteral("TMPDIR"), temp.path());
    return out;
}

}  // namespace

QString zolPellProgram() { return binaryDir() + QStringLiteral("/bin/zolPell"); }

int runProgram(const QString& program, const QStringList& args, QString& output, const QProcessEnvironment& env,
               int timeoutMs) {
    output.clear();
    // The path itself is checked, with no search along PATH, so a bare program name is refused
    // unless it is found from the current folder.
    if (!QFileInfo(program).isExecutable()) {
        ADD_FAILURE() << "not built: " << program.toStdString();
        return -1;
    }
    QProcess p;
    prepare(p, program, args, env);
    p.start();
    // The wait also drains the pipe into QProcess's buffer, so a program that writes a lot does
    // not block on a full pipe. When the wait fails, `output` stays empty, as it is filled only
    // further down.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << QFileInfo(program).fileName().toStdString() << " did not end";
        return -1;
    }
    output = QString::fromLocal8Bit(p.readAll());
    // A crash gives -1 without adding a test failure; the caller decides what it means.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool killChildAt(const QString& childTest, const QProcessEnvironment& env, const QByteArray& signal, int graceMs,
                 QByteArray& output) {
    output.clear();
    // Declared before the process, so it is destroyed after it: the folder is removed only once
    // the child can no longer write there. The other two kill and signal helpers keep the same
    // order.
    const QTemporaryDir childTemp(QDir::tempPath() + QStringLiteral("/zolchild-XXXXXX"));
    QProcess child;
    child.setProcessEnvironment(withSystem(withOwnTemp(env, childTemp)));
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + childTest});
    if (!child.waitForStarted()) {
        ADD_FAILURE() << "the child did not start";
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // The search runs over everything read so far, so a signal split between two reads ("REA",
    // then "DY") is still found. The loop also ends when the child does, or after 60 seconds; the
    // check below tells these cases apart.
    while (!output.contains(signal) && child.state() == QProcess::Running && waited.elapsed() < 60000) {
        child.waitForReadyRead(100);
        output += child.readAll();
    }
    bool ok = output.contains(signal);
    if (!ok) ADD_FAILURE() << "the child never said " << signal.toStdString() << ": " << output.toStdString();
    if (ok && graceMs > 0) {
        QThread::msleep(static_cast<unsigned long>(graceMs));
        output += child.readAll();
    }
    if (ok && child.state() != QProcess::Running) {
        ADD_FAILURE() << "the child ended before the kill: " << output.toStdString();
        ok = false;
    }
    child.kill();  // SIGKILL: nothing of the child runs after this
    child.waitForFinished(10000);
    output += child.readAll();
    return ok;
}

// A statement that returns no rows by nature, such as an UPDATE, gives an empty list. A failed
// open or statement does not stop the function, so the list is then empty as well.
QStringList sqliteColumn(const QString& dbFile, const QString& statement) {
    static const QString kName = QStringLiteral("zolTestSite");
    QStringList out;
    {
        // The handle and the query live in this block so that both are gone before removeDatabase;
        // Qt would otherwise warn that the connection is still in use. Removing it also frees the
        // fixed name for the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(dbFile);
        EXPECT_TRUE(db.open()) << dbFile.toStdString();
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(statement)) << statement.toStdString();
        while (q.isSelect() && q.next()) out << q.value(0).toString().trimmed();
    }
    QSqlDatabase::removeDatabase(kName);
    return out;
}

qint64 deadProcessId() {
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForStarted();
    // The number has to be read between the two waits: QProcess knows it only once the program has
    // started and reports 0 after it has ended.
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

// Starts a program to be watched at a point of its work, with a temporary folder of its
// own; False (a test failure added) when it is not built or does not start.
static bool startWatched(QProcess& p, const QString& program, const QStringList& args, const QProcessEnvironment& env,
                  const QTemporaryDir& programTemp) {
    if (!QFileInfo(program).isExecutable()) {
        ADD_FAILURE() << "not built: " << program.toStdString();
        return false;
    }
    prepare(p, program, args, withOwnTemp(env, programTemp));
    p.start();
    if (!p.waitForStarted()) {
        ADD_FAILURE() << "did not start: " << program.toStdString();
        return false;
    }
    return true;
}

KillOutcome killProgramWhen(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                            const std::function<bool()>& reached, QString& output, int* exitCode, int guardMs) {
    output.clear();
    const QTemporaryDir programTemp(QDir::tempPath() + QStringLiteral("/zolchild-XXXXXX"));
    QProcess p;
    // A program that could not be started is reported as Stuck too, with `output` empty and
    // `exitCode` left untouched.
    if (!startWatched(p, program, args, env, programTemp)) return KillOutcome::Stuck;
    QElapsedTimer guard;
    guard.start();
    QByteArray out;
    KillOutcome outcome = KillOutcome::Stuck;
    while (guard.elapsed() < guardMs) {
        // Asked before the wait, so a point already reached on the first pass kills at once.
        // `reached` runs on this thread, and a call that blocks is not cut short by the guard.
        if (reached()) {
            p.kill();  // SIGKILL: nothing of the program runs after this
            outcome = KillOutcome::Killed;
            break;
        }
        // This wait of at most 2 ms paces the polling, takes in output and notices an end, all in
        // one.
        if (p.waitForFinished(2)) {
            outcome = KillOutcome::Ended;
            break;
        }
        out += p.readAll();
    }
    if (outcome == KillOutcome::Stuck) {
        p.kill();
        ADD_FAILURE() << QFileInfo(program).fileName().toStdString() << " neither reached the point nor ended";
    }
    p.waitForFinished(30000);
    out += p.readAll();
    output = QString::fromLocal8Bit(out);
    // A program that ended on its own in the very moment of the kill counts as ended.
    if (outcome == KillOutcome::Killed && p.exitStatus() == QProcess::NormalExit) outcome = KillOutcome::Ended;
    // After a SIGKILL the exit is not a normal one, so the caller gets -1.
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return outcome;
}

bool signalProgramWhen(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                       const std::function<bool()>& reached, int signal, QString& output, int& exitCode, int guardMs) {
    output.clear();
    exitCode = -1;
    const QTemporaryDir programTemp(QDir::tempPath() + QStringLiteral("/zolchild-XXXXXX"));
    QProcess p;
    if (!startWatched(p, program, args, env, programTemp)) return false;
    QElapsedTimer guard;
    guard.start();
    QByteArray out;
    bool sent = false;
    while (guard.elapsed() < guardMs) {
        if (!sent && reached()) {
            // processId() still names the child here, because the loop is left as soon as the end
            // is noticed. After that it would be 0, and kill() with 0 signals the caller's whole
            // process group.
            sent = ::kill(pid_t(p.processId()), signal) == 0;
            if (!sent) ADD_FAILURE() << "the signal could not be sent";
            break;
        }
        if (p.waitForFinished(2)) break;
        out += p.readAll();
    }
    if (!sent && p.state() == QProcess::NotRunning) ADD_FAILURE() << "it ended before the point was reached";
    // One guard covers both reaching the point and ending, but at least a second is left for the
    // end. With a guard of 240000 ms and a signal sent at 239500, the 500 ms remaining become
    // 1000.
    const bool ended = p.waitForFinished(std::max<qint64>(1000, guardMs - guard.elapsed()));
    if (!ended) {
        p.kill();
        p.waitForFinished(30000);
        ADD_FAILURE() << QFileInfo(program).fileName().toStdString() << " did not end after the signal";
    }
    out += p.readAll();
    output = QString::fromLocal8Bit(out);
    // A program that catches the signal and exits in order gives its own status here; one that the
    // signal ended gives -1.
    exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return sent && ended;
}

}  // namespace zolTest
