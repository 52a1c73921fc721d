#pragma once
// The table modules of this program, entered into the record engine's registry, and the
// one pattern every module writes its columns with.
#include "records/zolDBRK_Frame.h"

#include <vector>

namespace zolTables {

// Enters every table module under its number in zolPell's registry
// (pellDBRK_Interface). Call once before OpenAllTables; calling it again changes nothing.
void gp_RegisterAll();

// One column of a table: the record field that holds it and the rest of its definition in
// the CREATE text, as SQL Server takes it ("CHAR (10)", "SmallInt not null"). A definition
// that starts with a blank keeps two blanks after the name.
template <class Rec>
struct Column {
    zolDBRK_Frame::Field<Rec> field;
    QString definition;
};

// Sets the table description's fields (in column order) and its column definitions: each "name
// definition" followed by `separator`, except the last, which is followed by `last`.
template <class Rec>
void setColumns(zolDBRK_Frame::Spec<Rec>& spec, const std::vector<Column<Rec>>& columns,
                const QString& separator = QStringLiteral(", "), const QString& last = QString()) {
    spec.fields.clear();
    spec.columns.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
        spec.fields.push_back(columns[i].field);
        spec.columns += columns[i].field.def.name + QLatin1Char(' ') + columns[i].definition +
                        (i + 1 < columns.size() ? separator : last);
    }
}

// True when the table's catalog lists the column (names compared without regard to case).
bool HasColumn(const QString& table, const QString& column);

}  // namespace zolTables
