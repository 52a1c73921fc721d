#include "exchange/pellTaskList.h"

#include "common/rk_Ansi.h"
#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "common/rk_Messages.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellTask.h"
#include "exchange/pellText.h"

#include <QFile>

namespace pellTaskList {

QStringList gaTaskLines{QString()};
QList<TaskDefinitionRecord> gaTaskDefinitions{TaskDefinitionRecord{}};
QString gsEditTaskListFile;
QString gsEditTaskListDescription;

namespace {

// The lines (by index) whose "[STORE]" rewrite overflowed: their task fails when it runs.
QList<int> gOverflowLines;
// Why the last load found no list in a file that is there.
QString gLoadFailure;

QString tagValue(const QString& line, const QString& tag) {
    return rk_Text::gfs_ValueAfterKey(line, tag, QStringLiteral("["));
}

// A loaded line after the rewrite; a line too long to rewrite keeps what follows the
// store number (so its task is still named) and says so through `overflowed`.
QString loadedLine(const QString& raw, bool& overflowed) {
    overflowed = false;
    try {
        return ApplyStoreRewrite(raw);
    } catch (const zolRuntimeError&) {
        overflowed = true;
        return raw.mid(raw.indexOf(QLatin1String("[STORE]")) + 12);
    }
}

}  // namespace

std::optional<QStringList> ReadTextLines(const QString& path, bool* anyLineEnd) {
    QFile f(rk_Files::gfs_RealPath(path));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString text = rk_Ansi::decode(f.readAll());
    QStringList lines;
    QString current;
    bool open = false;
    if (anyLineEnd) *anyLineEnd = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (anyLineEnd) *anyLineEnd = true;
            lines << current;
            current.clear();
            open = false;
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        } else {
            current += c;
            open = true;
        }
    }
    if (open) lines << current;
    return lines;
}

bool OptionMissingMeansYes(const QString& key) {
    return key.compare(QLatin1String("UPLOAD="), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String("DNLOAD="), Qt::CaseInsensitive) == 0;
}

QString YesNoOption(const QString& parameters, const QString& key) {
    const QString v = rk_Text::gfs_ValueAfterKey(parameters, key, QStringLiteral(" "));
    return v.isEmpty() && OptionMissingMeansYes(key) ? QStringLiteral("Y") : v;
}

QString ApplyStoreRewrite(const QString& line) {
    if (!line.contains(QLatin1String("[STORE]"))) return line;
    return tagValue(line, QStringLiteral("[STORE]")).mid(5);
}

bool LoadTaskList() {
    gaTaskLines = QStringList{QString()};
    gLoadFailure.clear();
    const QString path = rk_Files::gfs_AddBackslash(pellGlobal::gsTaskListPath) +
                         rk_Files::gfs_AddDefaultExt(pellGlobal::gsTaskListFile, QStringLiteral(".TSK"));
    if (!rk_Files::gfb_FileExistsFso(path)) {
        pellGlobal::giTaskCount = 0;
        return false;
    }
    bool anyLineEnd = false;
    const auto lines = ReadTextLines(path, &anyLineEnd);
    if (!lines) {
        gLoadFailure = QStringLiteral("The File Cannot Be Read");
        pellGlobal::giTaskCount = 0;
        return false;
    }
    // A list is lines, its first the description: text in which no line ends is no list (a
    // file of some other kind, or one cut short), nor is one whose description is longer
    // than a line of a list may be. Such a file runs nothing and says so, rather than run
    // as a list of no tasks. (A task line too long to read fails its own task.)
    if (!lines->isEmpty() && !anyLineEnd)
        gLoadFailure = QStringLiteral("Not A Task List: No Line Ends In It");
    else if (!lines->isEmpty() && lines->first().size() > rk_Text::kMaxText)
        gLoadFailure = QStringLiteral("Not A Task List: Its First Line Holds More Than 32,767 Characters");
    if (!gLoadFailure.isEmpty()) {
        pellGlobal::giTaskCount = 0;
        return false;
    }
    gOverflowLines.clear();
    for (qsizetype i = 0; i < lines->size(); ++i) {
        // Too long to rewrite: the task fails when it runs instead of the whole list.
        bool overflowed = false;
        const QString line = loadedLine(lines->at(i), overflowed);
        if (overflowed) gOverflowLines << int(i);
        if (i == 0)
            gaTaskLines[0] = line;
        else
            gaTaskLines << line;
    }
    pellGlobal::giTaskCount = int(lines->size()) - 1;
    return true;
}

QString LoadFailure() { return gLoadFailure; }

QString TaskListDescription() { return gaTaskLines.value(0); }

