#include "storeimport/pellStore_Rcv_InternalUseCodes.h"

#include "common/rk_Ansi.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"

#include <QDir>
#include <QSaveFile>

namespace P = pellImportPackage;

namespace pellStore_Rcv_InternalUseCodes {

namespace {

// The payload is read this much at a time, and the copy written out in pieces of about
// this size: a chain's list of any length never stands whole in memory.
constexpr qint64 kIucChunk = qint64(1) << 20;

// Copies the payload's lines (CR LF, a lone CR or a lone LF ends one; a last line
// without an end counts) into INTUSE.ZOL, each ended by CR LF.
void copyLines(pellStore_Rcv_Frame::StoreImport& imp, QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) {
    const QString target = QDir(imp.params().dataFolder).filePath(kFileName);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) P::FileError(kFileName);
    QByteArray bytes, copy;
    const auto flush = [&] {
        if (out.write(copy) != copy.size()) P::FileError(kFileName);
        copy.resize(0);
    };
    qsizetype at = 0;
    bool atEnd = false;
    while (!tally.stopped) {
        // A line runs to a CR or an LF; a CR that is the last byte read may be the first
        // half of a CR LF, so the next piece is read before that line is taken.
        const char* const begin = bytes.constData();
        const char* const stop = begin + bytes.size();
        const char* from = begin + at;
        const char* end = from;
        while (end < stop && *end != '\r' && *end != '\n') ++end;
        if (end == stop || (*end == '\r' && end + 1 == stop && !atEnd)) {
            if (atEnd) {
                if (from == stop) break;
                // the last line, without an end
            } else {
                bytes.remove(0, at);
                at = 0;
                const qsizetype kept = bytes.size();
                bytes.resize(kept + kIucChunk);
                const qint64 got = payload.read(bytes.data() + kept, kIucChunk);
                if (got < 0) P::FileError(imp.PayloadName());
                bytes.resize(kept + qsizetype(got));
                atEnd = got == 0;
                continue;
            }
        }
        if (!imp.KeepReading(tally)) break;
        const qsizetype length = end - from;
        at = end - begin;
        if (end < stop) ++at;
        if (end < stop && *end == '\r' && end + 1 < stop && end[1] == '\n') ++at;
        // Shown without its trailing blanks (a blank is one byte, the same in every code page).
        qsizetype shown = length;
        while (shown > 0 && from[shown - 1] == ' ') --shown;
        pellLog::ShowActivity(rk_Ansi::decode(from, shown), false);
        copy.append(from, length);
        copy.append("\r\n", 2);
        if (copy.size() >= kIucChunk) flush();
        ++tally.stored;
    }
    // Stopped half way, or nothing to copy: the old file stays.
    if (tally.stopped || tally.stored == 0) {
        out.cancelWriting();
        return;
    }
    flush();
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
