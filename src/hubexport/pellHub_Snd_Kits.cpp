#include "hubexport/pellHub_Snd_Kits.h"

#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "common/zolFormats.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "records/SqlDialect.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "records/zolSqlStatement.h"
#include "tables/zolDBRK_Kits.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace M = ZolDBRK_MSDE;
namespace G = pellGlobal;
namespace R = pellDBRK_Interface;

namespace pellHub_Snd_Kits {

namespace {

constexpr int kKits = R::tblKits;
const QString kNoDate = QStringLiteral("00000000");
// Change-log lines between two yields to the window system.
constexpr qint64 kLinesPerYield = 1000;
// Changed kits whose rows are read together (a statement or two a page, not one a kit).
constexpr qsizetype kKitsPerRead = 500;
// Kit rows a server hands over at a time (a row is a few dozen bytes).
constexpr int kRowsPerPage = 5000;

// Sections gathered before they go to the file: a write per few thousand rows, not per row.
constexpr qsizetype kKitBytesPerWrite = qsizetype(64) << 10;

// The two layouts, found once: a chain's kit rows would look them up by name row by row.
const pellRecordCodec::SectionLayout& kitSection(int count) {
    static const pellRecordCodec::SectionLayout& opening =
        *pellExchangeKinds::Get("HBKT").section(QStringLiteral("INVENTORY KIT"));
    static const pellRecordCodec::SectionLayout& continued =
        *pellExchangeKinds::Get("HBKT").section(QStringLiteral("CONTINUED"));
    return count == 1 ? opening : continued;
}
const pellRecordCodec::SectionLayout& removedSection() {
    static const pellRecordCodec::SectionLayout& s =
        *pellExchangeKinds::Get("HBKT").section(QLatin1String(pellExchangeKinds::kKitRemovedSection));
    return s;
}
const pellRecordCodec::SectionLayout& allKitsSection() {
    static const pellRecordCodec::SectionLayout& s =
        *pellExchangeKinds::Get("HBKT").section(QLatin1String(pellExchangeKinds::kAllKitsSection));
    return s;
}

// One section of no kit row (the kit `kit` removed, or the whole table beginning) written.
bool writeMarkSection(pellSendFiles::ExchangeFile& file, const pellRecordCodec::SectionLayout& layout, const QString& kit) {
    zolDBRK_Kits::gKitsRec.KitSL = kit;
    bool ok = true;
    const QByteArray bytes = pellHub_Snd_Frame::SectionBytes(layout, zolDBRK_Kits::module(), ok);
    if (!ok) {
        file.fail();
        return false;
    }
    return file.write(bytes.constData(), bytes.size());
}

// A code of the row as SQLite holds it and NOCASE compares it (the ASCII letters alone
// folded), against the one kept: True when the two are the same code. The row's code is then
// kept in its place, in the room the one before had.
bool keepStoredCode(const zolSqlStatement& row, int column, QByteArray& kept) {
    int bytes = 0;
    const char* text = row.utf8Text(column, bytes);
    QByteArray converted;
    if (!text) {
        converted = row.textValue(column).toUtf8();
        text = converted.constData();
        bytes = int(converted.size());
    }
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    bool same = kept.size() == bytes;
    for (int i = 0; same && i < bytes; ++i) same = lower(kept.at(i)) == lower(text[i]);
    kept.resize(bytes);
    std::memcpy(kept.data(), text, size_t(bytes));
    return same;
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
    // A date after today was written by a clock that ran ahead and was set right since: the
    // changes logged from today on are the ones it has not sent.
    const double since = std::min(rk_Conv::Val(lastSent),
                                  rk_Conv::Val(pellHub_Snd_Frame::Now().date().toString(QStringLiteral("yyyyMMdd"))));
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
    KitsRecord& r = zolDBRK_Kits::gKitsRec;
    const QString table = M::gTableDefs().at(kKits).TableName;
    const std::vector<zolColumnInfo>& columns = M::Columns(table);
    bool ok = true;
    const SqlDialect::Engine engine = M::dialect().engine();
    QString sql = QStringLiteral("SELECT * FROM ") + table;
    if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
    // SQLite orders by the pair alone from its (KitSL, SL) index, each pair's rows in rowid
    // order, with no sort at all; ordered by Qty too, it sorts the rows of every pair on
    // their own, a sort begun and ended per component of a chain's kits (most of the
    // export's read). A pair's rows, seldom more than one, are put in Qty order here
    // instead, rows alike in all three kept in rowid order as those sorts kept them.
    int kitColumn = -1, slColumn = -1;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(QLatin1String("KitSL"), Qt::CaseInsensitive) == 0) kitColumn = int(i);
        if (columns[i].name.compare(QLatin1String("SL"), Qt::CaseInsensitive) == 0) slColumn = int(i);
    }
    const bool byPair = engine == SqlDialect::Engine::SQLite && kitColumn >= 0 && slColumn >= 0;
    if (byPair) {
        sql += QStringLiteral(" ORDER BY KitSL, SL, rowid");
    } else {
        // A page at a time on a server, so that a chain's kits are never held whole: one
        // sorted selection handed over in pages, not a list of row identities read first and
        // each page found and sorted again. There the identity breaks the ties, as it always
        // has.
        sql += QStringLiteral(" ORDER BY KitSL, SL, Qty");
        if (engine == SqlDialect::Engine::PostgreSQL) sql += QStringLiteral(", ") + M::dialect().rowIdentity();
    }
    const bool shown = pellLog::ShowsActivity();
    QByteArray sections;
    // The record's row as it goes out: its activity line and its section.
    const auto put = [&] {
        if (shown) pellLog::ShowActivity(r.KitSL + QLatin1Char(' ') + r.SL + QLatin1Char(' ') + QString::number(r.Qty), false);
        ++count;
        // The section's fields are found once per layout, not by name on every line.
        if (!pellHub_Snd_Frame::AppendSectionBytes(sections, kitSection(count), m)) {
            ok = false;
            file.fail();
        } else if (sections.size() >= kKitBytesPerWrite) {
            ok = file.write(sections.constData(), sections.size());
            sections.resize(0);
        }
        return ok && !G::gbCancel;
    };
    std::vector<KitsRecord> pair;  // the rows of the pair read last, in rowid order
    QByteArray pairKit, pairSl;
    const auto putPair = [&] {
        if (pair.size() > 1)
            std::stable_sort(pair.begin(), pair.end(), [](const KitsRecord& a, const KitsRecord& b) { return a.Qty < b.Qty; });
        bool going = true;
        for (const KitsRecord& k : pair) {
            r = k;
            if (!(going = put())) break;
        }
        pair.clear();
        return going;
    };
    bool stopped = false;
    const bool read = M::ReadRowsInPages(sql, params, kRowsPerPage, [&](const zolSqlStatement& row) {
        m.LoadFromStatement(row, kKits, columns);
        if (!byPair) return put();
        const bool sameKit = keepStoredCode(row, kitColumn, pairKit);
        const bool sameSl = keepStoredCode(row, slColumn, pairSl);
        if (!pair.empty() && !(sameKit && sameSl)) {
            const KitsRecord next = r;
            if (!putPair()) {
                stopped = true;
                return false;
            }
            r = next;
        }
        pair.push_back(r);
        return true;
    });
    if (read && !stopped && !pair.empty()) putPair();
    if (read && ok && !sections.isEmpty()) ok = file.write(sections.constData(), sections.size());
    return read && ok;
}

