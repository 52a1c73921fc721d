#pragma once
#include <functional>
// What the send-all and receive-all runners (HALLSND, SALLSND, HALLRCV, SALLRCV) share:
// reading their own parameter line, building a sub-task's line, running a sub-task as a
// nested dispatch, and the closing words of a walk. A runner's sub-tasks run with their
// own code and line; the runner's are put back when the walk ends, whatever happened.
#include <QList>
#include <QPair>
#include <QString>

namespace pellRunAll_Frame {

// Keeps gsTaskCode and gsTaskParameters and puts them back when it goes out of scope.
class KeepRunningTask {
public:
    KeepRunningTask();
    ~KeepRunningTask();
    KeepRunningTask(const KeepRunningTask&) = delete;
    KeepRunningTask& operator=(const KeepRunningTask&) = delete;

private:
    QString code_, parameters_;
};

// The value of a key of gsTaskParameters (rk_Text::gfv_ValueAfterKey; "" when missing).
QString Param(const QString& key);
// STATION= / MAXSTATIONS=: "1" when blank.
QString ParamOrOne(const QString& key);
// DATAPATH= less one trailing separator; the data folder when blank after trimming.
QString ReadDataPath();
// A folder key (EXPORTPATH=, IMPORTPATH=) with a trailing separator added; when blank,
// the data folder, with a trailing separator when `withSeparator`.
QString ReadFolder(const QString& key, bool withSeparator);

using Items = QList<QPair<QString, QString>>;
// code + " " + every key and value (rk_Text::gfs_TaskLineItem: a value with a blank in
// double quotes), each item followed by one blank; the line becomes
// the running one (gsTaskCode := code, gsTaskParameters := the line). Returns the line.
QString MakeTaskLine(const QString& code, const Items& items);

// Shows the running line, dispatches gsTaskCode, pauses (1000 ms) and returns the
// dispatch's result. A task that throws is reported as failed ("Task [code] Failed: ")
// and gives False.
bool RunSubTask();
// RunSubTask for the line just built for `code` (a file's task); `unchanged` when `code`
// is blank (the file maps to no task).
bool RunSubTaskFor(const QString& code, bool unchanged);
// Steps of walks that failed so far (every failed sub-task counts, and NoteFailure). A
// runner compares the count before and after its walk: any failure in between makes the
// runner fail, so an unattended run's exit status tells that an import or send failed.
int Failures();
// A failed step of the runner's own (the step has said why), not a sub-task's.
void NoteFailure();
// A runner's task: its header (title, site), the walk, then its result line: title +
// " Completed" when no step of the walk failed; otherwise title + " Failed", followed by
// ": " and the codes of the sub-tasks that failed (each once, in the order they ran) when
// any did. True only when no step of the walk failed.
bool RunRunner(const QString& title, const QString& site, const std::function<void()>& walk);

// The end of a walk: the result line (lblProcess) := okText when `result` and no step of
// the running runner's walk failed, else "User Canceled" when gbCancel is raised, else
// failText; the parameter label emptied.
void ShowWalkEnd(bool result, const QString& okText, const QString& failText);

// Tests: the pause after each sub-task (1000 ms).
void SetPauseForTests(int ms);

}  // namespace pellRunAll_Frame
