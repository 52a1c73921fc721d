#include "storeimport/pellStore_Rcv_PromoPrices.h"

#include "exchange/pellExchangeKinds.h"
#include "exchange/pellLog.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolBatch.h"
#include "records/zolDBRK_Frame.h"
#include "records/zolSqlStatement.h"
#include "tables/zolDBRK_PromoPricing.h"

namespace M = ZolDBRK_MSDE;
using zolDBRK_PromoPricing::gPromoPricingRec;

namespace pellStore_Rcv_PromoPrices {

namespace {
constexpr int kPromo = pellDBRK_Interface::tblPromoPricing;
constexpr int kBySLAndStart = 2;
QString gFailure;

QString promoFoundLine(bool found) { return found ? QStringLiteral("Item Update") : QStringLiteral("Item Insert"); }

// Writes gPromoPricingRec over the row of its number, else as a new row; `found` tells
// which. Shows nothing.
bool writePromoPrice(bool& found) {
    const PromoPricingRecord fromFile = gPromoPricingRec;
    // Positions the table on the row of the number, the row the update then writes.
    found = M::OpenBySQL(QStringLiteral("SELECT * FROM ") + M::gTableDefs().at(kPromo).TableName +
                             QStringLiteral(" WHERE UniqueID = ?"),
                         kPromo, false, {fromFile.UniqueID});
    gPromoPricingRec = fromFile;
    gFailure = found ? QStringLiteral("Failed to Update") : QStringLiteral("Failed to Insert");
    return M::DBOperation(kPromo, found ? opUpdate : opInsert, kBySLAndStart);
}

// A page of promotions written as SavePromoPrice writes them one after another: the numbers
// the page names are looked for in one statement; a promotion whose number no row holds,
// nor an earlier promotion of the page, goes into a batched insert; any other is written by
// its own save, after the batch before it. Its "Item Update"/"Item Insert" line is kept for
// the frame to show in its turn.
class PromoPage : public pellStore_Rcv_Frame::RecordsPage<PromoPricingRecord> {
public:
    PromoPage() : RecordsPage(gPromoPricingRec) {}
    void Clear() override {
        records_.clear();
        found_.clear();
    }
    QString SavedLine(int i) const override { return promoFoundLine(found_.at(size_t(i))); }
    bool Save(pellStore_Rcv_Frame::StoreImport& imp) override {
        zolDBRK_Frame::TableModule& m = imp.Module();
        const QString table = M::gTableDefs().at(kPromo).TableName;
        QVariantList numbers, params;
        for (const PromoPricingRecord& r : records_) numbers << r.UniqueID;
        QSet<qint64> held;
        const bool read = M::ReadRows(QStringLiteral("SELECT UniqueID FROM ") + table + QStringLiteral(" WHERE ") +
                                          M::AnyOf(QStringLiteral("UniqueID"), numbers, QStringLiteral("bigint"),
                                                   imp.kind().pageSize, params),
                                      params, [&](const zolSqlStatement& row) {
                                          held.insert(row.value(0).toLongLong());
                                          return true;
                                      });
        if (!read) return false;
        found_.assign(records_.size(), false);
        QStringList columns;
        std::vector<QVariantList> rows;
        const auto flush = [&] {
            if (!rows.empty()) M::WriteRows(kPromo, M::RowsWrite::Insert, columns, rows);
            rows.clear();
        };
        for (size_t i = 0; i < records_.size(); ++i) {
            gPromoPricingRec = records_[i];
            const qint64 number = gPromoPricingRec.UniqueID;
            if (!held.contains(number)) {
                held.insert(number);
                QVariantList values;
                m.InsertRow(columns, values);
                rows.push_back(std::move(values));
                continue;
            }
            flush();
            bool found = false;
            if (!writePromoPrice(found)) return false;
            found_[i] = found;
        }
        flush();
        return true;
    }

private:
    std::vector<bool> found_;
};

}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SPPRCRCV"),
        .header = QStringLiteral("Importing Promo Pricing"),
        .what = QStringLiteral("Promo Pricing"),
        .code = QStringLiteral("HBPP"),
        .table = kPromo,
        .pages = [] { return std::make_unique<PromoPage>(); },
        .saveFailedText = [](const zolDBRK_Frame::TableModule&) { return gFailure; },
        .activity =
            [](const zolDBRK_Frame::TableModule&) {
                return gPromoPricingRec.SL + QLatin1Char(' ') + gPromoPricingRec.Dept;
            },
        .sections = {{.layout = pellExchangeKinds::Get("HBPP").sections.front(),
                      .save = [](pellStore_Rcv_Frame::StoreImport&) { return SavePromoPrice(); }}},
    };
    return k;
}

bool SavePromoPrice() {
    bool found = false;
    if (!writePromoPrice(found)) return false;
    pellLog::ShowActivity(promoFoundLine(found), false);
    return true;
}

pellStore_Rcv_Frame::StoreImport& importer() {
    static pellStore_Rcv_Frame::StoreImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellStore_Rcv_PromoPrices
