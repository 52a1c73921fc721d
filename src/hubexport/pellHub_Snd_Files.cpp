/*
 * Sends listed files rather than table rows, so the base class's RunTask reads the parameters and
 * then enters the store loop here instead of its own. That loop fixes the date limit once; each
 * store's export then rewrites the list if LIST= was given, reads it back, resolves its entries to
 * files and zips them. The stores share priorDate_ as the limit and everyStoreSent_ as the
 * verdict, which together with failed_ decides whether the stored day may move. The single
 * exporter lives as long as the program, so a run must set these afresh.
 */
#include "hubexport/pellHub_Snd_Files.h"

#include "common/rk_Ansi.h"
#include "common/rk_Files.h"
#include "common/rk_Messages.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "records/pellRecordCodec.h"
#include "station/clsDataPath.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace G = pellGlobal;

namespace pellHub_Snd_Files {

namespace {

QString param(const QString& key) { return rk_Text::gfv_ValueAfterKey(G::gsTaskParameters, key); }

// A blank task list path falls back to the data folder; the closing backslash lets callers append
// a bare name directly.
QString taskFolder() {
    const QString folder = G::gsTaskListPath.trimmed().isEmpty() ? goDataPath().DataPath() : G::gsTaskListPath;
    return rk_Files::gfs_AddBackslash(folder);
}

QString settingsPath() { return taskFolder() + QStringLiteral("HFILESND.SET"); }

// A list name may only name a file of the task folder itself.
bool isBareName(const QString& name) {
    // The colon is refused too: a name such as C:X.UFL holds a drive without having any slash.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

}  // namespace

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HFILESND"),
        .what = QStringLiteral("User Files"),
        .files = {pellHub_Snd_Frame::SendFile::Of("HBUF")},
        .workList = false,
        .skipOwnStore = true,
        .showResult = false,
        .returnsStoreResult = true,
    };
    return k;
}

FilesExport::FilesExport() : HubExport(pellHub_Snd_Files::kind()) {}

void FilesExport::ReadParameters() {
    // The base read comes first because it resets p_, which FromStoreOrStore then completes.
    HubExport::ReadParameters();
    FromStoreOrStore();
    list_ = param(QStringLiteral("LIST="));
    file_ = param(QStringLiteral("FILE=")).trimmed();
    if (file_.isEmpty()) file_ = QStringLiteral("UFILES.UFL");
    useDate_ = param(QStringLiteral("USEDATE="));
}

QString FilesExport::ListPath() const { return taskFolder() + file_; }