QString TaskCode(int i) {
    if (i < 0 || i >= gaTaskLines.size()) return {};
    const QString& line = gaTaskLines.at(i);
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    if (blank == 0) return {};
    if (blank < 0) return line;  // a line of a code alone
    return line.left(blank);
}

QString TaskParameters(int i) {
    if (gOverflowLines.contains(i)) throw zolRuntimeError::overflow(QStringLiteral("LoadTaskList"));
    const QString line = (i >= 0 && i < gaTaskLines.size()) ? gaTaskLines.at(i) : QString();
    return pellText::AddSessionParameters(pellText::AddManualParameter(pellText::AddDefaultParameters(line)));
}

QString CutNameOfLine(int i) {
    if (i <= 0 || i >= gaTaskLines.size() || gOverflowLines.contains(i)) return {};
    const QStringList items = rk_Text::gfa_TaskLineItems(gaTaskLines.at(i));
    for (qsizetype k = 2; k < items.size(); ++k) {
        if (items.at(k).contains(QLatin1Char('='))) continue;
        const QString& named = items.at(k - 1);
        const qsizetype eq = named.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = named.left(eq + 1).toUpper();
        static const QStringList nameKeys{QStringLiteral("LIST="), QStringLiteral("FILE="), QStringLiteral("WEBFILE="),
                                          QStringLiteral("PRICEFILE=")};
        if (!key.endsWith(QLatin1String("PATH=")) && !nameKeys.contains(key)) continue;
        return key + QStringLiteral(" ends at its first blank (\"") + named.mid(eq + 1) + QStringLiteral("\", then \"") +
               items.at(k) + QStringLiteral("\"): a name with a blank is written in double quotes (") + key +
               QStringLiteral("\"...\")");
    }
    return {};
}

QString ReadTaskListDescription(const QString& path) {
    if (!rk_Files::gfb_FileExistsFso(path)) return {};
    const auto lines = ReadTextLines(path);
    if (!lines || lines->isEmpty()) return {};
    bool overflowed = false;
    return loadedLine(lines->first(), overflowed);
}

void taskModuleRef_populate() {
    gaTaskDefinitions = {TaskDefinitionRecord{}};
    const QString folder = rk_Files::gfs_AddBackslash(rk_Files::gfs_ProgramFolder());
    const QStringList files = rk_FileSearch::gfa_FindFiles(folder + QStringLiteral("*.TSD"));
    for (const QString& name : files) {
        const auto lines = ReadTextLines(folder + name);
        if (!lines || lines->isEmpty()) continue;
        // A line too long for the tag rule is reported by file and line: a group line so
        // leaves the group blank, a block's line drops that block; the rest still loads.
        qsizetype reading = 0;
        const auto unreadable = [&](const zolRuntimeError& e) {
            rk_Messages::gfs_ReportUnreadableLine(folder + name, reading + 1, e.description());
        };
        QString group;
        try {
            group = tagValue(lines->first(), QStringLiteral("[GROUP]"));
        } catch (const zolRuntimeError& e) {
            unreadable(e);
        }
        for (qsizetype at = 1; at + 14 <= lines->size(); at += 14) {
            TaskDefinitionRecord d;
            d.Group = group;
            try {
                reading = at;
                d.Module = tagValue(lines->at(at), QStringLiteral("[MODULE]"));
                reading = at + 1;
                d.Title = tagValue(lines->at(at + 1), QStringLiteral("[TITLE]"));
                for (int k = 1; k <= 12; ++k) {
                    reading = at + 1 + k;
                    const QString& option = lines->at(reading);
                    if (option.size() >= 5 && option.at(4) == QLatin1Char('N')) {
                        d.OptionLabel[k] = tagValue(option, QStringLiteral("[LABEL]"));
                        d.OptionKey[k] = tagValue(option, QStringLiteral("[KEY]"));
                    }
                }
            } catch (const zolRuntimeError& e) {
                unreadable(e);
                continue;
            }
            // A task the editor offers must be one a run can carry out: a code with no
            // routine would fail every run of every list that names it.
            if (!pellTask::HasRoutine(d.Module)) {
                pellLog::WriteLog(QStringLiteral("PELLPOLL"), QStringLiteral("Task Definition [") + d.Module +
                                                                  QStringLiteral("] Refused: No Routine Runs It (") + name +
                                                                  QLatin1Char(')'));
                continue;
            }
            gaTaskDefinitions << d;
        }
    }
}

void reset() {
    gaTaskLines = QStringList{QString()};
    gOverflowLines.clear();
    gLoadFailure.clear();
    gaTaskDefinitions = {TaskDefinitionRecord{}};
    gsEditTaskListFile.clear();
    gsEditTaskListDescription.clear();
}

}  // namespace pellTaskList
