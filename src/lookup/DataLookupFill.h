#pragma once
// The fills of the data lookups: the rows each list shows, read headless. The windows
// put them in their grids; sorting and searching then work on the grid alone.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace DataLookupFill {

// The walk of the quantity data lookup: the item key and what filters it, as the
// selection criteria set them.
struct QtyWalk {
    int keyNo = 2;            // 1 S/L, 2 Item ID, 6 vendor + S/L, 7 vendor + Item ID, 8 dept + Item ID
    int keyField = 1;         // item column of the range: 0 S/L, 1 Item ID
    bool slKind = false;      // the range compares stored S/Ls (8 characters)
    QString vendor, dept;     // filters; blank: none
    QString start, end;       // range; blank: none
    bool showZero = false;    // list items with nothing on hand at the source store
    QString sourceStore, destinationStore;
};
// The walk's settings from the selection criteria (GridSetUpBackOffice's filters and
// the transfer's stores).
QtyWalk gfo_QtyWalkFromCriteria(bool showZero);

// One row: source quantity, destination quantity, S/L shown, Item ID, description, dept.
using Row = QStringList;
// Checks between items: True when the fill is to stop (the user cancelled).
using StopCheck = std::function<bool()>;
// Progress: items examined so far of `total`.
using Progress = std::function<void(int examined, int total)>;

// The items of the walk, in key order. False when nothing is listed because the filter
// matches no item ("No matching items found" shown) or the fill was stopped.
bool gfb_QtyRows(const QtyWalk& walk, std::vector<Row>& rows, const StopCheck& stop = {},
                 const Progress& progress = {});

// ---- The data lookup's lists ----
// Departments in code order: code, name.
bool gfb_DepartmentRows(std::vector<Row>& rows);
// Vendors: business, vendor code, last name, first name; by business and last name, or
// by vendor code.
bool gfb_VendorRows(bool byBusiness, std::vector<Row>& rows);
// The vendors of item `recordNum`: business, vendor code, the vendor's number for the
// item, cost "0.00".
bool gfb_AlternateVendorRows(qint32 recordNum, std::vector<Row>& rows);
// The items `vendor` supplies (none: "No matching Items found" shown, False):
// description, stored S/L, the vendor's number for the item, sub-description, dept, QOH
// "0.00", the vendor's cost "0.00", record number.
bool gfb_VendorItemRows(const QString& vendor, std::vector<Row>& rows);
// The items that may be transferred (status blank, counted, no kit, no matrix root),
// only `vendor`'s unless it is blank, "OPEN" (any case) or "Manual"; in Item ID order:
// description, QOH, on order, Item ID, S/L shown, sub-description, UPC (blank for a code
// beginning "D"), vendor, cost "#.00", record number.
bool gfb_ItemRows(const QString& vendor, std::vector<Row>& rows);

}  // namespace DataLookupFill
