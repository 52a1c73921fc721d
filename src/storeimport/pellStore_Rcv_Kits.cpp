#include "storeimport/pellStore_Rcv_Kits.h"

#include "common/rk_Conv.h"
#include "common/zolError.h"
#include "common/zolFormats.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolBatch.h"
#include "records/zolDBRK_Frame.h"
#include "records/zolSqlStatement.h"
#include "tables/zolDBRK_Kits.h"

#include <QScopeGuard>
#include <algorithm>
#include <optional>
#include <utility>

namespace M = ZolDBRK_MSDE;
namespace P = pellImportPackage;
using zolDBRK_Kits::gKitsRec;

namespace pellStore_Rcv_Kits {

namespace {

constexpr int kKits = pellDBRK_Interface::tblKits;

// A code as the table compares it: without trailing blanks, letter case aside. A code of
// plain ASCII (a chain's codes) is made in one pass; any other as RTrim and toUpper make it.
QString compared(const QString& code) {
    const char16_t* in = reinterpret_cast<const char16_t*>(code.constData());
    qsizetype n = code.size();
    while (n > 0 && in[n - 1] == u' ') --n;
    QString out(n, Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = in[i];
        if (u >= 0x80) return rk_Conv::RTrim(code).toUpper();
        to[i] = u >= u'a' && u <= u'z' ? char16_t(u - (u'a' - u'A')) : u;
    }
    return out;
}

QString kitActivityLine() {
    return gKitsRec.KitSL + QLatin1Char(' ') + gKitsRec.SL + QLatin1Char(' ') + QString::number(gKitsRec.Qty);
}

std::vector<pellStore_Rcv_Frame::Kind::Section> kitSections() {
    namespace K = pellExchangeKinds;
    const K::ExchangeKind& kits = K::Get("HBKT");
    std::vector<pellStore_Rcv_Frame::Kind::Section> out;
    // Both markers carry one kit row.
    for (const char* name : {"INVENTORY KIT", "CONTINUED"})
        out.push_back({.layout = *kits.section(QLatin1String(name)),
                       .save = [](pellStore_Rcv_Frame::StoreImport& i) {
                           return static_cast<KitsImport&>(i).SaveKitLine();
                       }});
    out.push_back({.layout = *kits.section(QLatin1String(K::kKitRemovedSection)),
                   .save = [](pellStore_Rcv_Frame::StoreImport& i) { return static_cast<KitsImport&>(i).RemoveKit(); },
                   .ownTurn = true});
    out.push_back({.layout = *kits.section(QLatin1String(K::kAllKitsSection)),
                   .save = [](pellStore_Rcv_Frame::StoreImport& i) { return static_cast<KitsImport&>(i).TakeAllKits(); },
                   .ownTurn = true});
    return out;
}

}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SKITRCV"),
        .header = QStringLiteral("Importing Kits"),
        .what = QStringLiteral("Inventory Kits"),
        .code = QStringLiteral("HBKT"),
        // The hub's export stamps its zips; a plain name is taken as well.
        .names = pellStore_Rcv_Frame::PackageNames::Wildcard,
        .table = kKits,
        .pages = [] { return importer().NewPage(); },
        .saveFailedText =
            [](const zolDBRK_Frame::TableModule&) {
                return QStringLiteral("Kit Item [") + zolFormats::gfs_FormatSL(gKitsRec.SL) +
                       QStringLiteral("] Save Failed");
            },
        .activity = [](const zolDBRK_Frame::TableModule&) { return kitActivityLine(); },
        .sections = kitSections(),
    };
    return k;
}

KitsImport::KitsImport() : StoreImport(pellStore_Rcv_Kits::kind()) {}

void KitsImport::ReadPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) {
    kits_.clear();
    heldRows_.reset();
    wholeTable_ = false;
    refusedKits_.clear();
    StoreImport::ReadPayload(payload, tally);
}

