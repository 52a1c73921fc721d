/*
 * Keeps the state of an exchange run in shared variables, together with the helpers that read it:
 * the poll parameters, the cancel flags, the task being run and the other stores' numbers. Reset
 * puts all of it back to its starting values, the hooks included, so SetRunHooks has to come after
 * Reset. The parameters then decide the mode's name, whether a user may cancel and which task file
 * is used. The remaining helpers work on exchange files, settings, versions and poll days.
 */
#include "exchange/pellGlobal.h"

#include "common/clsINI_Services.h"
#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "common/zolError.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "station/clsDataPath.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>

namespace pellGlobal {

PollParameterRecord goPoll_Parameter;
bool gbCancel = false;
bool gbTaskAbort = false;
bool gbStopRequested = false;
QString gsTaskCode;
QString gsTaskParameters;
QString gsTaskTitle;
QString gsTaskListPath;
QString gsTaskListFile;
int giTaskCount = 0;
int giTaskIndex = 0;
QString gsConnectionType;
bool gbUnattended = false;
// Index 0 is a blank placeholder; store numbers begin at index 1.
QStringList gaOtherStores{QString()};
bool gbNamesInfoRequest = false;
bool gbVendorsInfoRequest = false;
QString gsInfoMode;

namespace {

// Any hook may be unset, so each is tested before it is called: without login cancelling is
// refused, without userId the user is blank, and without inPollingWindow the run counts as inside
// the window.
RunHooks gHooks;

// Splits the bytes of a text file into its lines as the original's line input reads
// them: a line ends at CR LF, at a lone CR or at a lone LF.
QStringList readLines(const QByteArray& bytes) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines << rk_Ansi::decode(bytes.constData() + start, i - start);
            // CR LF is one line end: without this skip "A", CR, LF, "B" would give an extra empty
            // line between A and B.
            if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
            start = i + 1;
        }
        ++i;
    }
    // A last line without a line end still counts, while a text that ends in one adds no empty
    // line after it.
    if (start < n) lines << rk_Ansi::decode(bytes.constData() + start, n - start);
    return lines;
}

// A text read as a number, as the language's Val reads it; a value beyond range reads 0.
double numberOf(const QString& text) {
    try {
        return rk_Conv::Val(text);
    } catch (const zolRuntimeError&) {
        return 0;
    }
}

}  // namespace

void Reset() {
    goPoll_Parameter = PollParameterRecord{};
    gbCancel = false;
    gbTaskAbort = false;
    gbStopRequested = false;
    gsTaskCode.clear();
    gsTaskParameters.clear();
    gsTaskTitle.clear();
    gsTaskListPath.clear();
    gsTaskListFile.clear();
    giTaskCount = 0;
    giTaskIndex = 0;
    gsConnectionType.clear();
    gbUnattended = false;
    gaOtherStores = QStringList{QString()};
    gHooks = RunHooks{};
    gbNamesInfoRequest = false;
    gbVendorsInfoRequest = false;
    gsInfoMode.clear();
}

void RequestStop() {
    gbCancel = true;
    gbStopRequested = true;
}

// Leaves gbTaskAbort as it is; of the functions here only Reset clears that flag.
void ClearCancel() {
    gbCancel = false;
    gbStopRequested = false;
}

void SetRunHooks(RunHooks hooks) { gHooks = std::move(hooks); }

// A blank mode stands for the run's own. For the launch modes the Manual parameter decides, even
// when a mode is passed in: "S" with Manual "1" gives Manual Mode, with "0" or blank Auto Mode.
QString RunModeName(const QString& mode) {
    const QString m = mode.trimmed().isEmpty() ? goPoll_Parameter.Mode : mode;
    if (m == QLatin1String("UA")) return QStringLiteral("Uninterrupted Auto Mode");
    if (m == QLatin1String("U")) return QStringLiteral("Uninterrupted Manual Mode");
    if (m == QLatin1String("B")) return QStringLiteral("Batch Mode");
    static const QStringList launch{"S", "M", "P", "C", "H"};
    if (launch.contains(m)) {
        // Manual read as a number: its leading numeric part; a value beyond range counts as none.
        return numberOf(goPoll_Parameter.Manual) > 0 ? QStringLiteral("Manual Mode") : QStringLiteral("Auto Mode");
    }
    return QStringLiteral("Applicatiuon Shell Mode");
}

