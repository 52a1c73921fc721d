#include "hubexport/pellHub_Snd_PriceChanges.h"

#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"

#include <QFile>
#include <QStringDecoder>

namespace G = pellGlobal;

namespace pellHub_Snd_PriceChanges {

namespace {

constexpr char kCode[] = "HBPC";
constexpr qint64 kChunk = 64 * 1024;
constexpr qint64 kLinesPerYield = 200;

// folded into HubExport::CopyLines at merge
bool CopyLines(const QString& sourcePath, pellSendFiles::ExchangeFile& out, bool& stopped) {
    stopped = false;
    QFile in(rk_Files::gfs_RealPath(sourcePath));
    if (!in.open(QIODevice::ReadOnly)) return false;
    QStringDecoder shown("windows-1252");
    qint64 lines = 0;
    // Each line goes on as its bytes (never re-encoded), ended by CR LF; CR LF, a lone CR
    // or a lone LF ends a line in the source, and a last line without an end counts.
    auto put = [&](const QByteArray& line) {
        if (++lines % kLinesPerYield == 0) pellDisplay::yieldOnce();
        pellLog::ShowActivity(shown(line), false);
        if (G::gbCancel) {
            stopped = true;
            return false;
        }
        return out.write(line.constData(), line.size()) && out.write("\r\n", 2);
    };
    QByteArray pending;
    bool afterCr = false;
    for (;;) {
        const QByteArray chunk = in.read(kChunk);
        if (chunk.isEmpty()) break;
        for (char c : chunk) {
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            if (c == '\r' || c == '\n') {
                if (!put(pending)) return false;
                pending.clear();
            } else {
                pending += c;
            }
        }
    }
    if (in.error() != QFileDevice::NoError) return false;
    return pending.isEmpty() || put(pending);
}

}  // namespace

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HPRCCSND"),
        // No title: this task names none.
        .what = QStringLiteral("Price Changes"),
        // Lines collect onto what a failed zip left.
        .files = {pellHub_Snd_Frame::SendFile::Of(kCode, true)},
        .workList = false,
    };
    return k;
}

PriceChangesExport::PriceChangesExport() : HubExport(pellHub_Snd_PriceChanges::kind()) {}

void PriceChangesExport::ReadParameters() {
    HubExport::ReadParameters();
    priceFile_ = rk_Text::gfs_ValueAfterKey(G::gsTaskParameters, QStringLiteral("PRICEFILE="), QStringLiteral(" "));
}

QString PriceChangesExport::ListFor(const QString& store) const {
    const QString folder = rk_Files::gfs_AddBackslash(p_.dataFolder);
    QString list = priceFile_.isEmpty() ? folder + QStringLiteral("PRCC") + store + QStringLiteral(".LST") : priceFile_;
    if (rk_Files::gfb_FileExistsFso(list)) return list;
    list = folder + QStringLiteral("PRCC") + pellMessage::FormatStoreNumber(OwnStoreNumber()) + QStringLiteral(".LST");
    return rk_Files::gfb_FileExistsFso(list) ? list : QString();
}

void PriceChangesExport::ShowHeader(bool copying) {
    // A store named by the task is shown as the task gave it while its list is copied.
    const QString named =
        !copying || p_.store.isEmpty() ? QString() : QStringLiteral("Store #") + p_.store + QLatin1Char(' ');
    pellMessage::ShowTaskHeader(QStringLiteral("Exporting ") + named + kind_.what, kind_.site);
}

bool PriceChangesExport::SendToStores() {
    if (G::gbCancel) return false;
    QStringList stores;
    if (!p_.store.isEmpty()) {
        stores << pellMessage::FormatStoreNumber(p_.store);
    } else {
        bool opened = true;
        stores = pellHub_Snd_Frame::StoreListStores(&opened);
        if (!opened) failed_ = true;
    }
    bool result = false;
    for (const QString& store : stores) {
        result = ExportStore(store);
        if (G::gbCancel) return false;
    }
    return result;
}

bool PriceChangesExport::ExportStore(const QString& store) {
    const QString list = ListFor(store);
    if (list.isEmpty()) {
        ShowHeader(false);
        pellLog::ShowActivity(QStringLiteral("No Price File"), false);
        return false;
    }
    return ExportList(store, list);
}

bool PriceChangesExport::ExportList(const QString& store, const QString& list) {
    if (!pellHub_Snd_Frame::IsSafeStoreText(store)) {
        pellLog::ShowActivity(QStringLiteral("Invalid Store [") + store + QLatin1Char(']'), true);
        failed_ = true;
        return false;
    }
    ShowHeader(true);
    const QString base = BaseName(store);
    const QString exp = base + QStringLiteral(".EXP");
    pellSendFiles::ExchangeFile out(exp, kind_.files.front().append);
    bool stopped = false;
    const bool copied = CopyLines(list, out, stopped);
    if (stopped) return false;  // `out` is dropped unfinished: the old .EXP stays as it was
    if (!copied || !out.finish()) {
        pellLog::ShowActivity(QStringLiteral("Unable to copy ") + list + QStringLiteral(" to ") + exp, true);
        failed_ = true;
        return false;
    }
    if (!pellSendFiles::HasBytes(exp)) {
        rk_Files::gp_KillIfExists(exp);
        return false;
    }
    const bool zipped = ZipExport(true, base);
    if (!zipped) failed_ = true;  // the .EXP stays, and the next run adds to it
    return zipped;
}

PriceChangesExport& exporter() {
    static PriceChangesExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_PriceChanges