bool KitsImport::HeldRowsAtStart() {
    if (!heldRows_) {
        bool any = false;
        const QString table = M::gTableDefs().at(kKits).TableName;
        // Unknown (the read failed): as if it held rows, so nothing is left undeleted.
        const bool read = M::ReadRows(QStringLiteral("SELECT TOP 1 1 FROM ") + table, {},
                                      [&](const zolSqlStatement&) {
                                          any = true;
                                          return false;
                                      });
        heldRows_ = any || !read;
    }
    return *heldRows_;
}

namespace {
// A compared code as the bytes of one number: its Latin-1 letters from the top, zeros after
// them (no letter is a zero, so no two codes share a number); nothing for a longer code or
// another letter.
std::optional<std::uint64_t> packedKitCode(const QString& code) {
    if (code.size() > 8) return std::nullopt;
    std::uint64_t n = 0;
    for (qsizetype i = 0; i < 8; ++i) {
        const char16_t c = i < code.size() ? code.at(i).unicode() : u'\0';
        if (i < code.size() && (c == 0 || c > 0xff)) return std::nullopt;
        n = (n << 8) | c;
    }
    return n;
}
}  // namespace

bool KitsImport::KitSet::contains(const QString& code) const {
    const auto n = packedKitCode(code);
    if (!n) return others_.contains(code);
    return recent_.contains(*n) || std::binary_search(sorted_.begin(), sorted_.end(), *n);
}

bool KitsImport::KitSet::insert(const QString& code) {
    if (contains(code)) return false;
    const auto n = packedKitCode(code);
    if (!n) {
        others_.insert(code);
        return true;
    }
    recent_.insert(*n);
    // Merged once the recent ones are a sixteenth of the list: each code is moved a few
    // times over the package, and the recent set stays small.
    if (recent_.size() >= std::max<qsizetype>(1024, qsizetype(sorted_.size() / 16))) merge();
    return true;
}

void KitsImport::KitSet::merge() {
    const size_t before = sorted_.size();
    sorted_.insert(sorted_.end(), recent_.cbegin(), recent_.cend());
    std::sort(sorted_.begin() + qsizetype(before), sorted_.end());
    std::inplace_merge(sorted_.begin(), sorted_.begin() + qsizetype(before), sorted_.end());
    recent_.clear();
}

void KitsImport::KitSet::remove(const std::vector<QString>& codes) {
    std::vector<std::uint64_t> gone;
    for (const QString& c : codes) {
        const auto n = packedKitCode(c);
        if (!n) others_.remove(c);
        else if (!recent_.remove(*n)) gone.push_back(*n);
    }
    if (gone.empty()) return;
    std::sort(gone.begin(), gone.end());
    std::erase_if(sorted_, [&](std::uint64_t n) { return std::binary_search(gone.begin(), gone.end(), n); });
}

void KitsImport::KitSet::clear() {
    sorted_ = {};
    recent_ = {};
    others_ = {};
}

namespace {
// Removes the row of a component of a kit the package has already replaced: any row such a
// kit still holds was written by this package.
void deleteKitComponent(const QString& table, const QString& kitCode, const QString& sl) {
    M::Execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE KitSL = ? AND SL = ?"), {kitCode, sl});
}

// Removes every row of the kits `codes` (bound as SaveKitLine binds them), a statement for
// up to `page` kits.
void deleteKits(const QString& table, const QVariantList& codes, int page) {
    const bool pg = M::dialect().engine() == SqlDialect::Engine::PostgreSQL;
    for (qsizetype at = 0; at < codes.size(); at += page) {
        const QVariantList some = codes.mid(at, page);
        QVariantList params;
        std::vector<QVariantList> kits;
        if (pg)
            for (const QVariant& k : some) kits.push_back({k});
        // PostgreSQL: each kit looked up by the index (the table's statistics may be those
        // of the table before this import filled it).
        const QString where =
            pg ? M::RowsOfKeysLookedUp(table, {QStringLiteral("KitSL")}, kits, {QStringLiteral("bpchar")}, params)
               : M::AnyOf(QStringLiteral("KitSL"), some, QStringLiteral("bpchar"), page, params);
        M::Execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + where, params);
    }
}
}  // namespace

