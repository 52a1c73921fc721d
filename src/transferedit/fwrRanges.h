#pragma once
// "Select Criteria" without its window: the filters F7 Add hands to the item lookup (the
// vendor, GridSetUpBackOffice::gsLookupVendor, is the lookup's own) and the vendor checks.
#include <QString>
#include <QStringList>

namespace fwrRanges {

extern QString gsLookupDept;       // department code of the filter; "" none
extern QString gsLookupSLFrom, gsLookupSLTo;  // the item range; no control sets it
extern bool gbLookupSortBySL;      // True while the criteria are open, False after Esc
// "Include Items that have Zero Quantity on Hand at sending Store": stored, read by no
// lookup (the item lookup lists the same items either way).
extern bool gbIncludeZeroQOH;

inline const QString kInvalidVendor = QStringLiteral("Invalid Vendor. Please Select");

// The window opens: every filter emptied, sorting by SL. Returns the top-level
// departments (codes ending ".000.000") by name, each "DeptCode Department".
QStringList Open();
// The vendor whose code is the first 15 characters of `text` in upper case (slot 7,
// key 1) into the vendors' record; False when there is none.
bool ReadVendor(const QString& text);
// The box's text for the vendor in the record: its code (15) and business name (40).
QString VendorBoxText();
// F10: a blank box clears the vendor filter; a known code becomes it; False (nothing
// set) for an unknown one. `includeZero` and `dept` are the check box and the
// department list's text.
bool Accept(const QString& vendorBox, bool includeZero, const QString& dept = {});
// Esc: every filter emptied, SL sorting off.
void Esc();
// The lookup shows all items: vendor, department and both range ends blank.
bool NoFilter();

}  // namespace fwrRanges
