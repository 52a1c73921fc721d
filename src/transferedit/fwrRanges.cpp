/*
 * Keeps the item lookup's filters in shared variables: Open empties them and lists the
 * departments, Accept fills them from the window's texts, and Esc empties them again. Vendor texts
 * pass through ReadVendor, which leaves the vendor it finds in the shared record that
 * VendorBoxText and Accept then read.
 */
#include "transferedit/fwrRanges.h"

#include "common/rk_Conv.h"
#include "lookup/GridSetUpBackOffice.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Dept.h"
#include "tables/zolDBRK_Vendors.h"
#include "transfer/fwrDBRK_Interface.h"

namespace M = ZolDBRK_MSDE;
namespace F = fwrDBRK_Interface;
using GridSetUpBackOffice::gsLookupVendor;

namespace fwrRanges {

QString gsLookupDept, gsLookupSLFrom, gsLookupSLTo;
bool gbLookupSortBySL = false;
bool gbIncludeZeroQOH = false;

namespace {

// Cuts or pads to exactly n characters, so that a later left(n) gets the code back.
QString fixed(const QString& s, int n) { return s.left(n).leftJustified(n, QLatin1Char(' ')); }

}  // namespace

QStringList Open() {
    QStringList depts;
    // The top-level departments are picked here rather than by a text function of the
    // database, which each engine spells differently.
    const QString table = M::gTableDefs().at(F::fwrDept).TableName;
    if (!table.isEmpty() && M::OpenBySQL(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY Department"),
                                         F::fwrDept)) {
        zolRowSet& rows = M::goTableRS(F::fwrDept);
        for (rows.MoveFirst(); !rows.eof(); rows.MoveNext()) {
            F::LoadRecord(F::fwrDept);
            const auto& d = zolDBRK_Dept::gDeptRec;
            // A code such as 012.000.000 is listed; 012.001.000 ends in .001.000 and is left out.
            if (rk_Conv::RTrim(d.DeptCode).right(8) == QLatin1String(".000.000"))
                depts << fixed(d.DeptCode, 11) + QLatin1Char(' ') + rk_Conv::Trim(d.Department);
        }
    }
    // Reached even when the query fails: the list is then empty, but the filters are still reset.
    // gbIncludeZeroQOH keeps its value.
    gbLookupSortBySL = true;
    gsLookupSLFrom.clear();
    gsLookupSLTo.clear();
    gsLookupVendor.clear();
    gsLookupDept.clear();
    return depts;
}

bool ReadVendor(const QString& text) {
    // The text may be VendorBoxText's 55 characters, of which the first 15 are the code.
    const QString code = text.left(15).toUpper();
    if (rk_Conv::Trim(code).isEmpty()) return false;
    zolDBRK_Vendors::module().ClearRecord();
    zolDBRK_Vendors::gVendorsRec.VENDCODE = code;
    return M::DBOperation(F::fwrVendors, opGetEqual, 1);
}

QString VendorBoxText() {
    const auto& v = zolDBRK_Vendors::gVendorsRec;
    return fixed(v.VENDCODE, 15) + fixed(v.BUSINESS, 40);
}

bool Accept(const QString& vendorBox, bool includeZero, const QString& dept) {
    if (!rk_Conv::Trim(vendorBox).isEmpty()) {
        // Comes before any filter is set, so an unknown vendor leaves the filters as they were.
        if (!ReadVendor(vendorBox)) return false;
        gsLookupVendor = rk_Conv::Trim(zolDBRK_Vendors::gVendorsRec.VENDCODE);
    } else {
        gsLookupVendor.clear();
    }
    gbIncludeZeroQOH = includeZero;
    // A blank department keeps the filter already set, unlike a blank vendor; otherwise the code
    // is cut from the front of the list text.
    if (!rk_Conv::Trim(dept).isEmpty()) gsLookupDept = dept.left(11);
    return true;
}

void Esc() {
    gsLookupVendor.clear();
    gsLookupDept.clear();
    gsLookupSLFrom.clear();
    gsLookupSLTo.clear();
    gbLookupSortBySL = false;
}

bool NoFilter() {
    return rk_Conv::Trim(gsLookupVendor).isEmpty() && rk_Conv::Trim(gsLookupDept).isEmpty() &&
           rk_Conv::Trim(gsLookupSLFrom).isEmpty() && rk_Conv::Trim(gsLookupSLTo).isEmpty();
}

}  // namespace fwrRanges
