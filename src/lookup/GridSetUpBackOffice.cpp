#include "lookup/GridSetUpBackOffice.h"

#include "transfer/fwrDBRK_Interface.h"

namespace GridSetUpBackOffice {

std::vector<LookupColumn> gLookupColumns;
int giLookupTable = 0;
int giLookupSortKey = 0;
int giLookupColCount = 0;
int giLookupPageRows = 0;
int giLookupGridRows = 0;
int giLookupFirstCol = 0;
int giLookupSortFieldNo = 0;
int giLookupScanField = -1;
QString gsLookupSortField;
bool gbLookupUpcSort = false;
int giLookupItemFilter = 0;
int giLookupItemSort = 0;
QString gsLookupSearch;
std::vector<qint32> gLookupColEdges;
bool gbLookupUnloading = false;
bool gbLookupSelectMode = false;
QString gsLookupResult;
QString gsLookupVendor;

int giLookupDescriptionCol = 0, giLookupSubDescCol = 0, giLookupSLCol = 0, giLookupItemIDCol = 0, giLookupUPCCol = 0,
    giLookupDeptCodeCol = 0, giLookupDeptNameCol = 0, giLookupOnOrderCol = 0, giLookupThisStoreQtyCol = 0,
    giLookupOtherStoreQtyCol = 0, giLookupVendorCol = 0, giLookupPriceCol = 0, giLookupUIDCol = 0;
int giLookupVendorCodeCol = 0, giLookupBusinessCol = 0, giLookupLastNameCol = 0, giLookupZipCol = 0;

namespace {
const QString kDeleted = QStringLiteral("D");

QString trimmed(const QVariant& v) { return v.toString().trimmed(); }
bool isDeleted(const QVariant& flag) { return trimmed(flag).compare(kDeleted, Qt::CaseInsensitive) == 0; }
}  // namespace

void gp_ItemLayout(int thisStore, int otherStore) {
    constexpr qint32 white = 0xFFFFFF;
    giLookupFirstCol = 1;
    giLookupDescriptionCol = 1;
    giLookupSubDescCol = 2;
    giLookupSLCol = 3;
    giLookupItemIDCol = 4;
    giLookupUPCCol = 5;
    giLookupDeptCodeCol = 6;
    giLookupDeptNameCol = 7;
    giLookupOnOrderCol = 8;
    giLookupThisStoreQtyCol = 9;
    giLookupOtherStoreQtyCol = 10;
    giLookupColCount = 11;
    gLookupColEdges.assign(11, 0);
    const auto store = [](int n) { return QStringLiteral("Store %1 Qty").arg(n); };
    gLookupColumns = {
        {QStringLiteral("Qty"), kNoField, lkPlain, 800, 1, white},
        {QStringLiteral("Description"), kItemDescription, lkPlain, 2400, 1, white},
        {QStringLiteral("SubDesc."), 3, lkPlain, 1500, 1, white},
        {QStringLiteral(" S/L"), kItemSL, lkSL, 800, 1, white},
        {QStringLiteral("Item ID"), kItemItemID, lkPlain, 1500, 1, white},
        {QStringLiteral("UPC Code"), kUpcUPC, lkUPC, 1200, 1, white},
        {QStringLiteral("Dept Code"), kItemDeptCode, lkPlain, 1000, 1, white},
        {QString(), 0, lkPlain, 0, 0, 0},
        {QStringLiteral("On Order"), 17, lkPlain, 1000, 4, white},
        {store(thisStore), kNoField, lkQuantity, 1000, 4, white},
        {store(otherStore), kNoField, lkQuantity, 1100, 4, white},
    };
}

bool gfb_VendorFiltered() { return giLookupItemFilter == 0; }

RowFilter gfo_RowFilter(int table, const QString& qualifier, bool withVendor) {
    RowFilter f;
    const QString q = qualifier.isEmpty() ? QString() : qualifier + QLatin1Char('.');
    if (table == fwrDBRK_Interface::fwrInventory) {
        f.sql = QStringLiteral("(%1Status IS NULL OR %1Status <> ?)").arg(q);
        f.params << kDeleted;
        if (withVendor && gfb_VendorFiltered()) {
            // Texts are compared without their trailing blanks; a blank vendor is stored
            // empty (SQLite) or as blanks (CHAR elsewhere), which equal the empty text.
            f.sql += QStringLiteral(" AND %1VendorCode = ?").arg(q);
            f.params << gsLookupVendor.trimmed();
        }
    } else if (table == kNamesLookupTable) {
        f.sql = QStringLiteral("(%1DELETEFLAG IS NULL OR %1DELETEFLAG <> ?)").arg(q);
        f.params << kDeleted;
    }
    return f;
}

bool gfb_RowQualifies(int table, const QVector<QVariant>& row) {
    if (table == fwrDBRK_Interface::fwrInventory) {
        if (isDeleted(row.value(kItemStatus))) return false;
        if (gfb_VendorFiltered() &&
            trimmed(row.value(kItemVendorCode)).compare(gsLookupVendor.trimmed(), Qt::CaseInsensitive) != 0)
            return false;
        return true;
    }
    if (table == kNamesLookupTable) return !isDeleted(row.value(kNamesDeleteFlag));
    return true;
}

void reset() {
    gLookupColumns.clear();
    giLookupTable = giLookupSortKey = giLookupColCount = giLookupPageRows = giLookupGridRows = 0;
    giLookupFirstCol = giLookupSortFieldNo = 0;
    giLookupScanField = -1;
    gsLookupSortField.clear();
    gbLookupUpcSort = false;
    giLookupItemFilter = giLookupItemSort = 0;
    gsLookupSearch.clear();
    gLookupColEdges.clear();
    gbLookupUnloading = gbLookupSelectMode = false;
    gsLookupResult.clear();
    gsLookupVendor.clear();
    giLookupDescriptionCol = giLookupSubDescCol = giLookupSLCol = giLookupItemIDCol = giLookupUPCCol = 0;
    giLookupDeptCodeCol = giLookupDeptNameCol = giLookupOnOrderCol = giLookupThisStoreQtyCol = 0;
    giLookupOtherStoreQtyCol = giLookupVendorCol = giLookupPriceCol = giLookupUIDCol = 0;
    giLookupVendorCodeCol = giLookupBusinessCol = giLookupLastNameCol = giLookupZipCol = 0;
}

}  // namespace GridSetUpBackOffice
