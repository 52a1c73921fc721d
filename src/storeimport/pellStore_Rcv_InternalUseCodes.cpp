#include "storeimport/pellStore_Rcv_InternalUseCodes.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"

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
    const QByteArray bytes = payload.readAll();
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (!imp.KeepReading(tally)) break;
        qsizetype end = at;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        const QByteArray line = bytes.mid(at, end - at);
        at = end;
        if (at < bytes.size() && bytes[at] == '\r' && ++at < bytes.size() && bytes[at] == '\n') ++at;
        else if (at == end && at < bytes.size()) ++at;  // a lone LF
        pellLog::ShowActivity(rk_Conv::RTrim(rk_Ansi::decode(line)), false);
        if (out.write(line + "\r\n") != line.size() + 2) P::FileError(kFileName);
        ++tally.stored;
    }
    // Stopped half way, or nothing to copy: the old file stays.
    if (tally.stopped || tally.stored == 0) {
        out.cancelWriting();
        return;
    }
    if (!out.commit()) P::FileError(kFileName);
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