QString FilesExport::ReadLastSentDate() const {
    QFile f(rk_Files::gfs_RealPath(settingsPath()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QStringList lines = pellRecordCodec::SplitLines(f.readAll());
    if (lines.isEmpty()) return {};
    // A line too long to read is reported and passed over, as in the site's other files:
    // no day, so every listed file goes (as without the file), and a good send writes the
    // day afresh.
    try {
        return rk_Text::gfs_ValueAfterKey(lines.front(), QStringLiteral("[PRIORDATE]"), QStringLiteral("["));
    } catch (const zolRuntimeError& e) {
        rk_Messages::gfs_ReportUnreadableLine(settingsPath(), 1, e.description());
        return {};
    }
}

bool FilesExport::WriteLastSentDate() const {
    // Month and day carry no leading zero: 7 March 2025 is written as [PRIORDATE]3/7/2025.
    const QString line = QStringLiteral("[PRIORDATE]") + pellHub_Snd_Frame::Now().date().toString(QStringLiteral("M/d/yyyy"));
    return rk_Files::gfb_SaveFileAtomic(settingsPath(), rk_Ansi::encode(line) + "\r\n");
}

bool FilesExport::SendToStores() {
    if (G::gbCancel) return false;
    // Checked before the loop, because ExportStore overwrites the file of this name when LIST= is
    // given.
    if (!isBareName(file_)) {
        pellLog::ShowActivity(QStringLiteral("Export Error: The list must be a file of the task folder [") + file_ +
                                  QLatin1Char(']'),
                              true);
        failed_ = true;
        return false;
    }
    // Only a capital Y sets a limit; an empty date means that the listed files go whatever their
    // day.
    priorDate_ = useDate_ == QLatin1String("Y") ? ReadLastSentDate() : QString();
    everyStoreSent_ = true;
    const QStringList stores = p_.store.isEmpty() ? TargetStores() : QStringList{pellMessage::FormatStoreNumber(p_.store)};
    bool any = false;
    bool result = false;
    for (const QString& store : stores) {
        // A Stop seen here leaves ahead of the date write, so the next run still starts from the
        // old day.
        if (G::gbCancel) return false;
        result = ExportStore(store);
        any = true;
    }
    // The day moves on only when no store of the run missed what it was due.
    if (any && everyStoreSent_ && !failed_ && !WriteLastSentDate())
        pellLog::ShowActivity(QStringLiteral("Unable to write ") + settingsPath(), true);
    // A named store answers with its own zip, so having nothing to send gives False; a run over
    // the store list gives True once one store was tried.
    return p_.store.isEmpty() ? any : result;
}

pellHub_Snd_Frame::BundleFiles FilesExport::ListedFiles() const {
    pellHub_Snd_Frame::BundleFiles files;
    QFile f(rk_Files::gfs_RealPath(ListPath()));
    if (!f.open(QIODevice::ReadOnly)) return files;
    for (QString entry : pellRecordCodec::SplitLines(f.readAll())) {
        entry = entry.trimmed();
        if (entry.isEmpty()) continue;
        QString path = entry;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Whole path parts are compared: ..\X.TXT is skipped, while a name like A..B.TXT passes.
        if (path.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
            pellLog::ShowActivity(QStringLiteral("Skipped [") + entry + QStringLiteral("]: it leads outside its folder"), true);
            continue;
        }
        // An entry without a folder is one of the data folder, as the zip routine takes it.
        if (!QDir::isAbsolutePath(path)) path = rk_Files::gfs_AddBackslash(p_.dataFolder) + path;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        const QString folder = slash <= 0 ? QStringLiteral("/") : path.left(slash);
        AddFilesInFolder(files, folder, path.mid(slash + 1), false);
    }
    return files;
}

bool FilesExport::ExportStore(const QString& store) {
    if (!AcceptStore(store)) {
        everyStoreSent_ = false;
        return false;
    }
    const QString zipBase = BaseName(store);
    const QString list = ListPath();
    if (!list_.trimmed().isEmpty()) {
        QString content = list_;
        // LIST=A.TXT;B.TXT becomes two lines. The file is saved again for each store with the same
        // content, and a failed save ends this store's export before anything is zipped.
        content.replace(QLatin1Char(';'), QStringLiteral("\r\n"));
        if (!rk_Files::gfb_SaveFileAtomic(list, rk_Ansi::encode(content))) {
            pellLog::ShowActivity(QStringLiteral("Export Error: Unable to write ") + list, false);
            everyStoreSent_ = false;
            return false;
        }
    }
    if (pellDisplay* d = pellDisplay::current())
        d->setProcess(priorDate_.isEmpty() ? QStringLiteral("Exporting All Listed Files")
                                           : QStringLiteral("Exporting Files: On or After ") + priorDate_);
    pellDisplay::yieldOnce();
    // The names checked go to a list of the export's own beside the zip; the user's stays.
    const QString checked = zipBase + QStringLiteral(".LST");
    const long count = ZipBundle(ListedFiles(), checked, zipBase, false, priorDate_);
    rk_Files::gp_KillIfExists(checked);
    // A negative count is an error and holds the stored day back; zero means nothing to send,
    // which gives no zip but does not hold it back.
    if (count < 0) everyStoreSent_ = false;
    const bool zipped = count > 0 && rk_Files::gfb_FileExistsFso(zipBase + QStringLiteral(".ZIP"));
    pellMessage::ShowTaskResult(count > 0 ? QString::number(count) + QStringLiteral(" User Files") : QStringLiteral("User Files"),
                                QStringLiteral("Exported [") + list + QLatin1Char(']'), zipped);
    return zipped;
}

FilesExport& exporter() {
    static FilesExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_Files
