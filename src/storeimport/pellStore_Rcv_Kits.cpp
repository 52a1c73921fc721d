#include "storeimport/pellStore_Rcv_Kits.h"

#include "common/rk_Conv.h"
#include "common/zolFormats.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellLog.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Kits.h"

namespace M = ZolDBRK_MSDE;
using zolDBRK_Kits::gKitsRec;

namespace pellStore_Rcv_Kits {

namespace {

constexpr int kKits = pellDBRK_Interface::tblKits;

// A code as the table compares it: without trailing blanks, letter case aside.
QString compared(const QString& code) { return rk_Conv::RTrim(code).toUpper(); }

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
        .saveFailedText =
            [](const zolDBRK_Frame::TableModule&) {
                return QStringLiteral("Kit Item [") + zolFormats::gfs_FormatSL(gKitsRec.SL) +
                       QStringLiteral("] Save Failed");
            },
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
    pellLog::ShowActivity(gKitsRec.KitSL + QLatin1Char(' ') + gKitsRec.SL + QLatin1Char(' ') +
                              QString::number(gKitsRec.Qty),
                          false);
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

KitsImport& importer() {
    static KitsImport i;
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellStore_Rcv_Kits
