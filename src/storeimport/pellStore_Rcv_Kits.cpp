#include "storeimport/pellStore_Rcv_Kits.h"

#include "common/rk_Conv.h"
#include "common/zolFormats.h"
#include "exchange/pellExchangeKinds.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolBatch.h"
#include "records/zolDBRK_Frame.h"
#include "tables/zolDBRK_Kits.h"

#include <QScopeGuard>

namespace M = ZolDBRK_MSDE;
using zolDBRK_Kits::gKitsRec;

namespace pellStore_Rcv_Kits {

namespace {

constexpr int kKits = pellDBRK_Interface::tblKits;

// A code as the table compares it: without trailing blanks, letter case aside.
QString compared(const QString& code) { return rk_Conv::RTrim(code).toUpper(); }

QString kitActivityLine() {
    return gKitsRec.KitSL + QLatin1Char(' ') + gKitsRec.SL + QLatin1Char(' ') + QString::number(gKitsRec.Qty);
}

std::vector<pellStore_Rcv_Frame::Kind::Section> kitSections() {
    std::vector<pellStore_Rcv_Frame::Kind::Section> out;
    // Both markers carry one kit row.
    for (const pellRecordCodec::SectionLayout& layout : pellExchangeKinds::Get("HBKT").sections)
        out.push_back({.layout = layout,
                       .save = [](pellStore_Rcv_Frame::StoreImport& i) {
                           return static_cast<KitsImport&>(i).SaveKitLine();
                       }});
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
    components_.clear();
    StoreImport::ReadPayload(payload, tally);
}

bool KitsImport::SaveKitLine() {
    const QString kit = compared(gKitsRec.KitSL);
    const QString component = kit + QLatin1Char('\t') + compared(gKitsRec.SL);
    const QString table = M::gTableDefs().at(kKits).TableName;
    // Codes are bound without their trailing blanks, as the table compares them.
    const QString kitCode = rk_Conv::RTrim(gKitsRec.KitSL), sl = rk_Conv::RTrim(gKitsRec.SL);
    // Within the row's own savepoint: a row that fails takes its deletion back with it.
    if (!kits_.contains(kit))
        M::Execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE KitSL = ?"), {kitCode});
    else if (components_.contains(component))
        M::Execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE KitSL = ? AND SL = ?"), {kitCode, sl});
    if (!M::DBOperation(kKits, opInsert, 0)) return false;
    kits_.insert(kit);
    components_.insert(component);
    return true;
}

// A page of kit lines written as SaveKitLine writes them one after another: the rows of
// every kit the package names for the first time go in one statement, then the page's
// lines are inserted in batches. A line whose component the package already wrote is
// written after the batch before it, by the same delete of that component. The package's
// sets learn the page's kits and components only once the whole page is written, so a
// page saved again line by line starts from what the earlier pages wrote.
class KitsImport::Page : public pellStore_Rcv_Frame::RecordsPage<KitsRecord> {
public:
    explicit Page(KitsImport& owner) : RecordsPage(gKitsRec), owner_(owner) {}
    bool Save(pellStore_Rcv_Frame::StoreImport& imp) override {
        zolDBRK_Frame::TableModule& m = imp.Module();
        const QString table = M::gTableDefs().at(kKits).TableName;
        // The page's kits and components go straight into the package's sets (copying the sets
        // a page would cost the whole package's kits again at every page), and come out again
        // unless the whole page is written.
        std::vector<QString> addedKits, addedComponents;
        bool written = false;
        const auto undo = qScopeGuard([&] {
            if (written) return;
            for (const QString& k : addedKits) owner_.kits_.remove(k);
            for (const QString& c : addedComponents) owner_.components_.remove(c);
        });
        // True when `key` was not in `set` (and is now).
        const auto added = [](QSet<QString>& set, const QString& key, std::vector<QString>& log) {
            const qsizetype before = set.size();
            set.insert(key);
            if (set.size() == before) return false;
            log.push_back(key);
            return true;
        };
        QVariantList fresh;  // the kits new to the package, as SaveKitLine binds them
        for (const KitsRecord& l : records_)
            if (added(owner_.kits_, compared(l.KitSL), addedKits)) fresh << rk_Conv::RTrim(l.KitSL);
        if (!fresh.isEmpty()) {
            QVariantList params;
            M::Execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") +
                           M::AnyOf(QStringLiteral("KitSL"), fresh, QStringLiteral("bpchar"), imp.kind().pageSize, params),
                       params);
        }
        QStringList columns;
        std::vector<QVariantList> rows;
        const auto flush = [&] {
            if (!rows.empty()) M::WriteRows(kKits, M::RowsWrite::Insert, columns, rows);
            rows.clear();
        };
        for (const KitsRecord& l : records_) {
            const QString component = compared(l.KitSL) + QLatin1Char('\t') + compared(l.SL);
            if (!added(owner_.components_, component, addedComponents)) {
                flush();
                M::Execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE KitSL = ? AND SL = ?"),
                           {rk_Conv::RTrim(l.KitSL), rk_Conv::RTrim(l.SL)});
            }
            gKitsRec = l;
            QVariantList values;
            m.InsertRow(columns, values);
            rows.push_back(std::move(values));
        }
        flush();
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
