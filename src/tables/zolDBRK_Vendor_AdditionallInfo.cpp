/*
 * Sets up the VENDORAI table for the shared table frame. layout() describes its columns, keys,
 * indexes and upgrade steps, and module() builds a single Table from that, tied to
 * gVendorAdditionalInfoRec. The record is global, so its callers share it. BlankRow works on the
 * table's current row instead and leaves the record alone.
 */
#include "zolDBRK_Vendor_AdditionallInfo.h"

#include "records/ZolDBRK_MSDE.h"
#include "zolTableRules.h"

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_Vendor_AdditionallInfo {

VendorAdditionalInfoRecord gVendorAdditionalInfoRec;

namespace {

// The indexes an old table gets with its row numbers (a new table has its own three).
const QStringList kUpgradedIndexes = {
    QStringLiteral("Create UNIQUE Index idx_3 On %T (UID)"),
    QStringLiteral("Create Index idx_0 On %T (APCode)"),
    QStringLiteral("Create UNIQUE Index idx_1 On %T (APCode,DefinitionID)"),
    QStringLiteral("Create Index idx_2 On %T (DefinitionID)"),
};

Layout<VendorAdditionalInfoRecord> layout() {
    using R = VendorAdditionalInfoRecord;
    Layout<VendorAdditionalInfoRecord> s;
    s.baseName = QStringLiteral("VendorAdditionalInfo");
    s.sqlName = QStringLiteral("VENDORAI");
    s.displayName = QStringLiteral("VENDORAI");
    s.legacyFile = QStringLiteral("VENDORAI");
    s.columns = {
        {text(&R::APCode, "APCode", 15), "CHAR (15) NOT NULL, "},
        {integer(&R::DefinitionID, "DefinitionID"), "SMALLINT, "},
        {text(&R::Info, "Info", 100), "CHAR (100),"},
        {longInt(&R::UID, "UID"), "INTEGER, "},
        {text(&R::Origin, QLatin1String(zolTableRules::kPlacedColumn), 1), "CHAR (1)"},
    };
    // Place 4, Origin, is left out, so a packed row is 15 + 2 + 100 + 4 = 121 bytes.
    s.packedOrder = {0, 1, 2, 3};
    // Empty because the column types above bring their own commas.
    s.separator = QString();
    s.end = QString();
    s.keys = {
        {0, {QStringLiteral("APCode")}},
        {1, {QStringLiteral("APCode"), QStringLiteral("DefinitionID")}},
        {2, {QStringLiteral("DefinitionID")}},
    };
    s.indexes = {
        QStringLiteral("Create UNIQUE  CLUSTERED Index idx_0 On %T (APCode, DefinitionID)"),
        QStringLiteral("Create Index idx_1 On %T (APCode)"),
        QStringLiteral("Create Index idx_2 On %T (UID)"),
    };
    // An added column goes to the end of the table, so UID has to be added before Origin to give
    // an old table the order of the columns list. Each step changes nothing once its column is
    // there.
    s.upgrades = {custom([](int t) { zolTableRules::NumberRows(t, kUpgradedIndexes); }),
                  custom([](int t) { zolTableRules::AddPlacedColumn(t); })};
    return s;
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    static Table<VendorAdditionalInfoRecord> table(gVendorAdditionalInfoRec, layout());
    return table;
}

void BlankRow(int t) {
    // The numbers are places in the columns list. Origin, place 4, is not touched and keeps its
    // mark.
    M::SetFieldIfChanged(t, 0, QString());
    M::SetFieldIfChanged(t, 1, 0);
    M::SetFieldIfChanged(t, 2, QString());
    M::SetFieldIfChanged(t, 3, 0);
}

}  // namespace zolDBRK_Vendor_AdditionallInfo
