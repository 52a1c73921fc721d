/*
 * Writes the site's log, mirrors messages in the running display and loads the log back into a
 * viewer grid. LogLine and SplitLogLine are two halves of one fixed-column layout, so a change to
 * one needs the same change in the other. Single lines reach the file through WriteLog; what
 * WriteLogOrStandardError could not place waits in heldLines and goes out ahead of the next line
 * that can be written. For the viewer, LogFilterKey turns the filter into a log date, SetupLogGrid
 * resets the table and LoadLogGrid fills it line by line.
 */
#include "exchange/pellLog.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "tables/zolDBRK_Common.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "station/clsDataPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

void LogMemoryGrid::setRows(int rows) {
    while (cells.size() > rows) cells.removeLast();
    while (cells.size() < rows) cells.append(QStringList{QString(), QString(), QString()});
}

// Columns before this one that have no width yet get 0, so columns may be set in any order.
void LogMemoryGrid::setColWidth(int col, int twips) {
    while (widths.size() <= col) widths.append(0);
    widths[col] = twips;
}

namespace pellLog {
namespace {

// While unset, the real time is used; once set, it supplies the stamp of each line written here.
std::function<QDateTime()> gClock;

QDateTime now() { return gClock ? gClock() : rk_DateTime::gfd_Now(); }

// Lines WriteLogOrStandardError could not write yet, as they will stand in the log.
QByteArray& heldLines() {
    static QByteArray lines;
    return lines;
}
constexpr qsizetype kHeldBytes = 64 * 1024;  // a run that never reaches a folder keeps no more

}  // namespace

void SetClock(std::function<QDateTime()> clock) { gClock = std::move(clock); }

QDateTime Now() { return now(); }

QString LogFilePath() {
    const QString folder = goDataPath().DataPath();
    if (folder.trimmed().isEmpty()) return {};
    // A log kept under another case of the name (a folder copied from Windows) is the log.
    return rk_Files::gfs_RealPath(rk_Files::gfs_AddBackslash(folder) + kLogFileName);
}

// The date takes columns 0-7, the time 9-13 and the category starts at 15, padded to 8: "20240305
// 14:07 PELLPOLL Purged Log". SplitLogLine cuts at these same offsets.
QByteArray LogLine(const QDateTime& when, const QString& category, const QString& text) {
    const QString line = when.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char(' ') +
                         when.toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') +
                         rk_Text::gfs_Justify(rk_Text::JustifyLeft, 8, category, QStringLiteral(" ")) +
                         QLatin1Char(' ') + text;
    return rk_Ansi::encode(line) + "\r\n";
}

namespace {
// Counts calls of WriteLog, raised before it is known whether the line reaches the file.
qint64 gLinesWritten = 0;
// Counts only writes the file refused; a line without a log folder is not among them.
qint64 gLinesLost = 0;

void standardError(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}
}  // namespace

qint64 LinesWritten() { return gLinesWritten; }

qint64 LinesLost() { return gLinesLost; }

// False means the line is not in the file. With no log folder it returns silently and leaves the
// caller to decide; a refused write has already put the text on standard error.
bool WriteLog(const QString& category, const QString& text) {
    ++gLinesWritten;
    const QString path = LogFilePath();
    if (path.isEmpty()) return false;
    // Held lines go first, in the same append, so the file keeps the order of events. They are
    // cleared only after success, so a refusal leaves them for the next call.
    const QByteArray line = heldLines() + LogLine(now(), category, text);
    QString why;
    if (!rk_Files::gfb_AppendWhole(path, line, &why)) {
        ++gLinesLost;
        standardError(QDir::toNativeSeparators(path) + QStringLiteral(" cannot be written (") + why +
                      QStringLiteral("): ") + text);
        return false;
    }
    heldLines().clear();
    return true;
}

void WriteLogOrStandardError(const QString& category, const QString& text) {
    if (WriteLog(category, text)) return;
    // A log that is named but refused has had the line on standard error already.
    if (LogFilePath().isEmpty()) standardError(text);
    // The line is stamped now, so it later shows when it happened and not when the folder
    // appeared. The limit is tested before adding, so the last line held may run past it.
    if (heldLines().size() < kHeldBytes) heldLines() += LogLine(now(), category, text);
}

void WriteLogAndStandardError(const QString& category, const QString& text) {
    // The refused case is left out because WriteLog has printed the text then; either way it
    // appears once.
    if (WriteLog(category, text) || LogFilePath().isEmpty()) standardError(text);
}

void DropHeldLines() {
    heldLines().clear();
    gLinesLost = 0;
}

void PurgeLog(bool force) {
    const QString path = LogFilePath();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) return;
    // Below the size limit nothing happens unless forced.
    if (info.size() < kPurgeAtBytes && !force) return;
    // Shown but not logged, since the file is about to be cut.
    ShowActivity(QStringLiteral("Purging Log File..."), false);
    rk_Files::gfb_CutBackToTail(path, force ? 0 : kPurgeAtBytes, kKeepChars,
                                LogLine(now(), QStringLiteral("PELLPOLL"), QStringLiteral("Purged Log")));
}

void AddActivityLine(const QString& line) {
    pellDisplay* d = pellDisplay::current();
    if (!d) return;
    // A full list is emptied and restarted under "Continued...", so it never grows without bound
    // in a long run.
    if (d->activityCount() >= kActivityLimit) {
        d->clearActivity();
        d->addActivity(QStringLiteral("Continued..."));
    }
    d->addActivity(line);
}

