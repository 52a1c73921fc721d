#pragma once
// Rules that several table modules share beyond what the frame knows: the catalog's view
// of a column, the numbering of rows an older layout kept without row numbers, the
// identity key the database numbers rows by, and the loading of 16-bit fields and of
// columns an older table lacks.
#include "records/ZolDBRK_MSDE.h"
#include "records/zolDBRK_Frame.h"

namespace zolTableRules {

// True when the table's catalog lists the column (names compared without regard to case).
bool HasColumn(const QString& table, const QString& column);

// Brings a table of the old layout without row numbers up to date: adds the UID column,
// numbers the rows 1 to n in the order the table holds them, and replaces the indexes
// idx_0 to idx_2 by `indexes` ("%T" = the table name). All of it lands in one transaction
// or none of it does, so a start that stops halfway is done again at the next start.
// Nothing happens while the table has its UID column. False when a step failed (reported).
bool NumberRows(int t, const QStringList& indexes);

// The SQL name InitTable gives a table that a name argument may replace: `name` when it is
// not blank (a plain identifier: letters, digits, underscore), else `base` followed by
// `store` when `withStore` (1-4 digits), else `base`. A name or store that breaks its rule
// names no table: "" comes back and the refusal is logged for `source` (SQLERR.log).
QString CheckedTableName(const QString& name, const QString& base, const QString& store, bool withStore,
                         const QString& source);

// The primary key `constraint` on the identity column of a table just created with it.
// On SQLite the identity column is the table's key already (a key cannot be added later).
void AddPrimaryKey(const QString& column, const QString& constraint, const QString& table);

// Gives an older table of module `m` its identity column `column` (the module's own field,
// INT IDENTITY) and the primary key `constraint` on it, numbering the rows there 1 to n in
// the order the table holds them. All of it lands in one transaction or none of it does: a
// failure is logged and leaves the old table with every row for the next start. Nothing
// happens while the table has the column. SQLite, which cannot add such a column, takes the
// rows into a new table of the module's layout ("zol_upgrade_" + name) that then takes the
// old one's name and indexes.
void AddIdentityKey(int t, const zolDBRK_Frame::TableModule& m, const QString& column, const QString& constraint);

// True when a value read for a 16-bit field holds a number outside -32768..32767 (such a
// field loads as 0: it is never wrapped).
bool BeyondInt16(const QVariant& v);

// Field i of `m` to blanks or 0, as ClearRecord leaves it.
void ClearField(zolDBRK_Frame::TableModule& m, int i);

// After a load of table t: the fields of the first `columnFields` whose columns the table
// lacks (an older layout) go to blanks or 0, never the previous row's values.
void ClearMissingColumns(zolDBRK_Frame::TableModule& m, int t, int columnFields);

// A table module whose 16-bit fields may stand in wider columns: a value beyond the 16-bit
// range loads as 0.
template <class Rec>
class NarrowIntTable : public zolDBRK_Frame::Table<Rec> {
public:
    using zolDBRK_Frame::Table<Rec>::Table;
    void set(int i, const QVariant& v) override {
        if (this->field(i).kind == zolDBRK_Frame::Kind::Integer && BeyondInt16(v))
            return zolDBRK_Frame::Table<Rec>::set(i, 0);
        zolDBRK_Frame::Table<Rec>::set(i, v);
    }

protected:
    // Only the setting differs: an insert takes the members as the frame gives them.
    bool memberValue(int i, zolInsertValue& v) const override { return this->recordMember(i, v); }
};

// Adds each (column, type) to table t's table and puts a blank in it in every row, all in
// one transaction or none of it. False when a step failed (reported).
bool AddBlankColumns(int t, const std::vector<std::pair<QString, QString>>& columns);
// As AddBlankColumns, with `value` in every row that is there.
bool AddFilledColumns(int t, const std::vector<std::pair<QString, QString>>& columns, const QString& value);

// The column of a whole-set table that says a row came from the hub's set: "H" there (a
// row the hub's whole set imported), blank or NULL for a row keyed in here. Only a row so
// marked goes when a later set no longer names it. It is no part of the packed record.
inline constexpr const char* kPlacedColumn = "Origin";
inline constexpr const char* kPlacedByHub = "H";
// The upgrade of a table made before it had that column: the column, with every row there
// marked as the hub's (before, the hub's set left the store no row of its own past a night),
// once; a table that has it is left as it is.
void AddPlacedColumn(int t);

}  // namespace zolTableRules
