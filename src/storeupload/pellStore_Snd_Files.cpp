/*
 * Sends a store's ordinary files to the hub as one zip per kind, using the upload frame without
 * its table, rows and marks. ReadParameters takes the list settings of the run, SendToStores
 * checks the store, and ExportFiles does the work: it resolves the names, rewrites the list file
 * when names were given, zips what the list names and then records the date. That date, kept in a
 * small file per kind, is the only thing one run leaves for the next to limit itself by. The three
 * kinds are three static objects of the same class.
 */
#include "storeupload/pellStore_Snd_Files.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "exchange/pellCompression.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "storeimport/pellStore_Rcv_Frame.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace G = pellGlobal;
namespace K = pellExchangeKinds;

namespace pellStore_Snd_Files {

namespace {

QString param(const QString& key) { return rk_Text::gfv_ValueAfterKey(G::gsTaskParameters, key); }

// Written by WriteLastSentDate and searched for by ReadLastSentDate; a changed text would make
// existing date files read as blank, and a dated run would then send everything listed.
const QString kPriorDate = QStringLiteral("[PRIORDATE]");

// ExportFiles shows its own result lines, so the kind turns showResult off.
pellStore_Snd_Frame::UploadKind bundleKind(const char* task, const char* what, const char* code) {
    return {.kind = {.taskCode = QLatin1String(task),
                     .what = QLatin1String(what),
                     .site = QStringLiteral("STORE"),
                     .files = {pellHub_Snd_Frame::SendFile::Of(code)},
                     .workList = false,
                     .showResult = false}};
}

// True when a file of the name (a pattern finds every file it matches) is there.
bool anyFile(const QString& name) {
    // A pattern needs a search of the folder; a plain name is only tested for existence.
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')))
        return rk_FileSearch::gfb_AnyFileMatches(name);
    return rk_Files::gfb_FileExistsFso(name);
}

}  // namespace

// The size is tested before each at(), whose index must lie inside the string. "D:NOTES.TXT"
// counts as absolute by its colon alone.
bool IsAbsoluteName(const QString& name) {
    return QDir::isAbsolutePath(name) || (name.size() >= 2 && name.at(1) == QLatin1Char(':')) ||
           (name.size() >= 3 && name.at(2) == QLatin1Char('\\'));
}

FilesUpload::FilesUpload(pellStore_Snd_Frame::UploadKind kind, bool folderList)
    : StoreUpload(std::move(kind)), folderList_(folderList) {}

// The objects outlive a run, so each setting is assigned anew here. For a folder kind a LIST=
// without "*" becomes a pattern: "ORDERS" and "ORDERS\" both end as "ORDERS\*.*", which
// ListedNames then puts under the export folder.
void FilesUpload::ReadParameters() {
    StoreUpload::ReadParameters();
    list_ = param(QStringLiteral("LIST="));
    file_ = rk_Conv::RTrim(param(QStringLiteral("FILE=")));
    if (file_.isEmpty()) file_ = QStringLiteral("UFILES.UFL");
    useDate_ = param(QStringLiteral("USEDATE="));
    if (folderList_ && !list_.trimmed().isEmpty() && !list_.contains(QLatin1Char('*')))
        list_ = rk_Files::gfs_AddBackslash(rk_Files::gfs_RemoveBackslash(list_.trimmed())) + QStringLiteral("*.*");
}

// With the export folder "X:\OUT\", the list "A.TXT; ;C:\B.TXT" gives "X:\OUT\A.TXT" and
// "C:\B.TXT"; the blank part is dropped.
QStringList FilesUpload::ListedNames() const {
    QStringList names;
    for (const QString& part : list_.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (name.isEmpty()) continue;
        names << (IsAbsoluteName(name) ? name : p_.exportFolder + name);
    }
    return names;
}

QString FilesUpload::DateFilePath() const {
    return rk_Files::gfs_AddBackslash(G::gsTaskListPath) + kind_.code() + QStringLiteral("SND.SET");
}

// Only the first line counts. "[PRIORDATE]3/5/2024[X]" gives "3/5/2024", since the text stops at
// the next bracket. A missing file or marker gives blank, which ExportFiles treats as no date
// limit.
QString FilesUpload::ReadLastSentDate() const {
    QFile f(rk_Files::gfs_RealPath(DateFilePath()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = rk_Ansi::decode(f.readLine());
    const qsizetype at = text.indexOf(kPriorDate, 0, Qt::CaseInsensitive);
    if (at < 0) return {};
    QString date = text.mid(at + kPriorDate.size());
    const qsizetype end = date.indexOf(QLatin1Char('['));
    if (end >= 0) date.truncate(end);
    date.remove(QLatin1Char('\r'));
    date.remove(QLatin1Char('\n'));
    return rk_Conv::RTrim(date);
}

// The day is kept without a time, as in "[PRIORDATE]3/5/2024", so a file dated on the day of the
// last send goes again in the next dated run.
bool FilesUpload::WriteLastSentDate() const {
    const QString line = kPriorDate + pellHub_Snd_Frame::Now().date().toString(QStringLiteral("M/d/yyyy")) +
                         QStringLiteral("\r\n");
    return rk_Files::gfb_SaveFileAtomic(DateFilePath(), rk_Ansi::encode(line));
}

// A cancel returns False without setting failed_; an invalid store or a failed export sets it.
bool FilesUpload::SendToStores() {
    if (G::gbCancel) return false;
    if (pellStore_Rcv_Frame::StoreDigits(p_.fromStore).isEmpty()) {
        pellMessage::ShowInvalidStore(p_.fromStore);
        failed_ = true;
        return false;
    }
    const bool ok = ExportFiles();
    if (!ok) failed_ = true;
    return ok;
}

bool FilesUpload::ExportFiles() {
    const QString listPath = rk_Files::gfs_AddBackslash(G::gsTaskListPath) + file_;
    const QStringList names = ListedNames();
    // Without LIST= the list file stands as it is; the export folder must hold a file.
    bool found = names.isEmpty() && QDirIterator(p_.exportFolder, QDir::Files).hasNext();
    // One name that finds a file is enough, and the search stops touching the disk after the first
    // hit.
    for (const QString& name : names) found = found || anyFile(name);
    if (!found) {
        pellMessage::ShowTaskResult(QStringLiteral("There's no files to export"),
                                    QStringLiteral("Exported [") + file_ + QLatin1Char(']'), false);
        // Leaves before the list file or the date is touched, so an empty run changes neither.
        return true;
    }
    if (!names.isEmpty()) {
        QString lines;
        for (const QString& name : names) lines += name + QStringLiteral("\r\n");
        if (!rk_Files::gfb_SaveFileAtomic(listPath, rk_Ansi::encode(lines))) {
            pellLog::ShowActivity(QStringLiteral("Unable to write ") + listPath, true);
            pellMessage::ShowTaskResult(what_, QStringLiteral("Exported [") + listPath + QLatin1Char(']'), false);
            return false;
        }
    }
    // Only an exact capital "Y" turns the date limit on.
    const QString date = useDate_ == QLatin1String("Y") ? ReadLastSentDate() : QString();
    if (pellDisplay* d = pellDisplay::current())
        d->setProcess(date.isEmpty() ? QStringLiteral("Exporting All Listed Files")
                                     : QStringLiteral("Exporting Files: On or After ") + date);
    pellDisplay::yieldOnce();

    QString zipBase = BaseName(pellStore_Rcv_Frame::StoreDigits(p_.fromStore));
    // The count is a global that an earlier bundle may have left set. After a good zip of 12 files
    // the result reads "12 User Files"; with a count of 0 the kind text stands alone.
    pellCompression::glZipFileCount = 0;
    const bool ok = pellCompression::ZipListedFiles(listPath, zipBase, QString(), date, false);
    const long count = ok ? pellCompression::glZipFileCount : 0;
    const QString what = count != 0 ? QString::number(count) + QLatin1Char(' ') + what_ : what_;
    pellMessage::ShowTaskResult(what, QStringLiteral("Exported [") + listPath + QLatin1Char(']'), ok);
    // Only a bundle made moves the date on: files a failed run left go with the next one.
    if (ok && !WriteLastSentDate()) pellLog::ShowActivity(QStringLiteral("Unable to write ") + DateFilePath(), true);
    return ok;
}

// Built on first use and kept for the life of the program; False means that LIST= holds names, not
// a folder.
FilesUpload& userFiles() {
    static FilesUpload u(bundleKind("SFILESND", "User Files", K::kStoreUserFiles), false);
    return u;
}

FilesUpload& orderFiles() {
    static FilesUpload u(bundleKind("SVRBOSND", "VRB Orders Files", K::kStoreOrderFiles), true);
    return u;
}

FilesUpload& dayEndFiles() {
    static FilesUpload u(bundleKind("SVRBDSND", "VRB DayEnd Files", K::kStoreDayEndFiles), true);
    return u;
}

bool RunTask() { return userFiles().RunTask(); }
bool RunOrdersFilesTask() { return orderFiles().RunTask(); }
bool RunDayEndFilesTask() { return dayEndFiles().RunTask(); }

}  // namespace pellStore_Snd_Files
