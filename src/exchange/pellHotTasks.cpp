/*
 * Keeps the choice made in the task-list window in plain namespace variables and does the file
 * work behind that window. A folder scan gives the rows to show, the marks set on them are joined
 * into one ";" text, and that text is stored in and read back from the site-settings file. The
 * variables outlive the window, so IsManualRun answers by the last TaskType set until someone
 * assigns it again or reset runs.
 */
#include "exchange/pellHotTasks.h"

#include "common/clsINI_Services.h"
#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "common/rk_Prompt.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellTaskList.h"
#include "station/clsDataPath.h"

#include <QFileInfo>
#include <algorithm>

namespace pellHotTasks {

int TaskType = 0;
// Starts True so that a caller reading it before any confirmation sees no choice made.
bool Canceled = true;
QString TaskList;
QString Store;

namespace {

// Built anew on each call, so reading and writing AutoTask both follow the data folder in force at
// that moment.
QString iniPath() {
    return rk_Files::gfs_AddBackslash(goDataPath().DataPath()) + pellGlobal::kSiteSettingsFile;
}

// Turns a time into whole minutes since a fixed day, dropping the seconds: 10:05:01 and 10:05:59
// both add 605 to the day's part and so compare as equal.
qint64 minuteOf(const QDateTime& t) {
    const QDate d = t.date();
    const QTime h = t.time();
    return d.toJulianDay() * 1440 + h.hour() * 60 + h.minute();
}

}  // namespace

bool IsManualRun() { return TaskType == 1; }

QList<TaskListFile> ListTaskLists(const QString& folder) {
    QList<TaskListFile> lists;
    const QString dir = rk_Files::gfs_AddBackslash(folder);
    for (const QString& name : rk_FileSearch::gfa_FindFiles(dir + QStringLiteral("*.TSK"))) {
        TaskListFile f;
        f.name = name;
        f.path = dir + name;
        f.lastWrite = QFileInfo(f.path).lastModified();
        f.description = pellTaskList::ReadTaskListDescription(f.path);
        lists << f;
    }
    // The sort must stay stable: the comparison treats lists of the same minute as equal, and only
    // stability then keeps them in the order the search returned.
    std::stable_sort(lists.begin(), lists.end(), [](const TaskListFile& a, const TaskListFile& b) {
        return minuteOf(a.lastWrite) > minuteOf(b.lastWrite);
    });
    return lists;
}

QString ReadAutoTask() {
    clsINI_Services ini;
    ini.File_Name(iniPath());
    if (!ini.FileOpen()) return {};
    return ini.GetValue(pellGlobal::kSiteSettingsSection, kAutoTaskKey);
}

QString AutoTaskFile() { return iniPath(); }

bool SaveAutoTask(const QString& names) {
    // Blank names are refused before the file is opened, so a saved AutoTask cannot be emptied
    // through this method.
    if (names.trimmed().isEmpty()) return false;
    clsINI_Services ini;
    ini.File_Name(iniPath());
    if (!ini.FileOpen()) return false;
    return ini.WriteData(pellGlobal::kSiteSettingsSection, kAutoTaskKey, names.trimmed());
}

bool IsAutoTaskList(const QString& autoTask, const QString& name) {
    const QString want = name.trimmed();
    // Without this test a blank name would match the empty part that a text such as "A.TSK;;B.TSK"
    // yields when split.
    if (want.isEmpty()) return false;
    for (const QString& part : autoTask.split(QLatin1Char(';')))
        if (part.trimmed().compare(want, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString NextMark(const QString& mark) {
    if (mark == QLatin1String("A")) return QStringLiteral("M");
    if (mark == QLatin1String("M")) return QString();
    return QStringLiteral("A");
}

QString JoinMarked(const QStringList& names, const QStringList& marks) {
    QStringList chosen;
    // Stops at the shorter of the two lists, so a name without a mark is left out. Names X, Y, Z
    // with marks A, M, A give "X;Z".
    for (qsizetype i = 0; i < names.size() && i < marks.size(); ++i)
        if (marks[i] == QLatin1String("A")) chosen << names[i];
    return chosen.join(QLatin1Char(';'));
}

bool DeleteTaskList(const QString& name) {
    const QString trimmed = name.trimmed();
    if (rk_Prompt::show(QStringLiteral("Do you want to delete Task File ") + trimmed + QStringLiteral(" ?"),
                        QStringLiteral("Delete Task"), rk_Prompt::Icon::None, rk_Prompt::Buttons::YesNo) !=
        rk_Prompt::Answer::Yes)
        return false;
    // Built before the name is checked because the not-found box shows it too; deletion comes only
    // after both checks below.
    const QString path = rk_Files::gfs_AddBackslash(pellGlobal::gsTaskListPath) + trimmed;
    // Only a list of the task-list folder itself is ever deleted.
    const bool bare = !trimmed.isEmpty() && rk_Files::gfs_FileNameOnly(trimmed) == trimmed &&
                      !trimmed.contains(QLatin1Char('/')) && !trimmed.contains(QLatin1Char('\\')) &&
                      trimmed != QLatin1String("..");
    if (!bare || !rk_Files::gfb_FileExistsFso(path)) {
        rk_Prompt::show(QStringLiteral("Unable to locate file ") + path, QStringLiteral("File Not Found"));
        return false;
    }
    return rk_Files::gfb_DeleteFileFso(path);
}

void reset() {
    TaskType = 0;
    Canceled = true;
    TaskList.clear();
    Store.clear();
}

}  // namespace pellHotTasks
