#include "hubexport/pellHub_Snd_Kits.h"

#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "common/zolFormats.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "records/zolSqlStatement.h"
#include "tables/zolDBRK_Kits.h"

#include <QFile>
#include <QSet>

namespace M = ZolDBRK_MSDE;
namespace G = pellGlobal;
namespace R = pellDBRK_Interface;

namespace pellHub_Snd_Kits {

namespace {

constexpr int kKits = R::tblKits;
const QString kNoDate = QStringLiteral("00000000");
// Change-log lines between two yields to the window system.
constexpr qint64 kLinesPerYield = 1000;

const pellRecordCodec::SectionLayout& kitSection(int count) {
    const pellExchangeKinds::ExchangeKind& k = pellExchangeKinds::Get("HBKT");
    return *k.section(count == 1 ? QStringLiteral("INVENTORY KIT") : QStringLiteral("CONTINUED"));
}

}  // namespace

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HKITSND"),
        .title = QStringLiteral("Hub Send Kits"),
        .what = QStringLiteral("Inventory Kits"),
        // A store's file collects onto what a failed zip left.
        .files = {pellHub_Snd_Frame::SendFile::Of("HBKT", true)},
        .table = kKits,
        .workList = false,
        .skipOwnStore = true,
    };
    return k;
}

KitsExport::KitsExport() : HubExport(pellHub_Snd_Kits::kind()) {}

QString KitsExport::dataFile(const QString& name) const { return rk_Files::gfs_AddBackslash(p_.dataFolder) + name; }

QString KitsExport::ReadLastSentDate() const {
    QFile f(rk_Files::gfs_RealPath(dataFile(QStringLiteral("HBKT.SET"))));
    if (!f.open(QIODevice::ReadOnly)) return kNoDate;
    const QStringList lines = pellRecordCodec::SplitLines(f.readAll());
    return lines.isEmpty() ? QString() : lines.front().trimmed();
}

bool KitsExport::WriteLastSentDate() const {
    const QByteArray line = pellHub_Snd_Frame::Now().date().toString(QStringLiteral("yyyyMMdd")).toLatin1() + "\r\n";
    return rk_Files::gfb_SaveFileAtomic(dataFile(QStringLiteral("HBKT.SET")), line);
}

QStringList KitsExport::ChangedKits(const QString& lastSent, bool& found) const {
    QStringList kits;
    QFile f(rk_Files::gfs_RealPath(dataFile(QStringLiteral("INVHIST.ZOL"))));
    found = f.open(QIODevice::ReadOnly);
    if (!found) return kits;
    const double since = rk_Conv::Val(lastSent);
    QSet<QString> seen;
    pellRecordCodec::SectionReader in(f);
    QString line;
    while (in.readLine(line)) {
        if (in.lineNumber() % kLinesPerYield == 0) pellDisplay::yieldOnce();
        if (G::gbCancel) break;
        if (since > rk_Conv::Val(line.left(8))) continue;  // sent before
        // A line too short to name an item names no kit.
        if (line.size() < 18 || line.at(15) != QLatin1Char('K')) continue;
        const QString kit = zolFormats::gfs_UnformatSL(line.mid(17, 9));
        // A kit changed several times goes out once: the store adds every section it gets.
        if (seen.contains(kit.toUpper())) continue;
        seen.insert(kit.toUpper());
        kits << kit;
    }
    return kits;
}

bool KitsExport::SendToStores() {
    zipped_ = false;
    kits_.clear();
    haveLog_ = false;
    const QString lastSent = ReadLastSentDate();
    if (!p_.sendAllOn()) kits_ = ChangedKits(lastSent, haveLog_);
    const bool result = HubExport::SendToStores();
    // The stores of this run all had the changes since the date read before the first one.
    if (p_.manualStore.trimmed().isEmpty() && zipped_ && !failed_ && !G::gbCancel && !WriteLastSentDate()) {
        pellLog::ShowActivity(QStringLiteral("Unable to write ") + dataFile(QStringLiteral("HBKT.SET")), true);
        failed_ = true;
    }
    return result;
}

bool KitsExport::writeRows(pellSendFiles::ExchangeFile& file, const QString& condition, const QVariantList& params,
                           int& count) {
    zolDBRK_Frame::TableModule& m = zolDBRK_Kits::module();
    const QString table = M::gTableDefs().at(kKits).TableName;
    const std::vector<zolColumnInfo>& columns = M::Columns(table);
    QString sql = QStringLiteral("SELECT * FROM ") + table;
    if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
    sql += QStringLiteral(" ORDER BY KitSL, SL, Qty");
    bool ok = true;
    const bool read = M::ReadRows(sql, params, [&](const zolSqlStatement& row) {
        m.LoadFromStatement(row, kKits, columns);
        const KitsRecord& r = zolDBRK_Kits::gKitsRec;
        pellLog::ShowActivity(r.KitSL + QLatin1Char(' ') + r.SL + QLatin1Char(' ') + QString::number(r.Qty), false);
        ++count;
        // The section's fields are found once per layout, not by name on every line.
        const QByteArray section = pellHub_Snd_Frame::SectionBytes(kitSection(count), m, ok);
        if (!ok) file.fail();
        else ok = file.write(section.constData(), section.size());
        return ok && !G::gbCancel;
    });
    return read && ok;
}

bool KitsExport::ExportStore(const QString& store) {
    if (!AcceptStore(store)) return false;
    if (!p_.sendAllOn() && !haveLog_) return false;  // no change log: nothing to send
    if (!R::OpenTableByNumber(kKits)) {
        failed_ = true;
        return false;
    }
    StoreFiles files = OpenStoreFiles(store);
    bool ok = true;
    int count = 0;
    if (p_.sendAllOn()) {
        ok = writeRows(files[0], {}, {}, count);
    } else {
        for (const QString& kit : kits_) {
            pellDisplay::yieldOnce();
            if (G::gbCancel || !ok) break;
            int rows = 0;
            ok = writeRows(files[0], QStringLiteral("KitSL = ?"), {rk_Conv::RTrim(kit)}, rows);
            count += rows;
        }
    }
    if (G::gbCancel) return false;  // nothing zipped; the file stays as it was before the run
    if (!ok || !files.Finish()) {
        pellLog::ShowActivity(QStringLiteral("Unable to write the exchange file of store ") + store, true);
        failed_ = true;
        return false;
    }
    // What a failed zip left goes out with the new sections, or alone.
    if (!pellSendFiles::HasBytes(BaseName(store) + QStringLiteral(".EXP"))) return false;
    const bool zipped = ZipStoreFiles(store, {0}).front();
    if (!zipped) failed_ = true;
    zipped_ = zipped_ || zipped;
    return zipped && count > 0;
}

KitsExport& exporter() {
    static KitsExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_Kits