bool KitsExport::writeKitRows(pellSendFiles::ExchangeFile& file, const QString& kit, int& count) {
    int rows = 0;
    const bool ok = writeRows(file, QStringLiteral("KitSL = ?"), {rk_Conv::RTrim(kit)}, rows);
    count += rows;
    return ok;
}

bool KitsExport::writeChangedKits(pellSendFiles::ExchangeFile& file, int& count) {
    zolDBRK_Frame::TableModule& m = zolDBRK_Kits::module();
    const KitsRecord& r = zolDBRK_Kits::gKitsRec;
    // A kit's rows as they go out: the activity line and the section of each.
    using KitRows = std::vector<std::pair<QString, QByteArray>>;
    for (qsizetype from = 0; from < kits_.size(); from += kKitsPerRead) {
        pellDisplay::yieldOnce();
        if (G::gbCancel) return true;
        const QStringList page = kits_.mid(from, kKitsPerRead);
        std::unordered_map<QString, KitRows> rowsOf;
        QVariantList keys;
        for (const QString& kit : page) {
            keys << rk_Conv::RTrim(kit);
            rowsOf[pellHub_Snd_Frame::KeyText(kit)];
        }
        bool sectionOk = true, unplaced = false;
        const bool read = pellHub_Snd_Frame::ReadTableRowsOfKeys(
            kKits, QStringLiteral("KitSL"), QStringLiteral("bpchar"), keys, QString(), QStringLiteral("KitSL, SL, Qty"), {},
            [&] {
                const auto rows = rowsOf.find(pellHub_Snd_Frame::KeyText(r.KitSL));
                if (rows == rowsOf.end()) {
                    unplaced = true;
                    return false;
                }
                // The kit's first row opens it; the rows after it continue it.
                QByteArray section = pellHub_Snd_Frame::SectionBytes(kitSection(int(rows->second.size()) + 1), m, sectionOk);
                rows->second.emplace_back(r.KitSL + QLatin1Char(' ') + r.SL + QLatin1Char(' ') + QString::number(r.Qty),
                                          std::move(section));
                return sectionOk;
            },
            kKitsPerRead);
        if (!sectionOk) {
            file.fail();
            return false;
        }
        if (!read && !unplaced) return false;
        for (const QString& kit : page) {
            if (unplaced) {
                // A row the page's keys did not place (a code the engine compares otherwise):
                // each kit of the page is read by itself, as it stands.
                pellDisplay::yieldOnce();
                if (G::gbCancel) return true;
                const int before = count;
                if (!writeKitRows(file, kit, count)) return false;
                if (count == before && !writeKitRemoved(file, kit, count)) return false;
                continue;
            }
            const KitRows& rows = rowsOf[pellHub_Snd_Frame::KeyText(kit)];
            // A kit the log names that holds no row was removed: the store removes it too.
            if (rows.empty() && !writeKitRemoved(file, kit, count)) return false;
            for (const auto& [shown, section] : rows) {
                pellLog::ShowActivity(shown, false);
                ++count;
                if (!file.write(section.constData(), section.size())) return false;
                if (G::gbCancel) return true;
            }
        }
    }
    return true;
}

bool KitsExport::writeKitRemoved(pellSendFiles::ExchangeFile& file, const QString& kit, int& count) {
    pellLog::ShowActivity(kit + QStringLiteral(" removed"), false);
    ++count;
    return writeMarkSection(file, removedSection(), kit);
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
        // Every kit follows: the store's kit table becomes the hub's, also when it is empty.
        ok = writeMarkSection(files[0], allKitsSection(), QString()) && writeRows(files[0], {}, {}, count);
    } else {
        ok = writeChangedKits(files[0], count);
    }
    if (G::gbCancel) return false;  // nothing zipped; the file stays as it was before the run
    if (!ok || !files.Finish()) {
        if (!files.AnyFailed())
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
