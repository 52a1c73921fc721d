#pragma once
// Many rows at once through the record engine: an import's page of keys read in one
// statement and its rows written in batches, every value bound and converted as the
// engine's record operations bind it.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace ZolDBRK_MSDE {

// True for a value of a whole-number type (int, unsigned, long long, short and their kin).
bool IsWholeNumber(const QVariant& v);

// A PostgreSQL array literal of the values, each element quoted; bound as one value, never
// spliced into a statement.
QString ArrayLiteral(const QVariantList& values);

// The condition "expr is one of `keys`", its values appended to `params`: on PostgreSQL
// "expr = ANY(CAST(? AS pgType[]))" with the keys as one bound array; elsewhere an IN list
// of at least `width` marks, the last key repeated to fill them, so that every page of keys
// runs the same prepared statement.
QString AnyOf(const QString& expr, const QVariantList& keys, const QString& pgType, int width, QVariantList& params);

// ",col..." that follows a key's own columns in an ORDER BY so that rows come in the order
// a keyed walk of table t meets them (its tie-break: SQLite's rowid, PostgreSQL's walk id);
// empty on an engine whose walks compare the key alone.
QString WalkOrderTail(int t);

// Writes many rows of table t at once (an import's page), every value converted and bound
// as InsertRecord binds it. PostgreSQL: one statement for all the rows, handed over as one
// bound JSON document; other engines: one prepared statement run per row. Insert: the
// columns and one value list per row (in the columns' order). Update: the last column is
// the key, unique in the table: the row whose key equals a list's last value takes the
// list's other values. Throws zolRuntimeError on an SQL error or a value that cannot go
// (the caller's savepoint takes the rows back).
enum class RowsWrite { Insert, Update };
void WriteRows(int t, RowsWrite kind, const QStringList& columns, const std::vector<QVariantList>& rows);

}  // namespace ZolDBRK_MSDE