bool KitsImport::SaveKitLine() {
    const QString kit = compared(gKitsRec.KitSL);
    // A line of the whole table that is refused still names its kit: the kit keeps what it held.
    auto refused = qScopeGuard([&] {
        if (wholeTable_ && !kits_.contains(kit)) refusedKits_.insert(kit);
    });
    const QString table = M::gTableDefs().at(kKits).TableName;
    // Codes are bound without their trailing blanks, as the table compares them.
    const QString kitCode = rk_Conv::RTrim(gKitsRec.KitSL), sl = rk_Conv::RTrim(gKitsRec.SL);
    // Within the row's own savepoint: a row that fails takes its deletion back with it. A
    // kit already replaced holds only rows of this package: the component, if written
    // before, goes, so the line replaces it.
    if (!kits_.contains(kit))
        M::Execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE KitSL = ?"), {kitCode});
    else
        deleteKitComponent(table, kitCode, sl);
    if (!M::DBOperation(kKits, opInsert, 0)) return false;
    refused.dismiss();
    kits_.insert(kit);
    return true;
}

bool KitsImport::RemoveKit() {
    M::Execute(QStringLiteral("DELETE FROM ") + M::gTableDefs().at(kKits).TableName + QStringLiteral(" WHERE KitSL = ?"),
               {rk_Conv::RTrim(gKitsRec.KitSL)});
    // Rows the package lists for it after this are all it holds.
    kits_.insert(compared(gKitsRec.KitSL));
    return true;
}

bool KitsImport::TakeAllKits() {
    // Every kit listed from here on replaces the store's, as if none had been listed yet;
    // the rows written so far may be any kit's. A table that holds no row now ends holding
    // only kits listed after this: none is looked for, by a page or at the end.
    kits_.clear();
    refusedKits_.clear();
    heldRows_.reset();
    wholeTable_ = HeldRowsAtStart();
    return true;
}

void KitsImport::RemoveRowsNotNamed() {
    StoreImport::RemoveRowsNotNamed();
    if (!std::exchange(wholeTable_, false)) return;
    const QString table = M::gTableDefs().at(kKits).TableName;
    // Each kit the table holds, by its own code: read whole first, as nothing else may run
    // while a selection is handed over. Only the kits to remove are kept.
    QVariantList gone;
    const bool read = M::ReadRows(QStringLiteral("SELECT DISTINCT KitSL FROM ") + table, {},
                                  [&](const zolSqlStatement& row) {
                                      const QString code = rk_Conv::RTrim(row.textValue(0));
                                      const QString kit = compared(code);
                                      if (!kits_.contains(kit) && !refusedKits_.contains(kit)) gone << code;
                                      return true;
                                  });
    if (!read)
        throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("The rows of ") + table + QStringLiteral(" cannot be read"));
    deleteKits(table, gone, std::max(1, kind().pageSize));
    if (!gone.isEmpty())
        pellLog::ShowActivity(kind().what + QStringLiteral(": ") + QString::number(gone.size()) +
                                  (gone.size() == 1 ? QStringLiteral(" kit") : QStringLiteral(" kits")) +
                                  QStringLiteral(" the sender no longer holds removed"),
                              true);
}