bool MayCancel() {
    const QString& m = goPoll_Parameter.Mode;
    if (m == QLatin1String("UA") || m == QLatin1String("U")) return gHooks.login ? gHooks.login() : false;
    return true;
}

QString UserCanceledText() {
    const QString user = gHooks.userId ? gHooks.userId() : QString();
    return QStringLiteral("User [") + user + QStringLiteral("] Canceled");
}

// Tests gbCancel itself, so a caller may call it without checking first.
void LogUserCancel(const QString& place) {
    if (!gbCancel) return;
    QString text = UserCanceledText();
    if (!place.trimmed().isEmpty()) text += QStringLiteral(" at ") + place;
    pellLog::ShowActivity(text, true);
}

// The wait file is chosen only in mode B or U, when one is named and the hook reports the time
// outside the polling window. Mode UA keeps to the task file.
QString TaskFileForRun() {
    const QString& m = goPoll_Parameter.Mode;
    if ((m == QLatin1String("B") || m == QLatin1String("U")) && !goPoll_Parameter.WaitFile.trimmed().isEmpty()) {
        const bool inWindow = gHooks.inPollingWindow ? gHooks.inPollingWindow() : true;
        if (!inWindow) return goPoll_Parameter.WaitFile;
    }
    return goPoll_Parameter.TaskFile;
}

int LoadOtherStoreNumbers() {
    // Emptied before the early returns, so a failed load leaves no numbers from an earlier one.
    gaOtherStores = QStringList{QString()};
    const auto& defs = ZolDBRK_MSDE::gTableDefs();
    if (static_cast<size_t>(kStoresTable) >= defs.size()) return 0;
    if (!ZolDBRK_MSDE::OpenBySQL(QStringLiteral("SELECT * FROM ") + defs[kStoresTable].TableName, kStoresTable))
        return 0;
    zolRowSet& rs = ZolDBRK_MSDE::goTableRS(kStoresTable);
    const int ownStore = zolDBRK_Common::gCommonRec.StoreNumber;
    // Sized for every row plus the blank index 0. Skipped rows leave blanks at the end: five rows
    // with the own store among them give six entries and a count of 4, so callers should go by the
    // count, not the list's size.
    QStringList entries(rs.RecordCount() + 1);
    int count = 0;
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) {
        // Fills the shared gStoreRec, the same record whose PollDays the one-argument IsPollDay
        // reads.
        zolDBRK_Store::module().LoadRecord(kStoresTable);
        const QString number = zolDBRK_Store::gStoreRec.StoreNumber;
        // Compared as numbers, so "003" is recognised as own store 3.
        if (number.trimmed().isEmpty() || numberOf(number.trimmed()) == ownStore) continue;
        entries[++count] = number;
    }
    gaOtherStores = entries;
    return count;
}

// listName goes in as a bare file name and comes back as the full path in the program folder, even
// when the save fails. Passing the same variable again would put the folder in front twice.
bool WriteZipBaseList(QString& listName, const QString& pattern) {
    listName = rk_Files::gfs_AddBackslash(rk_Files::gfs_ProgramFolder()) + listName;
    QByteArray list;
    for (const QString& name : rk_FileSearch::gfa_FindFiles(pattern))
        if (name.right(4) == QLatin1String(".ZIP")) list += rk_Ansi::encode(name.chopped(4)) + "\r\n";
    return rk_Files::gfb_SaveFileAtomic(listName, list);
}

