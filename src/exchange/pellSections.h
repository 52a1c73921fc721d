#pragma once
// What the sections several kinds share carry beyond their fields' values, written once
// for every writer and reader of them (their layouts are the kinds table's):
// - "[SALES CODE]": the permissions travel as "Y"/"N" letters, one per right, while the
//   column holds the characters 2 and 3; the status line is the stored letter (the hub's
//   export) or only "A" and "I" (a store's upload, which sends any other letter blank).
// The readers take a section into a cleared record through pellRecordCodec::ReadSection;
// the sales-code module takes the letters as they come.
#include <QIODevice>

namespace pellSections {

// How the status line of a user's section is written.
enum class UserStatus { AsStored, ActiveOrLocked };

// Appends the user in zolDBRK_SalesCodes::gSalesCodesRec as one "[SALES CODE]" section of
// seventeen lines; False when the device refused the bytes.
bool WriteSalesCode(QIODevice& out, UserStatus status);

// True when the user's password reset date is the cleared record's (the section's date
// line was blank, or the store has none).
bool ResetDateIsBlank();

}  // namespace pellSections