bool ShowsActivity() { return pellDisplay::current() != nullptr; }

void ShowActivity(const QString& text, bool alsoLog) {
    AddActivityLine(text);
    if (alsoLog) WriteLog(pellGlobal::gsTaskCode, text);
}

void ShowLookingFor(const QString& text) {
    const QString line = QStringLiteral("Looking For ") + text + QStringLiteral("...");
    if (pellDisplay* d = pellDisplay::current()) {
        d->setProcess(QString());
        d->setProcess(line);
    }
    AddActivityLine(line);
    pellDisplay::yieldOnce();
    pellDisplay::statusPause();
}

void ShowFormStatus(pellStatusList* form, const QString& text, bool indent, bool alsoLog) {
    // The log gets the text without the tab, and gets it even when there is no form.
    if (alsoLog) WriteLog(pellGlobal::gsTaskCode, text);
    if (form) form->addStatusLine(indent ? QStringLiteral("\t") + text : text);
}

// ---- The log viewer's table --------------------------------------------------------

namespace {

bool europeanDates() { return zolDBRK_Common::gCommonRec.USEurope == QLatin1String("E"); }

}  // namespace

void SetupLogGrid(LogGrid& grid) {
    // Going through 0 rows drops the text of an earlier load; the 2 rows are the heading and a
    // blank last row.
    grid.setRows(0);
    grid.setRows(2);
    const char* headings[3] = {"DATE", "TIME", "EVENT"};
    const int widths[3] = {1100, 1000, 6000};
    for (int c = 0; c < 3; ++c) {
        grid.setText(0, c, QLatin1String(headings[c]));
        grid.setColWidth(c, widths[c]);
    }
    grid.setTopRow(1);
}

QString SplitLogLine(const QString& line, QString& date, QString& time) {
    date = line.left(8);
    time = line.mid(9, 5);
    // The event keeps its category: the sample line of LogLine gives "PELLPOLL Purged Log".
    return line.mid(15);
}

void YieldEvery(int counter, int step) {
    // A step of 0 turns yielding off and also keeps the remainder from dividing by zero.
    if (step != 0 && counter % step == 0) QCoreApplication::processEvents();
}

bool LoadLogGrid(LogGrid& grid, const QString& filter) {
    const QString key = LogFilterKey(filter);
    SetupLogGrid(grid);
    const QString path = LogFilePath();
    if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    grid.setProgressMax(f.size());
    const QString text = rk_Ansi::decode(f.readAll());
    f.close();

    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    const QString style = zolDBRK_Common::gCommonRec.USEurope;
    qint64 read = 0;
    int added = 0;
    int lastDayRow = 0;
    QString previousDate;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        read += line.size();
        grid.setProgress(read);
        if (line.trimmed().isEmpty()) continue;
        QString date, time;
        const QString event = SplitLogLine(line, date, time);
        if (event.trimmed().isEmpty()) continue;
        // The key is compared with the 8 date characters, so a filter of another length matches no
        // line.
        if (!key.isEmpty() && line.left(8) != key) continue;
        // Inserts above the blank last row, which stays at the bottom: the first event lands in
        // row 1, the next in row 2.
        const int row = grid.rows() - 1;
        grid.insertRow(row);
        // Only the first row shown of a run of equal dates carries the date; lines skipped above
        // do not break the run.
        if (added == 0 || date != previousDate) {
            grid.setText(row, 0, rk_DateTime::gfs_DateYMDToText(date, style));
            lastDayRow = row;
        } else {
            grid.setText(row, 0, QStringLiteral(" "));
        }
        grid.setText(row, 1, rk_Conv::FormatText(time, u"hh:mm AM/PM"));
        grid.setText(row, 2, event);
        previousDate = date;
        ++added;
        YieldEvery(grid.rows(), kLogYieldStep);
    }
    // An unfiltered log opens at the first row of its last day; a filtered one stays at the top.
    if (key.isEmpty() && added > 0) grid.setTopRow(lastDayRow);
    grid.setProgress(0);
    return added > 0;
}

QString SiteDateText(const QDate& date) {
    return date.toString(europeanDates() ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("MM/dd/yyyy"));
}

std::optional<QDate> SiteDateFromText(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    int first = m.captured(1).toInt(), second = m.captured(2).toInt(), year = m.captured(3).toInt();
    // 29 becomes 2029 and 30 becomes 1930.
    if (m.captured(3).size() == 2) year += year < 30 ? 2000 : 1900;  // as the exchange forms read two-digit years
    // "05/03/24" is 5 March 2024 for a European site, otherwise May 3. An impossible day such as
    // 31/02 gives no date.
    const QDate d = europeanDates() ? QDate(year, second, first) : QDate(year, first, second);
    if (!d.isValid()) return std::nullopt;
    return d;
}

QString LogFilterKey(const QString& filter) {
    if (filter.isEmpty()) return {};
    if (const auto d = SiteDateFromText(filter)) return d->toString(QStringLiteral("yyyyMMdd"));
    // Text that is no site date passes unchanged, so "20240305" works as a key directly.
    return filter;
}

// Text that cannot be read as a date comes back untouched.
QString StepDateText(const QString& text, int days) {
    const auto d = SiteDateFromText(text);
    return d ? SiteDateText(d->addDays(days)) : text;
}

}  // namespace pellLog