void PurgeDuplicateNotes(const QString& base, const QString& fileCode) {
    const QString notes = rk_Files::gfs_RealPath(base + QStringLiteral(".EXP"));
    if (!rk_Files::gfb_FileExistsFso(notes)) return;
    pellMessage::ShowActivityIndented(QStringLiteral("Purging Duplicate Exported Notes..."), false);
    rk_Files::gp_KillIfExists(base + QStringLiteral(".TMP"));
    rk_Files::gp_KillIfExists(base + QStringLiteral(".ZIP"));

    QFile in(notes);
    if (!in.open(QIODevice::ReadOnly)) return;
    const QStringList lines = readLines(in.readAll());
    // Closed before the save below replaces the same file.
    in.close();

    // Whole six-line sections from the top; reading stops at the first line that is
    // not a section marker, and a section cut short leaves the file as it was.
    QByteArray kept;
    bool readOne = false;
    qsizetype i = 0;
    while (i < lines.size() && lines[i] == QLatin1String("[NOTE]")) {
        if (i + 6 > lines.size()) return;
        // The line after the marker is the section's FILECODE; sections carrying the given code
        // are dropped and the others copied unchanged.
        if (lines[i + 1] != fileCode)
            for (qsizetype k = i; k < i + 6; ++k) kept += rk_Ansi::encode(lines[k]) + "\r\n";
        readOne = true;
        i += 6;
    }
    // When every section is dropped the file is saved empty, not deleted; when no section was read
    // it is not rewritten.
    if (readOne) rk_Files::gfb_SaveFileAtomic(notes, kept);
}

QString StationCountSetting() {
    clsINI_Services ini;
    ini.File_Name(rk_Files::gfs_AddBackslash(goDataPath().DataPath()) + kSiteSettingsFile);
    if (!ini.FileOpen()) return QStringLiteral("4");
    return ini.GetValue(kSiteSettingsSection, QStringLiteral("Stations"), QStringLiteral("4"));
}

QString SiteLetter() { return goPoll_Parameter.Site.left(1); }

QString VersionText() {
    const QString v = QCoreApplication::applicationVersion();
    const QStringList parts = v.split(QLatin1Char('.'));
    // Missing or empty parts become 0 and parts past the third are left out: "2.5" gives "2.5.0",
    // an empty version "0.0.0".
    auto part = [&](int i) { return i < parts.size() && !parts[i].isEmpty() ? parts[i] : QStringLiteral("0"); };
    return part(0) + QLatin1Char('.') + part(1) + QLatin1Char('.') + part(2);
}

bool IsPollDay(const QString& date, const QString& pollDays) {
    if (date.size() < 8) return false;
    const QDate d(date.mid(0, 4).toInt(), date.mid(4, 2).toInt(), date.mid(6, 2).toInt());
    if (!d.isValid()) return false;
    // Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0 before 1 is added.
    // Wednesday goes from 3 to 4, and 2 * 4 - 2 = 6 is where "We" starts in the string below.
    const int weekday = d.dayOfWeek() % 7 + 1;  // Sunday 1 .. Saturday 7
    const QString code = QStringLiteral("SuMoTuWeThFrSa").mid(2 * weekday - 2, 2);
    // Case matters here: each code starts with a capital, so a match cannot straddle two
    // neighbouring codes.
    return pollDays.contains(code, Qt::CaseSensitive);
}

bool IsPollDay(const QString& date) { return IsPollDay(date, zolDBRK_Store::gStoreRec.PollDays); }

bool IsYes(const QString& text) { return text == QLatin1String("Y"); }

QString FileBaseName(const QString& path) {
    qsizetype cut = path.lastIndexOf(QLatin1Char('\\'));
    // lastIndexOf gives -1 for a separator that is absent, so the larger value is the last
    // separator of either sort.
    cut = std::max(cut, path.lastIndexOf(QLatin1Char('/')));
    const QString name = cut >= 0 ? path.mid(cut + 1) : path;
    // Cuts at the first dot, not the last: "A.B.ZIP" gives "A".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

void SetPollTimes() {}

}  // namespace pellGlobal
