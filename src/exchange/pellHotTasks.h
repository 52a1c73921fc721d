#pragma once
// The task-list chooser's logic (the window is frmHotTasks): the choice it hands back,
// whether the current run is a manual one, the task lists it offers, the lists kept for
// automatic polling (ZOL.INI in the data folder, [ZOLPELL] AutoTask, names joined by
// ";"), and the deletion of a list.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace pellHotTasks {

// The chooser's properties. TaskType is set by the caller before the chooser opens
// (0 automatic polling, 1 a manual run) and keeps its value after it closes; the
// exchange modules read 1 as "the current run is a manual run".
extern int TaskType;
extern bool Canceled;    // True unless F10 Poll confirmed a choice
extern QString TaskList; // the chosen list; for automatic polling the names joined by ";"
extern QString Store;    // the polling store of a manual run

bool IsManualRun();  // TaskType == 1

inline const QString kAutoTaskKey = QStringLiteral("AutoTask");

struct TaskListFile {
    QString name;         // file name, as the folder holds it
    QString path;         // full path
    QDateTime lastWrite;  // local time
    QString description;  // first line of the list
};
// Every *.TSK of the folder (found without regard to case), newest first by the clock
// minute of its last write; lists written in the same minute keep the folder-listing
// order (by name).
QList<TaskListFile> ListTaskLists(const QString& folder);

// The AutoTask value of ZOL.INI in the data folder; "" when the file cannot be opened.
QString ReadAutoTask();
// The file AutoTask is kept in (the site-settings file of the data folder).
QString AutoTaskFile();
// Writes the names (trimmed) to AutoTask. Nothing is written for blank names or when
// the file cannot be opened; False then.
bool SaveAutoTask(const QString& names);
// True when `name` is one of the ";"-separated names of `autoTask`, as a whole name
// (blanks around it ignored, compared without regard to case, as file names are).
bool IsAutoTaskList(const QString& autoTask, const QString& name);
// A mark cell's next mark: "A" -> "M", "M" -> "", anything else -> "A".
QString NextMark(const QString& mark);
// The names whose mark is "A", in order, joined by ";".
QString JoinMarked(const QStringList& names, const QStringList& marks);

// Asks "Do you want to delete Task File <name> ?" (Yes/No, "Delete Task"); on Yes
// deletes the list from the task-list folder, or shows "Unable to locate file <path>"
// ("File Not Found") when it is not there. A name with a folder part is refused as not
// found. True when a file was deleted.
bool DeleteTaskList(const QString& name);

// Tests: the properties back to their start values.
void reset();

}  // namespace pellHotTasks
