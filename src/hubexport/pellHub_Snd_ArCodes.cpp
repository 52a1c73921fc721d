/*
 * Moves AR code changes from the import folder's file to the export folder's file for one store.
 * ReadParameters settles the import folder, SendToStores formats the store number, and ExportStore
 * copies whole records, finishes the target and only then trims the source. That order matters: a
 * copy that fails or is stopped leaves the source untouched for another run.
 */
#include "hubexport/pellHub_Snd_ArCodes.h"

#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "records/pellPlainLines.h"
#include "station/clsDataPath.h"

#include <QFileInfo>

namespace G = pellGlobal;

namespace pellHub_Snd_ArCodes {

namespace {

constexpr int kLinesPerChange = 3;

// True when both names stand for one file on disk.
bool sameFile(const QString& a, const QString& b) {
    // A canonical path is empty for a file that does not exist, so a target not yet made never
    // counts as the same file as the source.
    const QString ca = QFileInfo(rk_Files::gfs_RealPath(a)).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(rk_Files::gfs_RealPath(b)).canonicalFilePath();
}

// The changes of `source` are the export's now: what stays of it is the record it ends
// inside (its last `leftOver` lines), or nothing. Another run never passes them on again.
bool takeOutCopied(const QString& source, int leftOver, QString& why) {
    const QString real = rk_Files::gfs_RealPath(source);
    if (leftOver <= 0) {
        QFile f(real);
        if (f.remove()) return true;
        why = f.errorString();
        return false;
    }
    QFile in(real);
    if (!in.open(QIODevice::ReadOnly)) {
        why = in.errorString();
        return false;
    }
    QList<QByteArray> lines;
    {
        pellRecordCodec::PlainLines text(in, pellRecordCodec::PlainLines::Ends::AnyBreak);
        QByteArrayView line;
        while (text.next(line)) {
            lines << line.toByteArray();
            if (lines.size() > leftOver) lines.removeFirst();
        }
    }
    // Closed before the save, because Windows may refuse to replace a file that is still open.
    in.close();
    QByteArray rest;
    for (const QByteArray& l : lines) rest += l + "\r\n";
    return rk_Files::gfb_SaveFileAtomic(real, rest, rk_Files::SaveMode::Replace, &why);
}

}  // namespace

const pellHub_Snd_Frame::LineCopy& ChangeCopy() {
    // Indexes count from 0: a record of the lines X, A100, B200 is shown as "A100 -> B200".
    static const pellHub_Snd_Frame::LineCopy how{
        .linesPerRecord = kLinesPerChange,
        .shown = [](const QStringList& lines) { return lines.at(1) + QStringLiteral(" -> ") + lines.at(2); },
    };
    return how;
}

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HARCSND"),
        .title = QStringLiteral("Hub Send AR Code Changes"),
        .what = QStringLiteral("AR Code Changes"),
        .files = {pellHub_Snd_Frame::SendFile::Of("HBAC", true)},
        .workList = false,
    };
    return k;
}

ArCodesExport::ArCodesExport() : HubExport(pellHub_Snd_ArCodes::kind()) {}

void ArCodesExport::ReadParameters() {
    HubExport::ReadParameters();
    importFolder_ = rk_Files::gfs_AddBackslash(
        rk_Text::gfv_ValueAfterKey(G::gsTaskParameters, QStringLiteral("IMPORTPATH=")));
    // Tested after the separator is added, so this relies on gfs_AddBackslash leaving a blank path
    // blank.
    if (importFolder_.trimmed().isEmpty()) importFolder_ = rk_Files::gfs_AddBackslash(goDataPath().DataPath());
}

bool ArCodesExport::SendToStores() {
    if (G::gbCancel || p_.store.isEmpty()) return false;
    return ExportStore(pellMessage::FormatStoreNumber(p_.store));
}

bool ArCodesExport::ExportStore(const QString& store) {
    if (!AcceptStore(store)) return false;
    const QString name = kind_.code() + store + QStringLiteral(".EXP");
    const QString source = importFolder_ + name;
    const QString target = BaseName(store) + QStringLiteral(".EXP");
    if (!rk_Files::gfb_FileExistsFso(source)) return false;
    bool stopped = false;
    int leftOver = 0;
    if (sameFile(source, target)) {
        // The changes are in the export already: read, never appended to themselves.
        const qint64 whole = CopyLines(source, nullptr, ChangeCopy(), stopped);
        return whole > 0 && !stopped;
    }
    pellSendFiles::ExchangeFile out(target, true);
    // leftOver receives the number of lines after the last whole record; it decides below how much
    // of the source is kept.
    const qint64 copied = CopyLines(source, &out, ChangeCopy(), stopped, &leftOver);
    if (stopped) return false;  // `out` is dropped unfinished: the export stays as it was
    if (copied < 0 || !out.finish()) {
        pellLog::ShowActivity(QStringLiteral("Unable to copy ") + source + QStringLiteral(" to ") + target, true);
        failed_ = true;
        return false;
    }
    if (leftOver > 0) pellLog::ShowActivity(QStringLiteral("Incomplete AR Code Change Skipped"), true);
    // A source of only two lines ends here: the incomplete record has been reported, nothing was
    // copied, and the source keeps both lines.
    if (copied <= 0) return false;
    // Left as it was, the source would be appended again at every run.
    if (QString why; !takeOutCopied(source, leftOver, why)) {
        pellLog::ShowActivity(QStringLiteral("Unable to remove the changes sent from ") + source + QStringLiteral(": ") + why,
                              true);
        // The changes are in the export by now, but the task still fails, since the source holds
        // them too.
        failed_ = true;
        return false;
    }
    return true;
}

ArCodesExport& exporter() {
    static ArCodesExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_ArCodes