// A page of kit lines written as SaveKitLine writes them one after another: the rows of
// every kit the package names for the first time go in one statement, and so do the
// components, written by earlier pages, of kits replaced before; then the page's lines are
// inserted in batches. A line whose component the page already wrote is written after the
// batch before it, by the same delete of that component. The package's kits learn the
// page's only for good once the whole page is written, so a page saved again line by line
// starts from what the earlier pages wrote.
class KitsImport::Page : public pellStore_Rcv_Frame::RecordsPage<KitsRecord> {
public:
    explicit Page(KitsImport& owner) : RecordsPage(gKitsRec), owner_(owner) {}
    bool Save(pellStore_Rcv_Frame::StoreImport& imp) override {
        zolDBRK_Frame::TableModule& m = imp.Module();
        const QString table = M::gTableDefs().at(kKits).TableName;
        // The page's kits go straight into the package's (copying them a page would cost the
        // whole package's kits again at every page), and come out again unless the whole page
        // is written.
        std::vector<QString> addedKits;
        bool written = false;
        const auto undo = qScopeGuard([&] {
            if (!written) owner_.kits_.remove(addedKits);
        });
        QSet<QString> freshKits;  // the page's kits new to the package
        QSet<QString> earlier;    // the components of kits replaced before, asked once each
        QVariantList fresh;       // the kits new to the package, as SaveKitLine binds them
        std::vector<QVariantList> known;  // those components, bound the same way
        std::vector<QString> kits;        // each line's kit as the table compares it
        kits.reserve(records_.size());
        for (const KitsRecord& l : records_) {
            const QString& kit = kits.emplace_back(compared(l.KitSL));
            if (owner_.kits_.insert(kit)) {
                addedKits.push_back(kit);
                freshKits.insert(kit);
                fresh << rk_Conv::RTrim(l.KitSL);
                continue;
            }
            if (freshKits.contains(kit)) continue;
            const QString component = kit + QLatin1Char('\t') + compared(l.SL);
            if (earlier.contains(component)) continue;
            earlier.insert(component);
            known.push_back({rk_Conv::RTrim(l.KitSL), rk_Conv::RTrim(l.SL)});
        }
        const bool pg = M::dialect().engine() == SqlDialect::Engine::PostgreSQL;
        // A table that held no row when the package began holds no row of a kit new to it.
        if (!fresh.isEmpty() && owner_.HeldRowsAtStart()) deleteKits(table, fresh, std::max(1, imp.kind().pageSize));
        if (!known.empty()) {
            if (pg) {
                QVariantList params;
                M::Execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") +
                               M::RowsOfKeysLookedUp(table, {QStringLiteral("KitSL"), QStringLiteral("SL")}, known,
                                                     {QStringLiteral("bpchar"), QStringLiteral("bpchar")}, params),
                           params);
            } else {
                // Elsewhere the pairs would match the kits' and components' values crossed:
                // one delete a pair, each a keyed lookup.
                for (const QVariantList& k : known) deleteKitComponent(table, k.at(0).toString(), k.at(1).toString());
            }
        }
        // The lines go by the table's COPY a slice at a time, each line's values handed from its
        // record as the server stores the slice before.
        std::vector<const KitsRecord*> rows;
        const auto flush = [&] {
            pellStore_Rcv_Frame::WriteRecordInserts(kKits, m, gKitsRec, rows);
            rows.clear();
        };
        QSet<QString> components;  // the page's components written so far
        for (size_t i = 0; i < records_.size(); ++i) {
            const KitsRecord& l = records_[i];
            const QString component = kits[i] + QLatin1Char('\t') + compared(l.SL);
            const qsizetype before = components.size();
            components.insert(component);
            if (components.size() == before) {
                flush();
                deleteKitComponent(table, rk_Conv::RTrim(l.KitSL), rk_Conv::RTrim(l.SL));
            }
            rows.push_back(&l);
        }
        flush();  // which leaves the page's last line in the record, as writing line by line did
        written = true;
        return true;
    }

private:
    KitsImport& owner_;
};

std::unique_ptr<pellStore_Rcv_Frame::PageSave> KitsImport::NewPage() { return std::make_unique<Page>(*this); }

KitsImport& importer() {
    static KitsImport i;
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellStore_Rcv_Kits
