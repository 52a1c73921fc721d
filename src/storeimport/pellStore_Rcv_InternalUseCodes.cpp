#include "storeimport/pellStore_Rcv_InternalUseCodes.h"

#include "common/rk_Ansi.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "records/pellPlainLines.h"

#include <QDir>
#include <QSaveFile>

namespace P = pellImportPackage;

namespace pellStore_Rcv_InternalUseCodes {

namespace {

// Copies the payload's lines (CR LF, a lone CR or a lone LF ends one; a last line
// without an end counts) into INTUSE.ZOL, each ended by CR LF.
void copyLines(pellStore_Rcv_Frame::StoreImport& imp, QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) {
    const QString target = QDir(imp.params().dataFolder).filePath(kFileName);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) P::FileError(kFileName);
    pellRecordCodec::PlainLinesOut copy(out);
    pellRecordCodec::PlainLines lines(payload, pellRecordCodec::PlainLines::Ends::AnyBreak);
    QByteArrayView line;
    const bool shown = pellLog::ShowsActivity();
    while (lines.next(line)) {
        if (!imp.KeepReading(tally)) break;
        if (shown) {
            // Shown without its trailing blanks (a blank is one byte, the same in every code page).
            qsizetype size = line.size();
            while (size > 0 && line[size - 1] == ' ') --size;
            pellLog::ShowActivity(rk_Ansi::decode(line.data(), size), false);
        }
        if (!copy.write(line)) P::FileError(kFileName);
        ++tally.stored;
    }
    if (lines.readError()) P::FileError(imp.PayloadName());
    // Stopped half way, or nothing to copy: the old file stays.
    if (tally.stopped || tally.stored == 0) {
        out.cancelWriting();
        return;
    }
    if (!copy.finish() || !out.commit()) P::FileError(kFileName);
}

}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SIUCRCV"),
        .header = QStringLiteral("Importing Internal Use Codes"),
        .what = QStringLiteral("Internal Use Codes"),
        .code = QStringLiteral("HBIU"),
        .names = pellStore_Rcv_Frame::PackageNames::Exact,
        .readPayload = copyLines,
    };
    return k;
}

pellStore_Rcv_Frame::StoreImport& importer() {
    static pellStore_Rcv_Frame::StoreImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellStore_Rcv_InternalUseCodes
