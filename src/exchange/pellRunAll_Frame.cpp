#include "exchange/pellRunAll_Frame.h"

#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "exchange/pellTask.h"
#include "station/clsDataPath.h"

#include <QScopeGuard>
#include <QStringList>

#include <exception>
#include <utility>

namespace pellRunAll_Frame {

namespace G = pellGlobal;

namespace {
int gPauseMs = 1000;
int gFailures = 0;
// The codes of the sub-tasks that failed, in the order they ran ("" for a runner's own step).
QStringList gFailedCodes;
// Failures() when the running runner began (its walk's own are those after it); -1 while
// no runner runs (a walk run on its own is judged by its result alone).
int gRunnerStart = -1;
}

KeepRunningTask::KeepRunningTask() : code_(G::gsTaskCode), parameters_(G::gsTaskParameters) {}
KeepRunningTask::~KeepRunningTask() {
    G::gsTaskCode = code_;
    G::gsTaskParameters = parameters_;
}

QString Param(const QString& key) { return rk_Text::gfv_ValueAfterKey(G::gsTaskParameters, key); }

QString ParamOrOne(const QString& key) {
    const QString v = Param(key);
    return v.isEmpty() ? QStringLiteral("1") : v;
}

QString ReadDataPath() {
    const QString v = rk_Files::gfs_RemoveBackslash(Param(QStringLiteral("DATAPATH=")));
    return v.trimmed().isEmpty() ? goDataPath().DataPath() : v;
}

QString ReadFolder(const QString& key, bool withSeparator) {
    const QString v = rk_Files::gfs_AddBackslash(Param(key));
    if (!v.trimmed().isEmpty()) return v;
    return withSeparator ? rk_Files::gfs_AddBackslash(goDataPath().DataPath()) : goDataPath().DataPath();
}

QString MakeTaskLine(const QString& code, const Items& items) {
    QString line = code + QLatin1Char(' ');
    // A folder is handed on whole, whatever it holds: a blank would end it for the sub-task.
    for (const auto& [key, value] : items) line += rk_Text::gfs_TaskLineItem(key, value) + QLatin1Char(' ');
    G::gsTaskCode = code;
    G::gsTaskParameters = line;
    return line;
}

bool RunSubTask() {
    pellTask::ShowTaskParameters();
    const QString code = G::gsTaskCode;
    bool ok = false;
    try {
        ok = pellTask::DispatchTask(code);
    } catch (const std::exception& e) {
        pellLog::ShowActivity(QStringLiteral("Task [") + code + QStringLiteral("] Failed: ") + QString::fromLocal8Bit(e.what()),
                              true);
        ok = false;
    }
    if (!ok) {
        ++gFailures;
        if (gRunnerStart >= 0) gFailedCodes << code;
    }
    pellDisplay::servedPause(gPauseMs);
    return ok;
}

bool RunSubTaskFor(const QString& code, bool unchanged) { return code.isEmpty() ? unchanged : RunSubTask(); }

void ShowWalkEnd(bool result, const QString& okText, const QString& failText) {
    pellDisplay* d = pellDisplay::current();
    if (!d) return;
    const bool ok = result && (gRunnerStart < 0 || gFailures == gRunnerStart);
    d->setProcess(ok ? okText : G::gbCancel ? QStringLiteral("User Canceled") : failText);
    d->setTaskParameters(QString());
}

void SetPauseForTests(int ms) { gPauseMs = ms; }

int Failures() { return gFailures; }
void NoteFailure() {
    ++gFailures;
    if (gRunnerStart >= 0) gFailedCodes << QString();
}

bool RunRunner(const QString& title, const QString& site, const std::function<void()>& walk) {
    pellMessage::ShowTaskHeader(title, site);
    const qsizetype firstCode = gFailedCodes.size();
    bool ok = false;
    {
        // The runner around this one (none, as a rule) is the running one again afterwards.
        const int outerStart = std::exchange(gRunnerStart, gFailures);
        const auto restore = qScopeGuard([outerStart] { gRunnerStart = outerStart; });
        walk();
        ok = gFailures == gRunnerStart;
    }
    if (ok) {
        pellMessage::ShowTaskResult(title, QStringLiteral("Completed"), true);
        return true;
    }
    // A failed walk never reads as completed: the line names the sub-tasks that failed.
    QStringList failed;
    for (qsizetype i = firstCode; i < gFailedCodes.size(); ++i)
        if (!gFailedCodes[i].isEmpty() && !failed.contains(gFailedCodes[i])) failed << gFailedCodes[i];
    gFailedCodes.resize(firstCode);
    pellMessage::ShowResultLine(title + QStringLiteral(" Failed") +
                                (failed.isEmpty() ? QString() : QStringLiteral(": ") + failed.join(QStringLiteral(", "))));
    return false;
}

}  // namespace pellRunAll_Frame
