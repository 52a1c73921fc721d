#pragma once
// The log PELLLOG.ZOL in the data folder and the activity list of the main window.
// Log line: "yyyymmdd hh:mm " + the category left-justified to 8 characters (a longer
// one written whole) + " " + the text, Windows-1252, CR LF. A line the log cannot take
// goes to standard error instead (WriteLog).
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class pellStatusList;

// The log viewer's table: row 0 the heading row, then the log rows in file order, then
// one empty last row above which each new row is inserted. Columns 0 DATE, 1 TIME,
// 2 EVENT. The viewer's window is one such grid; the memory grid serves tests.
class LogGrid {
public:
    virtual ~LogGrid() = default;
    virtual int rows() const = 0;
    virtual void setRows(int rows) = 0;          // rows beyond the count go, new ones are empty
    virtual void insertRow(int before) = 0;      // an empty row at `before`
    virtual QString text(int row, int col) const = 0;
    virtual void setText(int row, int col, const QString& text) = 0;
    virtual void setColWidth(int col, int twips) = 0;
    virtual void setTopRow(int row) = 0;         // scrolls so that `row` is the top row
    // The loading's progress bar (characters read of the file's bytes).
    virtual void setProgressMax(qint64) {}
    virtual void setProgress(qint64) {}
};

class LogMemoryGrid : public LogGrid {
public:
    int rows() const override { return int(cells.size()); }
    void setRows(int rows) override;
    void insertRow(int before) override { cells.insert(before, QStringList{QString(), QString(), QString()}); }
    QString text(int row, int col) const override { return cells.at(row).at(col); }
    void setText(int row, int col, const QString& text) override { cells[row][col] = text; }
    void setColWidth(int col, int twips) override;
    void setTopRow(int row) override { topRow = row; }
    void setProgressMax(qint64 max) override { progressMax = max; }
    void setProgress(qint64 value) override { progress.append(value); }

    QList<QStringList> cells;
    QList<int> widths;
    int topRow = 0;
    qint64 progressMax = 0;
    QList<qint64> progress;
};

namespace pellLog {

inline const QString kLogFileName = QStringLiteral("PELLLOG.ZOL");
inline constexpr qint64 kPurgeAtBytes = 200000;  // a log of this size or more is cut back
inline constexpr qint64 kKeepChars = 8000;       // the tail the purge keeps (whole lines)
inline constexpr int kActivityLimit = 30000;     // lines in the activity list before restart

// The full path of the log: the data folder of the data-path object + PELLLOG.ZOL.
QString LogFilePath();

// One log line, CR LF included, as written at `when`.
QByteArray LogLine(const QDateTime& when, const QString& category, const QString& text);
// Appends one line (opened, appended and closed); the file is created when missing.
// Lines held by WriteLogOrStandardError go first. False when the log cannot be written
// (no data folder, or one that cannot be reached). A log that is named but refuses the
// line (a folder of that name, a full disk) keeps no part of it: the line goes to
// standard error with the system's reason instead, and counts as lost (LinesLost).
bool WriteLog(const QString& category, const QString& text);
// How many lines a named log refused since the program started (or DropHeldLines): a
// run whose log lost lines has not done all it was asked.
qint64 LinesLost();
// How many lines WriteLog was asked to write since the program started (a runner tells
// from it whether a task said anything).
qint64 LinesWritten();
// A line nobody may see on a screen (an unattended run's box and the answer it took):
// written as WriteLog writes it; when the log cannot be written, to standard error, and
// held (with its time) for the log of the next data folder that can be written, so that
// the reason of a run that could not reach its folder is neither lost nor written into
// that folder.
void WriteLogOrStandardError(const QString& category, const QString& text);
// A line a scheduler's mail must carry as well as the log: written as WriteLog writes
// it, and to standard error.
void WriteLogAndStandardError(const QString& category, const QString& text);
// Forgets the held lines and the count of lost ones (tests, a new run in the same process).
void DropHeldLines();
// When the log exists and has reached kPurgeAtBytes (or `force`): shows "Purging Log
// File...", then rewrites it as a "Purged Log" line (category PELLPOLL) followed by the
// whole lines within its last kKeepChars characters. The rewrite goes through a
// temporary file and a rename, so a failure leaves the old log whole.
void PurgeLog(bool force);

// Adds a line to the activity list (restarted with "Continued..." when it holds
// kActivityLimit lines or more); with alsoLog also WriteLog(gsTaskCode, text).
void ShowActivity(const QString& text, bool alsoLog);
// Adds the line as it is to the activity list, with the same restart; nothing logged.
void AddActivityLine(const QString& line);
// True when the activity lines a run shows are seen (a window is up): a line that costs
// something to make (a decode of every row read) is made only then, as nothing else reads it.
bool ShowsActivity();
// Result line "Looking For " + text + "...", also added to the activity list; yields,
// then the status pause. Not logged.
void ShowLookingFor(const QString& text);
// Adds a line to a transport form's status list: with alsoLog, WriteLog(gsTaskCode,
// text) first; with indent, a Tab in front of the list line. A null list shows nothing.
void ShowFormStatus(pellStatusList* form, const QString& text, bool indent, bool alsoLog);

// ---- The log viewer's table --------------------------------------------------------
inline constexpr int kLogYieldStep = 15;  // the loader yields every 15 grid rows

// Clears the grid and sets it up: headings "DATE", "TIME", "EVENT", widths 1100, 1000
// and 6000 twips, 2 rows (the heading and the empty last row).
void SetupLogGrid(LogGrid& grid);
// The event text of a log line (after its first 15 characters; "" for a shorter line),
// with its date (characters 1-8) and time (characters 10-14) given back.
QString SplitLogLine(const QString& line, QString& date, QString& time);
// Fills the grid from the data folder's log (read as Windows-1252, never written): only
// the lines of the day `filter` names (a date text in the site's style; "" for every
// line), blank lines and lines without an event text skipped, the date on each day's
// first row only (a blank on the others), the time as "hh:mm AM/PM". Unfiltered, the
// first row of the last day becomes the top row. True when a row was added; a missing
// or empty log gives the bare grid and False.
bool LoadLogGrid(LogGrid& grid, const QString& filter);
// Yields to the window system when counter is an exact multiple of step (also for 0).
void YieldEvery(int counter, int step);

// Dates as the windows show them, in the site's style (the Common row's USEurope):
// "mm/dd/yyyy", or "dd/mm/yyyy" when it is "E".
QString SiteDateText(const QDate& date);
// A date text in the site's style (a day and month of one or two digits, a year of two
// or four); nothing when the text is not such a date.
std::optional<QDate> SiteDateFromText(const QString& text);
// The filter as the log's "yyyymmdd": a date text becomes its digits, "" stays "", any
// other text stays as typed (and matches no line).
QString LogFilterKey(const QString& filter);
// The date text moved by `days` in the site's style; a text that is not a date unchanged.
QString StepDateText(const QString& text, int days);

// Tests: the clock the log lines are stamped with (unset: the current local time).
void SetClock(std::function<QDateTime()> clock);
// The time by that clock: the run's "now".
QDateTime Now();

}  // namespace pellLog
