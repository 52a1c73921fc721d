#pragma once
// zolPell's tables: every table module it serves, entered into its registry
// (pellDBRK_Interface) under zolPell's own table numbers. zolFwr numbers its tables
// otherwise and keeps a list of its own.

namespace pellTables {

// Enters every table module under its number in zolPell's registry. Call once before
// OpenAllTables; calling it again changes nothing. A module whose layout is faulty is
// refused here (std::logic_error), before any table is touched.
void gp_RegisterAll();

}  // namespace pellTables
